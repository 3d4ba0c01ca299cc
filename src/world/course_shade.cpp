// Snow brightness: lit slope, cavities darkened and crests lightened over 4 m, cast shadows
// subtracted; the park's groomed middle gets its corduroy and block pattern.
#include "world/course.h"

#include <cmath>
#ifdef __SSE2__
#include <emmintrin.h> // four cells at a time, with the same single-precision operations
#endif

static inline float clampf(float v, float lo, float hi)
{
    v = v < lo ? lo : v;
    return v > hi ? hi : v;
}

// Lit brightness of a cell from its height differences across and along the slope.
static inline float lit(float dx, float dz)
{
    float light = (0.79f - 0.38f * dz - 0.91f * dx) / sqrtf(dx * dx + dz * dz + 1.0f);
    return clampf(0.7f + 0.74f * (light - 0.69f), 0.18f, 0.95f);
}

// Cavity term from the heights 8 cells (4 m) away on all four sides.
static inline float cavity(const float* h, int32_t v)
{
    float k = 0.068f * (h[v - 8] + h[v + 8] + h[v - 8 * GRID_COLUMNS] + h[v + 8 * GRID_COLUMNS] - 4.0f * h[v]);
    return clampf(k, -0.04f, 0.145f);
}

// Lit brightness of cells [first, end) of a row starting at flat index v0.
static void lit_cells(const float* h, int32_t v0, int32_t first, int32_t end, float* b)
{
    int32_t i = first;
#ifdef __SSE2__
    const __m128 c079 = _mm_set1_ps(0.79f), c038 = _mm_set1_ps(0.38f), c091 = _mm_set1_ps(0.91f);
    const __m128 one = _mm_set1_ps(1.0f), c07 = _mm_set1_ps(0.7f), c074 = _mm_set1_ps(0.74f);
    const __m128 c069 = _mm_set1_ps(0.69f), lo = _mm_set1_ps(0.18f), hi = _mm_set1_ps(0.95f);
    for (; i + 4 <= end; i += 4) {
        const float* p = h + v0 + i;
        __m128 dx = _mm_sub_ps(_mm_loadu_ps(p + 1), _mm_loadu_ps(p - 1));
        __m128 dz = _mm_sub_ps(_mm_loadu_ps(p + GRID_COLUMNS), _mm_loadu_ps(p - GRID_COLUMNS));
        __m128 num = _mm_sub_ps(_mm_sub_ps(c079, _mm_mul_ps(c038, dz)), _mm_mul_ps(c091, dx));
        __m128 len = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dz, dz)), one));
        __m128 v = _mm_add_ps(c07, _mm_mul_ps(c074, _mm_sub_ps(_mm_div_ps(num, len), c069)));
        v = _mm_min_ps(_mm_max_ps(v, lo), hi);
        _mm_storeu_ps(b + i, v);
    }
#endif
    for (; i < end; i++) {
        int32_t v = v0 + i;
        b[i] = lit(h[v + 1] - h[v - 1], h[v + GRID_COLUMNS] - h[v - GRID_COLUMNS]);
    }
}

// Cavity terms of cells [first, end) of a row starting at flat index v0.
static void cavity_cells(const float* h, int32_t v0, int32_t first, int32_t end, float* k)
{
    int32_t i = first;
#ifdef __SSE2__
    const __m128 c0068 = _mm_set1_ps(0.068f), four = _mm_set1_ps(4.0f);
    const __m128 lo = _mm_set1_ps(-0.04f), hi = _mm_set1_ps(0.145f);
    for (; i + 4 <= end; i += 4) {
        const float* p = h + v0 + i;
        __m128 sum = _mm_add_ps(_mm_loadu_ps(p - 8), _mm_loadu_ps(p + 8));
        sum = _mm_add_ps(sum, _mm_loadu_ps(p - 8 * GRID_COLUMNS));
        sum = _mm_add_ps(sum, _mm_loadu_ps(p + 8 * GRID_COLUMNS));
        sum = _mm_sub_ps(sum, _mm_mul_ps(four, _mm_loadu_ps(p)));
        __m128 v = _mm_min_ps(_mm_max_ps(_mm_mul_ps(c0068, sum), lo), hi);
        _mm_storeu_ps(k + i, v);
    }
#endif
    for (; i < end; i++)
        k[i] = cavity(h, v0 + i);
}

// Groomed corduroy: one dark and one light column every 8 (4 m), faintest on the centre line,
// over blocks of 4 m by 5.5 m.
static void groom(int32_t row, float* b, float* k)
{
    for (int32_t i = 154; i <= 230; i++) {
        float q = (float)cell_hash((uint32_t)i, (uint32_t)row) / 255.0f;
        float o = clamp01((12.0f - (float)(i > 192 ? i - 192 : 192 - i)) / 8.0f);
        float o2 = clamp01(1.08f - 0.55f * o - 0.36f * q);
        float c = i % 8 == 0 ? -0.048f * o2 : (i % 8 == 1 ? 0.032f * o2 : 0.0f);
        b[i] = b[i] + 0.018f * (q - 0.5f) + c;
        k[i] = k[i] + 0.42f * larger(k[i], 0.0f);
    }
}

// Rows are independent of each other; rows 0 and R - 1 have no neighbours and stay unwritten.
void bake_shade_rows(int32_t first_row, int32_t end_row)
{
    const int32_t rows = course_rows();
    const float* h = height_grid;
    float b[GRID_COLUMNS];
    float k[GRID_COLUMNS];
    for (int32_t r = first_row; r < end_row; r++) {
        const int32_t v0 = r * GRID_COLUMNS;
        // at columns 0 and 384 the horizontal neighbour is simply the adjacent flat index
        lit_cells(h, v0, 0, GRID_COLUMNS, b);
        for (int32_t i = 0; i < GRID_COLUMNS; i++)
            k[i] = 0.0f;
        if (r >= 8 && r <= rows - 9)
            cavity_cells(h, v0, 8, 377, k);
        if (course_index == 2)
            groom(r, b, k);
        const uint8_t* shadow = shadow_grid + v0;
        uint8_t* shade = shade_grid + v0;
        for (int32_t i = 0; i < GRID_COLUMNS; i++)
            shade[i] = (uint8_t)(255.0f * clampf(b[i] - (float)shadow[i] / 315.0f - k[i], 0.055f, 1.0f));
    }
}
