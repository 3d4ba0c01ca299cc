// The park's table-top jumps: their surface profile, how it blends into the slope, and the
// markings painted on take-off, knuckle and landing.
#include "world/course.h"

#include <cmath>

int32_t park_jump_number(float z)
{
    return nearest_int((z - 44.0f) / 126.0f);
}

float knuckle_distance(float z)
{
    int32_t n = park_jump_number(z);
    return n >= 0 && n < PARK_JUMP_COUNT ? KNUCKLE_DISTANCES[n] : KNUCKLE_DISTANCE_FALLBACK;
}

struct LandingShape {
    float roll;     // e: metres over which the knuckle rolls from the deck to the landing slope
    float landing;  // f: landing slope
    float steep;    // s: steepest slope, 16 m past the roll
    float deck;     // h: deck slope
    float run_out;  // l: length of the run-out back to the natural slope
};

// The first jump lands a little softer; the later ones have longer run-outs.
static constexpr LandingShape LANDING_SHAPES[4] = {
    {7.5f, 0.5146043f, 0.727f, 0.051f, 16.0f},  // first jump (z < 100)
    {6.95f, 0.502f, 0.727f, 0.051f, 16.0f},     // z 100..420
    {6.95f, 0.502f, 0.7f, 0.041f, 18.0f},       // z >= 420, jump number mod 3 = 1
    {6.95f, 0.502f, 0.7f, 0.039f, 18.0f},       // z >= 420, the others
};

float jump_profile(const Jump& p, float lz)
{
    float a = p.lip_height;
    float b = p.approach_length;
    float g = course.gradient;
    float v = (p.z - 44.0f) / 126.0f;
    int32_t n = v < 0.0f ? (int32_t)(v - 0.5f) : nearest_int(v);
    float r = knuckle_distance(p.z);
    const LandingShape& shape = p.z < 100.0f || n < 0 ? LANDING_SHAPES[0]
                                : p.z < 420.0f      ? LANDING_SHAPES[1]
                                : n % 3 == 1        ? LANDING_SHAPES[2]
                                                    : LANDING_SHAPES[3];
    float e = shape.roll, f = shape.landing, s = shape.steep, h = shape.deck, l = shape.run_out;

    if (lz <= 0.0f) {
        // a parabola from the natural slope b metres out up to a above it at the lip
        float t = clamp01(lz / b + 1.0f);
        return (t * t - 1.0f) * a - lz * g;
    }
    if (lz < 4.2f) {
        // keeps the ramp's slope at the lip, rolls over and drops 1.43 to the deck
        float q = lz / 4.2f;
        float t = clamp01(q);
        return ((2.0f * a / b - g) * (1.0f - q) + h * q) * (1.0f - q) * lz - 1.43f * (t * t) * (3.0f - 2.0f * t);
    }
    float deck = (4.2f - lz) * h - 1.43f;
    if (lz <= r)
        return deck;

    float t = lz - r;
    float d = t - e;
    float vv = clamp01(t / e);
    float roll = (e * (vv * vv * vv) * (1.0f - vv / 2.0f) + larger(d, 0.0f)) * (f - h);
    float u = clamp01(d / 16.0f);
    float steepen = (16.0f * (u * u * u) * (1.0f - u / 2.0f) + larger(d - 16.0f, 0.0f)) * (s - f);
    float start = ((e + 8.0f + r) * (s - f) + (e / 2.0f + r) * (f - h) + 4.2f * h + a - 1.43f) / (s - g);
    float y = l / 2.0f + lz - start;
    float c = clamp01(y / l);
    float run_out = ((1.0f - c / 2.0f) * (c * c) * (c * l) + larger(y - l, 0.0f)) * (s - g);
    float bump = 0.0f;
    if (p.z >= 420.0f) {
        float fade = 1.0f - smoothstep((t - 18.0f) / 21.0f);
        bump = 0.08f * smoothstep((16.0f + t) / 34.0f) * fade + 0.22f * smoothstep((t - 5.0f) / 13.0f) * fade;
    }
    float bump2 = 0.0f;
    if (n == 6 || n == 8)
        bump2 = 0.15f * (1.0f - smoothstep((t - 26.75f) / 13.25f)) * smoothstep((t - 23.3f) / 3.45f);
    return run_out - steepen + bump + bump2 + deck - roll;
}

ParkJumpRow park_jump_row(const Jump& p, float z)
{
    ParkJumpRow row;
    row.jump = &p;
    row.z = z;
    row.lz = z - p.z;
    float s = smoothstep((row.lz - 1.0f) / 24.0f);
    row.edge = 3.35f * s + 2.25f;
    row.target = p.lip_height + course_base_height(p.z) + jump_profile(p, row.lz);
    row.fade = (1.0f - smoothstep((row.lz - 71.0f) / 12.0f)) * smoothstep((p.approach_length + row.lz) / 6.0f);
    row.reach = 3.7f * s + row.edge + p.half_width;
    row.knuckle = knuckle_distance(p.z);
    row.landing_half_width = p.half_width + 3.7f * s;
    return row;
}

float park_jump_cell(const ParkJumpRow& row, float x, float natural)
{
    float weight = row.fade * smoothstep((row.reach - fabsf(x - row.jump->x)) / row.edge);
    return natural + (row.target - natural) * weight;
}

float jump_surface(const Jump& p, float x, float z, float natural)
{
    return park_jump_cell(park_jump_row(p, z), x, natural);
}

uint8_t park_jump_paint(const ParkJumpRow& row, float x)
{
    const Jump& p = *row.jump;
    float lz = row.lz;
    float u = fabsf(x - p.x);
    float b = row.landing_half_width;
    float k = row.knuckle;
    uint8_t paint = 0;
    // later rules overwrite earlier ones
    if (lz == 0.0f && u < p.half_width)
        paint = PAINT_LIP;
    if (lz > -5.5f && lz < -0.5f && u > 2.3f && u < 5.4f) {
        float v = 0.61f * (u - 2.3f) + lz;
        if (fabsf(v + 2.1f) < 0.29f || fabsf(v + 3.25f) < 0.27f)
            paint = PAINT_KICKER;
    }
    if (lz < 0.0f && lz > 1.0f - p.approach_length && fabsf(0.92f - p.half_width + u) < 0.29f) {
        int32_t m7 = nearest_int(2.0f * (p.z - row.z)) % 7; // dashes 2 m on, 1.5 m off
        if (m7 <= 3)
            paint = PAINT_APPROACH_SIDE;
    }
    if (lz > 6.0f + k && lz < 28.0f + k && u > 5.0f && u < 9.5f) {
        float v = 0.3f * (5.0f - u) + lz - 8.0f - k;
        if (fabsf(v - 10.0f * (float)nearest_int(v / 10.0f)) < 0.32f)
            paint = PAINT_LANDING_CHEVRON;
    }
    if (u > 3.1f && u < 7.25f) {
        float v = 0.58f * (3.1f - u) + lz - k;
        if (fabsf(v - 28.0f) < 0.51f || fabsf(v - 29.6f) < 0.46f)
            paint = PAINT_LANDING_SIDE_CHEVRON;
    }
    if (fabsf(lz - k) < 0.32f && u < b)
        paint = PAINT_KNUCKLE;
    if (lz > 1.0f - p.approach_length && lz < 31.0f + k && fabsf(b - 0.33f - u) < 0.29f)
        paint = PAINT_LANDING_SIDE;
    if (lz > 4.0f + k && lz < 29.0f + k && fabsf(b - 0.87f - u) < 0.19f && (int32_t)lz % 6 <= 2)
        paint = PAINT_LANDING_DASH;
    return paint;
}
