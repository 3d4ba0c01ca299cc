// Trick demonstrations ridden through the real simulation: every kind lands its trick in
// both stances, the goofy body mirrors the regular one, a refused or finished run leaves
// the practice start, and the title hands a landed run to the replay.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "body/body.h"

#include "game/demo.h"
#include "game/game.h"
#include "game_test_support.h"
#include "world/world.h"

namespace {

// A point in the axes of the posed board.
Vec3 board_local(const BoneFrame* bones, Vec3 p)
{
    const BoneFrame& b = bones[BONE_BOARD];
    Vec3 d = {p.x - b.origin.x, p.y - b.origin.y, p.z - b.origin.z};
    return {dot(b.x_axis, d), dot(b.y_axis, d), dot(b.z_axis, d)};
}

// Demonstrations ride the real park: build it afresh, since other tests leave their own
// ground in the grids under whatever course was built last.
inline void fresh_park()
{
    reset_game_globals();
    course_index = -1;
}

class DemoTest : public ::testing::Test {
protected:
    void SetUp() override { fresh_park(); }
    void TearDown() override { reset_game_globals(); }
};

// Each kind's trick as the landed record must show it, written out apart from the
// demonstration's own check so that a wrong check cannot pass its own run.
struct DemoCase {
    int32_t kind;
    const char* name;
    int32_t halfturns; // |label_halfturns|
    int32_t flips;
    int32_t grab;
    int32_t side; // +1 backside, -1 frontside, 0 straight
    bool from_switch;
};

const DemoCase DEMO_CASES[] = {
    {2, "BsDoubleRodeo900Melon", 5, 2, GRAB_MELON, 1, false},
    {3, "Method", 0, 0, GRAB_METHOD, 0, false},
    {4, "NoseGrab", 0, 0, GRAB_NOSE, 0, false},
    {5, "TailGrab", 0, 0, GRAB_TAIL, 0, false},
    {6, "BsCork1080Nose", 6, 1, GRAB_NOSE, 1, false},
    {7, "Bs720Tail", 4, 0, GRAB_TAIL, 1, false},
    {8, "BsCork1080Tail", 6, 1, GRAB_TAIL, 1, false},
    {9, "Bs540NosePoke", 3, 0, GRAB_NOSE_POKE, 1, false},
    {10, "Fs720TailPoke", 4, 0, GRAB_TAIL_POKE, -1, false},
    {11, "Bs1080Tail", 6, 0, GRAB_TAIL, 1, false},
    {12, "BsDoubleCork1260Melon", 7, 2, GRAB_MELON, 1, false},
    {13, "FsDoubleCork1260Indy", 7, 2, GRAB_INDY, -1, false},
    {14, "SwitchFsDoubleCork1440Melon", 8, 2, GRAB_MELON, -1, true},
    {15, "BsCork1080Indy", 6, 1, GRAB_INDY, 1, false},
    {16, "SwitchBs1620Indy", 9, 2, GRAB_INDY, 1, true},
    {17, "SwitchBsTripleCork1620Melon", 9, 3, GRAB_MELON, 1, true},
};
static_assert(sizeof(DEMO_CASES) / sizeof(DEMO_CASES[0]) == 16);

struct DemoParam {
    DemoCase c;
    bool goofy;
};

void PrintTo(const DemoParam& p, std::ostream* os) { *os << "kind " << p.c.kind << (p.goofy ? " goofy" : " regular"); }

std::string landing_summary(const RiderState& r)
{
    char s[256];
    snprintf(s, sizeof s,
             "zone %d wipeouts %d clean %d halfturns %d flips %d grab %d grab time %.3f landing error %.3f "
             "right lead %d switch %d",
             r.landing_zone, r.wipeouts, r.clean, r.label_halfturns, r.label_flips, r.label_grab, r.last_grab_time,
             r.landing_error, r.takeoff_right_lead, r.takeoff_switch);
    return s;
}

class DemoKindTest : public ::testing::TestWithParam<DemoParam> {
protected:
    void SetUp() override { fresh_park(); }
    void TearDown() override { reset_game_globals(); }
};

TEST_P(DemoKindTest, LandsItsTrick)
{
    const DemoCase& c = GetParam().c;
    goofy = GetParam().goofy;
    int32_t frames = start_demo(c.kind);
    // A refused run keeps the ring's bytes, so its last frame still tells what went wrong.
    const RiderState& last = replay_ring[(frames > 0 ? frames : DEMO_FRAMES) - 1];
    ASSERT_GT(frames, 0) << landing_summary(last);
    // 644 steps record 322 frames; the newest is the rider after the last step.
    EXPECT_EQ(frames, DEMO_FRAMES);
    EXPECT_EQ(replay_count, frames);
    EXPECT_EQ(last.landing_zone, ZONE_LANDING_FACE);
    EXPECT_EQ(last.wipeouts, 0);
    EXPECT_EQ(std::abs(last.label_halfturns), c.halfturns);
    EXPECT_EQ(last.label_flips, c.flips);
    EXPECT_EQ(last.label_grab, c.grab);
    EXPECT_EQ(last.takeoff_switch != 0, c.from_switch);
    if (c.side != 0) {
        bool backside = (last.label_halfturns > 0) != (last.takeoff_right_lead != 0);
        EXPECT_EQ(backside, c.side > 0);
    }
}

std::vector<DemoParam> every_demo()
{
    std::vector<DemoParam> v;
    for (int g = 0; g < 2; g++)
        for (const DemoCase& c : DEMO_CASES)
            v.push_back({c, g != 0});
    return v;
}

// The recorded runs, frame by frame: the pose feeds the simulation, so a change to the body
// or the snow that moves any demonstration shows here before it shows as a missed trick.
struct RingHash {
    int32_t kind;
    uint64_t regular, goofy;
};
const RingHash RING_HASHES[] = {
    {2, 0x2bfae9f180995e76ull, 0xa6bf66ec8b25ee65ull},
    {3, 0x8d4d27222ab7f3eull, 0x6f6778bd38f8e116ull},
    {4, 0x8918b464e9bd2c1bull, 0x67ee5a2cb82f47c7ull},
    {5, 0x344538c63e01a133ull, 0xf007ba1075a37b4full},
    {6, 0xec6b9bc84ffe8c0aull, 0xc38dbb1c6fc23818ull},
    {7, 0x63866e8d55d9013aull, 0xa9527cc8b1f202a1ull},
    {8, 0x584e6fb8d2f3c12ull, 0x6e0cca9523113377ull},
    {9, 0x7a54253fa4d9ae51ull, 0xe0d284acd5ac0b4full},
    {10, 0x13aafc11aafea72dull, 0xd60b50749a081424ull},
    {11, 0x6b75cda68c1fc40aull, 0xaf1f9d787346051aull},
    {12, 0x537275a9422d2590ull, 0xb065704dfe4b4816ull},
    {13, 0xc651117cdc687d23ull, 0x930a9205828a2b6eull},
    {14, 0xb55eb3c0fb8a86d9ull, 0x1796eaa872f54d4eull},
    {15, 0x2f90580e0450b13dull, 0x617875199c77d2aull},
    {16, 0x3f811a831c6bc1c2ull, 0xf3467475247b7001ull},
    {17, 0xdc9e58e2f82b7f78ull, 0xbb344092649396deull},
};
static_assert(sizeof(RING_HASHES) / sizeof(RING_HASHES[0]) == 16);

uint64_t ring_hash(int32_t frames)
{
    uint64_t h = 1469598103934665603ull; // FNV-1a
    const uint8_t* p = reinterpret_cast<const uint8_t*>(replay_ring);
    for (size_t i = 0; i < sizeof(RiderState) * (size_t)frames; i++)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

TEST_P(DemoKindTest, RecordsTheSameRing)
{
    const DemoCase& c = GetParam().c;
    goofy = GetParam().goofy;
    int32_t frames = start_demo(c.kind);
    ASSERT_EQ(frames, DEMO_FRAMES);
    uint64_t want = 0;
    for (const RingHash& h : RING_HASHES)
        if (h.kind == c.kind)
            want = goofy ? h.goofy : h.regular;
    EXPECT_EQ(ring_hash(frames), want) << std::hex << "0x" << ring_hash(frames) << "ull";
}

INSTANTIATE_TEST_SUITE_P(BothStances, DemoKindTest, ::testing::ValuesIn(every_demo()),
                         [](const ::testing::TestParamInfo<DemoParam>& i) {
                             return std::string(i.param.c.name) + (i.param.goofy ? "Goofy" : "Regular");
                         });

// The goofy run of a trick is the regular one seen in a mirror: mid-air, the body posed in
// the board's own axes is the same with the fore-aft axis flipped and the two sides swapped.
TEST_F(DemoTest, GoofyBodyMirrorsRegular)
{
    static BoneFrame posed[2][BONE_COUNT];
    for (int g = 0; g < 2; g++) {
        reset_game_globals();
        goofy = g != 0;
        start_jump_practice_facing(0);
        for (int f = 0; f < 114; f++) // a third of the way through the rodeo, grab held
            sim_advance(demo_keys(2, rider), 1.0f / 60.0f);
        ASSERT_GT(rider.air_time, 0.3f);
        ASSERT_NE(rider.grab_id, 0);
        build_pose(rider);
        memcpy(posed[g], bone_frames, sizeof posed[g]);
    }
    const int other_side[BONE_COUNT] = {0, 1, 2, 4, 3, 6, 5, 8, 7, 10, 9};
    for (int i = 1; i < BONE_COUNT; i++) {
        Vec3 a = board_local(posed[0], posed[0][i].origin);
        Vec3 b = board_local(posed[1], posed[1][other_side[i]].origin);
        // The two runs cross slightly different snow, so allow a few millimetres.
        EXPECT_NEAR(a.x, -b.x, 0.01f) << "bone " << i;
        EXPECT_NEAR(a.y, b.y, 0.01f) << "bone " << i;
        EXPECT_NEAR(a.z, b.z, 0.01f) << "bone " << i;
    }
}

TEST_F(DemoTest, EveryKindLeavesThePracticeStart)
{
    for (int32_t kind = 2; kind < DEMO_KINDS; kind++) {
        reset_game_globals();
        int32_t frames = start_demo(kind);
        EXPECT_TRUE(memcmp(&rider, &marker_state, sizeof(RiderState)) == 0) << kind;
        EXPECT_EQ(rider.facing, (DEMO_SWITCH_KINDS >> kind) & 1u) << kind;
        EXPECT_EQ(rider.jump_practice, 1);
        EXPECT_EQ(rider.pos_z, jumps[0].z - 33.0f);
        EXPECT_EQ(sim_accum, 0.0f);
        EXPECT_EQ(replay_accum, 0.0f);
        EXPECT_EQ(sim_event, 0);
        EXPECT_EQ(replay_count, frames) << kind; // nothing is kept of a failed run
    }
    EXPECT_EQ(start_demo(18), 0);
    EXPECT_EQ(start_demo(-1), 0);
}

TEST_F(DemoTest, RunsAreReproducible)
{
    start_demo(9);
    static RiderState first[REPLAY_FRAMES];
    memcpy(first, replay_ring, sizeof(first));
    int32_t count = replay_count;
    start_demo(9);
    EXPECT_EQ(replay_count, count);
    EXPECT_EQ(memcmp(first, replay_ring, sizeof(RiderState) * (size_t)count), 0);
}

TEST_F(DemoTest, AutopilotArrowsFollowTheStance)
{
    RiderState r;
    memset(&r, 0, sizeof(r));
    r.rail_index = -1;
    r.pos_z = 40.0f; // carving into the spin, before the pop
    const struct {
        bool goofy;
        uint8_t facing;
        int32_t kind;
        InputMask arrow;
    } cases[] = {
        {false, 0, 9, BIT_RIGHT}, {true, 0, 9, BIT_LEFT},  {false, 1, 16, BIT_LEFT},
        {true, 1, 16, BIT_RIGHT}, {false, 0, 13, BIT_LEFT}, {true, 1, 14, BIT_LEFT},
    };
    for (const auto& c : cases) {
        goofy = c.goofy;
        r.facing = c.facing;
        InputMask k = demo_keys(c.kind, r);
        EXPECT_EQ(k & (BIT_LEFT | BIT_RIGHT), c.arrow) << c.kind << " goofy " << c.goofy;
        EXPECT_TRUE(k & BIT_SPACE);
    }
    // Past the lip on snow nothing is pressed; in the air the absorb comes before touch-down.
    r.pos_z = 44.0f;
    EXPECT_EQ(demo_keys(9, r), 0u);
    r.air_time = 1.0f;
    r.time_to_land = 0.3f;
    r.spin_angle = 20.0f;
    EXPECT_EQ(demo_keys(9, r), (InputMask)BIT_F);
    EXPECT_EQ(demo_keys(2, r) & BIT_F, 0u); // the rodeo rides it out
}

TEST_F(DemoTest, TitlePlaysALandedDemonstration)
{
    press(BIT_Z | BIT_UP | BIT_P); // BS 540 + NOSE POKE
    EXPECT_EQ(demo_kind, 9);
    ASSERT_EQ(game_state, STATE_REPLAY);
    EXPECT_TRUE(demo_replay);
    EXPECT_EQ(selected_mountain, 2);
    EXPECT_EQ(replay_return_state, STATE_TITLE);
    // Played at 60 frames per second, it returns to the title with CROWN PARK chosen.
    for (int i = 0; i < 400 && game_state == STATE_REPLAY; i++)
        game_update(0, 1.0f / 60.0f);
    EXPECT_EQ(game_state, STATE_TITLE);
    EXPECT_FALSE(demo_replay);
    EXPECT_EQ(selected_mountain, 2);
}

} // namespace
