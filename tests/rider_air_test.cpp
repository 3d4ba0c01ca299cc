// Air control: the spin's wind against the delay of the key, the flip window, the 1620
// limit of a jump practice, the grab keys, grab changes, and rotations still running at
// touch-down.
#include <cmath>

#include <gtest/gtest.h>

#include "rider_world.h"

// A rider launched from a plane with the given upward speed.
static void launch(float vy, bool at_jump = false, float grade = 0.2f)
{
    // The order matters: the rider is put down on the plane first, and take_off then launches that
    // rider. Tests that need their own set-up between placing and launching make these calls
    // themselves.
    plane_world(grade);
    place_rider(0.0f, 100.0f, 12.0f);
    take_off(vy, at_jump);
}

TEST(RiderAir, SpinWindFadesWithTheDelayOfTheKey)
{
    // The three delays trace the fade: a key on the first airborne step gets the full wind of 1,
    // one at 0.2 s about 0.29, and one at 0.3 s almost nothing.
    struct Case {
        float delay, wind, tolerance;
    } cases[] = {{0.0f, 1.0f, 1e-5f}, {0.2f, 0.29f, 0.02f}, {0.3f, 0.035f, 0.01f}};
    for (const Case& c : cases) {
        launch(9.0f);
        // Rounded, not truncated: a quotient that floating point leaves just under a whole number
        // would otherwise lose a step and press the key early.
        int wait = static_cast<int>(std::lround(c.delay / SIM_DT));
        steps(0, wait);
        // A single step with the key is enough, because the wind is read right after the press.
        physics_step(BIT_RIGHT, SIM_DT);
        EXPECT_EQ(1, rider.spin_dir);
        EXPECT_NEAR(c.wind, rider.spin_wind, c.tolerance) << "delay " << c.delay;
    }
}

TEST(RiderAir, FlipMustBeChosenAtTakeOff)
{
    struct Case {
        float delay;
        bool rotates;
    } cases[] = {{0.0f, true}, {0.12f, true}, {0.2f, false}};
    for (const Case& c : cases) {
        launch(9.0f);
        steps(0, static_cast<int>(std::lround(c.delay / SIM_DT)));
        bool rotated = false;
        // Ends at touch-down or after 120 steps. The flag is gathered on every step, since a
        // rotation may already be over when the loop ends.
        for (int i = 0; i < 120 && rider.air_time != 0.0f; i++) {
            physics_step(BIT_DOWN, SIM_DT);
            rotated = rotated || rider.rot_active;
        }
        // Holds for the late key too: at 0.2 s the direction is still recorded, yet no rotation
        // starts from it.
        EXPECT_EQ(1, rider.flip_dir);
        EXPECT_EQ(c.rotates, rotated) << "delay " << c.delay;
    }
}

TEST(RiderAir, ReleasingThePitchLateFinishesTheRotationOnly)
{
    launch(20.0f); // a long air: room for several flips
    bool second = false;
    float released_at = -1.0f;
    for (int i = 0; i < 600 && rider.air_time != 0.0f; i++) {
        // Decided before the release is noted, so the step that first sees progress above 0.6
        // still holds the key and the next one is the first without it.
        bool hold = released_at < 0.0f;
        if (hold && rider.rot_active && rider.rot_progress > 0.6f)
            released_at = rider.air_time;
        physics_step(hold ? InputMask(BIT_DOWN) : InputMask(0), SIM_DT);
        // With the key up and no rotation running, the flip angle must be exactly zero; any angle
        // left over sets the flag.
        if (released_at > 0.0f && !rider.rot_active && rider.flip_angle != 0.0f)
            second = true;
    }
    // Without this, a rotation that never got past 0.6 would leave released_at at -1 and the check
    // on the flag would pass untested.
    EXPECT_GT(released_at, 0.0f);
    EXPECT_FALSE(second);
    EXPECT_EQ(0, rider.rot_ready);
}

