// The terrain pass: column marching over the height field with palettes, textures and fog.
#include "render/render.h"

int32_t column_top[MAX_RENDER_WIDTH];
int32_t terrain_top_min = 0;
int32_t terrain_top_max = 0;
uint32_t terrain_palette[256 * PALETTE_DETAIL];
uint32_t fogged_palette[256 * 256];
int32_t palette_key = -1;
DepthSlice depth_slices[MAX_DEPTH_SLICES];
int32_t depth_slice_count = 0;

void render_terrain()
{
    terrain_top_min = render_height;
    terrain_top_max = 0;
    for (int i = 0; i < render_width; i++)
        column_top[i] = render_height;
}
