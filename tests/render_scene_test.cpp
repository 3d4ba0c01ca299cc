// The follow camera's framing, the size clamp, the falling snow and the glow disc.
#include <gtest/gtest.h>

#include <cstring>

#include "render/effects.h"
#include "render_fixture.h"

TEST(Camera, RestFramingBehindAndBesideTheRider)
{
    fixture_field(0.0f, 0.0f, 200);
    RiderState r = fixture_rider(1.0f, 100.0f);
    place_camera(r, 0, 1280.0f, 720.0f);
    float dist = 2.54f + 0.61f * (1.0f - smoothstep(5.8f / 7.0f));
    EXPECT_NEAR(camera.cam_z, 100.0f - dist, 1e-4f);
    EXPECT_NEAR(dist, 2.59f, 0.01f);
    EXPECT_NEAR(camera.cam_x, 1.0f + 0.91f, 1e-5f);
    EXPECT_NEAR(camera.cam_y, 1.46f, 1e-5f);
    EXPECT_NEAR(camera.focal, (1.021f - 0.0054f * 5.8f) * 720.0f, 1e-3f);
    // the board centre lands left of the middle and 80 % down
    float d = r.pos_z - camera.cam_z;
    EXPECT_NEAR(project_x(r.pos_x, d), (0.5f - 0.91f * 0.089f) * 1280.0f, 0.01f);
    EXPECT_NEAR(project_y(r.pos_y, d), 0.806f * 720.0f, 0.01f);
}

TEST(Camera, ModesAndNarrowFrames)
{
    fixture_field(0.0f, 0.0f, 200);
    RiderState r = fixture_rider(0.0f, 100.0f);
    struct Case { int mode; float w, h, dist, height, lat; } cases[] = {
        {2, 1280, 720, 6.55f, 4.7f, -1.48f},                                  // the distant view
        {1, 1280, 720, 2.39f + 0.61f * (1.0f - smoothstep(5.8f / 7.0f)), 1.26f, -1.21f}, // other side
    };
    for (const Case& c : cases) {
        place_camera(r, c.mode, c.w, c.h);
        EXPECT_NEAR(camera.cam_z, 100.0f - c.dist, 1e-4f) << c.mode;
        EXPECT_NEAR(camera.cam_y, c.height, 1e-5f) << c.mode;
        EXPECT_NEAR(camera.cam_x, c.lat, 1e-5f) << c.mode;
    }
    // a frame narrower than 1.1 : 1 gets a wider view
    place_camera(r, 0, 700.0f, 700.0f);
    EXPECT_NEAR(camera.focal, 0.83f * (1.021f - 0.0054f * 5.8f) * 700.0f, 1e-3f);
}

TEST(Camera, EyeStaysAboveTheSnowBehind)
{
    // a wall rises behind the rider: the eye climbs to 0.53 m over it
    fixture_field(0.0f, 0.0f, 200);
    for (int r = 0; r < 2 * 95 + 68; r++)
        for (int c = 0; c < GRID_COLUMNS; c++)
            height_grid[r * GRID_COLUMNS + c] = 5.0f;
    RiderState rd = fixture_rider(0.0f, 97.0f);
    place_camera(rd, 0, 1280.0f, 720.0f);
    EXPECT_NEAR(camera.cam_y, terrain_height(camera.cam_x, camera.cam_z) + 0.53f, 1e-5f);
}

TEST(Camera, AirWeightsAreZeroAtTakeOff)
{
    // in the first instant of an air the framing equals the framing on snow but for the swing terms
    fixture_field(0.0f, 0.0f, 200);
    RiderState r = fixture_rider(0.0f, 100.0f);
    place_camera(r, 0, 1280.0f, 720.0f);
    Camera snow = camera;
    r.air_time = 1e-6f;
    r.flight_time = 1.0f;
    r.time_to_land = 1.0f;
    place_camera(r, 0, 1280.0f, 720.0f);
    EXPECT_NEAR(camera.cam_x, snow.cam_x, 1e-4f);
    EXPECT_NEAR(camera.cam_z, snow.cam_z, 1e-4f);
    EXPECT_NEAR(camera.centre_y, snow.centre_y, 1e-2f);
}

