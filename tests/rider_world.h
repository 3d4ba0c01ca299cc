// Small worlds for the rider tests: a plane of one grade with no features, a rider placed
// on it, and stepping helpers. Each call rewrites the shared world tables.
#pragma once
#include <cstring>

#include "game/game.h"
#include "rider/rider.h"
#include "world/world.h"

// A world whose height depends on z alone, across the whole grid, with no jumps, rails
// or objects; course row `index` with the given width and length.
inline void shaped_world(float (*height)(float z), float grade, int32_t index = 0, float width = 24.0f,
                         int32_t length = 1500)
{
    for (int row = 0; row < GRID_ROWS; row++) {
        float h = height(0.5f * static_cast<float>(row) - 34.0f);
        for (int c = 0; c < GRID_COLUMNS; c++)
            height_grid[row * GRID_COLUMNS + c] = h;
    }
    course_index = index;
    course = mountains[index];
    course.width = width;
    course.length = length;
    course.gradient = grade;
    jump_count = 0;
    rail_count = 0;
    object_count = 0;
}

// A plane falling by `grade` per metre of z.
inline void plane_world(float grade, int32_t index = 0, float width = 24.0f, int32_t length = 1500)
{
    static float g;
    g = grade;
    shaped_world([](float z) { return -g * z; }, grade, index, width, length);
}

// A fresh rider on the snow at (x, z) riding straight down at `speed`.
inline void place_rider(float x, float z, float speed)
{
    std::memset(&rider, 0, sizeof rider);
    rider.pos_x = x;
    rider.pos_z = z;
    rider.pos_y = terrain_height(x, z);
    rider.speed = speed;
    rider.rail_index = -1;
    rider.ground_time = 2.0f;
    rider.next_jump = nearest_jump_ahead(x, z);
    rider.stance_blend = rider.stance_target = goofy ? -1.0f : 1.0f;
    rider.crash_grace = 0.0f;
    sim_event = 0;
}

inline void steps(InputMask keys, int n)
{
    for (int i = 0; i < n; i++)
        physics_step(keys, SIM_DT);
}

// Steps until the rider is airborne again after being on the ground, or n steps.
template <class Keys>
inline int step_while(Keys keys_of_step, bool (*keep_going)(), int n)
{
    int i = 0;
    for (; i < n && keep_going(); i++)
        physics_step(keys_of_step(i), SIM_DT);
    return i;
}

inline Jump& add_test_jump(float z, float x, float lip_height, float half_width, float approach_length)
{
    Jump& j = jumps[jump_count++];
    j = Jump{z, x, lip_height, half_width, approach_length};
    return j;
}
