// quelvarin_bake OUTDIR [--png DIR]: writes OUTDIR/Quelvarin.dat and OUTDIR/Quelvarin.fm, the same
// bytes on every run, and the desktop icons OUTDIR/quelvarin_N.png; with --png also every image
// block and the font as PNG files in DIR, to look at.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/assets.h"
#include "bake.h"
#include "images/png_write.h"
#include "ui/icon.h"

static bool write_file(const std::string& path, const uint8_t* data, size_t size)
{
    // write beside and rename, so a failed bake never leaves a half file for the game
    std::string temp = path + ".part";
    FILE* f = fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(data, 1, size, f) == size;
    ok = fclose(f) == 0 && ok;
    return ok && rename(temp.c_str(), path.c_str()) == 0;
}

// Every image block as a PNG, and the font as one sheet of 10 x 6 glyphs.
static bool export_pngs(const std::string& dir, uint8_t* const blocks[8])
{
    bool ok = write_png(dir + "/0_ghost_ridge.png", blocks[0], 1983, 793, false);
    ok = write_png(dir + "/1_trees.png", blocks[1], 1536, 1024, true) && ok;
    ok = write_png(dir + "/2_rock.png", blocks[2], 1180, 590, true) && ok;
    ok = write_png(dir + "/3_snow_noise.png", blocks[3], 1024, 1024, false) && ok;
    ok = write_png(dir + "/4_timber_pass.png", blocks[4], 1440, 576, false) && ok;
    ok = write_png(dir + "/5_park_sunset.png", blocks[5], 1440, 576, false) && ok;
    for (int i = 0; i < 3; i++)
        ok = write_png(dir + "/6_title" + std::to_string(i) + ".png", blocks[6] + (size_t)i * 960 * 540 * 4, 960, 540, false) && ok;
    std::vector<uint8_t> sheet(400 * 336, 0);
    for (int g = 0; g < 59; g++)
        for (int y = 0; y < 56; y++)
            memcpy(&sheet[(size_t)(g / 10 * 56 + y) * 400 + g % 10 * 40], blocks[7] + g * 2240 + y * 40, 40);
    return write_png_grey(dir + "/7_font.png", sheet.data(), 400, 336, 400) && ok;
}

int main(int argc, char** argv)
{
    std::string dir = ".", png_dir;
    for (int i = 1; i < argc; i++) {
        if (std::string(argv[i]) == "--png" && i + 1 < argc)
            png_dir = argv[++i];
        else
            dir = argv[i];
    }
    auto start = std::chrono::steady_clock::now();

    static uint8_t file[ASSET_BLOCKS_TOTAL + MESH_AREA_SIZE];
    uint8_t* blocks[8];
    uint32_t offset = 0;
    for (int i = 0; i < 8; i++) {
        blocks[i] = file + offset;
        offset += ASSET_BLOCK_SIZES[i];
    }
    // the font first: it is the one part that can fail (a missing Debian font)
    if (!bake_font(blocks[7])) {
        fprintf(stderr, "quelvarin_bake: cannot rasterise the font\n");
        return 1;
    }
    std::vector<uint8_t> radio;
    std::thread music([&radio] { bake_radio(radio); });
    bake_images(blocks);
    uint32_t tail = bake_mesh(file + ASSET_BLOCKS_TOTAL);
    bake_titles(blocks, file + ASSET_BLOCKS_TOTAL); // the posters draw the baked rider
    music.join();

    if (!png_dir.empty() && !export_pngs(png_dir, blocks))
        fprintf(stderr, "quelvarin_bake: cannot write the PNG files into %s\n", png_dir.c_str());
    uint32_t size = ASSET_BLOCKS_TOTAL + tail;
    if (!unpack_assets(file, (int32_t)size)) {
        fprintf(stderr, "quelvarin_bake: the baked asset file does not validate\n");
        return 1;
    }
    static uint8_t icon[MAX_ICON_SIZE * MAX_ICON_SIZE * 4];
    for (int n : ICON_SIZES) {
        draw_icon(blocks[6], n, icon);
        if (!write_png(dir + "/quelvarin_" + std::to_string(n) + ".png", icon, n, n, true)) {
            fprintf(stderr, "quelvarin_bake: cannot write the icons into %s\n", dir.c_str());
            return 1;
        }
    }
    if (!write_file(dir + "/Quelvarin.dat", file, size) || !write_file(dir + "/Quelvarin.fm", radio.data(), radio.size())) {
        fprintf(stderr, "quelvarin_bake: cannot write into %s\n", dir.c_str());
        return 1;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("quelvarin_bake: %u + %zu bytes in %.2f s\n", size, radio.size(), seconds);
    return 0;
}
