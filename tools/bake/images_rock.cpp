// Block 2: one large snow-capped rock of 1180 x 590, lit from +x. The rock is a union of three
// noisy ellipsoids, split into tilted facets by cellular noise; snow lies on what faces up.
#include <vector>

#include "images.h"
#include "paint.h"

static constexpr int ROCK_W = 1180, ROCK_H = 590;
static constexpr int ROCK_SUPERSAMPLE = 2;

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
    {0.05f, 1.0f, 0.83f},    // a flat top
};

// Inside-ness of the rock at (x, y): positive inside; its square root is the bulge toward the eye.
static float rock_field(float x, float y)
{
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
    best += 0.07f * fbm(x * 2.2f, y * 2.2f, 71u, 4) + 0.012f * ridged(x * 6.0f, y * 6.0f, 73u, 3);
    return best;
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
    return f <= 0.0f ? -1.0f : 0.5f * psqrt(f);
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

static void rock_row(void* ctx, int row)
{
    RockJob& job = *(RockJob*)ctx;
    Canvas& C = *job.canvas;
    float scale = 1.0f / (float)C.height;
    float y = 1.0f - ((float)row + 0.5f) * scale;
    const float L[3] = {0.8f, 0.45f, 0.4f}; // toward the sun: +x, up, toward the eye
    for (int col = 0; col < C.width; col++) {
        float x = ((float)col + 0.5f) * scale;
        const float* b = &job.bulge[(size_t)row * C.width + col];
        float z = b[0];
        if (z < 0.0f)
            continue;
        // neighbours two pixels away (0.0034 units): right, and the row above
        float e = 2.0f * scale;
        float zx = col + 2 < C.width ? b[2] : -1.0f, zy = row >= 2 ? b[-2 * C.width] : -1.0f;
        zx = zx < 0.0f ? z - 0.015f : zx;
        zy = zy < 0.0f ? z - 0.015f : zy;
        float nx = -(zx - z) / e, ny = -(zy - z) / e;
        float tx, ty, crack;
        facet(x, y, tx, ty, crack);
        float smooth_inv = 1.0f / psqrt(nx * nx + ny * ny + 1.0f);
        float up = ny * smooth_inv, side = nx * smooth_inv; // of the smooth surface, before the facets
        nx += 1.4f * tx;
        ny += 1.4f * ty;
        float inv = 1.0f / psqrt(nx * nx + ny * ny + 1.0f);
        float ndl = sat((nx * L[0] + ny * L[1] + L[2]) * inv);

        float n1 = fbm(x * 5.0f, y * 5.0f, 83u, 4);
        // snow rests where the surface faces up, and drifts bury the foot
        float snow = smooth(0.46f, 0.56f, up + 0.3f * n1 + 0.12f * fbm(x * 14.0f, y * 14.0f, 85u, 2) + 0.2f * (y - 0.5f));
        float bank = y - 0.21f - 0.05f * fbm(x * 2.5f, 1.0f, 87u, 3);
        float drift = smooth(0.01f, -0.01f, bank);
        snow = snow > drift ? snow : drift;

        Rgb c;
        float sun_snow = sat(0.2f + 0.9f * sat(0.5f * up + 0.35f + 0.6f * side));
        Rgb snow_c = mix(rgb(0.58f, 0.67f, 0.84f), rgb(1.0f, 0.99f, 0.97f), sun_snow);
        if (drift > 0.0f) {
            // the bank is a soft hump of its own, brighter toward its crest and the sun
            float crest = sat(1.0f + bank * 8.0f);
            Rgb bank_c = mix(rgb(0.62f, 0.71f, 0.87f), rgb(0.98f, 0.98f, 0.97f), sat(0.35f + 0.5f * crest + 0.3f * (x - 1.0f)));
            snow_c = mix(snow_c, bank_c, drift);
        }
        // strata and lichen tint the stone; cracks between the faces stay dark
        float strata = 0.85f + 0.15f * gnoise(x * 3.0f, y * 26.0f, 89u);
        Rgb stone = mix(rgb(0.36f, 0.35f, 0.34f), rgb(0.44f, 0.38f, 0.31f), sat(0.5f + n1)) * strata;
        Rgb light = rgb(1.1f, 1.04f, 0.95f) * ndl + rgb(0.46f, 0.53f, 0.70f) * (0.7f + 0.3f * up);
        c = stone * light * (0.7f + 0.3f * smooth(0.0f, 0.035f, crack));
        c = mix(c, snow_c, snow);
        C.set(col, row, c);
    }
}

void paint_rock(uint8_t* block2)
{
    Canvas big, out;
    big.init(ROCK_W * ROCK_SUPERSAMPLE, ROCK_H * ROCK_SUPERSAMPLE);
    RockJob job{&big, std::vector<float>((size_t)big.width * big.height)};
    parallel_rows(big.height, bulge_row, &job);
    parallel_rows(big.height, rock_row, &job);
    downsample(big, ROCK_SUPERSAMPLE, out);
    store_rgba(out, block2);
}
