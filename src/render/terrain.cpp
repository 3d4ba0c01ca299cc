// The terrain pass: marches the height field outwards in column groups, four at a time in SSE2
// lanes, through a table of depth slices, shades each newly exposed span from the bottom up into
// a strip of scratch columns, copies the strip to the frame row by row and records column_top.
// Owns the palettes (rebuilt when the lighting changes) and the per-frame slice table.
#include <emmintrin.h>

#include <cstring>
#include <type_traits>

#include "game/game.h"
#include "render/render.h"

int32_t column_top[MAX_RENDER_WIDTH];
int32_t terrain_top_min = 0;
int32_t terrain_top_max = 0;
uint32_t terrain_palette[256 * PALETTE_DETAIL];
uint32_t fogged_palette[256 * 256];
int32_t palette_key = -1;
DepthSlice depth_slices[MAX_DEPTH_SLICES];
int32_t depth_slice_count = 0;

struct SnowLight {
    uint8_t base[3];  // brightness 0
    uint8_t range[3]; // added at brightness 255
    uint32_t fog;
};

// Indexed by palette key: the two mountains, then the park by day and at sunset.
static constexpr SnowLight SNOW_LIGHTS[4] = {
    {{75, 110, 159}, {161, 132, 94}, rgb(217, 235, 250)},  // GHOST RIDGE
    {{67, 94, 122}, {127, 117, 104}, rgb(181, 202, 219)},  // TIMBER PASS
    {{91, 119, 153}, {151, 125, 96}, rgb(217, 235, 250)},  // park, daylight
    {{91, 112, 152}, {153, 116, 77}, rgb(230, 212, 223)},  // park, sunset
};
static_assert(sizeof(SNOW_LIGHTS) / sizeof(SNOW_LIGHTS[0]) == 4);

static constexpr uint32_t PAINT_BLUE = rgb(55, 137, 190);
static constexpr float TEXTURE_RANGE = 44.0f;     // textures, sparkle and paint detail end here


static int32_t terrain_light_key()
{
    return course_index == 2 ? 2 + (park_sunset ? 1 : 0) : course_index;
}

static void build_palettes(int32_t key)
{
    const SnowLight& l = SNOW_LIGHTS[key];
    for (int s = 0; s < 256; s++) {
        float base[3];
        for (int c = 0; c < 3; c++)
            base[c] = (float)l.base[c] + (float)l.range[c] * (float)s / 255.0f;
        for (int k = 0; k < PALETTE_DETAIL; k++) {
            // detail lifts red and green fully, blue by two thirds: texture reads as warm light
            float o = (float)(k - PALETTE_NEUTRAL) * (0.62f + 0.0014509805f * (float)s);
            uint32_t r = (uint32_t)limitf(base[0] + o, 0.0f, 255.0f);
            uint32_t g = (uint32_t)limitf(base[1] + o, 0.0f, 255.0f);
            uint32_t b = (uint32_t)limitf(base[2] + 0.66f * o, 0.0f, 255.0f);
            terrain_palette[s * PALETTE_DETAIL + k] = 0xFF000000u | b << 16 | g << 8 | r;
        }
    }
    for (int f = 0; f < 256; f++)
        for (int s = 0; s < 256; s++)
            fogged_palette[f * 256 + s] = blend_rgb(terrain_palette[s * PALETTE_DETAIL + PALETTE_NEUTRAL], l.fog, (uint32_t)f);
    palette_key = key;
}

// The slice table's values as the march reads them, each broadcast to four lanes once a frame.
struct SliceLanes {
    __m128 depth, scale, row_fraction, column_step;
    __m128i row_base;
};
static SliceLanes slice_lanes[MAX_DEPTH_SLICES];
// Per slice, a row that no ground of that slice or any farther one can rise above on screen,
// plus the half row of the hidden test, four times over: a group of four covered down to it
// sees nothing more.
static __m128 covered_beyond[MAX_DEPTH_SLICES];

// The highest ground that reads of both grid rows at row_base can give over columns c0..c1,
// with a margin over the rounding of the bilinear blend; +inf when a height is not a number.
static float highest_ground(int32_t row_base, int c0, int c1)
{
    const float* p = height_grid + row_base;
    __m128 top = _mm_set1_ps(-__builtin_inff()), sum = _mm_setzero_ps();
    int c = c0;
    for (; c + 4 <= c1 + 1; c += 4) {
        const __m128 a = _mm_loadu_ps(p + c), b = _mm_loadu_ps(p + GRID_COLUMNS + c);
        top = _mm_max_ps(top, _mm_max_ps(a, b));
        sum = _mm_add_ps(sum, _mm_add_ps(a, b)); // a NaN stays one; so does inf - inf
    }
    for (; c <= c1; c++) {
        const __m128 a = _mm_set_ss(p[c]), b = _mm_set_ss(p[GRID_COLUMNS + c]);
        top = _mm_max_ss(top, _mm_max_ss(a, b));
        sum = _mm_add_ss(sum, _mm_add_ss(a, b));
    }
    top = _mm_max_ps(top, _mm_shuffle_ps(top, top, _MM_SHUFFLE(1, 0, 3, 2)));
    top = _mm_max_ps(top, _mm_shuffle_ps(top, top, _MM_SHUFFLE(2, 3, 0, 1)));
    sum = _mm_add_ps(sum, _mm_movehl_ps(sum, sum));
    sum = _mm_add_ss(sum, _mm_shuffle_ps(sum, sum, 1));
    const float m = _mm_cvtss_f32(top), total = _mm_cvtss_f32(sum);
    if (total != total)
        return __builtin_inff();
    // a bilinear blend can pass its largest corner by a few units in the last place
    return m + 0.01f + (m < 0.0f ? -m : m) * 1e-6f;
}

// Fills covered_beyond from the farthest slice in, for rays from offset a0 to a1, with the
// march's own expressions for the grid column and the screen row.
static void build_covered_beyond(float grid_x, float a0, float a1)
{
    float rest = __builtin_inff();
    for (int i = depth_slice_count - 1; i >= 0; i--) {
        const DepthSlice& s = depth_slices[i];
        // the columns the rays read here: g grows with a, and rays off the field stop
        const float g0 = grid_x + a0 * s.column_step, g1 = grid_x + a1 * s.column_step;
        float y;
        if (!(g0 == g0) || !(g1 == g1) || !(s.column_step > 0.0f) || !(s.scale > 0.0f)) {
            y = -__builtin_inff(); // no bound
        } else if (g1 < -192.0f || g0 >= 192.0f) {
            y = __builtin_inff(); // no ray reaches this slice
        } else {
            const int c0 = g0 < -192.0f ? 0 : (int)(192.0f + g0);
            const int c1 = g1 >= 192.0f ? GRID_COLUMNS - 1 : (int)(192.0f + g1) + 1;
            y = (camera.cam_y - highest_ground(s.row_base, c0, c1)) * s.scale + camera.centre_y;
            if (!(y == y))
                y = -__builtin_inff();
        }
        rest = y < rest ? y : rest;
        covered_beyond[i] = _mm_set1_ps(rest + 0.5f);
    }
}

