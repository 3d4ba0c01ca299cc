// Fuzzes the mesh validator alone, fast: whatever it accepts must hold counts within their
// limits, a length that matches them and only finite vertices.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/assets.h"

static uint32_t word(const uint8_t* p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

static float number(const uint8_t* p)
{
    float v;
    memcpy(&v, p, 4);
    return v;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t generation = mesh_generation;
    bool accepted = size <= MESH_AREA_SIZE && unpack_mesh(data, (uint32_t)size);
    if (mesh_generation != generation + (accepted ? 1 : 0))
        abort();
    if (!accepted)
        return 0;
    uint32_t vertices = word(data), triangles = word(data + 4);
    if (vertices > MAX_MESH_VERTICES || triangles > MAX_MESH_TRIANGLES)
        abort();
    if (size != 8 + 32 * (size_t)vertices + 12 * (size_t)triangles)
        abort();
    if (memcmp(asset_block(4), data, size) != 0)
        abort();
    for (uint32_t v = 0; v < vertices; v++) {
        const uint8_t* p = data + 8 + 32 * v;
        for (int i = 0; i < 6; i++)
            if (!std::isfinite(number(p + 4 * i)))
                abort();
        if (word(p + 24) > 10)
            abort();
    }
    return 0;
}