TEST(RiderAir, JumpPracticeSpinStopsShortOf1620)
{
    struct Case {
        bool practice;
        bool capped;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        plane_world(0.0f, 2);
        place_rider(0.0f, 100.0f, 12.0f);
        rider.jump_practice = c.practice;
        // The wind-up is written after placing the rider and before take_off, so that it is in
        // place at the launch.
        rider.setup_side = 1;
        rider.setup_turn = 0.65f;
        rider.setup_edge = 1.0f;
        rider.setup_time = 1.0f;
        take_off(32.0f, true);
        float most = 0.0f;
        for (int i = 0; i < 900 && rider.air_time != 0.0f; i++) {
            physics_step(BIT_RIGHT, SIM_DT);
            // The largest magnitude is kept, so neither the sign of the spin nor a later drop in
            // the angle affects the result.
            most = std::fmax(most, std::fabs(rider.spin_angle));
        }
        if (c.capped) {
            EXPECT_LT(most, 9.0f * 3.14159265f);
            EXPECT_GT(most, 8.0f * 3.14159265f); // the limit, not the air, stopped it
        } else {
            // 9 half turns of pi are 1620 degrees. The same launch outside practice passes that,
            // which shows the air is long enough for it.
            EXPECT_GT(most, 9.0f * 3.14159265f);
        }
    }
}

TEST(RiderAir, GrabKeysPickTheGrab)
{
    enum Setup { STRAIGHT, SPIN, FLIP };
    struct Case {
        InputMask keys;
        Setup setup;
        bool practice;
        int32_t grab;
    } cases[] = {
        {BIT_G, STRAIGHT, false, GRAB_METHOD},
        {BIT_G, SPIN, false, GRAB_NONE},
        {BIT_G, FLIP, false, GRAB_NONE},
        {BIT_G, STRAIGHT, true, GRAB_METHOD},
        {BIT_G, FLIP, true, GRAB_MELON},
        {BIT_G, SPIN, true, GRAB_WEDDLE}, // a right spin from a regular stance is backside
        {BIT_Q | BIT_E, SPIN, false, GRAB_INDY},
        {BIT_Z | BIT_E, STRAIGHT, false, GRAB_ROCKET_AIR},
        {BIT_Z | BIT_SHIFT, STRAIGHT, false, GRAB_NOSE_POKE},
        {BIT_Z, SPIN, false, GRAB_NOSE},
        {BIT_X | BIT_SHIFT, STRAIGHT, false, GRAB_TAIL_POKE},
        {BIT_X, STRAIGHT, false, GRAB_TAIL},
        {BIT_E | BIT_SHIFT, STRAIGHT, false, GRAB_TUCK_KNEE},
        {BIT_E, STRAIGHT, false, GRAB_INDY},
        {BIT_Q | BIT_SHIFT, STRAIGHT, false, GRAB_METHOD},
        {BIT_Q, SPIN, false, GRAB_MELON},
    };
    for (const Case& c : cases) {
        launch(8.0f);
        rider.jump_practice = c.practice;
        // The first step sets up the spin or flip, and the grab keys follow one step later. G
        // after BIT_DOWN in practice therefore expects GRAB_MELON, while G after an empty step
        // expects GRAB_METHOD.
        InputMask first = c.setup == SPIN ? InputMask(BIT_RIGHT) : (c.setup == FLIP ? InputMask(BIT_DOWN) : InputMask(0));
        physics_step(first, SIM_DT);
        // A spin keeps its key held beside the grab keys; a flip's key is let go after its one
        // step.
        physics_step(c.keys | (c.setup == SPIN ? InputMask(BIT_RIGHT) : InputMask(0)), SIM_DT);
        EXPECT_EQ(c.grab, rider.grab_id) << "keys " << c.keys << " setup " << c.setup;
    }
}

