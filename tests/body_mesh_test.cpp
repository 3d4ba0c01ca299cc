// Rider mesh: vertex bindings, limb blend tables, the vertex pass, culling and depth rules
// of the rasterizer, the silhouette smoothing, the lens lookup and a frame hash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/assets.h"
#include "body/body.h"
#include "game/game.h"
#include "body_test_support.h"
#include "rider/rider.h"
#include "world/world.h"

namespace {

// A mesh section built in memory: counts, vertices, triangles.
struct Fixture {
    std::vector<MeshVertex> vertices;
    std::vector<MeshTriangle> triangles;
    std::vector<uint8_t> bytes;

    uint32_t vertex(uint32_t bone, Vec3 p, Vec3 n = {0.0f, 0.0f, -1.0f}, uint32_t colour = 0x808080)
    {
        vertices.push_back({p, n, bone, colour});
        return (uint32_t)vertices.size() - 1;
    }
    // Quad facing outward along n (front faces wind inward).
    void quad(uint32_t bone, Vec3 c, Vec3 u, Vec3 v, uint32_t colour)
    {
        Vec3 n = cross(u, v);
        uint32_t a = vertex(bone, c - u - v, n, colour), b = vertex(bone, c + u - v, n, colour);
        uint32_t d = vertex(bone, c + u + v, n, colour), e = vertex(bone, c - u + v, n, colour);
        triangles.push_back({{a, d, b}});
        triangles.push_back({{a, e, d}});
    }
    void box(uint32_t bone, Vec3 lo, Vec3 hi, uint32_t colour)
    {
        Vec3 c = (lo + hi) * 0.5f, h = (hi - lo) * 0.5f;
        Vec3 ex = {h.x, 0, 0}, ey = {0, h.y, 0}, ez = {0, 0, h.z};
        quad(bone, c + ex, ey, ez, colour);
        quad(bone, c - ex, ez, ey, colour);
        quad(bone, c + ey, ez, ex, colour);
        quad(bone, c - ey, ex, ez, colour);
        quad(bone, c + ez, ex, ey, colour);
        quad(bone, c - ez, ey, ex, colour);
    }
    const uint8_t* section() { return install_mesh_section(vertices, triangles, bytes); }
};

// A coarse rider: one box per bone.
void build_rider(Fixture& f)
{
    f.box(BONE_BOARD, {-0.8f, 0.0f, -0.14f}, {0.8f, 0.03f, 0.14f}, 0x2060C0);
    f.box(BONE_TORSO, {-0.17f, -0.05f, -0.11f}, {0.17f, 0.6f, 0.11f}, 0xD04020);
    f.box(BONE_HEAD, {-0.1f, 0.0f, -0.1f}, {0.1f, 0.24f, 0.11f}, LENS_COLOUR);
    const float lengths[8] = {REST_THIGH, REST_THIGH, REST_SHIN, REST_SHIN, REST_UPPER_ARM, REST_UPPER_ARM, REST_FOREARM, REST_FOREARM};
    for (uint32_t b = 3; b <= 10; b++)
        f.box(b, {-0.06f, -lengths[b - 3], -0.06f}, {0.06f, 0.0f, 0.06f}, b <= 6 ? 0x303848 : 0xD04020);
}

RiderState standing()
{
    RiderState r;
    memset(&r, 0, sizeof r);
    r.rail_index = -1;
    r.speed = 9.0f;
    r.ground_time = 2.0f;
    r.stance_target = 1.0f;
    r.next_jump = 100.0f;
    r.pos_z = 30.0f;
    r.edge = r.edge_s1 = r.edge_s2 = r.lean = 0.4f;
    r.crouch = r.crouch_smooth = 0.3f;
    return r;
}

void game_camera(const RiderState& r)
{
    camera = {r.pos_x + 0.91f, r.pos_z - 2.6f, r.pos_y + 1.46f, 0.0f, 0.0f, 0.0f};
    camera.focal = (float)render_height;
    camera.centre_x = 0.42f * (float)render_width + 0.91f * camera.focal / 2.6f;
    camera.centre_y = 0.806f * (float)render_height - 1.46f * camera.focal / 2.6f;
}

void clear_frame(uint32_t colour, float depth)
{
    for (int i = 0; i < render_width * render_height; i++) {
        frame_buffer[i] = colour;
        depth_buffer[i] = depth;
    }
}

ScreenVertex sv(float x, float y, float depth, float grey)
{
    return {x, y, depth, grey, grey, grey};
}

uint64_t hash_frame()
{
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < render_width * render_height; i++) {
        h ^= frame_buffer[i];
        h *= 1099511628211ull;
    }
    return h;
}

