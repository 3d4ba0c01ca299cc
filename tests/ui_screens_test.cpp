// Screen layout: where the title, the button, the controls overlay, the toast and the
// shrinking trick label land, found by drawing once with a blank font and once with a
// solid one, so only text pixels differ.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/assets.h"
#include "game/game.h"
#include "game_test_support.h"
#include "render/targets.h"
#include "rider/tricks.h"
#include "ui/ui.h"
#include "ui_test_support.h"

namespace {

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override { reset_game_globals(); }
    void TearDown() override { reset_game_globals(); }
    void render_text_mask(int32_t w, int32_t h) { text = text_pixels(w, h); }
    Box text_box(int x0, int y0, int x1, int y1) const { return ::text_box(text, render_width, x0, y0, x1, y1); }
    bool row_has_text(int y) const { return !text_box(0, y, render_width - 1, y).empty(); }
    uint32_t pixel(int x, int y) const { return frame_buffer[y * render_width + x]; }

    SavedFont font;
    std::vector<bool> text;
};

TEST_F(ScreensTest, TitleLayoutAt720p)
{
    render_text_mask(1280, 720);
    // "///  QUELVARIN" at (75, 51), height 42: 217 pixels of advance; the first '/' cell
    // overhangs its advance by 6 on the left, the last 'N' by 7 on the right.
    Box title = text_box(0, 0, 1279, 150);
    EXPECT_EQ(title.x0, 75 - 6);
    EXPECT_EQ(title.y0, 51);
    EXPECT_EQ(title.y1, 51 + 42 - 1);
    EXPECT_EQ(title.x1, 75 + 217 - 17 - 6 + 30 - 1);
    // The button spans x 75..395 and y 388..453, in the accent colour.
    EXPECT_EQ(pixel(75, 388), COLOUR_ACCENT);
    EXPECT_EQ(pixel(394, 452), COLOUR_ACCENT);
    EXPECT_NE(pixel(74, 388), COLOUR_ACCENT);
    EXPECT_NE(pixel(395, 452), COLOUR_ACCENT);
    EXPECT_NE(pixel(75, 387), COLOUR_ACCENT);
    EXPECT_NE(pixel(75, 453), COLOUR_ACCENT);
    // Its label is centred on the button's middle, x 235.
    Box label = text_box(75, 389, 394, 452);
    EXPECT_EQ(label.y0, 56 * 720 / 100);
    EXPECT_LE(abs((label.x0 + label.x1) / 2 - 235), 2);
    // The radio line is right-aligned at W - W/19 with the advance of its last letter.
    Box radio = text_box(700, 88 * 720 / 100, 1279, 719);
    EXPECT_EQ(radio.x1, 1213 - 11 + (11 - 20) / 2 + 20 - 1);
}

TEST_F(ScreensTest, TitleFollowsTheMountainAndTheRadio)
{
    selected_mountain = 2;
    render_text_mask(1280, 720);
    // "CROWN PARK" at height H/8 from row 34H/100: 359 pixels of advance, cells of 64
    // that overhang the 36-pixel letters by 14 on each side.
    Box name = text_box(0, 244, 1279, 244 + 90 - 1);
    EXPECT_EQ(name.x0, 75 - 14);
    EXPECT_EQ(name.x1, 75 + 359 - 36 - 14 + 64 - 1);
    EXPECT_EQ(name.y0, 244);
    std::vector<bool> with_music = text;
    music_on = false;
    render_text_mask(1280, 720);
    EXPECT_NE(text, with_music); // "OFF" replaces the track title
}

TEST_F(ScreensTest, ControlsOverlayRows)
{
    game_state = STATE_TITLE;
    help_shown = true;
    render_text_mask(640, 360);
    std::vector<bool> expected(360, false);
    for (int y = 36; y < 36 + 32; y++) // "CONTROLS" at H/10, height H/11
        expected[y] = true;
    for (int i = 0; i < HELP_LINE_COUNT; i++) {
        int top = (int)((5.55f * (float)i + 19.0f) * 360.0f * 0.01f);
        for (int y = top; y < top + 14; y++)
            expected[y] = true;
    }
    // Under the overlay the title's own texts show through, dimmed: only rows of the
    // overlay's texts are compared where the title has none.
    help_shown = false;
    render_text_mask(640, 360);
    std::vector<bool> title_rows(360);
    for (int y = 0; y < 360; y++)
        title_rows[y] = row_has_text(y);
    help_shown = true;
    render_text_mask(640, 360);
    for (int y = 0; y < 360; y++) {
        if (!title_rows[y]) {
            EXPECT_EQ(row_has_text(y), (bool)expected[y]) << "row " << y;
        }
    }
}

