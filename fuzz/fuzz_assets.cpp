// Fuzzes the asset validator: either a whole (short) file, or eight valid-sized blocks and a fuzzed mesh tail.
#include <cstring>

#include "app/assets.h"

static uint8_t file[ASSET_BLOCKS_TOTAL + MESH_AREA_SIZE + 64];

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] & 1) {
        unpack_assets(data + 1, (int32_t)(size - 1));
        return 0;
    }
    size_t tail = size - 1 < sizeof(file) - ASSET_BLOCKS_TOTAL ? size - 1 : sizeof(file) - ASSET_BLOCKS_TOTAL;
    memcpy(file + ASSET_BLOCKS_TOTAL, data + 1, tail);
    unpack_assets(file, (int32_t)(ASSET_BLOCKS_TOTAL + tail));
    return 0;
}
