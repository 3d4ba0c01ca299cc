// quelvarin_bake OUTDIR: writes OUTDIR/Quelvarin.dat and OUTDIR/Quelvarin.fm, the same bytes on every run.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/assets.h"
#include "bake.h"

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

int main(int argc, char** argv)
{
    std::string dir = argc > 1 ? argv[1] : ".";
    auto start = std::chrono::steady_clock::now();

    static uint8_t file[ASSET_BLOCKS_TOTAL + MESH_AREA_SIZE];
    uint8_t* blocks[8];
    uint32_t offset = 0;
    for (int i = 0; i < 8; i++) {
        blocks[i] = file + offset;
        offset += ASSET_BLOCK_SIZES[i];
    }
    std::vector<uint8_t> radio;
    std::thread music([&radio] { bake_radio(radio); });
    bake_images(blocks);
    bake_font(blocks[7]);
    uint32_t tail = bake_mesh(file + ASSET_BLOCKS_TOTAL);
    music.join();

    uint32_t size = ASSET_BLOCKS_TOTAL + tail;
    if (!unpack_assets(file, (int32_t)size)) {
        fprintf(stderr, "quelvarin_bake: the baked asset file does not validate\n");
        return 1;
    }
    if (!write_file(dir + "/Quelvarin.dat", file, size) || !write_file(dir + "/Quelvarin.fm", radio.data(), radio.size())) {
        fprintf(stderr, "quelvarin_bake: cannot write into %s\n", dir.c_str());
        return 1;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("quelvarin_bake: %u + %zu bytes in %.2f s\n", size, radio.size(), seconds);
    return 0;
}
