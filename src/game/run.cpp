// Run set-up: a fresh start at the top of the course or a retry from the marker, and
// the marker itself.
#include <cstring>

#include "game/game.h"
#include "world/course.h"

static constexpr float PARK_START_SPEED = 22.27f; // the park starts straight into its first line
static constexpr float MOUNTAIN_START_SPEED = 5.8f;
static constexpr int32_t START_CELL = 68 * GRID_COLUMNS + 192; // x 0, z 0

bool marker_valid = false;

void reset_run(bool from_marker)
{
    if (from_marker && marker_valid) {
        memcpy(&rider, &marker_state, sizeof(RiderState));
    } else {
        memset(&rider, 0, sizeof(RiderState));
        rider.speed = course_index == 2 ? PARK_START_SPEED : MOUNTAIN_START_SPEED;
        rider.pos_y = height_grid[START_CELL];
        rider.rail_index = -1;
        rider.next_jump = nearest_jump_ahead(0.0f, 0.0f);
        rider.ground_time = 2.0f;
        rider.stance_target = rider.stance_blend = goofy ? -1.0f : 1.0f;
        marker_valid = false;
    }
    replay_count = 0;
    sim_accum = 0.0f;
    replay_accum = 0.0f;
    sim_event = 0;
}

void start_course(int32_t index)
{
    generate_course(index);
    reset_run(false);
}

bool set_marker()
{
    if (rider.air_time != 0.0f || rider.rail_index >= 0 || rider.wipeout_timer != 0.0f)
        return false;
    marker_valid = true;
    memcpy(&marker_state, &rider, sizeof(RiderState));
    // A retry never starts in the middle of charging a pop.
    marker_state.space_held = 0;
    marker_state.charge = 0.0f;
    return true;
}

void retry(int32_t from_marker) { reset_run(from_marker != 0); }
