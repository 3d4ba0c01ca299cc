// Scenery: the line primitive, object limits, mirroring and the finish arch, sprite levels
// and fades, the reduced tree levels, the chairlift's reach and the rails' side face.
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include "app/assets.h"
#include "render_fixture.h"
#include "world/course.h"

// 320 x 180 frame of one colour at depth 500, eye at the origin 2 m up, focal 100.
static void blank_view()
{
    render_width = 320;
    render_height = 180;
    camera = {0.0f, 0.0f, 2.0f, 160.0f, 100.0f, 90.0f};
    fill_frame(0xFF000000u, 500.0f);
}

static int changed_pixels()
{
    int n = 0;
    for (int i = 0; i < render_width * render_height; i++)
        n += frame_buffer[i] != 0xFF000000u;
    return n;
}

TEST(Line3d, DepthLimitsHazeAndDepthWrite)
{
    blank_view();
    struct Case { float z0, z1; bool drawn; } cases[] = {
        {0.54f, 5.0f, false}, {5.0f, 0.54f, false}, {218.5f, 219.0f, false}, {0.56f, 5.0f, true}, {218.0f, 230.0f, true}};
    for (const Case& c : cases) {
        fill_frame(0xFF000000u, 500.0f);
        draw_line3d(0xFFFFFFFFu, 0.0f, 2.0f, c.z0, 0.0f, 2.0f, c.z1, 0.3f);
        EXPECT_EQ(changed_pixels() > 0, c.drawn) << c.z0 << " " << c.z1;
    }
    // a thick near post: solid in its middle, nearer depth written, haze-free within 9 m
    fill_frame(0xFF000000u, 500.0f);
    draw_line3d(0xFF0000FFu, 0.0f, 0.0f, 5.0f, 0.0f, 4.0f, 5.0f, 0.2f);
    EXPECT_EQ(frame_buffer[90 * 320 + 160], blend_rgb(0xFF000000u, 0xFF0000FFu, 255)); // full cover is 255/256
    EXPECT_NEAR(depth_buffer[90 * 320 + 160], 5.0f, 1e-4f);
    // hidden behind something nearer
    fill_frame(0xFF000000u, 4.0f);
    draw_line3d(0xFF0000FFu, 0.0f, 0.0f, 5.0f, 0.0f, 4.0f, 5.0f, 0.2f);
    EXPECT_EQ(changed_pixels(), 0);
}

TEST(Objects, NearAndFarLimits)
{
    fixture_field(0.0f, 0.0f, 170);
    struct Case { float z; bool drawn; } cases[] = {{0.32f, false}, {0.5f, true}, {150.0f, true}, {225.5f, false}};
    for (const Case& c : cases) {
        blank_view();
        SceneObject pole = {OBJ_POLE, 0.0f, c.z, 1.8f, 0.05f * c.z, 0.0f, 0.0f, 1};
        draw_object(pole);
        EXPECT_EQ(changed_pixels() > 0, c.drawn) << c.z;
    }
    blank_view();
    SceneObject tower = {OBJ_LIFT_TOWER, 0.0f, 10.0f, 13.0f, 1.0f, 0.0f, 0.0f, 0};
    draw_object(tower);
    EXPECT_EQ(changed_pixels(), 0);
}

TEST(Objects, LeftSideFlagsAreMirroredAndTheArchIsOnlyItsBanner)
{
    fixture_field(0.0f, 0.0f, 170);
    // at depth 10 a 2 m wide flag covers exactly 20 pixels from column 150
    uint32_t right[180][24], left[180][24];
    for (int tag : {1, -1}) {
        blank_view();
        SceneObject flag = {OBJ_JUMP_FLAG, 0.0f, 10.0f, 2.0f, 2.0f, 1.0f, 0.0f, tag};
        draw_object(flag);
        for (int y = 0; y < 180; y++)
            for (int x = 0; x < 24; x++)
                (tag > 0 ? right : left)[y][x] = frame_buffer[y * 320 + 148 + x];
    }
    int compared = 0;
    for (int y = 0; y < 180; y++)
        for (int x = 150; x <= 170; x++) {
            EXPECT_EQ(right[y][x - 148], left[y][170 - x + 150 - 148]) << x << " " << y;
            compared += right[y][x - 148] != 0xFF000000u;
        }
    EXPECT_GT(compared, 100);

    blank_view();
    SceneObject arch = {OBJ_FINISH, 0.0f, 10.0f, 5.0f, 12.0f, 0.0f, 0.0f, 0};
    draw_object(arch);
    // 5 m tall at depth 10 = 50 rows above the ground row 110; only the top 14 % is drawn
    int lowest = -1;
    for (int y = 0; y < 180; y++)
        if (frame_buffer[y * 320 + 160] != 0xFF000000u)
            lowest = y;
    EXPECT_GE(lowest, 60);
    EXPECT_LE(lowest, 60 + 8);
}

