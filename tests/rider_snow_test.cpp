// Riding on snow: the push on the flat, the speed limits, carving, tuck and brake, lips
// crossed between two steps, the boundary with its grace after a crash, and the finish.
#include <cmath>

#include <gtest/gtest.h>

#include "rider_world.h"
#include "world/course.h"

TEST(RiderSnow, PushStartsAStoppedRiderOnTheFlatUnlessBraking)
{
    struct Case {
        InputMask keys;
        bool moves;
    } cases[] = {{0, true}, {BIT_S, false}};
    for (const Case& c : cases) {
        plane_world(0.0f);
        place_rider(0.0f, 100.0f, 0.0f);
        steps(c.keys, 120);
        if (c.moves) {
            EXPECT_GT(rider.speed, 0.5f);
            EXPECT_LT(rider.speed, 1.5f); // the push is at most 1.5 m/s^2
        } else {
            EXPECT_EQ(0.0f, rider.speed);
        }
    }
}

TEST(RiderSnow, SpeedStaysWithinItsLimits)
{
    struct Case {
        float grade;
        InputMask keys;
        float start;
        bool practice;
        float lo, hi; // the range every step must keep
        float reach;  // a value the run must reach (limit actually met)
    } cases[] = {
        {0.8f, BIT_W, 31.0f, false, 0.0f, 32.0f, 32.0f},        // steep tuck runs into 32
        {0.05f, BIT_S, 6.0f, false, 0.0f, 32.0f, 0.0f},          // braking to a stop never goes below 0
        {0.6f, BIT_W | BIT_SPACE, 22.0f, true, 0.0f, 23.11f, 23.0f}, // an in-run's speed along the slope
    };
    for (const Case& c : cases) {
        plane_world(c.grade, c.practice ? 2 : 0);
        place_rider(0.0f, c.practice ? 0.0f : 100.0f, c.start);
        rider.jump_practice = c.practice;
        bool reached = false;
        for (int i = 0; i < 4 * 120 && (!c.practice || rider.pos_z < INRUN_END_Z - 1.0f); i++) {
            physics_step(c.keys, SIM_DT);
            float along = c.practice ? rider.speed * std::sqrt(std::fmax(1.0f, rider.slope_factor)) : rider.speed;
            ASSERT_GE(along, c.lo);
            ASSERT_LE(along, c.hi + 1e-4f);
            if (c.reach == 0.0f ? along == 0.0f : along >= c.reach)
                reached = true;
        }
        EXPECT_TRUE(reached) << "grade " << c.grade;
    }
}

TEST(RiderSnow, TuckIsFasterThanRidingAndBrakingSlowest)
{
    float end[3];
    InputMask keys[3] = {BIT_W, 0, BIT_S};
    for (int k = 0; k < 3; k++) {
        plane_world(0.25f);
        place_rider(0.0f, 100.0f, 12.0f);
        steps(keys[k], 3 * 120);
        end[k] = rider.speed;
    }
    EXPECT_GT(end[0], end[1] + 0.5f);
    EXPECT_GT(end[1], end[2] + 5.0f);
    EXPECT_LT(end[2], 1.0f); // S brings the rider to a stop
}

TEST(RiderSnow, CarvingHoldsAnEdgeAndTurnsWithoutSkidding)
{
    struct Case {
        InputMask keys;
        float side;
    } cases[] = {{BIT_RIGHT, 1.0f}, {BIT_LEFT, -1.0f}};
    for (const Case& c : cases) {
        plane_world(0.25f);
        place_rider(0.0f, 100.0f, 12.0f);
        steps(c.keys, 60);
        EXPECT_GT(rider.edge * c.side, 0.9f);
        EXPECT_GT(rider.heading * c.side, 0.15f);
        EXPECT_LT(rider.skid_ratio, 0.25f);
        EXPECT_EQ(c.side, rider.edge_side);
        EXPECT_EQ(c.side > 0 ? 1 : -1, rider.setup_side);
    }
}

