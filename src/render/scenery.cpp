// Scene objects: poles, flags, banners and the finish arch painted pixel by pixel, and the
// tree and rock sprites with three tree levels, row extents, fades, tints and haze.
// Owns the reduced tree levels and their row extents.
#include <cmath>
#include <emmintrin.h> // four texels or sprite pixels at a time

#include "app/assets.h"
#include "game/game.h"
#include "render/render.h"

uint32_t tree_level1[TREE_VARIANTS * TREE_L1_WIDTH * TREE_L1_HEIGHT];
uint32_t tree_level2[TREE_VARIANTS * TREE_L2_WIDTH * TREE_L2_HEIGHT];
int16_t tree_row_first[3][TREE_VARIANTS][TREE_L0_HEIGHT];
int16_t tree_row_end[3][TREE_VARIANTS][TREE_L0_HEIGHT];
bool sprite_levels_ready = false;
// Longest run of fully opaque texels in each tree image row (first >= end: none). A nearer
// tree at full fade overwrites whatever farther sprites leave under such a run.
static int16_t tree_row_solid_first[3][TREE_VARIANTS][TREE_L0_HEIGHT];
static int16_t tree_row_solid_end[3][TREE_VARIANTS][TREE_L0_HEIGHT];
// Levels 1 and 2 under the mountain's tint, made when the tint changes: most tree pixels come
// from them, and a texel tinted once costs nothing per pixel. Alpha stays as it was.
static uint32_t tinted_level1[TREE_VARIANTS * TREE_L1_WIDTH * TREE_L1_HEIGHT];
static uint32_t tinted_level2[TREE_VARIANTS * TREE_L2_WIDTH * TREE_L2_HEIGHT];
static uint32_t tinted_scale = 0; // scale of the tint in the copies, 0 = none made
// Level 0 and the rock under the tint, an image row at a time when a sprite first reads it: a
// frame reads few of their 2.2 M texels, and the mountain's tint changes with the course.
struct TintedRows {
    uint32_t* pixels;
    uint32_t* row_scale;   // scale of the tint in each row, 0 = not made
    const uint32_t* from;  // the image the rows were made from
};
static uint32_t tinted_level0[TREE_VARIANTS * TREE_L0_WIDTH * TREE_L0_HEIGHT];
static uint32_t tinted_level0_scale[TREE_L0_HEIGHT];
static uint32_t tinted_rock[ROCK_WIDTH * ROCK_HEIGHT];
static uint32_t tinted_rock_scale[ROCK_HEIGHT];
static TintedRows tinted_level0_rows = {tinted_level0, tinted_level0_scale, nullptr};
static TintedRows tinted_rock_rows = {tinted_rock, tinted_rock_scale, nullptr};

static constexpr uint32_t OPAQUE_ALPHA = 45;     // texels at or below this are holes
static constexpr float NEAR_LIMIT = 0.33f;
static constexpr float FAR_LIMIT = 225.0f;
static constexpr float FULL_FADE_DEPTH = FAR_LIMIT - 38.0f; // sprites nearer are not faded
static constexpr float LEVEL0_WIDTH = 228.0f;    // pixels from which level 0 is sharper than level 1
static constexpr float LEVEL1_WIDTH = 55.0f;


// --- sprite levels -----------------------------------------------------------------

// First and one past the last opaque column of one image row (width a multiple of 4),
// scanning four texels at a time in from both ends.
static void row_extent(const uint32_t* row, int width, int16_t& first, int16_t& end, int16_t none_first, int16_t none_end)
{
    const __m128i limit = _mm_set1_epi32((int)OPAQUE_ALPHA);
    int a = 0;
    int bits = 0;
    for (; a < width; a += 4) {
        bits = _mm_movemask_ps(_mm_castsi128_ps(
            _mm_cmpgt_epi32(_mm_srli_epi32(_mm_loadu_si128((const __m128i*)(row + a)), 24), limit)));
        if (bits != 0)
            break;
    }
    if (a >= width) {
        first = none_first;
        end = none_end;
        return;
    }
    first = (int16_t)(a + __builtin_ctz((unsigned)bits));
    for (int b = width - 4;; b -= 4) {
        bits = _mm_movemask_ps(_mm_castsi128_ps(
            _mm_cmpgt_epi32(_mm_srli_epi32(_mm_loadu_si128((const __m128i*)(row + b)), 24), limit)));
        if (bits != 0) {
            end = (int16_t)(b + 32 - __builtin_clz((unsigned)bits));
            return;
        }
    }
}

// ceil(2^32 / s) for every alpha sum s of 16 texels: (n m) >> 32 = n / s for all n <= 255 s.
static uint64_t alpha_sum_reciprocal[16 * 255 + 1];

// Sums of channel * alpha for R, G, B and of alpha, over the four texels of v.
static inline __m128i weighted_sums(__m128i v, __m128i sums)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1), unit = _mm_set_epi16(1, 0, 0, 0, 1, 0, 0, 0);
    for (int half = 0; half < 2; half++) {
        __m128i t = half == 0 ? _mm_unpacklo_epi8(v, zero) : _mm_unpackhi_epi8(v, zero);
        // each texel's alpha beside its colour channels, 1 beside its alpha
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, 0xFF), 0xFF);
        __m128i p = _mm_mullo_epi16(t, _mm_or_si128(_mm_and_si128(a, colour), unit)); // below 65536
        sums = _mm_add_epi32(sums, _mm_add_epi32(_mm_unpacklo_epi16(p, zero), _mm_unpackhi_epi16(p, zero)));
    }
    return sums;
}

