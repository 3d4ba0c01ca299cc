// One physics step of the rider: carving down GHOST RIDGE, and a jump-practice air with a
// cork and a grab (the pose queries that air runs included).
#include <benchmark/benchmark.h>

#include "game/game.h"
#include "rider/rider.h"
#include "world/course.h"

enum Scene { SNOW, PRACTICE_AIR };

// Rides to the scene's starting moment and returns it; the loop restarts from there.
static RiderState scene_start(Scene scene)
{
    if (scene == SNOW) {
        start_course(0);
        rider.crash_grace = 1e9f; // nothing stops the carve
        for (int i = 0; i < 240; i++)
            physics_step(0, SIM_DT);
        return rider;
    }
    start_jump_practice_facing(0);
    for (int i = 0; i < 2000 && rider.air_time == 0.0f; i++) {
        bool charge = jumps[0].z - rider.pos_z > 2.0f;
        physics_step(charge ? InputMask(BIT_SPACE) : InputMask(0), SIM_DT);
    }
    return rider;
}

static void BM_PhysicsStep(benchmark::State& state, Scene scene)
{
    const RiderState start = scene_start(scene);
    rider = start;
    int n = 0;
    for (auto _ : state) {
        InputMask keys;
        if (scene == SNOW)
            keys = (n / 70) % 2 ? BIT_LEFT : BIT_RIGHT; // linked carves
        else
            keys = BIT_RIGHT | BIT_DOWN | BIT_G;
        physics_step(keys, SIM_DT);
        // Start over before the carve leaves the course or the air ends.
        if (++n == 1200 || (scene == PRACTICE_AIR && (rider.air_time == 0.0f || n == 300))) {
            rider = start;
            n = 0;
        }
        benchmark::DoNotOptimize(rider.pos_z);
    }
}
BENCHMARK_CAPTURE(BM_PhysicsStep, snow, SNOW)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PhysicsStep, practice_air, PRACTICE_AIR)->Unit(benchmark::kMicrosecond);