TEST(Sprites, LevelThresholdsAndFades)
{
    struct Level { float f; int level; } levels[] = {{228.0f, 0}, {227.9f, 1}, {55.0f, 1}, {54.9f, 2}, {1.0f, 2}};
    for (const Level& l : levels)
        EXPECT_EQ(tree_level(l.f), l.level) << l.f;
    struct Fade { float d; uint32_t lo, hi; } fades[] = {
        {225.0f, 0, 0}, {224.0f, 6, 7}, {206.0f, 127, 128}, {187.0f, 256, 256}, {4.2f, 256, 256},
        {2.5f, 128, 128}, {0.8f, 0, 0}};
    for (const Fade& f : fades) {
        EXPECT_GE(sprite_fade(f.d), f.lo) << f.d;
        EXPECT_LE(sprite_fade(f.d), f.hi) << f.d;
    }
}

TEST(Sprites, LevelsAverageByAlphaAndKeepRowExtents)
{
    uint32_t* atlas = (uint32_t*)asset_block(1);
    const int stride = TREE_VARIANTS * TREE_L0_WIDTH;
    std::memset(atlas, 0, (size_t)stride * TREE_L0_HEIGHT * 4);
    // variant 1, level-1 texel (row 10, column 5): half its 16 texels opaque red, half clear green
    for (int dy = 0; dy < 4; dy++)
        for (int dx = 0; dx < 4; dx++)
            atlas[(40 + dy) * stride + 512 + 20 + dx] = dx < 2 ? 0xFF0000FFu : 0x0000FF00u;
    build_sprite_levels();
    EXPECT_TRUE(sprite_levels_ready);
    uint32_t p = tree_level1[10 * TREE_VARIANTS * TREE_L1_WIDTH + TREE_L1_WIDTH + 5];
    EXPECT_EQ(p >> 24, (8u * 255u + 8u) >> 4);
    EXPECT_EQ(channel_r(p), 255u);
    EXPECT_EQ(channel_g(p), 0u);
    // level 0 rows: the two opaque columns; empty rows read 512, 512
    EXPECT_EQ(tree_row_first[0][1][40], 20);
    EXPECT_EQ(tree_row_end[0][1][40], 22);
    EXPECT_EQ(tree_row_first[0][1][39], 512);
    EXPECT_EQ(tree_row_end[0][1][39], 512);
    EXPECT_EQ(tree_row_first[1][1][10], 5);
    EXPECT_EQ(tree_row_end[1][1][10], 6);
    EXPECT_EQ(tree_row_first[1][0][10], TREE_L1_WIDTH);
    EXPECT_EQ(tree_row_end[1][0][10], 0);
    // in level 2 that texel is one of 16: alpha too faint to count for the extents
    EXPECT_GE(tree_row_first[2][1][2], tree_row_end[2][1][2]);
    sprite_levels_ready = false;
}

TEST(Lift, TowersBeyond218MetresAreSkipped)
{
    fixture_field(0.0f, 0.0f, 170);
    course_index = 2;
    course = mountains[2];
    struct Case { float cam_z; bool drawn; } cases[] = {
        {-40.0f - 218.5f, false}, // the first tower (z = -40) lies 218.5 m ahead
        {-40.0f - 217.5f, true},
        {400.0f, true},
    };
    for (const Case& c : cases) {
        blank_view();
        camera.cam_x = 17.0f;
        camera.cam_z = c.cam_z;
        draw_lift(3.0f);
        EXPECT_EQ(changed_pixels() > 0, c.drawn) << c.cam_z;
    }
    // the chairs move: another time gives another picture
    blank_view();
    camera.cam_x = 17.0f;
    camera.cam_z = 20.0f;
    draw_lift(3.0f);
    uint64_t a = frame_hash();
    blank_view();
    camera.cam_x = 17.0f;
    camera.cam_z = 20.0f;
    draw_lift(4.0f);
    EXPECT_NE(frame_hash(), a);
    course_index = 0;
    course = mountains[0];
}

