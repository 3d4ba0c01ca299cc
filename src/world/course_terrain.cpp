// Terrain rows: fine relief and valley walls from sums of sines, the kickers and landing
// humps of the jumps (the park's table-tops in the park), the park's rail lane, and the paint.
#include "world/course.h"

#include <cmath>

// Rows are independent of each other: any split of [first_row, end_row) gives the same grids.
void build_terrain_rows(int32_t first_row, int32_t end_row)
{
    const bool park = course_index == 2;
    const float amplitude = park ? 0.2f : 1.0f;
    const float half_width = course.width / 2.0f;

    // the x halves of the sines' arguments, the same for every row
    struct ColumnTerms {
        float x, a, b, c, d, e, f, g, h;
    };
    ColumnTerms columns[GRID_COLUMNS];
    for (int32_t i = 0; i < GRID_COLUMNS; i++) {
        float x = (float)i / 2.0f - 96.0f;
        columns[i] = ColumnTerms{x, 0.15f * x, 0.09f * x, 0.48f * x, 0.26f * x, 0.104f * x, 0.041f * x, 0.93f * x, 1.35f * x};
    }

    for (int32_t j = first_row; j < end_row; j++) {
        float z = (float)j / 2.0f - 34.0f;
        float centre = course_centre_x(z);
        float base = course_base_height(z);

        // the last matching jump in table order wins
        const Jump* kicker = nullptr;
        const Jump* landing = nullptr;
        const Jump* zone = nullptr;
        for (int32_t n = 0; n < jump_count; n++) {
            const Jump& p = jumps[n];
            if (park) {
                if (p.z - p.approach_length <= z && z < p.z + 84.0f)
                    zone = &p;
                continue;
            }
            if (p.z - p.approach_length < z && z < p.z + 4.0f)
                kicker = &p;
            if (p.half_width >= 3.5f && p.z + 3.5f < z && z < p.z + 62.0f)
                landing = &p;
        }

        // row-wide factors of the kicker, the landing hump, the park jump and the lane
        float kick_rise = 0.0f;
        if (kicker) {
            float p = z < kicker->z ? (1.0f + (z - kicker->z) / kicker->approach_length) : 0.0f;
            kick_rise = z < kicker->z ? p * p : 1.0f - smoothstep((z - kicker->z) / 3.5f);
        }
        float hump_in = 0.0f, hump_out = 0.0f;
        if (landing) {
            hump_in = smoothstep((z - landing->z - 3.5f) / 12.0f);
            hump_out = 1.0f - smoothstep((z - landing->z - 25.0f) / 37.0f);
        }
        ParkJumpRow zone_row{};
        if (zone)
            zone_row = park_jump_row(*zone, z);
        float lane = park ? base + 0.53f + 0.05f * sinf(0.14f * z) : 0.0f;

        float* heights = height_grid + j * GRID_COLUMNS;
        uint8_t* paint = paint_grid + j * GRID_COLUMNS;
        uint8_t* shadow = shadow_grid + j * GRID_COLUMNS;
        for (int32_t i = 0; i < GRID_COLUMNS; i++) {
            paint[i] = 0;
            shadow[i] = 0;
        }

        for (int32_t i = 0; i < GRID_COLUMNS; i++) {
            const ColumnTerms& col = columns[i];
            float x = col.x;
            float outside = larger(fabsf(x - centre) - half_width, 0.0f);
            float relief = 0.26f * sinf(col.a - 0.062f * z) + 0.035f * sinf(col.b + 0.4f * z)
                           + 0.046f * sinf(col.c - 0.155f * z) + 0.105f * sinf(col.d + 0.116f * z);
            // on the groomed course (outside = 0) the wall is exactly zero
            float wall = 0.0f;
            if (outside > 0.0f) {
                float rise = 0.245f + 0.065f * sinf(col.e + 0.056f * z) + 0.04f * cosf(0.12f * z - col.f);
                float steep = larger(smaller(1.38f - 0.0135f * outside, 1.0f), 0.39f);
                float rocks = 0.42f * sinf(col.g + 0.27f * z) + 0.14f * sinf(col.h - 0.62f * z);
                wall = rise * (outside * outside) / (9.0f + outside) * steep + rocks * smaller(0.065f * outside, 1.0f);
            }
            float h = base + amplitude * relief + wall;

            if (kicker) {
                float across = fabsf(x - kicker->x);
                float q = smoothstep((0.75f + kicker->half_width - across) / 1.8f);
                h += kicker->lip_height * kick_rise * q;
                if (z < kicker->z && fabsf(kicker->half_width - across - 0.74f) < 0.24f)
                    paint[i] = PAINT_KICKER; // stripes along the side edges
                if (z == kicker->z && across < kicker->half_width)
                    paint[i] = PAINT_KICKER; // the lip
            }
            if (landing)
                h += 0.66f * landing->lip_height * smoothstep((1.6f + landing->half_width - fabsf(x - landing->x)) / 2.6f) * hump_in * hump_out;
            if (zone) {
                h = park_jump_cell(zone_row, x, h);
                paint[i] = park_jump_paint(zone_row, x);
            }
            if (park) {
                float flatten = smoothstep((5.65f - fabsf(x + 16.5f)) / 2.55f);
                h += (lane - h) * flatten;
            }
            heights[i] = h;
        }
    }
}
