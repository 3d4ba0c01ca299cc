// The rails: an iced top with scratches and joints, the painted side face towards the eye,
// the front face and the legs down to the snow. Each face is solved per row or per column
// for the depth at which it projects there.
#include <cmath>
#include <emmintrin.h> // four pixels of the top at a time

#include "app/assets.h"
#include "game/game.h"
#include "render/render.h"

static constexpr float HALF_WIDTH = 0.207f; // the rail is 0.414 m wide
static constexpr float DECK = 0.57f;        // top surface above the rail line
static constexpr float FACE_DEPTH = 0.192f;
static constexpr float NEAR = 0.51f;


// Whether u lies within tolerance of a multiple of 3 m.
static bool near_third_metre(float u, float tolerance)
{
    float k = std::round(u / 3.0f);
    return std::fabs(u - 3.0f * k) <= tolerance;
}

struct RailView {
    const Rail* rail;
    float slope;     // rise of the rail line per metre of z
    float a, b, n;   // start, end and near depth
    uint32_t ice;    // top colour
};

// Height of the rail's top at view depth d.
static float top_at(const RailView& v, float d)
{
    return v.rail->y_start + v.slope * (camera.cam_z + d - v.rail->z) + DECK;
}

// The top's pixels of one row four at a time, with the scalar loop's single-precision steps
// in the same order (x % 89 as x - 89 trunc(x / 89), exact below 2^24 with 1/89 to spare;
// products by 73 and 89 as shifts, which SSE2 has for 32-bit lanes). Returns the first
// column left for the scalar loop.
static int top_groups(const RailView& v, uint32_t* fb, float* db, const uint8_t* noise, int c0, int c1, float d,
                      float centre, float hw, bool joint, int trow)
{
    const __m128 D = _mm_set1_ps(d), NEAR_D = _mm_set1_ps(d - 0.028f), CENTRE = _mm_set1_ps(centre);
    const __m128 HW = _mm_set1_ps(hw), RIM = _mm_set1_ps(hw + 0.5f), HALF = _mm_set1_ps(0.5f);
    const __m128 ZERO = _mm_setzero_ps(), ONE = _mm_set1_ps(1.0f), J = _mm_set1_ps(joint ? 55.0f : 0.0f);
    const __m128 ABS = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128i LANE = _mm_set_epi32(3, 2, 1, 0), MASK = _mm_set1_epi32(1023), ALL = _mm_set1_epi32(-1);
    const __m128i DARK = _mm_set1_epi32((int)rgb(35, 51, 70)), ICE = _mm_set1_epi32((int)v.ice);
    const __m128i EDGE = _mm_set1_epi32((int)rgb(71, 92, 115));
    const uint8_t* texels = noise + trow * 1024 * 4;
    int x = c0;
    for (; x + 4 <= c1; x += 4) {
        const __m128 stored = _mm_loadu_ps(db + x);
        const __m128 col = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x), LANE));
        const __m128 dist = _mm_and_ps(_mm_sub_ps(_mm_add_ps(col, HALF), CENTRE), ABS);
        const __m128 cover = _mm_min_ps(_mm_max_ps(_mm_sub_ps(RIM, dist), ZERO), ONE);
        const __m128 in = _mm_and_ps(_mm_cmpnlt_ps(stored, NEAR_D), _mm_cmpgt_ps(cover, ZERO));
        if (_mm_movemask_ps(in) == 0)
            continue;
        const __m128 w = _mm_div_ps(dist, HW);
        alignas(16) int32_t at[4];
        _mm_store_si128((__m128i*)at, _mm_and_si128(_mm_cvttps_epi32(_mm_mul_ps(_mm_set1_ps(235.0f), w)), MASK));
        const __m128 T = _mm_cvtepi32_ps(
            _mm_setr_epi32(texels[at[0] * 4], texels[at[1] * 4], texels[at[2] * 4], texels[at[3] * 4]));
        const __m128i k = _mm_cvttps_epi32(_mm_mul_ps(_mm_set1_ps(1001.0f), w));
        const __m128i k73 = _mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(k, 6), _mm_slli_epi32(k, 3)), k);
        const __m128i q = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(k73), _mm_set1_ps(89.0f)));
        const __m128i q89 = _mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(q, 6), _mm_slli_epi32(q, 4)),
                                          _mm_add_epi32(_mm_slli_epi32(q, 3), q));
        const __m128 scratch = _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(k73, q89)), _mm_set1_ps(0.3483146f));
        __m128 m = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(T, _mm_set1_ps(220.0f)), _mm_set1_ps(0.83f)), _mm_set1_ps(78.0f));
        m = _mm_add_ps(_mm_add_ps(_mm_sub_ps(m, J), scratch), _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(83.0f), w), w));
        m = _mm_min_ps(_mm_max_ps(m, _mm_set1_ps(8.0f)), _mm_set1_ps(238.0f));
        const __m128i textured = blend_four(DARK, ICE, _mm_cvttps_epi32(m), ALL);
        const __m128i inner = _mm_castps_si128(_mm_cmple_ps(w, _mm_set1_ps(0.89f)));
        const __m128i iced = _mm_castps_si128(_mm_cmple_ps(w, _mm_set1_ps(0.966f)));
        const __m128i band = _mm_or_si128(_mm_and_si128(iced, ICE), _mm_andnot_si128(iced, EDGE));
        const __m128i c = _mm_or_si128(_mm_and_si128(inner, textured), _mm_andnot_si128(inner, band));
        const __m128i old = _mm_loadu_si128((const __m128i*)(fb + x));
        const __m128i keep = _mm_castps_si128(in);
        _mm_storeu_si128((__m128i*)(fb + x),
                         blend_four(old, c, _mm_cvttps_epi32(_mm_mul_ps(_mm_set1_ps(256.0f), cover)), keep));
        _mm_storeu_ps(db + x, _mm_or_ps(_mm_and_ps(in, D), _mm_andnot_ps(in, stored)));
    }
    return x;
}

