// The rider's triangle pass: Gouraud triangles with a depth test into the frame, then a
// softening of the outline against what lies behind it. Owns rider_mask.
#include <emmintrin.h>

#include <cstring>

#include "body/body.h"

uint8_t rider_mask[MAX_RENDER_PIXELS];

namespace {

float min3(float a, float b, float c) { return a < b ? (a < c ? a : c) : (b < c ? b : c); }
float max3(float a, float b, float c) { return a > b ? (a > c ? a : c) : (b > c ? b : c); }
// min with the limit first, then max with 0
int32_t clampi(int32_t v, int32_t hi) { return v > hi ? hi : (v < 0 ? 0 : v); }

// One triangle's interpolation terms. Every pixel evaluates the same expressions whether it
// goes through the four-wide path or the scalar one, so both give the same bits.
struct Setup {
    float asx, asy;
    float bx, by, gx, gy; // d(beta)/dx, d(beta)/dy, d(gamma)/dx, d(gamma)/dy
    float ad, dz1, dz2;
    float ar, dr1, dr2;
    float ag, dg1, dg2;
    float ab, db1, db2;
};

// Columns j..j1 of one row, a pixel at a time.
void scalar_run(const Setup& s, int32_t j, int32_t j1, float beta_row, float gamma_row, uint32_t* pixels, float* depths,
                uint8_t* mask)
{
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
        mask[j] = 1;
        depths[j] = z;
        uint32_t R = (uint32_t)(int32_t)(s.ar + s.dr1 * beta + s.dr2 * gamma);
        uint32_t G = (uint32_t)(int32_t)(s.ag + s.dg1 * beta + s.dg2 * gamma);
        uint32_t B = (uint32_t)(int32_t)(s.ab + s.db1 * beta + s.db2 * gamma);
        pixels[j] = 0xFF000000u | B << 16 | G << 8 | R;
    }
}

