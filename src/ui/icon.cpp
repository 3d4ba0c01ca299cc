// The desktop icon, resampled from the title poster: an average over each icon pixel's footprint
// (bilinear taps, enough of them to cover it when shrinking), then rounded corners.
#include "ui/icon.h"

#include <cmath>

#include "app/assets.h"

static constexpr int TITLE_W = 960, TITLE_H = 540; // each of the three title posters of block 6
static_assert(ASSET_BLOCK_SIZES[6] == 3u * TITLE_W * TITLE_H * 4);
static_assert(ICON_CROP.x >= 0 && ICON_CROP.y >= 0 && ICON_CROP.x + ICON_CROP.size <= TITLE_W &&
              ICON_CROP.y + ICON_CROP.size <= TITLE_H);

// One channel of the poster at a point in pixel units (pixel centres at +0.5), bilinear, edges clamped.
static float poster_at(const uint8_t* poster, float x, float y, int channel)
{
    float fx = x - 0.5f, fy = y - 0.5f;
    int x0 = (int)floorf(fx), y0 = (int)floorf(fy);
    float tx = fx - (float)x0, ty = fy - (float)y0;
    auto px = [&](int i, int j) {
        i = i < 0 ? 0 : i >= TITLE_W ? TITLE_W - 1 : i;
        j = j < 0 ? 0 : j >= TITLE_H ? TITLE_H - 1 : j;
        return (float)poster[((size_t)j * TITLE_W + (size_t)i) * 4 + (size_t)channel];
    };
    float top = px(x0, y0) + (px(x0 + 1, y0) - px(x0, y0)) * tx;
    float bottom = px(x0, y0 + 1) + (px(x0 + 1, y0 + 1) - px(x0, y0 + 1)) * tx;
    return top + (bottom - top) * ty;
}

void draw_icon(const uint8_t* poster, int size, uint8_t* rgba)
{
    float scale = (float)ICON_CROP.size / (float)size; // poster pixels per icon pixel
    int taps = (int)ceilf(scale);                      // per axis: one when enlarging
    float radius = 0.16f * (float)size;                // corner rounding
    for (int j = 0; j < size; j++)
        for (int i = 0; i < size; i++) {
            uint8_t* out = rgba + ((size_t)j * size + (size_t)i) * 4;
            for (int c = 0; c < 3; c++) {
                float sum = 0.0f;
                for (int v = 0; v < taps; v++)
                    for (int u = 0; u < taps; u++) {
                        float x = (float)ICON_CROP.x + ((float)i + ((float)u + 0.5f) / (float)taps) * scale;
                        float y = (float)ICON_CROP.y + ((float)j + ((float)v + 0.5f) / (float)taps) * scale;
                        sum += poster_at(poster, x, y, c);
                    }
                out[c] = (uint8_t)lrintf(sum / (float)(taps * taps));
            }
            // coverage of the rounded square, a one-pixel soft edge in the corners
            float cx = fminf((float)i + 0.5f, (float)size - ((float)i + 0.5f));
            float cy = fminf((float)j + 0.5f, (float)size - ((float)j + 0.5f));
            float alpha = 1.0f;
            if (cx < radius && cy < radius) {
                float dx = radius - cx, dy = radius - cy;
                alpha = fminf(1.0f, fmaxf(0.0f, radius - sqrtf(dx * dx + dy * dy) + 0.5f));
            }
            out[3] = (uint8_t)lrintf(alpha * 255.0f);
        }
}
