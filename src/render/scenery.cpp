// Scene objects: poles, flags, banners and the finish arch painted pixel by pixel, and the
// tree and rock sprites with three tree levels, row extents, fades, tints and haze.
// Owns the reduced tree levels and their row extents.
#include <cmath>

#include "app/assets.h"
#include "game/game.h"
#include "render/render.h"

uint32_t tree_level1[TREE_VARIANTS * TREE_L1_WIDTH * TREE_L1_HEIGHT];
uint32_t tree_level2[TREE_VARIANTS * TREE_L2_WIDTH * TREE_L2_HEIGHT];
int16_t tree_row_first[3][TREE_VARIANTS][TREE_L0_HEIGHT];
int16_t tree_row_end[3][TREE_VARIANTS][TREE_L0_HEIGHT];
bool sprite_levels_ready = false;

static constexpr uint32_t OPAQUE_ALPHA = 45;     // texels at or below this are holes
static constexpr float NEAR_LIMIT = 0.33f;
static constexpr float FAR_LIMIT = 225.0f;
static constexpr float LEVEL0_WIDTH = 228.0f;    // pixels from which level 0 is sharper than level 1
static constexpr float LEVEL1_WIDTH = 55.0f;


// --- sprite levels -----------------------------------------------------------------

// First and one past the last opaque column of one image row.
static void row_extent(const uint32_t* row, int width, int16_t& first, int16_t& end, int16_t none_first, int16_t none_end)
{
    int a = 0, b = -1;
    for (int x = 0; x < width; x++)
        if ((row[x] >> 24) > OPAQUE_ALPHA) {
            if (b < 0)
                a = x;
            b = x;
        }
    if (b < 0) {
        first = none_first;
        end = none_end;
    } else {
        first = (int16_t)a;
        end = (int16_t)(b + 1);
    }
}

// One level from the one above: each texel covers 4 x 4 texels, weighted by their alpha.
static void reduce_level(const uint32_t* src, int src_stride, uint32_t* dst, int dst_stride, int width, int height,
                         int level)
{
    for (int v = 0; v < TREE_VARIANTS; v++)
        for (int y = 0; y < height; y++) {
            int first = -1, last = -1;
            for (int x = 0; x < width; x++) {
                uint32_t s = 0, r = 0, g = 0, b = 0;
                for (int dy = 0; dy < 4; dy++)
                    for (int dx = 0; dx < 4; dx++) {
                        uint32_t p = src[(4 * y + dy) * src_stride + v * 4 * width + 4 * x + dx];
                        uint32_t a = p >> 24;
                        s += a;
                        r += channel_r(p) * a;
                        g += channel_g(p) * a;
                        b += channel_b(p) * a;
                    }
                uint32_t alpha = (s + 8) >> 4;
                dst[y * dst_stride + v * width + x] = alpha == 0 ? 0u : alpha << 24 | (b / s) << 16 | (g / s) << 8 | r / s;
                if (s + 8 > 735) { // output alpha above 45
                    if (first < 0)
                        first = x;
                    last = x;
                }
            }
            tree_row_first[level][v][y] = (int16_t)(first < 0 ? width : first);
            tree_row_end[level][v][y] = (int16_t)(first < 0 ? 0 : last + 1);
        }
}

void build_sprite_levels()
{
    const uint32_t* atlas = (const uint32_t*)asset_block(1);
    for (int v = 0; v < TREE_VARIANTS; v++)
        for (int y = 0; y < TREE_L0_HEIGHT; y++)
            row_extent(atlas + y * TREE_VARIANTS * TREE_L0_WIDTH + v * TREE_L0_WIDTH, TREE_L0_WIDTH,
                       tree_row_first[0][v][y], tree_row_end[0][v][y], TREE_L0_WIDTH, TREE_L0_WIDTH);
    reduce_level(atlas, TREE_VARIANTS * TREE_L0_WIDTH, tree_level1, TREE_VARIANTS * TREE_L1_WIDTH, TREE_L1_WIDTH,
                 TREE_L1_HEIGHT, 1);
    reduce_level(tree_level1, TREE_VARIANTS * TREE_L1_WIDTH, tree_level2, TREE_VARIANTS * TREE_L2_WIDTH, TREE_L2_WIDTH,
                 TREE_L2_HEIGHT, 2);
    sprite_levels_ready = true;
}

// --- procedural kinds --------------------------------------------------------------

static constexpr uint32_t POLE_ORANGE = rgb(250, 81, 23);
static constexpr uint32_t POLE_NAVY = rgb(24, 41, 64);
static constexpr uint32_t STAFF = rgb(13, 28, 41);
static constexpr uint32_t FLAG_DARK = rgb(13, 27, 42);
static constexpr uint32_t FLAG_LIME = rgb(213, 255, 50);
static constexpr uint32_t CHECK_DARK = rgb(21, 32, 41);
static constexpr uint32_t CHECK_LIGHT = rgb(255, 241, 232);
static constexpr uint32_t KICKER_CREAM = rgb(253, 219, 169);
static constexpr uint32_t KICKER_ORANGE = rgb(240, 75, 27);
static constexpr uint32_t FOLD_SHADOW = rgb(98, 39, 23);
static constexpr uint32_t OBJECT_HAZE = rgb(198, 221, 244);
static constexpr uint32_t TRANSPARENT = 0;