// Four neighbouring pixels of a row at once. Without the far-edge stop of scalar_run: it only
// skips pixels that fail the coverage test anyway, since each term is monotonic along the row
// while the coordinates stay finite and far from overflow.
struct Wide {
    __m128 ad, dz1, dz2, ar, dr1, dr2, ag, dg1, dg2, ab, db1, db2;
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

// Mask bytes of a group: set to 1 where the lane won, the other bytes kept.
constexpr uint32_t lane_bytes(uint32_t bits, uint32_t byte)
{
    return (bits & 1 ? byte : 0u) | (bits & 2 ? byte << 8 : 0u) | (bits & 4 ? byte << 16 : 0u) | (bits & 8 ? byte << 24 : 0u);
}
struct MaskBytes {
    uint32_t set, keep;
};
constexpr MaskBytes MASK_BYTES[16] = {
    {lane_bytes(0, 1), ~lane_bytes(0, 0xFF)},   {lane_bytes(1, 1), ~lane_bytes(1, 0xFF)},
    {lane_bytes(2, 1), ~lane_bytes(2, 0xFF)},   {lane_bytes(3, 1), ~lane_bytes(3, 0xFF)},
    {lane_bytes(4, 1), ~lane_bytes(4, 0xFF)},   {lane_bytes(5, 1), ~lane_bytes(5, 0xFF)},
    {lane_bytes(6, 1), ~lane_bytes(6, 0xFF)},   {lane_bytes(7, 1), ~lane_bytes(7, 0xFF)},
    {lane_bytes(8, 1), ~lane_bytes(8, 0xFF)},   {lane_bytes(9, 1), ~lane_bytes(9, 0xFF)},
    {lane_bytes(10, 1), ~lane_bytes(10, 0xFF)}, {lane_bytes(11, 1), ~lane_bytes(11, 0xFF)},
    {lane_bytes(12, 1), ~lane_bytes(12, 0xFF)}, {lane_bytes(13, 1), ~lane_bytes(13, 0xFF)},
    {lane_bytes(14, 1), ~lane_bytes(14, 0xFF)}, {lane_bytes(15, 1), ~lane_bytes(15, 0xFF)},
};

// Pixels j..j+3 of a row where `valid` marks the lanes inside the run; cb and cg are the
// columns' terms of those pixels, brow and grow the row's.
inline __attribute__((always_inline)) void wide_group(const Wide& v, __m128 valid, __m128 cb, __m128 cg, __m128 brow,
                                                      __m128 grow, uint32_t* pixels, float* depths, uint8_t* mask)
{
    const __m128 lo = _mm_set1_ps(-1e-5f), hi = _mm_set1_ps(1.00001f);
    __m128 beta = _mm_add_ps(cb, brow);
    __m128 gamma = _mm_add_ps(cg, grow);
    __m128 out = _mm_or_ps(_mm_or_ps(_mm_cmplt_ps(beta, lo), _mm_cmplt_ps(gamma, lo)),
                           _mm_cmplt_ps(hi, _mm_add_ps(beta, gamma)));
    __m128 in = _mm_andnot_ps(out, valid);
    // No early exit for groups that miss or lose: covered and won lanes are too mixed for the
    // branch predictor, and the masked stores below write the other lanes back unchanged.
    __m128 z = _mm_add_ps(_mm_add_ps(v.ad, _mm_mul_ps(v.dz1, beta)), _mm_mul_ps(v.dz2, gamma));
    __m128 d = _mm_loadu_ps(depths);
    __m128 win = _mm_andnot_ps(_mm_cmplt_ps(d, z), in); // equal depth: the rider wins
    int bits = _mm_movemask_ps(win);
    _mm_storeu_ps(depths, _mm_or_ps(_mm_and_ps(win, z), _mm_andnot_ps(win, d)));
    __m128i R = _mm_cvttps_epi32(_mm_add_ps(_mm_add_ps(v.ar, _mm_mul_ps(v.dr1, beta)), _mm_mul_ps(v.dr2, gamma)));
    __m128i G = _mm_cvttps_epi32(_mm_add_ps(_mm_add_ps(v.ag, _mm_mul_ps(v.dg1, beta)), _mm_mul_ps(v.dg2, gamma)));
    __m128i B = _mm_cvttps_epi32(_mm_add_ps(_mm_add_ps(v.ab, _mm_mul_ps(v.db1, beta)), _mm_mul_ps(v.db2, gamma)));
    __m128i rgb = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(B, 16), _mm_slli_epi32(G, 8)), R);
    rgb = _mm_or_si128(rgb, _mm_set1_epi32((int32_t)0xFF000000u));
    __m128i w = _mm_castps_si128(win);
    __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), _mm_or_si128(_mm_and_si128(w, rgb), _mm_andnot_si128(w, old)));
    uint32_t m;
    memcpy(&m, mask, 4);
    m = (m & MASK_BYTES[bits].keep) | MASK_BYTES[bits].set;
    memcpy(mask, &m, 4);
}

// by * dy and gy * dy of the box's rows.
float row_beta[MAX_RENDER_HEIGHT + 8];
float row_gamma[MAX_RENDER_HEIGHT + 8];

// Columns j0..j1 of row i (the box's row k), four at a time; lanes past j1 are loaded and
// stored back unchanged, so the caller keeps j1 + 3 inside the row.
void wide_row(const Wide& v, int32_t x0, int32_t i, int32_t k, int32_t j0, int32_t j1)
{
    int32_t W = render_width;
    __m128 brow = _mm_load1_ps(row_beta + k), grow = _mm_load1_ps(row_gamma + k);
    uint32_t* pixels = frame_buffer + i * W;
    float* depths = depth_buffer + i * W;
    uint8_t* mask = rider_mask + i * W;
    const __m128 all = _mm_load_ps(reinterpret_cast<const float*>(TAIL_LANES[3]));
    int32_t j = j0;
    for (; j + 3 <= j1; j += 4)
        wide_group(v, all, _mm_loadu_ps(column_beta + (j - x0)), _mm_loadu_ps(column_gamma + (j - x0)), brow, grow,
                   pixels + j, depths + j, mask + j);
    if (j <= j1) {
        const __m128 tail = _mm_load_ps(reinterpret_cast<const float*>(TAIL_LANES[j1 - j]));
        wide_group(v, tail, _mm_loadu_ps(column_beta + (j - x0)), _mm_loadu_ps(column_gamma + (j - x0)), brow, grow,
                   pixels + j, depths + j, mask + j);
    }
}

