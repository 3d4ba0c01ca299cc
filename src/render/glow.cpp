// Soft white ellipses (flakes, glints) and the falling snow of TIMBER PASS.
#include "render/render.h"

void glow_disc(float cx, float cy, float rx, float ry, float strength)
{
    float x0 = cx - rx > 0.0f ? cx - rx : 0.0f, y0 = cy - ry > 0.0f ? cy - ry : 0.0f;
    float x1 = cx + rx + 1.0f < (float)render_width ? cx + rx + 1.0f : (float)render_width;
    float y1 = cy + ry + 1.0f < (float)render_height ? cy + ry + 1.0f : (float)render_height;
    int j0 = (int)x0, j1 = (int)x1, i1 = (int)y1;
    for (int i = (int)y0; i < i1; i++) {
        float dy = ((float)i - cy) / ry;
        uint32_t* row = frame_buffer + i * render_width;
        for (int j = j0; j < j1; j++) {
            float dx = ((float)j - cx) / rx;
            float v = 1.0f - dx * dx - dy * dy;
            if (v > 0.0f)
                row[j] = blend_rgb(row[j], 0xFFFFFFu, (uint32_t)(v * strength));
        }
    }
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
        int32_t y = (int32_t)((float)(u3 >> 8) * (float)H * 5.9604645e-08f + 55.0f * s * t) % H;
        int32_t x = (int32_t)((float)(u2 >> 8) * (float)W * 5.9604645e-08f - 16.0f * pos_x - 42.0f * s * t) % W;
        x = (x + W) % W;
        glow_disc((float)x, (float)y, s, s, 167.0f);
    }
    rng_state = saved;
}