// One level from the one above: each texel covers 4 x 4 texels, weighted by their alpha.
static void reduce_level(const uint32_t* src, int src_stride, uint32_t* dst, int dst_stride, int width, int height,
                         int level)
{
    for (int v = 0; v < TREE_VARIANTS; v++)
        for (int y = 0; y < height; y++) {
            int first = -1, last = -1;
            const uint32_t* block = src + 4 * y * src_stride + v * 4 * width;
            for (int x = 0; x < width; x++, block += 4) {
                __m128i r0 = _mm_loadu_si128((const __m128i*)block);
                __m128i r1 = _mm_loadu_si128((const __m128i*)(block + src_stride));
                __m128i r2 = _mm_loadu_si128((const __m128i*)(block + 2 * src_stride));
                __m128i r3 = _mm_loadu_si128((const __m128i*)(block + 3 * src_stride));
                __m128i alphas = _mm_srli_epi32(_mm_or_si128(_mm_or_si128(r0, r1), _mm_or_si128(r2, r3)), 24);
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, _mm_setzero_si128())) == 0xFFFF) {
                    dst[y * dst_stride + v * width + x] = 0; // all clear
                    continue;
                }
                __m128i sums = _mm_setzero_si128();
                sums = weighted_sums(r0, sums);
                sums = weighted_sums(r1, sums);
                sums = weighted_sums(r2, sums);
                sums = weighted_sums(r3, sums);
                alignas(16) uint32_t t[4];
                _mm_store_si128((__m128i*)t, sums);
                const uint32_t s = t[3];
                const uint32_t alpha = (s + 8) >> 4;
                uint32_t out = 0;
                if (alpha != 0) {
                    const uint64_t m = alpha_sum_reciprocal[s];
                    out = alpha << 24 | (uint32_t)(t[2] * m >> 32) << 16 | (uint32_t)(t[1] * m >> 32) << 8 |
                          (uint32_t)(t[0] * m >> 32);
                }
                dst[y * dst_stride + v * width + x] = out;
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

// The longest run of texels with alpha 255 in one image row.
static void solid_run(const uint32_t* row, int width, int16_t& first, int16_t& end)
{
    int best = 0, best_first = 0;
    for (int x = 0; x < width;) {
        if (row[x] >> 24 != 255) {
            x++;
            continue;
        }
        int e = x + 1;
        while (e < width && row[e] >> 24 == 255)
            e++;
        if (e - x > best)
            best = e - x, best_first = x;
        x = e;
    }
    first = (int16_t)best_first;
    end = (int16_t)(best_first + best);
}

static void build_solid_runs()
{
    const uint32_t* atlas = (const uint32_t*)asset_block(1);
    const uint32_t* images[3] = {atlas, tree_level1, tree_level2};
    const int widths[3] = {TREE_L0_WIDTH, TREE_L1_WIDTH, TREE_L2_WIDTH};
    const int heights[3] = {TREE_L0_HEIGHT, TREE_L1_HEIGHT, TREE_L2_HEIGHT};
    for (int level = 0; level < 3; level++)
        for (int v = 0; v < TREE_VARIANTS; v++)
            for (int y = 0; y < heights[level]; y++)
                solid_run(images[level] + y * TREE_VARIANTS * widths[level] + v * widths[level], widths[level],
                          tree_row_solid_first[level][v][y], tree_row_solid_end[level][v][y]);
}

