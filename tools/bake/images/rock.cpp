// Block 2: one large snow-capped boulder of 1180 x 590, lit from +x, standing in a drift. The
// stone is a union of three noisy ellipsoids cut by planes and split into tilted facets by
// cellular noise; snow lies on what faces up, and a skirt of drift snow buries the foot: the
// terrain's own colours and detail texture, thinning out in clumps below the ground line, so
// the sprite has no edge of its own where it meets the snow, near or far.
#include <vector>

#include "images.h"
#include "paint.h"

static constexpr int ROCK_W = 1180, ROCK_H = 590;
static constexpr int ROCK_SUPERSAMPLE = 2;
static constexpr float STONE_SQUEEZE = 0.84f; // the stone keeps the middle, the drift runs out to the sides

struct Blob {
    float x, y, rx, ry;
};

// x across 0..2, y up from the bottom edge 0..1; the game sinks the lowest 18 % into the snow
static constexpr Blob BLOBS[3] = {
    {1.02f, 0.18f, 0.86f, 0.74f}, // the main block
    {0.45f, 0.10f, 0.42f, 0.46f}, // a shoulder to the left
    {1.56f, 0.06f, 0.40f, 0.40f}, // a lower step to the right
};
static_assert(sizeof(BLOBS) / sizeof(BLOBS[0]) == 3, "three blobs");

// Straight cuts through the blobs: a rock breaks along planes, so its outline has corners.
struct Cut {
    float nx, ny, d;
};
static constexpr Cut CUTS[5] = {
    {-0.42f, 0.91f, 0.80f},  // the left roof
    {0.55f, 0.84f, 1.43f},   // the right roof
    {-0.95f, 0.31f, -0.06f}, // the left flank
    {0.92f, 0.39f, 1.86f},   // the right flank
    {0.05f, 1.0f, 0.9f},     // a flat top
};

// The terrain's snow at shade s (0..1), as the GHOST RIDGE snow palette spans it; the park by
// day is within a few levels of it, and the game tints the sprite on the other two lights.
static Rgb terrain_snow(float s)
{
    return rgb8(75, 110, 159) + rgb8(161, 132, 94) * s;
}
static constexpr float SNOW_LEVEL = 0.86f; // the shade of open, evenly lit snow
static constexpr float GROUND_LINE = 0.18f; // the game sinks the sprite this far into the snow
// Metres of snow per unit of x across the drift, at the width of a middling rock (16 m over
// x 0..2), and how much more snow a unit up covers: the drift is seen at a slant, like the slope.
static constexpr float DRIFT_METRES = 8.0f;
static constexpr float DRIFT_SLANT = 3.0f;

// The terrain's own detail textures, 1024 x 1024 each, while the rock is painted.
static const int8_t* drift_texture;
static const int8_t* drift_grain;

// The terrain's detail on snow at (x, y): its base texture and fine grain, as the terrain pass
// reads them on the mountains at close range, in palette steps.
static float terrain_detail(float x, float y)
{
    float gx = DRIFT_METRES * x, gz = DRIFT_METRES * DRIFT_SLANT * y;
    int t = drift_texture[((int32_t)(20.0f * gz - 9.0f * gx) & 1023) * 1024 + ((int32_t)(9.0f * gz + 21.0f * gx) & 1023)];
    int g = drift_grain[((int32_t)(111.0f * gz) & 1023) * 1024 + ((int32_t)(111.0f * gx) & 1023)];
    return (float)(t + g);
}

// The terrain's snow at shade s with detail m: each palette step moves red and green by
// 0.62 levels plus a little more on bright snow, blue by two thirds of that.
static Rgb terrain_snow_detail(float s, float m)
{
    float o = m * (0.62f + 0.0014509805f * 255.0f * s) / 255.0f;
    return terrain_snow(s) + rgb(o, o, 0.66f * o);
}

// How much of the sprite is left at (x, y): all of it from the ground line up; below it the
// drift thins out in clumps along a wandering edge, and nothing is left along the bottom rows.
static float foot_cover(float x, float y)
{
    float edge = 0.1f + 0.035f * fbm(x * 5.0f, 0.5f, 111u, 3);
    float clumps = 0.045f * fbm(x * 24.0f, y * 30.0f, 113u, 3) + 0.015f * gnoise(x * 90.0f, y * 90.0f, 114u);
    float thinned = smooth(edge - 0.035f, edge + 0.02f, y + clumps) * smooth(0.0f, 0.03f, y);
    float whole = smooth(GROUND_LINE - 0.03f, GROUND_LINE, y);
    return thinned > whole ? thinned : whole;
}

// Inside-ness of the rock's blocks and cuts at (x, y), before any noise: positive inside.
static float block_field(float x, float y)
{
    x = 1.0f + (x - 1.0f) / STONE_SQUEEZE;
    float best = -1.0f;
    for (const Blob& b : BLOBS) {
        float dx = (x - b.x) / b.rx, dy = (y - b.y) / b.ry;
        float f = 1.0f - dx * dx - dy * dy;
        // a soft union, so the blobs grow into one another without a seam
        float h = sat(1.0f - absf(f - best) / 0.5f);
        best = (f > best ? f : best) + h * h * 0.125f;
    }
    for (const Cut& c : CUTS) {
        float f = 2.2f * (c.d - (c.nx * x + c.ny * y));
        float h = sat(1.0f - absf(f - best) / 0.12f);
        best = (f < best ? f : best) - h * h * 0.03f;
    }
    return best;
}