TEST(Rails, SideFaceOnlyWhenSeenFromTheSide)
{
    fixture_field(0.0f, 0.0f, 170);
    rails[0] = {10.0f, 0.0f, 8.0f, 0.0f, 0.0f};
    rail_count = 1;
    const uint32_t orange = 0xFF1746D9u; // the side face's painted band
    struct Case { float cam_x; bool side; } cases[] = {{0.0f, false}, {0.207f, false}, {0.8f, true}, {-0.8f, true}};
    for (const Case& c : cases) {
        blank_view();
        render_width = 640;
        render_height = 360;
        camera = {c.cam_x, 0.0f, 2.0f, 320.0f, 400.0f, 120.0f};
        draw_rails();
        int band = 0, drawn = changed_pixels();
        for (int i = 0; i < 640 * 360; i++)
            band += frame_buffer[i] == orange;
        EXPECT_GT(drawn, 0) << c.cam_x;
        EXPECT_EQ(band > 0, c.side) << c.cam_x;
    }
    // beyond 139 m nothing
    blank_view();
    rails[0].z = 139.5f;
    draw_rails();
    EXPECT_EQ(changed_pixels(), 0);
    rail_count = 0;
}

// The baked file's sprites, read from the asset directory.
static bool load_baked()
{
    char here[4096] = {0};
    bool ok = getcwd(here, sizeof(here)) != nullptr && chdir(QUELV_ASSET_DIR) == 0 && load_assets();
    return chdir(here) == 0 && ok;
}

static void patterned_view()
{
    blank_view();
    for (int i = 0; i < 320 * 180; i++) {
        frame_buffer[i] = 0xFF000000u | ((uint32_t)i * 2654435761u) >> 8;
        // scattered near pixels and a band at 7 m that cuts the nearer sprites
        depth_buffer[i] = i % 7 == 0 ? 1.5f : ((i / 320) % 40 < 6 ? 7.0f : 500.0f);
    }
}

// Sprites and lines over a patterned frame: sprites of every level, in both fades, tinted and
// not, mirrored, cut by either screen edge and by nearer pixels; lines across the right edge.
// The hashes lock the bytes of the per-pixel rules, whatever the rasteriser's grouping.
TEST(ScenerySpans, SpritesAndLinesKeepTheirBytes)
{
    ASSERT_TRUE(load_baked());
    sprite_levels_ready = false;
    fixture_field(0.0f, 0.0f, 170);
    struct Case {
        int course;
        bool sunset;
        SceneObject o;
        uint64_t hash;
    } cases[] = {
        {0, false, {OBJ_TREE, 0.0f, 200.0f, 60.0f, 40.0f, 0.0f, 0.0f, 0}, 0x6283735893233067ull}, // level 2, far
        {1, false, {OBJ_TREE, 15.0f, 10.0f, 16.0f, 8.0f, -1.0f, 0.0f, 1}, 0xd734f92ef4aeb255ull}, // level 1, right edge
        {2, true, {OBJ_TREE, -5.5f, 3.0f, 14.0f, 7.0f, -1.0f, 0.0f, 2}, 0xf9d3056e5a8324dbull}, // level 0, near, left
        {2, false, {OBJ_TREE, 1.0f, 6.0f, 20.0f, 14.0f, -3.0f, 0.0f, 1}, 0x513b60d6ceaced8eull}, // level 0, full fade
        {2, false, {OBJ_ROCK, 9.5f, 6.0f, 1.5f, 3.0f, 1.0f, 0.0f, 1}, 0xce1224d3e4d9c209ull}, // mirrored, edge
        {1, false, {OBJ_ROCK, -2.0f, 30.0f, 4.0f, 8.0f, 0.0f, 0.0f, 0}, 0x82b8ceb5ecbd366ull}, // tinted rock
        {2, true, {OBJ_ROCK, 3.0f, 212.0f, 40.0f, 90.0f, 0.0f, 0.0f, 1}, 0xeb7d35c1047a5c12ull}, // far, sunset
    };
    patterned_view();
    const uint64_t untouched = frame_hash();
    for (const Case& c : cases) {
        patterned_view();
        course_index = c.course;
        park_sunset = c.sunset;
        draw_object(c.o);
        EXPECT_NE(frame_hash(), untouched) << c.o.kind << " at " << c.o.x << ", " << c.o.z;
        EXPECT_EQ(frame_hash(), c.hash) << c.o.kind << " at " << c.o.x << ", " << c.o.z;
    }
    patterned_view();
    draw_line3d(0xFF1746D9u, -3.0f, 0.0f, 4.0f, 11.0f, 3.0f, 6.0f, 0.3f);  // thick, across the right edge
    draw_line3d(0xFF3B3033u, -8.0f, 4.0f, 20.0f, 8.0f, 1.0f, 90.0f, 0.02f); // thin and fading
    draw_line3d(0xFFFFFFFFu, 1.0f, 0.5f, 2.0f, 1.0f, 0.5f, 2.0f, 0.1f);    // a single point
    EXPECT_EQ(frame_hash(), 0xc842b06c3da4d3fbull);
    course_index = 0;
    park_sunset = false;
}

