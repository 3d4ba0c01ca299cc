// The follow camera's framing, the size clamp, the falling snow, the glow disc and the rail faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/assets.h"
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

// Colour of the side face at depth_below under the top, along metres from the rail's start.
static uint32_t plain_side_colour(float below, float along)
{
    float q = 0.55f * below + along;
    uint32_t c = rgb(26, 39, 55);
    if (below < 0.012f)
        c = RAIL_ICE;
    else if (below < 0.034f)
        c = rgb(88, 109, 134);
    else if (below >= 0.049f && below <= 0.145f)
        c = below > 0.052f && below < 0.144f && q < 1.6f && ((int)(6.0f * q) & 1) ? rgb(251, 218, 168) : rgb(217, 70, 23);
    else if (below > 0.158f && below < 0.174f)
        c = rgb(61, 74, 87);
    float u = along - 0.45f;
    if (std::fabs(below - 0.096f) < 0.016f && std::fabs(u - 3.0f * std::round(u / 3.0f)) <= 0.018f)
        c = RAIL_ICE;
    return c;
}

// The rail's top and side face, four pixels at a time, against plain pixel-by-pixel loops. Each
// rail starts too near for a front face and is too short for a leg. Seen from straight above
// (top only, over a joint) or from beside (the side's stripes and bolts too), cut by the frame
// edges, at odd widths and over depths that hide some of it.
TEST(RailFaces, GroupsMatchThePlainLoops)
{
    static constexpr float HALF_WIDTH = 0.207f, DECK = 0.57f, NEAR = 0.51f, FACE_DEPTH = 0.192f;
    struct Case { int32_t w, h; float rail_x, cam_dx, centre_x, start, length, slope_rise; } cases[] = {
        {640, 360, 0.0f, 0.0f, 320.0f, -2.0f, 4.5f, 0.0f},      // top only, whole
        {641, 361, 0.1f, 0.0f, 317.3f, -2.0f, 4.5f, 0.6f},      // odd width, climbing
        {1479, 832, -0.15f, 0.0f, 5.0f, -2.0f, 4.5f, -0.4f},    // cut by the left edge
        {1921, 1080, 0.2f, 0.0f, 1915.6f, -2.0f, 4.5f, 0.3f},   // clamped to 1920, cut by the right edge
        {640, 360, 0.0f, 0.8f, 250.5f, 0.3f, 1.6f, 0.0f},       // side face from the right
        {963, 541, 0.0f, -0.9f, 700.2f, 0.3f, 1.6f, 0.2f},      // from the left, climbing
        {1479, 832, 0.0f, 1.4f, 500.0f, 0.1f, 1.6f, -0.3f},     // seen from farther aside, cut by the left edge
    };
    uint8_t* noise = asset_block(3);
    std::vector<uint8_t> saved(noise, noise + 4 * 1024 * 1024);
    for (int i = 0; i < 4 * 1024 * 1024; i++)
        noise[i] = (uint8_t)(i * 2654435761u >> 13);
    static uint32_t colour[MAX_RENDER_PIXELS];
    static float depth[MAX_RENDER_PIXELS];
    course_index = 0;
    for (const Case& c : cases) {
        render_width = c.w;
        render_height = c.h;
        clamp_render_size();
        const int32_t W = render_width, H = render_height;
        camera = {c.rail_x + c.cam_dx, 0.0f, 1.2f, c.centre_x, 0.6f * (float)H, 0.3f * (float)H};
        rails[0] = {c.start, c.rail_x, c.length, 0.0f, c.slope_rise};
        rail_count = 1;
        for (int i = 0; i < MAX_RENDER_PIXELS; i++) {
            frame_buffer[i] = 0xFF000000u | (uint32_t)i * 2246822519u;
            depth_buffer[i] = i % 7 == 0 ? 0.9f : 500.0f; // some pixels nearer than the rail
        }
        memcpy(colour, frame_buffer, sizeof(colour));
        memcpy(depth, depth_buffer, sizeof(depth));
        draw_rails();
        // the plain loops: the top row by row, then the side face column by column
        const Rail& rl = rails[0];
        const float slope = (rl.y_end - rl.y_start) / rl.length, a = rl.z - camera.cam_z, b = a + rl.length;
        const float n = a > NEAR ? a : NEAR;
        const float A = camera.cam_y - DECK - rl.y_start - slope * (camera.cam_z - rl.z);
        ASSERT_GT(A - slope * n, 0.0f);
        int top_rows = 0, side_pixels = 0;
        for (int y = 0; y < H; y++) {
            float t = ((float)y + 0.5f - camera.centre_y) / camera.focal;
            if (!(t + slope > 0.0f))
                continue;
            float d = A / (t + slope);
            if (!(d >= n && d <= b))
                continue;
            top_rows++;
            float z = camera.cam_z + d;
            float centre = project_x(rl.x, d), hw = HALF_WIDTH * camera.focal / d;
            int c0 = (int)limitf(centre - hw - 0.5f, 0.0f, (float)W), c1 = (int)limitf(centre + hw + 1.5f, 0.0f, (float)W);
            float u = z - rl.z;
            bool joint = std::fabs(u - 3.0f * std::round(u / 3.0f)) <= 0.009f;
            int trow = (int)(30.0f * (z - rl.z)) & 1023;
            for (int x = c0; x < c1; x++) {
                int i = y * W + x;
                if (depth[i] < d - 0.028f)
                    continue;
                float dist = std::fabs((float)x + 0.5f - centre);
                float cover = limitf(hw + 0.5f - dist, 0.0f, 1.0f);
                if (cover <= 0.0f)
                    continue;
                float w = dist / hw;
                uint32_t px;
                if (w <= 0.89f) {
                    float T = (float)noise[(trow * 1024 + ((int)(235.0f * w) & 1023)) * 4];
                    float scratch = (float)(((int)(1001.0f * w) * 73) % 89) * 0.3483146f;
                    float m = limitf((T - 220.0f) * 0.83f + 78.0f - (joint ? 55.0f : 0.0f) + scratch + 83.0f * w * w,
                                     8.0f, 238.0f);
                    px = blend_rgb(rgb(35, 51, 70), RAIL_ICE, (uint32_t)m);
                } else if (w <= 0.966f) {
                    px = RAIL_ICE;
                } else {
                    px = rgb(71, 92, 115);
                }
                colour[i] = blend_rgb(colour[i], px, (uint32_t)(256.0f * cover));
                depth[i] = d;
            }
        }
        if (std::fabs(rl.x - camera.cam_x) > HALF_WIDTH) {
            const float face = rl.x < camera.cam_x ? rl.x + HALF_WIDTH : rl.x - HALF_WIDTH;
            const float off = (face - camera.cam_x) * camera.focal;
            for (int x = 0; x < W; x++) {
                float t = (float)x + 0.5f - camera.centre_x;
                float d = off / t;
                if (t == 0.0f || !(d >= n && d <= b))
                    continue;
                float along = camera.cam_z + d - rl.z;
                float top = project_y(rl.y_start + slope * (camera.cam_z + d - rl.z) + DECK, d), scale = camera.focal / d;
                int y0 = (int)limitf(top - 0.4f, 0.0f, (float)H);
                int y1 = (int)limitf(top + FACE_DEPTH * scale + 0.5f, 0.0f, (float)H);
                for (int y = y0; y < y1; y++) {
                    int i = y * W + x;
                    if (depth[i] < d - 0.005f)
                        continue;
                    colour[i] = plain_side_colour(limitf(((float)y + 0.5f - top) / scale, 0.0f, FACE_DEPTH), along);
                    depth[i] = d;
                    side_pixels++;
                }
            }
            EXPECT_GT(side_pixels, 100) << W;
        }
        EXPECT_GT(top_rows, 10) << W;
        int wrong = 0;
        for (int i = 0; i < MAX_RENDER_PIXELS; i++)
            wrong += frame_buffer[i] != colour[i] || memcmp(&depth_buffer[i], &depth[i], sizeof(float)) != 0;
        EXPECT_EQ(wrong, 0) << W << "x" << H << " from " << c.cam_dx;
    }
    rail_count = 0;
    std::copy(saved.begin(), saved.end(), noise);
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