static void draw_top(const RailView& v)
{
    const Rail& rl = *v.rail;
    const int32_t W = render_width, H = render_height;
    // eye height over the top line continued to the eye's z: row y sees depth A / (t + slope)
    const float A = camera.cam_y - DECK - rl.y_start - v.slope * (camera.cam_z - rl.z);
    if (!(A - v.slope * v.n > 0.0f))
        return; // the eye is not above the top
    float y_far = project_y(top_at(v, v.b), v.b), y_near = project_y(top_at(v, v.n), v.n);
    int r0 = (int)limitf(y_far < y_near ? y_far : y_near, 0.0f, (float)H);
    int r1 = (int)limitf((y_far > y_near ? y_far : y_near) + 1.0f, 0.0f, (float)H);
    const uint8_t* noise = asset_block(3);
    for (int y = r0; y < r1; y++) {
        float t = ((float)y + 0.5f - camera.centre_y) / camera.focal;
        if (!(t + v.slope > 0.0f))
            continue;
        float d = A / (t + v.slope);
        if (!(d >= v.n && d <= v.b))
            continue;
        float z = camera.cam_z + d;
        float centre = project_x(rl.x, d), hw = HALF_WIDTH * camera.focal / d;
        int c0 = (int)limitf(centre - hw - 0.5f, 0.0f, (float)W), c1 = (int)limitf(centre + hw + 1.5f, 0.0f, (float)W);
        bool joint = near_third_metre(z - rl.z, 0.009f);
        int trow = (int)(30.0f * (z - rl.z)) & 1023;
        uint32_t* fb = frame_buffer + y * W;
        float* db = depth_buffer + y * W;
        int x = top_groups(v, fb, db, noise, c0, c1, d, centre, hw, joint, trow);
        for (; x < c1; x++) {
            if (db[x] < d - 0.028f)
                continue;
            float dist = std::fabs((float)x + 0.5f - centre);
            float cover = limitf(hw + 0.5f - dist, 0.0f, 1.0f);
            if (cover <= 0.0f)
                continue;
            float w = dist / hw;
            uint32_t c;
            if (w <= 0.89f) {
                float T = (float)noise[(trow * 1024 + ((int)(235.0f * w) & 1023)) * 4];
                float scratch = (float)(((int)(1001.0f * w) * 73) % 89) * 0.3483146f;
                float m = limitf((T - 220.0f) * 0.83f + 78.0f - (joint ? 55.0f : 0.0f) + scratch + 83.0f * w * w, 8.0f, 238.0f);
                c = blend_rgb(rgb(35, 51, 70), v.ice, (uint32_t)m);
            } else if (w <= 0.966f) {
                c = v.ice;
            } else {
                c = rgb(71, 92, 115);
            }
            fb[x] = blend_rgb(fb[x], c, (uint32_t)(256.0f * cover));
            db[x] = d;
        }
    }
}

