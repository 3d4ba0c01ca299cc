// Pop and take-off: the pop timer, a park pop waiting for the lip and the lip-pop curve,
// small jumps, a take-off away from the recorded lip, and the flight prediction.
#include <cmath>

#include <gtest/gtest.h>

#include "rider_world.h"

TEST(RiderPop, ReleaseAwayFromJumpsPopsAtTheNextStep)
{
    plane_world(0.2f);
    place_rider(0.0f, 100.0f, 10.0f);
    steps(BIT_SPACE, 60);
    EXPECT_EQ(1, rider.space_held);
    EXPECT_GT(rider.charge, 0.8f);
    physics_step(0, SIM_DT); // release
    EXPECT_EQ(0.0f, rider.air_time);
    EXPECT_FLOAT_EQ(0.13f, rider.pop_timer);
    physics_step(0, SIM_DT);
    EXPECT_EQ(EVENT_TAKEOFF, sim_event);
    EXPECT_NE(0.0f, rider.air_time);
    EXPECT_EQ(0.0f, rider.charge);
    EXPECT_EQ(0, rider.jump_takeoff);
}

TEST(RiderPop, ChargeHeldThroughALandingIsCancelledNotPopped)
{
    plane_world(0.2f);
    place_rider(0.0f, 100.0f, 10.0f);
    take_off(3.0f, false);
    for (int i = 0; i < 240 && rider.air_time != 0.0f; i++)
        physics_step(BIT_SPACE, SIM_DT);
    ASSERT_EQ(0.0f, rider.air_time);
    steps(BIT_SPACE, 3);
    physics_step(0, SIM_DT); // let go within 0.1 s of the landing
    EXPECT_EQ(0.0f, rider.charge);
    EXPECT_LE(rider.pop_timer, 0.0f); // no pop pending
    steps(0, 30);
    EXPECT_EQ(0.0f, rider.air_time);
}

// Rides at a park kicker with a full charge and lets SPACE go `lead` seconds before the
// lip (or never); returns the lip pop per unit of charge.
static float lip_pop_for(float lead, float* pop_early)
{
    plane_world(0.0f, 2);
    add_test_jump(60.0f, 0.0f, 2.5f, 6.0f, 17.85f); // a big park jump
    place_rider(0.0f, 40.0f, 12.0f);
    rider.charge = 1.0f;
    rider.space_held = 1;
    bool released = false, popped_early = false;
    for (int i = 0; i < 400 && rider.air_time == 0.0f; i++) {
        float time_to_lip = (60.0f - rider.pos_z) / rider.speed;
        if (lead > 0.0f && time_to_lip <= lead)
            released = true;
        physics_step(released ? InputMask(0) : InputMask(BIT_SPACE), SIM_DT);
        if (rider.air_time != 0.0f && rider.pos_z < 59.0f)
            popped_early = true;
    }
    EXPECT_FALSE(popped_early);
    EXPECT_EQ(60.0f, rider.kicker_z);
    *pop_early = rider.pop_early;
    return rider.lip_pop / rider.takeoff_charge;
}

TEST(RiderPop, ParkPopWaitsForTheLipAndIsBestWhenTimed)
{
    struct Case {
        float lead;
        float pop, tolerance;
    } cases[] = {
        {0.12f, 1.61f, 0.01f}, // timed
        {0.0f, 1.36f, 1e-5f},  // charge held through the lip
        {0.45f, 1.09f, 1e-5f}, // released far too early
    };
    for (const Case& c : cases) {
        float early = 0.0f;
        float pop = lip_pop_for(c.lead, &early);
        EXPECT_NEAR(c.pop, pop, c.tolerance) << "lead " << c.lead;
        if (c.lead > 0.0f) {
            EXPECT_NEAR(c.lead, early, 2.0f * SIM_DT);
        }
    }
}

TEST(RiderPop, SmallJumpAddsTheChargeToTheSameTakeOff)
{
    float vy[2], v[2];
    const float charges[2] = {0.0f, 0.6f};
    for (int k = 0; k < 2; k++) {
        plane_world(0.2f);
        add_test_jump(101.0f, 0.0f, 1.2f, 4.0f, 8.0f);
        place_rider(0.0f, 100.0f, 12.0f);
        rider.charge = charges[k];
        for (int i = 0; i < 20 && rider.air_time == 0.0f; i++)
            physics_step(0, SIM_DT);
        ASSERT_EQ(1, rider.jump_takeoff);
        vy[k] = rider.vel_y;
        v[k] = rider.speed;
    }
    EXPECT_EQ(v[0], v[1]);
    EXPECT_NEAR(2.25f * 0.6f, vy[1] - vy[0], 1e-4f);
}

TEST(RiderPop, PopNearAJumpFarFromTheRecordedLipJudgesNoZone)
{
    plane_world(0.3f);
    add_test_jump(110.0f, 0.0f, 1.0f, 4.0f, 8.0f);
    place_rider(0.0f, 100.0f, 10.0f);
    rider.kicker_z = 44.0f; // left over from an earlier air
    steps(BIT_SPACE, 20);
    for (int i = 0; i < 10 && rider.air_time == 0.0f; i++)
        physics_step(0, SIM_DT);
    ASSERT_NE(0.0f, rider.air_time);
    EXPECT_EQ(1, rider.jump_takeoff); // a jump lies within 17 m
    EXPECT_EQ(0.0f, rider.kicker_z);
    for (int i = 0; i < 400 && rider.air_time != 0.0f; i++)
        physics_step(0, SIM_DT);
    EXPECT_EQ(ZONE_NONE, rider.landing_zone);
}

TEST(RiderPop, PredictFlightMeetsAPlaneAndStartsBelowGround)
{
    struct Case {
        float grade, vy, speed;
    } cases[] = {{0.0f, 5.0f, 10.0f}, {0.3f, 3.0f, 15.0f}, {0.5f, 8.0f, 20.0f}};
    for (const Case& c : cases) {
        plane_world(c.grade);
        place_rider(0.0f, 100.0f, c.speed);
        rider.air_drag = 0.0f;
        // y = vy t - 4.905 t^2 meets the plane -grade v t.
        float t = (c.vy + c.grade * c.speed) / 4.905f;
        float p = predict_flight(c.vy);
        EXPECT_GE(p, t - 1e-4f);
        EXPECT_LE(p, t + 0.05f / 32.0f + 1e-4f);
    }
    plane_world(0.2f);
    place_rider(0.0f, 100.0f, 10.0f);
    rider.pos_y -= 0.5f;
    EXPECT_LE(predict_flight(2.0f), 0.05f);
}
