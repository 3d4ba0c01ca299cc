// Small scenes for the renderer tests: a flat or rolling field with no features, neutral
// snow textures, a rider at rest, and a hash of the frame and depth buffers.
#pragma once
#include <cmath>
#include <cstring>

#include "game/game.h"
#include "render/render.h"
#include "rider/rider.h"
#include "world/world.h"

// Field of height h0 + amplitude * bumps, on GHOST RIDGE's row with no objects or rails.
inline void fixture_field(float h0, float amplitude, uint8_t shade)
{
    course_index = 0;
    course = mountains[0];
    object_count = rail_count = jump_count = 0;
    for (int r = 0; r < GRID_ROWS; r++)
        for (int c = 0; c < GRID_COLUMNS; c++) {
            int i = r * GRID_COLUMNS + c;
            height_grid[i] = h0 + amplitude * std::sin(0.21f * (float)c) * std::cos(0.17f * (float)r);
            shade_grid[i] = shade;
            paint_grid[i] = 0;
        }
}

// Textures without detail, so that every pixel reads the neutral palette column.
inline void fixture_plain_snow()
{
    std::memset(snow_grain, 0, sizeof(snow_grain));
    std::memset(snow_texture, 0, sizeof(snow_texture));
    std::memset(groomed_texture, 0, sizeof(groomed_texture));
    std::memset(groomed_mip1, 0, sizeof(groomed_mip1));
    std::memset(groomed_mip2, 0, sizeof(groomed_mip2));
    snow_textures_ready = true;
}

// A fresh start: stance +1, speed 5.8, every other channel 0, standing on the snow.
inline RiderState fixture_rider(float x, float z)
{
    RiderState r;
    std::memset(&r, 0, sizeof(r));
    r.pos_x = x;
    r.pos_z = z;
    r.pos_y = terrain_height(x, z);
    r.speed = 5.8f;
    r.stance_blend = 1.0f;
    r.rail_index = -1;
    return r;
}

inline uint64_t frame_hash()
{
    uint64_t h = 1469598103934665603ull;
    int n = render_width * render_height;
    const uint8_t* p = (const uint8_t*)frame_buffer;
    for (int i = 0; i < 4 * n; i++)
        h = (h ^ p[i]) * 1099511628211ull;
    p = (const uint8_t*)depth_buffer;
    for (int i = 0; i < 4 * n; i++)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

inline void fill_frame(uint32_t colour, float depth)
{
    for (int i = 0; i < MAX_RENDER_PIXELS; i++) {
        frame_buffer[i] = colour;
        depth_buffer[i] = depth;
    }
}