static void build_depth_slices()
{
    depth_slice_count = 0;
    float far = limitf((float)course.length + 262.0f - camera.cam_z, -1e30f, 239.0f);
    if (!(far > 1.04f))
        return;
    float k = course_index == 1 ? 0.008f : 0.0049f; // TIMBER PASS lies in thicker air
    float d = 1.04f;
    while (depth_slice_count < MAX_DEPTH_SLICES) {
        float z = camera.cam_z + d;
        if (!(z >= -34.0f && z < 2073.5f))
            break;
        DepthSlice& s = depth_slices[depth_slice_count++];
        float row = 2.0f * z + 68.0f;
        int ri = (int)row;
        s.depth = d;
        s.scale = camera.focal / d;
        s.row_fraction = row - (float)ri;
        s.column_step = 2.0f * d / camera.focal;
        s.row_base = ri * GRID_COLUMNS;
        s.fog = (int32_t)(256.0f * limitf((d - 23.0f) * k, 0.0f, 0.95f));
        SliceLanes& v = slice_lanes[depth_slice_count - 1];
        v.depth = _mm_set1_ps(s.depth);
        v.scale = _mm_set1_ps(s.scale);
        v.row_fraction = _mm_set1_ps(s.row_fraction);
        v.column_step = _mm_set1_ps(s.column_step);
        v.row_base = _mm_set1_epi32(s.row_base);
        // slices thin out with distance: 2.4 % of the depth, 0.238 m to 2.85 m apart
        d = d + limitf(0.024f * d, 0.238f, 2.85f);
        if (!(d < far))
            break;
    }
}

static inline __m128 clamp4(__m128 v, __m128 lo, __m128 hi) { return _mm_min_ps(_mm_max_ps(v, lo), hi); }

// Lanes of b where mask is set, of a elsewhere.
static inline __m128 select4(__m128 mask, __m128 b, __m128 a) { return _mm_or_ps(_mm_and_ps(mask, b), _mm_andnot_ps(mask, a)); }
static inline __m128i select4i(__m128i mask, __m128i b, __m128i a) { return _mm_or_si128(_mm_and_si128(mask, b), _mm_andnot_si128(mask, a)); }

// limitf without branches: maxss and minss keep its order of operands, so NaN and signed
// zeros come out as they would from the comparisons.
static inline float clampf(float v, float lo, float hi)
{
    return _mm_cvtss_f32(_mm_min_ss(_mm_max_ss(_mm_set_ss(v), _mm_set_ss(lo)), _mm_set_ss(hi)));
}

// Four lanes' bilinear reads of a grid at cells c with weights fx (across) and fz (along):
// the same operations as terrain_height, one lane per cell.
static inline __m128 bilinear4(__m128 p0, __m128 p1, __m128 p2, __m128 p3, __m128 fx, __m128 fz)
{
    __m128 a = _mm_add_ps(p0, _mm_mul_ps(_mm_sub_ps(p1, p0), fx));
    __m128 b = _mm_add_ps(p2, _mm_mul_ps(_mm_sub_ps(p3, p2), fx));
    return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), fz));
}

static inline __m128 heights4(const uint32_t (&c)[4], __m128 fx, __m128 fz)
{
    // each cell's pair across, then the pair one grid row further
    __m128 t0 = _mm_loadl_pi(_mm_setzero_ps(), (const __m64*)(height_grid + c[0]));
    __m128 t1 = _mm_loadl_pi(_mm_setzero_ps(), (const __m64*)(height_grid + c[2]));
    t0 = _mm_loadh_pi(t0, (const __m64*)(height_grid + c[1]));
    t1 = _mm_loadh_pi(t1, (const __m64*)(height_grid + c[3]));
    __m128 u0 = _mm_loadl_pi(_mm_setzero_ps(), (const __m64*)(height_grid + c[0] + GRID_COLUMNS));
    __m128 u1 = _mm_loadl_pi(_mm_setzero_ps(), (const __m64*)(height_grid + c[2] + GRID_COLUMNS));
    u0 = _mm_loadh_pi(u0, (const __m64*)(height_grid + c[1] + GRID_COLUMNS));
    u1 = _mm_loadh_pi(u1, (const __m64*)(height_grid + c[3] + GRID_COLUMNS));
    return bilinear4(_mm_shuffle_ps(t0, t1, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 1, 3, 1)),
                     _mm_shuffle_ps(u0, u1, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(u0, u1, _MM_SHUFFLE(3, 1, 3, 1)), fx, fz);
}

// Two neighbouring bytes as one 16-bit value, the first in the low byte.
static inline int pair_at(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// The four corners of byte cells at c (offsets 0, 1, w, w + 1), packed: two 16-bit reads per
// cell fill a 32-bit lane with its four bytes.
static inline __m128i corner_bytes4(const uint8_t* grid, const uint32_t (&c)[4], int w)
{
    __m128i v = _mm_cvtsi32_si128(pair_at(grid + c[0]));
    v = _mm_insert_epi16(v, pair_at(grid + c[0] + w), 1);
    v = _mm_insert_epi16(v, pair_at(grid + c[1]), 2);
    v = _mm_insert_epi16(v, pair_at(grid + c[1] + w), 3);
    v = _mm_insert_epi16(v, pair_at(grid + c[2]), 4);
    v = _mm_insert_epi16(v, pair_at(grid + c[2] + w), 5);
    v = _mm_insert_epi16(v, pair_at(grid + c[3]), 6);
    return _mm_insert_epi16(v, pair_at(grid + c[3] + w), 7);
}

// The four corner bytes of each lane of v as four int lanes.
static inline void split_corners4(__m128i v, __m128i (&k)[4])
{
    const __m128i byte = _mm_set1_epi32(255);
    k[0] = _mm_and_si128(v, byte);
    k[1] = _mm_and_si128(_mm_srli_epi32(v, 8), byte);
    k[2] = _mm_and_si128(_mm_srli_epi32(v, 16), byte);
    k[3] = _mm_srli_epi32(v, 24);
}

static inline void corners4(const uint8_t* grid, const uint32_t (&c)[4], int w, __m128i (&k)[4])
{
    split_corners4(corner_bytes4(grid, c, w), k);
}

static inline __m128 bilinear_corners(const __m128i (&k)[4], __m128 fx, __m128 fz)
{
    return bilinear4(_mm_cvtepi32_ps(k[0]), _mm_cvtepi32_ps(k[1]), _mm_cvtepi32_ps(k[2]), _mm_cvtepi32_ps(k[3]), fx, fz);
}

// What the march of one frame reads besides the slice table.
struct MarchFrame {
    float grid_x, cam_y, centre_y; // locals: scratch stores could otherwise alias the camera
    float cam_x, cam_z, focal;
    int32_t height;
    int32_t slices;
    uint32_t fog_colour;
    bool doubling; // rows may be doubled at this height
    bool park;
    // the camera and the park's tree-shadow map's edges and scales, in four lanes
    __m128 cam_x4, cam_z4, focal4;
    __m128 map_near, map_right, map_far, rows_per_metre, row_offset, columns_per_metre, column_offset;
};

// v, with its value hidden from the optimiser: otherwise it rebuilds such constants inside the
// loops in two instructions each instead of reading them where they were kept.
static inline __m128 opaque(__m128 v)
{
#if defined(__x86_64__) || defined(__i386__)
    asm("" : "+x"(v));
#endif
    return v;
}

// The park's tree shadows under four lanes' ground points (x, z); 0 outside the map and in
// empty tiles.
__attribute__((always_inline)) static inline __m128 tree_shadow4(const MarchFrame& mf, __m128 x, __m128 z)
{
    __m128 inside = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(x, mf.map_near), _mm_cmplt_ps(x, mf.map_right)),
                               _mm_and_ps(_mm_cmpge_ps(z, mf.map_near), _mm_cmplt_ps(z, mf.map_far)));
    if (!_mm_movemask_ps(inside))
        return _mm_setzero_ps();
    __m128 gr = _mm_add_ps(_mm_mul_ps(mf.rows_per_metre, z), mf.row_offset);
    __m128 hc = _mm_add_ps(_mm_mul_ps(mf.columns_per_metre, x), mf.column_offset);
    // lanes outside the map read cell 0 and are dropped below
    __m128i g = _mm_and_si128(_mm_cvttps_epi32(gr), _mm_castps_si128(inside));
    __m128i h = _mm_and_si128(_mm_cvttps_epi32(hc), _mm_castps_si128(inside));
    alignas(16) uint32_t t[4]; // unsigned: no sign extension before the reads
    alignas(16) uint32_t c[4];
    _mm_store_si128((__m128i*)t, _mm_add_epi32(_mm_slli_epi32(_mm_srli_epi32(g, 4), 4), _mm_srli_epi32(h, 4)));
    static_assert(TREE_SHADOW_TILE_COLUMNS == 16 && TREE_SHADOW_COLUMNS == 256);
    __m128i tiles = _mm_setr_epi32(tree_shadow_tiles[t[0]], tree_shadow_tiles[t[1]], tree_shadow_tiles[t[2]], tree_shadow_tiles[t[3]]);
    __m128 shaded = _mm_andnot_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(tiles, _mm_setzero_si128())), inside);
    if (!_mm_movemask_ps(shaded))
        return _mm_setzero_ps();
    _mm_store_si128((__m128i*)c, _mm_add_epi32(_mm_slli_epi32(g, 8), h));
    __m128i k[4];
    corners4(tree_shadow_map, c, TREE_SHADOW_COLUMNS, k);
    __m128 fg = _mm_sub_ps(gr, _mm_cvtepi32_ps(g)), fh = _mm_sub_ps(hc, _mm_cvtepi32_ps(h));
    return _mm_and_ps(shaded, bilinear_corners(k, fh, fg));
}

