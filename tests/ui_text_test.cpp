// Bitmap text: advance widths, glyph sampling at full and half size, alignment, clipping
// at the frame's edges, and coverage blending.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/assets.h"
#include "render/targets.h"
#include "ui/ui.h"

namespace {

constexpr int GLYPH_BYTES = 40 * 56;
constexpr int FONT_BYTES = 59 * GLYPH_BYTES;

// Replaces the font with a test pattern and puts the real one back afterwards.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_font.assign(font_glyphs(), font_glyphs() + FONT_BYTES);
        memset(rewrite_font_glyphs(), 0, FONT_BYTES);
        // 'A': a distinct non-zero coverage per texel, so every sample can be traced.
        uint8_t* a = rewrite_font_glyphs() + ('A' - 32) * GLYPH_BYTES;
        for (int row = 0; row < 56; row++)
            for (int col = 0; col < 40; col++)
                a[row * 40 + col] = coverage(row, col);
        // 'B': one stripe of full coverage in column 0, the rest empty.
        uint8_t* b = rewrite_font_glyphs() + ('B' - 32) * GLYPH_BYTES;
        for (int row = 0; row < 56; row++)
            b[row * 40] = 255;
        saved_w = render_width;
        saved_h = render_height;
        render_width = 640;
        render_height = 360;
        clear(0xFF000000u);
    }
    void TearDown() override
    {
        memcpy(rewrite_font_glyphs(), saved_font.data(), FONT_BYTES);
        render_width = saved_w;
        render_height = saved_h;
    }
    static uint8_t coverage(int row, int col) { return (uint8_t)(row * 4 + col % 4 + 1); }
    static void clear(uint32_t colour)
    {
        for (int i = 0; i < render_width * render_height + render_width; i++)
            frame_buffer[i] = colour;
    }
    static uint32_t pixel(int x, int y) { return frame_buffer[y * render_width + x]; }

    std::vector<uint8_t> saved_font;
    int32_t saved_w = 0, saved_h = 0;
};

