// Board tracks and snow spray over a plain slope: what they draw, when they draw nothing, and
// that the spray leaves the game's generator alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "body/body.h"
#include "game/game.h"
#include "game/input.h"
#include "render/effects.h"
#include "render/render.h"
#include "rider/rider.h"
#include "rider_world.h"
#include "world/world.h"

namespace {

class EffectsScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        course_index = 0;
        for (int r = 0; r < GRID_ROWS; r++)
            for (int c = 0; c < GRID_COLUMNS; c++) {
                height_grid[r * GRID_COLUMNS + c] = -0.3f * ((float)r * 0.5f - 34.0f);
                shade_grid[r * GRID_COLUMNS + c] = 220;
            }
        render_width = 960;
        render_height = 540;
        // a carve down the slope, recorded at 60 frames per second
        replay_count = 200;
        for (int i = 0; i < replay_count; i++) {
            RiderState q{};
            q.rail_index = -1;
            q.pos_z = 60.0f + 0.2f * (float)i;
            q.pos_x = 2.0f * sinf(0.05f * (float)i);
            q.pos_y = terrain_height(q.pos_x, q.pos_z);
            q.speed = 12.0f;
            q.heading = 0.1f * cosf(0.05f * (float)i);
            q.lean = 0.4f;
            q.carve_depth = 0.5f;
            q.carve_load = 0.7f;
            q.powder = 0.3f;
            q.run_time = (float)i / 60.0f;
            q.ground_time = 1.0f;
            replay_ring[i % REPLAY_FRAMES] = q;
        }
        shown = replay_ring[(replay_count - 1) % REPLAY_FRAMES];
        camera = {shown.pos_x, shown.pos_z - 8.0f, shown.pos_y + 4.0f, 480.0f, 500.0f, 150.0f};
        clear_frame();
    }
    static void clear_frame()
    {
        for (int i = 0; i < render_width * render_height; i++) {
            frame_buffer[i] = 0xFFC0C0C0u;
            depth_buffer[i] = 500.0f;
        }
    }
    static int changed_pixels()
    {
        int n = 0;
        for (int i = 0; i < render_width * render_height; i++)
            n += frame_buffer[i] != 0xFFC0C0C0u;
        return n;
    }
    static std::vector<uint32_t> frame() { return std::vector<uint32_t>(frame_buffer, frame_buffer + render_width * render_height); }
    RiderState shown;
};

} // namespace

TEST_F(EffectsScene, TracksFollowTheRingAndBreakInTheAir)
{
    draw_board_tracks(shown, 0);
    int on_snow = changed_pixels();
    EXPECT_GT(on_snow, 200);

    clear_frame();
    for (int i = 0; i < REPLAY_FRAMES; i++)
        replay_ring[i].air_time = 0.5f;
    draw_board_tracks(shown, 0);
    EXPECT_EQ(changed_pixels(), 0);

    // hidden under anything nearer than the track itself
    clear_frame();
    for (int i = 0; i < REPLAY_FRAMES; i++)
        replay_ring[i].air_time = 0.0f;
    for (int i = 0; i < render_width * render_height; i++)
        depth_buffer[i] = 0.5f;
    draw_board_tracks(shown, 0);
    EXPECT_EQ(changed_pixels(), 0);
}

TEST_F(EffectsScene, TrackWidthFollowsTheBoardAngle)
{
    RiderState q{};
    float along = track_extent(q).half_width;
    q.board_yaw = 1.5707964f; // board across the direction of travel
    float across = track_extent(q).half_width;
    EXPECT_NEAR(along, 0.137f, 1e-6f);
    EXPECT_NEAR(across, 0.59f, 1e-3f);
    q.board_yaw = 0.0f;
    q.lean = 1.0f; // on its edge
    EXPECT_LT(track_extent(q).half_width, along);
}

TEST_F(EffectsScene, SprayIsRepeatableAndKeepsTheGenerator)
{
    rng_state = 12345;
    draw_snow_spray(shown, 0);
    EXPECT_EQ(rng_state, 12345u);
    EXPECT_GT(changed_pixels(), 50);
    std::vector<uint32_t> first = frame();
    clear_frame();
    draw_snow_spray(shown, 0);
    EXPECT_EQ(frame(), first);
    // the cell buffer was cleared by the resolve
    for (int i = 0; i < SPRAY_CELL_ROWS * SPRAY_CELL_COLUMNS; i++)
        ASSERT_EQ(spray_cells[i].total, 0u);

    clear_frame();
    RiderState high = shown;
    high.air_time = 0.47f; // long in the air: no spray at all
    draw_snow_spray(high, 0);
    EXPECT_EQ(changed_pixels(), 0);
    EXPECT_EQ(rng_state, 12345u);
}