class BodyMesh : public RiderOnFlatSnow {
protected:
    void SetUp() override
    {
        RiderOnFlatSnow::SetUp();
        render_width = 320;
        render_height = 180;
    }
};

} // namespace

TEST_F(BodyMesh, BindingKindsAndBlendEntries)
{
    struct Case {
        uint32_t bone;
        Vec3 p;
        int32_t kind, index;
        float weight;
    };
    const Case cases[] = {
        {0, {0.375f, 0.0f, 0.0f}, 0, 0, 0.0f},            // board centre part follows the board
        {0, {0.705f, 0.0f, 0.0f}, 11, 1, 1.0f},           // nose tip, full lift
        {0, {-0.54f, 0.0f, 0.0f}, 11, -1, 0.25f},         // tail, halfway: (0.5)^2
        {1, {0.0f, -0.036f, 0.0f}, 12, 0, 0.0f},          // lower torso at the hips
        {1, {0.0f, 0.3f, 0.0f}, 12, 0, 1.0f},             // top of the blend: the torso axes
        {1, {0.0f, 0.31f, 0.0f}, 1, 0, 0.0f},
        {1, {0.0f, -0.036f, -0.3f}, 12, 0, 1.0f},         // the seat follows the chest
        {2, {0.0f, 0.1f, 0.0f}, 2, 0, 0.0f},
        {3, {0.0f, -0.295f, 0.0f}, 3, 0, 0.0f},           // e = 0.118: outside the zone
        {3, {0.0f, -0.413f, 0.0f}, 13, 12, 0.0f},         // at the knee: the middle entry
        {4, {0.0f, -0.5f, 0.0f}, 15, 21, 0.0f},           // e = -0.087
        {5, {0.0f, 0.0f, 0.0f}, 14, 12, 0.0f},
        {6, {0.0f, -0.2f, 0.0f}, 6, 0, 0.0f},
        {7, {0.0f, -0.314f, 0.0f}, 17, 12, 0.0f},         // elbow
        {10, {0.0f, -0.09f, 0.0f}, 20, 23, 0.0f},         // e = -0.09 of 0.095
        {12, {0.0f, 0.0f, 0.0f}, 0, 0, 0.0f},             // unknown bone: board
    };
    Fixture f;
    for (const Case& c : cases)
        f.vertex(c.bone, c.p);
    f.section();
    bind_mesh_vertices();
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(vertex_bindings[i].kind, cases[i].kind);
        EXPECT_EQ(vertex_bindings[i].index, cases[i].index);
        EXPECT_NEAR(vertex_bindings[i].weight, cases[i].weight, 1e-6f);
    }
}

TEST_F(BodyMesh, BindingsFollowTheCacheKey)
{
    Fixture f;
    f.vertex(3, {0.0f, -0.413f, 0.0f});
    f.section();
    bind_mesh_vertices();
    EXPECT_EQ(vertex_bindings[0].kind, 13);
    // Same counts and generation: the table is not rebuilt.
    f.bytes[8 + 24] = 2; // now a head vertex
    bind_mesh_vertices();
    EXPECT_EQ(vertex_bindings[0].kind, 13);
    mesh_generation++; // a load or a mesh-area request
    bind_mesh_vertices();
    EXPECT_EQ(vertex_bindings[0].kind, 2);
}

