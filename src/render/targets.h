// Render targets: the colour and depth buffers, the render size, the blend rule and the camera.
#pragma once
#include <cstdint>
#include <emmintrin.h> // blend_four

inline constexpr int MAX_RENDER_WIDTH = 1920;
inline constexpr int MAX_RENDER_HEIGHT = 1080;
inline constexpr int MAX_RENDER_PIXELS = MAX_RENDER_WIDTH * MAX_RENDER_HEIGHT;

// Pixels are 0xAABBGGRR (bytes R, G, B, A in memory); row stride = render_width.
extern uint32_t frame_buffer[MAX_RENDER_PIXELS];
// View depth z - cam_z per pixel, same indexing; sky is 500.
extern float depth_buffer[MAX_RENDER_PIXELS];
extern int32_t render_width;  // 1280 at start
extern int32_t render_height; // 720 at start

// The eye always looks along +z; framing moves the projection centre instead.
struct Camera {
    float cam_x;
    float cam_z;
    float cam_y;
    float centre_x; // screen x of the projection centre
    float focal;    // pixels
    float centre_y; // screen row of the horizon
};
extern Camera camera;

inline float project_x(float x, float d) { return (x - camera.cam_x) * camera.focal / d + camera.centre_x; }
inline float project_y(float y, float d) { return (camera.cam_y - y) * camera.focal / d + camera.centre_y; }

inline uint32_t channel_r(uint32_t p) { return p & 0xFF; }
inline uint32_t channel_g(uint32_t p) { return (p >> 8) & 0xFF; }
inline uint32_t channel_b(uint32_t p) { return (p >> 16) & 0xFF; }

// Weight a in 0..256 (256 = all src); red and blue share one product; alpha is always 0xFF.
inline uint32_t blend_rgb(uint32_t dst, uint32_t src, uint32_t a)
{
    uint32_t na = 256 - a;
    return ((((src & 0xFF00FFu) * a + (dst & 0xFF00FFu) * na) >> 8) & 0xFF00FFu) |
           ((((src & 0xFF00u) * a + (dst & 0xFF00u) * na) >> 8) & 0xFF00u) | 0xFF000000u;
}

// blend_rgb of four pixels toward four colours with four weights 0..256 (int32 lanes) in the
// lanes where keep is all ones, old elsewhere; 16-bit lanes give blend_rgb's bits since no
// product reaches 65536.
inline __m128i blend_four(__m128i old, __m128i colours, __m128i weights, __m128i keep)
{
    const __m128i bytes = _mm_setzero_si128(), all = _mm_set1_epi16(256);
    const __m128i clo = _mm_unpacklo_epi8(colours, bytes), chi = _mm_unpackhi_epi8(colours, bytes);
    const __m128i w2 = _mm_unpacklo_epi16(_mm_packs_epi32(weights, weights), _mm_packs_epi32(weights, weights));
    const __m128i wlo = _mm_unpacklo_epi32(w2, w2), whi = _mm_unpackhi_epi32(w2, w2);
    const __m128i olo = _mm_unpacklo_epi8(old, bytes), ohi = _mm_unpackhi_epi8(old, bytes);
    const __m128i lo =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(clo, wlo), _mm_mullo_epi16(olo, _mm_sub_epi16(all, wlo))), 8);
    const __m128i hi =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(chi, whi), _mm_mullo_epi16(ohi, _mm_sub_epi16(all, whi))), 8);
    const __m128i out = _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32((int)0xFF000000u));
    return _mm_or_si128(_mm_and_si128(keep, out), _mm_andnot_si128(keep, old));
}
inline __m128i blend_four(__m128i old, uint32_t colour, __m128i weights, __m128i keep)
{
    return blend_four(old, _mm_set1_epi32((int)colour), weights, keep);
}

// Clamp the render size to [320, 1920] x [180, 1080].
void clamp_render_size();
// [x, x + w) x [y, y + h) clipped to the frame; a >= 256 writes the colour as it is.
void fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t a);