void build_sprite_levels()
{
    const uint32_t* atlas = (const uint32_t*)asset_block(1);
    for (uint64_t n = 1; n <= 16 * 255; n++)
        alpha_sum_reciprocal[n] = ((1ull << 32) + n - 1) / n;
    for (int v = 0; v < TREE_VARIANTS; v++)
        for (int y = 0; y < TREE_L0_HEIGHT; y++)
            row_extent(atlas + y * TREE_VARIANTS * TREE_L0_WIDTH + v * TREE_L0_WIDTH, TREE_L0_WIDTH,
                       tree_row_first[0][v][y], tree_row_end[0][v][y], TREE_L0_WIDTH, TREE_L0_WIDTH);
    reduce_level(atlas, TREE_VARIANTS * TREE_L0_WIDTH, tree_level1, TREE_VARIANTS * TREE_L1_WIDTH, TREE_L1_WIDTH,
                 TREE_L1_HEIGHT, 1);
    reduce_level(tree_level1, TREE_VARIANTS * TREE_L1_WIDTH, tree_level2, TREE_VARIANTS * TREE_L2_WIDTH, TREE_L2_WIDTH,
                 TREE_L2_HEIGHT, 2);
    build_solid_runs();
    tinted_scale = 0;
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

// Rows [row_lo, row_hi) of a procedural object.
static void draw_procedural(const SceneObject& o, float d, float L, float f, float yt, float h, int row_lo,
                            int row_hi)
{
    const int32_t W = render_width, H = render_height;
    // both ends clamped: an infinite or huge edge must not become INT_MIN
    int x0 = table_index(L, W + 1), x1 = table_index(L + f + 1.0f, W + 1);
    int y0 = table_index(yt, H + 1), y1 = table_index(yt + h, H + 1);
    y0 = y0 > row_lo ? y0 : row_lo;
    y1 = y1 < row_hi ? y1 : row_hi;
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
    const int16_t* solid_first; // longest fully opaque run of each row, trees only
    const int16_t* solid_end;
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
        return {(const uint32_t*)asset_block(2), ROCK_WIDTH, ROCK_WIDTH, ROCK_HEIGHT, nullptr, nullptr, nullptr, nullptr};
    int v = o.tag < 0 ? 0 : (o.tag >= TREE_VARIANTS ? TREE_VARIANTS - 1 : o.tag);
    int level = tree_level(f);
    if (level == 0)
        return {(const uint32_t*)asset_block(1) + v * TREE_L0_WIDTH, TREE_VARIANTS * TREE_L0_WIDTH, TREE_L0_WIDTH,
                TREE_L0_HEIGHT, tree_row_first[0][v], tree_row_end[0][v],
                tree_row_solid_first[0][v], tree_row_solid_end[0][v]};
    if (level == 1)
        return {tree_level1 + v * TREE_L1_WIDTH, TREE_VARIANTS * TREE_L1_WIDTH, TREE_L1_WIDTH, TREE_L1_HEIGHT,
                tree_row_first[1][v], tree_row_end[1][v],
                tree_row_solid_first[1][v], tree_row_solid_end[1][v]};
    return {tree_level2 + v * TREE_L2_WIDTH, TREE_VARIANTS * TREE_L2_WIDTH, TREE_L2_WIDTH, TREE_L2_HEIGHT,
            tree_row_first[2][v], tree_row_end[2][v],
                tree_row_solid_first[2][v], tree_row_solid_end[2][v]};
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


// Texel p under the tint, its alpha kept.
static inline uint32_t tinted(const SpriteLight& light, uint32_t p)
{
    uint32_t rr = (light.scale * channel_r(p) + light.bias[0]) >> 8;
    uint32_t gg = (light.scale * channel_g(p) + light.bias[1]) >> 8;
    uint32_t bb = (light.scale * channel_b(p) + light.bias[2]) >> 8;
    return (p & 0xFF000000u) | bb << 16 | gg << 8 | rr;
}

static void tint_image(const uint32_t* from, uint32_t* to, int count, const SpriteLight& light)
{
    for (int i = 0; i < count; i++)
        to[i] = tinted(light, from[i]);
}

// The tinted copy of image, of height rows; each row is made on demand by tinted_row.
static const uint32_t* tinted_rows(TintedRows& rows, const uint32_t* image, int height)
{
    if (rows.from != image) {
        for (int r = 0; r < height; r++)
            rows.row_scale[r] = 0;
        rows.from = image;
    }
    return rows.pixels;
}

// Row r of the copy, width texels, under the tint.
static inline void tinted_row(TintedRows& rows, int r, int width, SpriteLight light)
{
    if (rows.row_scale[r] == light.scale)
        return;
    tint_image(rows.from + r * width, rows.pixels + r * width, width, light);
    rows.row_scale[r] = light.scale;
}

// The tinted copy of a level-1 or level-2 image.
static const uint32_t* tinted_pixels(const uint32_t* pixels, const SpriteLight& light)
{
    if (tinted_scale != light.scale) {
        tint_image(tree_level1, tinted_level1, TREE_VARIANTS * TREE_L1_WIDTH * TREE_L1_HEIGHT, light);
        tint_image(tree_level2, tinted_level2, TREE_VARIANTS * TREE_L2_WIDTH * TREE_L2_HEIGHT, light);
        tinted_scale = light.scale;
    }
    if (pixels >= tree_level1 && pixels < tree_level1 + TREE_VARIANTS * TREE_L1_WIDTH * TREE_L1_HEIGHT)
        return tinted_level1 + (pixels - tree_level1);
    return tinted_level2 + (pixels - tree_level2);
}

// Image column per screen column of one sprite, with three spare entries that repeat the last
// so that a span's final group of four never reads outside the image.
static int32_t texel_column[MAX_RENDER_WIDTH + 3];

// What one sprite's pixels share.
struct SpriteShade {
    float d, hidden;  // its depth; pixels stored nearer than hidden stay
    uint32_t A, k;    // fade 0..256, haze weight
    SpriteLight light;
};

// One pixel: depth test, texel (tinted already), haze, fade.
static inline void sprite_pixel(const SpriteShade& s, uint32_t p, uint32_t* fb, float* db)
{
    if (*db < s.hidden)
        return;
    uint32_t alpha = p >> 24;
    if (alpha <= OPAQUE_ALPHA)
        return;
    uint32_t c = blend_rgb(p, s.light.haze, s.k);
    if (alpha == 255 && s.A == 256) {
        *fb = c;
        *db = s.d;
    } else {
        *fb = blend_rgb(*fb, c, alpha * s.A / 256);
        if (alpha > 180 && s.A > 185)
            *db = s.d;
    }
}

// Lanes of a group of four that lie inside the span, by the number inside.
alignas(16) static const int32_t SPAN_LANES[4][4] = {{0, 0, 0, 0}, {-1, 0, 0, 0}, {-1, -1, 0, 0}, {-1, -1, -1, 0}};

// The shade of one sprite spread over lanes: per channel R, G, B, A of two pixels, or per pixel.
struct SpanLanes {
    __m128 hidden, depth;
    __m128i haze, keep;              // haze (c keep + haze) >> 8
    __m128i fade, depth_ok;          // A, and all ones when A lets texels write their depth
    bool full;                       // A = 256
};

static SpanLanes span_lanes(const SpriteShade& s)
{
    const short k = (short)s.k;
    const uint32_t h = s.light.haze;
    const short hr = (short)(channel_r(h) * s.k), hg = (short)(channel_g(h) * s.k), hb = (short)(channel_b(h) * s.k);
    return {_mm_set1_ps(s.hidden),
            _mm_set1_ps(s.d),
            _mm_set_epi16(0, hb, hg, hr, 0, hb, hg, hr),
            _mm_set1_epi16((short)(256 - k)),
            _mm_set1_epi32((int)s.A),
            s.A > 185 ? _mm_set1_epi32(-1) : _mm_setzero_si128(),
            s.A == 256};
}

// Four pixels whose texels are src[col[0..3]]; PART: only the first `inside` of them.
template <bool PART>
static inline __attribute__((always_inline)) void sprite_group(const SpanLanes& k, const uint32_t* src,
                                                               const int32_t* col, uint32_t* fb, float* db, int inside)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128 stored = _mm_loadu_ps(db);
    __m128 shown = _mm_cmpnlt_ps(stored, k.hidden);
    if (PART)
        shown = _mm_and_ps(shown, _mm_load_ps((const float*)SPAN_LANES[inside]));
    if (_mm_movemask_ps(shown) == 0)
        return;
    // each texel straight into a vector register, not through a general one
    const __m128i p = _mm_unpacklo_epi64(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128((int)src[col[0]]), _mm_cvtsi32_si128((int)src[col[1]])),
        _mm_unpacklo_epi32(_mm_cvtsi32_si128((int)src[col[2]]), _mm_cvtsi32_si128((int)src[col[3]])));
    const __m128i alpha = _mm_srli_epi32(p, 24);
    const __m128i alpha_bits = _mm_set1_epi32((int)0xFF000000u);
    const __m128i solid = _mm_cmpeq_epi32(alpha, _mm_set1_epi32(255));
    // the haze, per channel in 16-bit lanes, two pixels a half: ahead of the alpha test, as
    // the solid groups need it at once and few groups are wholly clear
    __m128i lo = _mm_unpacklo_epi8(p, zero), hi = _mm_unpackhi_epi8(p, zero);
    lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(lo, k.keep), k.haze), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(hi, k.keep), k.haze), 8);
    if (k.full && _mm_movemask_ps(_mm_and_ps(shown, _mm_castsi128_ps(solid))) == 15) {
        // four solid texels at full fade, the most common group: the colour and the depth as they are
        _mm_storeu_si128((__m128i*)fb, _mm_or_si128(_mm_packus_epi16(lo, hi), alpha_bits));
        _mm_storeu_ps(db, k.depth);
        return;
    }
    const __m128i drawn =
        _mm_and_si128(_mm_castps_si128(shown), _mm_cmpgt_epi32(alpha, _mm_set1_epi32((int)OPAQUE_ALPHA)));
    if (_mm_movemask_ps(_mm_castsi128_ps(drawn)) == 0)
        return;
    // fade weight: a solid texel at full fade replaces the pixel (256), else alpha A / 256
    const __m128i w = k.full ? _mm_sub_epi32(alpha, solid) : _mm_srli_epi32(_mm_mullo_epi16(alpha, k.fade), 8);
    const __m128i w2 = _mm_unpacklo_epi16(_mm_packs_epi32(w, w), _mm_packs_epi32(w, w));
    const __m128i wlo = _mm_unpacklo_epi32(w2, w2), whi = _mm_unpackhi_epi32(w2, w2);
    const __m128i all = _mm_set1_epi16(256);
    const __m128i old = _mm_loadu_si128((const __m128i*)fb);
    const __m128i olo = _mm_unpacklo_epi8(old, zero), ohi = _mm_unpackhi_epi8(old, zero);
    lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(lo, wlo), _mm_mullo_epi16(olo, _mm_sub_epi16(all, wlo))), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(hi, whi), _mm_mullo_epi16(ohi, _mm_sub_epi16(all, whi))), 8);
    const __m128i out = _mm_or_si128(_mm_packus_epi16(lo, hi), alpha_bits);
    _mm_storeu_si128((__m128i*)fb, _mm_or_si128(_mm_and_si128(drawn, out), _mm_andnot_si128(drawn, old)));
    const __m128 deep = _mm_castsi128_ps(
        _mm_and_si128(_mm_and_si128(drawn, k.depth_ok), _mm_cmpgt_epi32(alpha, _mm_set1_epi32(180))));
    _mm_storeu_ps(db, _mm_or_ps(_mm_and_ps(deep, k.depth), _mm_andnot_ps(deep, stored)));
}

