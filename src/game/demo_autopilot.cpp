// The demonstrations' autopilots: the keys each kind holds on the approach to the park's
// first kicker and in the air, computed from the rider after the previous frame.
#include <cmath>

#include "game/demo.h"

static constexpr float LIP_Z = 44.0f;        // the first kicker's lip, from the park's start
static constexpr float POP_END_Z = 41.0f;    // Space is released from here: the pop at the lip
static constexpr float ABSORB_TIME = 0.36f;  // F before touch-down

// Where the approach changes keys: the counter-carve from `first`, the carve into the spin
// from `second`; down_at_lip adds Down from z 42 (the cork or rodeo set-up).
struct Approach {
    float first;
    float second;
    bool down_at_lip;
    bool down_on_carve; // Down already with the carve into the spin (the rodeo)
    bool straight;      // no carving at all: Space to the pop, then nothing
};

static constexpr Approach APPROACHES[DEMO_KINDS] = {
    {29.0f, 36.9f, true, false, false},   // 0
    {29.0f, 36.9f, true, false, false},   // 1
    {29.0f, 36.9f, false, true, false},   // 2 BS DOUBLE RODEO 900
    {0.0f, 0.0f, false, false, true},     // 3 METHOD
    {0.0f, 0.0f, false, false, true},     // 4 NOSE GRAB
    {0.0f, 0.0f, false, false, true},     // 5 TAIL GRAB
    {30.25f, 37.5f, true, false, false},  // 6 BS CORK 1080 + NOSE
    {35.5f, 39.0f, false, false, false},  // 7 BS 720 + TAIL
    {30.25f, 37.5f, true, false, false},  // 8 BS CORK 1080 + TAIL
    {34.0f, 39.5f, false, false, false},  // 9 BS 540 + NOSE POKE
    {32.5f, 39.0f, false, false, false},  // 10 FS 720 + TAIL POKE
    {29.0f, 36.9f, false, false, false},  // 11 BS 1080 + TAIL
    {29.0f, 36.9f, true, false, false},   // 12 BS DOUBLE CORK 1260 + MELON
    {29.0f, 36.9f, true, false, false},   // 13 FS DOUBLE CORK 1260 + INDY
    {29.0f, 36.9f, true, false, false},   // 14 SWITCH FS DOUBLE CORK 1440 + MELON
    {30.25f, 37.5f, true, false, false},  // 15 BS CORK 1080 + INDY
    {29.0f, 36.9f, true, false, false},   // 16 SWITCH BS 1620 + INDY
    {29.0f, 36.9f, true, false, false},   // 17 SWITCH BS TRIPLE CORK 1620 + MELON
};
static_assert(sizeof(APPROACHES) / sizeof(APPROACHES[0]) == DEMO_KINDS);

// The frontside kinds carve and spin the other way.
static bool frontside_kind(int32_t kind) { return kind == 10 || kind == 13 || kind == 14; }

static InputMask approach_keys(int32_t kind, const RiderState& r, InputMask a, InputMask o)
{
    float z = r.pos_z;
    const Approach& p = APPROACHES[kind];
    if (z >= LIP_Z)
        return 0;
    if (p.straight)
        return z < POP_END_Z ? (InputMask)BIT_SPACE : 0u;
    if (z < p.first)
        return BIT_SPACE;
    if (z < p.second)
        return o | BIT_SPACE;
    if (z < POP_END_Z)
        return a | BIT_SPACE | (p.down_on_carve ? (InputMask)BIT_DOWN : 0u);
    InputMask k = a;
    if (p.down_on_carve || (p.down_at_lip && z > 42.0f))
        k |= BIT_DOWN;
    return k;
}

// Spin arrow while the spin is short of its target, with Down while the rotation builds.
static InputMask spin_then_down(float spin, float limit, InputMask a, bool with_down)
{
    InputMask k = with_down ? (InputMask)BIT_DOWN : 0u;
    if (spin < limit)
        k |= a;
    return k;
}

