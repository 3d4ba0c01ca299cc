// The rider's triangle pass: Gouraud triangles with a depth test into the frame, then a
// softening of the outline against what lies behind it. Owns rider_mask.
//
// Most triangles cover a handful of pixels, so the four-wide path only tests coverage and depth
// and marks each pixel it wins with the triangle; the colour is interpolated afterwards, once per
// pixel, for the triangle that won it last. The pixel-at-a-time path writes the colour at once.
#include <emmintrin.h>

#include <cstring>

#include "body/body.h"
#include "world/world.h"

uint8_t rider_mask[MAX_RENDER_PIXELS];

namespace {

float min3(float a, float b, float c) { return a < b ? (a < c ? a : c) : (b < c ? b : c); }
float max3(float a, float b, float c) { return a > b ? (a > c ? a : c) : (b > c ? b : c); }
// min with the limit first, then max with 0
int32_t clampi(int32_t v, int32_t hi) { return v > hi ? hi : (v < 0 ? 0 : v); }

// Which marked triangle last won each pixel of the region being drawn; NO_TRIANGLE where none did,
// SCALAR_WON where the pixel-at-a-time path wrote the colour itself. resolve() sets rider_mask
// from the marks, and between draws every mark is NO_TRIANGLE: resolve() puts back each one it
// reads, so no pass over the box clears them.
constexpr uint16_t NO_TRIANGLE = 0; // the zeros the array starts with
constexpr uint16_t SCALAR_WON = 0x7FFF;
constexpr uint32_t FIRST_MARK = 1;
static_assert(RIDER_MAX_TRIANGLES + FIRST_MARK < SCALAR_WON); // marks are set as signed 16-bit lanes
uint16_t pixel_triangle[MAX_RENDER_PIXELS];

// A mark is the triangle's place in the list drawn, from FIRST_MARK on. The marking leaves
// each marked triangle's terms in mark_records, so resolve() colours a pixel from one cache
// line instead of looking up three vertices and dividing again.
struct MarkRecord {
    __m128 head; // asx, asy, bx, by
    // depth (unused), red, green, blue at the first vertex and the differences to the other
    // two; their depth lanes hold gx, gy and 0 instead, which only give a lane packing drops
    __m128 base, to_b, to_c;
};
MarkRecord mark_records[RIDER_MAX_TRIANGLES + FIRST_MARK];

inline void record_mark(uint32_t mark, __m128 head, float gx, float gy, __m128 A, __m128 D1, __m128 D2)
{
    MarkRecord& r = mark_records[mark];
    r.head = head;
    r.base = _mm_move_ss(A, _mm_set_ss(gx));
    r.to_b = _mm_move_ss(D1, _mm_set_ss(gy));
    r.to_c = _mm_move_ss(D2, _mm_setzero_ps());
}

// One triangle's interpolation terms. Every pixel evaluates the same expressions whether it
// goes through the four-wide path or the scalar one, so both give the same bits.
struct Setup {
    float asx, asy;
    float bx, by, gx, gy;
    float ad, dz1, dz2;
    float ar, dr1, dr2;
    float ag, dg1, dg2;
    float ab, db1, db2;
};

// Columns j..j1 of one row, a pixel at a time; row_at is the row's first pixel. Won pixels in
// columns mark_from..mark_to (those of the region resolve() reads) are marked SCALAR_WON, the
// others get their mask at once.
void scalar_run(const Setup& s, int32_t j, int32_t j1, float beta_row, float gamma_row, int32_t row_at,
                int32_t mark_from, int32_t mark_to)
{
    uint8_t* mask = rider_mask + row_at;
    uint32_t* pixels = frame_buffer + row_at;
    float* depths = depth_buffer + row_at;
    uint16_t* marks = pixel_triangle + row_at;
    for (; j <= j1; j++) {
        float px = (float)j + 0.5f - s.asx;
        float beta = s.bx * px + beta_row;
        float gamma = s.gx * px + gamma_row;
        if (beta < -1e-5f || gamma < -1e-5f || beta + gamma > 1.00001f) {
            // Past the far edge nothing more is covered: each term only moves further out.
            if ((beta < -1e-5f && s.bx <= 0.0f) || (gamma < -1e-5f && s.gx <= 0.0f) ||
                (beta + gamma > 1.00001f && s.bx >= 0.0f && s.gx >= 0.0f))
                return;
            continue;
        }
        float z = s.ad + s.dz1 * beta + s.dz2 * gamma;
        if (depths[j] < z) // equal depth: the rider wins
            continue;
        if (j >= mark_from && j <= mark_to)
            marks[j] = SCALAR_WON;
        else
            mask[j] = 1;
        depths[j] = z;
        // cvttss2si: truncation, and a defined 0x80000000 for channels that are not numbers
        uint32_t R = (uint32_t)_mm_cvttss_si32(_mm_set_ss(s.ar + s.dr1 * beta + s.dr2 * gamma));
        uint32_t G = (uint32_t)_mm_cvttss_si32(_mm_set_ss(s.ag + s.dg1 * beta + s.dg2 * gamma));
        uint32_t B = (uint32_t)_mm_cvttss_si32(_mm_set_ss(s.ab + s.db1 * beta + s.db2 * gamma));
        pixels[j] = 0xFF000000u | B << 16 | G << 8 | R;
    }
}

// Four neighbouring pixels of a row at once. Without the far-edge stop of scalar_run: it only
// skips pixels that fail the coverage test anyway, since each term is monotonic along the row
// while the coordinates stay finite and far from overflow.
struct Wide {
    __m128 ad, dz1, dz2; // depth at the first vertex and its differences
    __m128i mark;        // the triangle's number in eight 16-bit lanes
};

// bx * px and gx * px of the box's columns, so a row only adds its own term.
float column_beta[MAX_RENDER_WIDTH + 8];
float column_gamma[MAX_RENDER_WIDTH + 8];

alignas(16) constexpr uint32_t TAIL_LANES[4][4] = {
    {~0u, 0u, 0u, 0u},    // one pixel left
    {~0u, ~0u, 0u, 0u},   // two
    {~0u, ~0u, ~0u, 0u},  // three
    {~0u, ~0u, ~0u, ~0u}, // four
};

// Pixels at+0..at+3 where `valid` marks the lanes inside the run; cb and cg are the columns'
// terms of those pixels, brow and grow the row's. Won pixels take the depth; returns them.
inline __attribute__((always_inline)) __m128 wide_depths(const Wide& v, __m128 valid, __m128 cb, __m128 cg, __m128 brow,
                                                         __m128 grow, int32_t at)
{
    const __m128 lo = _mm_set1_ps(-1e-5f), hi = _mm_set1_ps(1.00001f);
    __m128 beta = _mm_add_ps(cb, brow);
    __m128 gamma = _mm_add_ps(cg, grow);
    // the weights are finite here, so the lower of the two tells whether either is below lo
    __m128 out = _mm_or_ps(_mm_cmplt_ps(_mm_min_ps(beta, gamma), lo), _mm_cmplt_ps(hi, _mm_add_ps(beta, gamma)));
    __m128 z = _mm_add_ps(_mm_add_ps(v.ad, _mm_mul_ps(v.dz1, beta)), _mm_mul_ps(v.dz2, gamma));
    float* depths = depth_buffer + at;
    __m128 d = _mm_loadu_ps(depths);
    // equal depth: the rider wins
    __m128 win = _mm_andnot_ps(_mm_or_ps(out, _mm_cmplt_ps(d, z)), valid);
    // No early exit for groups that miss or lose: covered and won lanes are too mixed for the
    // branch predictor, and the masked stores write the other lanes back unchanged.
    _mm_storeu_ps(depths, _mm_or_ps(_mm_and_ps(win, z), _mm_andnot_ps(win, d)));
    return win;
}

// Eight pixels' marks from the two groups' won lanes.
inline void mark_eight(const Wide& v, __m128 win0, __m128 win1, int32_t at)
{
    __m128i w = _mm_packs_epi32(_mm_castps_si128(win0), _mm_castps_si128(win1));
    __m128i* marks = reinterpret_cast<__m128i*>(pixel_triangle + at);
    __m128i old = _mm_loadu_si128(marks);
    _mm_storeu_si128(marks, _mm_or_si128(_mm_and_si128(w, v.mark), _mm_andnot_si128(w, old)));
}

// wide_depths() with the won pixels marked.
inline __attribute__((always_inline)) void wide_group(const Wide& v, __m128 valid, __m128 cb, __m128 cg, __m128 brow,
                                                      __m128 grow, int32_t at)
{
    __m128i w = _mm_castps_si128(wide_depths(v, valid, cb, cg, brow, grow, at));
    w = _mm_packs_epi32(w, w);
    __m128i* marks = reinterpret_cast<__m128i*>(pixel_triangle + at);
    __m128i old = _mm_loadl_epi64(marks);
    _mm_storel_epi64(marks, _mm_or_si128(_mm_and_si128(w, v.mark), _mm_andnot_si128(w, old)));
}

// The row terms by * dy and gy * dy of row i, dy from the row's centre, in every lane.
struct RowTerms {
    __m128 by, gy, asy;
};
inline void row_terms(const RowTerms& r, int32_t i, __m128& brow, __m128& grow)
{
    __m128 dy = _mm_sub_ps(_mm_set1_ps((float)i + 0.5f), r.asy);
    brow = _mm_mul_ps(r.by, dy);
    grow = _mm_mul_ps(r.gy, dy);
}

// Columns j0..j1 of row i, four at a time; lanes past j1 are loaded and stored back unchanged,
// so the caller keeps j1 + 3 inside the row.
inline __attribute__((always_inline)) void wide_row(const Wide& v, const RowTerms& r, int32_t x0, int32_t i, int32_t j0,
                                                    int32_t j1)
{
    __m128 brow, grow;
    row_terms(r, i, brow, grow);
    int32_t at = i * render_width;
    const __m128 all = _mm_load_ps(reinterpret_cast<const float*>(TAIL_LANES[3]));
    int32_t j = j0;
    for (; j + 7 <= j1; j += 8) {
        __m128 w0 = wide_depths(v, all, _mm_loadu_ps(column_beta + (j - x0)), _mm_loadu_ps(column_gamma + (j - x0)), brow, grow, at + j);
        __m128 w1 = wide_depths(v, all, _mm_loadu_ps(column_beta + (j + 4 - x0)), _mm_loadu_ps(column_gamma + (j + 4 - x0)), brow,
                                grow, at + j + 4);
        mark_eight(v, w0, w1, at + j);
    }
    if (j + 3 <= j1) {
        wide_group(v, all, _mm_loadu_ps(column_beta + (j - x0)), _mm_loadu_ps(column_gamma + (j - x0)), brow, grow, at + j);
        j += 4;
    }
    if (j <= j1) {
        const __m128 tail = _mm_load_ps(reinterpret_cast<const float*>(TAIL_LANES[j1 - j]));
        wide_group(v, tail, _mm_loadu_ps(column_beta + (j - x0)), _mm_loadu_ps(column_gamma + (j - x0)), brow, grow, at + j);
    }
}

// A box at most eight columns wide with every row over the whole box: the column terms of its
// two groups stay in registers, and so do the row terms, from the row's centre counted up
// (exact in floats: whole numbers and halves far below 2^23).
template <bool TWO_GROUPS>
inline __attribute__((always_inline)) void narrow_rows(const Wide& v, __m128 cb0, __m128 cg0, __m128 cb1, __m128 cg1, __m128 valid0, __m128 valid1,
                 int32_t x0, int32_t y0, int32_t y1, const RowTerms& r)
{
    int32_t W = render_width;
    int32_t at = y0 * W + x0;
    __m128 centre = _mm_set1_ps((float)y0 + 0.5f);
    for (int32_t i = y0; i <= y1; i++) {
        __m128 dy = _mm_sub_ps(centre, r.asy);
        __m128 brow = _mm_mul_ps(r.by, dy), grow = _mm_mul_ps(r.gy, dy);
        if (TWO_GROUPS) {
            __m128 w0 = wide_depths(v, valid0, cb0, cg0, brow, grow, at);
            mark_eight(v, w0, wide_depths(v, valid1, cb1, cg1, brow, grow, at + 4), at);
        } else
            wide_group(v, valid0, cb0, cg0, brow, grow, at);
        at += W;
        centre = _mm_add_ps(centre, _mm_set1_ps(1.0f));
    }
}

inline __attribute__((always_inline)) void narrow_box(const Wide& v, __m128 cb0, __m128 cg0, __m128 cb1, __m128 cg1,
                                                      int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                                                      const RowTerms& r)
{
    int32_t width = x1 - x0 + 1;
    const __m128 valid0 = _mm_load_ps(reinterpret_cast<const float*>(TAIL_LANES[width < 4 ? width - 1 : 3]));
    const __m128 valid1 = _mm_load_ps(reinterpret_cast<const float*>(TAIL_LANES[width > 4 ? width - 5 : 0]));
    if (width > 4)
        narrow_rows<true>(v, cb0, cg0, cb1, cg1, valid0, valid1, x0, y0, y1, r);
    else
        narrow_rows<false>(v, cb0, cg0, cb1, cg1, valid0, valid1, x0, y0, y1, r);
}

// Where the triangle's edges cross the row y: [left, right]; false when it misses.
struct Edges {
    float px[3], py[3], dx[3], dy[3], lo[3], hi[3];
};

Edges edges_of(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c)
{
    const ScreenVertex* v[3] = {&a, &b, &c};
    Edges e;
    for (int k = 0; k < 3; k++) {
        const ScreenVertex& p = *v[k];
        const ScreenVertex& q = *v[(k + 1) % 3];
        e.px[k] = p.sx;
        e.py[k] = p.sy;
        e.dx[k] = q.sx - p.sx;
        e.dy[k] = q.sy - p.sy;
        e.lo[k] = p.sy < q.sy ? p.sy : q.sy;
        e.hi[k] = p.sy < q.sy ? q.sy : p.sy;
    }
    return e;
}

bool row_span(const Edges& e, float y, float& left, float& right)
{
    bool any = false;
    for (int k = 0; k < 3; k++) {
        if (y < e.lo[k] || y > e.hi[k] || e.hi[k] == e.lo[k])
            continue;
        float x = e.px[k] + e.dx[k] * (y - e.py[k]) / e.dy[k];
        if (!any) {
            left = right = x;
            any = true;
        } else {
            if (x < left)
                left = x;
            if (x > right)
                right = x;
        }
    }
    return any;
}

void smooth_pixel(int32_t at, int32_t w)
{
    int32_t l = rider_mask[at - 1], r = rider_mask[at + 1], u = rider_mask[at - w], d = rider_mask[at + w];
    if (l + r == 2 && u + d == 2)
        return;
    int32_t from = l == 0 ? at - 1 : (r == 0 ? at + 1 : (u == 1 ? at + w : at - w));
    uint32_t a = l + r + u + d < 3 ? 74 : 38;
    frame_buffer[at] = blend_rgb(frame_buffer[at], frame_buffer[from], a);
}

// Row i of the box, once rows i - 1 .. i + 1 have their mask and colour and row i - 1 is
// smoothed: in place, left to right, so a pixel may blend with a neighbour smoothed just before.
// Inside the box the mask holds only 0 and 1, so sixteen pixels at a time show which are outline.
void smooth_row(const RiderBox& box, int32_t i)
{
    int32_t w = render_width;
    int32_t col_end = box.max_x < render_width - 1 ? box.max_x : render_width - 1;
    int32_t col_start = box.min_x + 1 > 1 ? box.min_x + 1 : 1;
    const uint8_t* m = rider_mask + i * w;
    int32_t c = col_start;
    for (; c + 16 <= col_end; c += 16) {
        __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + c));
        __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + c - 1));
        __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + c + 1));
        __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + c - w));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + c + w));
        __m128i outline = _mm_andnot_si128(_mm_and_si128(_mm_and_si128(l, r), _mm_and_si128(u, d)), here);
        int bits = _mm_movemask_epi8(_mm_cmpeq_epi8(outline, _mm_setzero_si128())) ^ 0xFFFF;
        while (bits) {
            smooth_pixel(i * w + c + __builtin_ctz((unsigned)bits), w);
            bits &= bits - 1;
        }
    }
    for (; c < col_end; c++)
        if (m[c])
            smooth_pixel(i * w + c, w);
}