// Brightness and paint of four lanes' ground cells, darkened in the park by the trees' shadows
// at the lanes' ground points (ray offsets a, view depth).
__attribute__((always_inline)) static inline void light4(const MarchFrame& mf, const uint32_t (&c)[4], __m128 fx, __m128 fz, __m128 a, __m128 depth, __m128& b, __m128& p)
{
    __m128i k[4];
    corners4(shade_grid, c, GRID_COLUMNS, k);
    b = bilinear_corners(k, fx, fz);
    // most snow is unmarked, and four zero codes blend to exactly +0
    const __m128i paint = corner_bytes4(paint_grid, c, GRID_COLUMNS);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(paint, _mm_setzero_si128())) == 0xFFFF) {
        p = _mm_setzero_ps();
    } else {
        split_corners4(paint, k);
        p = bilinear_corners(k, fx, fz);
    }
    if (mf.park) {
        __m128 x = _mm_add_ps(mf.cam_x4, _mm_div_ps(_mm_mul_ps(a, depth), mf.focal4));
        b = _mm_sub_ps(b, tree_shadow4(mf, x, _mm_add_ps(mf.cam_z4, depth)));
    }
}

// One slice step's spans of the four lanes, bottom row first, as the march records them: a
// lane's run of rows between this slice and the previous one it saw. They are handed over once
// the march of the four lanes is done, so the march keeps its registers.
struct QuadSpans {
    __m128 d, Y, span;   // this slice's depth and rows, the row spread
    __m128 dD, B, dB;    // depth and brightness at this slice, and what they gain to the previous one
    __m128 P, dP;        // paint likewise
    __m128 step;         // depth per row between the two slices
    __m128i bottom, top; // rows bottom down to top, inclusive
    int32_t fog;         // fog weight of the slice, the farther of the pair
    int32_t lanes, far, twice; // lane masks: spans, far spans, doubled rows
};
static QuadSpans quad_spans[MAX_DEPTH_SLICES];

template <int L> static inline __m128 lane_of(__m128 v) { return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(L, L, L, L))); }
template <int L> static inline __m128i lane_of(__m128i v) { return _mm_shuffle_epi32(v, _MM_SHUFFLE(L, L, L, L)); }
template <int L> static inline float lane_float(__m128 v) { return _mm_cvtss_f32(lane_of<L>(v)); }
template <int L> static inline int lane_int(__m128i v) { return _mm_cvtsi128_si32(lane_of<L>(v)); }

// A strip of column groups is shaded into scratch rows and then copied to the frame row by row:
// the frame's row pitch (5,120 bytes at 1280) is a multiple of 1,024, so the rows of one column
// share a few cache sets and writing straight down a column misses on nearly every row. A
// scratch row holds one value per group, and 16 groups make whole cache lines of the frame for
// pairs and for triples.
static constexpr int STRIP_GROUPS = 16;
static constexpr int STRIP_ROWS = MAX_RENDER_HEIGHT + 8; // room for the last rows of four
static constexpr int STRIP_STRIDE = STRIP_GROUPS + 4;    // a spare column, and rows of whole vectors
// The spare column takes the queued rows of lanes that have run out of span.
static constexpr int SPARE_CELL = STRIP_GROUPS;
static struct Strip {
    alignas(16) uint32_t colour[STRIP_ROWS][STRIP_STRIDE]; // [screen row][group]
    alignas(16) float depth[STRIP_ROWS][STRIP_STRIDE];
    int32_t top[STRIP_GROUPS]; // first row the group covers
} strip;

// Fills lane L's span that lies wholly beyond the texture range and carries no paint: every
// colour is a single read of the fogged palette.
template <int L> static void fill_far_span(const QuadSpans& s, int column, bool twice)
{
    uint32_t* col = &strip.colour[0][column];
    float* dep = &strip.depth[0][column];
    const float d = lane_float<L>(s.d), Y = lane_float<L>(s.Y), span = lane_float<L>(s.span), B = lane_float<L>(s.B);
    const float dD = lane_float<L>(s.dD), dB = lane_float<L>(s.dB), step = lane_float<L>(s.step);
    const uint32_t* fogged = fogged_palette + s.fog * 256;
    const int top = lane_int<L>(s.top);
    for (int j = lane_int<L>(s.bottom); j >= top;) {
        float q = clampf(((float)j + 0.5f - Y) / span, 0.0f, 1.0f);
        float r = d + dD * q;
        uint32_t c = fogged[(int)clampf(B + dB * q, 0.0f, 255.0f)];
        col[j * STRIP_STRIDE] = c;
        dep[j * STRIP_STRIDE] = r;
        if (twice && j - 1 >= top) {
            col[(j - 1) * STRIP_STRIDE] = c;
            dep[(j - 1) * STRIP_STRIDE] = r + step < d ? r + step : d;
            j -= 2;
        } else {
            j -= 1;
        }
    }
}

// Gathers four texels of an 8-bit texture at the indices in idx, as floats.
static inline __m128 gather_texels(const int8_t* tex, __m128i idx)
{
    alignas(16) uint32_t i[4]; // indices are never negative, and unsigned ones need no sign extension
    _mm_store_si128((__m128i*)i, idx);
    // each texel into the upper half of its lane, whose arithmetic shift then extends the sign
    __m128i v = _mm_insert_epi16(_mm_setzero_si128(), tex[i[0]], 1);
    v = _mm_insert_epi16(v, tex[i[1]], 3);
    v = _mm_insert_epi16(v, tex[i[2]], 5);
    v = _mm_insert_epi16(v, tex[i[3]], 7);
    return _mm_cvtepi32_ps(_mm_srai_epi32(v, 16));
}

