// Contact shadow: soft blobs under the board, and the body's shadow cast along the sun from a
// low-polygon hull of the posed mesh, rasterised at a quarter of the resolution and blurred.
#include <cmath>
#include <cstring>

#include "body/body.h"
#include "game/game.h"
#include "render/effects.h"
#include "rider/rider.h"

float shadow_points[SHADOW_HULL_MESH_VERTICES * 2];
uint8_t shadow_mask[SHADOW_GRID_ROWS * SHADOW_GRID_COLUMNS];
uint8_t shadow_blur[SHADOW_GRID_ROWS * SHADOW_GRID_COLUMNS];

static constexpr uint32_t BLOB_COLOUR = 0xFF775334;        // R 52, G 83, B 119
static constexpr uint32_t BODY_SHADOW_SUNSET = 0xFF8F5734; // R 52, G 87, B 143
static constexpr uint32_t BODY_SHADOW_DAY = 0xFF9E6436;    // R 54, G 100, B 158
static constexpr float SHADOW_MAX_HEIGHT = 4.1f;           // higher riders cast nothing

// fminf and fmaxf as the x86-64 C library computes them (a NaN gives the other argument, a
// tie the second), inline: the hull and its triangles call them thousands of times a frame.
static inline float min_of(float a, float b) { return a != a ? b : (b != b ? a : (a < b ? a : b)); }
static inline float max_of(float a, float b) { return a != a ? b : (b != b ? a : (a > b ? a : b)); }

static void draw_blobs(float h)
{
    float m = clamp01(1.0f - 2.0f * h) * 76.0f;
    if (m <= 0.0f)
        return;
    const BoneFrame& board = bone_frames[BONE_BOARD];
    for (int i = -3; i <= 3; i++) {
        float along = 0.19f * (float)i;
        float z = board.origin.z + along * board.x_axis.z;
        float x = board.origin.x + along * board.x_axis.x;
        float y = terrain_height(x, z);
        float d = z - camera.cam_z;
        if (d <= 0.0f)
            continue;
        float rx = 0.24f * camera.focal / d, ry = 0.096f * camera.focal / d;
        tint_disc(BLOB_COLOUR, project_x(x, d), project_y(y, d), rx, ry, m);
    }
}

// Per cell row of the work box: the first and last column whose mask, or blur, is not 0
// (first > last for a clear row), so the blur and the composite skip the clear snow around.
static int16_t mask_first[SHADOW_GRID_ROWS], mask_last[SHADOW_GRID_ROWS];
static int16_t blur_first[SHADOW_GRID_ROWS], blur_last[SHADOW_GRID_ROWS];

// Per cell column of one pixel row: the blur weights of the cell rows above and below,
// mixed for that row (times 4, the fraction's denominator), with spare entries at the end
// for eight-wide steps.
static int16_t row_weight[SHADOW_GRID_COLUMNS + 8];