TEST(SprayCells, SizeFollowsTheRenderWidth)
{
    struct Case { int width, size; } cases[] = {{640, 2}, {929, 2}, {930, 3}, {960, 3}, {1920, 3}};
    for (const Case& c : cases) {
        render_width = c.width;
        spray_begin();
        EXPECT_EQ(spray_cell_size, c.size) << c.width;
    }
}

TEST_F(EffectsScene, HandDragNeedsADeepCarveOnSnow)
{
    struct Case { const char* what; float deep_carve; float shown_air; int32_t shown_rail; } cases[] = {
        {"shallow carve", 0.64f, 0.0f, -1},
        {"shown rider airborne", 0.9f, 0.3f, -1},
        {"shown rider on a rail", -0.9f, 0.0f, 2},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < REPLAY_FRAMES; i++)
            replay_ring[i].deep_carve = c.deep_carve;
        RiderState s = shown;
        s.air_time = c.shown_air;
        s.rail_index = c.shown_rail;
        clear_frame();
        rng_state = 777;
        draw_hand_drag_spray(s, 0);
        EXPECT_EQ(changed_pixels(), 0) << c.what;
        EXPECT_EQ(rng_state, 777u) << c.what;
    }
}

TEST_F(EffectsScene, HandDragSpraysInEveryStance)
{
    // Regular or goofy, natural or switch, carving either way: the hand the spray reads
    // must be the one in the snow.
    struct Case { bool goofy; int32_t facing; float turn; } cases[] = {
        {false, 0, 1.0f}, {false, 0, -1.0f}, {false, 1, 1.0f}, {false, 1, -1.0f},
        {true, 0, 1.0f},  {true, 0, -1.0f},  {true, 1, 1.0f},  {true, 1, -1.0f},
    };
    for (const Case& c : cases) {
        goofy = c.goofy;
        for (int i = 0; i < REPLAY_FRAMES; i++) {
            RiderState& q = replay_ring[i];
            q.facing = c.facing;
            q.edge = q.edge_s1 = q.edge_s2 = q.edge_s3 = q.lean = 0.9f * c.turn;
            q.carve_depth = 0.8f;
            q.deep_carve = 0.9f * c.turn;
        }
        RiderState s = replay_ring[(replay_count - 1) % REPLAY_FRAMES];
        clear_frame();
        draw_hand_drag_spray(s, 0);
        EXPECT_GT(changed_pixels(), 50) << "goofy " << c.goofy << " facing " << c.facing << " turn " << c.turn;
    }
    goofy = false;
}

TEST_F(EffectsScene, HandDragLeavesTheShownRiderPosed)
{
    for (int i = 0; i < REPLAY_FRAMES; i++)
        replay_ring[i].deep_carve = 0.9f;
    build_pose(shown);
    BoneFrame before[BONE_COUNT];
    memcpy(before, bone_frames, sizeof(before));
    rng_state = 99;
    draw_hand_drag_spray(shown, 0);
    EXPECT_EQ(rng_state, 99u);
    EXPECT_EQ(memcmp(before, bone_frames, sizeof(before)), 0);
}

TEST_F(EffectsScene, ContactShadowFadesWithHeight)
{
    struct Case { float height; bool drawn; } cases[] = {{0.0f, true}, {0.3f, true}, {4.2f, false}};
    for (const Case& c : cases) {
        RiderState p = shown;
        p.pos_y += c.height;
        build_pose(p);
        clear_frame();
        draw_board_shadow(p);
        if (c.drawn)
            EXPECT_GT(changed_pixels(), 20) << c.height;
        else
            EXPECT_EQ(changed_pixels(), 0) << c.height;
    }
}

