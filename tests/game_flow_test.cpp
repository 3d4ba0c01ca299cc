// The state machine: the transition table, the settings toggles and their toasts, the
// controls overlay, key edges, the title choices, slow approach and the replay keys.
#include <gtest/gtest.h>

#include <string>

#include "game/game.h"
#include "game_test_support.h"
#include "world/world.h"

namespace {

// Drives the game with key masks and elapsed time, then reads the globals that game_update
// changed: state, settings, toast, replay and simulation clock. Tests write a starting situation
// straight into those globals. They then use press, whose empty first frame makes its keys count
// as newly pressed, or call game_update directly when a key must stay held or only time should
// pass. The fixture restores the defaults around each whole test, so loops that try several cases
// reset again for each one. Transitions run as one parameterised test per table row, and the
// replay tests start from an already running replay.
class FlowTest : public ::testing::Test {
protected:
    void SetUp() override { reset_game_globals(); }
    void TearDown() override { reset_game_globals(); }
};

struct Transition {
    const char* name;
    int32_t from;
    int32_t replay_frames; // replay_count before the keys
    InputMask keys;
    int32_t to;
};

// Rows with 2 and 3 recorded frames bracket the least a replay needs. Rows with two keys fix which
// one wins: in pause Enter beats Escape, and P beats R. Names must stay unique once case_name has
// joined their words, because they become test names.
const Transition TRANSITIONS[] = {
    {"title enter drops in", STATE_TITLE, 0, BIT_ENTER, STATE_RIDING},
    {"title escape does nothing", STATE_TITLE, 0, BIT_ESC, STATE_TITLE},
    {"title jump practice", STATE_TITLE, 0, BIT_J, STATE_RIDING},
    {"title rail practice", STATE_TITLE, 0, BIT_I, STATE_RIDING},
    {"title R does nothing", STATE_TITLE, 0, BIT_R, STATE_TITLE},
    {"riding escape pauses", STATE_RIDING, 0, BIT_ESC, STATE_PAUSED},
    {"riding enter does nothing", STATE_RIDING, 0, BIT_ENTER, STATE_RIDING},
    {"riding replay needs three frames", STATE_RIDING, 2, BIT_P, STATE_RIDING},
    {"riding replay", STATE_RIDING, 3, BIT_P, STATE_REPLAY},
    {"riding retry", STATE_RIDING, 0, BIT_R, STATE_RIDING},
    {"riding practice", STATE_RIDING, 0, BIT_J, STATE_RIDING},
    {"paused enter resumes", STATE_PAUSED, 0, BIT_ENTER, STATE_RIDING},
    {"paused escape to the menu", STATE_PAUSED, 0, BIT_ESC, STATE_TITLE},
    {"paused escape with enter resumes", STATE_PAUSED, 0, BIT_ESC | BIT_ENTER, STATE_RIDING},
    {"paused restart", STATE_PAUSED, 0, BIT_T, STATE_RIDING},
    {"paused replay", STATE_PAUSED, 50, BIT_P, STATE_REPLAY},
    {"paused replay wins over retry", STATE_PAUSED, 50, BIT_P | BIT_R, STATE_REPLAY},
    {"paused rail practice", STATE_PAUSED, 0, BIT_I, STATE_RIDING},
    {"complete enter rides again", STATE_COMPLETE, 0, BIT_ENTER, STATE_RIDING},
    {"complete escape to the menu", STATE_COMPLETE, 0, BIT_ESC, STATE_TITLE},
    {"complete retry", STATE_COMPLETE, 0, BIT_R, STATE_RIDING},
    {"complete M does nothing", STATE_COMPLETE, 0, BIT_M, STATE_COMPLETE},
    {"replay P leaves", STATE_REPLAY, 50, BIT_P, STATE_PAUSED},
    {"replay enter leaves", STATE_REPLAY, 50, BIT_ENTER, STATE_PAUSED},
    {"replay escape leaves", STATE_REPLAY, 50, BIT_ESC, STATE_PAUSED},
    {"replay R does nothing", STATE_REPLAY, 50, BIT_R, STATE_REPLAY},
    {"replay jump practice", STATE_REPLAY, 50, BIT_J, STATE_RIDING},
};

class TransitionTest : public FlowTest, public ::testing::WithParamInterface<Transition> {};

TEST_P(TransitionTest, KeysMoveTheState)
{
    const Transition& t = GetParam();
    game_state = t.from;
    replay_count = t.replay_frames;
    // The reset leaves this at STATE_RIDING. The rows that leave a replay expect STATE_PAUSED, so
    // they show that the stored state is the one used.
    replay_return_state = STATE_PAUSED;
    // No time passes in this press, so only the keys can move the state.
    press(t.keys);
    EXPECT_EQ(game_state, t.to) << t.name;
}

INSTANTIATE_TEST_SUITE_P(Table, TransitionTest, ::testing::ValuesIn(TRANSITIONS),
                         [](const auto& info) { return case_name(info.param.name); });

TEST_F(FlowTest, EnteringAReplayRemembersWhereFrom)
{
    game_state = STATE_COMPLETE;
    replay_count = 40;
    // A playhead in mid-replay and a set freeze flag make it visible that entering a replay clears
    // both.
    replay_playhead = 17.0f;
    replay_frozen = true;
    press(BIT_P);
    EXPECT_EQ(game_state, STATE_REPLAY);
    EXPECT_EQ(replay_return_state, STATE_COMPLETE);
    EXPECT_EQ(replay_playhead, 0.0f);
    EXPECT_FALSE(replay_frozen);
}

TEST_F(FlowTest, FinishingTheRunCompletesIt)
{
    game_state = STATE_RIDING;
    rider.finished = 1;
    // No key is held, so the change comes from the finished flag during an ordinary frame.
    press(0, 0.1f);
    EXPECT_EQ(game_state, STATE_COMPLETE);
    // A completed run stays as it is until a key.
    press(0, 0.1f);
    EXPECT_EQ(game_state, STATE_COMPLETE);
}

// The toast of the first press from the default settings, then that of the second. Changing a
// default in reset_game_globals changes which text comes first.
struct Toggle {
    InputMask key;
    const char* first_toast;
    const char* second_toast;
};

// V starts from quality 1, so it shows HIGH at 2 and then wraps to PERFORMANCE at 0. Tab shows
// FRONTSIDE first because spin_backside starts true.
const Toggle TOGGLES[] = {
    {BIT_O, "CROWN PARK   /   SUNSET", "CROWN PARK   /   DAYLIGHT"},
    {BIT_TAB, "FRONTSIDE", "BACKSIDE"},
    {BIT_B, "SLOW APPROACH", "REAL TIME"},
    {BIT_V, "HIGH", "PERFORMANCE"},
    {BIT_N, "MUTED", "SOUND ON"},
    {BIT_K, "MUSIC OFF", "CUT THE ROPE"},
    {BIT_L, "TRACKING ERROR", "LONG WAY HOME"},
};

TEST_F(FlowTest, TogglesWorkInEveryStateAndRestartTheToast)
{
    // The paused case has the controls overlay open, which shows that the overlay does not block
    // these keys and that they do not close it.
    const struct {
        int32_t state;
        bool help;
    } states[] = {{STATE_TITLE, false}, {STATE_RIDING, false}, {STATE_PAUSED, true}, {STATE_REPLAY, false}};
    for (const auto& s : states) {
        for (const Toggle& t : TOGGLES) {
            reset_game_globals();
            game_state = s.state;
            help_shown = s.help;
            // Enough frames for the replay case to outlast the 0.5 second press below, which plays
            // 15 frames at ordinary replay speed.
            replay_count = 100;
            // A toast that has nearly run out, so a full timer afterwards can only come from a
            // restart.
            toast_timer = 0.2f;
            press(t.key);
            EXPECT_EQ(std::string(toast_text), t.first_toast) << "state " << s.state;
            EXPECT_EQ(toast_timer, TOAST_SECONDS);
            // The frame lasts half a second, yet the timer must still be full. The countdown
            // therefore must not take this frame's time from a toast raised in it.
            press(t.key, 0.5f);
            EXPECT_EQ(std::string(toast_text), t.second_toast) << "state " << s.state;
            EXPECT_EQ(toast_timer, TOAST_SECONDS);
            EXPECT_EQ(game_state, s.state);
            EXPECT_EQ(help_shown, s.help);
        }
    }
}

TEST_F(FlowTest, SettingsCycle)
{
    press(BIT_V);
    press(BIT_V);
    EXPECT_EQ(quality, 0);
    press(BIT_V);
    EXPECT_EQ(quality, 1);
    // Three tracks, so the third press wraps: 0, 1, 2, 0.
    for (int i = 0; i < 3; i++)
        press(BIT_L);
    EXPECT_EQ(radio_track, 0);
    // Four settings change in one frame; none of the keys shuts out another.
    press(BIT_O | BIT_TAB | BIT_B | BIT_N);
    EXPECT_TRUE(park_sunset);
    EXPECT_FALSE(spin_backside);
    EXPECT_TRUE(slow_approach);
    EXPECT_FALSE(sound_on);
    EXPECT_EQ(std::string(toast_text), "MUTED"); // the last toggle's toast wins
}

TEST_F(FlowTest, MusicKeysTurnTheSoundBackOn)
{
    // With both flags off, one K has to bring back the music and the sound together.
    sound_on = false;
    music_on = false;
    press(BIT_K);
    EXPECT_TRUE(music_on);
    EXPECT_TRUE(sound_on);
    EXPECT_EQ(std::string(toast_text), "CUT THE ROPE");

    sound_on = false;
    press(BIT_L);
    EXPECT_TRUE(sound_on);
    EXPECT_EQ(radio_track, 1);
    EXPECT_EQ(std::string(toast_text), "TRACKING ERROR");

    // L with K: the next track, but the music goes off.
    press(BIT_L | BIT_K);
    EXPECT_EQ(radio_track, 2);
    EXPECT_FALSE(music_on);
    EXPECT_TRUE(sound_on);
    EXPECT_EQ(std::string(toast_text), "MUSIC OFF");
}

TEST_F(FlowTest, GoofyOnlyOnTheTitle)
{
    press(BIT_G);
    EXPECT_TRUE(goofy);
    EXPECT_EQ(std::string(toast_text), "GOOFY");
    game_state = STATE_PAUSED;
    toast_text = "";
    press(BIT_G);
    EXPECT_TRUE(goofy);
    EXPECT_EQ(std::string(toast_text), "");
}

TEST_F(FlowTest, HeldKeyActsOnce)
{
    for (int i = 0; i < 4; i++)
        game_update(BIT_V, 0.016f);
    EXPECT_EQ(quality, 2);
    // A frame without V ends the hold, so the next V is a new press and moves quality from 2 to 0.
    game_update(0, 0.016f);
    game_update(BIT_V, 0.016f);
    EXPECT_EQ(quality, 0);
}

TEST_F(FlowTest, ToastCountsDownEveryFrame)
{
    // A toast starts at 1.5 seconds. The timer is not clamped at zero: 1.5, 0.5, -0.5, so code
    // that reads it has to accept negative values.
    show_toast("X");
    game_update(0, 1.0f);
    EXPECT_FLOAT_EQ(toast_timer, 0.5f);
    game_update(0, 1.0f);
    EXPECT_FLOAT_EQ(toast_timer, -0.5f);
}

TEST_F(FlowTest, OverlayHoldsEverythingElse)
{
    // H with Enter opens the overlay and does not drop in.
    press(BIT_H | BIT_ENTER);
    EXPECT_TRUE(help_shown);
    EXPECT_EQ(game_state, STATE_TITLE);

    // With the overlay open the run does not advance and Escape only closes it.
    game_state = STATE_PAUSED;
    // Without the overlay, Escape in pause leads to the title. Here closing the overlay uses the
    // key up.
    press(BIT_ESC);
    EXPECT_FALSE(help_shown);
    EXPECT_EQ(game_state, STATE_PAUSED);

    game_state = STATE_RIDING;
    press(BIT_H);
    // The frame that closes the overlay is still held as a whole: R does not retry and the 0.1
    // seconds never reach sim_accum.
    press(BIT_ESC | BIT_R, 0.1f);
    EXPECT_FALSE(help_shown);
    EXPECT_EQ(game_state, STATE_RIDING);
    EXPECT_EQ(sim_accum, 0.0f);
    press(BIT_H);
    press(BIT_H);
    EXPECT_FALSE(help_shown);
}

TEST_F(FlowTest, MountainChoiceWraps)
{
    // Three choices, 0 to 2: Left from 0 wraps to 2, then two Rights give 0 and 1. Both arrows in
    // one frame cancel out.
    press(BIT_LEFT);
    EXPECT_EQ(selected_mountain, 2);
    press(BIT_RIGHT);
    press(BIT_RIGHT);
    EXPECT_EQ(selected_mountain, 1);
    press(BIT_LEFT | BIT_RIGHT);
    EXPECT_EQ(selected_mountain, 1);
}

TEST_F(FlowTest, DropInBuildsTheChosenMountain)
{
    selected_mountain = 1;
    toast_timer = 1.0f;
    // The arrow is applied before Enter, so the choice moves from 1 to 2 and course 2 is the one
    // built.
    press(BIT_RIGHT | BIT_ENTER);
    EXPECT_EQ(game_state, STATE_RIDING);
    EXPECT_EQ(course_index, 2);
    EXPECT_EQ(toast_timer, 0.0f);
    EXPECT_FLOAT_EQ(rider.speed, 22.27f);
}

TEST_F(FlowTest, CameraCyclesOutsideTheTitle)
{
    press(BIT_C);
    EXPECT_EQ(camera_mode, 0);
    game_state = STATE_PAUSED;
    // Four presses end at 1 because the cycle has three modes: 1, 2, 0, 1.
    for (int i = 0; i < 4; i++)
        press(BIT_C);
    EXPECT_EQ(camera_mode, 1);
}

TEST_F(FlowTest, DemonstrationChoiceTable)
{
    // Rows hold the deciding key together with keys it beats, so they record the order of the
    // tests: Z before X, both before the arrows, then E, Shift, Left, Right. The up and down flags
    // follow the arrows held, even when another key decides the kind. The variant equals the kind
    // in the Z and X rows and is 0 in the rest.
    const struct {
        InputMask held;
        int32_t kind, variant;
        bool up, down;
    } cases[] = {
        {BIT_Z | BIT_UP | BIT_DOWN, 9, 9, true, true},
        {BIT_Z | BIT_UP | BIT_SHIFT, 9, 9, true, false},
        {BIT_Z | BIT_SHIFT, 6, 6, false, false},
        {BIT_Z | BIT_DOWN, 4, 4, false, true},
        {BIT_X | BIT_UP | BIT_DOWN, 10, 10, true, true},
        {BIT_X | BIT_DOWN | BIT_SHIFT, 8, 8, false, true},
        {BIT_X | BIT_SHIFT, 7, 7, false, false},
        {BIT_X | BIT_Z, 4, 4, false, false},
        {BIT_X, 5, 5, false, false},
        {BIT_UP | BIT_DOWN, 3, 0, true, true},
        {BIT_DOWN | BIT_E, 2, 0, false, true},
        {BIT_E | BIT_SHIFT, 15, 0, false, false},
        {BIT_SHIFT | BIT_LEFT, 17, 0, false, false},
        {BIT_LEFT | BIT_RIGHT, 11, 0, false, false},
        {BIT_RIGHT, 12, 0, false, false},
        {BIT_W, 13, 0, false, false},
        {BIT_S, 14, 0, false, false},
        {BIT_Q, 16, 0, false, false},
        {0, 16, 0, false, false},
    };
    for (const auto& c : cases) {
        reset_game_globals();
        // P is added to each row because the choice is made from the keys held when it is pressed
        // on the title.
        press(c.held | BIT_P);
        EXPECT_EQ(demo_kind, c.kind) << std::hex << c.held;
        EXPECT_EQ(demo_variant, c.variant) << std::hex << c.held;
        EXPECT_EQ(demo_up, c.up) << std::hex << c.held;
        EXPECT_EQ(demo_down, c.down) << std::hex << c.held;
        // P is handled before the mountain arrows.
        EXPECT_EQ(selected_mountain, game_state == STATE_REPLAY ? 2 : 0);
    }
}

TEST_F(FlowTest, SlowApproachOnlyOnTheJumpLineInRun)
{
    // Time is scaled by 0.4 only while all conditions hold, so 0.005 seconds become 0.002 in the
    // first row. Each later row breaks one condition: z at the limit of 44, which is itself
    // outside, time in the air, no jump line, or the setting off.
    const struct {
        bool slow;
        uint8_t jump_line;
        float air, z;
        float accum;
    } cases[] = {
        {true, 1, 0.0f, 43.9f, 0.005f * 0.4f},
        {true, 1, 0.0f, 44.0f, 0.005f},
        {true, 1, 0.2f, 30.0f, 0.005f},
        {true, 0, 0.0f, 30.0f, 0.005f},
        {false, 1, 0.0f, 30.0f, 0.005f},
    };
    for (const auto& c : cases) {
        reset_game_globals();
        game_state = STATE_RIDING;
        slow_approach = c.slow;
        rider.jump_line = c.jump_line;
        rider.air_time = c.air;
        rider.pos_z = c.z;
        game_update(0, 0.005f); // less than a step: only the clock moves
        EXPECT_EQ(sim_accum, c.accum) << c.z;
    }
}

TEST_F(FlowTest, MarkerKeyToasts)
{
    game_state = STATE_RIDING;
    rider.air_time = 0.3f;
    press(BIT_M);
    EXPECT_EQ(std::string(toast_text), "SET A MARKER ON SNOW");
    EXPECT_FALSE(marker_valid);
    rider.air_time = 0.0f;
    // The marker is stored without the charge and the held Space, so a retry does not begin in the
    // middle of a charge. The live rider keeps its own charge.
    rider.charge = 0.7f;
    rider.space_held = 1;
    press(BIT_M);
    EXPECT_EQ(std::string(toast_text), "MARKER SET   /   R TO RETRY");
    EXPECT_TRUE(marker_valid);
    EXPECT_EQ(marker_state.charge, 0.0f);
    EXPECT_EQ(marker_state.space_held, 0);
    EXPECT_EQ(rider.charge, 0.7f);
}

class ReplayKeysTest : public FlowTest {
protected:
    void SetUp() override
    {
        // The reset has to come first, since it would put the state back to the title and the
        // frame count back to 0.
        FlowTest::SetUp();
        game_state = STATE_REPLAY;
        replay_return_state = STATE_PAUSED;
        replay_count = 20;
    }
};

TEST_F(ReplayKeysTest, StepsFreezeAndStayInTheRing)
{
    // Stepping back from frame 0 freezes the replay but must not take the playhead below 0.
    press(BIT_LEFT);
    EXPECT_TRUE(replay_frozen);
    EXPECT_EQ(replay_playhead, 0.0f);
    press(BIT_SPACE, 0.1f);
    EXPECT_FALSE(replay_frozen);
    EXPECT_EQ(replay_playhead, 0.0f); // the Space frame only resumes
    // An ordinary replay runs at 30 frames per second, so 0.1 seconds move it by 3.
    game_update(0, 0.1f);
    EXPECT_FLOAT_EQ(replay_playhead, 3.0f);

    replay_playhead = 18.7f;
    press(BIT_RIGHT | BIT_LEFT);
    EXPECT_EQ(replay_playhead, 19.0f); // Right wins, and frames are whole
    press(BIT_RIGHT);
    EXPECT_EQ(replay_playhead, 19.0f); // the newest frame
    // Five seconds would be 150 frames, far past the 20 recorded, so a running replay would have
    // ended here.
    game_update(0, 5.0f);
    EXPECT_EQ(game_state, STATE_REPLAY); // frozen: time does not move it
}

TEST_F(ReplayKeysTest, PlaysToTheEndAndLeaves)
{
    replay_count = 700; // the ring holds 600
    // A demonstration plays at 60 frames per second, twice the ordinary rate.
    demo_replay = true;
    replay_return_state = STATE_TITLE;
    game_update(0, 9.99f); // 599.4 frames at 60 per second
    EXPECT_EQ(game_state, STATE_REPLAY);
    // Adds 1.2 frames to 599.4, giving 600.6. That passes the 600 in the ring, though not the 700
    // counted, so the end is set by what the ring holds.
    game_update(0, 0.02f);
    EXPECT_EQ(game_state, STATE_TITLE);
    EXPECT_FALSE(demo_replay);
}

TEST_F(ReplayKeysTest, OrdinaryReplayIsHalfSpeed)
{
    game_update(0, 0.5f);
    EXPECT_FLOAT_EQ(replay_playhead, 15.0f);
    // Adds 6 frames to 15, and 21 is past the 20 recorded, so the replay returns to the state it
    // was entered from.
    game_update(0, 0.2f);
    EXPECT_EQ(game_state, STATE_PAUSED);
}

} // namespace