// True when the triangle is not drawn: seen from behind (unless double-sided) or nearly
// degenerate. t is twice its signed screen area.
inline bool culled(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, bool double_sided, float& t)
{
    t = (b.sx - a.sx) * (c.sy - a.sy) - (c.sx - a.sx) * (b.sy - a.sy);
    return t > -0.006f && !(double_sided && t >= 0.006f);
}

// A triangle's pixel box, inclusive, before the centre of each edge pixel is tested.
struct PixelBox {
    int32_t x0, x1, y0, y1;
    float fx0, fx1, fy0, fy1; // the unclamped limits
};

// True when every colour channel of the three vertices lies in 0..255 (not NaN). Then each
// interpolated channel of a covered pixel truncates to 0..255, so it packs into a byte exactly.
inline bool channels_in_range(__m128 a, __m128 b, __m128 c)
{
    const __m128 lo = _mm_setzero_ps(), hi = _mm_set1_ps(255.0f);
    __m128 in = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(a, lo), _mm_cmple_ps(a, hi)),
                           _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(b, lo), _mm_cmple_ps(b, hi)),
                                      _mm_and_ps(_mm_cmpge_ps(c, lo), _mm_cmple_ps(c, hi))));
    return (_mm_movemask_ps(in) & 0xE) == 0xE; // lane 0 is the depth
}

