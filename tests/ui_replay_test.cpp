// The replay bars: which caption a replay shows in the bottom bar (ordinary, each
// demonstration, frozen), read back as the box of its letters.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/assets.h"
#include "game/game.h"
#include "game_test_support.h"
#include "render/targets.h"
#include "ui/ui.h"
#include "ui_test_support.h"

namespace {

// Draws replay frames and checks the text in their top and bottom bars by the box its letters
// cover. The caption cases set the replay flags and demo numbers, render at 640 by 360 and compare
// the box with the edges of the expected caption. Two further tests freeze the replay, fill the
// first ten records of replay_ring by hand and look at the top bar. The fixture resets the shared
// game state before and after each test.
constexpr int W = 640, H = 360, S = H / 25;

// Rows are filled by position, so the four flags must stay in this order: demo, frozen, up, down.
struct CaptionCase {
    const char* name;
    bool demo, frozen, up, down;
    int32_t kind, variant;
    const char* caption;
};

// The first and last rows share kind 16: without the demo flag the number is ignored and the
// ordinary caption appears. The frozen row has the demo flag set as well, and its frame-step
// caption wins. The rows that offer SHIFT J are those with down set.
const CaptionCase CAPTION_CASES[] = {
    {"ordinary replay", false, false, false, false, 16, 0,
     "///  REPLAY    0.5X    SPACE   FREEZE    C   CAMERA    P   EXIT"},
    {"frozen", true, true, false, false, 12, 0, "LEFT / RIGHT   FRAME     SPACE   RESUME     C   CAMERA     P   EXIT"},
    {"kind 11", true, false, false, false, 11, 0, "BS 1080 + TAIL   /   1X   SPACE   FREEZE"},
    {"kind 14", true, false, false, false, 14, 0, "SWITCH FS DOUBLE CORK 1440 + MELON   /   1X   SPACE   FREEZE"},
    {"kind 17", true, false, false, false, 17, 0, "SWITCH BS TRIPLE CORK 1620 + MELON   /   1X   SPACE   FREEZE"},
    {"nose grab", true, false, false, true, 4, 4, "NOSE GRAB   /   1X   SPACE   FREEZE   SHIFT J   TRY IT"},
    {"nose poke wins over up", true, false, true, false, 9, 9, "BS 540 + NOSE POKE   /   1X   SPACE   FREEZE"},
    {"method", true, false, true, true, 3, 0, "METHOD   /   1X    SPACE   FREEZE    SHIFT J   TRY IT"},
    {"rodeo", true, false, false, true, 2, 0, "BS DOUBLE RODEO 900   /   1X    SPACE   FREEZE    SHIFT J   TRY IT"},
    {"the 1620", true, false, false, false, 16, 0,
     "SWITCH BS 1620 + INDY   /   1X    SPACE   FREEZE    J   TRY IT    C   CAMERA"},
};

class ReplayCaptionTest : public ::testing::TestWithParam<CaptionCase> {
protected:
    void SetUp() override { reset_game_globals(); }
    void TearDown() override { reset_game_globals(); }
    SavedFont font;
};

TEST_P(ReplayCaptionTest, BottomBarCaption)
{
    const CaptionCase& c = GetParam();
    game_state = STATE_REPLAY;
    // Ten frames are enough for the caption, which depends on the flags and demo numbers set
    // below.
    replay_count = 10;
    demo_replay = c.demo;
    replay_frozen = c.frozen;
    demo_kind = c.kind;
    demo_variant = c.variant;
    demo_up = c.up;
    demo_down = c.down;
    // The caption's rows lie below the speed box; left-aligned at W/27.
    Box b = text_box(text_pixels(W, H), W, 0, H - H / 16, W - 1, H - H / 16 + S - 1);
    // The text starts at column 640 / 27 = 23, so the left edge shows the alignment and the right
    // edge the width of the caption.
    EXPECT_EQ(b.x0, line_left(W / 27, c.caption, S)) << c.name;
    EXPECT_EQ(b.x1, line_right(W / 27, c.caption, S)) << c.name;
    EXPECT_EQ(b.y0, H - H / 16) << c.name;
}

TEST_F(ReplayCaptionTest, FrozenFrameNumbersReplaceTheCourseName)
{
    game_state = STATE_REPLAY;
    replay_count = 10;
    replay_frozen = true;
    // The number of cleared records must match replay_count, or the frames could hold states left
    // by something else.
    memset(replay_ring, 0, sizeof(RiderState) * 10); // frames on snow before any air
    // Only the left 35 percent is searched, which keeps the columns of the progress bar out of the
    // box. The rows found must be 4 to 17, since H / 20 is 18 and the text is 14 high.
    Box b = text_box(text_pixels(W, H), W, 0, 0, 35 * W / 100 - 1, H / 10 - 1);
    EXPECT_EQ(b.y0, H / 20 - S);
    EXPECT_EQ(b.y1, H / 20 - 1);
    EXPECT_EQ(b.x0, line_left(W / 27, "APPROACH", S));
    EXPECT_EQ(b.x1, line_right(W / 27, "APPROACH", S));
}

TEST_F(ReplayCaptionTest, FrozenFrameNumbersClearTheProgressBar)
{
    // An air's numbers run across the progress bar's columns: at every render size their
    // rows end just above the bar's.
    const int sizes[][2] = {{640, 360}, {960, 540}, {1280, 720}, {1920, 1080}};
    for (const auto& size : sizes) {
        int w = size[0], h = size[1];
        // Each size starts from a fresh state, so nothing drawn for the previous one carries over.
        reset_game_globals();
        game_state = STATE_REPLAY;
        replay_count = 10;
        replay_frozen = true;
        memset(replay_ring, 0, sizeof(RiderState) * 10);
        // All ten records are alike, so the result does not depend on which frame is shown.
        // rail_index has to be -1 because 0 names a rail, and 9.4 radians is close to a 540.
        for (int i = 0; i < 10; i++) {
            replay_ring[i].rail_index = -1;
            replay_ring[i].air_time = 0.84f;
            replay_ring[i].spin_angle = 9.4f;
        }
        std::vector<bool> text = text_pixels(w, h);
        Box numbers = text_box(text, w, 35 * w / 100, 0, 65 * w / 100 - 1, h / 10 - 1); // the bar's columns
        // An empty box has no edges worth comparing, so the test stops here if no numbers reach
        // these columns.
        ASSERT_FALSE(numbers.empty()) << w;
        // The last text row must be 17, 26, 35 and 53 for the four heights.
        EXPECT_EQ(numbers.y1, h / 20 - 1) << w;
        EXPECT_GE(numbers.y0, 0) << w;
    }
}

// A row added to the table becomes a test of its own, named after its text.
INSTANTIATE_TEST_SUITE_P(Captions, ReplayCaptionTest, ::testing::ValuesIn(CAPTION_CASES),
                         [](const auto& info) { return case_name(info.param.name); });

} // namespace