// Screen columns [a, b) of one sprite row whose texels are src[texel_column[x]], four at a
// time. Every channel step stays below 65536, so 16-bit lanes give the scalar rule's bits:
// haze and fade blends (c w + e (256 - w)) >> 8.
static inline __attribute__((always_inline)) void sprite_span(const SpriteShade& s, const SpanLanes& k,
                                                              const uint32_t* src, const int32_t* texel_column,
                                                              uint32_t* fb, float* db, int a, int b, int row_width)
{
    int x = a;
    for (; x + 8 <= b; x += 8) { // two groups a step: half the loop's own work
        sprite_group<false>(k, src, texel_column + x, fb + x, db + x, 4);
        sprite_group<false>(k, src, texel_column + x + 4, fb + x + 4, db + x + 4, 4);
    }
    if (x + 4 <= b) {
        sprite_group<false>(k, src, texel_column + x, fb + x, db + x, 4);
        x += 4;
    }
    if (x >= b)
        return;
    if (b + 3 <= row_width) { // the last group may reach past the span but not past the row
        sprite_group<true>(k, src, texel_column + x, fb + x, db + x, b - x);
        return;
    }
    for (; x < b; x++)
        sprite_pixel(s, src[texel_column[x]], fb + x, db + x);
}

// What the rows of one sprite in one band of rows share.
struct SpriteDraw {
    SpriteShade s;
    SpanLanes lanes;
    SpriteImage img;
    const uint32_t* pixels; // tinted when the light tints
    TintedRows* rows;       // level 0 and the rock under a tint: rows made on demand
    float L, f, top, sy, per_texel;
    int32_t x0, x1, y0, y1;
    int32_t rows_lo, rows_hi; // all its rows, unclipped by the band
    const int32_t* columns; // image column of each screen column x, at columns[x]
    const int16_t* starts;  // first screen column of each image column and of the width
    bool tree, narrow, mirrored;
};