inline PixelBox pixel_box(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, float t)
{
    PixelBox box;
    if (t == t) {
        // No coordinate is NaN, so minss and maxss find the same extremes without branching.
        __m128 ax = _mm_set_ss(a.sx), bx = _mm_set_ss(b.sx), cx = _mm_set_ss(c.sx);
        __m128 ay = _mm_set_ss(a.sy), by = _mm_set_ss(b.sy), cy = _mm_set_ss(c.sy);
        box.fx0 = _mm_cvtss_f32(_mm_min_ss(_mm_min_ss(ax, bx), cx)) + 0.5f;
        box.fx1 = _mm_cvtss_f32(_mm_max_ss(_mm_max_ss(ax, bx), cx)) - 0.5f;
        box.fy0 = _mm_cvtss_f32(_mm_min_ss(_mm_min_ss(ay, by), cy)) + 0.5f;
        box.fy1 = _mm_cvtss_f32(_mm_max_ss(_mm_max_ss(ay, by), cy)) - 0.5f;
    } else {
        box.fx0 = min3(a.sx, b.sx, c.sx) + 0.5f, box.fx1 = max3(a.sx, b.sx, c.sx) - 0.5f;
        box.fy0 = min3(a.sy, b.sy, c.sy) + 0.5f, box.fy1 = max3(a.sy, b.sy, c.sy) - 0.5f;
    }
    // maxss(v, 0) is v > 0 ? v : 0 and minss(v, hi) is v < hi ? v : hi, NaN included. The first
    // column and row are limited on both sides, so no value converts to INT_MIN; one past the
    // frame leaves the box empty, as it was.
    const __m128 zero = _mm_setzero_ps();
    box.x0 = _mm_cvttss_si32(_mm_min_ss(_mm_max_ss(_mm_set_ss(box.fx0), zero), _mm_set_ss((float)render_width)));
    box.x1 = _mm_cvttss_si32(_mm_min_ss(_mm_set_ss(box.fx1), _mm_set_ss((float)(render_width - 1))));
    box.y0 = _mm_cvttss_si32(_mm_min_ss(_mm_max_ss(_mm_set_ss(box.fy0), zero), _mm_set_ss((float)render_height)));
    box.y1 = _mm_cvttss_si32(_mm_min_ss(_mm_set_ss(box.fy1), _mm_set_ss((float)(render_height - 1))));
    return box;
}

// Columns of row i to test, j0..j1; false when the row's centre line misses the triangle.
// Large boxes (spans) are limited to the columns between the edges.
inline bool row_columns(const Edges& e, bool spans, int32_t x0, int32_t x1, int32_t i, int32_t& j0, int32_t& j1)
{
    j0 = x0;
    j1 = x1;
    if (!spans)
        return true;
    float left = 0.0f, right = 0.0f;
    if (!row_span(e, (float)i + 0.5f, left, right))
        return false;
    // Limited in float before the conversion (NaN to the low end): the same columns as limiting
    // the truncated values, and no edge far off or not a number converts out of range.
    j0 = (int32_t)clamp_safe(left + 0.49f, (float)x0, (float)(x1 + 1));
    j1 = (int32_t)clamp_safe(right - 0.49f, (float)(x0 - 1), (float)x1);
    return true;
}

