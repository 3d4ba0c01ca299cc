// Frame composition: the render size, the camera, the pass order and the replay captions.
#include "render/render.h"

float caption_air = 0.0f;
float caption_spin_deg = 0.0f;
float caption_spin_rate_deg = 0.0f;
float caption_grab = 0.0f;
int32_t caption_inverted = 0;
float caption_last_air = 0.0f;
float caption_impact = 0.0f;
int32_t caption_practice = 0;

uint32_t* compose_scene(int32_t width, int32_t height, int32_t mode, int32_t frames_back)
{
    render_width = width;
    render_height = height;
    clamp_render_size();
    render_terrain();
    draw_sky();
    return frame_buffer;
}
