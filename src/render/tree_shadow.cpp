// The park's tree-shadow map: long shadows of the trees cast towards -x (and a little -z)
// by a low sun, rebuilt when the sunset setting changes. terrain_light reads it too.
#include <cstring>

#include "game/game.h"
#include "render/render.h"
#include "render/tree_shadow.h"

uint8_t tree_shadow_map[TREE_SHADOW_ROWS * TREE_SHADOW_COLUMNS];
uint8_t tree_shadow_tiles[TREE_SHADOW_TILE_ROWS * TREE_SHADOW_TILE_COLUMNS];
uint8_t tree_shadow_key = 0xFF;

static void mark_tile(int k, int j)
{
    if (k >= 0 && j >= 0)
        tree_shadow_tiles[(k >> 4) * TREE_SHADOW_TILE_COLUMNS + (j >> 4)] = 1;
}

// Bilinear alpha of the tree's smallest sprite level at sprite column g and row e.
static float sprite_alpha(int variant, float g, float e)
{
    int gi = (int)g, ei = (int)e;
    float fg = g - (float)gi, fe = e - (float)ei;
    const uint32_t* p = tree_level2 + ei * TREE_VARIANTS * TREE_L2_WIDTH + variant * TREE_L2_WIDTH + gi;
    const uint32_t* q = p + TREE_VARIANTS * TREE_L2_WIDTH;
    float a = (float)(p[0] >> 24) + ((float)(p[1] >> 24) - (float)(p[0] >> 24)) * fg;
    float b = (float)(q[0] >> 24) + ((float)(q[1] >> 24) - (float)(q[0] >> 24)) * fg;
    return a + (b - a) * fe;
}

static void cast_tree(const SceneObject& o, float c, float strength)
{
    const float g = o.x + 32.0f, H = o.height, W = o.width;
    const int variant = o.tag < 0 ? 0 : (o.tag >= TREE_VARIANTS ? TREE_VARIANTS - 1 : o.tag);
    // the shadow falls towards -x, at most (9 + H) c metres long; the ends are limited to the
    // map before they become integers, so no value overflows the cast
    int j0 = (int)clamp_safe(4.0f * (g - (9.0f + H) * c), 0.0f, (float)TREE_SHADOW_COLUMNS);
    int j1 = (int)clamp_safe(4.0f * g, -1.0f, (float)(TREE_SHADOW_COLUMNS - 1));
    for (int j = j0; j <= j1; j++) {
        const float u = (float)j / 4.0f, v = (g - u) / 2.0f; // and drifts towards -z by half that
        int k0 = (int)clamp_safe(8.0f * (32.0f - W / 2.0f + o.z - v), 0.0f, (float)TREE_SHADOW_ROWS);
        int k1 = (int)clamp_safe(8.0f * (o.z - v + W / 2.0f + 32.0f), -1.0f, (float)(TREE_SHADOW_ROWS - 1));
        for (int k = k0; k <= k1; k++) {
            const float kz = (float)k / 8.0f - 32.0f;
            float D = (o.ground_y - (g - u) / c - terrain_height(u - 32.0f, kz)) / H;
            float E = (0.965f + D) * 64.0f;
            // the limit on D keeps row trunc(E) + 1 inside the 64 sprite rows; a value that is not
            // a number fails the tests too
            if (!(E >= 0.0f && D < 0.019375026f))
                continue;
            float F = (kz + v - o.z) / W;
            float G = (0.5f + F) * 32.0f;
            if (!(G >= 0.0f && F < 0.46875f))
                continue;
            float alpha = sprite_alpha(variant, G, E);
            if (alpha < 2.0f)
                continue;
            mark_tile(k - 1, j - 1);
            mark_tile(k - 1, j);
            mark_tile(k, j - 1);
            mark_tile(k, j);
            uint8_t& cell = tree_shadow_map[k * TREE_SHADOW_COLUMNS + j];
            uint8_t s = (uint8_t)(alpha * strength);
            if (s > cell)
                cell = s;
        }
    }
}

void build_tree_shadow_map()
{
    if (course_index != 2 || (uint8_t)park_sunset == tree_shadow_key)
        return;
    if (!sprite_levels_ready)
        build_sprite_levels();
    std::memset(tree_shadow_map, 0, sizeof(tree_shadow_map));
    std::memset(tree_shadow_tiles, 0, sizeof(tree_shadow_tiles));
    // the low sunset sun casts longer, fainter shadows
    const float c = park_sunset ? 3.27f : 2.24f, strength = park_sunset ? 0.36f : 0.41f;
    for (int32_t i = 0; i < object_count; i++)
        if (objects[i].kind == OBJ_TREE && objects[i].x >= -32.0f)
            cast_tree(objects[i], c, strength);
    tree_shadow_key = (uint8_t)park_sunset;
}