// bolts: whether the column of along has a bolt, the same for the whole column
static uint32_t side_colour(const RailView& v, float depth_below, float along, bool bolts)
{
    float q = 0.55f * depth_below + along;
    uint32_t c;
    if (depth_below < 0.012f)
        c = v.ice;
    else if (depth_below < 0.034f)
        c = rgb(88, 109, 134);
    else if (depth_below >= 0.049f && depth_below <= 0.145f) {
        // the orange band with slanted cream stripes near the rail's start
        c = rgb(217, 70, 23);
        if (depth_below > 0.052f && depth_below < 0.144f && q < 1.6f && ((int)(6.0f * q) & 1))
            c = rgb(251, 218, 168);
    } else if (depth_below > 0.158f && depth_below < 0.174f)
        c = rgb(61, 74, 87);
    else
        c = rgb(26, 39, 55);
    if (bolts && std::fabs(depth_below - 0.096f) < 0.016f)
        c = v.ice; // a bolt
    return c;
}

// Per screen column of the side face: the depth it sees, along the rail, the top's row, pixels
// per metre, the rows [y0, y1) it covers (empty where it misses the face) and a bolt mask.
static float side_d[MAX_RENDER_WIDTH], side_along[MAX_RENDER_WIDTH], side_top[MAX_RENDER_WIDTH];
static float side_scale[MAX_RENDER_WIDTH];
static int32_t side_y0[MAX_RENDER_WIDTH], side_y1[MAX_RENDER_WIDTH], side_bolts[MAX_RENDER_WIDTH];

