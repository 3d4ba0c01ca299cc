// Reads a file the baker wrote into the build tree (empty when it is missing), and where each
// block of the asset file starts.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/assets.h"

inline std::vector<uint8_t> read_baked_file(const char* name)
{
    std::vector<uint8_t> bytes;
    FILE* f = fopen((std::string(QUELV_ASSET_DIR) + "/" + name).c_str(), "rb");
    if (!f)
        return bytes;
    uint8_t chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    fclose(f);
    return bytes;
}

// Byte offset of asset block i (0..7) in the asset file.
inline size_t asset_block_offset(int i)
{
    size_t at = 0;
    for (int b = 0; b < i; b++)
        at += ASSET_BLOCK_SIZES[b];
    return at;
}