// The sprite's share of rows [row_lo, row_hi); false when it draws nothing there.
static inline __attribute__((always_inline)) bool sprite_draw(SpriteDraw& g, const SceneObject& o, float d, float L, float f, float yt, float h, int row_lo,
                        int row_hi)
{
    g.tree = o.kind == OBJ_TREE;
    if (g.tree && !sprite_levels_ready)
        build_sprite_levels();
    g.img = sprite_image(o, f);
    const int32_t W = render_width, H = render_height;
    g.top = yt + (g.tree ? 0.035f : 0.18f) * h; // sunk into the snow
    g.x0 = table_index(L, W + 1), g.x1 = table_index(L + f, W + 1);
    g.rows_lo = table_index(g.top, H + 1), g.rows_hi = table_index(g.top + h, H + 1);
    g.y0 = g.rows_lo > row_lo ? g.rows_lo : row_lo;
    g.y1 = g.rows_hi < row_hi ? g.rows_hi : row_hi;
    if (g.x0 >= g.x1 || g.y0 >= g.y1)
        return false;

    SpriteShade& s = g.s;
    s.A = sprite_fade(d);
    if (s.A == 0)
        return false;
    s.d = d;
    s.light = sprite_light();
    // under a tint every texel comes from a tinted copy; level 0 and the rock are made a row
    // at a time, before each row is drawn
    g.pixels = g.img.pixels;
    g.rows = nullptr;
    if (s.light.tinted) {
        if (g.tree && tree_level(f) != 0) {
            g.pixels = tinted_pixels(g.pixels, s.light);
        } else {
            const uint32_t* image = (const uint32_t*)asset_block(g.tree ? 1 : 2);
            g.rows = g.tree ? &tinted_level0_rows : &tinted_rock_rows;
            g.pixels = tinted_rows(*g.rows, image, g.img.height) + (g.pixels - image);
        }
    }
    s.k = (uint32_t)(245.0f * limitf((d - 5.0f) / s.light.haze_depth, 0.0f, 0.95f));
    s.hidden = g.tree ? d - 0.85f : d - 0.31f * o.width;
    g.lanes = span_lanes(s);
    g.mirrored = !g.tree && o.tag != 0;
    g.L = L;
    g.f = f;
    g.sy = (float)g.img.height / h;
    g.narrow = g.tree && f > 10.0f;
    // tree images are a power of two wide, so this product rounds as the quotient would
    static_assert((TREE_L0_WIDTH & (TREE_L0_WIDTH - 1)) == 0 && (TREE_L1_WIDTH & (TREE_L1_WIDTH - 1)) == 0 &&
                  (TREE_L2_WIDTH & (TREE_L2_WIDTH - 1)) == 0);
    g.per_texel = 1.0f / (float)g.img.width;
    g.columns = texel_column;
    g.starts = nullptr;
    return true;
}

// Image column of every screen column x of the sprite into texel_column[x].
static inline __attribute__((always_inline)) void sprite_columns(const SpriteDraw& g, int32_t* texel_column)
{
    // four columns at a time, the same single-precision steps as one at a time; the last
    // group may fill the spares, which are set below
    const float sx = (float)g.img.width / g.f;
    const __m128 left = _mm_set1_ps(g.L), scale = _mm_set1_ps(sx), last = _mm_set1_ps((float)(g.img.width - 1));
    const __m128i flip = _mm_set1_epi32(g.mirrored ? g.img.width - 1 : 0), sign = _mm_set1_epi32(g.mirrored ? -1 : 0);
    __m128 xs = _mm_add_ps(_mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f), _mm_set1_ps((float)g.x0));
    for (int x = g.x0; x < g.x1; x += 4, xs = _mm_add_ps(xs, _mm_set1_ps(4.0f))) {
        __m128 v = _mm_mul_ps(_mm_sub_ps(_mm_add_ps(xs, _mm_set1_ps(0.5f)), left), scale);
        __m128i c = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), last));
        // mirrored: (width - 1) - c, as flip + (c ^ -1) + 1
        c = _mm_add_epi32(flip, _mm_sub_epi32(_mm_xor_si128(c, sign), sign));
        _mm_storeu_si128((__m128i*)(texel_column + x), c);
    }
    texel_column[g.x1] = texel_column[g.x1 + 1] = texel_column[g.x1 + 2] = texel_column[g.x1 - 1];
}

