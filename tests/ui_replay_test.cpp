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

namespace {

constexpr int W = 640, H = 360, S = H / 25;
constexpr int FONT_BYTES = 59 * 40 * 56;

struct CaptionCase {
    const char* name;
    bool demo, frozen, up, down;
    int32_t kind, variant;
    const char* caption;
};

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
    void SetUp() override
    {
        reset_game_globals();
        saved_font.assign(font_glyphs(), font_glyphs() + FONT_BYTES);
    }
    void TearDown() override
    {
        memcpy(font_glyphs(), saved_font.data(), FONT_BYTES);
        reset_game_globals();
    }
    std::vector<uint8_t> saved_font;
};

TEST_P(ReplayCaptionTest, BottomBarCaption)
{
    const CaptionCase& c = GetParam();
    game_state = STATE_REPLAY;
    replay_count = 10;
    demo_replay = c.demo;
    replay_frozen = c.frozen;
    demo_kind = c.kind;
    demo_variant = c.variant;
    demo_up = c.up;
    demo_down = c.down;
    memset(font_glyphs(), 0, FONT_BYTES);
    render_frame(W, H);
    std::vector<uint32_t> blank(frame_buffer, frame_buffer + W * H);
    memset(font_glyphs(), 255, FONT_BYTES);
    render_frame(W, H);
    int x0 = W, x1 = -1, y0 = H;
    // The caption's rows lie below the speed box.
    for (int y = H - H / 16; y < H - H / 16 + S; y++)
        for (int x = 0; x < W; x++)
            if (frame_buffer[y * W + x] != blank[y * W + x]) {
                x0 = x < x0 ? x : x0;
                x1 = x > x1 ? x : x1;
                y0 = y < y0 ? y : y0;
            }
    // Left-aligned at W/27: the box ends with the last letter's cell.
    char first[2] = {c.caption[0], 0};
    char last[2] = {c.caption[strlen(c.caption) - 1], 0};
    int cell = S * 40 / 56;
    int width = text_width(c.caption, S);
    EXPECT_EQ(x1, W / 27 + width - text_width(last, S) + (text_width(last, S) - cell) / 2 + cell - 1) << c.name;
    EXPECT_EQ(x0, W / 27 + (text_width(first, S) - cell) / 2) << c.name;
    EXPECT_EQ(y0, H - H / 16) << c.name;
}

TEST_F(ReplayCaptionTest, FrozenFrameNumbersReplaceTheCourseName)
{
    game_state = STATE_REPLAY;
    replay_count = 10;
    replay_frozen = true;
    memset(replay_ring, 0, sizeof(RiderState) * 10); // frames on snow before any air
    memset(font_glyphs(), 0, FONT_BYTES);
    render_frame(W, H);
    std::vector<uint32_t> blank(frame_buffer, frame_buffer + W * H);
    memset(font_glyphs(), 255, FONT_BYTES);
    render_frame(W, H);
    int x0 = W, x1 = -1, y0 = H, y1 = -1;
    for (int y = 0; y < H / 10; y++)
        for (int x = 0; x < 35 * W / 100; x++)
            if (frame_buffer[y * W + x] != blank[y * W + x]) {
                x0 = x < x0 ? x : x0;
                x1 = x > x1 ? x : x1;
                y0 = y < y0 ? y : y0;
                y1 = y > y1 ? y : y1;
            }
    int cell = S * 40 / 56, adv = text_width("A", S);
    EXPECT_EQ(y0, H / 70);
    EXPECT_EQ(y1, H / 70 + S - 1);
    EXPECT_EQ(x0, W / 27 + (adv - cell) / 2);
    EXPECT_EQ(x1, W / 27 + text_width("APPROACH", S) - adv + (adv - cell) / 2 + cell - 1);
}

INSTANTIATE_TEST_SUITE_P(Captions, ReplayCaptionTest, ::testing::ValuesIn(CAPTION_CASES),
                         [](const auto& info) { return case_name(info.param.name); });

} // namespace
