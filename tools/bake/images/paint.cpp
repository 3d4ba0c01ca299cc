// The painting kit's maths, noise, canvases and row threads. Every function here gives the same
// bits on every x86-64 machine: plain float operations, no libm transcendental, no contraction.
#include "paint.h"

#include <cstring>
#include <thread>

// --- maths -------------------------------------------------------------------------

float psin(float x)
{
    // reduce to [-pi, pi] with a split 2 pi so large arguments keep their precision
    float k = floorf_(x * 0.159154943f + 0.5f);
    // 6.28125 has so few significant bits that k times it is exact for moderate k; the second
    // constant supplies the rest of 2 pi.
    float r = (x - k * 6.28125f) - k * 0.00193530717f;
    // sin(pi - r) equals sin(r), so r is folded into the quarter turn either side of zero where
    // the polynomial holds: r = 2 becomes about 1.1416.
    if (r > 1.57079633f)
        r = 3.14159265f - r;
    else if (r < -1.57079633f)
        r = -3.14159265f - r;
    float r2 = r * r;
    // Taylor to r^11: below 1e-7 on [-pi/2, pi/2]
    float p = -2.50521084e-8f;
    p = p * r2 + 2.75573192e-6f;
    p = p * r2 - 1.98412698e-4f;
    p = p * r2 + 8.33333333e-3f;
    p = p * r2 - 1.66666667e-1f;
    return r + r * r2 * p;
}

float pcos(float x) { return psin(x + 1.57079633f); }

float pexp(float x)
{
    // The clamp bounds k to -126..127, so the biased exponent built below stays within a normal
    // float's 1..254.
    x = clampf(x, -87.0f, 88.0f);
    float k = floorf_(x * 1.44269504f + 0.5f);
    // Writes x as k ln 2 + r with |r| at most about 0.35, where a degree 7 Taylor series is
    // enough; ln 2 is split in two to limit rounding error.
    float r = (x - k * 0.693145752f) - k * 1.42860677e-6f;
    float p = 1.98412698e-4f;
    p = p * r + 1.38888889e-3f;
    p = p * r + 8.33333333e-3f;
    p = p * r + 4.16666667e-2f;
    p = p * r + 1.66666667e-1f;
    p = p * r + 0.5f;
    p = p * r + 1.0f;
    p = p * r + 1.0f;
    int32_t e = (int32_t)k + 127;
    if (e <= 0)
        return 0.0f;
    // Builds 2^k directly in the float's exponent field: k = 3 gives 130 << 23, which reads back
    // as 8.0.
    uint32_t bits = (uint32_t)e << 23;
    float scale;
    memcpy(&scale, &bits, 4);
    return p * scale;
}

float plog(float x)
{
    if (x <= 0.0f)
        return -87.0f;
    uint32_t bits;
    memcpy(&bits, &x, 4);
    int32_t e = (int32_t)((bits >> 23) & 255) - 127;
    // Keeps the mantissa and forces the exponent to zero, so m lies in [1, 2) and x = m * 2^e.
    bits = (bits & 0x007FFFFFu) | 0x3F800000u;
    float m;
    memcpy(&m, &bits, 4);
    // Centres m around 1, in about 0.707 to 1.414, to keep s small: x = 1.5 becomes m = 0.75 with
    // e = 1.
    if (m > 1.41421356f) {
        m *= 0.5f;
        e++;
    }
    // Uses ln m = 2 atanh((m - 1) / (m + 1)), whose series has odd powers only and is summed here
    // to s^9.
    float s = (m - 1.0f) / (m + 1.0f);
    float s2 = s * s;
    float p = 1.0f / 9.0f;
    p = p * s2 + 1.0f / 7.0f;
    p = p * s2 + 0.2f;
    p = p * s2 + 1.0f / 3.0f;
    p = p * s2 + 1.0f;
    return 2.0f * s * p + (float)e * 0.693147181f;
}

// Computes x^y as exp(y ln x). A zero or negative base gives 0 whatever y is, even y = 0.
float ppow(float x, float y) { return x <= 0.0f ? 0.0f : pexp(y * plog(x)); }

float psqrt(float x)
{
    // sqrt is exact in IEEE arithmetic, so the builtin is safe
    return x <= 0.0f ? 0.0f : __builtin_sqrtf(x);
}