// row_columns() of rows i..i+3 at once for a triangle of finite coordinates, each lane as the
// scalar code computes it (the edges' crossings folded by min and max instead of in turn, which
// finds the same values when none is NaN); a row that misses gets j0 > j1.
inline void four_spans(const Edges& e, int32_t x0, int32_t x1, int32_t i, int32_t* j0, int32_t* j1)
{
    __m128 y = _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(i), _mm_set_epi32(3, 2, 1, 0))), _mm_set1_ps(0.5f));
    const __m128 inf = _mm_set1_ps(__builtin_inff());
    __m128 left = inf, right = _mm_sub_ps(_mm_setzero_ps(), inf), any = _mm_setzero_ps();
    for (int k = 0; k < 3; k++) {
        __m128 lo = _mm_set1_ps(e.lo[k]), hi = _mm_set1_ps(e.hi[k]);
        // crosses: not (y < lo or y > hi or hi == lo)
        __m128 crosses = _mm_andnot_ps(_mm_or_ps(_mm_or_ps(_mm_cmplt_ps(y, lo), _mm_cmpgt_ps(y, hi)), _mm_cmpeq_ps(hi, lo)),
                                       _mm_castsi128_ps(_mm_set1_epi32(-1)));
        __m128 x = _mm_add_ps(_mm_set1_ps(e.px[k]),
                              _mm_div_ps(_mm_mul_ps(_mm_set1_ps(e.dx[k]), _mm_sub_ps(y, _mm_set1_ps(e.py[k]))), _mm_set1_ps(e.dy[k])));
        left = _mm_min_ps(left, _mm_or_ps(_mm_and_ps(crosses, x), _mm_andnot_ps(crosses, inf)));
        right = _mm_max_ps(right, _mm_or_ps(_mm_and_ps(crosses, x), _mm_andnot_ps(crosses, _mm_sub_ps(_mm_setzero_ps(), inf))));
        any = _mm_or_ps(any, crosses);
    }
    // clamp_safe(v, lo, hi) as lanes: not (v >= lo) gives lo, else minps(hi, v)
    auto clamp = [](__m128 v, float lo, float hi) {
        __m128 ge = _mm_cmpge_ps(v, _mm_set1_ps(lo));
        return _mm_or_ps(_mm_and_ps(ge, _mm_min_ps(_mm_set1_ps(hi), v)), _mm_andnot_ps(ge, _mm_set1_ps(lo)));
    };
    __m128i l = _mm_cvttps_epi32(clamp(_mm_add_ps(left, _mm_set1_ps(0.49f)), (float)x0, (float)(x1 + 1)));
    __m128i r = _mm_cvttps_epi32(clamp(_mm_sub_ps(right, _mm_set1_ps(0.49f)), (float)(x0 - 1), (float)x1));
    __m128i hit = _mm_castps_si128(any); // all ones where some edge crosses the row
    r = _mm_or_si128(_mm_and_si128(hit, r), _mm_andnot_si128(hit, _mm_set1_epi32(x0 - 1)));
    _mm_store_si128(reinterpret_cast<__m128i*>(j0), l);
    _mm_store_si128(reinterpret_cast<__m128i*>(j1), r);
}

// The lowest depth a covered pixel of a triangle can get, a little under it: each of a covered
// pixel's weights is at least -1e-5, so its depth lies within 2.1e-5 of the vertices' spread
// below the nearest vertex, plus a few roundings of the largest magnitude; the margin below is
// several times both. -inf, which rejects nothing, where a vertex depth is not a number (every
// covered pixel wins then) and wherever the depths are not finite. Four triangles as lanes.
inline __m128 nearest_depths(__m128 za, __m128 zb, __m128 zc)
{
    __m128 numbers = _mm_and_ps(_mm_cmpord_ps(za, zb), _mm_cmpord_ps(zc, zc));
    __m128 lo = _mm_min_ps(_mm_min_ps(za, zb), zc), hi = _mm_max_ps(_mm_max_ps(za, zb), zc);
    __m128 size = _mm_max_ps(_mm_sub_ps(_mm_setzero_ps(), lo), hi);
    __m128 bound = _mm_sub_ps(_mm_sub_ps(lo, _mm_mul_ps(_mm_sub_ps(hi, lo), _mm_set1_ps(1e-4f))), _mm_mul_ps(size, _mm_set1_ps(1e-6f)));
    return _mm_or_ps(_mm_and_ps(numbers, bound), _mm_andnot_ps(numbers, _mm_set1_ps(-__builtin_inff())));
}

// True when every pixel of the box x0..x1, y0..y1 already holds a depth below `nearest` (from
// nearest_depths), so the triangle wins none of them: a third of the rider's triangles lie
// behind parts drawn before them. A pixel depth that is NaN rejects nothing.
inline bool hidden_behind(float nearest, int32_t x0, int32_t x1, int32_t y0, int32_t y1)
{
    const __m128 bound = _mm_set1_ps(nearest);
    int32_t width = x1 - x0 + 1;
    const float* row = depth_buffer + y0 * render_width + x0;
    const __m128 ones = _mm_castsi128_ps(_mm_set1_epi32(-1));
    if (width <= 8) { // most boxes: one or two groups a row, their tail lanes known up front
        const __m128 past = _mm_andnot_ps(_mm_load_ps(reinterpret_cast<const float*>(TAIL_LANES[(width - 1) & 3])), ones);
        if (width <= 4) {
            for (int32_t i = y0; i <= y1; i++, row += render_width)
                if (_mm_movemask_ps(_mm_or_ps(_mm_cmplt_ps(_mm_loadu_ps(row), bound), past)) != 0xF)
                    return false;
            return true;
        }
        for (int32_t i = y0; i <= y1; i++, row += render_width) {
            __m128 nearer = _mm_and_ps(_mm_cmplt_ps(_mm_loadu_ps(row), bound),
                                       _mm_or_ps(_mm_cmplt_ps(_mm_loadu_ps(row + 4), bound), past));
            if (_mm_movemask_ps(nearer) != 0xF)
                return false;
        }
        return true;
    }
    for (int32_t i = y0; i <= y1; i++, row += render_width) {
        // lanes past x1 count as nearer; the box leaves three spare columns to the right
        int32_t j = 0;
        for (; j + 4 <= width; j += 4)
            if (_mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(row + j), bound)) != 0xF)
                return false;
        if (j < width) {
            __m128 tail = _mm_load_ps(reinterpret_cast<const float*>(TAIL_LANES[width - j - 1]));
            __m128 nearer = _mm_or_ps(_mm_cmplt_ps(_mm_loadu_ps(row + j), bound), _mm_andnot_ps(tail, _mm_castsi128_ps(_mm_set1_epi32(-1))));
            if (_mm_movemask_ps(nearer) != 0xF)
                return false;
        }
    }
    return true;
}

// small triangles test the whole box
inline bool uses_spans(int32_t x0, int32_t x1, int32_t y0, int32_t y1) { return (x1 - x0) * (y1 - y0) > 55; }