// Rows of four neighbouring side-face columns at a time: side_colour's bands as masks, the
// later band of its chain first so that the earlier one wins, then the bolts.
static void side_group(const RailView& v, int x)
{
    const int32_t W = render_width, H = render_height;
    int y_lo = H, y_hi = 0;
    for (int l = 0; l < 4; l++)
        if (side_y0[x + l] < side_y1[x + l]) {
            y_lo = side_y0[x + l] < y_lo ? side_y0[x + l] : y_lo;
            y_hi = side_y1[x + l] > y_hi ? side_y1[x + l] : y_hi;
        }
    const __m128 D = _mm_loadu_ps(side_d + x), NEAR_D = _mm_sub_ps(D, _mm_set1_ps(0.005f));
    const __m128 ALONG = _mm_loadu_ps(side_along + x), TOP = _mm_loadu_ps(side_top + x);
    const __m128 SCALE = _mm_loadu_ps(side_scale + x);
    const __m128i Y0 = _mm_loadu_si128((const __m128i*)(side_y0 + x)), Y1 = _mm_loadu_si128((const __m128i*)(side_y1 + x));
    const __m128i BOLTS = _mm_loadu_si128((const __m128i*)(side_bolts + x));
    const __m128 ZERO = _mm_setzero_ps(), FACE = _mm_set1_ps(FACE_DEPTH);
    const __m128 ABS = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128i ICE = _mm_set1_epi32((int)v.ice), ONE = _mm_set1_epi32(1);
    auto pick = [](__m128 when, uint32_t colour, __m128i c) {
        const __m128i m = _mm_castps_si128(when);
        return _mm_or_si128(_mm_and_si128(m, _mm_set1_epi32((int)colour)), _mm_andnot_si128(m, c));
    };
    for (int y = y_lo; y < y_hi; y++) {
        const __m128i line = _mm_set1_epi32(y);
        const int i = y * W + x;
        const __m128 stored = _mm_loadu_ps(depth_buffer + i);
        // y0 <= y < y1, and the stored depth not nearer
        const __m128i rows = _mm_andnot_si128(_mm_cmpgt_epi32(Y0, line), _mm_cmpgt_epi32(Y1, line));
        const __m128 in = _mm_and_ps(_mm_castsi128_ps(rows), _mm_cmpnlt_ps(stored, NEAR_D));
        if (_mm_movemask_ps(in) == 0)
            continue;
        const __m128 row = _mm_add_ps(_mm_set1_ps((float)y), _mm_set1_ps(0.5f));
        const __m128 below = _mm_min_ps(_mm_max_ps(_mm_div_ps(_mm_sub_ps(row, TOP), SCALE), ZERO), FACE);
        const __m128 q = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.55f), below), ALONG);
        __m128i c = _mm_set1_epi32((int)rgb(26, 39, 55));
        c = pick(_mm_and_ps(_mm_cmpgt_ps(below, _mm_set1_ps(0.158f)), _mm_cmplt_ps(below, _mm_set1_ps(0.174f))),
                 rgb(61, 74, 87), c);
        const __m128 band = _mm_and_ps(_mm_cmpge_ps(below, _mm_set1_ps(0.049f)), _mm_cmple_ps(below, _mm_set1_ps(0.145f)));
        const __m128i odd = _mm_and_si128(_mm_cvttps_epi32(_mm_mul_ps(_mm_set1_ps(6.0f), q)), ONE);
        const __m128 stripe = _mm_and_ps(
            _mm_and_ps(_mm_cmpgt_ps(below, _mm_set1_ps(0.052f)), _mm_cmplt_ps(below, _mm_set1_ps(0.144f))),
            _mm_and_ps(_mm_cmplt_ps(q, _mm_set1_ps(1.6f)), _mm_castsi128_ps(_mm_cmpeq_epi32(odd, ONE))));
        c = pick(band, rgb(217, 70, 23), c);
        c = pick(_mm_and_ps(band, stripe), rgb(251, 218, 168), c);
        c = pick(_mm_cmplt_ps(below, _mm_set1_ps(0.034f)), rgb(88, 109, 134), c);
        c = pick(_mm_cmplt_ps(below, _mm_set1_ps(0.012f)), v.ice, c);
        const __m128 bolt = _mm_and_ps(_mm_castsi128_ps(BOLTS),
                                       _mm_cmplt_ps(_mm_and_ps(_mm_sub_ps(below, _mm_set1_ps(0.096f)), ABS),
                                                    _mm_set1_ps(0.016f)));
        const __m128i bm = _mm_castps_si128(bolt);
        c = _mm_or_si128(_mm_and_si128(bm, ICE), _mm_andnot_si128(bm, c));
        const __m128i keep = _mm_castps_si128(in);
        const __m128i old = _mm_loadu_si128((const __m128i*)(frame_buffer + i));
        _mm_storeu_si128((__m128i*)(frame_buffer + i), _mm_or_si128(_mm_and_si128(keep, c), _mm_andnot_si128(keep, old)));
        _mm_storeu_ps(depth_buffer + i, _mm_or_ps(_mm_and_ps(in, D), _mm_andnot_ps(in, stored)));
    }
}

static void draw_side(const RailView& v)
{
    const Rail& rl = *v.rail;
    if (!(std::fabs(rl.x - camera.cam_x) > HALF_WIDTH))
        return; // seen from straight above: no side face shows
    const int32_t W = render_width, H = render_height;
    const float face = rl.x < camera.cam_x ? rl.x + HALF_WIDTH : rl.x - HALF_WIDTH;
    const float off = (face - camera.cam_x) * camera.focal;
    float xn = project_x(face, v.n), xf = project_x(face, v.b);
    int c0 = (int)limitf(xn < xf ? xn : xf, 0.0f, (float)W), c1 = (int)limitf((xn > xf ? xn : xf) + 1.0f, 0.0f, (float)W);
    for (int x = c0; x < c1; x++) {
        side_y0[x] = side_y1[x] = 0;
        float t = (float)x + 0.5f - camera.centre_x;
        if (t == 0.0f)
            continue;
        float d = off / t;
        if (!(d >= v.n && d <= v.b))
            continue;
        float along = camera.cam_z + d - rl.z;
        float top = project_y(top_at(v, d), d), px_per_m = camera.focal / d;
        side_d[x] = d;
        side_along[x] = along;
        side_top[x] = top;
        side_scale[x] = px_per_m;
        side_y0[x] = (int)limitf(top - 0.4f, 0.0f, (float)H);
        side_y1[x] = (int)limitf(top + FACE_DEPTH * px_per_m + 0.5f, 0.0f, (float)H);
        side_bolts[x] = near_third_metre(along - 0.45f, 0.018f) ? -1 : 0;
    }
    // a tall face walked a column at a time misses the cache on every pixel: rows of four
    // columns instead, each pixel still on its own
    int x = c0;
    for (; x + 4 <= c1; x += 4)
        side_group(v, x);
    for (; x < c1; x++) {
        const float d = side_d[x], top = side_top[x], px_per_m = side_scale[x];
        for (int y = side_y0[x]; y < side_y1[x]; y++) {
            int i = y * W + x;
            if (depth_buffer[i] < d - 0.005f)
                continue;
            float below = limitf(((float)y + 0.5f - top) / px_per_m, 0.0f, FACE_DEPTH);
            frame_buffer[i] = side_colour(v, below, side_along[x], side_bolts[x] != 0);
            depth_buffer[i] = d;
        }
    }
}

