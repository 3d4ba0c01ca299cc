// The fixed-step clock and the replay ring: the frame-time clamp, whole steps in single
// precision, one recorded frame per two steps, the ring's wrap-around and replay_frame.
#include <gtest/gtest.h>

#include "game/game.h"
#include "game_test_support.h"

namespace {

class ClockTest : public ::testing::Test {
protected:
    // A finished rider is not stepped, so the clock's own counting shows alone.
    void SetUp() override
    {
        reset_game_globals();
        rider.finished = 1;
    }
    void TearDown() override { reset_game_globals(); }
};

// Steps in a frame, counted as the clock counts them.
int steps_for(float accum, float dt)
{
    if (dt > 0.15f)
        dt = 0.15f;
    accum += dt;
    int n = 0;
    while (accum >= STEP) {
        accum -= STEP;
        n++;
    }
    return n;
}

TEST_F(ClockTest, LongFrameIsClampedToSeventeenSteps)
{
    ASSERT_EQ(steps_for(0.0f, 1.0f), 17);
    sim_advance(0, 1.0f);
    EXPECT_EQ(replay_count, 8); // after steps 2, 4, ..., 16
    EXPECT_EQ(replay_accum, STEP); // step 17 started the next pair
    EXPECT_GT(sim_accum, 0.0f);
    EXPECT_LT(sim_accum, STEP); // the remainder carries over
    float carried = sim_accum;
    sim_advance(0, 0.0f);
    EXPECT_EQ(sim_accum, carried);
    sim_advance(0, -1.0f); // negative time counts as none
    EXPECT_EQ(sim_accum, carried);
}

TEST_F(ClockTest, SixtyHertzRecordsEveryFrame)
{
    for (int i = 0; i < 600; i++) {
        sim_advance(0, 1.0f / 60.0f);
        ASSERT_EQ(replay_count, i + 1) << "frame " << i;
    }
}

TEST_F(ClockTest, RingWrapsOntoTheOldestSlot)
{
    for (int i = 0; i < 601; i++) {
        rider.pos_x = (float)i;
        sim_advance(0, 2.0f * STEP);
    }
    ASSERT_EQ(replay_count, 601);
    EXPECT_EQ(replay_ring[0].pos_x, 600.0f);
    EXPECT_EQ(replay_ring[1].pos_x, 1.0f);
    EXPECT_EQ(replay_frame(1)->pos_x, 600.0f);
    EXPECT_EQ(replay_frame(600)->pos_x, 1.0f);
    EXPECT_EQ(replay_frame(601)->pos_x, 1.0f); // the oldest frame still held
}

TEST_F(ClockTest, ReplayFrameSlots)
{
    replay_count = 3;
    const struct {
        int32_t back;
        const RiderState* shown;
    } cases[] = {
        {1, &replay_ring[2]},
        {2, &replay_ring[1]},
        {3, &replay_ring[0]},
        {50, &replay_ring[0]},
        {0, &rider},
        {-4, &rider},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replay_frame(c.back), c.shown) << c.back;
    replay_count = 0;
    EXPECT_EQ(replay_frame(5), &rider);
    replay_count = 1234; // newest in slot 33, the oldest of the 600 in slot 34
    EXPECT_EQ(replay_frame(1), &replay_ring[33]);
    EXPECT_EQ(replay_frame(600), &replay_ring[34]);
}

TEST_F(ClockTest, RecordsTheStateAfterTheStep)
{
    rider.finished = 0;
    rider.pos_z = 12.5f;
    sim_advance(0, 2.0f * STEP);
    ASSERT_EQ(replay_count, 1);
    EXPECT_EQ(memcmp(&replay_ring[0], &rider, sizeof(RiderState)), 0);
}

TEST_F(ClockTest, FinishedRunStillFillsTheRing)
{
    rider.score = 77;
    sim_advance(0, 0.1f); // 12 steps
    EXPECT_EQ(replay_count, 6);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(replay_ring[i].score, 77);
}

TEST_F(ClockTest, EventIsClearedEachFrame)
{
    sim_event = 3;
    EXPECT_EQ(sim_advance(0, 0.0f), 0);
    EXPECT_EQ(sim_event, 0);
}

} // namespace