TEST(ComposeScene, ClampsTheSizeAndRepeatsItself)
{
    fixture_field(0.0f, 0.4f, 180);
    fixture_plain_snow();
    rider = fixture_rider(0.0f, 60.0f);
    replay_count = 0;
    struct Case { int w, h, ew, eh; } cases[] = {{2560, 1440, 1920, 1080}, {200, 100, 320, 180}, {640, 360, 640, 360}};
    for (const Case& c : cases) {
        compose_scene(c.w, c.h, 0, 0);
        EXPECT_EQ(render_width, c.ew);
        EXPECT_EQ(render_height, c.eh);
        uint64_t first = frame_hash();
        compose_scene(c.w, c.h, 0, 0);
        EXPECT_EQ(frame_hash(), first);
    }
}

TEST(ComposeScene, FallingSnowOnlyOnTimberPass)
{
    fixture_field(0.0f, 0.4f, 180);
    fixture_plain_snow();
    rider = fixture_rider(0.0f, 60.0f);
    replay_count = 0;
    struct Case { int course; bool moves; } cases[] = {{0, false}, {1, true}};
    for (const Case& c : cases) {
        course_index = c.course;
        rider.run_time = 3.0f;
        compose_scene(640, 360, 0, 0);
        uint64_t a = frame_hash();
        uint32_t seed = rng_state;
        rider.run_time = 3.5f;
        compose_scene(640, 360, 0, 0);
        EXPECT_EQ(rng_state, seed) << "the flakes leave the generator as they found it";
        EXPECT_EQ(frame_hash() != a, c.moves) << c.course;
    }
}

TEST(GlowDisc, BrightensInsideAndClips)
{
    render_width = 320;
    render_height = 180;
    fill_frame(0xFF000000u, 500.0f);
    glow_disc(10.0f, 10.0f, 3.0f, 2.0f, 167.0f);
    EXPECT_EQ(frame_buffer[10 * 320 + 10], blend_rgb(0xFF000000u, 0xFFFFFFu, 167));
    EXPECT_EQ(frame_buffer[10 * 320 + 13], 0xFF000000u); // on the rim v = 0
    EXPECT_EQ(frame_buffer[13 * 320 + 10], 0xFF000000u);
    // discs over the edges write only inside the frame
    glow_disc(-1.0f, 179.5f, 4.0f, 4.0f, 200.0f);
    glow_disc(319.5f, -2.0f, 4.0f, 4.0f, 200.0f);
    EXPECT_NE(frame_buffer[179 * 320 + 0], 0xFF000000u);
    EXPECT_NE(frame_buffer[0 * 320 + 319], 0xFF000000u);
    EXPECT_EQ(frame_buffer[320 * 180], 0xFF000000u);
}

// tint_disc against a pixel-by-pixel reference, where its groups of four can break: discs a few
// pixels wide, odd widths, the right and bottom edges and the last pixels of the largest frame.
// The whole buffer is compared, so a group running past the disc must leave those pixels as they were.
TEST(GlowDisc, TintMatchesPlainLoop)
{
    struct Case { int32_t w, h; float cx, cy, rx, ry, strength; } cases[] = {
        {320, 180, 10.3f, 10.7f, 1.0f, 1.0f, 167.0f},     // a flake: one group per row
        {321, 181, 318.6f, 90.2f, 3.2f, 3.2f, 167.0f},    // odd width, cut by the right edge
        {1479, 832, 1477.5f, 400.0f, 2.5f, 1.7f, 238.0f}, // odd width, a group past the last column
        {1920, 1080, 1918.2f, 1078.4f, 6.0f, 5.0f, 200.0f}, // the last pixels of the buffer
        {1920, 1080, 960.0f, 540.0f, 1500.0f, 40.0f, 91.0f}, // wider than the frame
        {640, 360, 100.0f, 100.0f, 0.3f, 0.3f, 256.0f},   // narrower than a pixel
        {640, 360, 200.5f, 0.5f, 37.3f, 9.1f, 39.0f},     // cut by the top edge
    };
    static uint32_t expected[MAX_RENDER_PIXELS];
    for (const Case& c : cases) {
        render_width = c.w;
        render_height = c.h;
        for (int i = 0; i < MAX_RENDER_PIXELS; i++)
            frame_buffer[i] = 0xFF000000u | (uint32_t)i * 2654435761u;
        memcpy(expected, frame_buffer, sizeof(expected));
        for (int32_t i = 0; i < c.h; i++)
            for (int32_t j = 0; j < c.w; j++) {
                float dx = ((float)j - c.cx) / c.rx, dy = ((float)i - c.cy) / c.ry;
                float v = (1.0f - dx * dx) - dy * dy;
                if (v > 0.0f)
                    expected[i * c.w + j] = blend_rgb(expected[i * c.w + j], 0xFF2040F0u, (uint32_t)(v * c.strength));
            }
        tint_disc(0xFF2040F0u, c.cx, c.cy, c.rx, c.ry, c.strength);
        int wrong = 0;
        for (int i = 0; i < MAX_RENDER_PIXELS; i++)
            wrong += frame_buffer[i] != expected[i];
        EXPECT_EQ(wrong, 0) << c.w << "x" << c.h << " at " << c.cx << ", " << c.cy;
    }
}

