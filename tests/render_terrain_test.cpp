// The terrain pass: column groups, the edges of the field, the rows below the first slice,
// the palettes and their rebuilds, the snow textures and the park's tree shadows.
#include <gtest/gtest.h>

#include "app/assets.h"
#include "render_fixture.h"

static void look_from(float x, float z, float y, float W, float H)
{
    render_width = (int32_t)W;
    render_height = (int32_t)H;
    camera = {x, z, y, 0.5f * W, 0.99f * H, 0.4f * H};
}

TEST(Terrain, ColumnGroupsOfTwoThenThree)
{
    fixture_field(0.0f, 1.5f, 170);
    fixture_plain_snow();
    struct Case { int width, group; } cases[] = {{1479, 2}, {1480, 3}};
    for (const Case& c : cases) {
        look_from(0.3f, 40.0f, 2.0f, (float)c.width, 720.0f);
        render_terrain();
        int groups_differ = 0;
        for (int x = 0; x < c.width; x++) {
            int first = x - x % c.group;
            EXPECT_EQ(column_top[x], column_top[first]) << c.width << " column " << x;
            for (int y = 400; y < 720; y += 40)
                ASSERT_EQ(frame_buffer[y * c.width + x], frame_buffer[y * c.width + first]) << c.width << " " << x;
            if (x > 0 && x % c.group == 0)
                groups_differ += column_top[x] != column_top[x - 1];
        }
        EXPECT_GT(groups_differ, 10) << "neighbouring groups march their own rays";
    }
    // 1479 = 739 pairs and one single column, which is drawn too
    look_from(0.3f, 40.0f, 2.0f, 1479.0f, 720.0f);
    fill_frame(0x12345678u, -1.0f);
    render_terrain();
    EXPECT_NE(frame_buffer[719 * 1479 + 1478], 0x12345678u);
}

TEST(Terrain, RayLeavingTheFieldLeavesTheColumnToTheSky)
{
    // flat ground far below, eye at the field's right edge: the right-hand rays leave at once
    fixture_field(-50.0f, 0.0f, 170);
    fixture_plain_snow();
    look_from(95.9f, 40.0f, 0.0f, 640.0f, 360.0f);
    fill_frame(0x12345678u, -1.0f);
    render_terrain();
    EXPECT_EQ(column_top[639], 360);
    EXPECT_LT(column_top[0], 360);
    EXPECT_EQ(terrain_top_max, 360);
    EXPECT_EQ(frame_buffer[359 * 640 + 639], 0x12345678u);
    draw_sky();
    for (int y = 0; y < 360; y++)
        ASSERT_EQ(depth_buffer[y * 640 + 639], 500.0f) << y;
}

TEST(Terrain, RowsBelowTheFirstSliceStartFromDepthOneAndBrightness200)
{
    // seen from high up, the nearest slice (1.04 m) projects above the bottom of the frame
    fixture_field(0.0f, 0.0f, 100);
    fixture_plain_snow();
    look_from(0.0f, 40.0f, 0.3f, 640.0f, 360.0f);
    camera.centre_y = 40.0f;
    render_terrain();
    float Y = (0.3f - 0.0f) * camera.focal / 1.04f + camera.centre_y;
    ASSERT_LT(Y, 359.0f);
    int j = 359;
    float q = ((float)j + 0.5f - Y) / (360.0f - Y);
    float depth = 1.04f + (1.0f - 1.04f) * q;
    int s = (int)(100.0f + (200.0f - 100.0f) * q);
    EXPECT_FLOAT_EQ(depth_buffer[j * 640 + 300], depth);
    EXPECT_EQ(frame_buffer[j * 640 + 300], terrain_palette[s * PALETTE_DETAIL + PALETTE_NEUTRAL]);
    EXPECT_GT(s, 150);
}

