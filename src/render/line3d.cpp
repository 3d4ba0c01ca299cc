// The depth-tested, antialiased thick line of the chairlift: round ends, width in world
// units, fading with distance towards the line haze.
#include <cmath>
#include <emmintrin.h>

#include "render/render.h"

// Projects both ends, discards segments that cannot show, then for each row visits only a column
// span near the segment. Each pixel finds its nearest point on the segment, which gives the
// inverse depth, and from that the radius, the coverage and the depth test. The result is blended
// into frame_buffer, and depth_buffer is updated where the line is mostly opaque, so whatever is
// drawn later is hidden only by its solid part. Rows go four pixels at a time, or one at a time
// near the right border, and both paths must compute the same values.
void draw_line3d(uint32_t colour, float x0, float y0, float z0, float x1, float y1, float z1, float radius)
{
    const float d0 = z0 - camera.cam_z, d1 = z1 - camera.cam_z;
    // A segment with either end nearer than 0.55 is dropped whole, not clipped, so the divisions
    // by d0 and d1 below stay finite. The far limit looks at the first end only.
    if (d0 < 0.55f || d1 < 0.55f || d0 > 218.0f)
        return;
    const float sx0 = project_x(x0, d0), sy0 = project_y(y0, d0);
    const float sx1 = project_x(x1, d1), sy1 = project_y(y1, d1);
    const float w = radius * camera.focal;
    // Projected width is largest at the nearer end, so B bounds the radius of every pixel,
    // including the 0.65 pixel rim.
    const float B = w / (d0 < d1 ? d0 : d1) + 0.65f;
    const float bx0 = (sx0 < sx1 ? sx0 : sx1) - B, bx1 = (sx0 > sx1 ? sx0 : sx1) + B;
    const float by0 = (sy0 < sy1 ? sy0 : sy1) - B, by1 = (sy0 > sy1 ? sy0 : sy1) + B;
    const float W = (float)render_width, H = (float)render_height;
    if (bx1 < 0.0f || bx0 > W || by1 < 0.0f || by0 > H)
        return;
    // One haze weight, taken from the first end, serves the whole line: 0 up to 9 m, 113 of 256 at
    // 109 m, and 234 from about 216 m.
    const uint32_t c = blend_rgb(colour, LINE_HAZE, (uint32_t)limitf((d0 - 9.0f) * 1.13f, 0.0f, 234.0f));
    const int j0 = (int)limitf(bx0, 0.0f, W - 1.0f), j1 = (int)limitf(bx1, 0.0f, W - 1.0f);
    const int i0 = (int)limitf(by0, 0.0f, H - 1.0f), i1 = (int)limitf(by1, 0.0f, H - 1.0f);
    const float ax = sx1 - sx0, ay = sy1 - sy0;
    // The floor keeps the division finite when both ends project to the same point; the line then
    // shows as a round dot.
    const float len2 = ax * ax + ay * ay > 0.001f ? ax * ax + ay * ay : 0.001f;
    // Inverse depth, unlike depth, is linear along the projected segment, so q0 + s dq is exact
    // for a screen-space s.
    const float q0 = 1.0f / d0, dq = 1.0f / d1 - 1.0f / d0;
    // four pixels at a time with the same single-precision steps as the scalar loop below
    const __m128i LANE = _mm_set_epi32(3, 2, 1, 0);
    const __m128 HALF = _mm_set1_ps(0.5f), ONE = _mm_set1_ps(1.0f), SX0 = _mm_set1_ps(sx0);
    const __m128 AX = _mm_set1_ps(ax), AY = _mm_set1_ps(ay), LEN2 = _mm_set1_ps(len2);
    const __m128 Q0 = _mm_set1_ps(q0), DQ = _mm_set1_ps(dq), NEAR = _mm_set1_ps(0.999f);
    const __m128 RIM = _mm_set1_ps(0.65f), WW = _mm_set1_ps(w), W3 = _mm_set1_ps(3.0f * w);
    const __m128 FAINT = _mm_set1_ps(0.16f), FULL = _mm_set1_ps(255.0f);
    const __m128i C16 = _mm_unpacklo_epi8(_mm_set1_epi32((int)c), _mm_setzero_si128()), ALL = _mm_set1_epi16(256);
    const __m128i OPAQUE = _mm_set1_epi32((int)0xFF000000u);
    // Pixels farther than the widest radius from the segment are never drawn: per row, only
    // the columns near the part of the segment within that radius of the row are visited.
    // Worked in double with a pixel to spare, so no drawn pixel is missed.
    const double reach = (double)B + 1.0;
    for (int i = i0; i <= i1; i++) {
        const double yc = (double)i + 0.5;
        double t0 = 0.0, t1 = 1.0;
        // Solves for the part of the segment within reach of this row: with sy0 = 100, ay = 50,
        // reach = 5 and yc = 120.5, t runs from 0.31 to 0.51.
        if (ay != 0.0f) {
            t0 = (yc - reach - (double)sy0) / (double)ay;
            t1 = (yc + reach - (double)sy0) / (double)ay;
            // A segment that rises on screen has negative ay, which reverses the two limits.
            if (t0 > t1) {
                double t = t0;
                t0 = t1;
                t1 = t;
            }
            t0 = t0 > 0.0 ? t0 : 0.0;
            t1 = t1 < 1.0 ? t1 : 1.0;
            if (t0 > t1)
                continue;
        } else if (std::fabs(yc - (double)sy0) > reach) {
            continue;
        }
        const double xa = (double)sx0 + t0 * (double)ax, xb = (double)sx0 + t1 * (double)ax;
        const double lo = (xa < xb ? xa : xb) - reach - 1.0, hi = (xa > xb ? xa : xb) + reach;
        const int ja = lo > (double)j0 ? (int)lo : j0, jb = hi < (double)j1 ? (int)hi : j1;
        const float py = (float)i + 0.5f - sy0;
        uint32_t* fb = frame_buffer + i * render_width;
        float* db = depth_buffer + i * render_width;
        int j = ja;
        // Otherwise jb lies in the last three columns and the scalar loop takes the whole span,
        // since j is still ja.
        if (jb + 4 <= render_width) { // a last group reaching past jb stays inside the row
            const __m128 PY = _mm_set1_ps(py), PYAY = _mm_set1_ps(py * ay);
            for (; j <= jb; j += 4) {
                const __m128 col = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(j), LANE));
                const __m128 PX = _mm_sub_ps(_mm_add_ps(col, HALF), SX0);
                // Clamping S to 0..1 makes the ends the nearest points beyond the segment, which
                // rounds them.
                const __m128 S = _mm_min_ps(
                    _mm_max_ps(_mm_div_ps(_mm_add_ps(_mm_mul_ps(PX, AX), PYAY), LEN2), _mm_setzero_ps()), ONE);
                const __m128 Q = _mm_add_ps(Q0, _mm_mul_ps(S, DQ));
                const __m128 stored = _mm_loadu_ps(db + j);
                // Passes if the stored depth is at least 0.999 of the line's: over a stored 10, a
                // line at 10.005 is drawn and one at 10.02 is not.
                __m128 in = _mm_cmpnlt_ps(_mm_mul_ps(stored, Q), NEAR);
                // Masks off lanes past jb: with jb = j + 1 only lanes 0 and 1 remain.
                if (j + 3 > jb)
                    in = _mm_and_ps(in, _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_set1_epi32(jb - j + 1), LANE)));
                if (_mm_movemask_ps(in) == 0)
                    continue;
                const __m128 EX = _mm_sub_ps(PX, _mm_mul_ps(S, AX)), EY = _mm_sub_ps(PY, _mm_mul_ps(S, AY));
                const __m128 D = _mm_add_ps(_mm_mul_ps(EX, EX), _mm_mul_ps(EY, EY));
                const __m128 RHO = _mm_add_ps(RIM, _mm_mul_ps(WW, Q));
                in = _mm_and_ps(in, _mm_cmpngt_ps(D, _mm_mul_ps(RHO, RHO)));
                if (_mm_movemask_ps(in) == 0)
                    continue;
                // Width fade times edge coverage: a projected radius of 0.1 pixel gives 0.46 times
                // at most 0.75, about 0.35.
                const __m128 A = _mm_mul_ps(
                    _mm_min_ps(_mm_max_ps(_mm_add_ps(_mm_mul_ps(W3, Q), FAINT), _mm_setzero_ps()), ONE),
                    _mm_min_ps(_mm_max_ps(_mm_sub_ps(RHO, _mm_sqrt_ps(D)), _mm_setzero_ps()), ONE));
                // blend_rgb per channel in 16-bit lanes: (c a + e (256 - a)) >> 8 stays below 65536
                const __m128i a = _mm_cvttps_epi32(_mm_mul_ps(FULL, A));
                // Repeats each weight over its pixel's four channels, pixels 0 and 1 in alo, 2 and
                // 3 in ahi.
                const __m128i a2 = _mm_unpacklo_epi16(_mm_packs_epi32(a, a), _mm_packs_epi32(a, a));
                const __m128i alo = _mm_unpacklo_epi32(a2, a2), ahi = _mm_unpackhi_epi32(a2, a2);
                const __m128i old = _mm_loadu_si128((const __m128i*)(fb + j));
                const __m128i zero = _mm_setzero_si128();
                const __m128i olo = _mm_unpacklo_epi8(old, zero), ohi = _mm_unpackhi_epi8(old, zero);
                const __m128i lo = _mm_srli_epi16(
                    _mm_add_epi16(_mm_mullo_epi16(C16, alo), _mm_mullo_epi16(olo, _mm_sub_epi16(ALL, alo))), 8);
                const __m128i hi = _mm_srli_epi16(
                    _mm_add_epi16(_mm_mullo_epi16(C16, ahi), _mm_mullo_epi16(ohi, _mm_sub_epi16(ALL, ahi))), 8);
                const __m128i out = _mm_or_si128(_mm_packus_epi16(lo, hi), OPAQUE);
                const __m128i m = _mm_castps_si128(in);
                _mm_storeu_si128((__m128i*)(fb + j), _mm_or_si128(_mm_and_si128(m, out), _mm_andnot_si128(m, old)));
                // Faint rims and thin lines leave the stored depth alone, so they do not hide what
                // is drawn behind them later.
                const __m128 deep = _mm_and_ps(in, _mm_cmpgt_ps(A, HALF));
                if (_mm_movemask_ps(deep) != 0)
                    _mm_storeu_ps(db + j, _mm_or_ps(_mm_and_ps(deep, _mm_div_ps(ONE, Q)), _mm_andnot_ps(deep, stored)));
            }
            continue;
        }
        for (; j <= jb; j++) {
            const float px = (float)j + 0.5f - sx0;
            const float s = limitf((px * ax + py * ay) / len2, 0.0f, 1.0f);
            const float q = q0 + s * dq; // inverse depth along the segment
            // The scalar twin of the group test above; a change to either loop's constants belongs
            // in both, or lines would change look near the right border.
            if (db[j] * q < 0.999f)
                continue;
            const float ex = px - s * ax, ey = py - s * ay;
            const float D = ex * ex + ey * ey;
            const float rho = 0.65f + w * q;
            if (D > rho * rho)
                continue;
            // thin lines fade by their projected width
            const float a = limitf(3.0f * w * q + 0.16f, 0.0f, 1.0f) * limitf(rho - std::sqrt(D), 0.0f, 1.0f);
            fb[j] = blend_rgb(fb[j], c, (uint32_t)(255.0f * a));
            if (a > 0.5f)
                db[j] = 1.0f / q;
        }
    }
}
