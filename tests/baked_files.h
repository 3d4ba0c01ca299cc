// Reads a file the baker wrote into the build tree (empty when it is missing).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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