static float atan_unit(float t)
{
    // |t| <= 1: fold into |t| <= tan(pi/8) first
    bool fold = t > 0.414213562f;
    // Uses atan t = pi/4 + atan((t - 1) / (t + 1)); t = 1 folds to 0 and returns pi/4. Only
    // positive t is folded, which suffices because patan2 passes ratios of absolute values.
    if (fold)
        t = (t - 1.0f) / (t + 1.0f);
    float t2 = t * t;
    float p = -1.0f / 15.0f;
    p = p * t2 + 1.0f / 13.0f;
    p = p * t2 - 1.0f / 11.0f;
    p = p * t2 + 1.0f / 9.0f;
    p = p * t2 - 1.0f / 7.0f;
    p = p * t2 + 0.2f;
    p = p * t2 - 1.0f / 3.0f;
    float a = t + t * t2 * p;
    return fold ? a + 0.785398163f : a;
}

float patan2(float y, float x)
{
    float ax = absf(x), ay = absf(y);
    if (ax == 0.0f && ay == 0.0f)
        return 0.0f;
    // Dividing the smaller magnitude by the larger keeps the ratio within atan_unit's range and
    // never divides by zero once the origin is excluded. The signs are restored afterwards: y = 1,
    // x = -1 goes from pi/4 to 3 pi/4.
    float a = ay <= ax ? atan_unit(ay / ax) : 1.57079633f - atan_unit(ax / ay);
    if (x < 0.0f)
        a = 3.14159265f - a;
    return y < 0.0f ? -a : a;
}

// --- noise -------------------------------------------------------------------------

uint32_t hash2(int32_t x, int32_t y, uint32_t seed)
{
    // Unsigned arithmetic makes negative coordinates and overflow wrap in a defined way. The
    // shifts and multiplications below spread each input bit across the word.
    uint32_t h = (uint32_t)x * 0x8DA6B343u ^ (uint32_t)y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Only the top 24 bits are kept because a float holds them exactly; the largest result is
// 16777215/16777216, so rounding can't reach 1.
float hash01(int32_t x, int32_t y, uint32_t seed) { return (float)(hash2(x, y, seed) >> 8) * (1.0f / 16777216.0f); }

// Sixteen unit gradients, 22.5 degrees apart.
static constexpr float GRAD[16][2] = {
    {1.0f, 0.0f}, {0.92387953f, 0.38268343f}, {0.70710678f, 0.70710678f}, {0.38268343f, 0.92387953f},
    {0.0f, 1.0f}, {-0.38268343f, 0.92387953f}, {-0.70710678f, 0.70710678f}, {-0.92387953f, 0.38268343f},
    {-1.0f, 0.0f}, {-0.92387953f, -0.38268343f}, {-0.70710678f, -0.70710678f}, {-0.38268343f, -0.92387953f},
    {0.0f, -1.0f}, {0.38268343f, -0.92387953f}, {0.70710678f, -0.70710678f}, {0.92387953f, -0.38268343f},
};

static inline int32_t wrap(int32_t i, int32_t period)
{
    if (period <= 0)
        return i;
    // C++ remainders take the sign of i, so negatives are shifted up: i = -1 with period 4 gives
    // 3.
    int32_t m = i % period;
    return m < 0 ? m + period : m;
}

// A shuffled 0..255 for the lattice: three table reads are much cheaper than a full hash.
struct Perm {
    uint8_t p[256];
};

static constexpr Perm make_perm()
{
    Perm t{};
    for (int i = 0; i < 256; i++)
        t.p[i] = (uint8_t)i;
    uint32_t s = 2463534242u;
    // A Fisher-Yates shuffle driven by a xorshift generator. The fixed non-zero start makes the
    // table a compile-time constant; changing it would change all the gradient noise.
    for (int i = 255; i > 0; i--) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        int j = (int)(s % (uint32_t)(i + 1));
        uint8_t v = t.p[i];
        t.p[i] = t.p[j];
        t.p[j] = v;
    }
    return t;
}

static constexpr Perm PERM = make_perm();

static inline float corner(int32_t ix, int32_t iy, float fx, float fy, uint32_t seed, int32_t period)
{
    uint32_t x = (uint32_t)wrap(ix, period), y = (uint32_t)wrap(iy, period);
    // The table index repeats every 256 cells, so the bits of x and y above the low eight shift
    // the last lookup, by 37 or 101 per block, to keep neighbouring blocks from being copies.
    uint32_t h = PERM.p[(PERM.p[(PERM.p[(seed ^ (seed >> 8)) & 255] + x) & 255] + y + (x >> 8) * 37u + (y >> 8) * 101u) & 255];
    const float* g = GRAD[h & 15];
    return g[0] * fx + g[1] * fy;
}

