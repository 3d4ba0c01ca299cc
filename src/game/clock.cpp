// The fixed-step simulation clock and the replay ring of recorded rider frames.
#include <cstring>

#include "game/game.h"

float sim_accum = 0.0f;
float replay_accum = 0.0f;
RiderState replay_ring[REPLAY_FRAMES];
int32_t replay_count = 0;

static constexpr float MAX_FRAME_TIME = 0.15f; // a long frame loses time instead of running more steps

int32_t sim_advance(InputMask mask, float dt)
{
    sim_event = 0;
    if (dt > MAX_FRAME_TIME)
        dt = MAX_FRAME_TIME;
    if (!(dt >= 0.0f))
        dt = 0.0f;
    sim_accum += dt;
    while (sim_accum >= STEP) {
        if (rider.finished) {
            sim_accum -= STEP;
        } else {
            physics_step(mask, STEP);
            sim_accum = sim_accum - STEP; // the step may have moved sim_accum itself
        }
        // One frame every second step: the first after the second step of a set-up.
        float a = replay_accum;
        replay_accum = a + STEP;
        if (a >= STEP) {
            replay_accum = a - STEP;
            memcpy(&replay_ring[replay_count % REPLAY_FRAMES], &rider, sizeof(RiderState));
            replay_count++;
        }
    }
    return sim_event;
}

const RiderState* replay_frame(int32_t frames_back)
{
    if (frames_back <= 0 || replay_count <= 0)
        return &rider;
    int32_t n = replay_count < REPLAY_FRAMES ? replay_count : REPLAY_FRAMES;
    int32_t x = frames_back < n ? frames_back : n;
    if (x < 1)
        x = 1;
    return &replay_ring[(replay_count - x) % REPLAY_FRAMES];
}