TEST(RiderAir, FirmGrabsAreTimedAndAChangeRecordsTheEarlierOne)
{
    launch(9.0f);
    for (int i = 0; i < 90; i++)
        physics_step(BIT_E, SIM_DT);
    EXPECT_EQ(GRAB_INDY, rider.air_grab);
    EXPECT_EQ(GRAB_INDY, rider.first_grab);
    EXPECT_GT(rider.grab_time, 0.12f);
    EXPECT_EQ(0.0f, rider.no_grab_time);
    float held = rider.grab_time;
    for (int i = 0; i < 80; i++) // the INDY is let go before the TAIL GRAB is taken
        physics_step(BIT_X, SIM_DT);
    EXPECT_EQ(GRAB_TAIL, rider.air_grab);
    EXPECT_EQ(GRAB_INDY, rider.earlier_grab);
    // The grab time runs on across the change instead of starting again with the new grab.
    EXPECT_GT(rider.grab_time, held);
    // Pressing the same grab (INDY to TUCK KNEE) is no change of grab.
    launch(9.0f);
    for (int i = 0; i < 70; i++)
        physics_step(BIT_E, SIM_DT);
    for (int i = 0; i < 40; i++)
        physics_step(BIT_E | BIT_SHIFT, SIM_DT);
    EXPECT_EQ(GRAB_TUCK_KNEE, rider.air_grab);
    // Only shift was added to the same key, so the grab's id changes while no earlier grab is
    // recorded.
    EXPECT_EQ(0, rider.earlier_grab);
    EXPECT_GT(rider.tweak_time, 0.0f);
}

TEST(RiderAir, ChangingToAnotherGrabLetsGoFirst)
{
    // Same side of the board or the other: the old grab is released before the new one's
    // hold starts, and the new one is then counted as a change.
    struct Case {
        InputMask from_keys, to_keys;
        int32_t from, to;
    } cases[] = {
        {BIT_E, BIT_X, GRAB_INDY, GRAB_TAIL},                          // same side
        {BIT_Q, BIT_Z, GRAB_MELON, GRAB_NOSE},                         // same side
        {BIT_E | BIT_SHIFT, BIT_X | BIT_SHIFT, GRAB_TUCK_KNEE, GRAB_TAIL_POKE},
        {BIT_Q | BIT_SHIFT, BIT_Z | BIT_E, GRAB_METHOD, GRAB_ROCKET_AIR},
        {BIT_Z | BIT_SHIFT, BIT_Q, GRAB_NOSE_POKE, GRAB_MELON},
        {BIT_E, BIT_Q, GRAB_INDY, GRAB_MELON},                         // other side
        {BIT_X, BIT_Z, GRAB_TAIL, GRAB_NOSE},                          // other side
    };
    for (const Case& c : cases) {
        launch(9.0f);
        for (int i = 0; i < 70; i++)
            physics_step(c.from_keys, SIM_DT);
        // The old grab must really be held here, or the low point measured below would prove
        // nothing.
        ASSERT_EQ(c.from, rider.held_grab) << c.from;
        float least = std::fabs(rider.grab);
        int i = 0;
        // Stops once the new grab's hold has begun, so the minimum covers only the changeover. It
        // has to fall below 0.05, meaning the old grab was all but released.
        for (; i < 100 && !(rider.held_grab == c.to && rider.grab_hold > 0.0f); i++) {
            least = std::fmin(least, std::fabs(rider.grab));
            physics_step(c.to_keys, SIM_DT);
        }
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        EXPECT_LT(least, 0.05f);
        // Carries on with the same counter, so every case gets 100 steps of the new keys in total,
        // however early the change came.
        for (; i < 100; i++)
            physics_step(c.to_keys, SIM_DT);
        EXPECT_EQ(c.to, rider.air_grab);
        EXPECT_EQ(c.from, rider.earlier_grab);
    }
}

TEST(RiderAir, LandingWhileARotationRunsWipesOut)
{
    launch(1.0f); // shorter than the shortest flip (0.742 s)
    bool wiped = false;
    // Leaves at the first wipeout, so the counter is read before later steps could add to it.
    for (int i = 0; i < 200 && !wiped; i++) {
        physics_step(BIT_UP, SIM_DT);
        wiped = sim_event == EVENT_WIPEOUT;
    }
    EXPECT_TRUE(wiped);
    EXPECT_EQ(1, rider.wipeouts);
    EXPECT_EQ(0.0f, rider.air_time);
}