// The four-wide path of a triangle whose box x0..x1, y0..y1 is not empty, leaves three spare
// columns to the right and lies inside the marked region, whose coordinates keep the terms
// monotonic along a row, and whose colour channels pass channels_in_range. `head` holds asx,
// asy, bx, by; A, B, C the vertices' depth, red, green, blue.
inline __attribute__((always_inline)) void mark_triangle(const ScreenVertex& a, const ScreenVertex& b,
                                                         const ScreenVertex& c, uint32_t mark, int32_t x0, int32_t x1, int32_t y0,
                                                         int32_t y1, __m128 head, float gx, float gy, __m128 A,
                                                         __m128 B, __m128 C)
{
    __m128 D1 = _mm_sub_ps(B, A), D2 = _mm_sub_ps(C, A);
    record_mark(mark, head, gx, gy, A, D1, D2);
    const Wide v = {_mm_shuffle_ps(A, A, 0x00), _mm_shuffle_ps(D1, D1, 0x00), _mm_shuffle_ps(D2, D2, 0x00),
                    _mm_set1_epi16((int16_t)mark)};
    const __m128i lanes = _mm_set_epi32(3, 2, 1, 0);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 by = _mm_shuffle_ps(head, head, 0xFF), gy4 = _mm_set1_ps(gy), asy = _mm_shuffle_ps(head, head, 0x55);
    const __m128 bx = _mm_shuffle_ps(head, head, 0xAA), gx4 = _mm_set1_ps(gx), asx = _mm_shuffle_ps(head, head, 0x00);
    auto columns = [&](int32_t j) {
        return _mm_sub_ps(_mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(j), lanes)), half), asx);
    };
    const RowTerms rows = {by, gy4, asy};
    bool spans = uses_spans(x0, x1, y0, y1);
    if (!spans && x1 - x0 < 8) {
        __m128 px0 = columns(x0), px1 = columns(x0 + 4);
        narrow_box(v, _mm_mul_ps(bx, px0), _mm_mul_ps(gx4, px0), _mm_mul_ps(bx, px1), _mm_mul_ps(gx4, px1), x0, x1, y0, y1,
                   rows);
        return;
    }
    for (int32_t j = x0; j <= x1 + 4; j += 4) {
        __m128 px = columns(j);
        _mm_storeu_ps(column_beta + (j - x0), _mm_mul_ps(bx, px));
        _mm_storeu_ps(column_gamma + (j - x0), _mm_mul_ps(gx4, px));
    }
    if (!spans) {
        for (int32_t i = y0; i <= y1; i++)
            wide_row(v, rows, x0, i, x0, x1);
        return;
    }
    const Edges e = edges_of(a, b, c);
    for (int32_t i = y0; i <= y1; i += 4) {
        alignas(16) int32_t j0[4], j1[4];
        four_spans(e, x0, x1, i, j0, j1);
        for (int32_t k = 0; k < 4 && i + k <= y1; k++)
            if (j0[k] <= j1[k])
                wide_row(v, rows, x0, i + k, j0[k], j1[k]);
    }
}

// Everything after the culling test, t being the area above, for any coordinates (NaN
// included). Triangles that qualify are marked for resolve(); the rest are drawn a pixel at a
// time with their colour.
void fill_triangle(const ScreenVertex& va, const ScreenVertex& vb, const ScreenVertex& vc, uint32_t mark, float t,
                   const RiderBox& marked_region)
{
    // Local copies: the frame and depth writes below could otherwise alias the vertices.
    const ScreenVertex a = va, b = vb, c = vc;
    int32_t W = render_width;
    PixelBox box = pixel_box(a, b, c, t);
    const int32_t x0 = box.x0, x1 = box.x1, y0 = box.y0, y1 = box.y1;
    if (x1 < x0 || y1 < y0)
        return;
    float inv = 1.0f / t;
    Setup s = {};
    s.asx = a.sx;
    s.asy = a.sy;
    s.bx = (c.sy - a.sy) * inv, s.by = (a.sx - c.sx) * inv;
    s.gx = (a.sy - b.sy) * inv, s.gy = (b.sx - a.sx) * inv;
    if (x1 <= W - 4 && t == t && box.fx0 > -1e6f && box.fx1 < 1e6f && box.fy0 > -1e6f && box.fy1 < 1e6f &&
        x0 >= marked_region.min_x && x1 <= marked_region.max_x && y0 >= marked_region.min_y && y1 <= marked_region.max_y) {
        // depth, red, green, blue lie side by side in a ScreenVertex
        __m128 A = _mm_loadu_ps(&a.depth), B = _mm_loadu_ps(&b.depth), C = _mm_loadu_ps(&c.depth);
        if (channels_in_range(A, B, C)) {
            mark_triangle(a, b, c, mark, x0, x1, y0, y1, _mm_setr_ps(s.asx, s.asy, s.bx, s.by), s.gx, s.gy, A, B, C);
            return;
        }
    }
    s.ad = a.depth, s.dz1 = b.depth - a.depth, s.dz2 = c.depth - a.depth;
    s.ar = a.red, s.dr1 = b.red - a.red, s.dr2 = c.red - a.red;
    s.ag = a.green, s.dg1 = b.green - a.green, s.dg2 = c.green - a.green;
    s.ab = a.blue, s.db1 = b.blue - a.blue, s.db2 = c.blue - a.blue;
    bool spans = uses_spans(x0, x1, y0, y1);
    Edges e;
    if (spans)
        e = edges_of(a, b, c);
    for (int32_t i = y0; i <= y1; i++) {
        int32_t j0, j1;
        if (!row_columns(e, spans, x0, x1, i, j0, j1))
            continue;
        float py = (float)i + 0.5f;
        float beta_row = s.by * (py - a.sy), gamma_row = s.gy * (py - a.sy);
        bool in_region = i >= marked_region.min_y && i <= marked_region.max_y;
        scalar_run(s, j0, j1, beta_row, gamma_row, i * W, in_region ? marked_region.min_x : 1, in_region ? marked_region.max_x : 0);
    }
}

// Two coordinates of each of four vertices as lanes: xs = (p0.sx .. p3.sx), ys likewise.
inline void gather_xy(const ScreenVertex* p0, const ScreenVertex* p1, const ScreenVertex* p2, const ScreenVertex* p3,
                      __m128& xs, __m128& ys)
{
    __m128 q0 = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p0->sx)));
    __m128 q1 = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p1->sx)));
    __m128 q2 = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p2->sx)));
    __m128 q3 = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p3->sx)));
    __m128 q01 = _mm_unpacklo_ps(q0, q1), q23 = _mm_unpacklo_ps(q2, q3);
    xs = _mm_movelh_ps(q01, q23);
    ys = _mm_movehl_ps(q23, q01);
}

// Vertex `offset` bytes into screen_vertices.
inline const ScreenVertex* at_offset(uint32_t offset)
{
    return reinterpret_cast<const ScreenVertex*>(reinterpret_cast<const char*>(screen_vertices) + offset);
}