TEST_F(BodyMesh, StraightLimbBlendsEqualTheUpperFrame)
{
    for (int b = 0; b < BONE_COUNT; b++)
        bone_frames[b] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.0f, 1.0f, 0.0f}};
    // Rear leg straight down: thigh from (0, 1, 0) to the knee at (0, 0.587, 0), shin below.
    Vec3 hip = {0.0f, 1.0f, 0.0f}, knee = {0.0f, 1.0f - REST_THIGH, 0.0f}, ankle = {0.0f, 1.0f - REST_THIGH - REST_SHIN, 0.0f};
    bone_frames[BONE_THIGH_REAR] = limb_frame(hip, knee, REST_THIGH);
    bone_frames[BONE_SHIN_REAR] = limb_frame(knee, ankle, REST_SHIN);
    build_limb_blends();
    const BoneFrame& U = bone_frames[BONE_THIGH_REAR];
    for (int i = 0; i < LIMB_BLEND_STEPS; i++) {
        const BoneFrame& up = limb_blend_upper[0][i];
        const BoneFrame& lo = limb_blend_lower[0][i];
        SCOPED_TRACE(i);
        for (const BoneFrame* e : {&up, &lo}) {
            EXPECT_NEAR(length(e->x_axis - U.x_axis), 0.0f, 1e-6f);
            EXPECT_NEAR(length(e->y_axis - U.y_axis), 0.0f, 1e-6f);
            EXPECT_NEAR(length(e->z_axis - U.z_axis), 0.0f, 1e-6f);
        }
        EXPECT_NEAR(length(up.origin - U.origin), 0.0f, 1e-6f);
        EXPECT_NEAR(length(lo.origin - knee), 0.0f, 1e-6f);
    }
    // A bent, stretched knee: the ends of the tables reproduce the segments.
    Vec3 bent_knee = {0.0f, 0.6f, 0.2f}, far_ankle = {0.1f, 0.1f, -0.3f};
    bone_frames[BONE_THIGH_REAR] = limb_frame(hip, bent_knee, REST_THIGH);
    bone_frames[BONE_SHIN_REAR] = limb_frame(bent_knee, far_ankle, REST_SHIN);
    build_limb_blends();
    const BoneFrame& W = bone_frames[BONE_SHIN_REAR];
    EXPECT_NEAR(length(limb_blend_upper[0][0].origin - bone_frames[BONE_THIGH_REAR].origin), 0.0f, 1e-5f);
    EXPECT_NEAR(length(limb_blend_upper[0][0].y_axis - bone_frames[BONE_THIGH_REAR].y_axis), 0.0f, 1e-5f);
    EXPECT_NEAR(length(limb_blend_lower[0][24].y_axis - W.y_axis), 0.0f, 1e-5f);
    EXPECT_NEAR(length(limb_blend_lower[0][24].x_axis - W.x_axis), 0.0f, 1e-5f);
    EXPECT_NEAR(length(limb_blend_lower[0][24].z_axis - W.z_axis), 0.0f, 1e-5f);
}

TEST_F(BodyMesh, BoardTipsFollowTheBend)
{
    Fixture f;
    f.vertex(0, {0.3f, 0.01f, 0.0f});
    f.vertex(0, {0.8f, 0.01f, 0.0f});
    f.vertex(0, {-0.8f, 0.01f, 0.0f});
    f.triangles.push_back({{0, 1, 2}});
    f.section();
    RiderState r = standing();
    build_pose(r);
    bend_split = 0.02f;
    bend_base = 0.01f;
    game_camera(r);
    draw_rider(r);
    const BoneFrame& b = bone_frames[BONE_BOARD];
    EXPECT_NEAR(length(skinned_positions[0] - frame_point(b, {0.3f, 0.01f, 0.0f})), 0.0f, 1e-6f);
    EXPECT_NEAR(length(skinned_positions[1] - frame_point(b, {0.8f, 0.01f + 0.03f, 0.0f})), 0.0f, 1e-6f);
    EXPECT_NEAR(length(skinned_positions[2] - frame_point(b, {-0.8f, 0.01f - 0.01f, 0.0f})), 0.0f, 1e-6f);
}

