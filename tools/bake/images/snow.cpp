// Block 3: the snow noise the terrain textures are built from, tiling in both directions.
// Only the first byte of a pixel is read (neutral 222); the others repeat it so the block shows as grey.
#include <vector>

#include "images.h"
#include "paint.h"

static constexpr int NOISE_SIZE = 1024;
static constexpr int NEUTRAL = 222;

static void snow_row(void* ctx, int y)
{
    float* out = (float*)ctx + (size_t)y * NOISE_SIZE;
    for (int x = 0; x < NOISE_SIZE; x++) {
        float u = (float)x / NOISE_SIZE, v = (float)y / NOISE_SIZE;
        // soft drifts, a little wind ripple along one axis, then crystal grain; periods divide the tile
        float drift = fbm(u * 8.0f, v * 8.0f, 301u, 3, 0.5f, 8);
        float ripple = fbm(u * 16.0f, v * 64.0f, 307u, 2, 0.5f, 16);
        float grain = fbm(u * 128.0f, v * 128.0f, 311u, 2, 0.6f, 128);
        float d1, d2;
        cells(u * 96.0f, v * 96.0f, 313u, d1, d2, 96);
        float crust = (d2 - d1) < 0.08f ? -0.6f : 0.0f; // thin cracks between crust plates
        out[x] = 26.0f * drift + 12.0f * ripple + 28.0f * grain + 10.0f * crust;
    }
}

void paint_snow_noise(uint8_t* block3)
{
    std::vector<float> field((size_t)NOISE_SIZE * NOISE_SIZE);
    parallel_rows(NOISE_SIZE, snow_row, field.data());
    // centre exactly on the neutral level so the textures carry no brightness bias
    double sum = 0.0;
    for (float f : field)
        sum += f;
    float mean = (float)(sum / (double)field.size());
    for (size_t i = 0; i < field.size(); i++) {
        float a = clampf((float)NEUTRAL + field[i] - mean, 0.0f, 255.0f);
        uint8_t b = (uint8_t)(int32_t)(a + 0.5f);
        block3[4 * i] = block3[4 * i + 1] = block3[4 * i + 2] = b;
        block3[4 * i + 3] = 255;
    }
}