// Image row r and the columns [a, b) of screen row y that may hold texels above the
// holes' alpha; false when the row has none.
static inline __attribute__((always_inline)) bool sprite_row(const SpriteDraw& g, int y, int& r, int& a, int& b)
{
    r = (int)limitf(((float)y + 0.5f - g.top) * g.sy, 0.0f, (float)(g.img.height - 1));
    a = g.x0, b = g.x1;
    if (!g.narrow)
        return true;
    int first = g.img.first[r], end = g.img.end[r];
    if (first >= end)
        return false;
    // the row's opaque part, one pixel wider each side for the texel rounding
    if (first > 0) {
        float l = g.L - 1.0f + (float)first * g.f * g.per_texel;
        if (l > (float)a)
            a = (int)l;
    }
    if (end < g.img.width) {
        float e = g.L + 1.0f + (float)end * g.f * g.per_texel;
        if (e < (float)b)
            b = (int)e;
    }
    return true;
}

// Columns [a, b) of screen row y, image row r.
static inline __attribute__((always_inline)) void sprite_row_span(const SpriteDraw& g, int y, int r, int a, int b)
{
    if (g.rows)
        tinted_row(*g.rows, r, g.img.stride, g.s.light);
    const int32_t W = render_width;
    sprite_span(g.s, g.lanes, g.pixels + r * g.img.stride, g.columns, frame_buffer + y * W, depth_buffer + y * W, a,
                b, W);
}

// Rows [row_lo, row_hi) of a tree or rock sprite.
static void draw_sprite(const SceneObject& o, float d, float L, float f, float yt, float h, int row_lo, int row_hi)
{
    SpriteDraw g;
    if (!sprite_draw(g, o, d, L, f, yt, h, row_lo, row_hi))
        return;
    sprite_columns(g, texel_column);
    for (int y = g.y0; y < g.y1; y++) {
        int r, a, b;
        if (sprite_row(g, y, r, a, b))
            sprite_row_span(g, y, r, a, b);
    }
}

static inline bool is_sprite(const SceneObject& o) { return o.kind == OBJ_TREE || o.kind == OBJ_ROCK; }

// Screen box of object o at depth d: left edge L, width f, top row yt, height h; false when
// it lies wholly off the screen.
static inline bool object_box(const SceneObject& o, float d, float& L, float& f, float& yt, float& h)
{
    f = o.width * camera.focal / d;
    const float cx = project_x(o.x, d);
    L = cx - f / 2.0f;
    const float yb = project_y(o.ground_y, d);
    h = o.height * camera.focal / d;
    yt = yb - h;
    return !(cx + f / 2.0f < 0.0f || L > (float)render_width || yb < 0.0f || yt > (float)render_height);
}

// Most of the table lies beyond the far limit or behind the eye: those leave draw_object
// after two compares, without the frame set-up of the drawing code below.
__attribute__((noinline)) static void draw_in_range(const SceneObject& o, float d)
{
    float L, f, yt, h;
    if (!object_box(o, d, L, f, yt, h))
        return;
    if (is_sprite(o))
        draw_sprite(o, d, L, f, yt, h, 0, render_height);
    else
        draw_procedural(o, d, L, f, yt, h, 0, render_height);
}

static inline bool in_range(const SceneObject& o, float d)
{
    return !(d < NEAR_LIMIT || d > FAR_LIMIT || o.kind == OBJ_LIFT_TOWER);
}

void draw_object(const SceneObject& o)
{
    const float d = o.z - camera.cam_z;
    if (in_range(o, d))
        draw_in_range(o, d);
}

// One object of the pass that reaches the screen, with the rows it may touch.
struct ObjectOnScreen {
    const SceneObject* o;
    float d, L, f, yt, h;
    int32_t y0, y1;
};
static ObjectOnScreen on_screen[MAX_OBJECTS];

// The colour and depth rows of one band stay in a 512 KiB L2 cache with room for the texels,
// so the overdraw of a forest reads and writes them there rather than in memory.
static constexpr int32_t BAND_BYTES = 256 * 1024;
static constexpr int32_t MAX_BAND_ROWS = BAND_BYTES / (320 * 8) + 1; // at the narrowest frame
static constexpr int32_t COVER_WORDS = MAX_RENDER_WIDTH / 64 + 1;

// Pixels of the band's rows that a nearer tree at full fade overwrites with a fully opaque
// texel, one bit a pixel: farther sprites leave them alone. Whatever a farther sprite or
// anything between would leave there, the nearer tree's depth test passes whenever the
// farther one's would (trees sink less than 0.85 m into what lies before them), and its
// texel replaces colour and depth alike.
static uint64_t cover[MAX_BAND_ROWS][COVER_WORDS];

// Sets bits [a, b) of a row.
static inline void cover_set(uint64_t* row, int a, int b)
{
    if (a >= b)
        return;
    const int wa = a >> 6, wb = (b - 1) >> 6;
    const uint64_t ma = ~0ull << (a & 63), mb = ~0ull >> (63 - ((b - 1) & 63));
    if (wa == wb) {
        row[wa] |= ma & mb;
        return;
    }
    row[wa] |= ma;
    for (int w = wa + 1; w < wb; w++)
        row[w] = ~0ull;
    row[wb] |= mb;
}