TEST(Terrain, PaletteValuesAndRebuilds)
{
    struct Case { int course; bool sunset; int s, k; uint32_t r, g, b; } cases[] = {
        {0, false, 128, 88, 155, 176, 206}, // GHOST RIDGE, mid brightness, no detail
        {0, false, 0, 0, 20, 55, 122},      // darkest, most negative detail
        {0, false, 255, 159, 255, 255, 255},
        {1, false, 255, 88, 194, 211, 226}, // TIMBER PASS
        {2, true, 0, 100, 98, 119, 156},    // the park at sunset, a little detail
    };
    fixture_field(0.0f, 0.0f, 170);
    fixture_plain_snow();
    look_from(0.0f, 40.0f, 2.0f, 320.0f, 180.0f);
    for (const Case& c : cases) {
        course_index = c.course;
        park_sunset = c.sunset;
        render_terrain();
        EXPECT_EQ(palette_key, c.course == 2 ? 2 + (int)c.sunset : c.course);
        uint32_t p = terrain_palette[c.s * PALETTE_DETAIL + c.k];
        EXPECT_EQ(channel_r(p), c.r) << c.course << " " << c.s << " " << c.k;
        EXPECT_EQ(channel_g(p), c.g) << c.course << " " << c.s << " " << c.k;
        EXPECT_EQ(channel_b(p), c.b) << c.course << " " << c.s << " " << c.k;
        EXPECT_EQ(p >> 24, 0xFFu);
    }
    // fog level 0 is the neutral palette column itself
    EXPECT_EQ(fogged_palette[0 * 256 + 77], terrain_palette[77 * PALETTE_DETAIL + PALETTE_NEUTRAL]);
    EXPECT_EQ(fogged_palette[200 * 256 + 77],
              blend_rgb(terrain_palette[77 * PALETTE_DETAIL + PALETTE_NEUTRAL], 0xFFDFD4E6u, 200));
    park_sunset = false;
    course_index = 0;
}

TEST(Terrain, FogAndSlicesFollowTheCourse)
{
    fixture_field(0.0f, 0.0f, 170);
    fixture_plain_snow();
    look_from(0.0f, 40.0f, 2.0f, 320.0f, 180.0f);
    render_terrain();
    ASSERT_GT(depth_slice_count, 100);
    EXPECT_EQ(depth_slices[0].depth, 1.04f);
    EXPECT_EQ(depth_slices[0].fog, 0);
    const DepthSlice& last = depth_slices[depth_slice_count - 1];
    EXPECT_LT(last.depth, 239.0f);
    EXPECT_EQ(last.fog, (int)(256.0f * std::fmin((last.depth - 23.0f) * 0.0049f, 0.95f)));
    // near the finish the march stops 262 m past it
    camera.cam_z = (float)course.length + 100.0f;
    render_terrain();
    EXPECT_LT(depth_slices[depth_slice_count - 1].depth, 162.0f);
    camera.cam_z = (float)course.length + 262.0f;
    render_terrain();
    EXPECT_EQ(depth_slice_count, 0);
    EXPECT_EQ(terrain_top_min, 180);
}

TEST(SnowTextures, ValuesAtChosenIndices)
{
    uint8_t* a = asset_block(3);
    for (int r = 0; r < 1024; r++)
        for (int c = 0; c < 1024; c++)
            a[(r * 1024 + c) * 4] = (uint8_t)(202 + (r * 7 + c * 3) % 41);
    auto A = [&](int r, int c) { return (float)a[(r * 1024 + c) * 4] - 222.0f; };
    build_snow_textures();
    EXPECT_TRUE(snow_textures_ready);
    struct Cell { int r, c; } cells[] = {{0, 0}, {0, 1000}, {513, 7}, {1023, 1023}};
    for (const Cell& e : cells) {
        EXPECT_EQ(snow_grain[e.r * 1024 + e.c], (int8_t)(0.5f * A(e.r, e.c))) << e.r << " " << e.c;
        // the second read is sheared and wraps: row 0, column 1000 reads row -500 = 524
        int r2 = ((2 * e.r - e.c / 2) % 1024 + 1024) % 1024, c2 = (e.r / 2 + 2 * e.c) % 1024;
        EXPECT_EQ(snow_texture[e.r * 1024 + e.c], (int8_t)(0.47f * A(e.r, e.c) + 0.56f * A(r2, c2))) << e.r << " " << e.c;
    }
    int lo = 0, hi = 0;
    for (int i = 0; i < 1024 * 2048; i++) {
        lo = std::min(lo, (int)groomed_texture[i]);
        hi = std::max(hi, (int)groomed_texture[i]);
    }
    EXPECT_GE(lo, -112);
    EXPECT_LE(hi, 86);
    // mip 1 averages 4 columns by 2 rows; mip 2 averages 2 columns by 4 rows of mip 1
    int s = 0;
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 4; x++)
            s += groomed_texture[(2 * 100 + y) * 2048 + 4 * 37 + x];
    EXPECT_EQ(groomed_mip1[100 * 512 + 37], s / 8);
    s = 0;
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 2; x++)
            s += groomed_mip1[(4 * 21 + y) * 512 + 2 * 200 + x];
    EXPECT_EQ(groomed_mip2[21 * 256 + 200], s / 8);
    snow_textures_ready = false; // later tests rebuild from whatever block 3 holds
}