// True when vertices 0..n-1 all lie in the box's columns min_x .. max_x + 1 and rows
// min_y .. max_y + 1, with three spare columns right of the box, and have every colour
// channel in 0..255 (not NaN). Then every drawn triangle's pixel box lies inside the box,
// its coordinates and area are finite, and its channels pass channels_in_range: the marking
// takes it on its area alone. Two vertices (twelve floats) a step.
bool vertices_fit(const RiderBox& box, uint32_t n)
{
    if (box.max_x >= render_width - 3)
        return false;
    const float x0 = (float)box.min_x, y0 = (float)box.min_y, x1 = (float)box.max_x + 1.0f, y1 = (float)box.max_y + 1.0f;
    // the depth lanes are left out at the end
    const __m128 lo0 = _mm_setr_ps(x0, y0, 0.0f, 0.0f), hi0 = _mm_setr_ps(x1, y1, 0.0f, 255.0f);
    const __m128 lo1 = _mm_setr_ps(0.0f, 0.0f, x0, y0), hi1 = _mm_setr_ps(255.0f, 255.0f, x1, y1);
    const __m128 lo2 = _mm_setzero_ps(), hi2 = _mm_set1_ps(255.0f);
    const __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
    __m128 ok0 = all, ok1 = all, ok2 = all;
    const float* f = &screen_vertices[0].sx;
    uint32_t i = 0;
    for (; i + 2 <= n; i += 2, f += 12) {
        __m128 v0 = _mm_loadu_ps(f), v1 = _mm_loadu_ps(f + 4), v2 = _mm_loadu_ps(f + 8);
        ok0 = _mm_and_ps(ok0, _mm_and_ps(_mm_cmpge_ps(v0, lo0), _mm_cmple_ps(v0, hi0)));
        ok1 = _mm_and_ps(ok1, _mm_and_ps(_mm_cmpge_ps(v1, lo1), _mm_cmple_ps(v1, hi1)));
        ok2 = _mm_and_ps(ok2, _mm_and_ps(_mm_cmpge_ps(v2, lo2), _mm_cmple_ps(v2, hi2)));
    }
    __m128 ok3 = all;
    if (i < n) { // the last odd vertex: its sx, sy, depth, red, and then green, blue and two zeros
        __m128 v0 = _mm_loadu_ps(f), v1 = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(f + 4)));
        ok0 = _mm_and_ps(ok0, _mm_and_ps(_mm_cmpge_ps(v0, lo0), _mm_cmple_ps(v0, hi0)));
        ok3 = _mm_and_ps(_mm_cmpge_ps(v1, lo2), _mm_cmple_ps(v1, hi2));
    }
    return (_mm_movemask_ps(ok0) & 0xB) == 0xB && _mm_movemask_ps(ok1) == 0xF && (_mm_movemask_ps(ok2) & 0xE) == 0xE &&
           _mm_movemask_ps(ok3) == 0xF;
}

// Four bound triangles at once: culling, pixel boxes and gradients, each lane computed as
// culled(), pixel_box() and fill_triangle() compute it; then each drawn one in order. `mark`
// is the first lane's; lanes from `lanes` on are padding and are dropped. FITS: the vertices
// passed vertices_fit() for the region.
template <bool FITS>
inline __attribute__((always_inline)) void draw_four(const BoundQuad& q, uint32_t mark, uint32_t lanes, const RiderBox& region)
{
    __m128 ax, ay, bx, by, cx, cy;
    gather_xy(at_offset(q.a[0]), at_offset(q.a[1]), at_offset(q.a[2]), at_offset(q.a[3]), ax, ay);
    gather_xy(at_offset(q.b[0]), at_offset(q.b[1]), at_offset(q.b[2]), at_offset(q.b[3]), bx, by);
    gather_xy(at_offset(q.c[0]), at_offset(q.c[1]), at_offset(q.c[2]), at_offset(q.c[3]), cx, cy);
    __m128 t = _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(bx, ax), _mm_sub_ps(cy, ay)), _mm_mul_ps(_mm_sub_ps(cx, ax), _mm_sub_ps(by, ay)));
    // not (t > -0.006), or double-sided with t >= 0.006: a NaN area is drawn, as culled() has it
    __m128 drawn = _mm_or_ps(_mm_cmpngt_ps(t, _mm_set1_ps(-0.006f)),
                             _mm_and_ps(_mm_cmpge_ps(t, _mm_set1_ps(0.006f)),
                                        _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(q.sided)))));
    int draw_bits = _mm_movemask_ps(drawn) & ((1 << lanes) - 1);
    if (!draw_bits)
        return;
    const __m128 half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps();
    __m128 fx0 = _mm_add_ps(_mm_min_ps(_mm_min_ps(ax, bx), cx), half);
    __m128 fx1 = _mm_sub_ps(_mm_max_ps(_mm_max_ps(ax, bx), cx), half);
    __m128 fy0 = _mm_add_ps(_mm_min_ps(_mm_min_ps(ay, by), cy), half);
    __m128 fy1 = _mm_sub_ps(_mm_max_ps(_mm_max_ps(ay, by), cy), half);
    __m128i ix0 = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(fx0, zero), _mm_set1_ps((float)render_width)));
    __m128i ix1 = _mm_cvttps_epi32(_mm_min_ps(fx1, _mm_set1_ps((float)(render_width - 1))));
    __m128i iy0 = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(fy0, zero), _mm_set1_ps((float)render_height)));
    __m128i iy1 = _mm_cvttps_epi32(_mm_min_ps(fy1, _mm_set1_ps((float)(render_height - 1))));
    // With a number for t the one-at-a-time box is the same, so an empty one is skipped here.
    __m128 ordered = _mm_cmpord_ps(t, t);
    __m128i empty = _mm_or_si128(_mm_cmplt_epi32(ix1, ix0), _mm_cmplt_epi32(iy1, iy0));
    int skip_bits = _mm_movemask_ps(_mm_and_ps(ordered, _mm_castsi128_ps(empty)));
    draw_bits &= ~skip_bits;
    if (!draw_bits)
        return;
    int wide_bits = 0xF;
    if (!FITS) {
        const __m128 far_off = _mm_set1_ps(1e6f), near_off = _mm_set1_ps(-1e6f);
        __m128 in_range = _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(fx0, near_off), _mm_cmplt_ps(fx1, far_off)),
                                     _mm_and_ps(_mm_cmpgt_ps(fy0, near_off), _mm_cmplt_ps(fy1, far_off)));
        __m128i inside = _mm_and_si128(
            _mm_andnot_si128(_mm_cmplt_epi32(ix0, _mm_set1_epi32(region.min_x)), _mm_cmplt_epi32(ix1, _mm_set1_epi32(region.max_x + 1))),
            _mm_andnot_si128(_mm_cmplt_epi32(iy0, _mm_set1_epi32(region.min_y)), _mm_cmplt_epi32(iy1, _mm_set1_epi32(region.max_y + 1))));
        __m128i spare = _mm_cmplt_epi32(ix1, _mm_set1_epi32(render_width - 3));
        __m128 wide = _mm_and_ps(_mm_and_ps(ordered, in_range), _mm_castsi128_ps(_mm_and_si128(inside, spare)));
        wide_bits = _mm_movemask_ps(wide);
    }
    __m128 inv = _mm_div_ps(_mm_set1_ps(1.0f), t);
    __m128 gbx = _mm_mul_ps(_mm_sub_ps(cy, ay), inv), gby = _mm_mul_ps(_mm_sub_ps(ax, cx), inv);
    alignas(16) float ts[4], ggx[4], ggy[4], nearest[4];
    auto depths = [](const uint32_t* corner) {
        return _mm_setr_ps(at_offset(corner[0])->depth, at_offset(corner[1])->depth, at_offset(corner[2])->depth,
                           at_offset(corner[3])->depth);
    };
    _mm_store_ps(nearest, nearest_depths(depths(q.a), depths(q.b), depths(q.c)));
    alignas(16) int32_t x0[4], x1[4], y0[4], y1[4];
    _mm_store_ps(ts, t);
    _mm_store_ps(ggx, _mm_mul_ps(_mm_sub_ps(ay, by), inv));
    _mm_store_ps(ggy, _mm_mul_ps(_mm_sub_ps(bx, ax), inv));
    _mm_store_si128(reinterpret_cast<__m128i*>(x0), ix0);
    _mm_store_si128(reinterpret_cast<__m128i*>(x1), ix1);
    _mm_store_si128(reinterpret_cast<__m128i*>(y0), iy0);
    _mm_store_si128(reinterpret_cast<__m128i*>(y1), iy1);
    // per lane: asx, asy, bx, by
    __m128 h0 = ax, h1 = ay, h2 = gbx, h3 = gby;
    _MM_TRANSPOSE4_PS(h0, h1, h2, h3);
    const __m128 head[4] = {h0, h1, h2, h3};
    while (draw_bits) {
        int l = __builtin_ctz((unsigned)draw_bits);
        draw_bits &= draw_bits - 1;
        const ScreenVertex &a = *at_offset(q.a[l]), &b = *at_offset(q.b[l]), &c = *at_offset(q.c[l]);
        if (wide_bits >> l & 1) {
            // every pixel it covers would lose, on either path
            if (hidden_behind(nearest[l], x0[l], x1[l], y0[l], y1[l]))
                continue;
            __m128 A = _mm_loadu_ps(&a.depth), B = _mm_loadu_ps(&b.depth), C = _mm_loadu_ps(&c.depth);
            if (FITS || channels_in_range(A, B, C)) {
                mark_triangle(a, b, c, mark + l, x0[l], x1[l], y0[l], y1[l], head[l], ggx[l], ggy[l], A, B, C);
                continue;
            }
        }
        fill_triangle(a, b, c, mark + l, ts[l], region);
    }
}

