// Landings and wipeouts: clean against unclean, the zones of a park jump, the face streak,
// and the tumble side of a wipeout in either stance.
#include <cmath>

#include <gtest/gtest.h>

#include "rider_world.h"
#include "world/course.h"

static constexpr float PI = 3.14159265f;

// A rider about to touch down on a plane, after an air of `air` seconds.
static void touching_down(float grade, float spin_angle, float air = 1.0f, int32_t index = 0)
{
    plane_world(grade, index);
    place_rider(0.0f, 100.0f, 12.0f);
    take_off(4.0f, false);
    rider.air_time = air;
    rider.spin_angle = spin_angle;
    rider.spin_rate = 0.0f;
    rider.vel_y = -3.0f;
    rider.no_grab_time = 1.0f;
}

TEST(RiderLanding, CleanNeedsTheBoardWithinTenDegreesAndAQuietAir)
{
    const float deg = PI / 180.0f;
    struct Case {
        float off; // board angle off the 540, radians
        float air, spin_rate, no_grab;
        bool clean;
    } cases[] = {
        {9.0f * deg, 1.0f, 0.0f, 1.0f, true},
        {-9.0f * deg, 1.0f, 0.0f, 1.0f, true},
        {10.0f * deg, 1.0f, 0.0f, 1.0f, false},
        {0.0f, 0.6f, 0.0f, 1.0f, false},  // too short an air
        {0.0f, 1.0f, 2.2f, 1.0f, false},  // still spinning
        {0.0f, 1.0f, 0.0f, 0.1f, false},  // grab let go too late
    };
    for (const Case& c : cases) {
        touching_down(0.3f, 3.0f * PI + c.off, c.air);
        rider.spin_rate = c.spin_rate;
        rider.no_grab_time = c.no_grab;
        int32_t facing = rider.facing;
        land(nullptr);
        ASSERT_EQ(EVENT_LANDING, sim_event);
        EXPECT_EQ(c.clean ? 1 : 0, rider.clean) << c.off << " " << c.air;
        EXPECT_EQ(3, rider.label_halfturns);
        EXPECT_NE(facing, rider.facing); // an odd number of 180s lands switch
        EXPECT_EQ(0.0f, rider.air_time);
    }
}

TEST(RiderLanding, BadLandingsWipeOut)
{
    struct Case {
        float spin_angle, spin_rate, vel_y;
        bool rotating;
    } cases[] = {
        {PI * 0.5f, 0.0f, -3.0f, false}, // sideways
        {0.0f, 0.0f, -25.0f, false},     // flat from far too high
        {0.0f, 0.0f, -3.0f, true},       // a flip still turning
    };
    for (const Case& c : cases) {
        touching_down(0.3f, c.spin_angle);
        rider.vel_y = c.vel_y;
        rider.rot_active = c.rotating;
        land(nullptr);
        EXPECT_EQ(EVENT_WIPEOUT, sim_event);
        EXPECT_EQ(1, rider.wipeouts);
        EXPECT_GT(rider.wipeout_timer, 0.0f);
        EXPECT_EQ(0.0f, rider.air_time);
        EXPECT_EQ(0, rider.score);
    }
}

TEST(RiderLanding, ParkJumpZonesByDistanceFromTheLip)
{
    const float K = 30.0f;
    struct Case {
        float dist, grade;
        int32_t zone;
    } cases[] = {
        {K - 1.5f, 0.5f, ZONE_ON_DECK},
        {K - 1.0f, 0.5f, ZONE_KNUCKLE}, // exactly one metre short of the knuckle
        {K + 5.5f, 0.5f, ZONE_KNUCKLE},
        {K + 6.0f, 0.5f, ZONE_LANDING_FACE},
        {K + 29.5f, 0.5f, ZONE_LANDING_FACE},
        {K + 30.0f, 0.5f, ZONE_DEEP},
        {K + 10.0f, 0.3f, ZONE_DEEP}, // a face too flat to land on
    };
    for (const Case& c : cases) {
        touching_down(c.grade, 0.0f, 1.0f, 2);
        rider.jump_takeoff = 1;
        rider.kicker_z = 100.0f;
        rider.knuckle_dist = K;
        rider.pos_z = 100.0f + c.dist;
        land(nullptr);
        ASSERT_EQ(EVENT_LANDING, sim_event);
        EXPECT_EQ(c.zone, rider.landing_zone) << c.dist;
        EXPECT_FLOAT_EQ(c.dist, rider.land_dist);
        if (c.zone != ZONE_LANDING_FACE) {
            EXPECT_EQ(0, rider.clean);
        }
    }
}

TEST(RiderLanding, FaceStreakCountsConsecutiveJumpsOnly)
{
    struct Landing {
        int jump; // park jump number of the lip
        int32_t streak;
    } landings[] = {{0, 1}, {1, 2}, {2, 3}, {4, 1}, {5, 2}};
    plane_world(0.5f, 2);
    place_rider(0.0f, 100.0f, 12.0f);
    float spacing = static_cast<float>(course.jump_spacing);
    for (const Landing& l : landings) {
        RiderState kept = rider;
        touching_down(0.5f, 0.0f, 1.0f, 2);
        rider.face_streak = kept.face_streak;
        rider.streak_lip = kept.streak_lip;
        rider.jump_takeoff = 1;
        rider.kicker_z = 44.0f + spacing * static_cast<float>(l.jump);
        rider.knuckle_dist = 30.0f;
        rider.pos_z = rider.kicker_z + 40.0f;
        land(nullptr);
        ASSERT_EQ(ZONE_LANDING_FACE, rider.landing_zone);
        EXPECT_EQ(l.streak, rider.face_streak) << "jump " << l.jump;
    }
}

