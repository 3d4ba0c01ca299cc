// Whole scenes and the terrain pass alone, from fixed rider states on each course, at the
// four render sizes; read against BM_FloorFrame of the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench_scenes.h"
#include "body/body.h"
#include "render/effects.h"
#include "game/game.h"
#include "render/render.h"
#include "rider/rider.h"
#include "world/course.h"

// Times the renderer from the shared fixed rider states: a whole composed frame or the terrain
// alone at four sizes, and the later passes one by one at 1280 x 720. Registration names each
// combination and wraps it in a lambda, which calls the matching timing function once the
// benchmark runs. Each run stands the rider in its scene and composes one untimed frame first,
// because the single passes take no size and draw from the global state that frame leaves.
static void scene_size(benchmark::State& state, const BenchScene& s, const int (&size)[2], bool terrain_only)
{
    if (!bench_assets_loaded()) {
        state.SkipWithError("no Quelvarin.dat beside the benchmark");
        return;
    }
    set_up_bench_scene(s);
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
// Indexed by Pass value, so the order must follow the enum.
static constexpr const char* PASS_NAMES[5] = {"sky", "objects", "lift_rails", "rider", "effects"};

// Neither colour nor depth is put back between iterations, so from the second one on a pass draws
// over its own earlier output.
static void scene_pass(benchmark::State& state, const BenchScene& s, int pass)
{
    if (!bench_assets_loaded()) {
        state.SkipWithError("no Quelvarin.dat beside the benchmark");
        return;
    }
    set_up_bench_scene(s);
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
            // Only park_jump0 is on course 2; for the other three scenes this figure is the rails
            // alone.
            if (course_index == 2)
                draw_lift(rider.run_time);
            draw_rails();
            break;
        case PASS_RIDER:
            // The order matters: the pose feeds the vertex pass, whose screen vertices the
            // triangles then use.
            build_pose(rider);
            draw_rider(rider);
            draw_rider_triangles();
            break;
        // PASS_EFFECTS lands here; only timber_mid, on course 1, adds falling snow to the figure.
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
    // The lambda copies pass, since the loop counter is gone when the benchmark runs.
    for (const BenchScene& s : BENCH_SCENES)
        for (int pass = 0; pass < 5; pass++)
            benchmark::RegisterBenchmark(("BM_ScenePass/" + std::string(s.name) + "/" + PASS_NAMES[pass] + "/1280x720").c_str(),
                                         [&s, pass](benchmark::State& st) { scene_pass(st, s, pass); })
                ->Unit(benchmark::kMillisecond);
    // Static because the lambdas keep references to its rows after this function returns.
    static constexpr int SIZES[4][2] = {{640, 360}, {960, 540}, {1280, 720}, {1920, 1080}};
    for (const BenchScene& s : BENCH_SCENES)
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

// The initialiser registers everything before main runs; the value 0 itself is not needed.
static const int scenes_registered = (register_scenes(), 0);