// Level 0 and the rock take their tinted texels from copies made a row at a time: each change
// of tint must remake the rows it reads, back and forth, to the bytes of tinting every pixel.
TEST(ScenerySpans, TintedRowsFollowTheTint)
{
    ASSERT_TRUE(load_baked());
    fixture_field(0.0f, 0.0f, 170);
    const SceneObject tree = {OBJ_TREE, 1.0f, 6.0f, 20.0f, 14.0f, -3.0f, 0.0f, 1}; // level 0
    const SceneObject rock = {OBJ_ROCK, -2.0f, 8.0f, 4.0f, 8.0f, 0.0f, 0.0f, 1};
    struct Case { int course; bool sunset; uint64_t tree_hash, rock_hash; } cases[] = {
        {1, false, 0x59d738062508daeaull, 0x6f433b72eace8be5ull},
        {2, true, 0x6af1b7eb1c7b1f45ull, 0xf607dfbd7624fc69ull},
        {1, false, 0x59d738062508daeaull, 0x6f433b72eace8be5ull},
        {2, false, 0x513b60d6ceaced8eull, 0x2fe159c833c991d7ull}, // no tint
    };
    for (const Case& c : cases) {
        course_index = c.course;
        park_sunset = c.sunset;
        patterned_view();
        draw_object(tree);
        EXPECT_EQ(frame_hash(), c.tree_hash) << c.course << " " << c.sunset;
        patterned_view();
        draw_object(rock);
        EXPECT_EQ(frame_hash(), c.rock_hash) << c.course << " " << c.sunset;
    }
    course_index = 0;
    park_sunset = false;
}

// The whole table drawn in bands of rows gives the bytes of drawing it object by object:
// sprites of every level and both fades cut by band edges, overlapping one another, a rock,
// a pole and a flag, tinted and not, at a quality size and at an odd one.
TEST(ScenerySpans, TheObjectPassInBandsKeepsEveryObjectsBytes)
{
    ASSERT_TRUE(load_baked());
    sprite_levels_ready = false;
    fixture_field(0.0f, 0.0f, 170);
    const SceneObject table[] = {
        // far first, as the course builders sort them
        {OBJ_TREE, -9.0f, 205.0f, 30.0f, 12.0f, -1.0f, 0.0f, 0}, // fading in
        {OBJ_TREE, 4.0f, 80.0f, 16.0f, 7.0f, -1.0f, 0.0f, 1},    // level 2
        {OBJ_TREE, -3.0f, 30.0f, 16.0f, 7.0f, -1.0f, 0.0f, 2},   // level 1
        {OBJ_JUMP_FLAG, 1.5f, 25.0f, 2.0f, 2.0f, 0.0f, 0.0f, -1},
        {OBJ_ROCK, 2.0f, 20.0f, 3.0f, 6.0f, -0.5f, 0.0f, 1},
        {OBJ_POLE, -1.0f, 15.0f, 1.8f, 0.1f, 0.0f, 0.0f, 1},
        {OBJ_TREE, 1.0f, 12.0f, 18.0f, 8.0f, -1.0f, 0.0f, 0},    // level 0, over the rest
        {OBJ_TREE, -2.5f, 6.0f, 14.0f, 6.0f, -1.0f, 0.0f, 1},    // level 0, off the top
        {OBJ_TREE, 0.5f, 2.0f, 12.0f, 5.0f, -1.0f, 0.0f, 2},     // fading out near the eye
    };
    const int n = (int)(sizeof(table) / sizeof(table[0]));
    struct Case { int width, height, course; bool sunset; } cases[] = {
        {1280, 720, 1, false}, {333, 187, 2, true}, {960, 540, 0, false}};
    for (const Case& c : cases) {
        render_width = c.width;
        render_height = c.height;
        camera = {0.0f, 0.0f, 2.0f, 0.5f * (float)c.width, 0.3f * (float)c.width, 0.5f * (float)c.height};
        course_index = c.course;
        park_sunset = c.sunset;
        for (int i = 0; i < n; i++)
            objects[i] = table[i];
        object_count = n;
        uint64_t hashes[3];
        for (int pass = 0; pass < 3; pass++) {
            for (int i = 0; i < c.width * c.height; i++) {
                frame_buffer[i] = 0xFF000000u | ((uint32_t)i * 2654435761u) >> 8;
                depth_buffer[i] = i % 11 == 0 ? 1.5f : ((i / c.width) % 50 < 7 ? 9.0f : 500.0f);
            }
            if (pass == 1)
                for (int i = 0; i < n; i++)
                    draw_object(objects[i]);
            if (pass == 2)
                draw_objects();
            hashes[pass] = frame_hash();
        }
        EXPECT_NE(hashes[1], hashes[0]) << c.width << "x" << c.height;
        EXPECT_EQ(hashes[2], hashes[1]) << c.width << "x" << c.height;
    }
    object_count = 0;
    course_index = 0;
    park_sunset = false;
}