// A box at most eight columns wide with every row over the whole box: the column terms of its
// two groups stay in registers and a row costs two loads besides its pixels.
template <bool TWO_GROUPS>
void narrow_rows(const Wide& v, __m128 cb0, __m128 cg0, __m128 cb1, __m128 cg1, __m128 valid0, __m128 valid1,
                 int32_t x0, int32_t y0, int32_t y1)
{
    int32_t W = render_width;
    uint32_t* pixels = frame_buffer + y0 * W + x0;
    float* depths = depth_buffer + y0 * W + x0;
    uint8_t* mask = rider_mask + y0 * W + x0;
    for (int32_t k = 0; k <= y1 - y0; k++) {
        __m128 brow = _mm_load1_ps(row_beta + k), grow = _mm_load1_ps(row_gamma + k);
        wide_group(v, valid0, cb0, cg0, brow, grow, pixels, depths, mask);
        if (TWO_GROUPS)
            wide_group(v, valid1, cb1, cg1, brow, grow, pixels + 4, depths + 4, mask + 4);
        pixels += W;
        depths += W;
        mask += W;
    }
}

void narrow_box(const Wide& v, __m128 cb0, __m128 cg0, __m128 cb1, __m128 cg1, int32_t x0, int32_t x1, int32_t y0,
                int32_t y1)
{
    int32_t width = x1 - x0 + 1;
    const __m128 valid0 = _mm_load_ps(reinterpret_cast<const float*>(TAIL_LANES[width < 4 ? width - 1 : 3]));
    const __m128 valid1 = _mm_load_ps(reinterpret_cast<const float*>(TAIL_LANES[width > 4 ? width - 5 : 0]));
    if (width > 4)
        narrow_rows<true>(v, cb0, cg0, cb1, cg1, valid0, valid1, x0, y0, y1);
    else
        narrow_rows<false>(v, cb0, cg0, cb1, cg1, valid0, valid1, x0, y0, y1);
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

// In place, left to right and top down: a pixel may blend with a neighbour smoothed just before.
// Inside the box the mask holds only 0 and 1, so sixteen pixels at a time show which are outline.
void smooth_silhouette(const RiderBox& box)
{
    int32_t w = render_width;
    int32_t row_end = box.max_y < render_height - 1 ? box.max_y : render_height - 1;
    int32_t col_end = box.max_x < render_width - 1 ? box.max_x : render_width - 1;
    int32_t col_start = box.min_x + 1 > 1 ? box.min_x + 1 : 1;
    for (int32_t i = box.min_y + 1 > 1 ? box.min_y + 1 : 1; i < row_end; i++) {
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
}

// True when the triangle is not drawn: seen from behind (unless double-sided) or nearly
// degenerate. t is twice its signed screen area.
inline bool culled(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, bool double_sided, float& t)
{
    t = (b.sx - a.sx) * (c.sy - a.sy) - (c.sx - a.sx) * (b.sy - a.sy);
    return t > -0.006f && !(double_sided && t >= 0.006f);
}

// Everything after the culling test, t being the area above.
void fill_triangle(const ScreenVertex& va, const ScreenVertex& vb, const ScreenVertex& vc, float t)
{
    // Local copies: the frame and depth writes below could otherwise alias the vertices.
    const ScreenVertex a = va, b = vb, c = vc;
    int32_t W = render_width, H = render_height;
    float fx0, fx1, fy0, fy1;
    if (t == t) {
        // No coordinate is NaN, so minss and maxss find the same extremes without branching.
        __m128 ax = _mm_set_ss(a.sx), bx = _mm_set_ss(b.sx), cx = _mm_set_ss(c.sx);
        __m128 ay = _mm_set_ss(a.sy), by = _mm_set_ss(b.sy), cy = _mm_set_ss(c.sy);
        fx0 = _mm_cvtss_f32(_mm_min_ss(_mm_min_ss(ax, bx), cx)) + 0.5f;
        fx1 = _mm_cvtss_f32(_mm_max_ss(_mm_max_ss(ax, bx), cx)) - 0.5f;
        fy0 = _mm_cvtss_f32(_mm_min_ss(_mm_min_ss(ay, by), cy)) + 0.5f;
        fy1 = _mm_cvtss_f32(_mm_max_ss(_mm_max_ss(ay, by), cy)) - 0.5f;
    } else {
        fx0 = min3(a.sx, b.sx, c.sx) + 0.5f, fx1 = max3(a.sx, b.sx, c.sx) - 0.5f;
        fy0 = min3(a.sy, b.sy, c.sy) + 0.5f, fy1 = max3(a.sy, b.sy, c.sy) - 0.5f;
    }
    // maxss(v, 0) is v > 0 ? v : 0 and minss(v, hi) is v < hi ? v : hi, NaN included.
    const __m128 zero = _mm_setzero_ps();
    int32_t x0 = _mm_cvttss_si32(_mm_max_ss(_mm_set_ss(fx0), zero));
    int32_t x1 = _mm_cvttss_si32(_mm_min_ss(_mm_set_ss(fx1), _mm_set_ss((float)(W - 1))));
    int32_t y0 = _mm_cvttss_si32(_mm_max_ss(_mm_set_ss(fy0), zero));
    int32_t y1 = _mm_cvttss_si32(_mm_min_ss(_mm_set_ss(fy1), _mm_set_ss((float)(H - 1))));
    if (x1 < x0 || y1 < y0)
        return;
    bool spans = (x1 - x0) * (y1 - y0) > 55; // small triangles test the whole box
    float inv = 1.0f / t;
    Setup s = {};
    s.asx = a.sx;
    s.asy = a.sy;
    s.bx = (c.sy - a.sy) * inv, s.by = (a.sx - c.sx) * inv;
    s.gx = (a.sy - b.sy) * inv, s.gy = (b.sx - a.sx) * inv;
    // Four-wide needs three spare columns to the right and coordinates that keep the terms
    // monotonic; anything else takes the pixel-at-a-time path.
    bool wide = x1 <= W - 4 && t == t && fx0 > -1e6f && fx1 < 1e6f && fy0 > -1e6f && fy1 < 1e6f;
    Wide v;
    if (!wide) {
        s.ad = a.depth, s.dz1 = b.depth - a.depth, s.dz2 = c.depth - a.depth;
        s.ar = a.red, s.dr1 = b.red - a.red, s.dr2 = c.red - a.red;
        s.ag = a.green, s.dg1 = b.green - a.green, s.dg2 = c.green - a.green;
        s.ab = a.blue, s.db1 = b.blue - a.blue, s.db2 = c.blue - a.blue;
    } else {
        // depth, red, green, blue lie side by side in a ScreenVertex
        __m128 A = _mm_loadu_ps(&a.depth), B = _mm_loadu_ps(&b.depth), C = _mm_loadu_ps(&c.depth);
        __m128 D1 = _mm_sub_ps(B, A), D2 = _mm_sub_ps(C, A);
        v = {_mm_shuffle_ps(A, A, 0x00), _mm_shuffle_ps(D1, D1, 0x00), _mm_shuffle_ps(D2, D2, 0x00),
             _mm_shuffle_ps(A, A, 0x55), _mm_shuffle_ps(D1, D1, 0x55), _mm_shuffle_ps(D2, D2, 0x55),
             _mm_shuffle_ps(A, A, 0xAA), _mm_shuffle_ps(D1, D1, 0xAA), _mm_shuffle_ps(D2, D2, 0xAA),
             _mm_shuffle_ps(A, A, 0xFF), _mm_shuffle_ps(D1, D1, 0xFF), _mm_shuffle_ps(D2, D2, 0xFF)};
        const __m128i lanes = _mm_set_epi32(3, 2, 1, 0);
        const __m128 half = _mm_set1_ps(0.5f);
        const __m128 by = _mm_set1_ps(s.by), gy = _mm_set1_ps(s.gy), asy = _mm_set1_ps(s.asy);
        for (int32_t i = y0; i <= y1; i += 4) {
            __m128 dy = _mm_sub_ps(_mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(i), lanes)), half), asy);
            _mm_storeu_ps(row_beta + (i - y0), _mm_mul_ps(by, dy));
            _mm_storeu_ps(row_gamma + (i - y0), _mm_mul_ps(gy, dy));
        }
        const __m128 bx = _mm_set1_ps(s.bx), gx = _mm_set1_ps(s.gx), asx = _mm_set1_ps(s.asx);
        auto columns = [&](int32_t j) {
            return _mm_sub_ps(_mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(j), lanes)), half), asx);
        };
        if (!spans && x1 - x0 < 8) {
            __m128 px0 = columns(x0), px1 = columns(x0 + 4);
            narrow_box(v, _mm_mul_ps(bx, px0), _mm_mul_ps(gx, px0), _mm_mul_ps(bx, px1), _mm_mul_ps(gx, px1), x0, x1, y0, y1);
            return;
        }
        for (int32_t j = x0; j <= x1 + 4; j += 4) {
            __m128 px = columns(j);
            _mm_storeu_ps(column_beta + (j - x0), _mm_mul_ps(bx, px));
            _mm_storeu_ps(column_gamma + (j - x0), _mm_mul_ps(gx, px));
        }
    }
    Edges e;
    if (spans)
        e = edges_of(a, b, c);
    for (int32_t i = y0; i <= y1; i++) {
        float py = (float)i + 0.5f;
        int32_t j0 = x0, j1 = x1;
        if (spans) {
            float left = 0.0f, right = 0.0f;
            if (!row_span(e, py, left, right))
                continue;
            int32_t l = (int32_t)(left + 0.49f), r = (int32_t)(right - 0.49f);
            j0 = l > x0 ? l : x0;
            j1 = r < x1 ? r : x1;
        }
        if (wide) {
            wide_row(v, x0, i, i - y0, j0, j1);
        } else {
            float beta_row = s.by * (py - a.sy), gamma_row = s.gy * (py - a.sy);
            scalar_run(s, j0, j1, beta_row, gamma_row, frame_buffer + i * W, depth_buffer + i * W, rider_mask + i * W);
        }
    }
}

} // namespace

