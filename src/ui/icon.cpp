// The desktop icon, resampled from the title poster: an average over each icon pixel's footprint
// (bilinear taps, enough of them to cover it when shrinking), then rounded corners. The small
// sizes, where the poster's rider is a squiggle, draw a plain mark instead: a board over a peak.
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

// The mark's colours: the poster's sky, snow in sun and shade, the jacket's orange and the
// trousers' navy for the board's deck and base.
struct MarkColour {
    float r, g, b;
};
static constexpr MarkColour SKY_TOP = {70, 126, 214}, SKY_LOW = {150, 194, 240};
static constexpr MarkColour SNOW = {250, 251, 253}, SNOW_SHADE = {186, 206, 232};
static constexpr MarkColour DECK = {232, 92, 40}, BASE = {30, 46, 72};

// Distance from p to the segment a -> b.
static float to_segment(float ax, float ay, float bx, float by, float px, float py)
{
    float dx = bx - ax, dy = by - ay;
    float t = fmaxf(0.0f, fminf(1.0f, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)));
    float ex = px - ax - t * dx, ey = py - ay - t * dy;
    return sqrtf(ex * ex + ey * ey);
}

// The mark's colour at (u, v) across the icon, v down: sky, a snowy peak lit from the right
// with a lower one beside it, and a board on the snow in front with its bindings.
static MarkColour mark_at(float u, float v)
{
    auto mix = [](MarkColour a, MarkColour b, float t) {
        return MarkColour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
    };
    MarkColour c = mix(SKY_TOP, SKY_LOW, v);
    // the lower peak on the left, then the main one; each face toward -x lies in shade
    if (v > 0.5f + 1.0f * fabsf(u - 0.2f))
        c = u < 0.2f ? SNOW_SHADE : SNOW;
    if (v > 0.2f + 1.15f * fabsf(u - 0.56f))
        c = u < 0.56f - 0.25f * (v - 0.2f) ? SNOW_SHADE : SNOW;
    // the board, riding the snow in front: a rounded bar rising to the right, its dark base a
    // little below the deck, and two bindings standing on it
    const float ax = 0.13f, ay = 0.8f, bx = 0.87f, by = 0.6f, half = 0.06f;
    if (to_segment(ax, ay + 0.055f, bx, by + 0.055f, u, v) < half)
        c = BASE;
    if (to_segment(ax, ay, bx, by, u, v) < half)
        c = DECK;
    for (int n = 0; n < 2; n++) {
        float t = n == 0 ? 0.3f : 0.7f;
        float px = ax + (bx - ax) * t, py = ay + (by - ay) * t; // on the deck's centre line
        if (to_segment(px + 0.02f, py - 0.06f, px + 0.045f, py - 0.15f, u, v) < 0.048f)
            c = BASE;
    }
    return c;
}

// Fills size x size RGB pixels of the mark, each the mean of 8 x 8 samples.
static void paint_mark(int size, uint8_t* rgba)
{
    for (int j = 0; j < size; j++)
        for (int i = 0; i < size; i++) {
            float sum[3] = {0.0f, 0.0f, 0.0f};
            for (int b = 0; b < 8; b++)
                for (int a = 0; a < 8; a++) {
                    MarkColour c = mark_at(((float)i + ((float)a + 0.5f) / 8.0f) / (float)size,
                                           ((float)j + ((float)b + 0.5f) / 8.0f) / (float)size);
                    sum[0] += c.r;
                    sum[1] += c.g;
                    sum[2] += c.b;
                }
            for (int k = 0; k < 3; k++)
                rgba[((size_t)j * size + (size_t)i) * 4 + (size_t)k] = (uint8_t)lrintf(sum[k] / 64.0f);
        }
}

void draw_icon(const uint8_t* poster, int size, uint8_t* rgba)
{
    if (size <= MAX_MARK_SIZE)
        paint_mark(size, rgba);
    float scale = (float)ICON_CROP.size / (float)size; // poster pixels per icon pixel
    int taps = (int)ceilf(scale);                      // per axis: one when enlarging
    float radius = 0.16f * (float)size;                // corner rounding
    for (int j = 0; j < size; j++)
        for (int i = 0; i < size; i++) {
            uint8_t* out = rgba + ((size_t)j * size + (size_t)i) * 4;
            for (int c = 0; c < 3 && size > MAX_MARK_SIZE; c++) {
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