TEST_F(ScreensTest, ToastAlsoOnTheTitle)
{
    render_text_mask(1280, 720);
    std::vector<bool> without = text;
    show_toast("GOOFY");
    render_text_mask(1280, 720);
    // The toast's own letters: text now that was not text before.
    Box toast;
    for (int y = 0; y < 720; y++)
        for (int x = 0; x < 1280; x++)
            if (text[y * 1280 + x] && !without[y * 1280 + x])
                toast.add(x, y);
    EXPECT_EQ(toast.y0, 745 * 720 / 1000);
    EXPECT_EQ(toast.y1, 745 * 720 / 1000 + 28 - 1);
    EXPECT_LE(abs((toast.x0 + toast.x1) / 2 - 640), 2);
    EXPECT_GE(toast.x0, 320); // inside its panel
    EXPECT_LE(toast.x1, 959);
}

TEST_F(ScreensTest, LongTrickLabelShrinksToHalfTheWidth)
{
    game_state = STATE_RIDING;
    rider.air_time = 0.5f;
    rider.flight_time = 1.0f;
    rider.time_to_land = 0.5f;
    rider.spin_angle = 9.0f * 3.14159265f;
    rider.flips = 3;
    rider.rodeo_bias = 1.0f;
    rider.takeoff_switch = 1;
    rider.butter_pop = 1.0f;
    rider.air_flip = 1;
    rider.shifty = 0.5f;
    rider.shifty_count = 2;
    rider.grab = 0.8f;
    rider.grab_id = GRAB_NOSE_POKE;
    rider.earlier_grab = GRAB_ROCKET_AIR;
    rider.grab_hold = 0.2f;
    const char* label = compose_label();
    ASSERT_GT(text_width(label, 360 / 19), 320);
    render_text_mask(640, 360);
    Box shrunk = text_box(0, 40, 639, 75);
    int height = shrunk.y1 - shrunk.y0 + 1;
    EXPECT_EQ(shrunk.y0, 14 * 360 / 100);
    EXPECT_LT(height, 360 / 19);
    EXPECT_GE(height, 8);
    EXPECT_LE(text_width(label, height), 320);
    EXPECT_GT(text_width(label, height + 1), 320); // one pixel at a time, no more
    EXPECT_LE(abs((shrunk.x0 + shrunk.x1) / 2 - 320), 2);

    // A short label keeps the full height.
    rider.spin_angle = 0.0f;
    rider.flips = 0;
    rider.butter_pop = 0.0f;
    rider.air_flip = 0;
    rider.shifty = 0.0f;
    rider.grab = 0.0f;
    render_text_mask(640, 360);
    Box full = text_box(0, 40, 639, 75);
    EXPECT_EQ(full.y1 - full.y0 + 1, 360 / 19);
}

TEST_F(ScreensTest, PausePanelShowsTheScore)
{
    game_state = STATE_PAUSED;
    rider.score = 0;
    render_text_mask(640, 360);
    // One digit centred at x 320 on row 41H/100, height H/14.
    Box digits = text_box(160, 41 * 360 / 100, 479, 41 * 360 / 100 + 360 / 14 - 1);
    int cell = (360 / 14) * 40 / 56;
    EXPECT_EQ(digits.x1 - digits.x0 + 1, cell);
    EXPECT_EQ(digits.y0, 41 * 360 / 100);
    rider.score = 2048;
    render_text_mask(640, 360);
    Box four = text_box(160, 41 * 360 / 100, 479, 41 * 360 / 100 + 360 / 14 - 1);
    EXPECT_EQ(four.x1 - four.x0 + 1, 3 * text_width("0", 360 / 14) + cell);
}

} // namespace