void raster_triangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, bool double_sided)
{
    float t;
    if (!culled(a, b, c, double_sided, t))
        fill_triangle(a, b, c, t);
}

void draw_rider_triangles()
{
    uint32_t n = rider_vertex_count(), tc = rider_triangle_count();
    if (n < 1 || n > RIDER_MAX_VERTICES || tc > RIDER_MAX_TRIANGLES)
        return;
    RiderBox& box = rider_bbox;
    box.min_x = clampi(box.min_x, render_width - 1);
    box.max_x = clampi(box.max_x, render_width - 1);
    box.min_y = clampi(box.min_y, render_height - 1);
    box.max_y = clampi(box.max_y, render_height - 1);
    if (box.max_y >= box.min_y && box.max_x >= box.min_x)
        for (int32_t i = box.min_y; i <= box.max_y; i++)
            memset(rider_mask + i * render_width + box.min_x, 0, (size_t)(box.max_x - box.min_x + 1));

    const MeshVertex* verts = rider_vertices();
    const MeshTriangle* tris = rider_triangles();
    for (uint32_t k = 0; k < tc; k++) {
        const uint32_t* ix = tris[k].index;
        if (ix[0] >= n || ix[1] >= n || ix[2] >= n)
            continue;
        const MeshVertex& first = verts[ix[0]];
        bool double_sided = first.bone == BONE_BOARD && first.position.y < 0.15f; // the board's underside
        const ScreenVertex &a = screen_vertices[ix[0]], &b = screen_vertices[ix[1]], &c = screen_vertices[ix[2]];
        float t;
        if (!culled(a, b, c, double_sided, t))
            fill_triangle(a, b, c, t);
    }
    smooth_silhouette(box);
}