// Colour at (u across, v down) of a procedural object, or TRANSPARENT.
static uint32_t procedural_colour(int32_t kind, float u, float v)
{
    bool top = v <= 0.14f;
    switch (kind) {
    case OBJ_FINISH:
        if (!top)
            return TRANSPARENT;
        return (((int)(9.0f * v) + (int)(40.0f * u)) & 1) ? CHECK_DARK : CHECK_LIGHT;
    case OBJ_POLE:
        if (top)
            return POLE_ORANGE;
        return v < 0.48f && (v <= 0.25f || v >= 0.35f) ? POLE_ORANGE : POLE_NAVY;
    default: // banner and jump flag: a staff and a pennant narrowing away from it
        if (u <= 0.14f)
            return STAFF;
        if (v > 0.75f - 0.09f * u || v < 0.06f * u)
            return TRANSPARENT;
        if (kind == OBJ_BANNER) {
            if (!top && u > 0.28f && u < 0.87f && v > 0.25f && v < 0.49f && ((int)(24.0f * (0.06f * u + v)) & 1))
                return FLAG_LIME;
            return FLAG_DARK;
        }
        float s = 0.21f * u + v;
        uint32_t base = (s > 0.55f && s < 0.65f) || (s > 0.69f && s < 0.724f) ? KICKER_CREAM : KICKER_ORANGE;
        return blend_rgb(base, FOLD_SHADOW, (uint32_t)(17.0f * std::sin(19.0f * u - 3.0f * v) + 18.0f));
    }
}

static void draw_procedural(const SceneObject& o, float d, float L, float f, float yt, float h)
{
    const int32_t W = render_width, H = render_height;
    int x0 = (int)(L > 0.0f ? L : 0.0f), x1 = (int)(L + f + 1.0f < (float)W ? L + f + 1.0f : (float)W);
    int y0 = (int)(yt > 0.0f ? yt : 0.0f), y1 = (int)(yt + h < (float)H ? yt + h : (float)H);
    uint32_t k = (uint32_t)(233.0f * limitf(0.004f * d, 0.0f, 1.0f));
    for (int y = y0; y < y1; y++) {
        float v = ((float)y - yt) / h;
        uint32_t* fb = frame_buffer + y * W;
        float* db = depth_buffer + y * W;
        for (int x = x0; x < x1; x++) {
            if (db[x] + 0.15f < d)
                continue;
            float u = limitf(((float)x - L) / f, 0.0f, 1.0f);
            if (o.tag < 0)
                u = 1.0f - u;
            uint32_t c = procedural_colour(o.kind, u, v);
            if (c == TRANSPARENT)
                continue;
            fb[x] = blend_rgb(c, OBJECT_HAZE, k);
            db[x] = d;
        }
    }
}

// --- sprites -----------------------------------------------------------------------

struct SpriteImage {
    const uint32_t* pixels; // top-left texel of the variant
    int32_t stride;         // texels per image row
    int32_t width, height;  // of one variant
    const int16_t* first;   // row extents, trees only
    const int16_t* end;
};

int32_t tree_level(float f)
{
    return f >= LEVEL0_WIDTH ? 0 : (f >= LEVEL1_WIDTH ? 1 : 2);
}

uint32_t sprite_fade(float d)
{
    uint32_t A = (uint32_t)(256.0f * limitf((FAR_LIMIT - d) / 38.0f, 0.0f, 1.0f));
    if (d < 4.2f)
        A = (uint32_t)((float)A * smoothstep((d - 0.8f) / 3.4f));
    return A;
}

static SpriteImage sprite_image(const SceneObject& o, float f)
{
    if (o.kind == OBJ_ROCK)
        return {(const uint32_t*)asset_block(2), ROCK_WIDTH, ROCK_WIDTH, ROCK_HEIGHT, nullptr, nullptr};
    int v = o.tag < 0 ? 0 : (o.tag >= TREE_VARIANTS ? TREE_VARIANTS - 1 : o.tag);
    int level = tree_level(f);
    if (level == 0)
        return {(const uint32_t*)asset_block(1) + v * TREE_L0_WIDTH, TREE_VARIANTS * TREE_L0_WIDTH, TREE_L0_WIDTH,
                TREE_L0_HEIGHT, tree_row_first[0][v], tree_row_end[0][v]};
    if (level == 1)
        return {tree_level1 + v * TREE_L1_WIDTH, TREE_VARIANTS * TREE_L1_WIDTH, TREE_L1_WIDTH, TREE_L1_HEIGHT,
                tree_row_first[1][v], tree_row_end[1][v]};
    return {tree_level2 + v * TREE_L2_WIDTH, TREE_VARIANTS * TREE_L2_WIDTH, TREE_L2_WIDTH, TREE_L2_HEIGHT,
            tree_row_first[2][v], tree_row_end[2][v]};
}

