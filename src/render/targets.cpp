// The frame and depth buffers, sized once for the largest render size, and the flat fill.
#include "render/targets.h"

// Holds the shared pixel and depth storage, whose rows are packed at the current render_width, not
// at the maximum, so a new width moves every row after the first.
uint32_t frame_buffer[MAX_RENDER_PIXELS];
float depth_buffer[MAX_RENDER_PIXELS];
int32_t render_width = 1280;
int32_t render_height = 720;
Camera camera;

static float limit(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

void clamp_render_size()
{
    render_width = (int32_t)limit((float)render_width, 320.0f, 1920.0f);
    render_height = (int32_t)limit((float)render_height, 180.0f, 1080.0f);
}

void fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t a)
{
    // Clips to the frame; a rectangle wholly outside leaves an empty range and the loops do
    // nothing.
    int32_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    int32_t x1 = x + w > render_width ? render_width : x + w;
    int32_t y1 = y + h > render_height ? render_height : y + h;
    for (int32_t j = y0; j < y1; j++) {
        uint32_t* row = frame_buffer + j * render_width;
        // From 256 up the colour replaces the pixel outright; below that it is blended, with
        // negative weights raised to 0.
        if (a >= 256) {
            for (int32_t i = x0; i < x1; i++)
                row[i] = colour;
        } else {
            uint32_t wa = a < 0 ? 0u : (uint32_t)a;
            const __m128i weights = _mm_set1_epi32((int)wa), all = _mm_set1_epi32(-1);
            int32_t i = x0;
            for (; i + 4 <= x1; i += 4) {
                __m128i* p = (__m128i*)(row + i);
                _mm_storeu_si128(p, blend_four(_mm_loadu_si128(p), colour, weights, all));
            }
            // Finishes the last one to three pixels of the row with the same weight.
            for (; i < x1; i++)
                row[i] = blend_rgb(row[i], colour, wa);
        }
    }
}
