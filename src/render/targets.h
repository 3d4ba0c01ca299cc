// Render targets: the colour and depth buffers, the render size, the blend rule and the camera.
#pragma once
#include <cstdint>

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

// Clamp the render size to [320, 1920] x [180, 1080].
void clamp_render_size();
// [x, x + w) x [y, y + h) clipped to the frame; a >= 256 writes the colour as it is.
void fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t a);