// The first column in [x, b) whose bit is set (SET) or clear, else b.
template <bool SET>
static inline int cover_next(const uint64_t* row, int x, int b)
{
    while (x < b) {
        uint64_t w = SET ? row[x >> 6] : ~row[x >> 6];
        w &= ~0ull << (x & 63);
        if (w != 0) {
            const int p = (x & ~63) + __builtin_ctzll(w);
            return p < b ? p : b;
        }
        x = (x & ~63) + 64;
    }
    return b;
}

// A run of columns of one screen row left to draw, image row r.
struct Piece {
    int16_t y, r, a, b;
};
static constexpr int32_t MAX_PIECES = 1 << 15;
static constexpr int MIN_CUT = 8; // columns
static constexpr float CROWDED_BAND = 0.5f; // boxes per pixel of the band
static Piece pieces[MAX_PIECES];

// Image columns per screen column and screen columns per image column of the frame's
// sprites, made when a crowded band first meets the sprite: they hold for all its bands.
static constexpr int32_t COLUMN_POOL = 1 << 19, START_POOL = 1 << 18;
static int32_t column_pool[COLUMN_POOL];
static int16_t start_pool[START_POOL];
static int32_t columns_used, starts_used;
// a sprite's columns are indexed by screen column from its own start, so runs begin past the
// widest frame: the start less the first column stays inside the pool
static constexpr int32_t COLUMN_BASE = MAX_RENDER_WIDTH + 1;
static int32_t object_columns[MAX_OBJECTS]; // offset in column_pool, -1 = not made
static int32_t object_starts[MAX_OBJECTS];

// The band's objects, nearest last, with their shares of its rows and their pieces.
static int32_t band_objects[MAX_OBJECTS];
static SpriteDraw band_draws[MAX_OBJECTS]; // by place in on_screen
static uint8_t draw_made[MAX_OBJECTS];      // 0 not yet, 1 made, 2 draws nothing
static int32_t piece_first[MAX_OBJECTS], piece_end[MAX_OBJECTS];

// One band of rows: nearest object first, each sprite row's columns that no nearer tree
// covers become pieces; then farthest first, the pieces are drawn. False when the pieces
// would not fit (the band is then drawn whole).
static bool cut_band(int32_t count, int32_t band_lo)
{
    int32_t used = 0;
    float cover_hidden = -INFINITY; // the most any cover's tree lets stand before it
    for (int32_t k = count - 1; k >= 0; k--) {
        SpriteDraw& g = band_draws[band_objects[k]];
        piece_first[k] = used;
        piece_end[k] = used;
        if (!is_sprite(*on_screen[band_objects[k]].o))
            continue;
        // a sprite whose own depth test is looser than a cover's keeps its pixels there
        const bool cut = g.s.hidden >= cover_hidden;
        const bool covers = g.tree && g.s.A == 256 && g.img.solid_first != nullptr;
        const int32_t i = band_objects[k];
        if (object_columns[i] < 0) {
            if (columns_used + (g.x1 - g.x0) + 3 > COLUMN_POOL || starts_used + g.img.width + 1 > START_POOL)
                return false;
            object_columns[i] = columns_used - g.x0;
            columns_used += g.x1 - g.x0 + 3;
            int32_t* columns = column_pool + object_columns[i];
            sprite_columns(g, columns);
            if (g.tree) {
                // image columns grow with screen columns: the first screen column of each
                int16_t* starts = start_pool + starts_used;
                object_starts[i] = starts_used;
                starts_used += g.img.width + 1;
                int c = 0;
                for (int x = g.x0; x < g.x1; x++)
                    for (const int t = columns[x]; c <= t; c++)
                        starts[c] = (int16_t)x;
                for (; c <= g.img.width; c++)
                    starts[c] = (int16_t)g.x1;
            }
        }
        g.columns = column_pool + object_columns[i];
        const int16_t* starts = g.tree ? start_pool + object_starts[i] : nullptr;
        for (int y = g.y1 - 1; y >= g.y0; y--) {
            int r, a, b;
            if (!starts) {
                sprite_row(g, y, r, a, b);
            } else {
                // only the columns whose texels lie within the row's extent
                r = (int)limitf(((float)y + 0.5f - g.top) * g.sy, 0.0f, (float)(g.img.height - 1));
                a = starts[g.img.first[r]];
                b = starts[g.img.end[r] > g.img.first[r] ? g.img.end[r] : g.img.first[r]];
            }
            if (a >= b)
                continue;
            uint64_t* row = cover[y - band_lo];
            if (used + (b - a) / 2 + 2 > MAX_PIECES)
                return false;
            // covered columns at either end are left out; within, only runs that save more
            // than a split costs
            int start = a;
            for (int x = a; cut;) {
                const int c = cover_next<true>(row, x, b);
                if (c >= b)
                    break;
                const int u = cover_next<false>(row, c, b);
                if (c == start || u >= b || u - c >= MIN_CUT) {
                    if (c > start)
                        pieces[used++] = {(int16_t)y, (int16_t)r, (int16_t)start, (int16_t)c};
                    start = u;
                }
                x = u;
            }
            if (start < b)
                pieces[used++] = {(int16_t)y, (int16_t)r, (int16_t)start, (int16_t)b};
            if (covers) {
                const int c0 = g.img.solid_first[r], c1 = g.img.solid_end[r];
                if (c0 < c1)
                    cover_set(row, starts[c0], starts[c1]);
            }
        }
        if (covers && g.s.hidden > cover_hidden)
            cover_hidden = g.s.hidden;
        piece_end[k] = used;
    }
    return true;
}

