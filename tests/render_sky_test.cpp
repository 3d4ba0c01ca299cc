// The sky pass: it fills exactly the rows above the terrain, maps the backdrop's columns
// and rows, keeps one haze cache keyed by the lighting, and fills below the image flat.
#include <gtest/gtest.h>

#include "app/assets.h"
#include "render_fixture.h"

// Column records as the terrain pass leaves them, without running it.
static void terrain_edge(int W, int H, int top_of_column_0, int top)
{
    render_width = W;
    render_height = H;
    for (int x = 0; x < W; x++)
        column_top[x] = top;
    column_top[0] = top_of_column_0;
    terrain_top_min = top_of_column_0 < top ? top_of_column_0 : top;
    terrain_top_max = top_of_column_0 > top ? top_of_column_0 : top;
}

TEST(Sky, FillsOnlyAboveTheTerrainWithDepth500)
{
    course_index = 0;
    park_sunset = false;
    camera = {0.0f, 0.0f, 2.0f, 320.0f, 360.0f, 150.0f};
    terrain_edge(640, 360, 300, 200);
    fill_frame(0x12345678u, 7.0f);
    draw_sky();
    for (int y = 0; y < 360; y++)
        for (int x = 0; x < 640; x += 213) {
            bool sky = y < column_top[x];
            EXPECT_EQ(depth_buffer[y * 640 + x] == 500.0f, sky) << x << " " << y;
            EXPECT_EQ(frame_buffer[y * 640 + x] == 0x12345678u, !sky) << x << " " << y;
        }
}

TEST(Sky, ColumnMappingCentresTheBackdrop)
{
    camera = {0.0f, 0.0f, 2.0f, 640.0f, 720.0f, 300.0f};
    terrain_edge(1280, 720, 400, 400);
    struct Case { int course; bool sunset; int width; float extra; } cases[] = {
        {0, false, 1983, 0.0f}, {1, false, 1440, 0.0f}, {2, true, 1440, 0.0f}, {2, false, 1983, 120.963005f}};
    for (const Case& c : cases) {
        course_index = c.course;
        park_sunset = c.sunset;
        draw_sky();
        // the middle column shows the image's middle column (the park by day sits 121 further)
        EXPECT_NEAR((float)sky_column[640], (float)c.width / 2.0f + c.extra, 1.5f) << c.course;
        EXPECT_GE(sky_column[0], 0);
        EXPECT_LE(sky_column[1279], c.width - 1);
    }
    // moving the projection centre right pans the image by 5.3 % of the offset
    course_index = 0;
    park_sunset = false;
    draw_sky();
    int before = sky_column[640];
    camera.centre_x = 640.0f + 200.0f;
    draw_sky();
    EXPECT_NEAR((float)(before - sky_column[640]), 200.0f * 0.053f * 1983.0f / 1280.0f, 1.5f);
}

TEST(Sky, HazeCacheFollowsTheLighting)
{
    camera = {0.0f, 0.0f, 2.0f, 320.0f, 360.0f, 150.0f};
    terrain_edge(640, 360, 100, 100);
    struct Step { int course; bool sunset; int key; } steps[] = {{2, false, 2}, {2, true, 3}, {2, false, 2}, {1, false, 1}, {0, false, 0}};
    for (const Step& s : steps) {
        course_index = s.course;
        park_sunset = s.sunset;
        draw_sky();
        EXPECT_EQ(sky_key, s.key);
        // a row drawn this frame holds the current backdrop, hazed
        int done = 0;
        for (int r = 0; r < SKY_MAX_ROWS; r++)
            done += sky_row_done[r];
        EXPECT_GT(done, 0);
        EXPECT_LE(done, 100) << "only the rows in use are hazed";
    }
    park_sunset = false;
}

TEST(Sky, SqueezeAboveAndFlatHazeBelowTheImage)
{
    course_index = 0;
    park_sunset = false;
    terrain_edge(640, 360, 360, 360);
    // horizon far down: the top rows read the image's first rows through the squeeze
    camera = {0.0f, 0.0f, 2.0f, 320.0f, 360.0f, 1800.0f};
    sky_key = -1;
    fill_frame(0, 0.0f);
    draw_sky();
    for (int r = 20; r < SKY_MAX_ROWS; r++)
        EXPECT_EQ(sky_row_done[r], 0) << r;
    EXPECT_EQ(sky_row_done[0], 1);
    // horizon far up: rows past the image's bottom in the lower third are the flat haze
    // (column 0 is terrain from the top, so every row takes the per-column path)
    terrain_edge(640, 360, 0, 360);
    camera.centre_y = -900.0f;
    draw_sky();
    EXPECT_EQ(frame_buffer[359 * 640 + 10], 0xFFFBE8D6u);
    EXPECT_EQ(frame_buffer[250 * 640 + 10], 0xFFFBE8D6u);
    EXPECT_EQ(depth_buffer[359 * 640 + 10], 500.0f);
}
