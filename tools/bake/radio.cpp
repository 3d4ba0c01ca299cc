// The radio's three tracks, composed and synthesised in code.
#include "bake.h"

static void put_u32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back((uint8_t)(v >> (8 * i)));
}

void bake_radio(std::vector<uint8_t>& out)
{
    // placeholder tone until the music lands: one minute per track
    for (int t = 0; t < 3; t++) {
        uint32_t n = 1440000;
        put_u32(out, n);
        for (uint32_t i = 0; i < n; i++)
            out.push_back((uint8_t)(128 + ((i / (40 + 10 * t)) & 1 ? 40 : -40)));
    }
}