TEST(TreeShadows, BuiltOnlyInTheParkAndRebuiltWithTheSunset)
{
    fixture_field(0.0f, 0.0f, 170);
    // an opaque tree image in level 2 of every variant
    for (int v = 0; v < TREE_VARIANTS; v++)
        for (int y = 0; y < TREE_L2_HEIGHT; y++)
            for (int x = 0; x < TREE_L2_WIDTH; x++)
                tree_level2[y * TREE_VARIANTS * TREE_L2_WIDTH + v * TREE_L2_WIDTH + x] = 0xFF204020u;
    sprite_levels_ready = true;
    objects[0] = {OBJ_TREE, 0.0f, 100.0f, 10.0f, 4.0f, 0.0f, 0.5f, 1};
    object_count = 1;
    tree_shadow_key = 0xFF;
    course_index = 0;
    build_tree_shadow_map();
    EXPECT_EQ(tree_shadow_key, 0xFF) << "not built on the mountains";
    course_index = 2;
    park_sunset = false;
    build_tree_shadow_map();
    EXPECT_EQ(tree_shadow_key, 0);
    // the shadow lies towards -x of the tree and is flagged in its tile
    int row = (int)(8.0f * 99.0f + 256.0f), col = (int)(4.0f * -3.0f + 128.0f);
    EXPECT_GT(tree_shadow_map[row * TREE_SHADOW_COLUMNS + col], 0);
    EXPECT_EQ(tree_shadow_tiles[(row >> 4) * TREE_SHADOW_TILE_COLUMNS + (col >> 4)], 1);
    EXPECT_EQ(tree_shadow_map[row * TREE_SHADOW_COLUMNS + (int)(4.0f * 3.0f + 128.0f)], 0);
    EXPECT_LE(tree_shadow_map[row * TREE_SHADOW_COLUMNS + col], (int)(255 * 0.41f));
    float point[3] = {-3.0f, 99.0f, 0.0f};
    EXPECT_LT(terrain_light(point), 170.0f / 255.0f);
    // a mountain in between leaves the map alone
    course_index = 1;
    build_tree_shadow_map();
    EXPECT_EQ(tree_shadow_key, 0);
    course_index = 2;
    park_sunset = true;
    build_tree_shadow_map();
    EXPECT_EQ(tree_shadow_key, 1);
    EXPECT_LE(tree_shadow_map[row * TREE_SHADOW_COLUMNS + col], (int)(255 * 0.36f));
    park_sunset = false;
    course_index = 0;
    object_count = 0;
    sprite_levels_ready = false;
}