// Blends the body shadow over the pixels of cells [c0, c1) x [r0, r1) with the bilinear blur
// weight ((m(u, t) (4 - fx) + m(u + 1, t) fx) (4 - fy) + (m(u, t + 1) (4 - fx) + m(u + 1, t + 1) fx) fy) >> 4,
// summed in the other order (rows first), which is the same integer. Four pixels per step.
static void composite_body_shadow(uint32_t colour, float far, int32_t gw, int32_t c0, int32_t c1, int32_t r0,
                                  int32_t r1)
{
    const __m128 far4 = _mm_set1_ps(far);
    const __m128i zero = _mm_setzero_si128();
    const __m128i left = _mm_setr_epi16(4, 3, 2, 1, 0, 0, 0, 0), right = _mm_setr_epi16(0, 1, 2, 3, 0, 0, 0, 0);
    const __m128i left8 = _mm_setr_epi16(4, 3, 2, 1, 4, 3, 2, 1), right8 = _mm_setr_epi16(0, 1, 2, 3, 0, 1, 2, 3);
    // box rows and columns stay inside the frame: 4 x (gh - 1) < render_height
    for (int32_t t = r0; t < r1; t++) {
        const uint8_t* above = shadow_blur + t * gw;
        const uint8_t* below = above + gw;
        // block u mixes cells u and u + 1 of rows t and t + 1
        int32_t lo = (blur_first[t] < blur_first[t + 1] ? blur_first[t] : blur_first[t + 1]) - 1;
        int32_t hi = blur_last[t] > blur_last[t + 1] ? blur_last[t] : blur_last[t + 1];
        lo = lo > c0 ? lo : c0;
        hi = hi < c1 - 1 ? hi : c1 - 1;
        if (lo > hi) // most of the box is clear snow
            continue;
        for (int32_t fy = 0; fy < 4; fy++) {
            // eight cells a step while both rows' eight bytes lie inside the rows; the spare
            // entries past hi + 1 are not read
            const __m128i wa = _mm_set1_epi16((short)(4 - fy)), wb = _mm_set1_epi16((short)fy);
            int32_t u = lo;
            for (; u <= hi + 1 && u + 8 <= gw; u += 8) {
                __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)(above + u)), zero);
                __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)(below + u)), zero);
                _mm_storeu_si128((__m128i*)(row_weight + u), _mm_add_epi16(_mm_mullo_epi16(a, wa), _mm_mullo_epi16(b, wb)));
            }
            for (; u <= hi + 1; u++)
                row_weight[u] = (int16_t)(above[u] * (4 - fy) + below[u] * fy);
            int32_t y = 4 * t + fy;
            uint32_t* line = frame_buffer + y * render_width;
            const float* depth = depth_buffer + y * render_width;
            u = lo;
            for (; u + 1 <= hi; u += 2) { // blocks u and u + 1: eight pixels from three weights
                const __m128i m = _mm_loadl_epi64((const __m128i*)(row_weight + u)); // cells u .. u + 3
                if ((_mm_movemask_epi8(_mm_cmpeq_epi16(m, zero)) & 0x3F) == 0x3F)
                    continue;
                const __m128i twice = _mm_unpacklo_epi16(m, m);
                const __m128i a = _mm_unpacklo_epi32(twice, twice);                       // cell u, then u + 1
                const __m128i b = _mm_unpacklo_epi32(_mm_srli_si128(twice, 4), _mm_srli_si128(twice, 4)); // u + 1, u + 2
                const __m128i v = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, left8), _mm_mullo_epi16(b, right8)), 4);
                const __m128i near = _mm_packs_epi32(_mm_castps_si128(_mm_cmplt_ps(_mm_loadu_ps(depth + 4 * u), far4)),
                                                     _mm_castps_si128(_mm_cmplt_ps(_mm_loadu_ps(depth + 4 * u + 4), far4)));
                const __m128i drawn = _mm_and_si128(_mm_cmpgt_epi16(v, zero), near);
                if (_mm_movemask_epi8(drawn) == 0)
                    continue;
                __m128i* out = (__m128i*)(line + 4 * u);
                _mm_storeu_si128(out, blend_four(_mm_loadu_si128(out), colour, _mm_unpacklo_epi16(v, zero),
                                                 _mm_unpacklo_epi16(drawn, drawn)));
                _mm_storeu_si128(out + 1, blend_four(_mm_loadu_si128(out + 1), colour, _mm_unpackhi_epi16(v, zero),
                                                     _mm_unpackhi_epi16(drawn, drawn)));
            }
            for (; u <= hi; u++) {
                int32_t pair; // the weights of cells u and u + 1 side by side
                memcpy(&pair, row_weight + u, 4);
                if (pair == 0)
                    continue;
                // at most 255 x 16: the 16-bit products cannot overflow
                const __m128i e = _mm_cvtsi32_si128(pair);
                __m128i v = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_shufflelo_epi16(e, 0x00), left),
                                                         _mm_mullo_epi16(_mm_shufflelo_epi16(e, 0x55), right)),
                                           4);
                v = _mm_unpacklo_epi16(v, zero);
                const __m128i drawn = _mm_and_si128(_mm_cmpgt_epi32(v, zero),
                                                    _mm_castps_si128(_mm_cmplt_ps(_mm_loadu_ps(depth + 4 * u), far4)));
                if (_mm_movemask_epi8(drawn) == 0)
                    continue;
                __m128i* out = (__m128i*)(line + 4 * u);
                _mm_storeu_si128(out, blend_four(_mm_loadu_si128(out), colour, v, drawn));
            }
        }
    }
}