TEST(RiderLanding, WipeoutTumbleSideMirrorsWhenRidingSwitch)
{
    const float angles[] = {1.0f, -1.0f, 2.5f};
    for (float a : angles) {
        float dir[2];
        for (int facing = 0; facing < 2; facing++) {
            touching_down(0.3f, a);
            rider.facing = static_cast<uint8_t>(facing);
            wipe_out();
            dir[facing] = rider.tumble_dir;
            EXPECT_EQ(5, rider.label_kind);
            EXPECT_EQ(0, rider.combo_count);
            EXPECT_FLOAT_EQ(2.6f, rider.crash_grace);
        }
        EXPECT_EQ(dir[0], -dir[1]) << a;
        EXPECT_EQ(std::sin(a) <= 0.0f ? 1.0f : -1.0f, dir[0]);
    }
}

// A landing face that flattens out: the transition a rider pumps.
static float transition(float z) { return z < 115.0f ? -0.55f * z : -0.55f * z + 0.012f * (z - 115.0f) * (z - 115.0f); }

TEST(RiderLanding, ReleasingTheTuckInTheTransitionPumps)
{
    // W let go at these distances past the knuckle; 0 = held throughout.
    const float releases[3] = {24.0f, 0.0f, 17.0f - 13.0f};
    float gain[3], penalty[3];
    for (int k = 0; k < 3; k++) {
        shaped_world(transition, 0.3f, 2);
        place_rider(0.0f, 130.0f, 18.0f); // 15 m past a knuckle at 115
        rider.landing_zone = ZONE_LANDING_FACE;
        rider.kicker_z = 85.0f;
        rider.knuckle_dist = 30.0f;
        rider.pump_credit = 1.0f;
        rider.ground_time = 0.3f;
        rider.tuck = 1.0f;
        penalty[k] = 0.0f;
        while (rider.pos_z < 115.0f + 40.0f) {
            float d = rider.pos_z - 115.0f;
            bool hold = releases[k] == 0.0f || d < releases[k];
            physics_step(hold ? InputMask(BIT_W) : InputMask(0), SIM_DT);
            penalty[k] = std::fmax(penalty[k], rider.tuck_penalty);
        }
        EXPECT_EQ(0.0f, rider.pump_credit); // past the window it is gone either way
        gain[k] = rider.pump_gain;
    }
    EXPECT_GT(gain[0], 0.05f);
    EXPECT_EQ(0.0f, gain[1]);
    EXPECT_GT(penalty[1], 0.55f); // the HUD asks to release the tuck
    EXPECT_LT(gain[2], 0.5f * gain[0]); // let go before the window: most of it wasted
}

// In a jump practice the pose's count of head-under-board moments names the flips, but
// never more flips than rotations were done: a fast spin dips the head once per turn.
TEST(RiderLanding, PracticeFlipsAreTheInversionsUpToTheRotations)
{
    struct Case {
        int32_t rotations, inverted, flips;
    } cases[] = {
        {2, 2, 2},
        {2, 3, 2}, // a fast double cork: three dips, still a double
        {2, 1, 1}, // one rotation never took the head under
        {1, 0, 0},
        {3, 3, 3},
    };
    for (const Case& c : cases) {
        touching_down(0.3f, 3.0f * PI, 1.0f);
        rider.jump_practice = 1;
        rider.flips = c.rotations;
        rider.inverted_count = c.inverted;
        land(nullptr);
        ASSERT_EQ(EVENT_LANDING, sim_event);
        EXPECT_EQ(c.flips, rider.label_flips) << c.rotations << " rotations, " << c.inverted << " inversions";
    }
}

// Slow, braked approaches carving across the practice kicker of the park, popped at the lip and
// flipped into a wipeout: the take-off leaves the heading far beyond 1, and the touch-down that
// wipes out must bring it back within the range it has on snow, for the whole tumble.
TEST(RiderLanding, WipingOutTouchDownKeepsTheHeadingOfSnow)
{
    struct Case {
        InputMask steer;
        int brake_from, brake_to, steer_from; // steps of the approach
        InputMask air;
        const char* what;
    } cases[] = {
        {BIT_LEFT, 0, 156, 12, BIT_UP, "carving left from the start, flipped forward"},
        {BIT_LEFT, 24, 192, 156, BIT_UP, "carving left late"},
        {BIT_RIGHT, 0, 144, 12, BIT_UP, "carving right"},
        {BIT_RIGHT, 12, 156, 60, BIT_DOWN, "carving right, flipped back"},
    };
    generate_course(2);
    for (const Case& c : cases) {
        start_jump_practice_facing(1);
        float widest_air = 0.0f;
        bool touched_down = false;
        for (int i = 0; i < 120 * 14 && !(touched_down && rider.wipeout_timer == 0.0f); i++) {
            bool air = rider.air_time > 0.0f;
            InputMask keys = c.air;
            if (!air) {
                keys = (i >= c.brake_from && i < c.brake_to ? BIT_S : 0u) | (i >= c.steer_from ? c.steer : 0u);
                if (rider.next_jump < 10.0f)
                    keys |= BIT_SPACE; // charged into the lip
            }
            physics_step(keys, SIM_DT);
            if (rider.air_time > 0.0f)
                widest_air = std::fmax(widest_air, std::fabs(rider.heading));
            if (air && rider.air_time == 0.0f) {
                ASSERT_GT(rider.wipeout_timer, 0.0f) << c.what;
                touched_down = true;
            }
            if (touched_down) {
                ASSERT_LE(std::fabs(rider.heading), 1.0f) << c.what << ", step " << i;
            }
        }
        EXPECT_TRUE(touched_down) << c.what;
        EXPECT_GT(widest_air, 1.0f) << c.what; // the air really went beyond the range on snow
    }
}
