// Whole scenes and the terrain pass alone, from fixed rider states on each course, at the
// four render sizes; read against BM_FloorFrame of the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "app/assets.h"
#include "body/body.h"
#include "render/effects.h"
#include "game/game.h"
#include "render/render.h"
#include "rider/rider.h"
#include "world/course.h"

struct BenchScene {
    const char* name;
    int32_t course; // 0, 1, 2
    float x_offset; // from the course's centre line
    float z;
    float speed;
};

static constexpr BenchScene SCENES[4] = {
    {"ghost_start", 0, 0.0f, 6.0f, 5.8f},    // GHOST RIDGE at the start
    {"timber_mid", 1, 0.0f, 700.0f, 14.0f},  // TIMBER PASS mid-course, in snowfall
    {"park_jump0", 2, 2.0f, 30.0f, 12.0f},   // the park's approach to jump 0, lift in view
    {"forest_edge", 0, 14.0f, 420.0f, 9.0f}, // GHOST RIDGE beside the forest
};
static_assert(sizeof(SCENES) / sizeof(SCENES[0]) == 4);

static bool assets_loaded()
{
    static int state = 0;
    if (state == 0) {
        // the asset file lies beside the benchmark binary
        if (!enter_program_directory())
            return false;
        state = load_assets() ? 1 : 2;
    }
    return state == 1;
}

static int32_t built_course = -1;

static void set_up(const BenchScene& s)
{
    if (built_course != s.course) {
        generate_course(s.course);
        built_course = s.course;
    }
    std::memset(&rider, 0, sizeof(rider));
    rider.pos_x = course_centre_x(s.z) + s.x_offset;
    rider.pos_z = s.z;
    rider.pos_y = terrain_height(rider.pos_x, rider.pos_z);
    rider.speed = s.speed;
    rider.stance_blend = 1.0f;
    rider.run_time = 12.5f;
    rider.rail_index = -1;
    park_sunset = false;
    replay_count = 0;
}

static void scene_size(benchmark::State& state, const BenchScene& s, const int (&size)[2], bool terrain_only)
{
    if (!assets_loaded()) {
        state.SkipWithError("no Quelvarin.dat beside the benchmark");
        return;
    }
    set_up(s);
    int32_t w = size[0], h = size[1];
    compose_scene(w, h, 0, 0); // builds the lazy textures and caches outside the timing
    for (auto _ : state) {
        if (terrain_only)
            render_terrain();
        else
            compose_scene(w, h, 0, 0);
        benchmark::DoNotOptimize(frame_buffer);
        benchmark::ClobberMemory();
    }
}

// The passes after the terrain, each timed over the finished frame of its scene.
enum Pass { PASS_SKY, PASS_OBJECTS, PASS_LIFT_RAILS, PASS_RIDER, PASS_EFFECTS };
static constexpr const char* PASS_NAMES[5] = {"sky", "objects", "lift_rails", "rider", "effects"};

static void scene_pass(benchmark::State& state, const BenchScene& s, int pass)
{
    if (!assets_loaded()) {
        state.SkipWithError("no Quelvarin.dat beside the benchmark");
        return;
    }
    set_up(s);
    compose_scene(1280, 720, 0, 0);
    for (auto _ : state) {
        switch (pass) {
        case PASS_SKY:
            draw_sky();
            break;
        case PASS_OBJECTS:
            draw_objects();
            break;
        case PASS_LIFT_RAILS:
            if (course_index == 2)
                draw_lift(rider.run_time);
            draw_rails();
            break;
        case PASS_RIDER:
            build_pose(rider);
            draw_rider(rider);
            draw_rider_triangles();
            break;
        default:
            draw_board_tracks(rider, 0);
            draw_board_shadow(rider);
            draw_hand_drag_spray(rider, 0);
            draw_snow_spray(rider, 0);
            if (course_index == 1)
                draw_falling_snow(rider.run_time, rider.pos_x);
            break;
        }
        benchmark::DoNotOptimize(frame_buffer);
        benchmark::ClobberMemory();
    }
}

static void register_scenes()
{
    for (const BenchScene& s : SCENES)
        for (int pass = 0; pass < 5; pass++)
            benchmark::RegisterBenchmark(("BM_ScenePass/" + std::string(s.name) + "/" + PASS_NAMES[pass] + "/1280x720").c_str(),
                                         [&s, pass](benchmark::State& st) { scene_pass(st, s, pass); })
                ->Unit(benchmark::kMillisecond);
    static constexpr int SIZES[4][2] = {{640, 360}, {960, 540}, {1280, 720}, {1920, 1080}};
    for (const BenchScene& s : SCENES)
        for (const auto& size : SIZES) {
            std::string tail = std::string(s.name) + "/" + std::to_string(size[0]) + "x" + std::to_string(size[1]);
            benchmark::RegisterBenchmark(("BM_ComposeScene/" + tail).c_str(),
                                         [&s, &size](benchmark::State& st) { scene_size(st, s, size, false); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_RenderTerrain/" + tail).c_str(),
                                         [&s, &size](benchmark::State& st) { scene_size(st, s, size, true); })
                ->Unit(benchmark::kMillisecond);
        }
}

static const int scenes_registered = (register_scenes(), 0);