// Tint of the mountain's light: per channel (scale c + bias) >> 8, or none.
struct SpriteLight {
    bool tinted;
    uint32_t scale, bias[3];
    uint32_t haze;
    float haze_depth;
};

static SpriteLight sprite_light()
{
    if (course_index == 1)
        return {true, 185, {2343, 4615, 8023}, rgb(179, 200, 215), 122.0f};
    if (course_index == 2 && park_sunset)
        return {true, 219, {814, 2035, 4181}, rgb(239, 199, 213), 204.0f};
    return {false, 256, {0, 0, 0}, OBJECT_HAZE, course_index == 2 ? 165.0f : 204.0f};
}

static int32_t texel_column[MAX_RENDER_WIDTH]; // image column per screen column of one sprite

static void draw_sprite(const SceneObject& o, float d, float L, float f, float yt, float h)
{
    const bool tree = o.kind == OBJ_TREE;
    if (tree && !sprite_levels_ready)
        build_sprite_levels();
    const SpriteImage img = sprite_image(o, f);
    const int32_t W = render_width, H = render_height;
    const float top = yt + (tree ? 0.035f : 0.18f) * h; // sunk into the snow
    int x0 = (int)(L > 0.0f ? L : 0.0f), x1 = (int)(L + f < (float)W ? L + f : (float)W);
    int y0 = (int)(top > 0.0f ? top : 0.0f), y1 = (int)(top + h < (float)H ? top + h : (float)H);
    if (x0 >= x1 || y0 >= y1)
        return;

    const uint32_t A = sprite_fade(d);
    if (A == 0)
        return;
    const SpriteLight light = sprite_light();
    uint32_t k = (uint32_t)(245.0f * limitf((d - 5.0f) / light.haze_depth, 0.0f, 0.95f));
    const float hidden = tree ? d - 0.85f : d - 0.31f * o.width;
    const bool mirrored = !tree && o.tag != 0;
    const float sx = (float)img.width / f, sy = (float)img.height / h;
    for (int x = x0; x < x1; x++) {
        int c = (int)limitf(((float)x + 0.5f - L) * sx, 0.0f, (float)(img.width - 1));
        texel_column[x] = mirrored ? img.width - 1 - c : c;
    }
    const bool narrow = tree && f > 10.0f;
    for (int y = y0; y < y1; y++) {
        int r = (int)limitf(((float)y + 0.5f - top) * sy, 0.0f, (float)(img.height - 1));
        int a = x0, b = x1;
        if (narrow) {
            int first = img.first[r], end = img.end[r];
            if (first >= end)
                continue;
            // the row's opaque part, one pixel wider each side for the texel rounding
            if (first > 0) {
                float l = L - 1.0f + (float)first * f / (float)img.width;
                if (l > (float)a)
                    a = (int)l;
            }
            if (end < img.width) {
                float e = L + 1.0f + (float)end * f / (float)img.width;
                if (e < (float)b)
                    b = (int)e;
            }
        }
        const uint32_t* src = img.pixels + r * img.stride;
        uint32_t* fb = frame_buffer + y * W;
        float* db = depth_buffer + y * W;
        for (int x = a; x < b; x++) {
            if (db[x] < hidden)
                continue;
            uint32_t p = src[texel_column[x]];
            uint32_t alpha = p >> 24;
            if (alpha <= OPAQUE_ALPHA)
                continue;
            if (light.tinted) {
                uint32_t rr = (light.scale * channel_r(p) + light.bias[0]) >> 8;
                uint32_t gg = (light.scale * channel_g(p) + light.bias[1]) >> 8;
                uint32_t bb = (light.scale * channel_b(p) + light.bias[2]) >> 8;
                p = bb << 16 | gg << 8 | rr;
            }
            uint32_t c = blend_rgb(p, light.haze, k);
            if (alpha == 255 && A == 256) {
                fb[x] = c;
                db[x] = d;
            } else {
                fb[x] = blend_rgb(fb[x], c, alpha * A / 256);
                if (alpha > 180 && A > 185)
                    db[x] = d;
            }
        }
    }
}

void draw_object(const SceneObject& o)
{
    if (o.kind == OBJ_LIFT_TOWER)
        return;
    const float d = o.z - camera.cam_z;
    if (d < NEAR_LIMIT || d > FAR_LIMIT)
        return;
    const float f = o.width * camera.focal / d;
    const float cx = project_x(o.x, d), L = cx - f / 2.0f;
    const float yb = project_y(o.ground_y, d), h = o.height * camera.focal / d, yt = yb - h;
    if (cx + f / 2.0f < 0.0f || L > (float)render_width || yb < 0.0f || yt > (float)render_height)
        return;
    if (o.kind == OBJ_TREE || o.kind == OBJ_ROCK)
        draw_sprite(o, d, L, f, yt, h);
    else
        draw_procedural(o, d, L, f, yt, h);
}
