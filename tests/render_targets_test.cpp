// The render size clamps, the blend rule and the flat fill.
#include <gtest/gtest.h>

#include "render/targets.h"

// Checks the small shared pieces of the renderer with exact expected values: size clamping, colour
// blending, rectangle filling and camera projection. The cases work on global render state, so
// each test sets what it reads before calling in.
TEST(RenderSize, Clamps)
{
    struct Case { int w, h, ew, eh; } cases[] = {
        {640, 360, 640, 360}, {200, 100, 320, 180}, {2560, 1440, 1920, 1080}, {1280, 720, 1280, 720}};
    for (const Case& c : cases) {
        render_width = c.w;
        render_height = c.h;
        clamp_render_size();
        EXPECT_EQ(render_width, c.ew);
        EXPECT_EQ(render_height, c.eh);
    }
}

TEST(Blend, Weights)
{
    EXPECT_EQ(blend_rgb(0x00000000u, 0x00FFFFFFu, 256), 0xFFFFFFFFu);
    EXPECT_EQ(blend_rgb(0x00102030u, 0x00FFFFFFu, 0), 0xFF102030u);
    // Half weight truncates: 255 * 128 / 256 = 127.5 becomes 0x7F, and the result's alpha is 0xFF
    // although both inputs have 0.
    EXPECT_EQ(blend_rgb(0x00000000u, 0x00FF00FFu, 128), 0xFF7F007Fu);
    // a weight of 255 still leaves 1/256 of the old pixel
    EXPECT_EQ(blend_rgb(0x00FFFFFFu, 0x00000000u, 255), 0xFF000000u);
    EXPECT_EQ(blend_rgb(0x00000000u, 0x00FFFFFFu, 255), 0xFFFEFEFEu);
}

TEST(FillRect, ClipsAndBlends)
{
    render_width = 320;
    render_height = 180;
    for (int i = 0; i < 320 * 180; i++)
        frame_buffer[i] = 0x00000000u;
    // Columns and rows -5 to 4 are asked for, so only the 5 x 5 corner from 0 to 4 lands in the
    // frame.
    fill_rect(-5, -5, 10, 10, 0x12345678u, 256);
    EXPECT_EQ(frame_buffer[0], 0x12345678u); // alpha byte kept when written unblended
    EXPECT_EQ(frame_buffer[4 * 320 + 4], 0x12345678u);
    EXPECT_EQ(frame_buffer[5], 0u);
    EXPECT_EQ(frame_buffer[5 * 320], 0u);
    // This starts past the right edge at 320 and the next has no width; the final count shows that
    // neither wrote a pixel.
    fill_rect(400, 10, 10, 10, 0xFFFFFFFFu, 256);
    fill_rect(10, 10, 0, 10, 0xFFFFFFFFu, 256);
    fill_rect(10, 10, 10, 10, 0x00FFFFFFu, 255);
    EXPECT_EQ(frame_buffer[10 * 320 + 10], 0xFFFEFEFEu);
    EXPECT_EQ(frame_buffer[20 * 320 + 20], 0u);
    int written = 0;
    for (int i = 0; i < 320 * 180; i++)
        written += frame_buffer[i] != 0;
    EXPECT_EQ(written, 25 + 100);
}

TEST(Camera, StraightAheadProjectsToTheCentre)
{
    camera = {3.0f, 10.0f, 7.0f, 400.0f, 600.0f, 200.0f};
    // A point level with the eye has zero offset, so depth and focal length drop out and exact
    // equality holds.
    for (float d : {0.5f, 10.0f, 300.0f}) {
        EXPECT_EQ(project_x(3.0f, d), 400.0f);
        EXPECT_EQ(project_y(7.0f, d), 200.0f);
    }
}
