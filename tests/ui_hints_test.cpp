// The hint line: which hint the rules pick for a rider, read back from the frame as the
// box its letters cover at the right-aligned hint position.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/assets.h"
#include "game/game.h"
#include "game_test_support.h"
#include "render/targets.h"
#include "ui/ui.h"
#include "ui_test_support.h"
#include "world/world.h"

namespace {

// Draws whole frames at 640 by 360 and works out from the pixels which hint was picked. A HintCase
// row changes a few fields of a rider that has been given quiet defaults; PicksTheHint then
// renders the frame, finds the box covered by letters in the hint rows and compares its edges with
// those the expected text would have. The text is never read back as characters, so font, text
// size and margin must match the ones used for drawing. HintTest resets the shared game state
// around each case.
constexpr int W = 640, H = 360, S = H / 25;
// Integer division throughout: S is 360 / 25 = 14 and this row is 88 * 360 / 100 = 316.
constexpr int HINT_TOP = 88 * H / 100;

struct HintCase {
    const char* name;
    void (*setup)(RiderState& r);
    const char* hint; // nullptr: no hint
};

// Several rows come in pairs around a limit: an in-run speed of 23.0 against 23.1, a run time of
// 4.9 s against 5.0 s. Where two hints could apply, the row fixes which one wins: "tuck through
// the transition" also has a full pump, yet the tuck warning is shown. The pump hint turns metres
// per second into km/h, so a gain of 1.0 reads +3.6.
const HintCase HINT_CASES[] = {
    {"in-run before a full charge", [](RiderState& r) { r.jump_practice = 1; r.pos_z = 20.0f; },
     "HOLD SPACE    /    B   SLOW INRUN    TAB   BS / FS"},
    {"pop pending", [](RiderState& r) { r.jump_practice = 1; r.charge = 1.0f; r.pop_timer = 0.1f; },
     "EXTEND    /    G   GRAB"},
    {"at the lip", [](RiderState& r) { r.jump_practice = 1; r.charge = 1.0f; r.next_jump = 3.9f; },
     "RELEASE SPACE   /   POP"},
    {"charged, slow in-run", [](RiderState& r) { r.jump_practice = 1; r.charge = 1.0f; r.inrun_speed = 23.0f; },
     "FULL CHARGE    /    POP AT 3 M"},
    {"charged, fast in-run", [](RiderState& r) { r.jump_practice = 1; r.charge = 1.0f; r.inrun_speed = 23.1f; },
     "MAX SPEED    /    POP AT 3 M"},
    {"practice air, touching down",
     [](RiderState& r) { r.jump_practice = 1; r.air_time = 1.0f; r.kicker_z = 44.0f; r.time_to_land = 0.47f; },
     "OPEN   /   SPOT THE LANDING"},
    {"practice rodeo, first flip",
     [](RiderState& r) {
         r.jump_practice = 1; r.air_time = 0.5f; r.kicker_z = 44.0f; r.time_to_land = 1.0f;
         // The bias marks the air as a rodeo and flips picks the step: with 1 the hint says to
         // keep holding down, with 2 in the next row to let go.
         r.rodeo_bias = 0.7f; r.spin_angle = -13.0f; r.flips = 1;
     },
     "G   MELON   /   HOLD DOWN"},
    {"practice rodeo, second flip",
     [](RiderState& r) {
         r.jump_practice = 1; r.air_time = 0.5f; r.kicker_z = 44.0f; r.time_to_land = 1.0f;
         r.rodeo_bias = 0.7f; r.flips = 2;
     },
     "RELEASE DOWN   /   HOLD TURN + G"},
    {"practice air, no spin",
     [](RiderState& r) { r.jump_practice = 1; r.air_time = 0.5f; r.kicker_z = 44.0f; r.time_to_land = 1.0f; },
     "G   METHOD   /   Q   MELON"},
    {"practice air, spin with the lead",
     [](RiderState& r) {
         r.jump_practice = 1; r.air_time = 0.5f; r.kicker_z = 44.0f; r.time_to_land = 1.0f;
         // These two fields turn the METHOD or MELON choice of the row above into INDY alone.
         r.spin_dir = 1; r.takeoff_right_lead = 1;
     },
     "G   INDY"},
    {"practice air, late in the spin",
     [](RiderState& r) {
         r.jump_practice = 1; r.air_time = 0.78f; r.kicker_z = 44.0f; r.time_to_land = 1.0f; r.spin_dir = -1;
     },
     "RELEASE PITCH   /   HOLD TURN + G"},
    {"low take-off", [](RiderState& r) { r.air_time = 0.5f; r.takeoff_absorb = 0.3f; }, "LOW TAKEOFF   /   ABSORB"},
    {"late air: the take-off no longer counts, the pop does",
     [](RiderState& r) {
         // The absorb value is the one that gave LOW TAKEOFF at 0.5 s in the row above. By 0.9 s
         // it has lapsed, while the pop timing runs on until 1.05 s.
         r.air_time = 0.9f; r.takeoff_absorb = 0.3f; r.jump_takeoff = 1; r.pop_early = 0.1f; r.run_time = 20.0f;
     },
     "TIMED POP"},
    {"pop timing ends after 1.05 s",
     [](RiderState& r) { r.air_time = 1.05f; r.jump_takeoff = 1; r.pop_early = 0.01f; r.run_time = 20.0f; }, nullptr},
    {"early pop judged by the edge call",
     [](RiderState& r) { r.air_time = 0.3f; r.jump_takeoff = 1; r.pop_early = 0.2f; r.edge_call = 1; r.run_time = 20.0f; },
     nullptr},
    {"pumped on snow", [](RiderState& r) { r.pump_gain = 1.0f; r.pump_quality = 0.5f; }, "PUMPED   /   +3.6 KM/H"},
    {"tuck through the transition", [](RiderState& r) { r.tuck_penalty = 0.6f; r.pump_gain = 1.0f; r.pump_quality = 1.0f; },
     "RELEASE TUCK   /   PUMP THE TRANSITION"},
    {"blue marks in the park", [](RiderState& r) { r.charge = 0.7f; r.next_jump = 20.0f; r.run_time = 20.0f; },
     "RELEASE AT BLUE MARKS FOR EXTRA POP"},
    {"deep carve on the toes", [](RiderState& r) { r.deep_carve = -0.8f; r.setup_side = 1; }, "DEEP CARVE   /   TOES"},
    {"deep carve riding switch", [](RiderState& r) { r.deep_carve = 0.8f; r.setup_side = 1; r.facing = 1; },
     "DEEP CARVE   /   HEELS"},
    {"rail practice on the rail", [](RiderState& r) { r.rail_practice = 1; r.rail_index = 0; r.run_time = 7.9f; },
     "LEAN + SHIFT   /   180 OUT"},
    {"rail practice before it", [](RiderState& r) { r.rail_practice = 1; r.pos_z = 20.0f; r.run_time = 1.0f; },
     "ON RAIL   /   LEFT OR RIGHT TO SLIDE"},
    {"rail practice after it", [](RiderState& r) { r.rail_practice = 1; r.pos_z = 40.0f; r.run_time = 1.0f; },
     "R   RETRY     /     P   WATCH REPLAY"},
    {"first seconds of a run", [](RiderState& r) { r.run_time = 4.9f; }, "H   CONTROLS    /    ESC   PAUSE"},
    {"quiet later", [](RiderState& r) { r.run_time = 5.0f; }, nullptr},
    {"jump line start", [](RiderState& r) { r.jump_line = 1; r.pos_z = 50.0f; r.run_time = 3.0f; },
     "TAB   BS / FS    /    B   TRAINING SPEED"},
    {"jump line later", [](RiderState& r) { r.jump_line = 1; r.pos_z = 50.0f; r.run_time = 7.0f; },
     "R   RETRY     /     P   WATCH REPLAY"},
};

// GoogleTest builds a new fixture for each row, so the font member lives from before SetUp until
// after TearDown. course_index is kept by hand because the test body overwrites it.
class HintTest : public ::testing::TestWithParam<HintCase> {
protected:
    void SetUp() override
    {
        reset_game_globals();
        saved_course = course_index;
    }
    void TearDown() override
    {
        course_index = saved_course;
        reset_game_globals();
    }
    SavedFont font;
    int32_t saved_course = 0;
};

TEST_P(HintTest, PicksTheHint)
{
    const HintCase& c = GetParam();
    game_state = STATE_PAUSED; // the frame is drawn as in a run, but the clock stays still
    course_index = 2;
    // Defaults that call for no hint: the next jump is far off and the run is well past its first
    // five seconds. They are set before c.setup, so that a row can override them.
    rider.next_jump = 100.0f;
    rider.run_time = 30.0f;
    rider.inrun_speed = 23.0f;
    c.setup(rider);
    // The pause panel does not cover these rows' letters: it only dims them.
    // Letters in the hint rows right of the speed box.
    Box b = text_box(text_pixels(W, H), W, W / 4, HINT_TOP, W - 1, HINT_TOP + S - 1);
    // With no hint expected, a single letter pixel in rows 316 to 329 from column 160 rightwards
    // fails the case.
    if (!c.hint) {
        EXPECT_TRUE(b.empty()) << c.name;
        return;
    }
    // Right-aligned at W - W/21.
    int pen = W - W / 21 - text_width(c.hint, S);
    // The right margin is fixed at 640 - 30 = 610, so this edge mostly confirms the alignment. The
    // left edge moves with the width of the text and is what tells one hint from another.
    EXPECT_EQ(b.x1, line_right(pen, c.hint, S)) << c.name;
    EXPECT_EQ(b.x0, line_left(pen, c.hint, S)) << c.name;
    EXPECT_EQ(b.y0, HINT_TOP) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Rules, HintTest, ::testing::ValuesIn(HINT_CASES),
                         [](const auto& info) { return case_name(info.param.name); });

} // namespace
