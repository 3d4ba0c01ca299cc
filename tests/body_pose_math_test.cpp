// Pose mathematics: the two-bone solver, limb frames, grab reach and the cork model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "body/body.h"
#include "rider/rider.h"

namespace {

// All-zero record except rail_index: callers treat an index of 0 or more as riding a rail, so zero
// would not mean off the rails.
RiderState blank()
{
    RiderState r;
    memset(&r, 0, sizeof r);
    r.rail_index = -1;
    return r;
}

float dist(Vec3 a, Vec3 b) { return length(a - b); }

} // namespace

TEST(BodyPoseMath, NormaliseIsUnitAndGuardsZero)
{
    const Vec3 cases[] = {{3.0f, 4.0f, 0.0f}, {1e-2f, -2e-2f, 5e-3f}, {-7.0f, 0.5f, 100.0f}};
    for (Vec3 v : cases)
        EXPECT_NEAR(length(normalise(v)), 1.0f, 1e-6f);
    // Zero length has no direction, and a plain division would give 0/0, a NaN that spreads
    // through every frame built from it. The result must stay finite, with x exactly 0.
    Vec3 z = normalise({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(z.x, 0.0f);
    EXPECT_TRUE(std::isfinite(z.y));
}

TEST(BodyPoseMath, TwoBoneSolverKeepsLengthsAndBendsTowardPole)
{
    // The target is about 0.73 from the top joint, inside the 0.811 the two segments span, so the
    // joint has to bend. It sits roughly 0.18 off the line, toward the pole, which puts mid.z near
    // 0.15.
    Vec3 top = {0.1f, 0.9f, 0.0f}, target = {0.3f, 0.2f, -0.05f}, pole = {0.0f, 0.0f, 1.0f};
    Vec3 mid = solve_two_bone(top, target, pole, 0.413f, 0.398f);
    EXPECT_NEAR(dist(top, mid), 0.413f, 1e-4f);
    EXPECT_NEAR(dist(mid, target), 0.398f, 1e-3f); // the 1e-4 guard shifts the reach a hair
    EXPECT_GT(mid.z, 0.05f);
}

TEST(BodyPoseMath, TwoBoneSolverAtAndBeyondFullReach)
{
    // Target exactly l1 + l2 away along -y: nearly straight, sqrt(8e-5) off the line toward the pole.
    Vec3 top = {0.0f, 1.0f, 0.0f}, pole = {0.0f, 0.0f, 1.0f};
    Vec3 mid = solve_two_bone(top, {0.0f, 1.0f - 0.811f, 0.0f}, pole, 0.413f, 0.398f);
    EXPECT_NEAR(mid.z, std::sqrt(8e-5f), 1e-4f);
    EXPECT_NEAR(mid.y, 1.0f - 0.413f, 1e-4f);
    // Beyond reach: the upper segment lies l1 along the line; the lower one has to stretch.
    Vec3 far = {0.0f, -1.0f, 0.0f};
    Vec3 mid2 = solve_two_bone(top, far, pole, 0.413f, 0.398f);
    EXPECT_NEAR(mid2.y, 1.0f - 0.413f, 1e-5f); // d-hat is shortened by the 1e-4 guard
    EXPECT_NEAR(mid2.z, std::sqrt(8e-5f), 1e-6f);
    // The target is 2 away but the joint stops 0.413 along the line, leaving about 1.587 for a
    // segment of rest length 0.385. The y axis therefore grows to about 4.1, so the mesh still
    // ends on the target instead of leaving a gap.
    BoneFrame lower = limb_frame(mid2, far, 0.385f);
    EXPECT_GT(length(lower.y_axis), 1.5f);
    EXPECT_NEAR(dist(frame_point(lower, {0.0f, -0.385f, 0.0f}), far), 0.0f, 1e-5f);
    // Target on the top joint: D stays 0.01 and the joint stays finite.
    Vec3 mid3 = solve_two_bone(top, top, pole, 0.413f, 0.398f);
    EXPECT_TRUE(std::isfinite(mid3.x) && std::isfinite(mid3.y) && std::isfinite(mid3.z));
}

TEST(BodyPoseMath, LimbFrameAxesAndStretch)
{
    // Here d points from end to top. Reversing it reverses the x axis too, which lets the frame
    // keep its handedness in both cases.
    struct Case {
        Vec3 top, end;
        float rest;
        Vec3 x_axis;
    };
    const Case cases[] = {
        {{0.0f, 1.0f, 0.0f}, {0.0f, 0.5f, 0.0f}, 0.413f, {1.0f, 0.0f, 0.0f}},  // d along +y
        {{0.0f, 0.5f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.385f, {-1.0f, 0.0f, 0.0f}}, // d along -y
    };
    for (const Case& c : cases) {
        BoneFrame f = limb_frame(c.top, c.end, c.rest);
        EXPECT_NEAR(f.x_axis.x, c.x_axis.x, 1e-6f);
        EXPECT_NEAR(f.x_axis.y, 0.0f, 1e-6f);
        // Stretch lives in the y axis alone: 0.5 / 0.413 is about 1.21 and 0.5 / 0.385 about 1.30.
        // The z axis stays unit length, so a stretched limb does not get thicker.
        EXPECT_NEAR(length(f.y_axis), 0.5f / c.rest, 1e-5f);
        EXPECT_NEAR(dot(f.x_axis, f.y_axis), 0.0f, 1e-6f);
        EXPECT_NEAR(dot(f.z_axis, f.y_axis), 0.0f, 1e-6f);
        EXPECT_NEAR(length(f.z_axis), 1.0f, 1e-6f);
        // The mesh segment from y = 0 to y = -rest spans exactly top to end.
        EXPECT_NEAR(dist(frame_point(f, {0.0f, -c.rest, 0.0f}), c.end), 0.0f, 1e-6f);
        // A positive triple product means the frame does not mirror the mesh; mirroring would
        // reverse triangle winding, which culling depends on.
        EXPECT_GT(dot(cross(f.x_axis, f.y_axis), f.z_axis), 0.0f);
    }
}

TEST(BodyPoseMath, GrabHandSideAndPoint)
{
    // Side is the sign that picks the arm: positive for the front, negative for the rear. The half
    // reach makes the terms scaled by grab_reach visible in the expected points; at 0 they would
    // vanish.
    struct Case {
        int32_t grab;
        uint8_t right_lead, practice, poke;
        float side;
        Vec3 point; // with grab_reach 0.5, grab_blend 1
    };
    const Case cases[] = {
        {GRAB_NONE, 0, 0, 0, -1.0f, {0.232f * 0.5f - 0.122f, 0.036f, 0.135f}},
        {GRAB_INDY, 0, 0, 0, -1.0f, {0.232f * 0.5f - 0.122f, 0.036f, 0.135f}},
        {GRAB_INDY, 1, 1, 0, 1.0f, {0.089f, 0.036f, 0.137f}},
        {GRAB_MELON, 0, 0, 0, 1.0f, {0.302f * 0.5f + 0.122f, 0.036f, -0.135f}},
        {GRAB_MELON, 1, 1, 0, -1.0f, {-0.122f, 0.036f, -0.135f}},
        {GRAB_MELON, 1, 0, 1, -1.0f, {-(0.122f + 0.301f * smoothstep(0.5f / 0.89f)), 0.036f, -0.135f}},
        {GRAB_NOSE, 0, 0, 0, 1.0f, {0.738f, 0.11f, -0.084f}},
        {GRAB_NOSE, 1, 0, 0, -1.0f, {-0.738f, 0.11f, -0.084f}},
        {GRAB_TAIL, 0, 0, 0, -1.0f, {-0.738f, 0.11f, -0.084f}},
        {GRAB_TAIL_POKE, 1, 0, 0, 1.0f, {0.738f, 0.11f, -0.084f}},
        {GRAB_ROCKET_AIR, 0, 0, 0, 1.0f, {0.738f, 0.11f, -0.084f}},
        {GRAB_WEDDLE, 0, 1, 0, 1.0f, {0.089f, 0.036f, 0.137f}},
    };
    for (const Case& c : cases) {
        RiderState r = blank();
        r.grab_id = c.grab;
        r.takeoff_right_lead = c.right_lead;
        r.jump_practice = c.practice;
        r.poke_active = c.poke;
        r.grab_reach = 0.5f;
        r.grab_blend = 1.0f;
        SCOPED_TRACE(c.grab);
        EXPECT_EQ(grab_hand_side(r), c.side);
        Vec3 p = grab_point(r);
        EXPECT_NEAR(p.x, c.point.x, 1e-5f);
        EXPECT_NEAR(p.y, c.point.y, 1e-5f);
        EXPECT_NEAR(p.z, c.point.z, 1e-5f);
    }
}

TEST(BodyPoseMath, CorkAnglesStayInRange)
{
    RiderState r = blank();
    uint32_t seed = 12345;
    // The seed is captured by reference so each call advances it. The top 24 bits divided by 2^24
    // give a repeatable fraction below 1. Adding or reordering draws changes every later sample.
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * (float)(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 2000; i++) {
        r.flip_wind = next(-3.0f, 3.0f);
        r.spin_wobble = next(-0.5f, 0.5f);
        r.rot_spin_dir = next(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f;
        r.rodeo_bias = next(0.0f, 1.0f);
        // The cast truncates toward zero, so 1.2 gives 1, -0.9 gives 0 and -1.2 gives -1; zero
        // comes up about two times in three.
        r.spin_dir = (int32_t)next(-1.5f, 1.5f);
        r.flip_dir = next(0.0f, 1.0f) < 0.5f ? -1 : 1;
        r.takeoff_right_lead = next(0.0f, 1.0f) < 0.5f;
        r.time_to_land = next(0.0f, 2.0f);
        r.air_time = next(0.0f, 2.0f);
        r.flip_settle = next(0.0f, 1.0f);
        r.flip_axis_fix[0] = next(-0.15f, 0.15f);
        r.flip_axis_fix[1] = next(-0.12f, 0.12f);
        // Truncation yields 1, 2 or 3 flips, so the sweep does not cover a jump without flips.
        r.flips = (int32_t)next(1.0f, 3.99f);
        r.takeoff_heading = next(-1.0f, 1.0f);
        float tilt = cork_tilt(r), lean = cork_lean(r);
        ASSERT_GE(tilt, 0.53f);
        ASSERT_LE(tilt, 1.27f);
        ASSERT_GE(lean, 0.0f);
        ASSERT_LE(lean, 1.3f);
        ASSERT_NEAR(length(cork_axis(r)), 1.0f, 1e-4f);
        Vec3 k = cork_turn_axis(r);
        ASSERT_EQ(k.y, 0.0f);
        ASSERT_NEAR(length(k), 1.0f, 1e-4f);
    }
}

// Without a spin direction the axis loses its vertical part and is not rescaled: its length is
// sin(tilt), not 1 as in the sweep above, where the direction is -1 or 1. Code that needs a unit
// axis cannot assume one here.
TEST(BodyPoseMath, PlainFlipCorkAxisIsHorizontal)
{
    RiderState r = blank();
    r.rot_spin_dir = 0.0f;
    r.flip_dir = 1;
    r.takeoff_heading = 0.3f;
    Vec3 a = cork_axis(r);
    EXPECT_EQ(a.y, 0.0f);
    EXPECT_NEAR(length(a), std::sin(cork_tilt(r)), 1e-5f);
}

// The three landings follow the cosine of the spin angle: 0.339 facing forward, 0 at a quarter
// turn and -0.339 at a half turn. The float angles only approximate those turns, hence the
// tolerance.
TEST(BodyPoseMath, AirPitchFadesWhenLandingSideways)
{
    RiderState r = blank();
    r.air_pitch = 0.3f;
    r.air_time = 1.0f;
    r.flight_time = 1.05f;
    r.time_to_land = 0.05f; // close to touch-down: e = 1
    r.air_press = 1.0f;     // no long-flight nose drop
    r.spin_angle = 0.0f;
    EXPECT_NEAR(air_pitch_angle(r), 0.3f * 1.13f, 1e-5f);
    r.spin_angle = 1.5707964f; // landing sideways
    EXPECT_NEAR(air_pitch_angle(r), 0.0f, 1e-5f);
    r.spin_angle = 3.1415927f; // landing backwards flips the sign
    EXPECT_NEAR(air_pitch_angle(r), -0.3f * 1.13f, 1e-5f);
}