// Centres and radii from a degenerate projection (depth near 0, NaN) must not start a loop
// outside the frame: every one of them leaves the whole buffer as it was.
TEST(GlowDisc, NonFiniteDiscsDrawNothing)
{
    const float inf = INFINITY, nan = NAN;
    struct Case { float cx, cy, rx, ry; } cases[] = {
        {inf, 10.0f, 3.0f, 2.0f}, {-inf, 10.0f, 3.0f, 2.0f}, {10.0f, inf, 3.0f, 2.0f}, {10.0f, -inf, 3.0f, 2.0f},
        {nan, 10.0f, 3.0f, 2.0f}, {10.0f, nan, 3.0f, 2.0f}, {1e20f, 1e20f, 3.0f, 2.0f}, {-1e20f, -1e20f, 3.0f, 2.0f},
        {10.0f, 10.0f, nan, nan},
    };
    render_width = 320;
    render_height = 180;
    fill_frame(0xFF000000u, 500.0f);
    for (const Case& c : cases) {
        glow_disc(c.cx, c.cy, c.rx, c.ry, 200.0f);
        tint_disc(0xFF0000FFu, c.cx, c.cy, c.rx, c.ry, 200.0f);
    }
    for (int i = 0; i < MAX_RENDER_PIXELS; i++)
        ASSERT_EQ(frame_buffer[i], 0xFF000000u) << i;
}

TEST(ComposeScene, ReplayFrameLooksAsItWasLivedAndSetsCaptions)
{
    fixture_field(0.0f, 0.4f, 180);
    fixture_plain_snow();
    replay_count = 0;
    RiderState lived = fixture_rider(0.5f, 80.0f);
    lived.pos_y += 2.0f;
    lived.air_time = 0.4f;
    lived.flight_time = 1.2f;
    lived.time_to_land = 0.8f;
    lived.spin_angle = -3.1415927f;
    lived.spin_rate = 2.0f;
    lived.grab_time = 0.25f;
    lived.last_air = 1.5f;
    lived.impact = 4.0f;
    lived.jump_practice = 1;
    lived.run_time = 9.0f;
    rider = lived;
    compose_scene(640, 360, 1, 0);
    uint64_t live = frame_hash();
    // the same record as the newest ring frame, with a different live rider
    replay_ring[4] = lived;
    replay_count = 5;
    rider = fixture_rider(-3.0f, 20.0f);
    caption_air = caption_spin_deg = caption_grab = -1.0f;
    compose_scene(640, 360, 1, 1);
    EXPECT_EQ(frame_hash(), live);
    EXPECT_EQ(caption_air, 0.4f);
    EXPECT_NEAR(caption_spin_deg, 180.0f, 1e-3f);
    EXPECT_NEAR(caption_spin_rate_deg, 114.59156f, 1e-3f);
    EXPECT_EQ(caption_grab, 0.25f);
    EXPECT_EQ(caption_last_air, 1.5f);
    EXPECT_EQ(caption_impact, 4.0f);
    EXPECT_EQ(caption_practice, 1);
    replay_count = 0;
}