TEST(RiderSnow, LipCrossedBetweenTwoStepsTakesOffInThatStep)
{
    // The lip lies at a fraction of one step's advance beyond the start.
    const float fractions[] = {0.01f, 0.5f, 0.999f};
    for (float f : fractions) {
        plane_world(0.2f);
        place_rider(0.0f, 100.0f, 12.0f);
        float advance = 12.0f * SIM_DT;
        add_test_jump(100.0f + f * advance, 0.0f, 1.0f, 3.0f, 6.0f);
        physics_step(0, SIM_DT);
        EXPECT_EQ(EVENT_TAKEOFF, sim_event) << f;
        EXPECT_NE(0.0f, rider.air_time);
        EXPECT_EQ(1, rider.jump_takeoff);
    }
    // Beyond the jump's width less 0.45 m the rider rides past.
    plane_world(0.2f);
    place_rider(2.6f, 100.0f, 12.0f);
    add_test_jump(100.05f, 0.0f, 1.0f, 3.0f, 6.0f);
    physics_step(0, SIM_DT);
    EXPECT_EQ(0.0f, rider.air_time);
}

TEST(RiderSnow, BoundaryWipesOutOnlyOnceTheCrashGraceIsOver)
{
    plane_world(0.0f, 0, 10.0f);
    place_rider(0.0f, 100.0f, 2.0f);
    rider.pos_x = course_centre_x(100.0f) + 11.5f; // beyond width + 1
    rider.crash_grace = 0.5f;
    int wiped_at = -1;
    for (int i = 0; i < 120 && wiped_at < 0; i++) {
        physics_step(0, SIM_DT);
        if (rider.wipeout_timer > 0.0f)
            wiped_at = i;
    }
    ASSERT_GE(wiped_at, 0);
    EXPECT_NEAR(0.5f, wiped_at * SIM_DT, 2.0f * SIM_DT);
    EXPECT_EQ(1, rider.wipeouts);
    EXPECT_FLOAT_EQ(2.6f, rider.crash_grace);
    // The wipeout ends on the snow inside the course.
    steps(0, 200);
    EXPECT_EQ(0.0f, rider.wipeout_timer);
    EXPECT_LE(std::fabs(rider.pos_x - course_centre_x(rider.pos_z)), course.width - 0.6f + 1e-3f);
    EXPECT_EQ(terrain_height(rider.pos_x, rider.pos_z), rider.pos_y);
    EXPECT_EQ(1, rider.wipeouts);
}

TEST(RiderSnow, BigRocksHitAcrossTheirWholeReach)
{
    // The widest rock of each mountain's build and the widest a build can give, each alone on
    // a plane: the rider hits it anywhere within its hit radius in z, and not just beyond.
    float widths[3];
    for (int i = 0; i < 2; i++) {
        generate_course(i == 0 ? 0 : 2);
        widths[i] = 0.0f;
        for (int32_t n = 0; n < object_count; n++)
            if (objects[n].kind == OBJ_ROCK && objects[n].width > widths[i])
                widths[i] = objects[n].width;
        EXPECT_GT(ROCK_HIT_SCALE * widths[i], 8.0f) << "course " << i;
    }
    widths[2] = ROCK_MIN_WIDTH + ROCK_WIDTH_SPREAD;
    for (float width : widths) {
        float r = ROCK_HIT_SCALE * width;
        // k = -8..8 steps across the reach, then +-9 just beyond it
        for (int k = -9; k <= 9; k++) {
            float dz = std::abs(k) == 9 ? (k < 0 ? -(r + 0.05f) : r + 0.05f) : (r - 0.05f) * (float)k / 8.0f;
            plane_world(0.0f, 0, 200.0f);
            objects[object_count++] = SceneObject{OBJ_ROCK, 0.0f, 300.0f, 0.48f * width, width, 0.0f, r, 0};
            place_rider(0.0f, 300.0f + dz, 0.5f);
            physics_step(0, SIM_DT);
            EXPECT_EQ(std::abs(k) < 9, rider.wipeout_timer > 0.0f) << "width " << width << " dz " << dz;
        }
    }
}

TEST(RiderSnow, FinishCountsOnlyOnSnow)
{
    plane_world(0.2f, 0, 24.0f, 110);
    place_rider(0.0f, 100.0f, 12.0f);
    take_off(6.0f, false);
    bool passed_in_air = false;
    for (int i = 0; i < 400 && !rider.finished; i++) {
        physics_step(0, SIM_DT);
        if (rider.air_time != 0.0f && rider.pos_z >= 110.0f) {
            passed_in_air = true;
            EXPECT_EQ(0, rider.finished);
        }
    }
    EXPECT_TRUE(passed_in_air);
    EXPECT_EQ(1, rider.finished);
    EXPECT_EQ(0.0f, rider.air_time);
}
