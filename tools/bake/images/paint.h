// The baker's painting kit: its own float maths (libm picks FMA variants per CPU, which would
// change the bytes between machines), hashed gradient noise, colours and float canvases.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// --- maths -------------------------------------------------------------------------

float psin(float x);
float pcos(float x);
float pexp(float x);
float plog(float x); // natural log, x > 0
float ppow(float x, float y); // x >= 0
float psqrt(float x);
float patan2(float y, float x);

inline float clampf(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }
inline float sat(float x) { return clampf(x, 0.0f, 1.0f); }
inline float mixf(float a, float b, float t) { return a + (b - a) * t; }
inline float smooth(float e0, float e1, float x)
{
    float t = sat((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}
inline float absf(float x) { return x < 0.0f ? -x : x; }
inline float floorf_(float x)
{
    float t = (float)(int32_t)x;
    return t > x ? t - 1.0f : t;
}
inline float fractf(float x) { return x - floorf_(x); }

// --- noise -------------------------------------------------------------------------

uint32_t hash2(int32_t x, int32_t y, uint32_t seed);
// Uniform in [0, 1) from integers.
float hash01(int32_t x, int32_t y, uint32_t seed);
// Gradient noise in about [-1, 1]; the lattice wraps every period cells when period > 0.
float gnoise(float x, float y, uint32_t seed, int32_t period = 0);
// Sum of octaves, each twice the frequency and gain times the amplitude; normalised to about [-1, 1].
float fbm(float x, float y, uint32_t seed, int octaves, float gain = 0.5f, int32_t period = 0);
// Sharp-crested ridges in [0, 1]: folded noise, each octave weighted by the one before.
float ridged(float x, float y, uint32_t seed, int octaves);
// Distance to the nearest of jittered cell points, and to the second nearest (cellular noise).
void cells(float x, float y, uint32_t seed, float& d1, float& d2, int32_t period = 0);

// --- colour ------------------------------------------------------------------------

struct Rgb {
    float r, g, b;
};

inline Rgb rgb(float r, float g, float b) { return {r, g, b}; }
inline Rgb rgb8(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }
inline Rgb mix(Rgb a, Rgb b, float t) { return {mixf(a.r, b.r, t), mixf(a.g, b.g, t), mixf(a.b, b.b, t)}; }
inline Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

// A canvas of premultiplied colour and coverage, painted over and then stored into a block.
struct Canvas {
    int width = 0, height = 0;
    std::vector<float> px; // r, g, b, a per pixel, premultiplied

    void init(int w, int h);
    float* at(int x, int y) { return &px[(size_t)4 * ((size_t)y * width + x)]; }
    // Paints colour c over pixel (x, y) with coverage a (0..1).
    void over(int x, int y, Rgb c, float a);
    // Sets pixel (x, y) opaque.
    void set(int x, int y, Rgb c);
};

// Box-averages factor x factor pixels into a canvas factor times smaller.
void downsample(const Canvas& big, int factor, Canvas& out);
// Averages pairs of columns: a canvas twice as wide becomes one of equal width and height.
void halve_columns(const Canvas& wide, Canvas& out);
// Repeats every row twice: a canvas becomes one twice as tall.
void double_rows(const Canvas& in, Canvas& out);
// Writes the canvas as bytes R, G, B, A, colour un-premultiplied, rounded.
void store_rgba(const Canvas& c, uint8_t* dest);
// As store_rgba into a column band of a wider image (the tree atlas).
void store_rgba_band(const Canvas& c, uint8_t* dest, int dest_width, int x0);

// Splits rows [0, rows) into slices run on several threads; each row must be independent.
void parallel_rows(int rows, void (*fn)(void* ctx, int row), void* ctx);
