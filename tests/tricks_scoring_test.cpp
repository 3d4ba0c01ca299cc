// Awards and points: the combo multiplier, what an award records for the label, and the
// landing, rail and butter formulas with their thresholds.
#include <gtest/gtest.h>

#include <cstring>

#include "rider/rider.h"
#include "rider/tricks.h"

namespace {

// Runs the scoring functions on a zeroed global rider with rail_index -1, so each test sets just
// the fields its formula reads; the previous rider is saved in SetUp and put back in TearDown. The
// tests of award cover the combo multiplier, the rounding and the fields copied for the label.
// Those of landing_points, landing_kind, rail_points and butter_points check the base points
// before any multiplier, and award_landing is checked as the step that joins the two.
class ScoringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = rider;
        memset(&rider, 0, sizeof(rider));
        rider.rail_index = -1;
    }
    void TearDown() override { rider = saved; }
    RiderState saved;
};

TEST_F(ScoringTest, ComboMultiplierCapsAtTheFifthAward)
{
    const int32_t expected[6] = {100, 135, 170, 205, 240, 240};
    int32_t total = 0;
    for (int i = 0; i < 6; i++) {
        award(TRICK_SHORT_AIR, 100);
        total += expected[i];
        EXPECT_EQ(rider.last_points, expected[i]) << "award " << i;
        EXPECT_EQ(rider.combo_count, i < 5 ? i + 1 : 5);
        EXPECT_FLOAT_EQ(rider.combo_timer, COMBO_SECONDS);
        rider.combo_timer -= 4.7f; // the next award comes within the combo time
    }
    EXPECT_EQ(rider.score, total);
}

TEST_F(ScoringTest, ExpiredComboStartsAgain)
{
    award(TRICK_SHORT_AIR, 100);
    award(TRICK_SHORT_AIR, 100);
    // The timer alone ends a combo: combo_count is still 2 here, yet the next award counts as the
    // first and pays its plain 101.
    rider.combo_timer = 0.0f;
    award(TRICK_SHORT_AIR, 101);
    EXPECT_EQ(rider.combo_count, 1);
    EXPECT_EQ(rider.last_points, 101);
    EXPECT_EQ(rider.score, 100 + 135 + 101);
}

TEST_F(ScoringTest, MultipliedPointsRoundHalvesAway)
{
    rider.combo_timer = 1.0f;
    rider.combo_count = 1; // the second award: x1.35
    award(TRICK_SHORT_AIR, 10); // 13.5 -> 14
    EXPECT_EQ(rider.last_points, 14);
}

TEST_F(ScoringTest, AwardRecordsTheFirmGrab)
{
    // Just over the 0.12 s limit tested below. The name itself comes from air_grab.
    rider.grab_time = 0.13f;
    rider.air_grab = GRAB_TAIL;
    rider.flips = 2;
    rider.tweak_time = 0.18f;
    rider.air_flip = 1;
    rider.earlier_grab = GRAB_INDY;
    award(TRICK_SPIN, 500);
    EXPECT_EQ(rider.label_kind, TRICK_SPIN);
    EXPECT_FLOAT_EQ(rider.label_timer, 1.65f);
    EXPECT_EQ(rider.label_grab, GRAB_TAIL);
    EXPECT_EQ(rider.label_flips, 2);
    EXPECT_EQ(rider.label_tweaked, 1);
    EXPECT_EQ(rider.label_flip, 1);
    EXPECT_EQ(rider.earlier_grab, GRAB_INDY); // kept for " TO "

    // A grab held 0.12 s or less is not named, and neither is the change.
    rider.grab_time = 0.12f;
    award(TRICK_AIR, 100);
    EXPECT_EQ(rider.label_grab, 0);
    EXPECT_EQ(rider.earlier_grab, 0);
    // The tweak depends on a named grab: the test has not touched tweak_time, yet the flag drops
    // to 0. The flips do not depend on it and stay at 2.
    EXPECT_EQ(rider.label_tweaked, 0);
    EXPECT_EQ(rider.label_flips, 2);
}

TEST_F(ScoringTest, ButterAndRailAwardsClearTheAirParts)
{
    rider.grab_time = 0.5f;
    rider.air_grab = GRAB_MELON;
    rider.earlier_grab = GRAB_INDY;
    rider.shifty_count = 2;
    award(TRICK_BUTTER, 200);
    EXPECT_EQ(rider.label_grab, GRAB_MELON);
    EXPECT_EQ(rider.earlier_grab, 0);
    EXPECT_EQ(rider.shifty_count, 0);

    // Set again because the butter award cleared them. grab_time is still 0.5 s, long enough to
    // name a grab, so the empty label_grab after the next award is due to the rail kind.
    rider.earlier_grab = GRAB_INDY;
    rider.shifty_count = 1;
    rider.clean = 1;
    rider.label_halfturns = 3;
    rider.rail_trick = RAIL_NOSE_PRESS;
    award(TRICK_RAIL, 370);
    EXPECT_EQ(rider.label_grab, 0);
    EXPECT_EQ(rider.earlier_grab, 0);
    EXPECT_EQ(rider.shifty_count, 0);
    EXPECT_EQ(rider.clean, 0);
    EXPECT_EQ(rider.label_halfturns, 0);
    EXPECT_EQ(rider.label_flips, 0);
    EXPECT_EQ(rider.label_rail_trick, RAIL_NOSE_PRESS);
}