// Where trees crowd, the pass leaves out what a nearer tree at full fade will cover with its
// fully opaque texels; the bytes must stay those of drawing every object whole, in order. A
// fixture of big trees over the whole frame, with farther trees of each level partly behind
// them, a rock whose looser depth test lets it show through in front of them, a tree fading
// out near the eye that must not hide anything, and a pole; then the real courses' forests.
TEST(ScenerySpans, CrowdedBandsKeepTheBytesOfDrawingEveryObjectWhole)
{
    ASSERT_TRUE(load_baked());
    sprite_levels_ready = false;
    fixture_field(0.0f, 0.0f, 170);
    const SceneObject table[] = {
        {OBJ_TREE, 6.0f, 60.0f, 30.0f, 12.0f, -1.0f, 0.0f, 0}, // level 2
        {OBJ_TREE, -4.0f, 30.0f, 20.0f, 9.0f, -1.0f, 0.0f, 1}, // level 1
        {OBJ_ROCK, 11.0f, 9.5f, 3.0f, 10.0f, -1.0f, 0.0f, 0},   // sinks 3.1 m into what lies before it,
        {OBJ_TREE, 11.0f, 8.0f, 18.0f, 12.0f, -1.0f, 0.0f, 1},  // so it shows on the 7 m band, this tree not
        {OBJ_TREE, -3.0f, 7.0f, 18.0f, 16.0f, -1.0f, 0.0f, 2}, // level 0 from here on
        {OBJ_POLE, 0.5f, 6.5f, 1.8f, 0.1f, 0.0f, 0.0f, 1},
        {OBJ_TREE, 4.0f, 6.0f, 18.0f, 16.0f, -1.0f, 0.0f, 1},
        {OBJ_TREE, -1.0f, 5.0f, 20.0f, 16.0f, -1.0f, 0.0f, 0},
        {OBJ_TREE, 2.0f, 3.0f, 10.0f, 6.0f, -1.0f, 0.0f, 2},   // fading out: hides nothing whole
    };
    const int n = (int)(sizeof(table) / sizeof(table[0]));
    for (int course = 0; course < 3; course++) {
        course_index = course;
        for (int i = 0; i < n; i++)
            objects[i] = table[i];
        object_count = n;
        uint64_t hashes[2];
        for (int pass = 0; pass < 2; pass++) {
            patterned_view();
            if (pass == 0)
                for (int i = 0; i < n; i++)
                    draw_object(objects[i]);
            else
                draw_objects();
            hashes[pass] = frame_hash();
        }
        EXPECT_EQ(hashes[1], hashes[0]) << course;
    }
    object_count = 0;
    course_index = 0;

    // the courses as built, each view's terrain and sky drawn first
    struct View { int course; float dx, z; int w, h; } views[] = {
        {1, 0.0f, 700.0f, 1280, 720}, {1, 8.0f, 880.0f, 960, 540}, {0, 14.0f, 420.0f, 1280, 720},
        {0, -10.0f, 300.0f, 640, 360}, {2, 2.0f, 30.0f, 1280, 720}};
    static uint32_t colours[1280 * 720];
    static float depths[1280 * 720];
    for (const View& v : views) {
        generate_course(v.course);
        rider = fixture_rider(course_centre_x(v.z) + v.dx, v.z);
        replay_count = 0;
        compose_scene(v.w, v.h, 0, 0); // the camera
        render_terrain();
        draw_sky();
        const int pixels = v.w * v.h;
        std::copy(frame_buffer, frame_buffer + pixels, colours);
        std::copy(depth_buffer, depth_buffer + pixels, depths);
        for (int i = 0; i < object_count; i++)
            draw_object(objects[i]);
        const uint64_t whole = frame_hash();
        std::copy(colours, colours + pixels, frame_buffer);
        std::copy(depths, depths + pixels, depth_buffer);
        draw_objects();
        EXPECT_EQ(frame_hash(), whole) << v.course << " at " << v.z;
    }
}
