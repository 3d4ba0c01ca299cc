// The title screen and the screens over the scene.
#include "ui/ui.h"

#include "app/assets.h"
#include "render/targets.h"

void render_frame(int32_t width, int32_t height)
{
    render_width = width;
    render_height = height;
    clamp_render_size();
    const uint32_t* image = (const uint32_t*)title_images();
    for (int32_t y = 0; y < render_height; y++)
        for (int32_t x = 0; x < render_width; x++)
            frame_buffer[y * render_width + x] = image[(y * 540 / render_height) * 960 + x * 960 / render_width] | 0xFF000000u;
}