TEST_F(BodyMesh, EmptyAndTriangleFreeMeshes)
{
    Fixture none;
    none.section();
    rider_bbox = {7, 7, 7, 7};
    RiderState r = standing();
    build_pose(r);
    game_camera(r);
    draw_rider(r);
    EXPECT_EQ(rider_bbox.min_x, 7); // returned before touching any output
    // Vertices but no triangles: the vertex pass and its box run, nothing is drawn.
    Fixture points;
    points.vertex(1, {0.0f, 0.3f, 0.0f});
    points.vertex(2, {0.0f, 0.1f, 0.0f});
    points.section();
    clear_frame(0xFF112233u, 500.0f);
    draw_rider(r);
    EXPECT_GT(rider_bbox.max_x, rider_bbox.min_x);
    float left = screen_vertices[0].sx < screen_vertices[1].sx ? screen_vertices[0].sx : screen_vertices[1].sx;
    EXPECT_EQ((int32_t)(left - 2.0f), rider_bbox.min_x);
    draw_rider_triangles();
    for (int i = 0; i < render_width * render_height; i++)
        ASSERT_EQ(frame_buffer[i], 0xFF112233u);
}

TEST_F(BodyMesh, CullingRule)
{
    struct Case {
        bool clockwise; // on screen, y down: signed area > 0
        bool double_sided;
        bool drawn;
    };
    const Case cases[] = {{false, false, true}, {true, false, false}, {true, true, true}, {false, true, true}};
    for (const Case& c : cases) {
        clear_frame(0xFF000000u, 500.0f);
        ScreenVertex a = sv(10, 10, 5, 200), b = sv(40, 10, 5, 200), d = sv(10, 40, 5, 200);
        if (c.clockwise)
            raster_triangle(a, b, d, c.double_sided);
        else
            raster_triangle(a, d, b, c.double_sided);
        EXPECT_EQ(frame_buffer[15 * render_width + 15] != 0xFF000000u, c.drawn) << c.clockwise << c.double_sided;
    }
    // Nearly degenerate triangles are never drawn, even double-sided.
    clear_frame(0xFF000000u, 500.0f);
    raster_triangle(sv(10, 10, 5, 200), sv(40, 10.0001f, 5, 200), sv(70, 10.0002f, 5, 200), true);
    for (int i = 0; i < render_width * render_height; i++)
        ASSERT_EQ(frame_buffer[i], 0xFF000000u);
}

TEST_F(BodyMesh, OnlyTheBoardUndersideIsDoubleSided)
{
    // Three back-facing triangles side by side; the first vertex decides.
    struct Case {
        uint32_t bone;
        float y;
        bool drawn;
    };
    const Case cases[] = {{BONE_BOARD, 0.01f, true}, {BONE_BOARD, 0.15f, false}, {BONE_TORSO, 0.01f, false}};
    Fixture f;
    for (int k = 0; k < 3; k++) {
        uint32_t a = f.vertex(cases[k].bone, {0.0f, cases[k].y, 0.0f});
        uint32_t b = f.vertex(BONE_BOARD, {0.0f, 0.0f, 0.0f});
        uint32_t c = f.vertex(BONE_BOARD, {0.0f, 0.0f, 0.0f});
        float x = 20.0f + 60.0f * (float)k;
        screen_vertices[a] = sv(x, 20, 1, 200);
        screen_vertices[b] = sv(x + 40, 20, 1, 200); // clockwise on screen: seen from behind
        screen_vertices[c] = sv(x, 60, 1, 200);
        f.triangles.push_back({{a, b, c}});
    }
    f.section();
    clear_frame(0xFF000000u, 500.0f);
    rider_bbox = {0, 0, 200, 100};
    draw_rider_triangles();
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(rider_mask[30 * render_width + 25 + 60 * k], cases[k].drawn ? 1 : 0) << k;
}

