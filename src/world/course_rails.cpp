// Rails: their end heights, the in-run deck carved up to each rail and the drop beside it,
// the take-off lines painted beside the in-run and the rail's own shadow.
#include "world/course.h"

#include <cmath>

static constexpr float RAIL_DECK = 0.57f;      // in-run deck above the rail line
static constexpr float RAIL_CLEARANCE = 0.205f; // ground beside the rail at most this far above its line

void carve_rails()
{
    if (rail_count <= 0)
        return;
    // every rail's heights come from the untouched ground
    for (int32_t n = 0; n < rail_count; n++) {
        Rail& rail = rails[n];
        rail.y_start = terrain_height(rail.x, rail.z);
        rail.y_end = terrain_height(rail.x, rail.z + rail.length);
    }
    for (int32_t n = 0; n < rail_count; n++) {
        const Rail& rail = rails[n];
        float slope = (rail.y_end - rail.y_start) / rail.length;
        int32_t i0 = nearest_int(2.0f * rail.x) + 192;
        // from 25 m before the rail to 3 m past its end
        int32_t first = nearest_int(2.0f * rail.z) + 18;
        int32_t last = nearest_int(2.0f * (rail.z + rail.length)) + 74;
        for (int32_t j = first; j <= last; j++) {
            if (j < 0 || j >= GRID_ROWS)
                continue;
            float z = (float)j / 2.0f - 34.0f;
            float u = z - rail.z;
            float line = rail.y_start + slope * (z - rail.z);
            float deck = line + RAIL_DECK;
            float end_fade = smoothstep((rail.z + rail.length + 3.0f - z) / 3.0f);
            float centre = u < 0.0f ? terrain_height(rail.x, z) : 0.0f; // before this row changes
            for (int32_t i = i0 - 6; i <= i0 + 6; i++) {
                if (i < 0 || i >= GRID_COLUMNS)
                    continue;
                int32_t v = j * GRID_COLUMNS + i;
                float x = (float)i / 2.0f - 96.0f;
                float dx = fabsf(x - rail.x);
                float w = smoothstep((3.0f - dx) / 1.85f);
                float h = height_grid[v];
                float t;
                if (u < 0.0f) {
                    float f = h + (centre - h) * smoothstep((25.0f + u) / 6.0f);
                    t = f + (deck - f) * smoothstep((6.0f + u) / 6.0f);
                    if (u >= -5.5f && fabsf(dx - 1.05f) < 0.25f)
                        paint_grid[v] = PAINT_RAIL_TAKEOFF;
                } else {
                    t = deck + (smaller(line + RAIL_CLEARANCE, h) - deck) * smoothstep(0.4f * u);
                }
                height_grid[v] = h + (t - h) * end_fade * w;
                if (u >= 0.0f && u < rail.length) {
                    uint8_t dark = (uint8_t)(106.0f * smoothstep((0.9f - fabsf(x - (rail.x - 0.31f))) / 0.83f));
                    if (dark > shadow_grid[v])
                        shadow_grid[v] = dark;
                }
            }
        }
    }
}