static void draw_body_shadow(const RiderState& p, float h)
{
    bool sunset = course_index == 2 && park_sunset;
    float ox = sunset ? 1.77f : 1.04f, oz = sunset ? 0.91f : 0.52f;
    float g0 = terrain_height(p.pos_x, p.pos_z);
    float gx = terrain_height(p.pos_x + 0.5f, p.pos_z) - terrain_height(p.pos_x - 0.5f, p.pos_z);
    float gz = terrain_height(p.pos_x, p.pos_z + 0.5f) - terrain_height(p.pos_x, p.pos_z - 0.5f);
    float k = 1.0f / max_of(1.0f - (gx * ox + gz * oz), 0.48f);
    int32_t gw = (render_width + 3) / 4, gh = (render_height + 3) / 4;

    int32_t min_x = gw - 1, max_x = 0, min_y = gh - 1, max_y = 0;
    for (int i = 0; i < SHADOW_HULL_VERTICES; i++) {
        uint32_t vi = shadow_hull_vertices[i];
        const Vec3& v = skinned_positions[vi];
        float a = max_of(((p.pos_x - v.x) * gx + (p.pos_z - v.z) * gz + (v.y - g0)) * k, 0.0f);
        float t1 = terrain_height(v.x - a * ox, v.z - a * oz);
        float a2 = max_of(a + clamp_safe((v.y - t1 - a) * k, -0.58f, 0.58f), 0.0f);
        float xs = v.x - a2 * ox, zs = v.z - a2 * oz;
        float d = max_of(zs - camera.cam_z, 0.9f);
        float t2 = terrain_height(xs, camera.cam_z + d);
        float px = ((xs - camera.cam_x) * camera.focal / d + camera.centre_x) / 4.0f;
        float py = ((camera.cam_y - t2) * camera.focal / d + camera.centre_y) / 4.0f;
        shadow_points[vi * 2] = px;
        shadow_points[vi * 2 + 1] = py;
        // limited before the conversion: an infinite point must not wrap the box
        min_x = (int32_t)clamp_safe(min_of((float)min_x, px), -1e9f, 1e9f);
        max_x = (int32_t)clamp_safe(max_of((float)max_x, px + 1.0f), -1e9f, 1e9f);
        min_y = (int32_t)clamp_safe(min_of((float)min_y, py), -1e9f, 1e9f);
        max_y = (int32_t)clamp_safe(max_of((float)max_y, py + 1.0f), -1e9f, 1e9f);
    }
    int32_t c0 = (int32_t)clamp_safe((float)(min_x - 4), 0.0f, (float)(gw - 1));
    int32_t c1 = (int32_t)clamp_safe((float)(max_x + 4), 0.0f, (float)(gw - 1));
    int32_t r0 = (int32_t)clamp_safe((float)(min_y - 4), 0.0f, (float)(gh - 1));
    int32_t r1 = (int32_t)clamp_safe((float)(max_y + 4), 0.0f, (float)(gh - 1));
    if (!(c0 < c1 && r0 < r1))
        return;

    for (int32_t r = r0; r <= r1; r++)
        for (int32_t c = c0; c <= c1; c++)
            shadow_mask[r * gw + c] = 0;
    for (int t = 0; t < SHADOW_HULL_TRIANGLES; t++) {
        const float* p0 = shadow_points + shadow_hull_triangles[t][0] * 2;
        const float* p1 = shadow_points + shadow_hull_triangles[t][1] * 2;
        const float* p2 = shadow_points + shadow_hull_triangles[t][2] * 2;
        float x0 = p0[0], y0 = p0[1], x1 = p1[0], y1 = p1[1], x2 = p2[0], y2 = p2[1];
        float area = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0);
        if (fabsf(area) < 0.01f)
            continue;
        // both ends clamped (an empty range stays empty), so no float starts a loop outside the grid
        int32_t i0 = table_index(min_of(min_of(x0, x1), x2) + 0.5f, gw + 1);
        int32_t i1 = (int32_t)clamp_safe(max_of(max_of(x0, x1), x2) - 0.5f, -1.0f, (float)(gw - 1));
        int32_t j0 = table_index(min_of(min_of(y0, y1), y2) + 0.5f, gh + 1);
        int32_t j1 = (int32_t)clamp_safe(max_of(max_of(y0, y1), y2) - 0.5f, -1.0f, (float)(gh - 1));
        // four cell centres a step, each lane with the scalar weights' operations:
        // b1 = ((cx - x0) (y2 - y0) - (cy - y0) (x2 - x0)) / area,
        // b2 = ((cy - y0) (x1 - x0) - (cx - x0) (y1 - y0)) / area
        const __m128 ex1 = _mm_set1_ps(x1 - x0), ey1 = _mm_set1_ps(y1 - y0);
        const __m128 ex2 = _mm_set1_ps(x2 - x0), ey2 = _mm_set1_ps(y2 - y0);
        const __m128 area4 = _mm_set1_ps(area), left = _mm_set1_ps(x0), zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
        const __m128i zero_i = _mm_setzero_si128();
        for (int32_t j = j0; j <= j1; j++) {
            const __m128 dy = _mm_set1_ps(((float)j + 0.5f) - y0);
            const __m128 dy_ex2 = _mm_mul_ps(dy, ex2), dy_ex1 = _mm_mul_ps(dy, ex1);
            uint8_t* row = shadow_mask + j * gw;
            for (int32_t i = i0; i <= i1; i += 4) {
                __m128 cx = _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(i), _mm_setr_epi32(0, 1, 2, 3))),
                                       _mm_set1_ps(0.5f));
                __m128 dx = _mm_sub_ps(cx, left);
                // either winding counts: the signs of the weights follow the area's
                __m128 b1 = _mm_div_ps(_mm_sub_ps(_mm_mul_ps(dx, ey2), dy_ex2), area4);
                __m128 b2 = _mm_div_ps(_mm_sub_ps(dy_ex1, _mm_mul_ps(dx, ey1)), area4);
                __m128 in = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(b1, zero), _mm_cmpge_ps(b2, zero)),
                                       _mm_cmple_ps(_mm_add_ps(b1, b2), one));
                if (i1 - i >= 3) { // a whole four inside the box: set its covered cells at once
                    __m128i in8 = _mm_packs_epi16(_mm_packs_epi32(_mm_castps_si128(in), zero_i), zero_i);
                    uint32_t set = (uint32_t)_mm_cvtsi128_si32(_mm_and_si128(in8, _mm_set1_epi8(1)));
                    if (set) {
                        uint32_t cells;
                        memcpy(&cells, row + i, 4);
                        cells |= set;
                        memcpy(row + i, &cells, 4);
                    }
                    continue;
                }
                int32_t bits = _mm_movemask_ps(in) & ((1 << (i1 - i + 1)) - 1); // lanes past the box dropped
                for (; bits; bits &= bits - 1)
                    row[i + __builtin_ctz((unsigned)bits)] = 1;
            }
        }
    }

    float pos[3] = {p.pos_x, p.pos_z, p.pos_y};
    float fade = clamp01(1.0f - 0.244f * h);
    float strength = course_index == 1 ? 65.0f : 137.0f;
    float scale = 0.0625f * fade * (0.77f * terrain_light(pos) + 0.23f) * strength;
    // s is at most 16: its weight for every s, as the product would give it
    uint8_t weight_of_sum[17];
    for (int32_t k = 0; k <= 16; k++)
        weight_of_sum[k] = (uint8_t)((float)k * scale);
    const __m128i zero = _mm_setzero_si128();
    for (int32_t r = r0; r <= r1; r++) {
        const uint8_t* row = shadow_mask + r * gw;
        int32_t first = c1 + 1, last = c0 - 1, c = c0;
        for (; c + 15 <= c1; c += 16) { // sixteen cells a step, all inside the box
            int32_t set = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128((const __m128i*)(row + c)), zero)) ^ 0xFFFF;
            if (set) {
                first = first <= c1 ? first : c + __builtin_ctz((unsigned)set);
                last = c + 31 - __builtin_clz((unsigned)set);
            }
        }
        for (; c <= c1; c++)
            if (row[c]) {
                first = first <= c1 ? first : c;
                last = c;
            }
        // a clear row keeps first > last
        mask_first[r] = (int16_t)(first <= c1 ? first : c1);
        mask_last[r] = (int16_t)(last >= c0 ? last : c0);
    }
    for (int32_t r = r0; r <= r1; r++) {
        memset(shadow_blur + r * gw + c0, 0, (size_t)(c1 - c0 + 1));
        blur_first[r] = (int16_t)c1;
        blur_last[r] = (int16_t)c0;
        if (r == r0 || r == r1) // the box's edges stay 0
            continue;
        // cells beyond the covered ones by more than one have a clear neighbourhood
        int32_t lo = mask_first[r - 1];
        lo = mask_first[r] < lo ? mask_first[r] : lo;
        lo = mask_first[r + 1] < lo ? mask_first[r + 1] : lo;
        int32_t hi = mask_last[r - 1];
        hi = mask_last[r] > hi ? mask_last[r] : hi;
        hi = mask_last[r + 1] > hi ? mask_last[r + 1] : hi;
        lo = lo - 1 > c0 + 1 ? lo - 1 : c0 + 1;
        hi = hi + 1 < c1 - 1 ? hi + 1 : c1 - 1;
        if (lo > hi)
            continue;
        blur_first[r] = (int16_t)lo;
        blur_last[r] = (int16_t)hi;
        int32_t c = lo;
        // sixteen cells a step while they end inside [lo, hi]: the sums are at most 16, so bytes
        // hold them, and each weight is the table's product (float)sum * scale
        const __m128 scale4 = _mm_set1_ps(scale);
        for (; c + 15 <= hi; c += 16) {
            const uint8_t* m = shadow_mask + r * gw + c;
            __m128i corners = _mm_add_epi8(_mm_add_epi8(_mm_loadu_si128((const __m128i*)(m - gw - 1)),
                                                        _mm_loadu_si128((const __m128i*)(m - gw + 1))),
                                           _mm_add_epi8(_mm_loadu_si128((const __m128i*)(m + gw - 1)),
                                                        _mm_loadu_si128((const __m128i*)(m + gw + 1))));
            __m128i sides = _mm_add_epi8(_mm_add_epi8(_mm_loadu_si128((const __m128i*)(m - gw)),
                                                      _mm_loadu_si128((const __m128i*)(m - 1))),
                                         _mm_add_epi8(_mm_loadu_si128((const __m128i*)(m + 1)),
                                                      _mm_loadu_si128((const __m128i*)(m + gw))));
            __m128i centre = _mm_loadu_si128((const __m128i*)m);
            __m128i sum = _mm_add_epi8(_mm_add_epi8(corners, _mm_add_epi8(sides, sides)),
                                       _mm_add_epi8(_mm_add_epi8(centre, centre), _mm_add_epi8(centre, centre)));
            __m128i lo16 = _mm_unpacklo_epi8(sum, zero), hi16 = _mm_unpackhi_epi8(sum, zero);
            __m128i w0 = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(lo16, zero)), scale4));
            __m128i w1 = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(lo16, zero)), scale4));
            __m128i w2 = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(hi16, zero)), scale4));
            __m128i w3 = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(hi16, zero)), scale4));
            // the weights are below 256 (scale <= 137 / 16), so the packs do not saturate
            _mm_storeu_si128((__m128i*)(shadow_blur + r * gw + c),
                             _mm_packus_epi16(_mm_packs_epi32(w0, w1), _mm_packs_epi32(w2, w3)));
        }
        for (; c <= hi; c++) {
            const uint8_t* m = shadow_mask + r * gw + c;
            int32_t sum = m[-gw - 1] + 2 * m[-gw] + m[-gw + 1] + 2 * m[-1] + 4 * m[0] + 2 * m[1] + m[gw - 1] +
                          2 * m[gw] + m[gw + 1];
            shadow_blur[r * gw + c] = weight_of_sum[sum];
        }
    }

    uint32_t colour = sunset ? BODY_SHADOW_SUNSET : BODY_SHADOW_DAY;
    float far = p.pos_z - camera.cam_z + 3.1f; // snow far behind the rider is left alone
    composite_body_shadow(colour, far, gw, c0, c1, r0, r1);
}

void draw_board_shadow(const RiderState& p)
{
    float h = max_of(p.pos_y - terrain_height(p.pos_x, p.pos_z), 0.0f);
    if (h > SHADOW_MAX_HEIGHT)
        return;
    draw_blobs(h);
    if (rider_vertex_count() == SHADOW_HULL_MESH_VERTICES && rider_triangle_count() <= 32000)
        draw_body_shadow(p, h);
}
