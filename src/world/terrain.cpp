// The terrain grids, the feature tables and the ground queries over them.
#include "world/world.h"
#include "render/tree_shadow.h"

// Holds the course as row-major grids with half a metre between cells, beside feature tables with
// their counts, and answers height and light queries from them. World x maps to column 2x + 192
// and z to row 2z + 68. Light starts from the baked shade and, on course 2 only, loses a tree
// shadow that fades with height above the ground.
float height_grid[GRID_CELLS];
uint8_t paint_grid[GRID_CELLS];
uint8_t shadow_grid[GRID_CELLS];
uint8_t shade_grid[GRID_CELLS];

Jump jumps[MAX_JUMPS];
int32_t jump_count = 0;
Rail rails[MAX_RAILS];
int32_t rail_count = 0;
SceneObject objects[MAX_OBJECTS];
int32_t object_count = 0;

float terrain_height(float x, float z)
{
    // 383.999 and 4214.99 keep column ci + 1 and row ri + 1 inside the arrays
    float c = clamp_safe(2.0f * x + 192.0f, 0.0f, 383.999f);
    float r = clamp_safe(2.0f * z + 68.0f, 0.0f, 4214.99f);
    // The clamp leaves c and r non-negative, so the cast rounds down and fx and fz stay in [0, 1).
    int ci = (int)c;
    int ri = (int)r;
    float fx = c - (float)ci;
    float fz = r - (float)ri;
    const float* h0 = height_grid + ri * GRID_COLUMNS + ci;
    const float* h1 = h0 + GRID_COLUMNS;
    float a = h0[0] + (h0[1] - h0[0]) * fx;
    float b = h1[0] + (h1[1] - h1[0]) * fx;
    return a + (b - a) * fz;
}

float terrain_shade(float x, float z)
{
    // Truncates to the lower cell: x = 0.3 gives 192.6, column 192.
    int c = table_index(2.0f * x + 192.0f, GRID_COLUMNS);
    int r = table_index(2.0f * z + 68.0f, GRID_ROWS);
    return (float)shade_grid[r * GRID_COLUMNS + c] / 255.0f;
}

float terrain_light(const float* point)
{
    float x = point[0], z = point[1], y = point[2];
    float s = terrain_shade(x, z);
    if (course_index != 2)
        return s;
    float f = 0.0f;
    if (x >= -32.0f && x < 31.75f && z >= -32.0f && z < 1407.875f) {
        float gr = 8.0f * z + 256.0f;
        float hc = 4.0f * x + 128.0f;
        int g = (int)gr;
        int h = (int)hc;
        // One flag covers 16 by 16 map cells; zero skips the four reads and keeps f at 0.
        if (tree_shadow_tiles[(g >> 4) * TREE_SHADOW_TILE_COLUMNS + (h >> 4)]) {
            float fg = gr - (float)g, fh = hc - (float)h;
            // the bounds above keep g + 1 <= 11519 and h + 1 <= 255 inside the map
            int g1 = g + 1, h1 = h + 1;
            const uint8_t* m = tree_shadow_map;
            float a = m[g * TREE_SHADOW_COLUMNS + h] + (m[g * TREE_SHADOW_COLUMNS + h1] - (float)m[g * TREE_SHADOW_COLUMNS + h]) * fh;
            float b = m[g1 * TREE_SHADOW_COLUMNS + h] + (m[g1 * TREE_SHADOW_COLUMNS + h1] - (float)m[g1 * TREE_SHADOW_COLUMNS + h]) * fh;
            f = a + (b - a) * fg;
        }
    }
    float e = smoothstep((y - terrain_height(x, z)) / 3.0f);
    // On the ground e is 0 and f = 102 takes off 0.4; 1.5 m up it takes 0.2, from 3 m nothing.
    s = s + (e - 1.0f) * f / 255.0f;
    return clamp_safe(s, 0.1f, 1.0f);
}
