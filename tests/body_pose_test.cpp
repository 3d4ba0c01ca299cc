// The procedural pose: rest pose on flat snow, stance, grabs, air rotations, the
// centre-of-mass pin, and the invariants every pose keeps (feet, hands, determinism).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/assets.h"
#include "baked_files.h"
#include "body/body.h"
#include "game/demo.h"
#include "game/game.h"
#include "game/input.h"
#include "rider/rider.h"
#include "world/world.h"

namespace {

class BodyPose : public ::testing::Test {
protected:
    void SetUp() override
    {
        memset(height_grid, 0, sizeof height_grid); // flat snow at height 0
        goofy = false;
    }
};

RiderState rest()
{
    RiderState r;
    memset(&r, 0, sizeof r);
    r.speed = 8.0f;
    r.rail_index = -1;
    r.ground_time = 2.0f;
    r.stance_blend = r.stance_target = 1.0f;
    r.next_jump = 100.0f;
    r.pos_z = 20.0f;
    return r;
}

RiderState airborne(float air_time, float flight)
{
    RiderState r = rest();
    r.air_time = air_time;
    r.flight_time = flight;
    r.time_to_land = flight - air_time;
    r.pos_y = 2.0f;
    return r;
}

void hold_grab(RiderState& r, int32_t id)
{
    r.grab_id = id;
    r.grab_smooth = id < 0 ? -1.0f : 1.0f;
    r.grab_reach = 1.0f;
    r.grab_blend = 1.0f;
    r.grab_target = 1.0f;
}

// Board-local coordinates of a world point.
Vec3 board_local(Vec3 w)
{
    const BoneFrame& b = bone_frames[BONE_BOARD];
    Vec3 d = w - b.origin;
    return {dot(b.x_axis, d), dot(b.y_axis, d), dot(b.z_axis, d)};
}

Vec3 limb_end(int bone, float rest_length) { return bone_frames[bone].origin - bone_frames[bone].y_axis * rest_length; }

void expect_near(Vec3 a, Vec3 b, float tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A cheap generator for sweeps over many records.
struct Sweep {
    uint32_t seed;
    float next(float lo, float hi)
    {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * (float)(seed >> 8) / 16777216.0f;
    }
};

RiderState random_state(Sweep& g)
{
    RiderState r = rest();
    int kind = (int)g.next(0.0f, 4.0f);
    r.edge = g.next(-1.0f, 1.0f);
    r.edge_s1 = r.edge_s2 = r.edge_s3 = r.edge;
    r.lean = g.next(-1.0f, 1.0f);
    r.carve_depth = g.next(0.0f, 1.0f);
    r.deep_carve = g.next(-1.0f, 1.0f);
    r.crouch = r.crouch_smooth = g.next(-0.15f, 1.14f);
    r.charge_crouch = g.next(0.0f, 1.0f);
    r.twist = g.next(-1.0f, 1.0f);
    r.shifty = g.next(-1.0f, 1.0f);
    r.spin_angle = g.next(-9.0f, 9.0f);
    r.spin_blur = g.next(-1.0f, 1.0f);
    r.facing = g.next(0.0f, 1.0f) < 0.5f;
    r.heading = g.next(-1.0f, 1.0f);
    r.press = kind == 3 ? g.next(-1.0f, 1.0f) : 0.0f;
    r.butter = kind == 0 ? g.next(-1.0f, 1.0f) : 0.0f;
    if (kind == 1) { // air with a grab
        r.air_time = g.next(0.01f, 1.5f);
        r.flight_time = r.air_time + g.next(0.0f, 1.0f);
        r.time_to_land = r.flight_time - r.air_time;
        r.pos_y = 3.0f;
        hold_grab(r, (int32_t)g.next(-5.0f, 5.99f));
        r.grab_reach = g.next(0.0f, 1.0f);
        r.grab_blend = g.next(0.0f, 1.0f);
        r.poke = g.next(0.0f, 1.0f);
        r.poke_active = r.poke > 0.5f;
        r.jump_practice = g.next(0.0f, 1.0f) < 0.5f;
        r.flips = (int32_t)g.next(0.0f, 3.0f);
        r.rot_spin_dir = 1.0f;
        r.flip_dir = 1;
        r.air_pitch = g.next(-0.5f, 0.5f);
    } else if (kind == 2) { // wipeout
        r.wipeout_timer = g.next(0.01f, 1.36f);
        r.tumble_dir = g.next(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f;
        r.tumble_severity = g.next(0.0f, 1.0f);
        r.tumble_angle = g.next(-3.0f, 3.0f);
    }
    return r;
}

} // namespace

TEST_F(BodyPose, RestOnFlatSnow)
{
    RiderState r = rest();
    build_pose(r);
    const BoneFrame& b = bone_frames[BONE_BOARD];
    EXPECT_NEAR(b.y_axis.y, 1.0f, 1e-6f); // level
    EXPECT_NEAR(b.x_axis.z, 1.0f, 1e-6f); // nose down the fall line
    // 0.011 below the snow: the centre probe point (shape height 0.007) is 0.004 under it,
    // and the probe lift clamp(m - 0.004) is zero.
    EXPECT_NEAR(b.origin.y, -0.011f, 1e-6f);
    expect_near(board_local(limb_end(BONE_SHIN_REAR, REST_SHIN)), ANKLE_REAR, 2e-6f);
    expect_near(board_local(limb_end(BONE_SHIN_FRONT, REST_SHIN)), ANKLE_FRONT, 2e-6f);
    for (int thigh : {BONE_THIGH_REAR, BONE_THIGH_FRONT}) {
        Vec3 hip = board_local(bone_frames[thigh].origin);
        Vec3 ankle = thigh == BONE_THIGH_REAR ? ANKLE_REAR : ANKLE_FRONT;
        EXPECT_LT(length(hip - ankle), SOLVER_THIGH + SOLVER_SHIN);
        Vec3 knee = board_local(bone_frames[thigh + 2].origin);
        EXPECT_GT(knee.z, (hip.z + ankle.z) * 0.5f + 0.1f); // bent toward the toe edge
    }
    // The torso stands on the pelvis point, head base above it.
    EXPECT_GT(board_local(bone_frames[BONE_HEAD].origin).y, 1.3f);
}

TEST_F(BodyPose, SwitchTurnsTheBoardByPi)
{
    RiderState r = rest();
    r.heading = 0.4f;
    build_pose(r);
    Vec3 natural = bone_frames[BONE_BOARD].x_axis;
    r.facing = 1;
    build_pose(r);
    Vec3 sw = bone_frames[BONE_BOARD].x_axis;
    expect_near(sw, natural * -1.0f, 1e-5f);
    // The goofy setting with the same facing is the natural stance again.
    goofy = true;
    build_pose(r);
    expect_near(bone_frames[BONE_BOARD].x_axis, natural, 1e-5f);
}

TEST_F(BodyPose, NoseGrabPelvisPoint)
{
    for (uint8_t right_lead : {0, 1}) {
        RiderState r = airborne(0.5f, 1.5f);
        hold_grab(r, GRAB_NOSE);
        r.grab_blend = 1.2f;
        r.takeoff_right_lead = right_lead;
        build_pose(r);
        float t = 1.0f; // R * grab_target
        Vec3 expected = {(0.315f + 0.045f * t) * (right_lead ? -1.0f : 1.0f), 0.465f, -0.044f};
        expect_near(board_local(bone_frames[BONE_TORSO].origin), expected, 1e-5f);
    }
}

TEST_F(BodyPose, GrabsReachTheBoard)
{
    for (int32_t id : {1, 2, 3, 4, 5, -1, -2, -3, -4, -5}) {
        RiderState r = airborne(0.5f, 1.5f);
        hold_grab(r, id);
        build_pose(r);
        int forearm = grab_hand_side(r) > 0.0f ? BONE_FOREARM_FRONT : BONE_FOREARM_REAR;
        Vec3 hand = board_local(limb_end(forearm, REST_FOREARM));
        Vec3 target = grab_point(r);
        SCOPED_TRACE(id);
        EXPECT_NEAR(length(hand - target), 0.0f, 1e-4f);
        // The torso bent far enough that the arm is not pulled longer than it is.
        int upper = forearm - 2;
        EXPECT_LT(length(hand - board_local(bone_frames[upper].origin)), (SOLVER_UPPER_ARM + SOLVER_FOREARM) * 1.03f);
    }
}

TEST_F(BodyPose, GrabLetsGoInTheLastMoments)
{
    RiderState open = airborne(0.9f, 1.0f);
    RiderState grab = open;
    hold_grab(grab, GRAB_INDY);
    auto hand_at = [](const RiderState& r) {
        build_pose(r);
        return limb_end(BONE_FOREARM_REAR, REST_FOREARM) - bone_frames[BONE_BOARD].origin;
    };
    float gaps[3];
    const float times[3] = {0.3f, 0.12f, 0.0f};
    for (int i = 0; i < 3; i++) {
        open.time_to_land = grab.time_to_land = times[i];
        gaps[i] = length(hand_at(grab) - hand_at(open));
    }
    EXPECT_GT(gaps[0], 0.1f);
    EXPECT_LT(gaps[1], gaps[0]);
    // At touch-down the grab weight is zero and the pose is the open one, bit for bit.
    open.time_to_land = grab.time_to_land = 0.0f;
    build_pose(open);
    BoneFrame a[BONE_COUNT];
    memcpy(a, bone_frames, sizeof a);
    build_pose(grab);
    EXPECT_EQ(memcmp(a, bone_frames, sizeof a), 0);
}

TEST_F(BodyPose, CorkAtZeroSpinIsOneTurn)
{
    RiderState r = airborne(0.5f, 1.4f);
    r.jump_practice = 1;
    r.flips = 1;
    r.rot_spin_dir = 1.0f;
    r.spin_dir = 1;
    r.flip_dir = 1;
    r.flip_settle = 0.4f;
    r.takeoff_heading = 0.2f;
    r.spin_angle = 0.0f;
    // flip_angle 0 and no air pitch: the board frame is the level one turned by the air rotation.
    build_pose(r);
    BoneFrame corked = bone_frames[BONE_BOARD];
    RiderState level = r;
    level.flips = 0;
    build_pose(level);
    BoneFrame flat = bone_frames[BONE_BOARD];
    Vec3 k = cork_turn_axis(r);
    float angle = 0.75f * smoothstep(r.flip_settle) * cork_lean(r);
    ASSERT_GT(angle, 0.1f);
    expect_near(corked.x_axis, rotate_about_axis(flat.x_axis, k, angle), 2e-5f);
    expect_near(corked.y_axis, rotate_about_axis(flat.y_axis, k, angle), 2e-5f);
    expect_near(corked.z_axis, rotate_about_axis(flat.z_axis, k, angle), 2e-5f);
}

TEST_F(BodyPose, CentreOfMassIsPinnedInTheAir)
{
    struct Case {
        uint8_t practice;
        int32_t flips;
        float height;
    };
    const Case cases[] = {{0, 0, 0.69f}, {1, 0, 0.69f}, {1, 2, 0.954f}};
    for (const Case& c : cases) {
        RiderState r = airborne(0.4f, 1.2f);
        r.jump_practice = c.practice;
        r.flips = c.flips;
        r.rot_spin_dir = 1.0f;
        r.flip_dir = -1;
        r.spin_angle = 2.0f;
        hold_grab(r, GRAB_METHOD);
        r.pos_x = 3.0f;
        build_pose(r);
        Vec3 com = centre_of_mass();
        EXPECT_NEAR(com.x, r.pos_x, 1e-5f);
        EXPECT_NEAR(com.y, r.pos_y + c.height, 1e-5f);
        EXPECT_NEAR(com.z, r.pos_z, 1e-5f);
        // The pelvis frame moves with the bones.
        expect_near(pelvis_frame.origin, bone_frames[BONE_TORSO].origin, 1e-6f);
    }
}

TEST_F(BodyPose, EveryPoseKeepsFeetOnBindingsAndIsReproducible)
{
    Sweep g = {99};
    for (int i = 0; i < 400; i++) {
        RiderState r = random_state(g);
        build_pose(r);
        BoneFrame first[BONE_COUNT];
        memcpy(first, bone_frames, sizeof first);
        float split = bend_split, base = bend_base;
        SCOPED_TRACE(i);
        for (const BoneFrame& f : first) {
            const float* v = &f.x_axis.x;
            for (int k = 0; k < 12; k++)
                ASSERT_TRUE(std::isfinite(v[k]));
        }
        expect_near(board_local(limb_end(BONE_SHIN_REAR, REST_SHIN)), ANKLE_REAR, 1e-4f);
        expect_near(board_local(limb_end(BONE_SHIN_FRONT, REST_SHIN)), ANKLE_FRONT, 1e-4f);
        // The thighs never stretch; the hands stay within the arm's reach.
        EXPECT_NEAR(length(bone_frames[BONE_THIGH_REAR].y_axis), 1.0f, 2e-3f); // the solver guard shortens a deep bend
        for (int arm : {BONE_UPPER_ARM_REAR, BONE_UPPER_ARM_FRONT}) {
            float reach = length(limb_end(arm + 2, REST_FOREARM) - bone_frames[arm].origin);
            EXPECT_LE(reach, SOLVER_UPPER_ARM + SOLVER_FOREARM);
        }
        // Bit-identical on a second call.
        build_pose(r);
        ASSERT_EQ(memcmp(first, bone_frames, sizeof first), 0);
        ASSERT_EQ(split, bend_split);
        ASSERT_EQ(base, bend_base);
    }
}

TEST_F(BodyPose, DeepCarveDragsTheInsideHand)
{
    struct Case {
        float edge;  // - turns left: toeside in the natural stance
        int forearm; // the inside hand
    };
    const Case cases[] = {{-0.9f, BONE_FOREARM_FRONT}, {0.9f, BONE_FOREARM_REAR}};
    for (const Case& c : cases) {
        RiderState r = rest();
        r.speed = 14.0f;
        r.edge = r.edge_s1 = r.edge_s2 = r.edge_s3 = r.lean = c.edge;
        r.carve_depth = 0.8f;
        r.deep_carve = c.edge;
        build_pose(r);
        Vec3 hand = limb_end(c.forearm, REST_FOREARM);
        Vec3 other = limb_end(c.forearm == BONE_FOREARM_FRONT ? BONE_FOREARM_REAR : BONE_FOREARM_FRONT, REST_FOREARM);
        SCOPED_TRACE(c.edge);
        EXPECT_NEAR(hand.y, 0.03f, 0.02f); // fingers in the snow
        EXPECT_GT(other.y, 0.4f);
        r.deep_carve = 0.0f; // an ordinary carve keeps both hands up
        build_pose(r);
        EXPECT_GT(limb_end(c.forearm, REST_FOREARM).y, 0.3f);
    }
}

TEST_F(BodyPose, WipeoutMovesSmoothlyFromCrashToStandingUp)
{
    RiderState r = rest();
    r.edge = r.edge_s1 = r.edge_s2 = r.lean = 0.6f;
    snapshot_pose(r); // what the crash starts from
    r.tumble_dir = -1.0f;
    r.tumble_severity = 0.7f;
    r.tumble_slide = 2.0f;
    Vec3 last[BONE_COUNT];
    build_pose(r);
    for (int b = 0; b < BONE_COUNT; b++)
        last[b] = bone_frames[b].origin;
    // 1/120 s steps through the whole wipeout and on past its end.
    for (int step = 0; step <= 170; step++) {
        r.wipeout_timer = 1.36f - (float)step / 120.0f;
        if (r.wipeout_timer < 0.0f)
            r.wipeout_timer = 0.0f;
        r.edge = r.edge_s1 = r.edge_s2 = r.lean = 0.0f;
        build_pose(r);
        for (int b = 0; b < BONE_COUNT; b++) {
            ASSERT_LT(length(bone_frames[b].origin - last[b]), 0.08f) << "bone " << b << " step " << step; // a fall, not a snap
            last[b] = bone_frames[b].origin;
        }
    }
}

TEST_F(BodyPose, FallenHandsStayOnTheSnow)
{
    // The baked mesh's hand ends (sleeve cuff and glove, beyond y = -0.25 of a forearm) as
    // the game skins them, over a fall on flat snow, face down and face up.
    std::vector<uint8_t> file = read_baked_file("Quelvarin.dat");
    ASSERT_TRUE(!file.empty() && unpack_assets(file.data(), (int32_t)file.size()));
    set_rider_mesh(asset_block(4));
    bind_mesh_vertices();
    const MeshVertex* v = rider_vertices();
    struct Case { float timer, tumble_dir; } cases[] = {
        {1.2f, 1.0f}, {0.86f, 1.0f}, {0.45f, 1.0f}, {0.2f, 1.0f},
        {1.2f, -1.0f}, {0.86f, -1.0f}, {0.45f, -1.0f}, {0.2f, -1.0f},
    };
    for (const Case& c : cases) {
        RiderState r = rest();
        r.edge = r.edge_s1 = r.edge_s2 = r.lean = 0.6f;
        snapshot_pose(r); // what the crash starts from
        r.edge = r.edge_s1 = r.edge_s2 = r.lean = 0.0f;
        r.wipeout_timer = c.timer;
        r.tumble_dir = c.tumble_dir;
        r.tumble_severity = 0.6f;
        r.tumble_angle = 0.8f;
        r.tumble_slide = 1.0f;
        build_pose(r);
        build_limb_blends();
        float lowest = 1.0f;
        for (uint32_t i = 0; i < rider_vertex_count(); i++)
            if ((v[i].bone == BONE_FOREARM_REAR || v[i].bone == BONE_FOREARM_FRONT) && v[i].position.y < -0.25f)
                lowest = std::fmin(lowest, frame_point(binding_frame(i), v[i].position).y);
        EXPECT_GT(lowest, -0.04f) << "timer " << c.timer << " tumble " << c.tumble_dir;
    }
}

TEST_F(BodyPose, BoardSitsOnSlopesAndRails)
{
    // A plane rising 0.3 per metre of z: the board tilts with it and rests on it.
    for (int row = 0; row < GRID_ROWS; row++)
        for (int col = 0; col < GRID_COLUMNS; col++)
            height_grid[row * GRID_COLUMNS + col] = 0.3f * ((float)row * 0.5f - 34.0f);
    RiderState r = rest();
    r.pos_y = terrain_height(r.pos_x, r.pos_z);
    build_pose(r);
    const BoneFrame& b = bone_frames[BONE_BOARD];
    EXPECT_NEAR(b.x_axis.y / b.x_axis.z, 0.3f, 1e-4f);
    EXPECT_NEAR(b.origin.y - r.pos_y, -0.011f, 1e-3f);
    // A tilted board edge cutting into the snow lifts the board.
    RiderState carve = rest();
    memset(height_grid, 0, sizeof height_grid);
    carve.edge = carve.edge_s1 = carve.edge_s2 = carve.lean = 1.0f;
    carve.carve_depth = 1.0f;
    build_pose(carve);
    Vec3 edge_low = frame_point(bone_frames[BONE_BOARD], {0.0f, 0.0f, -BOARD_HALF_WIDTH});
    Vec3 edge_high = frame_point(bone_frames[BONE_BOARD], {0.0f, 0.0f, BOARD_HALF_WIDTH});
    float low = edge_low.y < edge_high.y ? edge_low.y : edge_high.y;
    EXPECT_NEAR(low, -0.011f, 0.02f);
}

TEST(BodyPoseRidden, JumpPracticeStaysOnTheBindings)
{
    // The real simulation through a charged pop, a spin and the landing.
    start_jump_practice();
    int airborne = 0;
    for (int step = 0; step < 800; step++) {
        InputMask keys = 0;
        if (step < 200)
            keys |= BIT_SPACE;
        if (step > 200 && step < 260)
            keys |= BIT_RIGHT;
        physics_step(keys, SIM_DT);
        build_pose(rider);
        airborne += rider.air_time != 0.0f;
        for (const BoneFrame& f : bone_frames) {
            const float* v = &f.x_axis.x;
            for (int k = 0; k < 12; k++)
                ASSERT_TRUE(std::isfinite(v[k])) << step;
        }
        ASSERT_NEAR(length(board_local(limb_end(BONE_SHIN_FRONT, REST_SHIN)) - ANKLE_FRONT), 0.0f, 1e-4f) << step;
        ASSERT_LT(length(bone_frames[BONE_TORSO].origin - bone_frames[BONE_BOARD].origin), 1.2f) << step;
    }
    EXPECT_GT(airborne, 60);
}

namespace {

// Rides for the board-tip checks, each through the simulation on a built course.
enum Ride { STRAIGHT, CARVES, DEEP_CARVES, DEMONSTRATIONS };

struct TipRide {
    const char* name;
    Ride ride;
    int32_t course; // mountain for the free rides
};

const TipRide TIP_RIDES[] = {
    {"StraightRunningGhostRidge", STRAIGHT, 0},
    {"CarvesTimberPass", CARVES, 1},
    {"DeepCarvesGhostRidge", DEEP_CARVES, 0},
    {"CarvesCrownPark", CARVES, 2},
    {"DemonstrationLandings", DEMONSTRATIONS, 2},
};

void PrintTo(const TipRide& r, std::ostream* os) { *os << r.name; }

// Keys of a rider that keeps to the course: the ride's turns, steered back toward the
// middle when it drifts more than 8 m off it.
InputMask ride_keys(Ride ride, int32_t frame)
{
    float off = rider.pos_x - course_centre_x(rider.pos_z);
    InputMask k = 0;
    bool left = (frame / 70) % 2 == 0;
    if (ride == CARVES || ride == DEEP_CARVES)
        k = left ? BIT_LEFT : BIT_RIGHT;
    if (ride == DEEP_CARVES)
        k |= BIT_SHIFT;
    if (std::fabs(off) > 8.0f)
        k = (k & BIT_SHIFT) | ((off > 0.0f) == (rider.heading > -0.3f) ? BIT_LEFT : BIT_RIGHT);
    return k;
}

// The board's ends, beyond the bindings.
bool is_tip(const MeshVertex& v) { return v.bone == BONE_BOARD && std::fabs(v.position.x) >= 0.6f && v.position.y < 0.1f; }

struct TipTally {
    int frames = 0, clear = 0, base_in = 0, landings = 0;
};

// One recorded frame on snow, not wiped out: are the tips (deck and edges) on or above the
// snow, and is the base within 2 cm of its surface?
void check_tips(const RiderState& q, const MeshVertex* v, uint32_t n, TipTally& t)
{
    if (q.air_time != 0.0f || q.rail_index >= 0 || q.wipeout_timer != 0.0f)
        return;
    build_pose(q);
    build_limb_blends();
    bool clear = true, deep = false;
    for (uint32_t i = 0; i < n; i++) {
        if (!is_tip(v[i]))
            continue;
        Vec3 w = frame_point(binding_frame(i), v[i].position);
        float snow = terrain_height(w.x, w.z);
        if (v[i].normal.y < -0.26f)
            deep |= w.y < snow - 0.02f;
        else
            clear &= w.y >= snow;
    }
    t.frames++;
    t.clear += clear;
    t.base_in += deep;
    t.landings += q.ground_time < 0.3f && q.last_air > 0.5f;
}

class RiddenBoardTips : public ::testing::TestWithParam<TipRide> {
protected:
    void TearDown() override
    {
        goofy = false;
        set_rider_mesh(nullptr);
        course_index = -1; // the next test builds its own ground
    }
};

} // namespace

TEST_P(RiddenBoardTips, StayOutOfTheSnow)
{
    const TipRide& c = GetParam();
    std::vector<uint8_t> file = read_baked_file("Quelvarin.dat");
    ASSERT_TRUE(!file.empty() && unpack_assets(file.data(), (int32_t)file.size()));
    set_rider_mesh(asset_block(4));
    bind_mesh_vertices();
    const MeshVertex* v = rider_vertices();
    uint32_t n = rider_vertex_count();
    // The tips' base is lit as the base: every tip vertex facing down lies below the deck line.
    for (uint32_t i = 0; i < n; i++) {
        if (is_tip(v[i]) && v[i].normal.y < -0.26f) {
            ASSERT_LT(v[i].position.y, BOARD_DECK_Y) << "vertex " << i;
        }
    }

    TipTally t;
    if (c.ride == DEMONSTRATIONS) {
        for (int g = 0; g < 2; g++)
            for (int32_t kind = 2; kind < DEMO_KINDS; kind++) {
                goofy = g != 0;
                int32_t frames = start_demo(kind);
                for (int32_t f = 0; f < frames; f++)
                    check_tips(replay_ring[f], v, n, t);
            }
        EXPECT_GT(t.landings, 200);
    } else {
        goofy = false;
        start_course(c.course);
        for (int32_t f = 0; f < 40 * 60 && !rider.finished; f++) {
            int32_t before = replay_count;
            sim_advance(ride_keys(c.ride, f), 1.0f / 60.0f);
            if (replay_count > before)
                check_tips(replay_ring[(replay_count - 1) % REPLAY_FRAMES], v, n, t);
        }
    }
    ASSERT_GT(t.frames, 1000);
    EXPECT_GE(t.clear, t.frames * 98 / 100) << t.frames - t.clear << " of " << t.frames << " frames with a tip in the snow";
    EXPECT_LE(t.base_in, t.frames / 50) << t.base_in << " of " << t.frames << " frames with the base deep in the snow";
}

INSTANTIATE_TEST_SUITE_P(Rides, RiddenBoardTips, ::testing::ValuesIn(TIP_RIDES),
                         [](const ::testing::TestParamInfo<TipRide>& i) { return std::string(i.param.name); });
