// The baker's PNG export: pixels read back through libpng as written, and the files are compressed.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../tools/bake/images/png_write.cpp"

namespace {

// Reads a PNG back as 8-bit pixels of `format`; empty when it does not decode.
std::vector<uint8_t> read_png(const std::string& path, uint32_t format, int& w, int& h)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> pixels;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return pixels;
    image.format = format;
    w = (int)image.width;
    h = (int)image.height;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        pixels.clear();
    return pixels;
}

long file_size(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return -1;
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fclose(f);
    return n;
}

// A small picture with every channel different, and a wide flat sky that compresses well.
std::vector<uint8_t> test_picture(int w, int h)
{
    std::vector<uint8_t> p((size_t)w * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t* q = &p[((size_t)y * w + x) * 4];
            bool sky = y < h / 2;
            q[0] = sky ? 90 : (uint8_t)(x * 7);
            q[1] = sky ? 140 : (uint8_t)(y * 5);
            q[2] = sky ? 220 : (uint8_t)(x + y);
            q[3] = (uint8_t)(255 - x);
        }
    return p;
}

} // namespace

TEST(BakePng, PixelsReadBackAsWritten)
{
    const int w = 97, h = 64; // odd width: rows that are not a multiple of four bytes
    std::vector<uint8_t> rgba = test_picture(w, h);
    std::string dir = testing::TempDir();

    struct Case { const char* name; bool keep_alpha; uint32_t format; int channels; } cases[] = {
        {"rgba.png", true, PNG_FORMAT_RGBA, 4},
        {"rgb.png", false, PNG_FORMAT_RGB, 3},
    };
    for (const Case& c : cases) {
        std::string path = dir + c.name;
        ASSERT_TRUE(write_png(path, rgba.data(), w, h, c.keep_alpha)) << c.name;
        int rw = 0, rh = 0;
        std::vector<uint8_t> back = read_png(path, c.format, rw, rh);
        ASSERT_EQ(rw, w) << c.name;
        ASSERT_EQ(rh, h) << c.name;
        ASSERT_EQ(back.size(), (size_t)w * h * c.channels) << c.name;
        int wrong = 0;
        for (size_t i = 0; i < (size_t)w * h; i++)
            for (int k = 0; k < c.channels; k++)
                wrong += back[i * c.channels + k] != rgba[i * 4 + k];
        EXPECT_EQ(wrong, 0) << c.name;
        remove(path.c_str());
    }

    // grey rows taken from a wider buffer: only the first w bytes of each row are written
    std::vector<uint8_t> grey((size_t)(w + 11) * h, 7);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            grey[(size_t)y * (w + 11) + x] = (uint8_t)(x * 3 + y);
    std::string path = dir + "grey.png";
    ASSERT_TRUE(write_png_grey(path, grey.data(), w, h, w + 11));
    int rw = 0, rh = 0;
    std::vector<uint8_t> back = read_png(path, PNG_FORMAT_GRAY, rw, rh);
    ASSERT_EQ(back.size(), (size_t)w * h);
    int wrong = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            wrong += back[(size_t)y * w + x] != (uint8_t)(x * 3 + y);
    EXPECT_EQ(wrong, 0);
    remove(path.c_str());
}

TEST(BakePng, FlatAreasAreCompressed)
{
    const int w = 256, h = 256;
    std::vector<uint8_t> rgba = test_picture(w, h);
    std::string path = testing::TempDir() + "flat.png";
    ASSERT_TRUE(write_png(path, rgba.data(), w, h, true));
    long size = file_size(path);
    remove(path.c_str());
    // stored (uncompressed) blocks would be larger than the raw pixels
    EXPECT_GT(size, 0);
    EXPECT_LT(size, (long)rgba.size() / 4);
}

TEST(BakePng, UnwritablePathFails)
{
    uint8_t pixel[4] = {1, 2, 3, 4};
    EXPECT_FALSE(write_png("/nonexistent-folder/x.png", pixel, 1, 1, true));
    EXPECT_FALSE(write_png_grey("/nonexistent-folder/x.png", pixel, 1, 1, 1));
}
