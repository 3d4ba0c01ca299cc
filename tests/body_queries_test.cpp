// Pose queries: inertia bounds and tuck, what an air update may touch, hand sampling,
// the inversion count and the pose snapshot the crash blend starts from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "body/body.h"
#include "game/game.h"
#include "rider/rider.h"
#include "world/world.h"

namespace {

class BodyQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        memset(height_grid, 0, sizeof height_grid);
        goofy = false;
    }
};

RiderState on_snow()
{
    RiderState r;
    memset(&r, 0, sizeof r);
    r.rail_index = -1;
    r.speed = 10.0f;
    r.ground_time = 2.0f;
    r.stance_target = 1.0f;
    r.next_jump = 100.0f;
    return r;
}

RiderState in_air(float air_time, float flight)
{
    RiderState r = on_snow();
    r.air_time = air_time;
    r.flight_time = flight;
    r.time_to_land = flight - air_time;
    r.pos_y = 4.0f;
    r.pos_z = 30.0f;
    r.inertia = r.inertia_ref = 0.1f;
    return r;
}

void start_flip(RiderState& r)
{
    r.jump_practice = 1;
    r.flips = 1;
    r.rot_spin_dir = 1.0f;
    r.spin_dir = 1;
    r.flip_dir = 1;
}

} // namespace

TEST_F(BodyQueries, InertiaTargetStaysInRangeAndFallsWithATuck)
{
    // dt = 10 s makes the smoothing reach its target, so inertia shows the clamped value.
    for (float crouch : {-0.15f, 0.0f, 0.5f, 1.14f}) {
        for (int32_t grab : {0, 1, -2, 3}) {
            RiderState r = in_air(0.5f, 1.5f);
            start_flip(r);
            r.crouch = r.crouch_smooth = crouch;
            r.grab_id = grab;
            r.grab_smooth = grab ? 1.0f : 0.0f;
            r.grab_reach = r.grab_blend = r.grab_target = 1.0f;
            r.spin_angle = crouch * 3.0f;
            update_air_body(r, 10.0f);
            EXPECT_GE(r.inertia, 0.042f);
            EXPECT_LE(r.inertia, 0.25f);
        }
    }
    // Arms pulled in by a fast spin lower the inertia about the spin axis; a tucked grab
    // lowers it about the flip axis (across the board).
    RiderState open = in_air(0.5f, 1.5f);
    build_pose(open);
    Vec3 up = {0.0f, 1.0f, 0.0f}, across = bone_frames[BONE_BOARD].z_axis;
    float open_spin = inertia_about(up), open_flip = inertia_about(across);
    RiderState arms_in = open;
    arms_in.spin_blur = 1.0f;
    build_pose(arms_in);
    EXPECT_LT(inertia_about(up), open_spin);
    RiderState tucked = open;
    tucked.grab_id = GRAB_TUCK_KNEE;
    tucked.grab_smooth = 1.0f;
    tucked.grab_reach = tucked.grab_blend = tucked.grab_target = 1.0f;
    build_pose(tucked);
    EXPECT_LT(inertia_about(bone_frames[BONE_BOARD].z_axis), open_flip * 0.8f);
}

TEST_F(BodyQueries, InertiaTensorIsSymmetricAndPositive)
{
    RiderState r = in_air(0.5f, 1.5f);
    r.shifty = 0.6f;
    r.twist = -0.4f;
    build_pose(r);
    Mat3 t = body_inertia();
    EXPECT_FLOAT_EQ(t.m[1], t.m[3]);
    EXPECT_FLOAT_EQ(t.m[2], t.m[6]);
    EXPECT_FLOAT_EQ(t.m[5], t.m[7]);
    const Vec3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.6f, 0.0f, 0.8f}};
    for (Vec3 u : axes)
        EXPECT_GT(inertia_about(u), 0.0f);
    // The long axis of a standing rider is the easiest to spin about.
    EXPECT_LT(inertia_about({0, 1, 0}), inertia_about(bone_frames[BONE_BOARD].z_axis));
}

TEST_F(BodyQueries, PlainSpinFarFromLandingOnlyMovesInertia)
{
    RiderState r = in_air(0.3f, 1.5f); // 1.2 s to land
    r.spin_angle = 1.0f;
    r.hand_l[0] = 0.25f;
    RiderState before = r;
    update_air_body(r, 1.0f / 120.0f);
    EXPECT_NE(r.inertia, before.inertia);
    EXPECT_NE(r.inertia_ref, before.inertia_ref);
    before.inertia = r.inertia;
    before.inertia_ref = r.inertia_ref;
    EXPECT_EQ(memcmp(&before, &r, sizeof r), 0);
}

