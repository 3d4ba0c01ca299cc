// Included ahead of every file of the browser build. Emscripten's SSE headers convert floats to
// integers one lane at a time through lrint, which makes whole frames several times slower;
// these give the same bits from wasm SIMD: truncation, and 0x80000000 for NaN and for values
// outside the int range, as the x86 instructions do.
#pragma once
#ifdef __cplusplus
#include <emmintrin.h>
#include <wasm_simd128.h>

#include <cstdint>

static inline __m128i web_cvttps_epi32(__m128 a)
{
    v128_t v = (v128_t)a;
    v128_t in_range = wasm_f32x4_lt(wasm_f32x4_abs(v), wasm_f32x4_splat(2147483648.0f));
    // -2^31 itself truncates to the same 0x80000000 either way
    return (__m128i)wasm_v128_bitselect(wasm_i32x4_trunc_sat_f32x4(v), wasm_i32x4_splat(INT32_MIN), in_range);
}

static inline int web_cvttss_si32(__m128 a)
{
    float f = wasm_f32x4_extract_lane((v128_t)a, 0);
    return f >= -2147483648.0f && f < 2147483648.0f ? (int)f : INT32_MIN;
}

#define _mm_cvttps_epi32 web_cvttps_epi32
#define _mm_cvttss_si32 web_cvttss_si32
#endif