// The rows that need the whole colour rule (all but far unpainted ones), gathered over four
// column groups and shaded four at a time once their march is done. Rows of different spans
// never overlap, so the later writes change nothing else.
// A lane evaluates at most one frame height of rows over the march, and a step queues four
// times its longest lane's count, so four groups never queue more than 16 frame heights.
static constexpr int NEAR_CAPACITY = 16 * MAX_RENDER_HEIGHT;
static struct NearRows {
    int count; // a multiple of 4
    alignas(16) float depth[NEAR_CAPACITY];
    alignas(16) float upper_depth[NEAR_CAPACITY]; // of the doubled row above, else the row's own
    alignas(16) int32_t brightness[NEAR_CAPACITY];
    alignas(16) float paint[NEAR_CAPACITY];
    // per shading group of four rows, which always come from one slice step: the slice's fog
    // weight in the low byte, and whether any of its rows may be painted or doubled
    int32_t group[NEAR_CAPACITY / 4];
    alignas(16) float step[NEAR_CAPACITY]; // depth per row of the row's span, read in the park
    alignas(16) int32_t cell[NEAR_CAPACITY];       // scratch entry: row * STRIP_STRIDE + column
    alignas(16) int32_t upper_cell[NEAR_CAPACITY]; // that of the row above when doubling, else the row's own
} near_rows;

// Fields of a queued row group's flags: its slice's fog weight, and whether it has paint or doubled rows.
static constexpr int32_t GROUP_FOG = 255, GROUP_PAINTED = 256, GROUP_DOUBLED = 512;

// The lanes set in a mask of four bits, as a lane mask.
static inline __m128i lane_mask(int bits)
{
    const __m128i bit = _mm_setr_epi32(1, 2, 4, 8);
    return _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(bits), bit), bit);
}

// Queues one slice step's near spans with the four lanes side by side: the k-th row evaluated
// of every lane in one vector, depth, brightness and paint interpolated per row. Neighbouring
// groups' spans are nearly always of one length; a lane whose span has run out, or that has none
// here, writes to the spare cell.
template <bool PARK, bool PAINTED, bool DOUBLES> static void queue_rows(const QuadSpans& s, int g0, int near)
{
    // lanes outside `near` never leave the spare cell, so without doubled rows none doubles
    const __m128i twice = DOUBLES ? lane_mask(s.twice) : _mm_setzero_si128(), in = lane_mask(near);
    const __m128i rows = _mm_sub_epi32(s.bottom, s.top); // bottom >= top in the lanes that count
    const __m128i evaluations = _mm_and_si128(in, _mm_add_epi32(DOUBLES ? select4i(twice, _mm_srai_epi32(rows, 1), rows) : rows, _mm_set1_epi32(1)));
    // counts fit in 16 bits, whose halves of a lane can be compared at once
    __m128i most = _mm_max_epi16(evaluations, _mm_shuffle_epi32(evaluations, _MM_SHUFFLE(1, 0, 3, 2)));
    most = _mm_max_epi16(most, _mm_shuffle_epi32(most, _MM_SHUFFLE(2, 3, 0, 1)));
    const int longest = _mm_cvtsi128_si32(most);
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), c255 = opaque(_mm_set1_ps(255.0f)), half = opaque(_mm_set1_ps(0.5f));
    const int32_t group = s.fog | (PAINTED ? GROUP_PAINTED : 0) | (DOUBLES ? GROUP_DOUBLED : 0);
    const __m128i stride = _mm_sub_epi32(_mm_set1_epi32(1), twice), spare = _mm_set1_epi32(SPARE_CELL);
    // a row's entries lie STRIP_STRIDE apart
    static_assert(STRIP_STRIDE == 20);
    const __m128i row_stride = _mm_add_epi32(_mm_slli_epi32(stride, 4), _mm_slli_epi32(stride, 2));
    const __m128i up = _mm_set1_epi32(-STRIP_STRIDE);
    __m128i j = s.bottom, k = _mm_setzero_si128();
    __m128i cell = _mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(j, 4), _mm_slli_epi32(j, 2)), _mm_add_epi32(_mm_set1_epi32(g0), _mm_setr_epi32(0, 1, 2, 3)));
    NearRows& nr = near_rows;
    // the k-th row of every lane; lanes whose span has run out write to the spare cell
    auto queue_row = [&](int i, auto checked) {
        __m128 q = clamp4(_mm_div_ps(_mm_sub_ps(_mm_add_ps(_mm_cvtepi32_ps(j), half), s.Y), s.span), zero, one);
        __m128 r = _mm_add_ps(s.d, _mm_mul_ps(s.dD, q));
        _mm_store_ps(nr.depth + i, r);
        _mm_store_si128((__m128i*)(nr.brightness + i), _mm_cvttps_epi32(clamp4(_mm_add_ps(s.B, _mm_mul_ps(s.dB, q)), zero, c255)));
        if constexpr (PAINTED)
            _mm_store_ps(nr.paint + i, _mm_add_ps(s.P, _mm_mul_ps(s.dP, q)));
        nr.group[(uint32_t)i >> 2] = group;
        if constexpr (PARK)
            _mm_store_ps(nr.step + i, s.step);
        // a second row when doubling and the row above still belongs to the span; a row that
        // is not doubled writes itself twice
        const __m128i doubled = _mm_and_si128(twice, _mm_cmpgt_epi32(j, s.top));
        const __m128i upper = _mm_add_epi32(cell, _mm_and_si128(doubled, up));
        if constexpr (decltype(checked)::value) {
            const __m128i live = _mm_cmpgt_epi32(evaluations, k);
            _mm_store_si128((__m128i*)(nr.cell + i), select4i(live, cell, spare));
            if constexpr (DOUBLES)
                _mm_store_si128((__m128i*)(nr.upper_cell + i), select4i(live, upper, spare));
            k = _mm_sub_epi32(k, _mm_set1_epi32(-1));
        } else {
            _mm_store_si128((__m128i*)(nr.cell + i), cell);
            if constexpr (DOUBLES)
                _mm_store_si128((__m128i*)(nr.upper_cell + i), upper);
        }
        if constexpr (DOUBLES)
            _mm_store_ps(nr.upper_depth + i, select4(_mm_castsi128_ps(doubled), _mm_min_ps(_mm_add_ps(r, s.step), s.d), r));
        j = _mm_sub_epi32(j, stride);
        cell = _mm_sub_epi32(cell, row_stride);
    };
    // while every lane still has rows, none needs the spare cell
    __m128i least = _mm_min_epi16(evaluations, _mm_shuffle_epi32(evaluations, _MM_SHUFFLE(1, 0, 3, 2)));
    least = _mm_min_epi16(least, _mm_shuffle_epi32(least, _MM_SHUFFLE(2, 3, 0, 1)));
    const int shortest = _mm_cvtsi128_si32(least);
    int i = nr.count;
    for (const int all = nr.count + 4 * shortest; i < all; i += 4)
        queue_row(i, std::false_type{});
    k = _mm_set1_epi32(shortest);
    for (const int end = nr.count + 4 * longest; i < end; i += 4)
        queue_row(i, std::true_type{});
    nr.count += 4 * longest;
}

