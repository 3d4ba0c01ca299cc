// The live rider, the marker copy and the simulation's neighbouring globals, plus the
// jump scan shared by the run set-up and the physics step.
#include "rider/rider.h"

RiderState rider;
RiderState marker_state;
int32_t sim_event = 0;
// goofy, slow_approach and marker_valid belong to the game flow (src/game)

float nearest_jump_ahead(float x, float z)
{
    float best = NO_JUMP_AHEAD;
    for (int32_t i = 0; i < jump_count; i++) {
        const Jump& j = jumps[i];
        float d = j.z - z;
        float dx = j.x - x;
        if (dx < 0.0f) dx = -dx;
        if (d >= 0.0f && dx < j.half_width + 1.0f && d < best)
            best = d;
    }
    return best;
}
