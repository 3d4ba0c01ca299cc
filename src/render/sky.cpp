// The sky pass: the course's backdrop above the terrain, panned with the projection centre,
// squeezed exponentially above its top edge and hazed towards the horizon. Owns the haze cache.
#include <cmath>
#include <cstring>
#include <emmintrin.h> // four sky pixels per step

#include "app/assets.h"
#include "game/game.h"
#include "render/render.h"

uint32_t sky_rows[SKY_MAX_WIDTH * SKY_MAX_ROWS];
uint8_t sky_row_done[SKY_MAX_ROWS];
int32_t sky_key = -1;
int32_t sky_column[MAX_RENDER_WIDTH];

static constexpr uint32_t HAZE_A = 0xFFF1E4D6u; // R 214, G 228, B 241
static constexpr uint32_t HAZE_B = 0xFFFBE8D6u; // R 214, G 232, B 251; also below the image
static constexpr float SKY_DEPTH = 500.0f;      // farther than anything a later pass draws

struct Backdrop {
    const uint32_t* pixels;
    int32_t width, height;
    bool mode_a; // smooth haze band above the middle, else haze only near the bottom
    float lift;  // mode A: haze added everywhere
};

static Backdrop current_backdrop()
{
    if (course_index == 1)
        return {(const uint32_t*)asset_block(5), 1440, 576, false, 0.0f};
    if (course_index == 2 && park_sunset)
        return {(const uint32_t*)asset_block(6), 1440, 576, false, 0.0f};
    return {(const uint32_t*)asset_block(0), 1983, 793, true, course_index == 2 ? 39.0f : 18.0f};
}

static void haze_row(const Backdrop& b, int r)
{
    float t = ((float)r + 0.5f) / (float)b.height;
    uint32_t a;
    if (b.mode_a) {
        float u = clamp01(1.8181818f * (t - 0.16f));
        a = (uint32_t)limitf(100.0f * u * u * (3.0f - 2.0f * u) + b.lift, 0.0f, 154.0f);
    } else {
        a = (uint32_t)limitf(320.0f * (t - 0.75f), 0.0f, 152.0f);
    }
    uint32_t haze = b.mode_a ? HAZE_A : HAZE_B;
    const uint32_t* src = b.pixels + r * b.width;
    uint32_t* dst = sky_rows + r * b.width;
    for (int x = 0; x < b.width; x++)
        dst[x] = blend_rgb(src[x], haze, a);
    sky_row_done[r] = 1;
}

// A row wholly above the terrain: eight pixels per step, their depths in two stores.
static void sky_row(uint32_t* __restrict fb, float* __restrict db, const uint32_t* __restrict row, int32_t W)
{
    const __m128 far = _mm_set1_ps(SKY_DEPTH);
    const int32_t* __restrict column = sky_column;
    int32_t x = 0;
    for (; x + 8 <= W; x += 8) {
        const int32_t* c = column + x;
        uint32_t* f = fb + x;
        f[0] = row[c[0]];
        f[1] = row[c[1]];
        f[2] = row[c[2]];
        f[3] = row[c[3]];
        f[4] = row[c[4]];
        f[5] = row[c[5]];
        f[6] = row[c[6]];
        f[7] = row[c[7]];
        _mm_storeu_ps(db + x, far);
        _mm_storeu_ps(db + x + 4, far);
    }
    for (; x < W; x++) {
        fb[x] = row[column[x]];
        db[x] = SKY_DEPTH;
    }
}

// A row that meets the terrain: only the columns whose terrain starts below row y, tested
// four at a time so that runs of sky or of terrain cost one compare.
template <bool FLAT>
static void sky_row_part(uint32_t* __restrict fb, float* __restrict db, const uint32_t* __restrict row, int32_t y,
                         int32_t W)
{
    const __m128 far = _mm_set1_ps(SKY_DEPTH);
    const __m128i line = _mm_set1_epi32(y);
    int32_t x = 0;
    for (; x + 4 <= W; x += 4) {
        int sky = _mm_movemask_ps(_mm_castsi128_ps(
            _mm_cmpgt_epi32(_mm_loadu_si128((const __m128i*)(column_top + x)), line)));
        if (sky == 0)
            continue;
        if (sky == 15) {
            for (int l = 0; l < 4; l++)
                fb[x + l] = FLAT ? HAZE_B : row[sky_column[x + l]];
            _mm_storeu_ps(db + x, far);
            continue;
        }
        for (int l = 0; l < 4; l++)
            if (sky >> l & 1) {
                fb[x + l] = FLAT ? HAZE_B : row[sky_column[x + l]];
                db[x + l] = SKY_DEPTH;
            }
    }
    for (; x < W; x++)
        if (y < column_top[x]) {
            fb[x] = FLAT ? HAZE_B : row[sky_column[x]];
            db[x] = SKY_DEPTH;
        }
}

void draw_sky()
{
    int32_t key = course_index == 2 ? 2 + (park_sunset ? 1 : 0) : course_index;
    if (key != sky_key) {
        for (int r = 0; r < SKY_MAX_ROWS; r++)
            sky_row_done[r] = 0;
        sky_key = key;
    }
    const Backdrop b = current_backdrop();
    const int32_t W = render_width, H = render_height;
    const float wi = (float)b.width, hi = (float)b.height;
    const bool park_day = course_index == 2 && !park_sunset;

    // the image spans s pixels and pans by 5.3 % of the centre's offset from the middle
    float s = 1.6f * (float)H > 1.06f * (float)W ? 1.6f * (float)H : 1.06f * (float)W;
    float vs = 0.4f * s;
    float off = wi / 2.0f + (0.5f * (float)W - camera.centre_x) * 0.053f * wi / (float)W;
    if (park_day) {
        s *= 1.22f;
        off += 120.963005f;
        vs *= 1.08f;
    }
    off -= 0.5f * (float)W * wi / s;
    for (int x = 0; x < W; x++)
        sky_column[x] = (int32_t)limitf(((float)x + 0.5f) * wi / s + off, 0.0f, wi - 1.0f);

    bool flat = false;
    int previous_row = -1; // image row of the row above when that was a whole row of sky
    for (int y = 0; y < terrain_top_max; y++) {
        float v = ((float)y - camera.centre_y) * 0.76f / vs;
        // above -0.233 the image maps linearly; beyond, its top rows are squeezed so the sky
        // never runs out (equal value and slope where the pieces meet)
        float vv = v < -0.233f ? 0.12f * std::exp(8.333334f * (v + 0.233f)) : v + 0.353f;
        int r = (int)limitf(hi * vv, 0.0f, hi - 1.0f);
        if (!sky_row_done[r])
            haze_row(b, r);
        const uint32_t* row = sky_rows + r * b.width;
        uint32_t* fb = frame_buffer + y * W;
        float* db = depth_buffer + y * W;
        if (y < terrain_top_min && !flat) {
            // at the larger sizes neighbouring rows often read the same image row
            if (y > 0 && r == previous_row) {
                memcpy(fb, fb - W, (size_t)W * sizeof(uint32_t));
                memcpy(db, db - W, (size_t)W * sizeof(float));
            } else {
                sky_row(fb, db, row, W);
            }
            previous_row = r;
        } else if (flat) {
            sky_row_part<true>(fb, db, row, y, W);
        } else {
            sky_row_part<false>(fb, db, row, y, W);
        }
        if (vv > 1.01f && (float)y > 0.68f * (float)H)
            flat = true;
    }
}