TEST_F(BodyQueries, FirstHandSampleOnlyRecordsPositions)
{
    RiderState r = in_air(0.8f, 1.2f); // 0.4 s to land
    r.hand_l_vel[0] = 0.7f;
    r.hand_r_vel[2] = -0.3f;
    update_air_body(r, 1.0f / 120.0f);
    EXPECT_EQ(r.hand_l_vel[0], 0.7f);
    EXPECT_EQ(r.hand_r_vel[2], -0.3f);
    EXPECT_EQ(r.hands_time, r.air_time);
    EXPECT_NE(r.hand_l[1], 0.0f); // below the shoulder
    // A second sample with the arm moving gives a velocity, capped at 4.2 m/s.
    r.air_time += 1.0f / 120.0f;
    r.time_to_land -= 1.0f / 120.0f;
    r.shifty = 0.9f;
    update_air_body(r, 1.0f / 120.0f);
    float speed = std::sqrt(r.hand_r_vel[0] * r.hand_r_vel[0] + r.hand_r_vel[1] * r.hand_r_vel[1] + r.hand_r_vel[2] * r.hand_r_vel[2]);
    EXPECT_GT(speed, 0.0f);
    EXPECT_LE(speed, 4.2f + 0.7f);
}

TEST_F(BodyQueries, InversionsAreCountedOncePerPassAndCapped)
{
    RiderState r = in_air(0.5f, 3.0f);
    r.flips = 1;
    r.flip_dir = 1;
    r.rot_spin_dir = 1.0f;
    // Find the flip angle at which the head passes the board's height.
    float level = 0.0f;
    for (float a = 0.0f; a < 3.14f; a += 0.005f) {
        RiderState probe = r;
        probe.flip_angle = a;
        build_pose(probe);
        if (bone_frames[BONE_HEAD].origin.y < bone_frames[BONE_BOARD].origin.y) {
            level = a;
            break;
        }
    }
    ASSERT_GT(level, 0.5f);
    // Flip angle per step -> expected count after it. pi puts the head under the board;
    // hovering near board height must not count again.
    struct Step {
        float flip_angle;
        int32_t count;
    };
    const Step steps[] = {{0.0f, 0}, {3.1f, 1}, {3.2f, 1}, {level, 1}, {3.1f, 1}, {0.0f, 1}, {3.1f, 2},
                          {6.28f, 2}, {3.1f, 3}, {0.0f, 3}, {3.1f, 3}};
    for (const Step& s : steps) {
        r.flip_angle = s.flip_angle;
        update_air_body(r, 1.0f / 120.0f);
        SCOPED_TRACE(s.flip_angle);
        EXPECT_EQ(r.inverted_count, s.count);
    }
}

TEST_F(BodyQueries, AxisDriftStaysBounded)
{
    RiderState r = in_air(0.5f, 1.6f);
    start_flip(r);
    r.grab_id = GRAB_METHOD;
    r.grab_smooth = -1.0f;
    r.grab_reach = r.grab_blend = r.grab_target = 1.0f;
    for (int i = 0; i < 120; i++) {
        r.spin_angle += 0.08f;
        update_air_body(r, 1.0f / 120.0f);
        ASSERT_LE(std::fabs(r.flip_axis_fix[0]), 0.15f);
        ASSERT_LE(std::fabs(r.flip_axis_fix[1]), 0.12f);
    }
    EXPECT_NE(r.flip_axis_fix[0], 0.0f); // a lopsided grab does drift
}

TEST_F(BodyQueries, SnapshotStartsTheCrashWhereTheRiderWas)
{
    RiderState r = on_snow();
    r.edge = r.edge_s1 = r.edge_s2 = r.lean = 0.7f;
    r.carve_depth = 0.6f;
    r.crouch = r.crouch_smooth = 0.4f;
    r.pos_z = 40.0f;
    snapshot_pose(r);
    const BoneFrame& b = bone_frames[BONE_BOARD];
    Vec3 pelvis = bone_frames[BONE_TORSO].origin - b.origin;
    EXPECT_NEAR(r.pose_cache[0], dot(pelvis, b.x_axis), 1e-6f);
    EXPECT_NEAR(r.pose_cache[1], dot(pelvis, b.y_axis), 1e-6f);
    EXPECT_NEAR(r.pose_cache[18], b.x_axis.x, 0.0f);
    EXPECT_NEAR(r.pose_cache[22], b.y_axis.y, 0.0f);
    // The first frame of the wipeout takes the cached board, pelvis and torso.
    RiderState crash = r;
    crash.wipeout_timer = 1.36f;
    crash.tumble_dir = 1.0f;
    crash.edge = crash.edge_s1 = crash.edge_s2 = crash.lean = 0.0f;
    build_pose(crash);
    const BoneFrame& cb = bone_frames[BONE_BOARD];
    EXPECT_NEAR(cb.x_axis.x, r.pose_cache[18], 1e-5f);
    EXPECT_NEAR(cb.y_axis.z, r.pose_cache[23], 1e-5f);
    Vec3 p = bone_frames[BONE_TORSO].origin - cb.origin;
    EXPECT_NEAR(dot(p, cb.x_axis), r.pose_cache[0], 1e-5f);
    EXPECT_NEAR(dot(p, cb.y_axis), r.pose_cache[1], 1e-5f);
    EXPECT_NEAR(dot(p, cb.z_axis), r.pose_cache[2], 1e-5f);
    EXPECT_NEAR(dot(bone_frames[BONE_TORSO].y_axis, cb.y_axis), r.pose_cache[4], 1e-5f);
}
