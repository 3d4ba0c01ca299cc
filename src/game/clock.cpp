// The fixed-step simulation clock and the replay ring of recorded rider frames.
#include "game/game.h"

float sim_accum = 0.0f;
float replay_accum = 0.0f;
int32_t replay_count = 0;

int32_t sim_advance(InputMask mask, float dt)
{
    (void)mask;
    (void)dt;
    return 0;
}

const RiderState* replay_frame(int32_t frames_back)
{
    (void)frames_back;
    return nullptr;
}