template <bool PARK> static void queue_near(const QuadSpans& s, int g0, int near)
{
    // spans whose paint is zero at both ends interpolate to zeros, which shade as unpainted
    const __m128 zero = _mm_setzero_ps();
    const bool painted = (_mm_movemask_ps(_mm_or_ps(_mm_cmpneq_ps(s.P, zero), _mm_cmpneq_ps(s.dP, zero))) & near) != 0;
    // without doubled rows every row's upper entry is the row itself
    const bool doubles = (s.twice & near) != 0;
    if (painted)
        doubles ? queue_rows<PARK, true, true>(s, g0, near) : queue_rows<PARK, true, false>(s, g0, near);
    else
        doubles ? queue_rows<PARK, false, true>(s, g0, near) : queue_rows<PARK, false, false>(s, g0, near);
}

// Hands the recorded spans of four lanes (scratch columns g0 on) over in the order they were
// found: far ones to the fill, near ones to the queue.
template <bool PARK> static void hand_over_spans(int count, int g0)
{
    for (int n = 0; n < count; n++) {
        const QuadSpans& s = quad_spans[n];
        if (int far = s.lanes & s.far) {
            if (far & 1)
                fill_far_span<0>(s, g0, s.twice & 1);
            if (far & 2)
                fill_far_span<1>(s, g0 + 1, s.twice >> 1 & 1);
            if (far & 4)
                fill_far_span<2>(s, g0 + 2, s.twice >> 2 & 1);
            if (far & 8)
                fill_far_span<3>(s, g0 + 3, s.twice >> 3 & 1);
        }
        if (int near = s.lanes & ~s.far)
            queue_near<PARK>(s, g0, near);
    }
}

// a * b + c * d in four lanes, wrapping at 32 bits, from the two 64-bit multiplies SSE2 has
// per pair of lanes: the sums' low halves are the same in 64 bits.
static inline __m128i mul_add32(__m128i a, __m128i b, __m128i c, __m128i d)
{
    __m128i even = _mm_add_epi64(_mm_mul_epu32(a, b), _mm_mul_epu32(c, d));
    __m128i odd = _mm_add_epi64(_mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32)),
                                _mm_mul_epu32(_mm_srli_epi64(c, 32), _mm_srli_epi64(d, 32)));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
}

// blend_rgb of four pixels towards one colour (its channels as 16-bit words, twice) by
// per-lane weights 0..256: every channel's sum stays within 16 bits.
static inline __m128i blend4(__m128i c, __m128i colour, __m128i w)
{
    const __m128i zi = _mm_setzero_si128(), c256 = _mm_set1_epi16(256);
    w = _mm_packs_epi32(w, w);
    w = _mm_unpacklo_epi16(w, w);
    __m128i w_lo = _mm_unpacklo_epi32(w, w), w_hi = _mm_unpackhi_epi32(w, w);
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(c, zi), _mm_sub_epi16(c256, w_lo)), _mm_mullo_epi16(colour, w_lo));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(c, zi), _mm_sub_epi16(c256, w_hi)), _mm_mullo_epi16(colour, w_hi));
    return _mm_or_si128(_mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)), _mm_set1_epi32((int)0xFF000000u));
}

// blend4 with one weight w for all four pixels.
static inline __m128i blend_one(__m128i c, __m128i colour, int32_t w)
{
    const __m128i zi = _mm_setzero_si128(), weight = _mm_set1_epi16((short)w), keep = _mm_set1_epi16((short)(256 - w));
    const __m128i toward = _mm_mullo_epi16(colour, weight);
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(c, zi), keep), toward);
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(c, zi), keep), toward);
    return _mm_or_si128(_mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)), _mm_set1_epi32((int)0xFF000000u));
}

// A pixel value's channels as 16-bit words, twice over, for blend4.
static inline __m128i colour_words(uint32_t c)
{
    return _mm_setr_epi16((short)(c & 255), (short)(c >> 8 & 255), (short)(c >> 16 & 255), 255, (short)(c & 255),
                          (short)(c >> 8 & 255), (short)(c >> 16 & 255), 255);
}

// What the colour rule reads besides each row's own values, built once a pass of the loop.
struct ShadeFrame {
    __m128 focal, cam_x, cam_z;
    __m128i fog_colour, paint_blue; // as 16-bit words
    // the grain's and the sparkle's scales and weights, the groomed levels' footprint limits
    __m128 grain_scale, grain_fade, grain_full, sparkle_scale, sparkle_fade, sparkle_lift;
    __m128 fine_limit, fine_span, mid_limit, mid_span, coarse_limit;
    __m128 paint_base, paint_gain, paint_most, paint_detail, paint_cover, paint_share; // the paint's strength
};

static inline ShadeFrame shade_frame(const MarchFrame& mf)
{
    return {_mm_set1_ps(mf.focal), _mm_set1_ps(mf.cam_x), _mm_set1_ps(mf.cam_z), colour_words(mf.fog_colour), colour_words(PAINT_BLUE),
            opaque(_mm_set1_ps(111.0f)), opaque(_mm_set1_ps(0.091f)), opaque(_mm_set1_ps(1.18f)),
            opaque(_mm_set1_ps(270.0f)), opaque(_mm_set1_ps(0.09f)), opaque(_mm_set1_ps(32.0f)),
            opaque(_mm_set1_ps(0.68f)), opaque(_mm_set1_ps(1.42f)), opaque(_mm_set1_ps(2.1f)), opaque(_mm_set1_ps(3.3f)), opaque(_mm_set1_ps(5.4f)),
            opaque(_mm_set1_ps(23.0f)), opaque(_mm_set1_ps(1.48f)), opaque(_mm_set1_ps(242.0f)),
            opaque(_mm_set1_ps(0.014f)), opaque(_mm_set1_ps(0.88f)), opaque(_mm_set1_ps(0.95f))};
}

// The park's groomed snow of four lanes, read from the level whose texels match each pixel's
// footprint: every level is read, then each lane keeps its own blend.
static inline __m128 groomed4(const ShadeFrame& sf, __m128 x, __m128 z, __m128 r, __m128 step)
{
    const __m128 focal = sf.focal;
    __m128i ui = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(16.0f), z), _mm_set1_ps(1024.0f)));
    __m128i vi = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(64.0f), x), _mm_set1_ps(8192.0f)));
    __m128 fp = _mm_max_ps(_mm_mul_ps(_mm_set1_ps(16.0f), step), _mm_div_ps(_mm_mul_ps(_mm_set1_ps(64.0f), r), focal));
    __m128i i0 = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(ui, _mm_set1_epi32(1023)), 11), _mm_and_si128(vi, _mm_set1_epi32(2047)));
    __m128 t0 = gather_texels(groomed_texture, i0);
    __m128 fine = _mm_cmplt_ps(fp, sf.fine_limit);
    if (_mm_movemask_ps(fine) == 15)
        return t0;
    __m128i i1 = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(_mm_srai_epi32(ui, 1), _mm_set1_epi32(511)), 9),
                              _mm_and_si128(_mm_srai_epi32(vi, 2), _mm_set1_epi32(511)));
    __m128 m1 = gather_texels(groomed_mip1, i1);
    __m128 b1 = _mm_add_ps(t0, _mm_mul_ps(_mm_sub_ps(m1, t0), _mm_div_ps(_mm_sub_ps(fp, sf.fine_limit), sf.fine_span)));
    __m128 below2 = _mm_cmplt_ps(fp, sf.mid_limit);
    // most of the rest of the groomed snow near the eye reads the two finer levels only
    if (_mm_movemask_ps(below2) == 15)
        return select4(fine, t0, b1);
    __m128i i2 = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(_mm_srai_epi32(ui, 3), _mm_set1_epi32(127)), 8),
                              _mm_and_si128(_mm_srai_epi32(vi, 3), _mm_set1_epi32(255)));
    __m128 m2 = gather_texels(groomed_mip2, i2);
    __m128 b2 = _mm_add_ps(m1, _mm_mul_ps(_mm_sub_ps(m2, m1), _mm_div_ps(_mm_sub_ps(fp, sf.mid_limit), sf.mid_span)));
    __m128 below5 = _mm_cmplt_ps(fp, sf.coarse_limit);
    __m128 t = select4(below5, b2, m2);
    t = select4(below2, b1, t);
    return select4(fine, t0, t);
}

