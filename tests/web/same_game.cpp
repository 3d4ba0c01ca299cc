// The same game in the browser as on the desktop: runs every demonstration in both stances,
// builds the three courses and draws the title of each mountain and the benchmark scenes at the
// three qualities. Natively it writes what it got into a folder; in the browser it reads that
// folder back and prints one line per item: "same", or how many cells or pixels differ.
// Usage: same_game write DIR | same_game compare DIR, from the folder holding Quelvarin.dat.
#include <emmintrin.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../bench/bench_scenes.h"
#include "../game_test_support.h"
#include "game/demo.h"
#include "render/render.h"
#include "ui/ui.h"

static bool writing;
static std::string folder;
static int differing; // items that are not the same

static std::vector<uint8_t> read_file(const std::string& name)
{
    std::vector<uint8_t> bytes;
    FILE* f = fopen((folder + "/" + name).c_str(), "rb");
    if (!f)
        return bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    fclose(f);
    return bytes;
}

static bool write_file(const std::string& name, const void* data, size_t size)
{
    FILE* f = fopen((folder + "/" + name).c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}

static uint64_t hash_bytes(const void* data, size_t n)
{
    const uint8_t* p = (const uint8_t*)data;
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; i++)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Writes the item, or compares it with the written one unit by unit (units of unit_size bytes,
// levels read from each byte) and prints the line.
static void item(const std::string& name, const void* data, size_t size, size_t unit_size, const char* units)
{
    if (writing) {
        if (!write_file(name, data, size)) {
            printf("%s: cannot write\n", name.c_str());
            exit(2);
        }
        return;
    }
    std::vector<uint8_t> native = read_file(name);
    if (native.size() != size) {
        printf("%s: no native copy of %zu bytes\n", name.c_str(), size);
        differing++;
        return;
    }
    const uint8_t* ours = (const uint8_t*)data;
    size_t count = 0;
    int most = 0;
    for (size_t u = 0; u < size; u += unit_size) {
        if (memcmp(ours + u, native.data() + u, unit_size) == 0)
            continue;
        count++;
        for (size_t b = 0; b < unit_size; b++) {
            int d = abs((int)ours[u + b] - (int)native[u + b]);
            most = d > most ? d : most;
        }
    }
    if (count == 0) {
        printf("%s: same\n", name.c_str());
    } else {
        differing++;
        printf("%s: %zu %s differ, by at most %d levels a byte\n", name.c_str(), count, units, most);
    }
}

// The frames of each demonstration, one hash a frame: a run that leaves the desktop's path shows
// where it does.
static void demonstrations()
{
    static uint64_t hashes[REPLAY_FRAMES + 1];
    for (int g = 0; g < 2; g++)
        for (int32_t kind = 2; kind < DEMO_KINDS; kind++) {
            reset_game_globals();
            course_index = -1;
            goofy = g != 0;
            int32_t frames = start_demo(kind);
            memset(hashes, 0, sizeof(hashes));
            hashes[0] = (uint64_t)frames;
            for (int32_t f = 0; f < frames && f < REPLAY_FRAMES; f++)
                hashes[f + 1] = hash_bytes(&replay_ring[f], sizeof(RiderState));
            std::string name = "demo_" + std::to_string(kind) + (goofy ? "_goofy" : "_regular");
            if (frames == 0) {
                printf("%s: not landed\n", name.c_str());
                if (writing)
                    exit(2);
                differing++;
                continue;
            }
            item(name, hashes, sizeof(hashes), sizeof(uint64_t), "frames");
            // how the run ended: the trick as the title's replay names and scores it
            const RiderState& r = replay_ring[frames - 1];
            int32_t landing[10] = {frames, r.landing_zone, r.wipeouts, r.clean, r.label_halfturns, r.label_flips,
                                   r.label_grab, r.takeoff_right_lead, r.takeoff_switch, r.score};
            item(name + "_landing", landing, sizeof(landing), sizeof(landing), "landings");
        }
}

static void courses()
{
    for (int32_t c = 0; c < 3; c++) {
        reset_game_globals();
        generate_course(c);
        std::string base = "course_" + std::to_string(c);
        item(base + "_height", height_grid, sizeof(height_grid), sizeof(float), "cells");
        item(base + "_paint", paint_grid, sizeof(paint_grid), 1, "cells");
        item(base + "_shadow", shadow_grid, sizeof(shadow_grid), 1, "cells");
        item(base + "_shade", shade_grid, sizeof(shade_grid), 1, "cells");
        item(base + "_features", jumps, sizeof(Jump) * (size_t)jump_count, sizeof(Jump), "jumps");
        item(base + "_rails", rails, sizeof(Rail) * (size_t)rail_count, sizeof(Rail), "rails");
        item(base + "_objects", objects, sizeof(SceneObject) * (size_t)object_count, sizeof(SceneObject), "objects");
    }
}

static void frame(const std::string& name)
{
    item(name + "_" + std::to_string(render_width) + "x" + std::to_string(render_height), frame_buffer,
         (size_t)render_width * (size_t)render_height * 4, 4, "pixels");
}

static void frames()
{
    for (int32_t m = 0; m < 3; m++) {
        reset_game_globals();
        selected_mountain = m;
        render_frame(1280, 720);
        frame("title_" + std::to_string(m));
    }
    static constexpr int SIZES[3][2] = {{640, 360}, {960, 540}, {1280, 720}};
    for (const BenchScene& s : BENCH_SCENES)
        for (const auto& size : SIZES) {
            reset_game_globals();
            set_up_bench_scene(s);
            compose_scene(size[0], size[1], 0, 0);
            frame(s.name);
        }
}

// The float-to-int conversions the renderer leans on, at the edges where emulations differ.
static void conversions()
{
    static const float VALUES[20] = {
        NAN,          -NAN,          INFINITY,   -INFINITY, 2147483648.0f, -2147483648.0f, 2147483520.0f,
        -2147483904.0f, 0.0f,        -0.0f,      0.49999997f, -0.5f,        -1.5f,          2.5f,
        1e10f,        -1e10f,        1e-40f,     123456.79f, -7.99f,        8388609.0f,
    };
    int32_t out[40];
    for (int i = 0; i < 20; i += 4)
        _mm_storeu_si128((__m128i*)&out[i], _mm_cvttps_epi32(_mm_loadu_ps(&VALUES[i])));
    for (int i = 0; i < 20; i++)
        out[20 + i] = _mm_cvttss_si32(_mm_set_ss(VALUES[i]));
    item("conversions", out, sizeof(out), sizeof(int32_t), "values");
}

int main(int argc, char** argv)
{
    if (argc != 3 || (strcmp(argv[1], "write") != 0 && strcmp(argv[1], "compare") != 0)) {
        fprintf(stderr, "usage: same_game write|compare DIR\n");
        return 2;
    }
    writing = strcmp(argv[1], "write") == 0;
    folder = argv[2];
    if (!load_assets()) {
        puts("Keep Quelvarin.dat beside Quelvarin.");
        return 1;
    }
    course_build_threads = 1;
    conversions();
    demonstrations();
    courses();
    frames();
    if (!writing)
        printf("same_game: %d differ\n", differing);
    fflush(stdout);
    return 0;
}