// Pixel (j, i) in the colour of marked triangle k, by the expressions of the other paths; its
// channels are known to pack into bytes without saturating.
inline void resolve_pixel(int32_t i, int32_t j, uint16_t k)
{
    const MarkRecord& r = mark_records[k];
    alignas(16) float h[4];
    _mm_store_ps(h, r.head);
    float px = (float)j + 0.5f - h[0], dy = (float)i + 0.5f - h[1];
    float beta = h[2] * px + h[3] * dy;
    float gamma = _mm_cvtss_f32(r.base) * px + _mm_cvtss_f32(r.to_b) * dy;
    __m128 c = _mm_add_ps(_mm_add_ps(r.base, _mm_mul_ps(r.to_b, _mm_set1_ps(beta))), _mm_mul_ps(r.to_c, _mm_set1_ps(gamma)));
    __m128i ch = _mm_cvttps_epi32(c);
    ch = _mm_packus_epi16(_mm_packs_epi32(ch, ch), ch); // bytes: depth lane (dropped), red, green, blue
    int32_t at = i * render_width + j;
    frame_buffer[at] = 0xFF000000u | (uint32_t)_mm_cvtsi128_si32(ch) >> 8;
}

// Depth lane, red, green, blue of lane L's pixel, whose weights are lane L of beta and gamma,
// from its triangle's record, truncated.
template <int L>
inline __m128i lane_channels(const MarkRecord& r, __m128 beta, __m128 gamma)
{
    __m128 b = _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(beta), L * 0x55));
    __m128 g = _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(gamma), L * 0x55));
    return _mm_cvttps_epi32(_mm_add_ps(_mm_add_ps(r.base, _mm_mul_ps(r.to_b, b)), _mm_mul_ps(r.to_c, g)));
}

// Pixels j..j+3 of row i (all inside the region) in the colours of the triangles in the low four
// lanes of mark4, the lanes of `bits`, each lane with the expressions of the pixel-at-a-time path; unmarked lanes stay.
void resolve_four(int32_t i, int32_t j, __m128i mark4, int bits)
{
    const MarkRecord& r0 = mark_records[_mm_extract_epi16(mark4, 0)];
    const MarkRecord& r1 = mark_records[_mm_extract_epi16(mark4, 1)];
    const MarkRecord& r2 = mark_records[_mm_extract_epi16(mark4, 2)];
    const MarkRecord& r3 = mark_records[_mm_extract_epi16(mark4, 3)];
    __m128 asx = r0.head, asy = r1.head, bx = r2.head, by = r3.head;
    _MM_TRANSPOSE4_PS(asx, asy, bx, by);
    const __m128 gx = _mm_movelh_ps(_mm_unpacklo_ps(r0.base, r1.base), _mm_unpacklo_ps(r2.base, r3.base));
    const __m128 gy = _mm_movelh_ps(_mm_unpacklo_ps(r0.to_b, r1.to_b), _mm_unpacklo_ps(r2.to_b, r3.to_b));
    const __m128 half = _mm_set1_ps(0.5f);
    __m128 px = _mm_sub_ps(_mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(j), _mm_set_epi32(3, 2, 1, 0))), half), asx);
    __m128 dy = _mm_sub_ps(_mm_set1_ps((float)i + 0.5f), asy);
    __m128 beta = _mm_add_ps(_mm_mul_ps(bx, px), _mm_mul_ps(by, dy));
    __m128 gamma = _mm_add_ps(_mm_mul_ps(gx, px), _mm_mul_ps(gy, dy));
    // Each pixel's channels from its own triangle's terms, as resolve_pixel() has them: no
    // transposes, and the four pack into bytes together.
    __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(lane_channels<0>(r0, beta, gamma), lane_channels<1>(r1, beta, gamma)),
                                     _mm_packs_epi32(lane_channels<2>(r2, beta, gamma), lane_channels<3>(r3, beta, gamma)));
    __m128i rgb = _mm_or_si128(_mm_srli_epi32(bytes, 8), _mm_set1_epi32((int32_t)0xFF000000u));
    int32_t at = i * render_width + j;
    __m128i keep = _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(bits), _mm_set_epi32(8, 4, 2, 1)), _mm_setzero_si128());
    __m128i* pixels = reinterpret_cast<__m128i*>(frame_buffer + at);
    __m128i old = _mm_loadu_si128(pixels);
    _mm_storeu_si128(pixels, _mm_or_si128(_mm_andnot_si128(keep, rgb), _mm_and_si128(keep, old)));
}

// Pixels j..j+3 of row i, all won last by marked triangle k: resolve_four with the one record
// spread over the lanes instead of four gathered.
void resolve_uniform(int32_t i, int32_t j, uint16_t k)
{
    const MarkRecord& r = mark_records[k];
    const __m128 h = r.head;
    const __m128 half = _mm_set1_ps(0.5f);
    __m128 px = _mm_sub_ps(_mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(j), _mm_set_epi32(3, 2, 1, 0))), half),
                           _mm_shuffle_ps(h, h, 0x00));
    __m128 dy = _mm_sub_ps(_mm_set1_ps((float)i + 0.5f), _mm_shuffle_ps(h, h, 0x55));
    __m128 beta = _mm_add_ps(_mm_mul_ps(_mm_shuffle_ps(h, h, 0xAA), px), _mm_mul_ps(_mm_shuffle_ps(h, h, 0xFF), dy));
    const __m128 b = r.base, e = r.to_b, c = r.to_c;
    __m128 gamma = _mm_add_ps(_mm_mul_ps(_mm_shuffle_ps(b, b, 0x00), px), _mm_mul_ps(_mm_shuffle_ps(e, e, 0x00), dy));
    __m128i R = _mm_cvttps_epi32(_mm_add_ps(_mm_add_ps(_mm_shuffle_ps(b, b, 0x55), _mm_mul_ps(_mm_shuffle_ps(e, e, 0x55), beta)),
                                            _mm_mul_ps(_mm_shuffle_ps(c, c, 0x55), gamma)));
    __m128i G = _mm_cvttps_epi32(_mm_add_ps(_mm_add_ps(_mm_shuffle_ps(b, b, 0xAA), _mm_mul_ps(_mm_shuffle_ps(e, e, 0xAA), beta)),
                                            _mm_mul_ps(_mm_shuffle_ps(c, c, 0xAA), gamma)));
    __m128i B = _mm_cvttps_epi32(_mm_add_ps(_mm_add_ps(_mm_shuffle_ps(b, b, 0xFF), _mm_mul_ps(_mm_shuffle_ps(e, e, 0xFF), beta)),
                                            _mm_mul_ps(_mm_shuffle_ps(c, c, 0xFF), gamma)));
    __m128i rgb = _mm_or_si128(_mm_or_si128(_mm_set1_epi32((int32_t)0xFF000000u), R), _mm_or_si128(_mm_slli_epi32(G, 8), _mm_slli_epi32(B, 16)));
    int32_t at = i * render_width + j;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(frame_buffer + at), rgb);
}