// Writes the four shaded lanes from i0 on to their scratch entries, and to those of the rows
// above when the group has doubled rows: the colours cs[i], or table[cs[i]] when given a table.
static inline void store_lanes(const NearRows& nr, int i0, const uint32_t* cs, const uint32_t* table, bool doubles)
{
    uint32_t* col = &strip.colour[0][0];
    float* dep = &strip.depth[0][0];
    uint32_t c[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; i++) {
        const int e = i0 + i;
        c[i] = table ? table[cs[i]] : cs[i];
        col[nr.cell[e]] = c[i];
        dep[nr.cell[e]] = nr.depth[e];
    }
    if (doubles) {
#pragma GCC unroll 4
        for (int i = 0; i < 4; i++) {
            const int e = i0 + i;
            col[nr.upper_cell[e]] = c[i];
            dep[nr.upper_cell[e]] = nr.upper_depth[e];
        }
    }
}

static inline void store_lanes(const NearRows& nr, int i0, const uint32_t* cs, bool doubles) { store_lanes(nr, i0, cs, nullptr, doubles); }


// The colour rule for four rows up to the palette, operation for operation as the rule is
// written: depths r, brightness s, ray offsets a and the spans' depth per row give the palette
// entries' indices in ps and the detail m.
template <bool PARK> static inline __m128 detail4(const ShadeFrame& sf, __m128 r, __m128i s, __m128 a, __m128 step, uint32_t (&ps)[4])
{
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    const __m128i m1023 = _mm_set1_epi32(1023);
    __m128 x = _mm_add_ps(sf.cam_x, _mm_div_ps(_mm_mul_ps(a, r), sf.focal)), z = _mm_add_ps(sf.cam_z, r);
    __m128 g = zero;
    __m128 grained = _mm_cmplt_ps(r, _mm_set1_ps(13.0f));
    if (_mm_movemask_ps(grained)) {
        __m128i gi = _mm_and_si128(_mm_cvttps_epi32(_mm_mul_ps(sf.grain_scale, z)), m1023);
        __m128i gj = _mm_and_si128(_mm_cvttps_epi32(_mm_mul_ps(sf.grain_scale, x)), m1023);
        __m128 w = clamp4(_mm_sub_ps(sf.grain_full, _mm_mul_ps(sf.grain_fade, r)), zero, one);
        g = _mm_and_ps(grained, _mm_mul_ps(gather_texels(snow_grain, _mm_or_si128(_mm_slli_epi32(gi, 10), gj)), w));
    }
    __m128 t;
    if constexpr (PARK) {
        t = groomed4(sf, x, z, r, step);
    } else {
        __m128i u = _mm_and_si128(_mm_cvttps_epi32(_mm_sub_ps(_mm_mul_ps(_mm_set1_ps(20.0f), z), _mm_mul_ps(_mm_set1_ps(9.0f), x))), m1023);
        __m128i v = _mm_and_si128(_mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(9.0f), z), _mm_mul_ps(_mm_set1_ps(21.0f), x))), m1023);
        t = gather_texels(snow_texture, _mm_or_si128(_mm_slli_epi32(u, 10), v));
    }
    __m128 m = _mm_mul_ps(_mm_add_ps(t, g), clamp4(_mm_sub_ps(_mm_set1_ps(1.1f), _mm_mul_ps(_mm_set1_ps(0.025f), r)), zero, one));
    __m128 lit = _mm_and_ps(_mm_cmplt_ps(r, _mm_set1_ps(7.0f)), _mm_castsi128_ps(_mm_cmpgt_epi32(s, _mm_set1_epi32(188))));
    if (_mm_movemask_ps(lit)) {
        // a few bright crystals in the sunlit snow close to the eye; adding +0 elsewhere can
        // only turn -0 into +0, which reads the same detail step
        __m128i h = mul_add32(_mm_cvttps_epi32(_mm_mul_ps(sf.sparkle_scale, z)), _mm_set1_epi32(668265263),
                              _mm_cvttps_epi32(_mm_mul_ps(sf.sparkle_scale, x)), _mm_set1_epi32(374761393));
        h = _mm_and_si128(_mm_xor_si128(h, _mm_srli_epi32(h, 13)), _mm_set1_epi32(511));
        __m128 hit = _mm_and_ps(lit, _mm_castsi128_ps(_mm_cmplt_epi32(h, _mm_set1_epi32(3))));
        __m128 w = clamp4(_mm_sub_ps(one, _mm_mul_ps(sf.sparkle_fade, r)), zero, one);
        m = _mm_add_ps(m, _mm_and_ps(hit, _mm_mul_ps(sf.sparkle_lift, w)));
    }
    // no detail beyond the texture range
    m = _mm_and_ps(_mm_cmplt_ps(r, _mm_set1_ps(TEXTURE_RANGE)), m);
    __m128i k = _mm_cvttps_epi32(clamp4(_mm_add_ps(_mm_set1_ps(88.0f), m), zero, _mm_set1_ps(159.0f)));
    __m128i pi = _mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(s, 7), _mm_slli_epi32(s, 5)), k); // s * 160 + k
    _mm_store_si128((__m128i*)ps, pi);
    return m;
}

// The rest of the colour rule for four rows whose palette entries are at ps: paint p (read
// only when the group's flags say it may be painted) with the detail m, and the group's fog.
static inline __m128i paint_and_fog4(const ShadeFrame& sf, const uint32_t (&ps)[4], __m128 m, __m128 p, int32_t group, bool park)
{
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    __m128i c = _mm_setr_epi32((int)terrain_palette[ps[0]], (int)terrain_palette[ps[1]], (int)terrain_palette[ps[2]],
                               (int)terrain_palette[ps[3]]);
    // paint: unmarked rows carry p = 0, whose weight 0 leaves the colour as it is
    if ((group & GROUP_PAINTED) && _mm_movemask_ps(_mm_cmpgt_ps(p, zero))) {
        __m128 u = p;
        if (park)
            u = clamp4(_mm_mul_ps(_mm_sub_ps(p, sf.paint_base), sf.paint_gain), zero, sf.paint_most);
        __m128 strength = _mm_mul_ps(clamp4(_mm_add_ps(_mm_mul_ps(sf.paint_detail, m), sf.paint_cover), zero, one), sf.paint_share);
        c = blend4(c, sf.paint_blue, _mm_cvttps_epi32(_mm_mul_ps(strength, u)));
    }
    // fog, likewise, one weight for the group; the nearest rows have none
    if (const int32_t f = group & GROUP_FOG)
        c = blend_one(c, sf.fog_colour, f);
    return c;
}

