// The scenery passes alone at 1280 x 720: the object table, the chairlift and rails, each drawn
// over the same terrain and sky, and the one-off build of the reduced tree levels.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unistd.h>

#include "app/assets.h"
#include "game/game.h"
#include "render/render.h"
#include "rider/rider.h"
#include "world/course.h"

struct SceneryView {
    const char* name;
    int32_t course;
    float x_offset; // from the course's centre line
    float z;
};

static constexpr SceneryView VIEWS[5] = {
    {"ghost_start", 0, 0.0f, 6.0f},     // GHOST RIDGE start: few objects, most of the table far
    {"timber_forest", 1, 0.0f, 800.0f}, // TIMBER PASS between the forest walls
    {"timber_side", 1, 8.0f, 880.0f},   // TIMBER PASS close beside the trees
    {"park_lift", 2, 2.0f, 30.0f},      // the park's start, chairlift and rails in view
    {"park_mid", 2, 10.0f, 120.0f},     // under the lift mid-park
};
static_assert(sizeof(VIEWS) / sizeof(VIEWS[0]) == 5);

static bool scenery_assets()
{
    static int state = 0;
    if (state == 0)
        state = chdir(QUELV_ASSET_DIR) == 0 && load_assets() ? 1 : 2;
    return state == 1;
}

// Terrain and sky of the view, kept to start every timed pass from the same frame.
static uint32_t ground_pixels[1280 * 720];
static float ground_depths[1280 * 720];

static void set_view(const SceneryView& v)
{
    static int32_t built = -1;
    if (built != v.course) {
        generate_course(v.course);
        built = v.course;
    }
    std::memset(&rider, 0, sizeof(rider));
    rider.pos_x = course_centre_x(v.z) + v.x_offset;
    rider.pos_z = v.z;
    rider.pos_y = terrain_height(rider.pos_x, v.z);
    rider.speed = 9.0f;
    rider.stance_blend = 1.0f;
    rider.rail_index = -1;
    rider.run_time = 12.5f;
    park_sunset = false;
    replay_count = 0;
    compose_scene(1280, 720, 0, 0); // camera, lazy tables and textures
    render_terrain();
    draw_sky();
    std::memcpy(ground_pixels, frame_buffer, sizeof(ground_pixels));
    std::memcpy(ground_depths, depth_buffer, sizeof(ground_depths));
}

static void scenery_pass(benchmark::State& state, const SceneryView& v, bool lift)
{
    if (!scenery_assets()) {
        state.SkipWithError("no Quelvarin.dat in the asset directory");
        return;
    }
    set_view(v);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(frame_buffer, ground_pixels, sizeof(ground_pixels));
        std::memcpy(depth_buffer, ground_depths, sizeof(ground_depths));
        state.ResumeTiming();
        if (lift) {
            if (course_index == 2)
                draw_lift(rider.run_time);
            draw_rails();
        } else {
            draw_objects();
        }
        benchmark::DoNotOptimize(frame_buffer);
        benchmark::ClobberMemory();
    }
}

static void BM_BuildSpriteLevels(benchmark::State& state)
{
    if (!scenery_assets()) {
        state.SkipWithError("no Quelvarin.dat in the asset directory");
        return;
    }
    for (auto _ : state) {
        build_sprite_levels();
        benchmark::DoNotOptimize(tree_level2);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildSpriteLevels)->Unit(benchmark::kMillisecond);

static void register_views()
{
    for (const SceneryView& v : VIEWS) {
        benchmark::RegisterBenchmark((std::string("BM_SceneryObjects/") + v.name).c_str(),
                                     [&v](benchmark::State& st) { scenery_pass(st, v, false); })
            ->Unit(benchmark::kMillisecond);
        if (v.course == 2)
            benchmark::RegisterBenchmark((std::string("BM_SceneryLiftRails/") + v.name).c_str(),
                                         [&v](benchmark::State& st) { scenery_pass(st, v, true); })
                ->Unit(benchmark::kMillisecond);
    }
}

static const int views_registered = (register_views(), 0);