TEST_F(ScoringTest, FlatOllieScoresItsAirTime)
{
    rider.air_time = 0.3f;
    EXPECT_EQ(landing_points(0, 0.0f), 30);
    EXPECT_EQ(landing_kind(0), TRICK_SHORT_AIR);
}

// The rows sit on both sides of each limit: 0.83 s is still short and 0.84 s is not, 1.5 s is not
// yet big and 1.51 s is. Half-turns are decided first, so a spin of only 0.3 s is still
// TRICK_SPIN.
TEST_F(ScoringTest, KindFollowsAirTime)
{
    const struct {
        float air;
        int32_t halfturns;
        int32_t kind;
    } cases[] = {
        {0.83f, 0, TRICK_SHORT_AIR},
        {0.84f, 0, TRICK_AIR},
        {1.5f, 0, TRICK_AIR},
        {1.51f, 0, TRICK_BIG_AIR},
        {0.3f, -1, TRICK_SPIN},
    };
    for (const auto& c : cases) {
        rider.air_time = c.air;
        EXPECT_EQ(landing_kind(c.halfturns), c.kind) << c.air << " s, " << c.halfturns;
    }
}

TEST_F(ScoringTest, AlignedSpinEarnsTheStompBonus)
{
    rider.air_time = 1.0f;
    int32_t aligned = landing_points(2, 0.19f);
    // The direction of the spin does not matter: -2 half-turns earn 2 * 170 = 340, as +2 would. At
    // 0.25 the landing is too far off for the 75 points that 0.19 still gets.
    int32_t off = landing_points(-2, 0.25f);
    EXPECT_EQ(off, 100 + 340);
    EXPECT_EQ(aligned - off, 75);
    // Without half-turns there is nothing to align.
    EXPECT_EQ(landing_points(0, 0.0f), 100);
}

TEST_F(ScoringTest, EveryLandingBonusAddsUp)
{
    rider.air_time = 1.2f;          // 120
    rider.clean = 1;                // 125
    rider.butter_pop = 0.5f;        // round(55) = 55
    rider.landing_zone = ZONE_LANDING_FACE;
    rider.face_streak = 2;          // 50 + 65
    rider.tweak_time = 2.5f;        // trunc(220 * 1.8) = 396
    rider.flips = 3;                // 1260 + 620
    rider.earlier_grab = GRAB_INDY; // 280
    rider.shifty_count = 2;         // 330
    rider.air_grab = GRAB_ROCKET_AIR; // 210
    rider.grab_time = 0.5f;         // 95
    rider.air_flip = 1;             // 430
    // Adds up to 4791. 170 * 4 is the spin and the last 75 the stomp bonus. tweak_time is set to
    // 2.5 but counts only up to 1.8, so its term is 396 and not 550.
    int32_t expected = 120 + 125 + 55 + 115 + 396 + 1880 + 280 + 330 + 210 + 170 * 4 + 95 + 430 + 75;
    EXPECT_EQ(landing_points(4, 0.1f), expected);

    rider.shifty_count = 1;
    // Two shifties pay 330 and one pays 170, hence 160 less.
    EXPECT_EQ(landing_points(4, 0.1f), expected - 160);
    // Off the face the streak pays nothing.
    rider.landing_zone = ZONE_KNUCKLE;
    EXPECT_EQ(landing_points(4, 0.1f), expected - 160 - 115);
}

TEST_F(ScoringTest, AwardLandingScoresTheSpin)
{
    rider.air_time = 1.0f;
    award_landing(-3, 0.05f);
    EXPECT_EQ(rider.label_kind, TRICK_SPIN);
    // 3 * 170 = 510 for the spin and 75 for landing aligned. The combo timer starts at 0, so this
    // is a first award and nothing is multiplied.
    EXPECT_EQ(rider.score, 100 + 510 + 75);
}

TEST_F(ScoringTest, RailAndButterFormulas)
{
    rider.rail_dist = 10.0f;
    EXPECT_EQ(rail_points(), 370);
    rider.slide_time = 0.5f;
    rider.press_time = 0.25f; // 370 + 145 + 57.5
    // The sum is 572.5 and the half is dropped, whereas award takes 13.5 up to 14.
    EXPECT_EQ(rail_points(), 572);

    rider.speed = 12.3f;
    EXPECT_EQ(butter_points(), 61 + 165);
    rider.butter_from_air = 1;
    // Coming from the air doubles the 165 but leaves the speed part at 61.
    EXPECT_EQ(butter_points(), 61 + 330);
}

} // namespace