// Shades the queued rows four at a time into their scratch entries.
template <bool PARK> static void shade_near(const MarchFrame& mf, __m128 a)
{
    NearRows& nr = near_rows;
    const ShadeFrame sf = shade_frame(mf);
    for (int i0 = 0; i0 < nr.count; i0 += 4) {
        const int32_t group = nr.group[(uint32_t)i0 >> 2];
        const __m128 step = PARK ? _mm_load_ps(nr.step + i0) : _mm_setzero_ps();
        alignas(16) uint32_t ps[4];
        const __m128 m = detail4<PARK>(sf, _mm_load_ps(nr.depth + i0), _mm_load_si128((const __m128i*)(nr.brightness + i0)), a, step, ps);
        if (group & (GROUP_PAINTED | GROUP_FOG)) {
            const __m128i c = paint_and_fog4(sf, ps, m, _mm_load_ps(nr.paint + i0), group, PARK);
            alignas(16) uint32_t cs[4];
            _mm_store_si128((__m128i*)cs, c);
            store_lanes(nr, i0, cs, (group & GROUP_DOUBLED) != 0);
        } else {
            // most rows: the palette's entries go straight to the strip
            store_lanes(nr, i0, ps, terrain_palette, (group & GROUP_DOUBLED) != 0);
        }
    }
    nr.count = 0;
}

// Marches four column groups of the strip together, one per lane, from scratch column g0 on;
// lanes at or past `lanes` stay idle. Spans go to the far fill or the queue lane by lane.
// Returns each lane's covered top in tops.
template <bool PARK> static void march_quad(const MarchFrame& mf, int g0, int lanes, __m128 a, int32_t (&tops)[4])
{
    const __m128 zero = _mm_setzero_ps();
    // read once: the stores into the span records could otherwise alias the frame's values
    const __m128 grid_x = _mm_set1_ps(mf.grid_x), cam_y = _mm_set1_ps(mf.cam_y), centre_y = _mm_set1_ps(mf.centre_y);
    const __m128 field_left = opaque(_mm_set1_ps(-192.0f)), half_row = opaque(_mm_set1_ps(0.5f));
    const __m128 least_spread = opaque(_mm_set1_ps(0.001f)), doubling_step = opaque(_mm_set1_ps(0.042f)),
                 texture_range = opaque(_mm_set1_ps(TEXTURE_RANGE));
    __m128 active = _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_set1_epi32(lanes), _mm_setr_epi32(0, 1, 2, 3)));
    // idle lanes count as covered, so that they never keep the others marching
    __m128i e = _mm_and_si128(_mm_set1_epi32(mf.height), _mm_castps_si128(active));
    __m128 Dp = _mm_set1_ps(1.0f), Yp = _mm_set1_ps((float)mf.height), Bp = _mm_set1_ps(200.0f), Pp = zero;
    __m128 prev_hidden = zero, prev_fx = zero;
    __m128i prev_cell = _mm_setzero_si128();
    const __m128 doubling = mf.doubling ? _mm_castsi128_ps(_mm_set1_epi32(-1)) : zero;
    int recorded = 0;
    for (int si = 0; si < mf.slices && _mm_movemask_ps(active); si++) {
        // every slice from here on is hidden in every lane: nothing more to draw
        if (!_mm_movemask_ps(_mm_cmpgt_ps(_mm_cvtepi32_ps(e), covered_beyond[si])))
            break;
        const SliceLanes& sl = slice_lanes[si];
        const __m128 d = sl.depth;
        __m128 g = _mm_add_ps(grid_x, _mm_mul_ps(a, sl.column_step));
        // a ray that leaves the field stops; so does one that is not a number
        active = _mm_and_ps(active, _mm_and_ps(_mm_cmpge_ps(g, field_left), _mm_cmplt_ps(g, _mm_set1_ps(192.0f))));
        __m128 gc = _mm_add_ps(_mm_set1_ps(192.0f), g);
        __m128i gi = _mm_cvttps_epi32(gc);
        __m128 fx = _mm_sub_ps(gc, _mm_cvtepi32_ps(gi));
        // idle lanes read cell 0
        __m128i cell = _mm_and_si128(_mm_add_epi32(sl.row_base, gi), _mm_castps_si128(active));
        alignas(16) uint32_t c[4]; // cells are never negative
        _mm_store_si128((__m128i*)c, cell);
        const __m128 fz = sl.row_fraction;
        __m128 Y = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(cam_y, heights4(c, fx, fz)), sl.scale), centre_y);
        // a slice is hidden when its row lies at or below the covered bottom
        const __m128 Y5 = _mm_add_ps(Y, half_row);
        __m128 hidden = _mm_cmple_ps(_mm_cvtepi32_ps(e), Y5);
        __m128 visible = _mm_andnot_ps(hidden, active);
        if (_mm_movemask_ps(visible)) {
            // a hidden previous slice's light is found only now that a visible one needs it
            __m128 relight = _mm_and_ps(visible, prev_hidden);
            if (_mm_movemask_ps(relight)) {
                alignas(16) uint32_t pc[4];
                _mm_store_si128((__m128i*)pc, prev_cell);
                __m128 b, p;
                light4(mf, pc, prev_fx, slice_lanes[si - 1].row_fraction, a, Dp, b, p);
                Bp = select4(relight, b, Bp);
                Pp = select4(relight, p, Pp);
            }
            __m128 B, P;
            light4(mf, c, fx, fz, a, d, B, P);
            // the new covered bottom; the upper limit only matters for rows that are not numbers
            // or lie past the frame, which would otherwise run the span far out of it
            __m128i e2 = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(Y5, zero), _mm_set1_ps((float)mf.height)));
            const __m128 rows = _mm_sub_ps(Yp, Y);
            __m128 span = _mm_max_ps(rows, least_spread);
            __m128 step = _mm_div_ps(_mm_sub_ps(d, Dp), rows);
            __m128 twice = _mm_and_ps(_mm_and_ps(doubling, _mm_cmplt_ps(step, doubling_step)),
                                      _mm_and_ps(_mm_cmpeq_ps(P, zero), _mm_cmpeq_ps(Pp, zero)));
            __m128 emit = _mm_and_ps(visible, _mm_castsi128_ps(_mm_cmpgt_epi32(e, e2)));
            if (int lanes_out = _mm_movemask_ps(emit)) {
                QuadSpans& qs = quad_spans[recorded++];
                qs.d = d;
                qs.Y = Y;
                qs.span = span;
                qs.dD = _mm_sub_ps(Dp, d);
                qs.B = B;
                qs.dB = _mm_sub_ps(Bp, B);
                qs.P = P;
                qs.dP = _mm_sub_ps(Pp, P);
                qs.step = step;
                qs.bottom = _mm_sub_epi32(e, _mm_set1_epi32(1));
                qs.top = e2;
                qs.fog = depth_slices[si].fog;
                qs.lanes = lanes_out;
                // depths run from Dp up to d along the span
                qs.far = _mm_movemask_ps(_mm_andnot_ps(_mm_cmpgt_ps(_mm_add_ps(P, Pp), zero), _mm_cmpge_ps(Dp, texture_range)));
                qs.twice = _mm_movemask_ps(twice);
            }
            e = select4i(_mm_castps_si128(visible), e2, e);
            Bp = select4(visible, B, Bp);
            Pp = select4(visible, P, Pp);
        }
        // lanes that are not active never draw again, so what they keep does not matter
        Dp = d;
        Yp = Y;
        prev_hidden = hidden;
        prev_cell = cell;
        prev_fx = fx;
        // a group whose terrain reaches the top row is done
        active = _mm_andnot_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(e, _mm_setzero_si128())), active);
    }
    _mm_storeu_si128((__m128i*)tops, e);
    hand_over_spans<PARK>(recorded, g0);
}