// Spin arrow short of the target; the grab once off the lip while the landing is far.
static InputMask spin_and_grab(float spin, float limit, InputMask a, float t, float ttl, float grab_until,
                               InputMask grab)
{
    InputMask k = spin < limit ? a : 0u;
    if (t > 0.12f && ttl > grab_until)
        k |= grab;
    return k;
}

static InputMask air_keys(int32_t kind, const RiderState& r, InputMask a)
{
    float t = r.air_time, ttl = r.time_to_land, spin = fabsf(r.spin_angle);
    InputMask absorb = ttl < ABSORB_TIME ? (InputMask)BIT_F : 0u;
    switch (kind) {
    case 0:
    case 1:
    case 16:
    case 17: {
        float late = kind == 17 ? 1.6f : 0.98f;
        InputMask grab = kind == 16 ? BIT_E : (kind == 17 ? BIT_Q : BIT_G);
        if (ttl <= 0.42f)
            grab = 0;
        if (t < late)
            return spin_then_down(spin, 27.03f, a, true) | (t > 0.12f ? grab : 0) | absorb;
        return (spin < 27.03f ? a | grab : 0) | absorb;
    }
    case 2: {
        InputMask k = t < 1.32f ? (InputMask)BIT_DOWN : 0u;
        if (spin < 14.6f)
            k |= a;
        if (t > 0.18f)
            k |= BIT_G;
        return k; // rides the landing out without absorbing
    }
    case 3:
    case 4:
    case 5: {
        InputMask grab = kind == 3 ? BIT_G : (kind == 4 ? BIT_Z : BIT_X);
        if (t > 0.14f && ttl > 0.56f)
            return grab;
        return absorb;
    }
    case 6:
    case 8: {
        InputMask k = t < 0.3f ? spin_then_down(spin, 17.03f, a, true) : spin_then_down(spin, 17.03f, a, false);
        if (t > 0.12f && ttl > 0.56f)
            k |= kind == 6 ? BIT_Z : BIT_X;
        return k | absorb;
    }
    case 7:
        return spin_and_grab(spin, 11.6f, a, t, ttl, 0.56f, BIT_X) | absorb;
    case 9:
    case 10: {
        InputMask grab = kind == 9 ? BIT_Z : BIT_X;
        if (t > 0.61f)
            grab |= BIT_SHIFT; // the poke
        return spin_and_grab(spin, kind == 9 ? 8.74f : 11.68f, a, t, ttl, 0.56f, grab) | absorb;
    }
    case 11:
        return spin_and_grab(spin, 17.03f, a, t, ttl, 0.5f, BIT_X) | absorb;
    case 12:
    case 13:
    case 14: {
        float limit = kind == 12 ? 19.87f : (kind == 13 ? 20.0f : 23.03f);
        InputMask grab = kind == 13 ? BIT_E : BIT_Q;
        InputMask k = t < 0.98f ? spin_then_down(spin, limit, a, true) : (spin < limit ? a : 0);
        if (ttl > 0.5f && t > 0.12f)
            k |= grab;
        return k | absorb;
    }
    case 15: {
        InputMask k;
        if (t < 0.3f) {
            k = spin_then_down(spin, 17.03f, a, true);
            if (t > 0.12f && ttl > 0.56f)
                k |= BIT_E;
        } else {
            k = ttl > 0.56f ? (InputMask)BIT_E : 0u;
            if (spin < 17.03f)
                k |= a;
        }
        return k | absorb;
    }
    default:
        return 0;
    }
}

InputMask demo_keys(int32_t kind, const RiderState& r)
{
    if (kind < 0 || kind >= DEMO_KINDS)
        return 0;
    // The spin arrow: toward the toes of the stance ridden now.
    InputMask a = (r.facing != 0) == goofy ? BIT_RIGHT : BIT_LEFT;
    InputMask o = a == BIT_RIGHT ? BIT_LEFT : BIT_RIGHT;
    if (frontside_kind(kind)) {
        InputMask swap = a;
        a = o;
        o = swap;
    }
    if (r.air_time != 0.0f)
        return air_keys(kind, r, a);
    return approach_keys(kind, r, a, o);
}