namespace {

// Deep carves ridden through the simulation: turn and Shift held for two seconds on a plain
// slope, of two grades. Shift with a hard turn also starts butter 180s, so a ride changes stance on the way;
// each case takes the deep-carve frames of its stance from rides begun natural and switch.
// Whichever hand drags, its fingertips (where the spray reads them) must be in the snow
// through the carve, and the spray must draw.
struct RiddenCarve {
    const char* name;
    bool goofy;
    uint8_t facing; // 1 rides switch
    InputMask turn;
    float edge; // +1 toeside, -1 heelside
};

const RiddenCarve RIDDEN_CARVES[] = {
    {"RegularLeftToes", false, 0, BIT_LEFT, 1.0f},         {"RegularRightHeels", false, 0, BIT_RIGHT, -1.0f},
    {"RegularSwitchLeftHeels", false, 1, BIT_LEFT, -1.0f}, {"RegularSwitchRightToes", false, 1, BIT_RIGHT, 1.0f},
    {"GoofyLeftHeels", true, 0, BIT_LEFT, -1.0f},          {"GoofyRightToes", true, 0, BIT_RIGHT, 1.0f},
    {"GoofySwitchLeftToes", true, 1, BIT_LEFT, 1.0f},      {"GoofySwitchRightHeels", true, 1, BIT_RIGHT, -1.0f},
};

void PrintTo(const RiddenCarve& c, std::ostream* os) { *os << c.name; }

class RiddenHandDrag : public ::testing::TestWithParam<RiddenCarve> {
protected:
    void TearDown() override
    {
        goofy = false;
        render_width = 1280;
        render_height = 720;
    }
};

} // namespace

TEST_P(RiddenHandDrag, FingertipsInTheSnowAndSprayDrawn)
{
    const RiddenCarve& c = GetParam();
    goofy = c.goofy;
    render_width = 960;
    render_height = 540;
    int deep = 0, touching = 0, sprayed = 0;
    float contact_sum = 0.0f;
    for (int ride = 0; ride < 4; ride++) {
        uint8_t start = (uint8_t)(ride & 1);
        plane_world(ride < 2 ? 0.3f : 0.45f);
        place_rider(0.0f, 60.0f, 14.0f);
        rider.facing = start;
        rider.stance_target = rider.stance_blend = ((rider.facing != 0) == goofy) ? 1.0f : -1.0f;
        replay_count = 0;
        sim_accum = replay_accum = 0.0f;
        for (int f = 0; f < 30; f++) // half a second straight, then the carve
            sim_advance(0, 1.0f / 60.0f);
        int32_t first = replay_count;
        for (int f = 0; f < 120; f++)
            sim_advance(c.turn | BIT_SHIFT, 1.0f / 60.0f);
        for (int32_t k = first; k < replay_count; k++) {
            const RiderState& q = replay_ring[k % REPLAY_FRAMES];
            if (q.facing != c.facing || std::fabs(q.deep_carve) < 0.65f || q.air_time != 0.0f || q.wipeout_timer != 0.0f)
                continue;
            deep++;
            Vec3 tip;
            float ground;
            float contact = hand_drag_contact(q, tip, ground);
            touching += contact > 0.0f;
            contact_sum += contact;
            // The edge the board is on: the lower one is inside the turn.
            EXPECT_EQ(bone_frames[BONE_BOARD].z_axis.y < 0.0f ? 1.0f : -1.0f, c.edge) << "frame " << k;
            // This moment's spray, seen by the riding camera.
            place_camera(q, 0, (float)render_width, (float)render_height);
            for (int i = 0; i < render_width * render_height; i++) {
                frame_buffer[i] = 0xFFC0C0C0u;
                depth_buffer[i] = 500.0f;
            }
            draw_hand_drag_spray(q, replay_count - k);
            int changed = 0;
            for (int i = 0; i < render_width * render_height; i++)
                changed += frame_buffer[i] != 0xFFC0C0C0u;
            sprayed += changed > 0;
        }
    }
    ASSERT_GE(deep, 20); // the carves went deep
    EXPECT_GE(touching, (deep * 9 + 9) / 10) << touching << " of " << deep << " deep-carve frames touch the snow";
    EXPECT_GE(sprayed, (deep * 9 + 9) / 10) << sprayed << " of " << deep << " deep-carve frames spray";
    EXPECT_GE(contact_sum / (float)deep, 0.85f); // the hand is down in the snow, not grazing it
}

INSTANTIATE_TEST_SUITE_P(TurnAndShift, RiddenHandDrag, ::testing::ValuesIn(RIDDEN_CARVES),
                         [](const ::testing::TestParamInfo<RiddenCarve>& i) { return std::string(i.param.name); });
