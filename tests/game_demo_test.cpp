// Trick demonstrations ridden through the real simulation: each kind in both stances
// either lands its trick (a recording whose newest frame passes the kind's check) or
// records nothing; either way the rider is left at the jump practice start.
#include <gtest/gtest.h>

#include <cstring>

#include "game/demo.h"
#include "game/game.h"
#include "game_test_support.h"
#include "world/world.h"

namespace {

class DemoTest : public ::testing::Test {
protected:
    void SetUp() override { reset_game_globals(); }
    void TearDown() override { reset_game_globals(); }
};

// Kinds whose scripted run lands today, in both stances. The rodeo (2) and the double
// corks of 12 to 14 still count one rotation too few or too many.
constexpr int32_t LANDING_KINDS[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 17};

TEST_F(DemoTest, LandedKindsRecordTheirTrick)
{
    for (int g = 0; g < 2; g++) {
        for (int32_t kind : LANDING_KINDS) {
            reset_game_globals();
            goofy = g != 0;
            int32_t frames = start_demo(kind);
            EXPECT_GT(frames, 0) << "kind " << kind << " goofy " << g;
            EXPECT_EQ(frames, replay_count);
            // 644 steps record 322 frames; the newest is the rider after the last step.
            EXPECT_EQ(frames, DEMO_FRAMES) << "kind " << kind;
            EXPECT_TRUE(demo_landed(kind, *replay_frame(1))) << "kind " << kind << " goofy " << g;
        }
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
