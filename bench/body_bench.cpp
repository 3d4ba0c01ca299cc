// The rider body's costs: one pose, one air update of the pose queries, and the rider's
// vertex pass plus triangles for the baked mesh under a chase camera, and each of the two alone.
#include <benchmark/benchmark.h>

#include <cstring>

#include "app/assets.h"
#include "body/body.h"
#include "render/render.h"
#include "render/targets.h"
#include "rider/rider.h"
#include "world/world.h"

namespace {

bool mesh_loaded()
{
    static int state = 0;
    if (state == 0) {
        // The asset file lies beside the benchmark binary.
        if (!enter_program_directory())
            return false;
        state = load_assets() && rider_vertex_count() > 0 ? 1 : 2;
    }
    return state == 1;
}

// A carving rider in a method grab's wind-down: most pose channels active.
RiderState busy_rider(bool airborne)
{
    RiderState r;
    memset(&r, 0, sizeof r);
    r.rail_index = -1;
    r.speed = 14.0f;
    r.ground_time = 2.0f;
    r.stance_target = 1.0f;
    r.next_jump = 40.0f;
    r.pos_x = 1.0f;
    r.pos_z = 120.0f;
    r.pos_y = terrain_height(r.pos_x, r.pos_z);
    r.edge = r.edge_s1 = r.edge_s2 = r.edge_s3 = 0.6f;
    r.lean = 0.55f;
    r.carve_depth = 0.5f;
    r.crouch = r.crouch_smooth = 0.35f;
    r.twist = 0.2f;
    if (airborne) {
        r.air_time = 0.5f;
        r.flight_time = 1.6f;
        r.time_to_land = 1.1f;
        r.pos_y += 2.0f;
        r.jump_practice = 1;
        r.flips = 1;
        r.rot_spin_dir = 1.0f;
        r.spin_dir = 1;
        r.flip_dir = 1;
        r.spin_angle = 2.0f;
        r.grab_id = GRAB_METHOD;
        r.grab_smooth = -1.0f;
        r.grab_reach = r.grab_blend = r.grab_target = 1.0f;
    }
    return r;
}

} // namespace

static void BM_BuildPose(benchmark::State& state)
{
    RiderState r = busy_rider(state.range(0) != 0);
    for (auto _ : state) {
        build_pose(r);
        benchmark::DoNotOptimize(bone_frames[BONE_HEAD].origin.y);
    }
}
BENCHMARK(BM_BuildPose)->ArgName("air")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

static void BM_UpdateAirBody(benchmark::State& state)
{
    RiderState r = busy_rider(true);
    for (auto _ : state) {
        RiderState step = r;
        update_air_body(step, 1.0f / 120.0f);
        benchmark::DoNotOptimize(step.inertia);
    }
}
BENCHMARK(BM_UpdateAirBody)->Unit(benchmark::kMicrosecond);

// The baked mesh posed for a carving rider under the game's chase camera at 1280 x 720.
static bool chase_scene(benchmark::State& state, RiderState& r)
{
    if (!mesh_loaded()) {
        state.SkipWithError("no baked rider mesh beside the benchmark");
        return false;
    }
    render_width = 1280;
    render_height = 720;
    r = busy_rider(false);
    build_pose(r);
    place_camera(r, 0, (float)render_width, (float)render_height);
    return true;
}

static void BM_DrawRider(benchmark::State& state)
{
    RiderState r;
    if (!chase_scene(state, r))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < render_width * render_height; i++)
            depth_buffer[i] = 500.0f;
        state.ResumeTiming();
        draw_rider(r);
        draw_rider_triangles();
        benchmark::DoNotOptimize(frame_buffer[0]);
    }
}
BENCHMARK(BM_DrawRider)->Name("BM_DrawRider/1280x720")->Unit(benchmark::kMicrosecond);

// The two halves of BM_DrawRider: the per-vertex pass alone, then the triangles alone.
static void BM_RiderVertexPass(benchmark::State& state)
{
    RiderState r;
    if (!chase_scene(state, r))
        return;
    for (auto _ : state) {
        draw_rider(r);
        benchmark::DoNotOptimize(screen_vertices[0].red);
    }
}
BENCHMARK(BM_RiderVertexPass)->Name("BM_RiderVertexPass/1280x720")->Unit(benchmark::kMicrosecond);

static void BM_RiderTriangles(benchmark::State& state)
{
    RiderState r;
    if (!chase_scene(state, r))
        return;
    draw_rider(r);
    const RiderBox box = rider_bbox;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < render_width * render_height; i++)
            depth_buffer[i] = 500.0f;
        rider_bbox = box; // the pass clamps it in place
        state.ResumeTiming();
        draw_rider_triangles();
        benchmark::DoNotOptimize(frame_buffer[0]);
    }
}
BENCHMARK(BM_RiderTriangles)->Name("BM_RiderTriangles/1280x720")->Unit(benchmark::kMicrosecond);
