// The snow detail textures, built once: fine grain and the mountains' base texture from the
// noise image of asset block 3, and the park's groomed corduroy with its seams, tracks and mips.
#include <cmath>

#include "app/assets.h"
#include "render/render.h"
#include "world/course.h"

int8_t snow_grain[1024 * 1024];
int8_t snow_texture[1024 * 1024];
int8_t groomed_texture[1024 * 2048];
int8_t groomed_mip1[512 * 512];
int8_t groomed_mip2[128 * 256];
bool snow_textures_ready = false;

static constexpr int NOISE_NEUTRAL = 222; // level of the noise image that adds no detail

static int tex(int row, int column) { return snow_texture[(row & 1023) * 1024 + (column & 1023)]; }

static void build_groomed_row(int i)
{
    int8_t* out = groomed_texture + i * 2048;
    float e = 6.2831855f * (float)i / 1024.0f;
    float b = std::sin(e), g4 = std::sin(4.0f * e);
    // corduroy ridges every 4 texels, a seam every 256, both wandering a little along z
    int v = nearest_int(2.4f * b + 1.2f * g4) + 16;
    for (int j = 0; j < 2048; j++) {
        int f = j + v;
        float n = (float)tex(i / 11 + 19, j / 21 + 107);
        float h = limitf(0.021f * n + 0.7f, 0.27f, 1.0f);
        static constexpr float RIDGE[4] = {-15.0f, 9.0f, 0.0f, -3.0f};
        int o = (int)(RIDGE[f & 3] * h);
        int fm = f & 255;
        int s = (int)((fm <= 2 ? -12.0f : fm <= 6 ? 6.0f : fm <= 10 ? -3.0f : 0.0f) * h);
        int mix = (3 * tex(i / 2 + j / 27, i / 32 + j / 8) + 5 * tex(2 * (i & 511), j / 3)) / 8;
        out[j] = (int8_t)limitf((float)(o + mix + s) + 0.54f * n, -92.0f, 74.0f);
    }
    // board tracks: nine wavy grooves of varying width and depth
    for (int k = 0; k < 9; k++) {
        float fk = ((k - 1) & 1) == 0 ? 2.0f : 1.0f;
        float w = std::sin(fk * e + 2.39f * (float)k);
        float gk = std::cos(2.0f * ((float)(1 + (k & 1)) * e + 2.39f * (float)k));
        float sc = std::sin(0.81f * (float)k + 3.0f * e);
        int count = (int)(10.0f * sc * sc + 4.5f);
        int centre = nearest_int(123.0f * w + 52.0f * gk - 216.0f + 54.0f * (float)k);
        float cw = std::cos(1.7f * (float)k + 3.0f * e);
        float hw = 0.54f * cw * cw + 0.43f;
        for (int l = -count - 5; l <= count + 5; l++) {
            int fl = (l < 0 ? -l : l) - count;
            int r = fl < 0 ? -7 : fl < 2 ? -35 : (l <= 0 ? (6 - fl) * 2 : (6 - fl) * 6);
            int8_t& t = out[(centre + l) & 2047];
            float noise = 0.9f * (float)tex(5 * i, 4 * l + centre);
            t = (int8_t)limitf((noise + (float)r) * hw + (float)t * (1.0f - 0.47f * hw), -112.0f, 86.0f);
        }
    }
    // ski tracks: twelve narrow pairs of ridge and groove
    for (int l = 0; l < 12; l++) {
        float ph = (float)((l % 3) + 1) * e + 1.72f * (float)l;
        float bl = std::sin(ph);
        int c = nearest_int(28.0f * std::cos(2.0f * ph) + 81.0f * bl + 173.0f * (float)l);
        float o = 0.36f * std::cos(1.17f * (float)l + 3.0f * e) + 0.54f;
        auto gain = [&](int column, float amount) {
            int8_t& t = out[column & 2047];
            t = (int8_t)limitf((float)t + amount, -108.0f, 84.0f);
        };
        for (int m = -10; m <= -8; m++)
            gain(c + m, 9.0f * o);
        for (int m = -7; m <= 10; m++)
            gain(c + m, m < -5 ? -29.0f * o : m <= 5 ? -7.0f * o : m <= 7 ? -22.0f * o : 15.0f * o);
    }
}

void build_snow_textures()
{
    const uint8_t* a = asset_block(3);
    for (int r = 0; r < 1024; r++)
        for (int c = 0; c < 1024; c++) {
            float v = (float)(a[(r * 1024 + c) * 4] - NOISE_NEUTRAL);
            snow_grain[r * 1024 + c] = (int8_t)limitf(0.5f * v, -120.0f, 120.0f);
            // a second, sheared and rescaled read breaks up the image's own pattern
            int r2 = (2 * r - c / 2) & 1023, c2 = (r / 2 + 2 * c) & 1023;
            float v2 = (float)(a[(r2 * 1024 + c2) * 4] - NOISE_NEUTRAL);
            snow_texture[r * 1024 + c] = (int8_t)limitf(0.47f * v + 0.56f * v2, -120.0f, 120.0f);
        }
    for (int i = 0; i < 1024; i++)
        build_groomed_row(i);
    for (int r = 0; r < 512; r++)
        for (int c = 0; c < 512; c++) {
            int s = 0;
            for (int y = 0; y < 2; y++)
                for (int x = 0; x < 4; x++)
                    s += groomed_texture[(2 * r + y) * 2048 + 4 * c + x];
            groomed_mip1[r * 512 + c] = (int8_t)(s / 8);
        }
    for (int r = 0; r < 128; r++)
        for (int c = 0; c < 256; c++) {
            int s = 0;
            for (int y = 0; y < 4; y++)
                for (int x = 0; x < 2; x++)
                    s += groomed_mip1[(4 * r + y) * 512 + 2 * c + x];
            groomed_mip2[r * 256 + c] = (int8_t)(s / 8);
        }
    snow_textures_ready = true;
}
