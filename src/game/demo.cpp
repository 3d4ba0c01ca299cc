// Trick demonstrations: a jump practice start ridden by the kind's autopilot through the
// real simulation, recorded into the replay ring, and kept only when the target trick
// was landed as required.
#include "game/demo.h"

#include <cstring>

static constexpr float DEMO_FRAME_TIME = 1.0f / 60.0f;

struct DemoCheck {
    bool clean;       // the landing must be clean
    bool switch_start; // taken off riding switch
    int32_t spin;     // backside +1, frontside -1, either 0 (no half-turns)
    int32_t halfturns; // |label_halfturns|
    int32_t flips;
    int32_t grab;
    float grab_time; // last_grab_time must exceed it; negative: not checked
};

static constexpr DemoCheck DEMO_CHECKS[DEMO_KINDS] = {
    {false, true, 1, 9, 2, GRAB_WEDDLE, -1.0f},  // 0
    {false, true, 1, 9, 3, GRAB_WEDDLE, -1.0f},  // 1
    {false, false, 1, 5, 2, GRAB_MELON, -1.0f},  // 2 BS DOUBLE RODEO 900
    {true, false, 0, 0, 0, GRAB_METHOD, 1.8f},   // 3 METHOD
    {true, false, 0, 0, 0, GRAB_NOSE, 1.8f},     // 4 NOSE GRAB
    {true, false, 0, 0, 0, GRAB_TAIL, 1.8f},     // 5 TAIL GRAB
    {true, false, 1, 6, 1, GRAB_NOSE, 1.65f},    // 6 BS CORK 1080 + NOSE
    {true, false, 1, 4, 0, GRAB_TAIL, 1.65f},    // 7 BS 720 + TAIL
    {true, false, 1, 6, 1, GRAB_TAIL, 1.65f},    // 8 BS CORK 1080 + TAIL
    {true, false, 1, 3, 0, GRAB_NOSE_POKE, 1.65f}, // 9 BS 540 + NOSE POKE
    {true, false, -1, 4, 0, GRAB_TAIL_POKE, 1.65f}, // 10 FS 720 + TAIL POKE
    {true, false, 1, 6, 0, GRAB_TAIL, 1.5f},     // 11 BS 1080 + TAIL
    {true, false, 1, 7, 2, GRAB_MELON, 1.5f},    // 12 BS DOUBLE CORK 1260 + MELON
    {true, false, -1, 7, 2, GRAB_INDY, 1.5f},    // 13 FS DOUBLE CORK 1260 + INDY
    {true, false, -1, 8, 2, GRAB_MELON, 1.5f},   // 14 SWITCH FS DOUBLE CORK 1440 + MELON
    {true, false, 1, 6, 1, GRAB_INDY, 1.5f},     // 15 BS CORK 1080 + INDY
    {true, false, 1, 9, 2, GRAB_INDY, 1.5f},     // 16 SWITCH BS 1620 + INDY
    {true, false, 1, 9, 3, GRAB_MELON, 1.5f},    // 17 SWITCH BS TRIPLE CORK 1620 + MELON
};
static_assert(sizeof(DEMO_CHECKS) / sizeof(DEMO_CHECKS[0]) == DEMO_KINDS);

bool demo_landed(int32_t kind, const RiderState& r)
{
    if (kind < 0 || kind >= DEMO_KINDS)
        return false;
    const DemoCheck& c = DEMO_CHECKS[kind];
    if (r.landing_zone != ZONE_LANDING_FACE || r.wipeouts != 0)
        return false;
    if (c.clean && !r.clean)
        return false;
    if (c.switch_start && !r.takeoff_switch)
        return false;
    // Kind 2 is the one plain-stance take-off the check names; the others leave it open.
    if (kind == 2 && r.takeoff_switch)
        return false;
    int32_t h = r.label_halfturns;
    if ((h < 0 ? -h : h) != c.halfturns)
        return false;
    // Backside when the spin's sign differs from the leading foot at take-off.
    bool backside = (h > 0) != (r.takeoff_right_lead != 0);
    if ((c.spin > 0 && !backside) || (c.spin < 0 && backside))
        return false;
    if (r.label_flips != c.flips || r.label_grab != c.grab)
        return false;
    return c.grab_time < 0.0f || r.last_grab_time > c.grab_time;
}

int32_t start_demo(int32_t kind)
{
    if (kind < 0 || kind >= DEMO_KINDS)
        return 0;
    start_jump_practice_facing((DEMO_SWITCH_KINDS >> kind) & 1u);
    for (int frame = 0; frame < DEMO_FRAMES; frame++)
        sim_advance(demo_keys(kind, rider), DEMO_FRAME_TIME);
    bool landed = demo_landed(kind, rider);
    replay_accum = 0.0f;
    sim_accum = 0.0f;
    sim_event = 0;
    memcpy(&rider, &marker_state, sizeof(RiderState));
    if (!landed) {
        replay_count = 0;
        return 0;
    }
    return replay_count;
}
