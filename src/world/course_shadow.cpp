// Cast shadows: one tapering stroke per object into shadow_grid, away from a sun that stands
// at +x, +z and above.
#include "world/course.h"

#include <cmath>

void cast_shadow(float x, float z, float reach, float spread)
{
    if (5.0f * reach < 0.0f)
        return;
    const bool park = course_index == 2;
    // the park's low sun throws longer shadows; TIMBER PASS is overcast
    const float drift_columns = (park ? 4.76f : 3.1f) * reach;
    const float drift_rows = (park ? 2.45f : 1.04f) * reach;
    const float darkness = course_index == 1 ? 112.0f : 145.0f;
    const float c0 = 2.0f * x + 192.0f;
    const float r0 = 2.0f * z + 68.0f;

    for (int32_t n = 0; (float)n <= 5.0f * reach; n++) {
        // g runs 0 to 1 along the stroke; n = 0 is the foot even for a zero reach
        float g = n == 0 ? 0.0f : (float)n * 0.2f / reach;
        int32_t column = (int32_t)(c0 - drift_columns * g);
        float o = (0.87f + 0.16f * sinf(53.0f * g) + 0.07f * sinf(123.0f * g)) * spread * (1.0f - g);
        float limit = o + 1.2f;
        for (int32_t t = (int32_t)(-limit); (float)t < limit; t++) {
            int32_t row = (int32_t)(r0 - drift_rows * g + (float)t);
            int32_t cell = row * GRID_COLUMNS + column;
            if (cell < 0 || cell >= GRID_CELLS)
                continue;
            uint8_t dark = (uint8_t)(clamp01((0.2f + o - fabsf((float)t)) * 0.75f) * darkness);
            if (dark > shadow_grid[cell])
                shadow_grid[cell] = dark;
        }
    }
}