// An opaque depth-tested rectangle [x0, x1) x [y0, y1) in screen pixels.
static void fill_depth_rect(float x0, float x1, float y0, float y1, float d, uint32_t colour)
{
    int c0 = (int)limitf(x0, 0.0f, (float)render_width), c1 = (int)limitf(x1, 0.0f, (float)render_width);
    int r0 = (int)limitf(y0, 0.0f, (float)render_height), r1 = (int)limitf(y1, 0.0f, (float)render_height);
    for (int y = r0; y < r1; y++)
        for (int x = c0; x < c1; x++) {
            int i = y * render_width + x;
            if (depth_buffer[i] >= d) {
                frame_buffer[i] = colour;
                depth_buffer[i] = d;
            }
        }
}

static void draw_front(const RailView& v)
{
    if (!(v.a > NEAR))
        return;
    const Rail& rl = *v.rail;
    float xl = project_x(rl.x - HALF_WIDTH, v.a), xr = project_x(rl.x + HALF_WIDTH, v.a);
    float top = project_y(rl.y_start + DECK, v.a), px = camera.focal / v.a;
    fill_depth_rect(xl, xr, top, top + 0.02f * px, v.a, v.ice);
    fill_depth_rect(xl, xr, top + 0.02f * px, top + 0.191f * px, v.a, rgb(40, 56, 72));
}

static void draw_legs(const RailView& v)
{
    const Rail& rl = *v.rail;
    if (!(rl.length > 1.65f))
        return;
    for (float s = 1.65f; s < rl.length; s += 2.95f) {
        float d = v.a + s;
        if (d < 0.59f || d > 66.0f)
            continue;
        float px = camera.focal / d;
        float w = (0.05f * std::fabs(rl.x - camera.cam_x) / d + 0.077f) * px;
        float centre = project_x(rl.x, d);
        float top = project_y(top_at(v, d) - 0.156f, d);
        float ground = terrain_height(rl.x, rl.z + s);
        float bottom = project_y(ground, d), foot = project_y(ground + 0.124f, d);
        fill_depth_rect(centre - w, centre - 0.31f * w, top, foot, d, rgb(29, 40, 58));
        fill_depth_rect(centre - 0.31f * w, centre + w, top, foot, d, rgb(53, 76, 96));
        fill_depth_rect(centre - 1.86f * w, centre + 1.86f * w, foot, bottom, d, rgb(37, 49, 66));
    }
}

void draw_rails()
{
    const uint32_t ice = course_index == 2 && park_sunset ? RAIL_ICE_SUNSET : RAIL_ICE;
    for (int32_t i = 0; i < rail_count; i++) {
        const Rail& rl = rails[i];
        RailView v;
        v.rail = &rl;
        v.slope = rl.length > 0.0f ? (rl.y_end - rl.y_start) / rl.length : 0.0f;
        v.a = rl.z - camera.cam_z;
        v.b = v.a + rl.length;
        v.ice = ice;
        if (v.a > 139.0f || v.b < NEAR)
            continue;
        v.n = v.a > NEAR ? v.a : NEAR;
        float x0 = project_x(rl.x - HALF_WIDTH, v.n), x1 = project_x(rl.x + HALF_WIDTH, v.n);
        float x2 = project_x(rl.x - HALF_WIDTH, v.b), x3 = project_x(rl.x + HALF_WIDTH, v.b);
        float lo = std::fmin(std::fmin(x0, x1), std::fmin(x2, x3)), hi = std::fmax(std::fmax(x0, x1), std::fmax(x2, x3));
        if (hi < 0.0f || lo > (float)render_width)
            continue;
        draw_top(v);
        draw_side(v);
        draw_front(v);
        draw_legs(v);
    }
}
