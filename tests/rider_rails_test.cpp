// Rails and butters: getting on, presses against slides, the 180 out, and the rules of
// a butter 180 on snow.
#include <cmath>

#include <gtest/gtest.h>

#include "rider_world.h"

// Each test lays out a plane world, puts the rider on it at z 100 and drives physics_step with
// chosen keys, then reads the outcome from the global rider record. The rail tests share one rail:
// rail_world builds it, and ride_rail coasts onto it and follows a key function to its end. The
// butter test holds one set of keys on snow and watches when a turn starts, ends and starts again.
// World and rider are globals, so each case sets up both anew before it rides.
static constexpr float PI = 3.14159265f;

// A 14 m rail on a plane, starting at z 110 on the rider's line.
static void rail_world()
{
    plane_world(0.25f, 2);
    Rail& k = rails[0];
    // The plane must exist before this line, as both rail ends take their height from
    // terrain_height. At grade 0.25 the far end, at 110 + 14 = 124, lies 3.5 m lower.
    k = Rail{110.0f, 0.0f, 14.0f, terrain_height(0.0f, 110.0f), terrain_height(0.0f, 124.0f)};
    rail_count = 1;
    place_rider(0.0f, 100.0f, 9.0f);
}

// Rides onto the rail, then keys by time on it; returns the rail trick awarded.
static int32_t ride_rail(InputMask (*keys_at)(float t))
{
    rail_world();
    for (int i = 0; i < 400 && rider.rail_index < 0; i++)
        physics_step(0, SIM_DT);
    EXPECT_EQ(0, rider.rail_index);
    const Rail& k = rails[0];
    // The rider's height must follow the straight line between the rail ends, 0.57 m above it.
    EXPECT_NEAR(k.y_start + (rider.pos_z - k.z) * (k.y_end - k.y_start) / k.length + 0.57f, rider.pos_y, 1e-4f);
    float t = 0.0f;
    for (int i = 0; i < 400 && rider.rail_index >= 0; i++, t += SIM_DT) {
        physics_step(keys_at(t), SIM_DT);
        if (rider.rail_index >= 0) {
            EXPECT_EQ(0.0f, rider.air_time);
            EXPECT_EQ(0.0f, rider.heading);
        }
    }
    EXPECT_EQ(1, rider.from_rail);
    EXPECT_EQ(TRICK_RAIL, rider.label_kind);
    return rider.label_rail_trick;
}

TEST(RiderRails, PressesAndSlidesNameTheRailTrick)
{
    // The two mixed cases bracket the shortest press that counts: 0.1 s, about 12 steps, loses to
    // the slide after it, while 0.2 s wins.
    struct Case {
        InputMask (*keys)(float t);
        int32_t trick;
    } cases[] = {
        {[](float) { return InputMask(0); }, RAIL_FIFTY_FIFTY},
        {[](float) { return InputMask(BIT_RIGHT); }, RAIL_BOARDSLIDE},
        {[](float t) { return t < 0.2f ? InputMask(BIT_Z) : InputMask(BIT_RIGHT); }, RAIL_NOSE_PRESS}, // the press wins
        {[](float t) { return t < 0.1f ? InputMask(BIT_Z) : InputMask(BIT_RIGHT); }, RAIL_BOARDSLIDE},  // too short a press
        {[](float) { return InputMask(BIT_X); }, RAIL_TAIL_PRESS},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.trick, ride_rail(c.keys));
}

TEST(RiderRails, StraightRailScoresByLength)
{
    ride_rail([](float) { return InputMask(0); });
    // 37 points a metre over 14 m make 518. The slack of 0.2 m allows for getting on between two
    // steps, which are about 0.075 m apart at 9 m/s.
    EXPECT_NEAR(37.0f * 14.0f, static_cast<float>(rider.last_points), 37.0f * 0.2f);
}

TEST(RiderRails, ShiftCarriesASlideRoundToA180Out)
{
    struct Case {
        InputMask exit_keys;
        int32_t halfturns;
    } cases[] = {{BIT_SHIFT, 1}, {0, 0}};
    for (const Case& c : cases) {
        rail_world();
        for (int i = 0; i < 400 && rider.rail_index < 0; i++)
            physics_step(0, SIM_DT);
        uint8_t facing = rider.facing;
        while (rider.rail_index >= 0)
            physics_step(BIT_RIGHT | c.exit_keys, SIM_DT);
        ASSERT_NE(0.0f, rider.air_time);
        // No keys are held in the air, so a half turn at the landing comes from how the rail was
        // left. The loop stops in the landing step, so sim_event still holds that step's event.
        for (int i = 0; i < 240 && rider.air_time != 0.0f; i++)
            physics_step(0, SIM_DT);
        EXPECT_EQ(EVENT_LANDING, sim_event) << c.exit_keys;
        EXPECT_EQ(c.halfturns, std::abs(rider.label_halfturns)) << c.exit_keys;
        EXPECT_EQ(c.halfturns != 0, facing != rider.facing);
    }
}

TEST(RiderButter, Butter180NeedsRoomAndARest)
{
    struct Case {
        float next_jump, cooldown, speed, grade;
        bool starts;
    } cases[] = {
        {100.0f, 0.0f, 8.0f, 0.15f, true},
        {5.0f, 0.0f, 8.0f, 0.15f, false},  // within 6 m of a jump
        {100.0f, 0.3f, 8.0f, 0.15f, true}, // waits out the cooldown first
        {100.0f, 0.0f, 3.0f, 0.0f, false}, // too slow
    };
    for (const Case& c : cases) {
        plane_world(c.grade);
        // A distance of 100 means no jump at all; 5 puts one at z 105, just ahead of the rider.
        if (c.next_jump < 100.0f)
            jumps[jump_count++] = Jump{100.0f + c.next_jump, 0.0f, 1.0f, 4.0f, 8.0f};
        place_rider(0.0f, 100.0f, c.speed);
        rider.butter_cooldown = c.cooldown;
        uint8_t facing = rider.facing;
        physics_step(BIT_SHIFT | BIT_RIGHT | BIT_Z, SIM_DT);
        bool started_now = rider.butter_dir != 0;
        EXPECT_EQ(c.starts && c.cooldown == 0.0f, started_now);
        int done_at = -1;
        for (int i = 0; i < 120 && done_at < 0; i++) {
            physics_step(BIT_SHIFT | BIT_RIGHT | BIT_Z, SIM_DT);
            if (rider.label_kind == TRICK_BUTTER)
                done_at = i;
        }
        EXPECT_EQ(c.starts, done_at >= 0) << c.next_jump << " " << c.cooldown << " " << c.speed;
        if (c.starts) {
            EXPECT_NE(facing, rider.facing);
            EXPECT_EQ(0.0f, rider.butter_angle);
            EXPECT_FLOAT_EQ(0.4f, rider.butter_cooldown);
            // The next 180 waits 0.4 s.
            int next = -1;
            for (int i = 0; i < 240 && next < 0; i++) {
                physics_step(BIT_SHIFT | BIT_RIGHT | BIT_Z, SIM_DT);
                if (rider.butter_dir != 0)
                    next = i;
            }
            // `next` counts from 0, so next + 1 steps have passed: 0.4 s is 48 steps, and 47 to 49
            // are accepted.
            EXPECT_NEAR(0.4f, (next + 1) * SIM_DT, 1.5f * SIM_DT);
        }
    }
}