// Pixels j..j+3 of row i, of which some triangle won at least one: the marked ones coloured,
// their marks put back to NO_TRIANGLE.
inline void resolve_group(int32_t i, int32_t j, uint16_t* marks, __m128i mark4)
{
    const __m128i none = _mm_set1_epi16((int16_t)NO_TRIANGLE), scalar = _mm_set1_epi16((int16_t)SCALAR_WON);
    // one bit per pixel to colour
    __m128i skip = _mm_or_si128(_mm_cmpeq_epi16(mark4, none), _mm_cmpeq_epi16(mark4, scalar));
    int bits = ~_mm_movemask_ps(_mm_castsi128_ps(_mm_unpacklo_epi16(skip, skip))) & 0xF;
    if (bits == 0xF && _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_shufflelo_epi16(mark4, 0), mark4)) == 0xFFFF)
        resolve_uniform(i, j, marks[j]);
    else if (bits) {
        // the lanes not to colour borrow a marked lane's triangle, without a branch per lane
        __m128i first = _mm_set1_epi16((int16_t)marks[j + __builtin_ctz((unsigned)bits)]);
        resolve_four(i, j, _mm_or_si128(_mm_and_si128(skip, first), _mm_andnot_si128(skip, mark4)), bits);
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(marks + j), none);
}

// Colours the pixels of row i of the region that a marked triangle won last, and sets the mask
// of every pixel some triangle won; CLEARS: the mask of the others is cleared, else kept.
// Eight pixels at a time, since most of the box is not the rider.
template <bool CLEARS>
void resolve_row(const RiderBox& region, int32_t i)
{
    const __m128i none = _mm_set1_epi16((int16_t)NO_TRIANGLE);
    uint16_t* marks = pixel_triangle + i * render_width;
    uint8_t* mask = rider_mask + i * render_width;
    int32_t j = region.min_x;
    for (; j + 8 <= region.max_x + 1; j += 8) {
        __m128i mark8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(marks + j));
        __m128i is_none = _mm_packs_epi16(_mm_cmpeq_epi16(mark8, none), _mm_setzero_si128());
        // a byte of 1 per won pixel
        __m128i won = _mm_andnot_si128(is_none, _mm_set1_epi8(1));
        if (CLEARS)
            _mm_storel_epi64(reinterpret_cast<__m128i*>(mask + j), won);
        else
            _mm_storel_epi64(reinterpret_cast<__m128i*>(mask + j),
                             _mm_or_si128(won, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + j))));
        int groups = ~_mm_movemask_epi8(is_none); // a bit per won pixel
        if (groups & 0x0F)
            resolve_group(i, j, marks, mark8);
        if (groups & 0xF0)
            resolve_group(i, j + 4, marks, _mm_srli_si128(mark8, 8));
    }
    if (j + 4 <= region.max_x + 1) {
        __m128i mark4 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(marks + j)); // upper lanes zero
        __m128i is_none = _mm_cmpeq_epi16(mark4, none);
        uint32_t won = (uint32_t)_mm_cvtsi128_si32(_mm_andnot_si128(_mm_packs_epi16(is_none, is_none), _mm_set1_epi8(1)));
        if (!CLEARS) {
            uint32_t old;
            memcpy(&old, mask + j, 4);
            won |= old;
        }
        memcpy(mask + j, &won, 4);
        if (_mm_movemask_epi8(is_none) != 0xFFFF)
            resolve_group(i, j, marks, mark4);
        j += 4;
    }
    for (; j <= region.max_x; j++) {
        if (marks[j] == NO_TRIANGLE) {
            if (CLEARS)
                mask[j] = 0;
            continue;
        }
        if (marks[j] != SCALAR_WON)
            resolve_pixel(i, j, marks[j]);
        mask[j] = 1;
        marks[j] = NO_TRIANGLE;
    }
}

// One triangle's region: the mask outside its pixels is kept.
void resolve(const RiderBox& region)
{
    for (int32_t i = region.min_y; i <= region.max_y; i++)
        resolve_row<false>(region, i);
}

// The whole box, each row smoothed as soon as the row below it has its colours and mask, while
// the three rows are still in the cache.
void resolve_and_smooth(const RiderBox& box)
{
    int32_t first = box.min_y + 1 > 1 ? box.min_y + 1 : 1;
    int32_t row_end = box.max_y < render_height - 1 ? box.max_y : render_height - 1;
    for (int32_t i = box.min_y; i <= box.max_y; i++) {
        resolve_row<true>(box, i);
        if (i - 1 >= first && i - 1 < row_end)
            smooth_row(box, i - 1);
    }
}

} // namespace

void raster_triangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, bool double_sided)
{
    float t;
    if (culled(a, b, c, double_sided, t))
        return;
    PixelBox box = pixel_box(a, b, c, t);
    if (box.x1 < box.x0 || box.y1 < box.y0)
        return;
    RiderBox region = {box.x0, box.y0, box.x1, box.y1};
    fill_triangle(a, b, c, FIRST_MARK, t, region);
    resolve(region);
}

void draw_rider_triangles()
{
    uint32_t n = rider_vertex_count(), tc = rider_triangle_count();
    if (n < 1 || n > RIDER_MAX_VERTICES || tc > RIDER_MAX_TRIANGLES)
        return;
    bind_mesh_vertices();
    RiderBox& box = rider_bbox;
    box.min_x = clampi(box.min_x, render_width - 1);
    box.max_x = clampi(box.max_x, render_width - 1);
    box.min_y = clampi(box.min_y, render_height - 1);
    box.max_y = clampi(box.max_y, render_height - 1);

    if (vertices_fit(box, n)) {
        for (uint32_t k = 0; k < bound_triangle_count; k += 4)
            draw_four<true>(bound_quads[k / 4], k + FIRST_MARK, bound_triangle_count - k < 4 ? bound_triangle_count - k : 4, box);
    } else {
        for (uint32_t k = 0; k < bound_triangle_count; k += 4)
            draw_four<false>(bound_quads[k / 4], k + FIRST_MARK, bound_triangle_count - k < 4 ? bound_triangle_count - k : 4, box);
    }
    resolve_and_smooth(box);
}