TEST_F(BodyMesh, DepthTieGoesToTheRider)
{
    clear_frame(0xFF000000u, 5.0f);
    memset(rider_mask, 0, sizeof rider_mask);
    raster_triangle(sv(0, 0, 5, 100), sv(0, 60, 5, 100), sv(60, 0, 5, 100), false);
    EXPECT_EQ(frame_buffer[10 * render_width + 10], 0xFF646464u);
    EXPECT_EQ(rider_mask[10 * render_width + 10], 1);
    // Anything strictly nearer stays in front.
    clear_frame(0xFF000000u, 4.999f);
    memset(rider_mask, 0, sizeof rider_mask);
    raster_triangle(sv(0, 0, 5, 100), sv(0, 60, 5, 100), sv(60, 0, 5, 100), false);
    EXPECT_EQ(frame_buffer[10 * render_width + 10], 0xFF000000u);
    EXPECT_EQ(rider_mask[10 * render_width + 10], 0);
    // Colour and depth interpolate across the triangle; large ones use row spans.
    clear_frame(0xFF000000u, 500.0f);
    raster_triangle(sv(0, 0, 2, 0), sv(0, 100, 2, 0), sv(100, 0, 12, 250), false);
    float z = depth_buffer[0 * render_width + 50];
    EXPECT_NEAR(z, 2.0f + 10.0f * 50.5f / 100.0f, 1e-3f);
    EXPECT_EQ(channel_r(frame_buffer[0 * render_width + 50]), (uint32_t)(250.0f * 50.5f / 100.0f));
    EXPECT_EQ(frame_buffer[60 * render_width + 60], 0xFF000000u); // beyond the hypotenuse
}

TEST_F(BodyMesh, SilhouetteSmoothing)
{
    // A 3 x 3 rider square and one isolated rider pixel, drawn from screen vertices we place.
    Fixture f;
    for (int i = 0; i < 7; i++)
        f.vertex(BONE_TORSO, {0.0f, 0.5f, 0.0f});
    f.triangles = {{{0, 1, 2}}, {{2, 1, 3}}, {{4, 5, 6}}};
    f.section();
    screen_vertices[0] = sv(10, 10, 1, 255);
    screen_vertices[1] = sv(10, 13, 1, 255);
    screen_vertices[2] = sv(13, 10, 1, 255);
    screen_vertices[3] = sv(13, 13, 1, 255);
    screen_vertices[4] = sv(29.9f, 19.9f, 1, 255);
    screen_vertices[5] = sv(29.9f, 21.3f, 1, 255);
    screen_vertices[6] = sv(31.3f, 19.9f, 1, 255);
    clear_frame(0xFF000000u, 500.0f);
    const int w = render_width;
    frame_buffer[20 * w + 29] = 0xFF0000FFu; // the isolated pixel's left neighbour: red
    memset(rider_mask, 1, sizeof rider_mask); // stale bytes inside the box must be cleared
    rider_bbox = {5, 5, 40, 30};
    draw_rider_triangles();
    ASSERT_EQ(rider_mask[20 * w + 30], 1);
    ASSERT_EQ(rider_mask[20 * w + 31], 0);
    ASSERT_EQ(rider_mask[9 * w + 11], 0);
    EXPECT_EQ(frame_buffer[11 * w + 11], 0xFFFFFFFFu);                               // interior
    EXPECT_EQ(frame_buffer[20 * w + 30], blend_rgb(0xFFFFFFFFu, 0xFF0000FFu, 74));    // isolated
    EXPECT_EQ(frame_buffer[11 * w + 10], blend_rgb(0xFFFFFFFFu, 0xFF000000u, 38));    // left edge
    EXPECT_EQ(frame_buffer[10 * w + 10], blend_rgb(0xFFFFFFFFu, 0xFF000000u, 74));    // corner
    EXPECT_EQ(frame_buffer[12 * w + 11], blend_rgb(0xFFFFFFFFu, 0xFF000000u, 38));    // bottom edge
}

