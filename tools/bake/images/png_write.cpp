// PNG files from raw pixels through libpng: one writer for RGBA, RGB (alpha dropped) and grey rows.
#include "png_write.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

// Writes h rows that start `stride` bytes apart; drop_alpha writes RGBA rows as RGB.
static bool write_rows(const std::string& path, const uint8_t* pixels, int w, int h, int stride, int colour_type,
                       bool drop_alpha)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        fclose(f);
        return false;
    }
    // libpng reports errors by longjmp; nothing here owns a destructor, so jumping past it is safe
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, 8, colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (drop_alpha)
        png_set_filler(png, 0, PNG_FILLER_AFTER); // rows carry a fourth byte that the file leaves out
    for (int y = 0; y < h; y++)
        png_write_row(png, pixels + (size_t)y * (size_t)stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return fclose(f) == 0;
}

bool write_png(const std::string& path, const uint8_t* rgba, int w, int h, bool keep_alpha)
{
    return write_rows(path, rgba, w, h, w * 4, keep_alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, !keep_alpha);
}

bool write_png_grey(const std::string& path, const uint8_t* grey, int w, int h, int stride)
{
    return write_rows(path, grey, w, h, stride, PNG_COLOR_TYPE_GRAY, false);
}
