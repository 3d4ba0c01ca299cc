// Whole-simulation tests through the fixed-step clock: ten-minute soaks of seeded random
// keys on every mountain and practice, and byte-exact determinism of scripted runs.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "game/game.h"
#include "rider/rider.h"
#include "rider_world.h"
#include "world/course.h"

// Offsets of the int32 fields: every other aligned word of the record is a float or
// holds only flag bytes and padding, so it must read as a finite float.
static const size_t INT_FIELDS[] = {
    offsetof(RiderState, score), offsetof(RiderState, combo_count), offsetof(RiderState, wipeouts),
    offsetof(RiderState, last_points), offsetof(RiderState, air_grab), offsetof(RiderState, rail_index),
    offsetof(RiderState, label_halfturns), offsetof(RiderState, label_kind), offsetof(RiderState, label_grab),
    offsetof(RiderState, flips), offsetof(RiderState, label_flips), offsetof(RiderState, rail_trick),
    offsetof(RiderState, label_rail_trick), offsetof(RiderState, grab_id), offsetof(RiderState, tweak_grab),
    offsetof(RiderState, clean), offsetof(RiderState, label_tweaked), offsetof(RiderState, inverted_count),
    offsetof(RiderState, setup_side), offsetof(RiderState, takeoff_side), offsetof(RiderState, edge_call),
    offsetof(RiderState, spin_dir), offsetof(RiderState, flip_dir), offsetof(RiderState, butter_dir),
    offsetof(RiderState, butter_side), offsetof(RiderState, landing_zone), offsetof(RiderState, face_streak),
    offsetof(RiderState, held_grab), offsetof(RiderState, first_grab), offsetof(RiderState, earlier_grab),
    offsetof(RiderState, shifty_side), offsetof(RiderState, shifty_count), offsetof(RiderState, butter_armed),};

// A new int32 field has to join INT_FIELDS: a value of -1, as rail_index has off the rails, is all
// one bits and would read as a NaN. A float listed there by mistake would go unchecked.
static bool is_int_field(size_t offset)
{
    for (size_t o : INT_FIELDS)
        if (o == offset)
            return true;
    return false;
}

// Name-free report of the first non-finite word, or -1.
static long first_non_finite(const RiderState& r)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&r);
    for (size_t o = 0; o + 4 <= sizeof r; o += 4) {
        if (is_int_field(o))
            continue;
        float f;
        // Copying the bytes avoids reading the record through a float pointer, which the aliasing
        // rules forbid.
        std::memcpy(&f, bytes + o, 4);
        // The result is a byte offset, to be matched against offsetof to find the field.
        if (!std::isfinite(f))
            return static_cast<long>(o);
    }
    return -1;
}

// The order matters: the value seeds the random keys, names the recorded hash and is the number
// printed as "start" in a failure, so 3 there means JUMP_PRACTICE.
enum Start { MOUNTAIN_0, MOUNTAIN_1, PARK, JUMP_PRACTICE, RAIL_PRACTICE };

static void start(Start s)
{
    switch (s) {
    case MOUNTAIN_0: start_course(0); break;
    case MOUNTAIN_1: start_course(1); break;
    case PARK: start_course(2); break;
    case JUMP_PRACTICE: start_jump_practice_facing(0); break;
    case RAIL_PRACTICE: start_rail_practice(); break;
    }
}

static bool practice(Start s) { return s == JUMP_PRACTICE || s == RAIL_PRACTICE; }

