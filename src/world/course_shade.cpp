// Snow brightness: lit slope, cavities darkened and crests lightened over 4 m, cast shadows
// subtracted; the park's groomed middle gets its corduroy and block pattern.
#include "world/course.h"

#include <cmath>

static inline float clampf(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Rows are independent of each other; rows 0 and R - 1 have no neighbours and stay unwritten.
void bake_shade_rows(int32_t first_row, int32_t end_row)
{
    const int32_t rows = course_rows();
    const bool park = course_index == 2;
    const float* h = height_grid;
    for (int32_t r = first_row; r < end_row; r++) {
        for (int32_t i = 0; i < GRID_COLUMNS; i++) {
            int32_t v = r * GRID_COLUMNS + i;
            // at columns 0 and 384 the neighbour is simply the adjacent cell of the next row
            float dx = h[v + 1] - h[v - 1];
            float dz = h[v + GRID_COLUMNS] - h[v - GRID_COLUMNS];
            float light = (0.79f - 0.38f * dz - 0.91f * dx) / sqrtf(dx * dx + dz * dz + 1.0f);
            float b = clampf(0.7f + 0.74f * (light - 0.69f), 0.18f, 0.95f);
            float k = 0.0f;
            if (i >= 8 && i <= 376 && r >= 8 && r <= rows - 9) {
                // 8 cells is 4 m each way
                k = 0.068f * (h[v - 8] + h[v + 8] + h[v - 8 * GRID_COLUMNS] + h[v + 8 * GRID_COLUMNS] - 4.0f * h[v]);
                k = clampf(k, -0.04f, 0.145f);
            }
            if (park && i >= 154 && i <= 230) {
                float q = (float)cell_hash((uint32_t)i, (uint32_t)r) / 255.0f;
                float o = clamp01((12.0f - (float)(i > 192 ? i - 192 : 192 - i)) / 8.0f);
                float o2 = clamp01(1.08f - 0.55f * o - 0.36f * q);
                // one dark and one light column every 8 (4 m), faintest on the centre line
                float c = i % 8 == 0 ? -0.048f * o2 : (i % 8 == 1 ? 0.032f * o2 : 0.0f);
                b = b + 0.018f * (q - 0.5f) + c;
                k = k + 0.42f * fmaxf(k, 0.0f);
            }
            float s = clampf(b - (float)shadow_grid[v] / 315.0f - k, 0.055f, 1.0f);
            shade_grid[v] = (uint8_t)(255.0f * s);
        }
    }
}