TEST_F(BodyMesh, LensMirrorsTheBackdrop)
{
    uint32_t* backdrop = reinterpret_cast<uint32_t*>(asset_block(0));
    auto lens_blue = [&](int lit_row, Vec3 n, Vec3 v) {
        for (int y = 0; y < 793; y++)
            for (int x = 0; x < 1983; x++)
                backdrop[y * 1983 + x] = y == lit_row ? 0xFFFF0000u : 0xFF000000u; // blue only on one row
        set_rider_light(1.0f);
        MeshVertex lens = {{0.0f, 0.1f, 0.1f}, n, BONE_HEAD, LENS_COLOUR};
        return shade_rider_vertex({0.0f, 1.6f, 0.0f}, n, v, lens).blue;
    };
    Vec3 up = {0.0f, 1.0f, 0.0f}, side = {1.0f, 0.0f, 0.0f};
    // Reflected ray straight up (n = v = up): row 490 - 470 = 20.
    EXPECT_GT(lens_blue(20, up, up), lens_blue(21, up, up) + 100.0f);
    // Straight down (v = up, n across it, f = 0): 960 clamps to row 792.
    EXPECT_GT(lens_blue(792, side, up), lens_blue(791, side, up) + 100.0f);
    memset(backdrop, 0, 1983 * 793 * 4);
}

TEST_F(BodyMesh, SunlitBoardAndShadowedCloth)
{
    set_rider_light(1.0f);
    MeshVertex deck = {{0.0f, 0.03f, 0.0f}, SUN_DIR, BONE_BOARD, 0x000000};
    Vec3 v = SUN_DIR; // looking along the normal: no rim
    Rgb lit = shade_rider_vertex({0, 0, 0}, SUN_DIR, v, deck);
    // A black deck shows only bounce and specular: 13 * 0 rim + 11 * d^8 = 11.
    float bounce = clamp01(0.4f - 0.55f * SUN_DIR.y);
    EXPECT_NEAR(lit.green, 14.0f * bounce + 11.0f, 1e-3f);
    // Half the sun (terrain_light) halves the direct part only.
    MeshVertex white = deck;
    white.colour = 0x808080;
    Rgb full = shade_rider_vertex({0, 0, 0}, SUN_DIR, v, white);
    set_rider_light(0.5f);
    Rgb half = shade_rider_vertex({0, 0, 0}, SUN_DIR, v, white);
    EXPECT_LT(half.green, full.green);
    EXPECT_NEAR(full.green - half.green, 0.92f * 0.84f * 0.5f * 128.0f + 0.12f * 0.5f * 0.98f * 0.87f * 128.0f, 0.05f);
    // Channels clamp at 255 and never go negative.
    MeshVertex bright = {{0, 0.2f, 0}, {0, 1, 0}, BONE_HEAD, 0xFFFFFF};
    Rgb b = shade_rider_vertex({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, bright);
    EXPECT_LE(b.red, 255.0f);
    EXPECT_GE(b.blue, 0.0f);
}

TEST_F(BodyMesh, FrameHashIsStable)
{
    render_width = 640;
    render_height = 360;
    Fixture f;
    build_rider(f);
    f.section();
    uint64_t hashes[2];
    for (uint64_t& h : hashes) {
        RiderState r = standing();
        build_pose(r);
        game_camera(r);
        clear_frame(0xFFE8E0D8u, 500.0f);
        draw_rider(r);
        draw_rider_triangles();
        h = hash_frame();
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    // Recorded from this fixture; it moves only when the pose, skinning, lighting or
    // rasterizing is changed on purpose (then record the new value).
    EXPECT_EQ(hashes[0], 0x702993a2fa8eeb01ull);
    int rider_pixels = 0;
    for (int i = 0; i < render_width * render_height; i++)
        rider_pixels += rider_mask[i] && i % render_width >= rider_bbox.min_x && i % render_width <= rider_bbox.max_x &&
                        i / render_width >= rider_bbox.min_y && i / render_width <= rider_bbox.max_y;
    EXPECT_GT(rider_pixels, 3000); // the rider covers a good part of the frame
}