// Rows [lo, hi) of the band's objects, each sprite only where no nearer tree covers it, or
// whole when the cuts do not fit their tables.
static void draw_cut_band(int32_t count, int32_t lo, int32_t hi, int32_t words)
{
    int32_t kept = 0;
    for (int32_t k = 0; k < count; k++) {
        const int32_t i = band_objects[k];
        const ObjectOnScreen& s = on_screen[i];
        if (is_sprite(*s.o)) {
            // made in the first band that meets the sprite, for all its rows; then clipped
            SpriteDraw& g = band_draws[i];
            if (draw_made[i] == 0)
                draw_made[i] = sprite_draw(g, *s.o, s.d, s.L, s.f, s.yt, s.h, 0, render_height) ? 1 : 2;
            if (draw_made[i] == 2)
                continue;
            g.y0 = g.rows_lo > lo ? g.rows_lo : lo;
            g.y1 = g.rows_hi < hi ? g.rows_hi : hi;
            if (g.y0 >= g.y1)
                continue;
        }
        band_objects[kept++] = i;
    }
    for (int32_t y = 0; y < hi - lo; y++)
        for (int32_t w = 0; w < words; w++)
            cover[y][w] = 0;
    const bool cut = cut_band(kept, lo);
    for (int32_t k = 0; k < kept; k++) {
        const ObjectOnScreen& s = on_screen[band_objects[k]];
        if (!is_sprite(*s.o)) {
            draw_procedural(*s.o, s.d, s.L, s.f, s.yt, s.h, lo, hi);
            continue;
        }
        // a copy the compiler may keep in registers: the span's stores could alias the table
        SpriteDraw g = band_draws[band_objects[k]];
        if (cut) {
            for (int32_t p = piece_first[k]; p < piece_end[k]; p++)
                sprite_row_span(g, pieces[p].y, pieces[p].r, pieces[p].a, pieces[p].b);
            continue;
        }
        g.columns = texel_column;
        sprite_columns(g, texel_column);
        for (int y = g.y0; y < g.y1; y++) {
            int r, a, b;
            if (sprite_row(g, y, r, a, b))
                sprite_row_span(g, y, r, a, b);
        }
    }
}

void draw_objects()
{
    int32_t n = 0;
    const int32_t W = render_width, H = render_height;
    // the cuts hold only when no object is nearer than one after it
    bool far_first = true;
    float last_d = INFINITY;
    for (int32_t i = 0; i < object_count; i++) {
        const SceneObject& o = objects[i];
        ObjectOnScreen& s = on_screen[n];
        s.d = o.z - camera.cam_z;
        if (!in_range(o, s.d) || !object_box(o, s.d, s.L, s.f, s.yt, s.h))
            continue;
        s.o = &o;
        far_first = far_first && s.d <= last_d;
        last_d = s.d;
        // the sprite's rows begin below its box top, where it is sunk into the snow; a
        // little early costs only a call
        s.y0 = table_index(s.yt, H + 1);
        s.y1 = table_index(s.yt + s.h * (is_sprite(o) ? 1.2f : 1.0f) + 1.0f, H + 1);
        n++;
    }
    for (int32_t i = 0; i < n; i++) {
        object_columns[i] = -1;
        draw_made[i] = 0;
    }
    columns_used = COLUMN_BASE;
    starts_used = 0;
    int32_t band = BAND_BYTES / (W * 8);
    band = band > 8 ? band : 8;
    const int32_t words = (W + 63) / 64;
    for (int32_t lo = 0; lo < H; lo += band) {
        const int32_t hi = lo + band < H ? lo + band : H;
        int32_t count = 0;
        float boxes = 0.0f; // pixels of the band under boxes of trees that cover, overlaps counted again
        for (int32_t i = 0; i < n; i++) {
            const ObjectOnScreen& s = on_screen[i];
            if (s.y1 <= lo || s.y0 >= hi)
                continue;
            band_objects[count++] = i;
            if (s.o->kind != OBJ_TREE || s.d < 4.2f || s.d > FULL_FADE_DEPTH)
                continue;
            const float left = limitf(s.L, 0.0f, (float)W), right = limitf(s.L + s.f, 0.0f, (float)W);
            boxes += (right - left) * (float)((s.y1 < hi ? s.y1 : hi) - (s.y0 > lo ? s.y0 : lo));
        }
        // the cuts pay for their bookkeeping only where sprites crowd over one another
        if (far_first && hi - lo <= MAX_BAND_ROWS && boxes >= CROWDED_BAND * (float)(W * (hi - lo))) {
            draw_cut_band(count, lo, hi, words);
            continue;
        }
        for (int32_t k = 0; k < count; k++) {
            const ObjectOnScreen& s = on_screen[band_objects[k]];
            if (is_sprite(*s.o))
                draw_sprite(*s.o, s.d, s.L, s.f, s.yt, s.h, lo, hi);
            else
                draw_procedural(*s.o, s.d, s.L, s.f, s.yt, s.h, lo, hi);
        }
    }
}