// Seeded key sequences: a new random mask every 0.05 to 0.8 s.
struct KeyScript {
    // This must stay the first member, since the soak test seeds it by brace initialisation.
    uint32_t state;
    InputMask mask = 0;
    int hold = 0;
    uint32_t next()
    {
        // The product wraps modulo 2^32, which is well defined for unsigned. The low bits of such
        // a generator repeat after short periods, so the lowest 8 are dropped.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    InputMask keys()
    {
        static const InputMask PLAY[] = {BIT_LEFT, BIT_RIGHT, BIT_UP, BIT_DOWN, BIT_W, BIT_S, BIT_SPACE,
                                         BIT_Q, BIT_E, BIT_G, BIT_Z, BIT_X, BIT_SHIFT, BIT_F};
        // The call that picks a mask returns it too, so a hold of 6 to 95 keeps the mask for 7 to
        // 96 steps.
        if (hold-- > 0)
            return mask;
        hold = 6 + static_cast<int>(next() % 90);
        mask = 0;
        // Every key is drawn on its own at 18 in 100, about 2.5 of the 14 at a time. Opposite keys
        // can be down together, and the mask can be empty.
        for (InputMask b : PLAY)
            if (next() % 100 < 18)
                mask |= b;
        return mask;
    }
};

// Takes the record after a step and its copy from before, which is needed to see a wipeout end. A
// failed ASSERT leaves only this function, so the caller has to check for it and stop.
static void check_invariants(const RiderState& r, const RiderState& before, int step)
{
    ASSERT_EQ(-1, first_non_finite(r)) << "step " << step;
    ASSERT_TRUE(r.rail_index == -1 || (r.rail_index >= 0 && r.rail_index < rail_count)) << step;
    if (r.rail_index >= 0) {
        ASSERT_EQ(0.0f, r.air_time) << step;
        ASSERT_EQ(0.0f, r.heading) << step;
    }
    if (r.air_time != 0.0f) {
        ASSERT_EQ(-1, r.rail_index) << step;
    }
    if (r.wipeout_timer > 0.0f) {
        ASSERT_EQ(0.0f, r.air_time) << step;
        ASSERT_EQ(-1, r.rail_index) << step;
    }
    ASSERT_GE(r.combo_count, 0);
    ASSERT_LE(r.combo_count, 5);
    ASSERT_GE(r.speed, 0.0f);
    ASSERT_LE(r.speed, 32.0f);
    ASSERT_LE(std::fabs(r.edge), 1.0f);
    // The heading limit holds on snow only; a spin in the air may go beyond it.
    if (r.air_time == 0.0f && r.rail_index < 0) {
        ASSERT_LE(std::fabs(r.heading), 1.1f) << step;
    }
    // True only in the one step in which the timer reaches 0. The height is compared exactly, so
    // it must come from terrain_height at the rider's final x and z.
    if (before.wipeout_timer > 0.0f && r.wipeout_timer == 0.0f) {
        // Every wipeout ends standing on the snow inside the course.
        ASSERT_LE(std::fabs(r.pos_x - course_centre_x(r.pos_z)), course.width - 0.6f + 1e-3f) << step;
        ASSERT_EQ(terrain_height(r.pos_x, r.pos_z), r.pos_y) << step;
    }
}

TEST(RiderSim, TenMinutesOfRandomKeysKeepTheRecordSound)
{
    const Start starts[] = {MOUNTAIN_0, MOUNTAIN_1, PARK, JUMP_PRACTICE, RAIL_PRACTICE};
    for (Start s : starts) {
        start(s);
        KeyScript script{0x9E3779B9u + static_cast<uint32_t>(s)};
        int wipeouts = 0, airs = 0;
        // Ten minutes at 120 steps a second, 72000 steps for each start.
        for (int step = 0; step < 10 * 60 * 120; step++) {
            // Practice runs start over beyond z 400 or when finished, through retry; the courses
            // start over only at the finish, through reset_run. The copy below is taken after
            // this, so a restart is never judged as a step.
            if (rider.finished || (practice(s) && rider.pos_z > 400.0f))
                practice(s) ? retry(1) : reset_run(false);
            RiderState before = rider;
            int32_t ev = sim_advance(script.keys(), SIM_DT);
            wipeouts += ev == EVENT_WIPEOUT;
            airs += ev == EVENT_TAKEOFF;
            check_invariants(rider, before, step);
            if (HasFatalFailure()) {
                ADD_FAILURE() << "start " << s;
                return;
            }
        }
        // Guards against an empty pass: a rider who got stuck could keep every invariant without
        // ever jumping or crashing.
        EXPECT_GT(airs, 10) << "start " << s;
        EXPECT_GT(wipeouts, 0) << "start " << s;
    }
}

static uint64_t fnv1a(const void* data, size_t n)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint64_t h = 1469598103934665603ull;
    // Each byte is mixed in before the multiplication, which wraps modulo 2^64, so the order of
    // the bytes counts. The start value and multiplier are part of the recorded hash at the end of
    // the file; changing either makes that number stale.
    for (size_t i = 0; i < n; i++)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// A fixed script: carve, tuck, pop, spin with a grab, press, brake.
static InputMask scripted(int step)
{
    // The script repeats every 1200 steps, that is 10 s.
    int t = step % 1200;
    if (t < 200) return (t / 60) % 2 ? BIT_LEFT : BIT_RIGHT;
    if (t < 300) return BIT_W;
    if (t < 380) return BIT_SPACE;
    if (t < 460) return BIT_RIGHT | BIT_E;
    if (t < 600) return BIT_Z | BIT_SHIFT | BIT_LEFT;
    if (t < 700) return BIT_DOWN | BIT_G;
    if (t < 800) return BIT_S;
    // This uses step, not t, and 1200 leaves 3 when divided by 7, so the taps shift from one cycle
    // to the next: the first falls at t 805 in cycle one and at t 802 in cycle two.
    return step % 7 == 0 ? InputMask(BIT_SPACE) : InputMask(0);
}

static uint64_t run_script(Start s, int steps)
{
    start(s);
    for (int i = 0; i < steps; i++)
        sim_advance(scripted(i), SIM_DT);
    // The hash covers the whole record, flag bytes and padding included.
    return fnv1a(&rider, sizeof rider);
}

TEST(RiderSim, SameScriptGivesTheSameBytes)
{
    const Start starts[] = {MOUNTAIN_0, JUMP_PRACTICE, RAIL_PRACTICE};
    for (Start s : starts) {
        // The second run begins with whatever the first left behind, so state that start does not
        // reset can show up as a different hash.
        uint64_t a = run_script(s, 60 * 120);
        uint64_t b = run_script(s, 60 * 120);
        EXPECT_EQ(a, b) << "start " << s;
        std::string key = "hash_" + std::to_string(static_cast<int>(s));
        // Puts the hash in the test report, where it can be compared between builds; nothing is
        // checked here.
        RecordProperty(key, std::to_string(a));
    }
}

TEST(RiderSim, RetryFromTheMarkerReplaysBitForBit)
{
    start(MOUNTAIN_0);
    // For the first 2400 steps the left side is true and set_marker is not called. After that it
    // is tried before each step until it succeeds, and the loop ends there without a further step.
    for (int i = 0; i < 20 * 120 || !set_marker(); i++)
        sim_advance(scripted(i), SIM_DT);
    RiderState outcome[2];
    for (RiderState& o : outcome) {
        // The first retry comes straight after setting the marker, the second after 30 s of
        // riding, so anything the ride changes and retry does not restore can make the outcomes
        // differ.
        retry(1);
        for (int i = 0; i < 30 * 120; i++)
            sim_advance(scripted(i + 77), SIM_DT);
        o = rider;
    }
    EXPECT_EQ(0, std::memcmp(&outcome[0], &outcome[1], sizeof(RiderState)));
}

// The same script on a fixed plane must give these bytes in every build type (Release,
// Debug, sanitizers): any build flag that changes the float arithmetic changes them.
// Record a new value only when the rider's motion is meant to change.
TEST(RiderSim, PlaneRideGivesTheRecordedBytesInEveryBuild)
{
    plane_world(0.22f, 0);
    jumps[0] = Jump{160.0f, 0.0f, 1.2f, 4.0f, 8.0f};
    jump_count = 1;
    // Needs the plane above, because the rail ends at z 330 and 342 take their height from it.
    rails[0] = Rail{330.0f, 0.0f, 12.0f, terrain_height(0.0f, 330.0f), terrain_height(0.0f, 342.0f)};
    rail_count = 1;
    place_rider(0.0f, 0.0f, 6.0f);
    // Holds a heading that brings the rider back to the centre line, or rides on with
    // `otherwise` once there.
    auto centre = [](float tolerance, InputMask otherwise) {
        // The wanted heading is opposite in sign to pos_x and reaches its limit 1 m off the line.
        // At x 0.5 it is -0.15, so a rider heading straight gets BIT_LEFT; within 0.03 of it no
        // key is pressed, which avoids constant switching.
        float want = std::fmax(-0.3f, std::fmin(0.3f, -0.3f * rider.pos_x));
        if (std::fabs(rider.pos_x) <= tolerance && std::fabs(rider.heading) < 0.05f)
            return otherwise;
        if (rider.heading > want + 0.03f)
            return InputMask(BIT_LEFT);
        return rider.heading < want - 0.03f ? InputMask(BIT_RIGHT) : InputMask(0);
    };
    for (int i = 0; i < 40 * 120; i++) {
        float z = rider.pos_z;
        InputMask keys = 0;
        // The order of the branches matters. Beyond z 120 being in the air comes before the zones,
        // so a flight is steered as one wherever it happens, and the keys are let go for its last
        // 0.3 s. The line is held to 0.1 m ahead of the rail, against 0.5 m before the jump.
        if (z < 120.0f) keys = (i / 80) % 2 ? BIT_LEFT : BIT_RIGHT; // linked carves
        else if (rider.air_time > 0.0f) keys = rider.time_to_land > 0.3f ? BIT_RIGHT | BIT_E : 0; // spin and grab
        else if (z < 150.0f) keys = centre(0.5f, BIT_W);
        else if (z < 329.0f) keys = centre(0.1f, 0);
        else if (rider.rail_index >= 0) keys = BIT_RIGHT; // boardslide
        else if (z > 360.0f && z < 380.0f) keys = BIT_SHIFT | BIT_LEFT | BIT_Z; // butter 180
        else if (z > 400.0f) keys = (i % 240) < 40 ? BIT_SPACE : BIT_S;
        physics_step(keys, SIM_DT);
    }
    // These two tell a ride that went wrong from one whose bytes merely changed, which the hash
    // alone cannot.
    EXPECT_EQ(0, rider.wipeouts);
    EXPECT_GT(rider.score, 0);
    EXPECT_EQ(15499650853809926117ull, fnv1a(&rider, sizeof rider));
}