// The rock's inside-ness with its weathered noise; its square root is the bulge toward the eye.
static float rock_field(float x, float y)
{
    x = 1.0f + (x - 1.0f) / STONE_SQUEEZE;
    float noise = 0.07f * fbm(x * 2.2f, y * 2.2f, 71u, 4) + 0.012f * ridged(x * 6.0f, y * 6.0f, 73u, 3);
    return block_field(1.0f + (x - 1.0f) * STONE_SQUEEZE, y) + noise;
}

// The tilt of the facet under (x, y): each Voronoi cell is a plane of its own, breaking the
// surface into faces; crack is the distance to the cell's edge.
static void facet(float x, float y, float& tx, float& ty, float& crack)
{
    float s = 3.4f;
    float fx = floorf_(x * s), fy = floorf_(y * s);
    float d1 = 9.0f, d2 = 9.0f;
    tx = ty = 0.0f;
    for (int j = -1; j <= 1; j++)
        for (int i = -1; i <= 1; i++) {
            int32_t cx = (int32_t)fx + i, cy = (int32_t)fy + j;
            float px = (float)cx + hash01(cx, cy, 79u) - x * s;
            float py = (float)cy + hash01(cx, cy, 80u) - y * s;
            float d = psqrt(px * px + py * py);
            if (d < d1) {
                d2 = d1;
                d1 = d;
                tx = hash01(cx, cy, 81u) - 0.5f;
                ty = hash01(cx, cy, 82u) - 0.5f;
            } else if (d < d2)
                d2 = d;
        }
    crack = d2 - d1;
}

static float surface(float x, float y)
{
    float f = rock_field(x, y);
    return f <= 0.0f ? -1.0f : 0.9f * psqrt(f);
}

// Top edge of the drift (y units): heaped against the stone, ragged, running out to nothing
// just inside the sprite's sides so no column of the drift is cut off.
static float drift_top(float x)
{
    // scallops: drifts pile in rounded lobes between which the stone shows lower down
    float lobes = sat(0.5f + 0.6f * gnoise(x * 3.6f, 5.0f, 91u));
    float ragged = 0.19f + 0.13f * lobes * lobes + 0.03f * fbm(x * 6.0f, 2.0f, 93u, 2) + 0.004f * gnoise(x * 31.0f, 1.0f, 94u);
    float mound = smooth(0.02f, 0.5f, x) * smooth(1.98f, 1.5f, x);
    return ragged * mound * (2.0f - mound);
}

struct RockJob {
    Canvas* canvas;
    std::vector<float> bulge; // surface per canvas pixel, negative outside
};

static void bulge_row(void* ctx, int row)
{
    RockJob& job = *(RockJob*)ctx;
    const Canvas& C = *job.canvas;
    float scale = 1.0f / (float)C.height;
    float y = 1.0f - ((float)row + 0.5f) * scale;
    for (int col = 0; col < C.width; col++)
        job.bulge[(size_t)row * C.width + col] = surface(((float)col + 0.5f) * scale, y);
}