// Four groups' values of one row, each repeated over its GROUP columns.
template <int GROUP> static inline void store_groups(uint32_t* p, __m128i v)
{
    if constexpr (GROUP == 2) {
        _mm_storeu_si128((__m128i*)p, _mm_unpacklo_epi32(v, v));
        _mm_storeu_si128((__m128i*)(p + 4), _mm_unpackhi_epi32(v, v));
    } else {
        _mm_storeu_si128((__m128i*)p, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0)));
        _mm_storeu_si128((__m128i*)(p + 4), _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1)));
        _mm_storeu_si128((__m128i*)(p + 8), _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2)));
    }
}

// Rows [j0, j1) of one scratch buffer into a full strip of the frame, four rows at a time.
template <int GROUP> static void copy_full_rows(const uint32_t (*rows)[STRIP_STRIDE], uint32_t* out, int W, int j0, int j1)
{
    // the rows of a strip lie a pitch apart, farther than a page, where no hardware prefetch
    // follows: the lines 16 rows ahead are asked for here
    constexpr int LINES = STRIP_GROUPS * GROUP * 4 / 64, AHEAD = 16;
    static_assert(LINES * 64 == STRIP_GROUPS * GROUP * 4);
    uint32_t* row = out + j0 * W;
    for (int j = j0; j < j1; j += 4, row += 4 * W) {
        if (j + AHEAD < j1)
            for (int k = 0; k < 4; k++)
                for (int l = 0; l < LINES; l++)
                    _mm_prefetch((const char*)(row + (AHEAD + k) * W + 16 * l), _MM_HINT_T0);
#pragma GCC unroll 4
        for (int k = 0; k < 4; k++)
#pragma GCC unroll 4
            for (int g = 0; g < STRIP_GROUPS; g += 4)
                store_groups<GROUP>(row + k * W + g * GROUP, _mm_load_si128((const __m128i*)(rows[j + k] + g)));
    }
}

// Copies the strip's groups (the first at column X0) to the frame: the rows that every group
// covers four at a time, the ragged rows under the horizon and a narrow last strip one by one.
static void write_strip(int X0, int groups, int group, int W, int H)
{
    int top_min = H, top_max = 0;
    for (int g = 0; g < groups; g++) {
        top_min = strip.top[g] < top_min ? strip.top[g] : top_min;
        top_max = strip.top[g] > top_max ? strip.top[g] : top_max;
    }
    int lo = H, hi = H; // rows [lo, hi) go four at a time
    if (groups == STRIP_GROUPS && X0 + STRIP_GROUPS * group <= W) {
        lo = (top_max + 3) & ~3;
        hi = H & ~3;
        if (lo >= hi)
            lo = hi = H;
        uint32_t* fb = frame_buffer + X0;
        uint32_t* db = (uint32_t*)depth_buffer + X0; // depths are copied as bits
        const uint32_t (*depth_rows)[STRIP_STRIDE] = (const uint32_t (*)[STRIP_STRIDE])strip.depth;
        if (group == 2) {
            copy_full_rows<2>(strip.colour, fb, W, lo, hi);
            copy_full_rows<2>(depth_rows, db, W, lo, hi);
        } else {
            copy_full_rows<3>(strip.colour, fb, W, lo, hi);
            copy_full_rows<3>(depth_rows, db, W, lo, hi);
        }
    }
    for (int j = top_min; j < H; j++) {
        if (j == lo)
            j = hi;
        if (j >= H)
            break;
        for (int g = 0; g < groups; g++) {
            if (j < strip.top[g])
                continue;
            const int X = X0 + g * group, n = W - X < group ? W - X : group;
            for (int c = 0; c < n; c++) {
                frame_buffer[j * W + X + c] = strip.colour[j][g];
                depth_buffer[j * W + X + c] = strip.depth[j][g];
            }
        }
    }
}

void render_terrain()
{
    int32_t key = terrain_light_key();
    if (key != palette_key)
        build_palettes(key);
    if (!snow_textures_ready)
        build_snow_textures();
    build_tree_shadow_map();

    const int32_t W = render_width, H = render_height;
    terrain_top_max = 0;
    terrain_top_min = H;
    build_depth_slices();
    // pairs of columns, triples from 1480 up, each sampled at its middle
    const int group = W <= 1479 ? 2 : 3;
    const float offset = group == 2 ? 0.5f : 1.0f;
    MarchFrame mf;
    mf.grid_x = 2.0f * camera.cam_x;
    mf.cam_y = camera.cam_y;
    mf.centre_y = camera.centre_y;
    mf.cam_x = camera.cam_x;
    mf.cam_z = camera.cam_z;
    mf.focal = camera.focal;
    mf.height = H;
    mf.slices = depth_slice_count;
    mf.doubling = H > 359;
    mf.park = course_index == 2;
    mf.fog_colour = SNOW_LIGHTS[key].fog;
    mf.cam_x4 = _mm_set1_ps(mf.cam_x);
    mf.cam_z4 = _mm_set1_ps(mf.cam_z);
    mf.focal4 = _mm_set1_ps(mf.focal);
    // the map covers x from -32 to 32 and z from -32 to 1408, 4 cells a metre across and 8 along
    mf.map_near = opaque(_mm_set1_ps(-32.0f));
    mf.map_right = opaque(_mm_set1_ps(31.75f));
    mf.map_far = opaque(_mm_set1_ps(1407.875f));
    mf.rows_per_metre = opaque(_mm_set1_ps(8.0f));
    mf.row_offset = opaque(_mm_set1_ps(256.0f));
    mf.columns_per_metre = opaque(_mm_set1_ps(4.0f));
    mf.column_offset = opaque(_mm_set1_ps(128.0f));
    const float centre_x = camera.centre_x;
    build_covered_beyond(mf.grid_x, offset - centre_x, (float)((W - 1) / group * group) + offset - centre_x);

    for (int X0 = 0; X0 < W; X0 += STRIP_GROUPS * group) {
        const int groups = (W - X0 + group - 1) / group < STRIP_GROUPS ? (W - X0 + group - 1) / group : STRIP_GROUPS;
        for (int g0 = 0; g0 < groups; g0 += 4) {
            const int lanes = groups - g0 < 4 ? groups - g0 : 4;
            alignas(16) float a[4];
            for (int i = 0; i < 4; i++)
                a[i] = (float)(X0 + (g0 + i) * group) + offset - centre_x;
            int32_t tops[4];
            const __m128 rays = _mm_load_ps(a);
            if (mf.park)
                march_quad<true>(mf, g0, lanes, rays, tops);
            else
                march_quad<false>(mf, g0, lanes, rays, tops);
            if (near_rows.count > 0) {
                if (mf.park)
                    shade_near<true>(mf, rays);
                else
                    shade_near<false>(mf, rays);
            }
            for (int i = 0; i < lanes; i++) {
                const int X = X0 + (g0 + i) * group, n = W - X < group ? W - X : group, e = tops[i];
                strip.top[g0 + i] = e;
                for (int c = 0; c < n; c++)
                    column_top[X + c] = e;
                if (e < terrain_top_min)
                    terrain_top_min = e;
                if (e > terrain_top_max)
                    terrain_top_max = e;
            }
        }
        write_strip(X0, groups, group, W, H);
    }
}