// Inlined into the octave loops below, where nearly all the baker's time goes.
static inline __attribute__((always_inline)) float gradient_noise(float x, float y, uint32_t seed, int32_t period)
{
    float x0 = floorf_(x), y0 = floorf_(y);
    int32_t ix = (int32_t)x0, iy = (int32_t)y0;
    float fx = x - x0, fy = y - y0;
    // The quintic fade has zero first and second derivatives at 0 and 1, so neighbouring cells
    // join without visible creases.
    float u = fx * fx * fx * (fx * (fx * 6.0f - 15.0f) + 10.0f);
    float v = fy * fy * fy * (fy * (fy * 6.0f - 15.0f) + 10.0f);
    float a = corner(ix, iy, fx, fy, seed, period);
    float b = corner(ix + 1, iy, fx - 1.0f, fy, seed, period);
    float c = corner(ix, iy + 1, fx, fy - 1.0f, seed, period);
    float d = corner(ix + 1, iy + 1, fx - 1.0f, fy - 1.0f, seed, period);
    float top = a + (b - a) * u;
    float bottom = c + (d - c) * u;
    // With unit gradients the blend peaks at about 0.707, in the middle of a cell, so the factor
    // sqrt 2 brings the range to about [-1, 1].
    return 1.41421356f * (top + (bottom - top) * v);
}

float gnoise(float x, float y, uint32_t seed, int32_t period) { return gradient_noise(x, y, seed, period); }

// Needs at least one octave, since the sum is divided by the total amplitude.
float fbm(float x, float y, uint32_t seed, int octaves, float gain, int32_t period)
{
    float sum = 0.0f, amp = 1.0f, norm = 0.0f;
    for (int o = 0; o < octaves; o++) {
        sum += amp * gradient_noise(x, y, seed + 977u * (uint32_t)o, period);
        norm += amp;
        amp *= gain;
        x *= 2.0f;
        y *= 2.0f;
        if (period > 0)
            period *= 2;
        else {
            // a rotation between octaves hides the lattice's axes
            float t = 0.8f * x - 0.6f * y;
            y = 0.6f * x + 0.8f * y;
            x = t;
        }
    }
    return sum / norm;
}

float ridged(float x, float y, uint32_t seed, int octaves)
{
    float sum = 0.0f, amp = 0.5f, weight = 1.0f, norm = 0.0f;
    for (int o = 0; o < octaves; o++) {
        float s = 1.0f - absf(gradient_noise(x, y, seed + 131u * (uint32_t)o, 0));
        s *= s;
        s *= weight;
        // A strong octave lets the next one through in full, a weak one damps it: s = 0.3 gives
        // weight 0.6, and 0.5 or more gives 1. Detail therefore gathers on the crests and the
        // valleys stay smooth.
        weight = sat(2.0f * s);
        sum += amp * s;
        norm += amp;
        amp *= 0.5f;
        // The pair (1.6, 1.2) has length 2, so this doubles the frequency and rotates in one step.
        float t = 1.6f * x - 1.2f * y;
        y = 1.2f * x + 1.6f * y;
        x = t;
    }
    return sum / norm;
}

void cells(float x, float y, uint32_t seed, float& d1, float& d2, int32_t period)
{
    float x0 = floorf_(x), y0 = floorf_(y);
    int32_t ix = (int32_t)x0, iy = (int32_t)y0;
    // Distances stay squared until the end. A point in the 3 x 3 neighbourhood is less than 2 away
    // on each axis, so its squared distance is below 8 and 9 acts as infinity.
    d1 = d2 = 9.0f;
    for (int j = -1; j <= 1; j++)
        for (int i = -1; i <= 1; i++) {
            // Only the hash sees the wrapped cell; the offsets below use the unwrapped i and j, so
            // points stay in place across a tile's seam.
            int32_t cx = wrap(ix + i, period), cy = wrap(iy + j, period);
            float px = (float)i + hash01(cx, cy, seed) - (x - x0);
            float py = (float)j + hash01(cx, cy, seed + 1u) - (y - y0);
            float d = px * px + py * py;
            if (d < d1) {
                d2 = d1;
                d1 = d;
            } else if (d < d2)
                d2 = d;
        }
    d1 = psqrt(d1);
    d2 = psqrt(d2);
}

// --- canvases ----------------------------------------------------------------------

void Canvas::init(int w, int h)
{
    width = w;
    height = h;
    // Clears every pixel to transparent black, also when the canvas is reused.
    px.assign((size_t)4 * w * h, 0.0f);
}

void Canvas::over(int x, int y, Rgb c, float a)
{
    // Off-canvas pixels are skipped, so callers may paint shapes that overhang the edges.
    if (x < 0 || y < 0 || x >= width || y >= height || a <= 0.0f)
        return;
    a = a > 1.0f ? 1.0f : a;
    float* p = at(x, y);
    float k = 1.0f - a;
    p[0] = c.r * a + p[0] * k;
    p[1] = c.g * a + p[1] * k;
    p[2] = c.b * a + p[2] * k;
    p[3] = a + p[3] * k;
}

