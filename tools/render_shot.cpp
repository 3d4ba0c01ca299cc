// Writes one rendered frame to a PPM file, for looking at the renderer's passes.
// Usage: render_shot OUT.ppm COURSE Z [X] [WIDTH HEIGHT] [SUNSET]. Run from the build directory.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/assets.h"
#include "game/game.h"
#include "render/render.h"
#include "world/course.h"

// A stand-in relief for courses whose builder leaves the grid flat.
static void fill_relief()
{
    for (int r = 0; r < GRID_ROWS; r++) {
        float z = (float)r * 0.5f - 34.0f;
        float base = course_base_height(z), cx = course_centre_x(z);
        for (int c = 0; c < GRID_COLUMNS; c++) {
            float x = (float)c * 0.5f - 96.0f, dx = x - cx;
            float wall = dx * dx * 0.012f + 0.7f * std::sin(0.13f * x + 0.05f * z) * std::sin(0.07f * z);
            height_grid[r * GRID_COLUMNS + c] = base + wall;
        }
    }
    for (int r = 0; r < GRID_ROWS; r++)
        for (int c = 0; c < GRID_COLUMNS; c++) {
            int i = r * GRID_COLUMNS + c;
            float sx = c + 1 < GRID_COLUMNS ? height_grid[i + 1] - height_grid[i] : 0.0f;
            shade_grid[i] = (uint8_t)(200.0f + 120.0f * sx < 14.0f ? 14.0f : (200.0f + 120.0f * sx > 255.0f ? 255.0f : 200.0f + 120.0f * sx));
        }
}

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: render_shot OUT.ppm COURSE Z [X] [W H] [SUNSET]\n");
        return 1;
    }
    if (!load_assets()) {
        fprintf(stderr, "no valid Quelvarin.dat here\n");
        return 2;
    }
    int index = atoi(argv[2]);
    float z = (float)atof(argv[3]);
    float x = argc > 4 ? (float)atof(argv[4]) : 0.0f;
    int w = argc > 6 ? atoi(argv[5]) : 1280, h = argc > 6 ? atoi(argv[6]) : 720;
    park_sunset = argc > 7 && atoi(argv[7]) != 0;
    generate_course(index);
    bool flat = true;
    for (int i = 0; i < GRID_CELLS && flat; i += 997)
        flat = height_grid[i] == 0.0f;
    if (flat)
        fill_relief();
    render_width = w;
    render_height = h;
    clamp_render_size();
    float ground = terrain_height(x, z);
    camera = {x, z - 2.6f, ground + 1.5f, 0.42f * render_width, 1.0f * render_height, 0.806f * render_height};
    camera.centre_y = 0.806f * render_height - 1.5f * camera.focal / 2.6f;
    render_terrain();
    draw_sky();
    for (int i = 0; i < object_count; i++)
        draw_object(objects[i]);
    if (course_index == 2)
        draw_lift(0.0f);
    draw_rails();
    FILE* f = fopen(argv[1], "wb");
    if (!f)
        return 3;
    fprintf(f, "P6\n%d %d\n255\n", render_width, render_height);
    for (int i = 0; i < render_width * render_height; i++) {
        uint32_t p = frame_buffer[i];
        uint8_t rgb[3] = {(uint8_t)channel_r(p), (uint8_t)channel_g(p), (uint8_t)channel_b(p)};
        fwrite(rgb, 1, 3, f);
    }
    fclose(f);
    return 0;
}