TEST(Terrain, NearRowsComeInPairsUnlessPaintedOrSmall)
{
    // shade varying along z, so that every evaluated row has a colour of its own
    fixture_field(0.0f, 0.0f, 170);
    for (int r = 0; r < GRID_ROWS; r++)
        for (int c = 0; c < GRID_COLUMNS; c++)
            shade_grid[r * GRID_COLUMNS + c] = (uint8_t)(60 + (r * 37) % 190);
    fixture_plain_snow();
    for (uint32_t i = 0; i < 1024 * 1024; i++) // fine grain: a texel of its own every few mm
        snow_grain[i] = (int8_t)((int)((i * 2654435761u) >> 25) - 64);
    struct Case { int height; uint8_t paint; bool pairs; } cases[] = {{720, 0, true}, {720, 150, false}, {359, 0, false}};
    for (const Case& c : cases) {
        for (int i = 0; i < GRID_CELLS; i++)
            paint_grid[i] = c.paint;
        look_from(0.0f, 40.0f, 1.5f, 640.0f, (float)c.height);
        render_terrain();
        // rows 3 to 4 m away, where the depth grows by less than 0.042 m a row
        int H = c.height, x = 320, equal = 0, rows = 0;
        for (int y = H - 1; y > 0; y--) {
            float r = depth_buffer[y * 640 + x];
            if (r < 3.0f || r > 4.0f)
                continue;
            rows++;
            equal += frame_buffer[y * 640 + x] == frame_buffer[(y - 1) * 640 + x];
        }
        ASSERT_GT(rows, 10);
        equal = equal * 40 / rows;
        // doubled rows repeat every other row; rows of their own rarely match a neighbour
        if (c.pairs)
            EXPECT_GE(equal, 18) << c.height << " " << (int)c.paint;
        else
            EXPECT_LE(equal, 8) << c.height << " " << (int)c.paint;
        // depth still grows row by row up the screen
        EXPECT_LT(depth_buffer[(H - 1) * 640 + x], depth_buffer[(H - 2) * 640 + x]);
    }
    std::memset(paint_grid, 0, sizeof(paint_grid));
    std::memset(snow_grain, 0, sizeof(snow_grain));
}

TEST(Terrain, InputsThatAreNotNumbersStayInsideTheTables)
{
    // a broken camera draws no terrain rather than reading far outside the grids
    fixture_field(0.0f, 1.5f, 170);
    fixture_plain_snow();
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case { const char* what; float cam_x, cam_y, focal, centre_x; bool sky; } cases[] = {
        {"cam_x NaN", nan, 2.0f, 713.0f, 320.0f, true},
        {"cam_x inf", inf, 2.0f, 713.0f, 320.0f, true},
        {"focal NaN", 0.3f, 2.0f, nan, 320.0f, true},
        {"centre_x NaN", 0.3f, 2.0f, 713.0f, nan, true},
        {"cam_y NaN", 0.3f, nan, 713.0f, 320.0f, false},
        {"cam_y 1e30 above the snow", 0.3f, 1e30f, 713.0f, 320.0f, true},
        {"cam_y 1e30 below the snow", 0.3f, -1e30f, 713.0f, 320.0f, false},
    };
    for (const Case& c : cases) {
        look_from(0.0f, 40.0f, 2.0f, 640.0f, 360.0f);
        camera.cam_x = c.cam_x;
        camera.cam_y = c.cam_y;
        camera.focal = c.focal;
        camera.centre_x = c.centre_x;
        render_terrain();
        for (int x = 0; x < 640; x++) {
            ASSERT_GE(column_top[x], 0) << c.what;
            ASSERT_LE(column_top[x], 360) << c.what;
            if (c.sky) {
                ASSERT_EQ(column_top[x], 360) << c.what << " column " << x;
            }
        }
    }
    // trees whose sizes or ground height are not numbers cast no shadow (the sanitizer build
    // also catches a read outside the sprite)
    for (int v = 0; v < TREE_VARIANTS; v++)
        for (int y = 0; y < TREE_L2_HEIGHT; y++)
            for (int x = 0; x < TREE_L2_WIDTH; x++)
                tree_level2[y * TREE_VARIANTS * TREE_L2_WIDTH + v * TREE_L2_WIDTH + x] = 0xFF204020u;
    sprite_levels_ready = true;
    objects[0] = {OBJ_TREE, 0.0f, 100.0f, 10.0f, 4.0f, nan, 0.5f, 1};
    objects[1] = {OBJ_TREE, 5.0f, 200.0f, nan, nan, 0.0f, 0.5f, 1};
    object_count = 2;
    course_index = 2;
    park_sunset = false;
    tree_shadow_key = 0xFF;
    build_tree_shadow_map();
    for (int i = 0; i < TREE_SHADOW_ROWS * TREE_SHADOW_COLUMNS; i++)
        ASSERT_EQ(tree_shadow_map[i], 0) << i;
    course_index = 0;
    object_count = 0;
    sprite_levels_ready = false;
    tree_shadow_key = 0xFF;
}