// Unlike over, this does no clipping: x and y must lie inside the canvas.
void Canvas::set(int x, int y, Rgb c)
{
    float* p = at(x, y);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = 1.0f;
}

void downsample(const Canvas& big, int factor, Canvas& out)
{
    // Leftover columns and rows are dropped when the size isn't a multiple of factor. The output
    // must be a different canvas, because init clears it before the input is read.
    out.init(big.width / factor, big.height / factor);
    float inv = 1.0f / (float)(factor * factor);
    for (int y = 0; y < out.height; y++)
        for (int x = 0; x < out.width; x++) {
            // Averaging premultiplied values weights colour by coverage, so transparent pixels
            // don't darken or tint an edge.
            float s[4] = {0, 0, 0, 0};
            for (int j = 0; j < factor; j++) {
                const float* p = &big.px[(size_t)4 * ((size_t)(y * factor + j) * big.width + x * factor)];
                for (int i = 0; i < factor; i++)
                    for (int c = 0; c < 4; c++)
                        s[c] += p[4 * i + c];
            }
            float* o = out.at(x, y);
            for (int c = 0; c < 4; c++)
                o[c] = s[c] * inv;
        }
}

void halve_columns(const Canvas& wide, Canvas& out)
{
    out.init(wide.width / 2, wide.height);
    for (size_t i = 0; i < out.px.size(); i += 4) {
        size_t pixel = i / 4;
        size_t y = pixel / (size_t)out.width, x = pixel % (size_t)out.width;
        // Output column x averages input columns 2x and 2x + 1, so a 2880-wide canvas gives 1440.
        const float* a = &wide.px[4 * (y * (size_t)wide.width + 2 * x)];
        for (int c = 0; c < 4; c++)
            out.px[i + (size_t)c] = 0.5f * (a[c] + a[4 + c]);
    }
}

void double_rows(const Canvas& in, Canvas& out)
{
    out.init(in.width, in.height * 2);
    size_t row = (size_t)4 * in.width;
    for (int y = 0; y < out.height; y++)
        for (size_t i = 0; i < row; i++)
            out.px[(size_t)y * row + i] = in.px[(size_t)(y / 2) * row + i];
}

// Clamping comes before the cast because converting an out-of-range float to an integer is
// undefined. Adding 0.5 rounds to nearest: 0.5 becomes 128.
static inline uint8_t to_byte(float v) { return (uint8_t)(int32_t)(clampf(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

void store_rgba_band(const Canvas& c, uint8_t* dest, int dest_width, int x0)
{
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            const float* p = &c.px[(size_t)4 * ((size_t)y * c.width + x)];
            // dest_width is the whole image's width in pixels, so rows step over the neighbouring
            // bands; x0 plus the canvas width must not exceed it.
            uint8_t* o = dest + (size_t)4 * ((size_t)y * dest_width + x0 + x);
            float a = p[3];
            // Coverage this low would round to alpha 0 anyway, and skipping it avoids dividing by
            // zero or nearly zero.
            if (a <= 1.0f / 512.0f) {
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            float inv = 1.0f / a;
            o[0] = to_byte(p[0] * inv);
            o[1] = to_byte(p[1] * inv);
            o[2] = to_byte(p[2] * inv);
            o[3] = to_byte(a);
        }
}

void store_rgba(const Canvas& c, uint8_t* dest) { store_rgba_band(c, dest, c.width, 0); }

// --- threads -----------------------------------------------------------------------

void parallel_rows(int rows, void (*fn)(void* ctx, int row), void* ctx)
{
    // rows are interleaved so uneven rows share out; no row depends on another or on timing
    int n = (int)std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown, so at least one worker, the
    // calling thread, is assumed.
    n = n < 1 ? 1 : (n > 8 ? 8 : n);
    std::vector<std::thread> pool;
    for (int t = 1; t < n; t++)
        pool.emplace_back([=] {
            // With n = 4, thread 1 takes rows 1, 5, 9 and so on, while the calling thread takes 0,
            // 4, 8. fn runs concurrently on the shared ctx, so it must write only to its own row's
            // data.
            for (int r = t; r < rows; r += n)
                fn(ctx, r);
        });
    for (int r = 0; r < rows; r += n)
        fn(ctx, r);
    // Joining before returning lets ctx point to the caller's locals and means all rows are
    // finished afterwards.
    for (auto& th : pool)
        th.join();
}
