// Writes one rendered scene to a PPM file, for looking at the renderer's passes.
// Usage: render_shot OUT.ppm COURSE Z [X_OFFSET] [MODE] [SUNSET] [W H] [SPEED]
// from the directory holding Quelvarin.dat. The rider stands at rest on the snow.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/assets.h"
#include "game/game.h"
#include "render/render.h"
#include "rider/rider.h"
#include "world/course.h"

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: render_shot OUT.ppm COURSE Z [X_OFFSET] [MODE] [SUNSET] [W H] [SPEED]\n");
        return 1;
    }
    if (!load_assets()) {
        fprintf(stderr, "no valid Quelvarin.dat here\n");
        return 2;
    }
    int index = atoi(argv[2]);
    float z = (float)atof(argv[3]);
    float dx = argc > 4 ? (float)atof(argv[4]) : 0.0f;
    int mode = argc > 5 ? atoi(argv[5]) : 0;
    park_sunset = argc > 6 && atoi(argv[6]) != 0;
    int w = argc > 8 ? atoi(argv[7]) : 1280, h = argc > 8 ? atoi(argv[8]) : 720;
    generate_course(index);
    std::memset(&rider, 0, sizeof(rider));
    rider.pos_x = course_centre_x(z) + dx;
    rider.pos_z = z;
    rider.pos_y = terrain_height(rider.pos_x, z);
    rider.speed = argc > 9 ? (float)atof(argv[9]) : 5.8f;
    rider.stance_blend = 1.0f;
    rider.rail_index = -1;
    rider.run_time = 10.0f;
    compose_scene(w, h, mode, 0);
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