// Lit stone (with its cap of snow) at (x, y); b points at the pixel's bulge.
static Rgb stone_colour(const Canvas& C, const float* b, int col, int row, float x, float y, float drift)
{
    float scale = 1.0f / (float)C.height;
    float z = b[0];
    // the slope of the round form from the noiseless blocks, a little of the weathering's on top
    float e = 4.0f * scale;
    auto form = [](float fx, float fy) {
        float f = block_field(fx, fy);
        return f <= 0.0f ? 0.0f : 0.9f * psqrt(f);
    };
    float zx = col + 4 < C.width ? b[4] : -1.0f, zy = row >= 4 ? b[-4 * C.width] : -1.0f;
    zx = zx < 0.0f ? z - 0.03f : zx;
    zy = zy < 0.0f ? z - 0.03f : zy;
    float f0 = form(x, y);
    float gx = (form(x + e, y) - f0) / e + 0.35f * (zx - z) / e;
    float gy = (form(x, y + e) - f0) / e + 0.35f * (zy - z) / e;
    float tx, ty, crack;
    facet(x, y, tx, ty, crack);
    float smooth_inv = 1.0f / psqrt(gx * gx + gy * gy + 1.0f);
    float up = -gy * smooth_inv, side = -gx * smooth_inv; // of the smooth surface, before the facets
    // the big form first, the facets second: a boulder reads by its round shading
    const float L[3] = {0.72f, 0.5f, 0.48f}; // toward the sun: +x, up, toward the eye
    auto sun_on = [&L](float nx, float ny) {
        float inv = 1.0f / psqrt(nx * nx + ny * ny + 1.0f);
        float ndl = (nx * L[0] + ny * L[1] + L[2]) * inv;
        float s = sat((ndl + 0.1f) / 1.1f);
        return s * (0.4f + 0.6f * s);
    };
    float ny = -gy + 2.0f * ty;
    float sun = sun_on(-gx + 2.0f * tx, ny);
    float cap_sun = sun_on(-gx + 0.2f * tx, -gy + 0.2f * ty);
    ny /= psqrt(ny * ny + 1.0f);

    float n1 = fbm(x * 5.0f, y * 5.0f, 83u, 4);
    // snow rests where the surface faces up
    float snow = smooth(0.72f, 0.82f, up + 0.3f * n1 + 0.12f * fbm(x * 14.0f, y * 14.0f, 85u, 2) + 0.2f * (y - 0.5f));

    // granite: grey and warm grey, fine speckle, strata, dull green lichen on the shaded side
    float strata = 0.88f + 0.12f * gnoise(x * 3.0f, y * 26.0f, 89u);
    float speckle = 0.95f + 0.1f * gnoise(x * 40.0f, y * 40.0f, 95u);
    Rgb stone = mix(rgb(0.45f, 0.44f, 0.43f), rgb(0.54f, 0.49f, 0.42f), sat(0.5f + n1)) * (strata * speckle);
    float lichen = smooth(0.25f, 0.45f, fbm(x * 7.0f, y * 7.0f, 97u, 3) - 0.3f * side);
    stone = mix(stone, rgb(0.33f, 0.36f, 0.27f), 0.5f * lichen);
    // cracks are narrow grooves with a lit lip on the sunward face; the foot is in the drift's shade
    float groove = 0.5f + 0.5f * smooth(0.0f, 0.018f, crack);
    float lip = smooth(0.018f, 0.03f, crack) * smooth(0.06f, 0.03f, crack) * sat(2.0f * tx + 0.5f);
    float foot = 0.55f + 0.45f * smooth(0.0f, 0.22f, y - drift);
    Rgb light = rgb(1.3f, 1.24f, 1.12f) * (sun * groove) + rgb(0.80f, 0.86f, 0.98f) * ((0.6f + 0.4f * up) * groove * foot) +
                rgb(0.2f, 0.22f, 0.26f) * (sat(0.2f - ny) * foot); // snow light bounced onto faces that look down
    Rgb c = stone * light * (1.0f + 0.35f * lip * sun);
    // the cap is snow in the same light as the drift, with its shadow side cool
    float lit_snow = sat(0.2f + 0.9f * cap_sun + 0.1f * n1);
    Rgb cap = mix(terrain_snow(0.45f), terrain_snow(1.0f), lit_snow);
    return mix(c, cap, snow);
}

// Drift snow at (x, y) under its top edge top: the terrain's snow at its open-slope shade
// along the bottom, rounded over and lit toward the crest, shaded where it meets the stone.
static Rgb drift_colour(float x, float y, float top, bool under_stone)
{
    float below = top - y;
    float crest = smooth(0.07f, 0.0f, below);
    float slope = (drift_top(x + 0.01f) - drift_top(x - 0.01f)) / 0.02f; // > 0: faces -x, away from the sun
    float lit = clampf(0.5f * crest - 0.5f * slope * crest, -0.6f, 0.6f);
    float contact = under_stone ? smooth(0.04f, 0.0f, below) : 0.0f;
    float open = smooth(0.17f, 0.06f, y); // along the bottom edge: exactly the open snow
    float s = SNOW_LEVEL + (0.1f * lit - 0.12f * contact) * (1.0f - open);
    return terrain_snow_detail(sat(s), terrain_detail(x, y));
}

static void rock_row(void* ctx, int row)
{
    RockJob& job = *(RockJob*)ctx;
    Canvas& C = *job.canvas;
    float scale = 1.0f / (float)C.height;
    float y = 1.0f - ((float)row + 0.5f) * scale;
    for (int col = 0; col < C.width; col++) {
        float x = ((float)col + 0.5f) * scale;
        const float* b = &job.bulge[(size_t)row * C.width + col];
        float top = drift_top(x);
        float cover = sat((top - y) / scale + 0.5f); // of the drift, smoothed over one pixel
        bool stone = b[0] >= 0.0f;
        if (stone && cover < 1.0f)
            C.set(col, row, stone_colour(C, b, col, row, x, y, top));
        if (cover > 0.0f)
            C.over(col, row, drift_colour(x, y, top, stone), cover);
        if (y < GROUND_LINE) {
            float keep = foot_cover(x, y);
            float* p = C.at(col, row);
            for (int k = 0; k < 4; k++)
                p[k] *= keep;
        }
    }
}

void paint_rock(uint8_t* block2, const int8_t* texture, const int8_t* grain)
{
    drift_texture = texture;
    drift_grain = grain;
    Canvas big, out;
    big.init(ROCK_W * ROCK_SUPERSAMPLE, ROCK_H * ROCK_SUPERSAMPLE);
    RockJob job{&big, std::vector<float>((size_t)big.width * big.height)};
    parallel_rows(big.height, bulge_row, &job);
    parallel_rows(big.height, rock_row, &job);
    downsample(big, ROCK_SUPERSAMPLE, out);
    store_rgba(out, block2);
}
