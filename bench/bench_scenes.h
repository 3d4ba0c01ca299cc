// The four fixed rider states that the scene benchmarks time and tools/pass_costs counts, so
// both always draw the same frames.
#pragma once

#include <cstdint>
#include <cstring>

#include "app/assets.h"
#include "game/game.h"
#include "rider/rider.h"
#include "world/course.h"
#include "world/world.h"

struct BenchScene {
    const char* name;
    int32_t course; // 0, 1, 2
    float x_offset; // from the course's centre line
    float z;
    float speed;
};

inline constexpr BenchScene BENCH_SCENES[4] = {
    {"ghost_start", 0, 0.0f, 6.0f, 5.8f},    // GHOST RIDGE at the start
    {"timber_mid", 1, 0.0f, 700.0f, 14.0f},  // TIMBER PASS mid-course, in snowfall
    {"park_jump0", 2, 2.0f, 30.0f, 12.0f},   // the park's approach to jump 0, lift in view
    {"forest_edge", 0, 14.0f, 420.0f, 9.0f}, // GHOST RIDGE beside the forest
};
static_assert(sizeof(BENCH_SCENES) / sizeof(BENCH_SCENES[0]) == 4);

// Loads the asset file lying beside the running binary, once.
inline bool bench_assets_loaded()
{
    static int state = 0;
    if (state == 0) {
        if (!enter_program_directory())
            return false;
        state = load_assets() ? 1 : 2;
    }
    return state == 1;
}

// Builds the scene's course when another one is built, and stands the rider there at rest.
inline void set_up_bench_scene(const BenchScene& s)
{
    static int32_t built_course = -1;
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