TEST(TextWidth, AdvanceTable)
{
    const struct {
        const char* text;
        int32_t height;
        int32_t width;
    } cases[] = {
        {"M.W", 100, 55 + 24 + 55},
        {"   ", 10, 6},           // 2.3 + 0.5 truncates to 2
        {"I1:.", 10, 8},          // the narrow ones
        {"A", 56, 22},            // 22.288
        {"AZ09", 10, 16},         // 3.98 rounds to 4
        {"a~", 10, 8},            // not drawn, but they advance like letters
        {"", 40, 0},
        {"QUELVARIN", 42, 8 * 17 + 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_width(c.text, c.height), c.width) << c.text << " at " << c.height;
}

TEST_F(TextTest, FullSizeIsOneTexelPerPixel)
{
    text_colour(100, 10, 56, "A", COLOUR_WHITE, ALIGN_LEFT);
    int left = 100 + (22 - 40) / 2; // the cell is wider than the advance
    for (int j = 0; j < 56; j++)
        for (int l = 0; l < 40; l++)
            ASSERT_EQ(pixel(left + l, 10 + j), blend_rgb(0xFF000000u, COLOUR_WHITE, coverage(j, l))) << l << "," << j;
    EXPECT_EQ(pixel(left - 1, 10), 0xFF000000u);
    EXPECT_EQ(pixel(left + 40, 10), 0xFF000000u);
    EXPECT_EQ(pixel(left, 9), 0xFF000000u);
    EXPECT_EQ(pixel(left, 66), 0xFF000000u);
}

TEST_F(TextTest, HalfSizeSamplesEverySecondTexel)
{
    text_colour(100, 10, 28, "A", COLOUR_ACCENT, ALIGN_LEFT);
    int left = 100 + (11 - 20) / 2; // truncates towards zero: 96
    for (int j = 0; j < 28; j++)
        for (int l = 0; l < 20; l++)
            ASSERT_EQ(pixel(left + l, 10 + j), blend_rgb(0xFF000000u, COLOUR_ACCENT, coverage(2 * j, 2 * l)));
    EXPECT_EQ(pixel(left + 20, 10), 0xFF000000u);
    EXPECT_EQ(pixel(left, 38), 0xFF000000u);
}

TEST_F(TextTest, EmptyCoverageLeavesThePixelAlone)
{
    clear(0x12345678u);
    text_white(200, 50, 56, "B", ALIGN_LEFT);
    int left = 200 + (22 - 40) / 2;
    EXPECT_EQ(pixel(left, 50), blend_rgb(0x12345678u, COLOUR_WHITE, 255));
    EXPECT_EQ(pixel(left + 1, 50), 0x12345678u); // alpha byte included
}

TEST_F(TextTest, AlignmentMovesThePen)
{
    // "BB" is 44 pixels wide at 56; the stripe of each glyph sits at its cell's left column.
    const struct {
        int32_t align;
        int first_stripe;
    } cases[] = {{ALIGN_LEFT, 300 - 9}, {ALIGN_RIGHT, 300 - 44 - 9}, {ALIGN_CENTRE, 300 - 22 - 9}, {4, 300 - 11 - 9}};
    for (const auto& c : cases) {
        clear(0xFF000000u);
        text_white(300, 100, 56, "BB", c.align);
        EXPECT_NE(pixel(c.first_stripe, 120), 0xFF000000u) << c.align;
        EXPECT_NE(pixel(c.first_stripe + 22, 120), 0xFF000000u) << c.align;
        EXPECT_EQ(pixel(c.first_stripe - 1, 120), 0xFF000000u) << c.align;
        EXPECT_EQ(pixel(c.first_stripe + 1, 120), 0xFF000000u) << c.align;
    }
}

TEST_F(TextTest, LowerCaseLeavesAGap)
{
    text_white(100, 100, 56, "BbB", ALIGN_LEFT);
    EXPECT_NE(pixel(91, 120), 0xFF000000u);
    EXPECT_EQ(pixel(91 + 22, 120), 0xFF000000u);
    EXPECT_NE(pixel(91 + 44, 120), 0xFF000000u);
}

TEST_F(TextTest, ClippedAtEveryEdge)
{
    // Centred on x = 0 the first glyph hangs off the left edge: nothing wraps into the
    // row above's right end.
    text_white(0, 100, 56, "AA", ALIGN_CENTRE);
    // Column 0 holds texel 31 of the first glyph under texel 9 of the second.
    EXPECT_EQ(pixel(0, 100), blend_rgb(blend_rgb(0xFF000000u, COLOUR_WHITE, coverage(0, 31)), COLOUR_WHITE, coverage(0, 9)));
    for (int y = 95; y < 160; y++)
        ASSERT_EQ(pixel(render_width - 1, y), 0xFF000000u) << y;
    // Off the right and the bottom edge: no write past the frame.
    text_white(render_width - 5, render_height - 10, 56, "AAAA", ALIGN_LEFT);
    for (int x = 0; x < render_width; x++)
        ASSERT_EQ(frame_buffer[render_height * render_width + x], 0xFF000000u) << x;
    EXPECT_NE(pixel(render_width - 1, render_height - 1), 0xFF000000u);
    // Heights of 0 and 1 draw nothing.
    clear(0xFF000000u);
    text_white(50, 50, 1, "AAA", ALIGN_LEFT);
    text_white(50, 50, 0, "AAA", ALIGN_LEFT);
    for (int i = 0; i < render_width * render_height; i++)
        ASSERT_EQ(frame_buffer[i], 0xFF000000u);
}

TEST(IntToText, Digits)
{
    EXPECT_STREQ(int_to_text(0), "0");
    EXPECT_STREQ(int_to_text(7), "7");
    EXPECT_STREQ(int_to_text(1050), "1050");
    EXPECT_STREQ(int_to_text(2147483647), "2147483647");
}

} // namespace
