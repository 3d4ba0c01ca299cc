// Soft ellipses, white (flakes, glints) or toward a colour (blobs, spray), and the falling
// snow of TIMBER PASS.
#include <emmintrin.h> // four pixels of an ellipse row at a time

#include "render/effects.h"
#include "render/render.h"

// 1 - ((j - cx) / rx)^2 per column of the ellipse being drawn, then -1 up to a whole group of four.
static float column_falloff[MAX_RENDER_WIDTH + 4];

// Blends the pixels of one row where v = falloff - dy2 > 0 toward colour by trunc(v strength).
// The last group may run up to three pixels past the ellipse: the padded falloff keeps them
// outside, so they are written back as they were; whole groups spare the small discs (flakes,
// spray) a scalar tail with a branch per pixel.
static void disc_row(uint32_t* line, const float* falloff, int32_t n, float dy2, float strength, uint32_t colour)
{
    const __m128 zero = _mm_setzero_ps(), s4 = _mm_set1_ps(strength), d4 = _mm_set1_ps(dy2);
    const bool whole = line + n + 3 < frame_buffer + MAX_RENDER_PIXELS;
    const int32_t groups = whole ? n : n - 3;
    int32_t j = 0;
    for (; j < groups; j += 4) {
        const __m128 v = _mm_sub_ps(_mm_loadu_ps(falloff + j), d4);
        const __m128 inside = _mm_cmpgt_ps(v, zero);
        if (_mm_movemask_ps(inside) == 0)
            continue;
        const __m128i w = _mm_cvttps_epi32(_mm_mul_ps(v, s4));
        const __m128i old = _mm_loadu_si128((const __m128i*)(line + j));
        _mm_storeu_si128((__m128i*)(line + j), blend_four(old, colour, w, _mm_castps_si128(inside)));
    }
    for (; j < n; j++) {
        float v = falloff[j] - dy2;
        if (v > 0.0f)
            line[j] = blend_rgb(line[j], colour, (uint32_t)(v * strength));
    }
}

void tint_disc(uint32_t colour, float cx, float cy, float rx, float ry, float strength)
{
    // both ends clamped to the frame, so no float (NaN, inf, huge) starts a loop outside it
    int32_t x0 = table_index(cx - rx, render_width + 1), x1 = table_index(cx + rx + 1.0f, render_width + 1);
    int32_t y0 = table_index(cy - ry, render_height + 1), y1 = table_index(cy + ry + 1.0f, render_height + 1);
    if (x0 >= x1)
        return;
    // v = 1 - dx^2 - dy^2 is (1 - dx^2) - dy^2: the column part is the same on every row
    const int32_t n = x1 - x0;
    const __m128 lane = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f), one = _mm_set1_ps(1.0f);
    const __m128 c4 = _mm_set1_ps(cx), r4 = _mm_set1_ps(rx);
    for (int32_t j = 0; j < n; j += 4) {
        const __m128 dx = _mm_div_ps(_mm_sub_ps(_mm_add_ps(_mm_set1_ps((float)(x0 + j)), lane), c4), r4);
        _mm_storeu_ps(column_falloff + j, _mm_sub_ps(one, _mm_mul_ps(dx, dx)));
    }
    for (int32_t j = n; j < n + 3; j++)
        column_falloff[j] = -1.0f;
    for (int32_t i = y0; i < y1; i++) {
        float dy = ((float)i - cy) / ry;
        disc_row(frame_buffer + i * render_width + x0, column_falloff, n, dy * dy, strength, colour);
    }
}

void glow_disc(float cx, float cy, float rx, float ry, float strength)
{
    tint_disc(0xFFFFFFu, cx, cy, rx, ry, strength);
}

static uint32_t next_state()
{
    rng_state = rng_state * 1664525u + 1013904223u;
    return rng_state;
}

void draw_falling_snow(float t, float pos_x)
{
    // a fixed seed gives the same flakes every frame; they move only with t and the rider
    uint32_t saved = rng_state;
    rng_state = 763u;
    const int32_t W = render_width, H = render_height;
    for (int k = 0; k < 680; k++) {
        uint32_t u1 = next_state(), u2 = next_state(), u3 = next_state();
        float s = 1.0f + (float)(u1 >> 8) * 1.3113022e-07f; // 1 to 3.2 pixels
        // limited before the conversion, which a run time past 10^7 s would overflow
        int32_t y = (int32_t)clamp_safe((float)(u3 >> 8) * (float)H * 5.9604645e-08f + 55.0f * s * t, -2e9f, 2e9f) % H;
        int32_t x =
            (int32_t)clamp_safe((float)(u2 >> 8) * (float)W * 5.9604645e-08f - 16.0f * pos_x - 42.0f * s * t, -2e9f, 2e9f) %
            W;
        x = (x + W) % W;
        glow_disc((float)x, (float)y, s, s, 167.0f);
    }
    rng_state = saved;
}
