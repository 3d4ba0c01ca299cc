// Run set-up, marker and retry, and the practice starts: where each puts the rider, what
// the marker keeps, and when the park is built.
#include <gtest/gtest.h>

#include <cstring>

#include "game/game.h"
#include "game_test_support.h"
#include "world/course.h"

namespace {

// Checks where a start, a marker or a retry leaves the rider, and which run globals it clears or
// keeps. Tests call the run functions directly or send keys through press, then compare the rider
// with the course data. A marker is a copy of the rider that a retry puts back and a plain reset
// drops; practice starts set one themselves, so a retry returns to them. The fixture resets
// neither course_index nor the terrain, so tests that depend on a course build it first.
class RunTest : public ::testing::Test {
protected:
    void SetUp() override { reset_game_globals(); }
    void TearDown() override { reset_game_globals(); }
};

bool same(const RiderState& a, const RiderState& b) { return memcmp(&a, &b, sizeof(RiderState)) == 0; }

TEST_F(RunTest, FreshStartAtTheTop)
{
    generate_course(0);
    // Leftovers of an earlier run, each set away from its start value so that the reset has
    // something to clear.
    rider.score = 900;
    replay_count = 40;
    sim_accum = 0.005f;
    replay_accum = STEP;
    sim_event = 2;
    marker_valid = true;
    goofy = true;
    reset_run(false);
    EXPECT_EQ(rider.score, 0);
    EXPECT_EQ(rider.pos_x, 0.0f);
    EXPECT_EQ(rider.pos_z, 0.0f);
    EXPECT_FLOAT_EQ(rider.speed, 5.8f);
    EXPECT_EQ(rider.pos_y, terrain_height(0.0f, 0.0f));
    // -1 stands for no rail, because 0 is a valid rail index.
    EXPECT_EQ(rider.rail_index, -1);
    EXPECT_EQ(rider.ground_time, 2.0f);
    // A goofy rider who faces forward has stance -1; a regular one has 1.
    EXPECT_EQ(rider.stance_blend, -1.0f);
    EXPECT_EQ(rider.stance_target, -1.0f);
    EXPECT_EQ(rider.next_jump, nearest_jump_ahead(0.0f, 0.0f));
    EXPECT_FALSE(marker_valid);
    EXPECT_EQ(replay_count, 0);
    EXPECT_EQ(sim_accum, 0.0f);
    EXPECT_EQ(replay_accum, 0.0f);
    EXPECT_EQ(sim_event, 0);
}

TEST_F(RunTest, RetryWithoutAMarkerIsARestart)
{
    start_course(0);
    RiderState top = rider;
    rider.pos_z = 300.0f;
    // With no marker set, the retry has to give the same rider as a new start, byte for byte.
    retry(1);
    EXPECT_TRUE(same(rider, top));
}

TEST_F(RunTest, MarkerOnlyOnSnow)
{
    // Each refused row breaks just one condition, and even 0.01 seconds of air are enough.
    const struct {
        const char* name;
        float air;
        int32_t rail;
        float wipeout;
        bool accepted;
    } cases[] = {
        {"on snow", 0.0f, -1, 0.0f, true},
        {"in the air", 0.01f, -1, 0.0f, false},
        {"on a rail", 0.0f, 0, 0.0f, false},
        {"wiped out", 0.0f, -1, 0.3f, false},
    };
    for (const auto& c : cases) {
        reset_game_globals();
        rider.air_time = c.air;
        rider.rail_index = c.rail;
        rider.wipeout_timer = c.wipeout;
        rider.pos_z = 55.0f;
        EXPECT_EQ(set_marker(), c.accepted) << c.name;
        EXPECT_EQ(marker_valid, c.accepted) << c.name;
        // A refused call leaves the stored state untouched, so pos_z keeps the 0 from the reset.
        EXPECT_EQ(marker_state.pos_z, c.accepted ? 55.0f : 0.0f) << c.name;
    }
}

TEST_F(RunTest, RetryRestoresTheMarkerWithoutTheCharge)
{
    start_course(1);
    rider.pos_z = 120.0f;
    rider.score = 450;
    rider.charge = 0.8f;
    rider.space_held = 1;
    ASSERT_TRUE(set_marker());
    rider.pos_z = 400.0f;
    rider.score = 2000;
    replay_count = 90;
    reset_run(true);
    EXPECT_EQ(rider.pos_z, 120.0f);
    EXPECT_EQ(rider.score, 450);
    EXPECT_EQ(rider.charge, 0.0f);
    EXPECT_EQ(rider.space_held, 0);
    EXPECT_TRUE(marker_valid); // survives any number of retries
    EXPECT_EQ(replay_count, 0); // P waits for new frames

    // A plain reset drops the marker.
    reset_run(false);
    EXPECT_FALSE(marker_valid);
    // Asking for the marker when there is none falls back to the top of the course.
    reset_run(true);
    EXPECT_EQ(rider.pos_z, 0.0f);
}

TEST_F(RunTest, JumpPracticeStart)
{
    // Another course is built first, so J has to switch to the park itself.
    generate_course(0);
    press(BIT_J);
    ASSERT_EQ(course_index, 2);
    const Jump& j = jumps[0];
    EXPECT_EQ(rider.pos_x, j.x);
    EXPECT_EQ(rider.pos_z, j.z - 33.0f);
    EXPECT_EQ(rider.pos_y, terrain_height(rider.pos_x, rider.pos_z));
    EXPECT_FLOAT_EQ(rider.speed, 22.56f);
    EXPECT_FLOAT_EQ(rider.inrun_speed, 22.56f);
    EXPECT_EQ(rider.jump_line, 1);
    EXPECT_EQ(rider.jump_practice, 1);
    EXPECT_EQ(rider.facing, 1);
    EXPECT_EQ(rider.stance_blend, -1.0f); // switch, regular stance
    // The distance left to the jump: the rider starts 33 units before it.
    EXPECT_FLOAT_EQ(rider.next_jump, 33.0f);
    EXPECT_TRUE(marker_valid);
    EXPECT_TRUE(same(marker_state, rider));
    EXPECT_EQ(game_state, STATE_RIDING);
    EXPECT_EQ(selected_mountain, 2);

    // A second start does not rebuild the park: a mark in the grid survives it.
    height_grid[5] = 1234.0f;
    press(BIT_J | BIT_SHIFT);
    EXPECT_EQ(height_grid[5], 1234.0f);
    EXPECT_EQ(rider.facing, 0);
    EXPECT_EQ(rider.stance_blend, 1.0f);
    // The fixture does not restore the grid, and a practice start skips building when the park is
    // already there, so the mark would stay for later tests.
    generate_park();
}

TEST_F(RunTest, PracticeStanceFollowsGoofy)
{
    goofy = true;
    // Goofy turns the sign round: facing 1 gives 1 here and -1 for a regular rider.
    start_jump_practice_facing(1);
    EXPECT_EQ(rider.stance_target, 1.0f);
    start_jump_practice_facing(0);
    EXPECT_EQ(rider.stance_target, -1.0f);
}

TEST_F(RunTest, RetryAndRestartAfterJumpPractice)
{
    press(BIT_J);
    RiderState start = rider;
    rider.pos_z = 70.0f;
    press(BIT_R);
    EXPECT_TRUE(same(rider, start));
    // Unlike R, T drops the practice marker and starts from the top, with the park's 22.27 instead
    // of the practice speed of 22.56.
    press(BIT_T);
    EXPECT_EQ(rider.pos_z, 0.0f);
    EXPECT_FLOAT_EQ(rider.speed, 22.27f);
    EXPECT_EQ(rider.jump_line, 0);
    EXPECT_EQ(rider.jump_practice, 0);
    EXPECT_FALSE(marker_valid);
}

TEST_F(RunTest, RailPracticeStart)
{
    game_state = STATE_PAUSED;
    toast_timer = 1.0f;
    press(BIT_I | BIT_J); // I wins
    ASSERT_EQ(course_index, 2);
    const Rail& k = rails[0];
    EXPECT_EQ(rider.pos_x, k.x);
    EXPECT_EQ(rider.pos_z, k.z - 21.0f);
    EXPECT_EQ(rider.pos_y, terrain_height(rider.pos_x, rider.pos_z));
    EXPECT_FLOAT_EQ(rider.speed, 11.4f);
    EXPECT_EQ(rider.rail_practice, 1);
    // J was pressed in the same frame, so this shows that nothing of a jump start is left behind.
    EXPECT_EQ(rider.jump_practice, 0);
    EXPECT_EQ(rider.next_jump, nearest_jump_ahead(rider.pos_x, rider.pos_z));
    EXPECT_TRUE(marker_valid);
    EXPECT_TRUE(same(marker_state, rider));
    EXPECT_EQ(game_state, STATE_RIDING);
    EXPECT_EQ(toast_timer, 0.0f);
}

} // namespace
