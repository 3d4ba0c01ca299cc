// Renders a fixed set of shots at every render size and prints a hash of the colour buffer,
// the depth buffer and column_top for each: a renderer change that must keep its pixels is
// checked by diffing this output before and after.
// Usage: frame_hashes [FILTER [PPM_DIR]] — FILTER keeps the shots whose name contains it ("" for
// all); PPM_DIR, when given, also receives each shot as NAME_WxH.ppm for looking at.
#include <cstdio>
#include <cstring>

#include "app/assets.h"
#include "game/game.h"
#include "render/render.h"
#include "rider/rider.h"
#include "ui/ui.h"
#include "world/course.h"

enum ShotStart : int32_t {
    START_COURSE, // drop in at the top of course
    START_JUMPS,  // jump practice
    START_RAILS,  // rail practice
    START_TITLE,  // the title screen of mountain course
};

struct Shot {
    const char* name;
    int32_t start;
    int32_t course;
    float z;        // > 0: move the rider here before riding on (metres down the course)
    float dx;       // from the centre line, with z
    bool sunset;
    int32_t camera; // camera_mode
    InputMask keys; // held while riding
    int32_t frames; // frames of 1/60 s ridden before the shot
    int32_t until;  // 1: stop early once in the air for 0.45 s, 2: once 0.3 s along a rail
};

static constexpr InputMask CARVE_RIGHT = BIT_RIGHT | BIT_SHIFT;

static constexpr Shot SHOTS[] = {
    {"ghost_start", START_COURSE, 0, 0.0f, 0.0f, false, 0, 0, 30, 0},
    {"ghost_down", START_COURSE, 0, 640.0f, 9.0f, false, 2, 0, 40, 0},
    {"timber_start", START_COURSE, 1, 0.0f, 0.0f, false, 0, 0, 30, 0},
    {"timber_snowfall", START_COURSE, 1, 700.0f, 0.0f, false, 0, BIT_W, 60, 0},
    {"park_day_lift", START_COURSE, 2, 30.0f, 2.0f, false, 1, 0, 20, 0},
    {"park_sunset_lift", START_COURSE, 2, 30.0f, 2.0f, true, 0, 0, 20, 0},
    {"mid_air_grab", START_JUMPS, 2, 0.0f, 0.0f, false, 0, BIT_E, 600, 1},
    {"forest_edge", START_COURSE, 0, 420.0f, 14.0f, false, 0, 0, 40, 0},
    {"rail_close", START_RAILS, 2, 0.0f, 0.0f, false, 0, 0, 600, 2},
    {"carve_spray", START_COURSE, 0, 120.0f, 0.0f, false, 0, CARVE_RIGHT, 150, 0},
    {"title_ghost", START_TITLE, 0, 0.0f, 0.0f, false, 0, 0, 0, 0},
    {"title_timber", START_TITLE, 1, 0.0f, 0.0f, false, 0, 0, 0, 0},
    {"title_park", START_TITLE, 2, 0.0f, 0.0f, true, 0, 0, 0, 0},
};

struct Size {
    int32_t width, height;
};

// The three qualities, the largest frame, and either side of the terrain's column-group split.
static constexpr Size SIZES[] = {{640, 360}, {960, 540}, {1280, 720}, {1920, 1080}, {1479, 832}, {1480, 832}};

// 64-bit FNV-1a of n bytes.
static uint64_t hash_bytes(const void* data, size_t n)
{
    const uint8_t* p = (const uint8_t*)data;
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; i++)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

static void write_ppm(const char* dir, const char* name)
{
    char file[4096];
    snprintf(file, sizeof(file), "%s/%s_%dx%d.ppm", dir, name, (int)render_width, (int)render_height);
    FILE* f = fopen(file, "wb");
    if (!f)
        return;
    fprintf(f, "P6\n%d %d\n255\n", (int)render_width, (int)render_height);
    for (int32_t i = 0; i < render_width * render_height; i++) {
        uint32_t p = frame_buffer[i];
        uint8_t rgb[3] = {(uint8_t)channel_r(p), (uint8_t)channel_g(p), (uint8_t)channel_b(p)};
        fwrite(rgb, 1, 3, f);
    }
    fclose(f);
}

static void set_up(const Shot& s)
{
    park_sunset = s.sunset;
    camera_mode = s.camera;
    selected_mountain = s.course;
    toast_timer = 0.0f;
    help_shown = false;
    if (s.start == START_TITLE) {
        game_state = STATE_TITLE;
        return;
    }
    if (s.start == START_JUMPS)
        start_jump_practice();
    else if (s.start == START_RAILS)
        start_rail_practice();
    else
        start_course(s.course);
    if (s.z > 0.0f) {
        rider.pos_z = s.z;
        rider.pos_x = course_centre_x(s.z) + s.dx;
        rider.pos_y = terrain_height(rider.pos_x, rider.pos_z);
        rider.next_jump = nearest_jump_ahead(rider.pos_x, rider.pos_z);
    }
    game_state = STATE_RIDING;
    for (int32_t f = 0; f < s.frames; f++) {
        sim_advance(s.keys, 1.0f / 60.0f);
        if (s.until == 1 && rider.air_time >= 0.45f)
            break;
        if (s.until == 2 && rider.rail_index >= 0 && rider.rail_dist >= 0.3f * rider.speed)
            break;
    }
}

int main(int argc, char** argv)
{
    // the asset file lies beside the tool
    if (!enter_program_directory())
        return 2;
    if (!load_assets()) {
        fprintf(stderr, "no valid Quelvarin.dat beside frame_hashes\n");
        return 2;
    }
    const char* filter = argc > 1 ? argv[1] : "";
    for (const Shot& s : SHOTS) {
        if (!strstr(s.name, filter))
            continue;
        for (const Size& size : SIZES) {
            // every size rides the shot afresh, so no frame depends on the one drawn before it
            set_up(s);
            // the title leaves depth and column_top alone: start every shot from the same bytes
            memset(frame_buffer, 0, sizeof(frame_buffer));
            memset(depth_buffer, 0, sizeof(depth_buffer));
            memset(column_top, 0, sizeof(column_top));
            render_frame(size.width, size.height);
            size_t pixels = (size_t)render_width * (size_t)render_height;
            uint64_t colour = hash_bytes(frame_buffer, 4 * pixels);
            uint64_t depth = hash_bytes(depth_buffer, 4 * pixels);
            uint64_t tops = hash_bytes(column_top, 4 * (size_t)render_width);
            printf("%-17s %4dx%-4d colour %016llx depth %016llx column_top %016llx  air %.2f rail %d\n",
                   s.name, (int)render_width, (int)render_height, (unsigned long long)colour,
                   (unsigned long long)depth, (unsigned long long)tops, (double)rider.air_time,
                   (int)rider.rail_index);
            if (argc > 2)
                write_ppm(argv[2], s.name);
        }
    }
    return 0;
}
