// Practice starts in the park: the approach to the first kicker and to the first rail.
// Each saves its start as the marker so that R comes back to it.
#include <cstring>

#include "game/game.h"
#include "world/course.h"

static constexpr float JUMP_APPROACH = 33.0f; // metres before the first lip
static constexpr float JUMP_START_SPEED = 23.18f;
static constexpr float JUMP_INRUN_SPEED = 22.56f; // what J actually starts at
static constexpr float RAIL_APPROACH = 21.0f;     // metres before the first rail
static constexpr float RAIL_START_SPEED = 11.4f;

static void place_practice(float x, float z, float speed)
{
    reset_run(false);
    rider.speed = speed;
    rider.pos_x = x;
    rider.pos_z = z;
    rider.pos_y = terrain_height(x, z);
}

static void save_practice_marker()
{
    memcpy(&marker_state, &rider, sizeof(RiderState));
    marker_valid = true;
}

void start_jump_practice()
{
    if (course_index != 2 || jump_count == 0)
        generate_park();
    place_practice(jumps[0].x, jumps[0].z - JUMP_APPROACH, JUMP_START_SPEED);
    rider.jump_line = 1;
    rider.next_jump = nearest_jump_ahead(rider.pos_x, rider.pos_z);
    save_practice_marker();
}

void start_rail_practice()
{
    if (course_index != 2 || rail_count == 0)
        generate_park();
    place_practice(rails[0].x, rails[0].z - RAIL_APPROACH, RAIL_START_SPEED);
    rider.rail_practice = 1;
    rider.next_jump = nearest_jump_ahead(rider.pos_x, rider.pos_z);
    save_practice_marker();
}

void start_jump_practice_facing(int32_t facing)
{
    start_jump_practice();
    rider.jump_practice = 1;
    rider.facing = facing != 0 ? 1 : 0;
    rider.speed = rider.inrun_speed = JUMP_INRUN_SPEED;
    // Stance sign +1 when riding the side the goofy setting names.
    rider.stance_target = rider.stance_blend = ((rider.facing != 0) == goofy) ? 1.0f : -1.0f;
    save_practice_marker();
}
