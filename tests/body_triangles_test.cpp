// Rider drawing against plain references: the four-wide vertex pass against the per-vertex
// formulas, the triangle pass against a pixel-at-a-time rasterizer over awkward triangles
// (screen edges, one-pixel and sliver triangles, depth ties, partial groups of four), and
// hostile vertices (NaN, infinities, 1e30) that must stay inside every buffer and table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "app/assets.h"
#include "body/body.h"
#include "game/game.h"
#include "body_test_support.h"
#include "rider/rider.h"
#include "world/world.h"

namespace {

struct MeshBytes {
    std::vector<MeshVertex> vertices;
    std::vector<MeshTriangle> triangles;
    std::vector<uint8_t> bytes;
    void install() { install_mesh_section(vertices, triangles, bytes); }
};

// Deterministic numbers for the fixtures.
struct Lcg {
    uint32_t s;
    float next() // [0, 1)
    {
        s = s * 1664525u + 1013904223u;
        return (float)(s >> 8) * (1.0f / 16777216.0f);
    }
    float in(float lo, float hi) { return lo + (hi - lo) * next(); }
};

RiderState riding()
{
    RiderState r;
    memset(&r, 0, sizeof r);
    r.rail_index = -1;
    r.speed = 9.0f;
    r.ground_time = 2.0f;
    r.stance_target = r.stance_blend = 1.0f;
    r.next_jump = 100.0f;
    r.pos_z = 30.0f;
    r.edge = r.edge_s1 = r.edge_s2 = r.lean = 0.5f;
    r.crouch = r.crouch_smooth = 0.4f;
    return r;
}

void look_at_rider(const RiderState& r, float distance)
{
    camera = {r.pos_x + 0.4f, r.pos_z - distance, r.pos_y + 1.2f, 0.5f * (float)render_width, (float)render_height,
              0.55f * (float)render_height};
}

// --- the triangle pass, one pixel at a time --------------------------------------------

uint32_t ref_frame[MAX_RENDER_PIXELS];
float ref_depth[MAX_RENDER_PIXELS];
uint8_t ref_mask[MAX_RENDER_PIXELS];

float min3(float a, float b, float c) { return std::fmin(a, std::fmin(b, c)); }
// Truncation as the processor gives it: 0x80000000 for what is out of range or not a number.
uint32_t truncated(float v) { return v >= -2147483648.0f && v < 2147483648.0f ? (uint32_t)(int32_t)v : 0x80000000u; }
float max3(float a, float b, float c) { return std::fmax(a, std::fmax(b, c)); }

// One triangle of finite coordinates: box, optional row spans, barycentric coverage, depth
// test, Gouraud colour.
void reference_triangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, float t)
{
    const int W = render_width, H = render_height;
    float fx0 = min3(a.sx, b.sx, c.sx) + 0.5f, fx1 = max3(a.sx, b.sx, c.sx) - 0.5f;
    float fy0 = min3(a.sy, b.sy, c.sy) + 0.5f, fy1 = max3(a.sy, b.sy, c.sy) - 0.5f;
    int x0 = (int)(fx0 > 0.0f ? fx0 : 0.0f), x1 = (int)(fx1 < (float)(W - 1) ? fx1 : (float)(W - 1));
    int y0 = (int)(fy0 > 0.0f ? fy0 : 0.0f), y1 = (int)(fy1 < (float)(H - 1) ? fy1 : (float)(H - 1));
    if (x1 < x0 || y1 < y0)
        return;
    bool spans = (x1 - x0) * (y1 - y0) > 55;
    float inv = 1.0f / t;
    float bx = (c.sy - a.sy) * inv, by = (a.sx - c.sx) * inv, gx = (a.sy - b.sy) * inv, gy = (b.sx - a.sx) * inv;
    const ScreenVertex* v[3] = {&a, &b, &c};
    for (int i = y0; i <= y1; i++) {
        float py = (float)i + 0.5f;
        int j0 = x0, j1 = x1;
        if (spans) {
            // the columns between the edges that cross the row's centre line
            bool any = false;
            float left = 0.0f, right = 0.0f;
            for (int k = 0; k < 3; k++) {
                const ScreenVertex &p = *v[k], &q = *v[(k + 1) % 3];
                float lo = std::fmin(p.sy, q.sy), hi = std::fmax(p.sy, q.sy);
                if (py < lo || py > hi || hi == lo)
                    continue;
                float x = p.sx + (q.sx - p.sx) * (py - p.sy) / (q.sy - p.sy);
                left = any ? std::fmin(left, x) : x;
                right = any ? std::fmax(right, x) : x;
                any = true;
            }
            if (!any)
                continue;
            j0 = std::max(x0, (int)(left + 0.49f));
            j1 = std::min(x1, (int)(right - 0.49f));
        }
        for (int j = j0; j <= j1; j++) {
            float px = (float)j + 0.5f - a.sx;
            float beta = bx * px + by * (py - a.sy), gamma = gx * px + gy * (py - a.sy);
            if (beta < -1e-5f || gamma < -1e-5f || beta + gamma > 1.00001f)
                continue;
            int at = i * W + j;
            float z = a.depth + (b.depth - a.depth) * beta + (c.depth - a.depth) * gamma;
            if (ref_depth[at] < z)
                continue;
            ref_depth[at] = z;
            ref_mask[at] = 1;
            uint32_t R = truncated(a.red + (b.red - a.red) * beta + (c.red - a.red) * gamma);
            uint32_t G = truncated(a.green + (b.green - a.green) * beta + (c.green - a.green) * gamma);
            uint32_t B = truncated(a.blue + (b.blue - a.blue) * beta + (c.blue - a.blue) * gamma);
            ref_frame[at] = 0xFF000000u | B << 16 | G << 8 | R;
        }
    }
}

// The whole pass on the reference buffers: box, triangles in file order, outline smoothing.
void reference_pass(const MeshBytes& m, RiderBox box)
{
    const int W = render_width, H = render_height;
    box.min_x = std::max(0, std::min(box.min_x, W - 1));
    box.max_x = std::max(0, std::min(box.max_x, W - 1));
    box.min_y = std::max(0, std::min(box.min_y, H - 1));
    box.max_y = std::max(0, std::min(box.max_y, H - 1));
    for (int i = box.min_y; i <= box.max_y; i++)
        for (int j = box.min_x; j <= box.max_x; j++)
            ref_mask[i * W + j] = 0;
    uint32_t n = (uint32_t)m.vertices.size();
    for (const MeshTriangle& tri : m.triangles) {
        if (tri.index[0] >= n || tri.index[1] >= n || tri.index[2] >= n)
            continue;
        const MeshVertex& first = m.vertices[tri.index[0]];
        bool double_sided = first.bone == BONE_BOARD && first.position.y < 0.15f;
        const ScreenVertex &a = screen_vertices[tri.index[0]], &b = screen_vertices[tri.index[1]],
                           &c = screen_vertices[tri.index[2]];
        float t = (b.sx - a.sx) * (c.sy - a.sy) - (c.sx - a.sx) * (b.sy - a.sy);
        if (t <= -0.006f || (double_sided && t >= 0.006f))
            reference_triangle(a, b, c, t);
    }
    for (int i = std::max(box.min_y + 1, 1); i < std::min(box.max_y, H - 1); i++)
        for (int j = std::max(box.min_x + 1, 1); j < std::min(box.max_x, W - 1); j++) {
            int at = i * W + j;
            if (!ref_mask[at])
                continue;
            int l = ref_mask[at - 1], r = ref_mask[at + 1], u = ref_mask[at - W], d = ref_mask[at + W];
            if (l + r == 2 && u + d == 2)
                continue;
            int from = l == 0 ? at - 1 : (r == 0 ? at + 1 : (u == 1 ? at + W : at - W));
            ref_frame[at] = blend_rgb(ref_frame[at], ref_frame[from], l + r + u + d < 3 ? 74 : 38);
        }
}

// Both buffers start from the same varied background: far snow with nearer stripes.
void fill_background()
{
    for (int i = 0; i < render_width * render_height; i++) {
        frame_buffer[i] = ref_frame[i] = 0xFF000000u | (uint32_t)(i * 2654435761u >> 8);
        depth_buffer[i] = ref_depth[i] = (i / render_width) % 5 == 0 ? 3.0f : 500.0f;
    }
    memset(rider_mask, 0, sizeof rider_mask);
    memset(ref_mask, 0, sizeof ref_mask);
}

ScreenVertex screen_vertex(float x, float y, float depth, float red, float green, float blue)
{
    return {x, y, depth, red, green, blue};
}

// Awkward triangles for a frame of the current size: `count` of them, with their vertices'
// screen records in screen_vertices. With `inside`, every vertex lies in its columns min_x ..
// max_x + 1 and rows min_y .. max_y + 1 with every channel in 0..255.
MeshBytes awkward_triangles(uint32_t seed, int count, const RiderBox* inside = nullptr)
{
    MeshBytes m;
    Lcg g = {seed};
    const float W = (float)render_width, H = (float)render_height;
    auto add = [&](ScreenVertex a, ScreenVertex b, ScreenVertex c, bool board_underside) {
        uint32_t k = (uint32_t)m.vertices.size();
        for (ScreenVertex s : {a, b, c}) {
            if (inside) {
                s.sx = std::clamp(s.sx, (float)inside->min_x, (float)inside->max_x + 1.0f);
                s.sy = std::clamp(s.sy, (float)inside->min_y, (float)inside->max_y + 1.0f);
            }
            screen_vertices[m.vertices.size()] = s;
            m.vertices.push_back({{0.0f, board_underside ? 0.01f : 0.5f, 0.0f}, {0, 1, 0}, (uint32_t)(board_underside ? BONE_BOARD : BONE_TORSO), 0});
        }
        m.triangles.push_back({{k, k + 1, k + 2}});
    };
    auto colour = [&]() { return g.in(0.0f, 255.0f); };
    for (int n = 0; n < count; n++) {
        int kind = n % 8;
        float cx = g.in(-10.0f, W + 10.0f), cy = g.in(-10.0f, H + 10.0f), depth = g.in(1.0f, 6.0f);
        if (kind == 7 && !inside) { // along the right edge, where groups of four would leave the row
            cx = W - g.in(0.0f, 6.0f);
        }
        float size = kind == 0 ? g.in(0.3f, 1.5f)      // one or two pixels
                     : kind == 1 ? g.in(20.0f, 70.0f)  // large: row spans
                                 : g.in(1.5f, 9.0f);   // the rider's usual few pixels
        ScreenVertex a = screen_vertex(cx + g.in(-size, size), cy + g.in(-size, size), depth, colour(), colour(), colour());
        ScreenVertex b = screen_vertex(cx + g.in(-size, size), cy + g.in(-size, size), depth + g.in(-0.5f, 0.5f), colour(),
                                       colour(), colour());
        ScreenVertex c = screen_vertex(cx + g.in(-size, size), cy + g.in(-size, size), depth + g.in(-0.5f, 0.5f), colour(),
                                       colour(), colour());
        if (kind == 2) { // a sliver
            c.sx = a.sx + (b.sx - a.sx) * 0.5f + 0.05f;
            c.sy = a.sy + (b.sy - a.sy) * 0.5f;
        }
        if (kind == 3 && !inside) // a channel out of range or not a number: the colour comes from the scalar path
            b.green = n % 16 == 3 ? std::numeric_limits<float>::quiet_NaN() : 300.0f;
        // front faces wind counter-clockwise on screen (negative area)
        float t = (b.sx - a.sx) * (c.sy - a.sy) - (c.sx - a.sx) * (b.sy - a.sy);
        if (t > 0.0f && kind != 4)
            std::swap(b, c);
        add(a, b, c, kind == 4); // kind 4: the board's underside, either winding
        if (kind == 5) {
            // the same triangle again in another colour: every depth ties and the later one wins;
            // then shifted half a pixel
            ScreenVertex a2 = a, b2 = b, c2 = c;
            a2.red = b2.red = c2.red = 10.0f;
            add(a2, b2, c2, false);
            a2.sx += 0.5f, b2.sx += 0.5f, c2.sx += 0.5f;
            a2.green = b2.green = c2.green = 20.0f;
            add(a2, b2, c2, false);
        }
    }
    return m;
}

class BodyTriangles : public RiderOnFlatSnow {};

} // namespace

TEST_F(BodyTriangles, TrianglePassEqualsOnePixelAtATime)
{
    struct Case {
        int32_t width, height;
        uint32_t seed;
        int count; // 4k + 1, 4k + 2, 4k + 3: a partial last group of four
        RiderBox box; // min_x > max_x: past the frame on every side
        bool stale;   // the mask starts at 1 everywhere: the box's part must be cleared
        // 1: every vertex inside the box with its channels in range, the marking's fast case;
        // 2, 3: so too but for the last of an odd number of vertices, whose blue is 300 (2),
        // or for a triangle whose right edge lies half a pixel right of the box (3)
        int fit;
    };
    constexpr RiderBox FRAME = {1, 0, 0, 0};
    const Case cases[] = {
        {320, 180, 1, 401, FRAME, false, 0}, {320, 180, 2, 402, FRAME, false, 0}, {323, 181, 3, 403, FRAME, false, 0},
        {640, 360, 4, 800, FRAME, false, 0}, {321, 200, 5, 1, FRAME, false, 0},
        // an odd-width box inside the frame: triangles past it are drawn a pixel at a time
        {320, 180, 6, 401, {37, 11, 187, 111}, true, 0}, {323, 181, 7, 402, {-5, 40, 200, 190}, true, 0},
        {320, 180, 10, 401, {37, 11, 187, 111}, true, 1}, {641, 361, 11, 802, {30, 20, 636, 340}, false, 1},
        {320, 180, 12, 401, {37, 11, 187, 111}, true, 2}, {320, 180, 13, 402, {37, 11, 187, 111}, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        render_width = c.width;
        render_height = c.height;
        MeshBytes m = awkward_triangles(c.seed, c.count, c.fit ? &c.box : nullptr);
        if (c.fit >= 2) {
            // one more triangle, drawn in front, with a vertical right edge; its last vertex is
            // the last of the mesh
            if (m.vertices.size() % 2 == 1) { // three more make the count odd
                screen_vertices[m.vertices.size()] = screen_vertex(50.0f, 50.0f, 1.0f, 9.0f, 9.0f, 9.0f);
                m.vertices.push_back(m.vertices.back());
            }
            float right = (float)c.box.max_x + (c.fit == 3 ? 1.5f : 1.0f);
            ScreenVertex a = screen_vertex(right - 9.0f, 40.0f, 0.5f, 200.0f, 10.0f, 255.0f);
            ScreenVertex b = screen_vertex(right, 52.0f, 0.5f, 200.0f, 10.0f, 255.0f);
            ScreenVertex d = screen_vertex(right, 40.0f, 0.5f, 200.0f, 10.0f, c.fit == 2 ? 300.0f : 255.0f);
            uint32_t k = (uint32_t)m.vertices.size();
            for (const ScreenVertex& s : {a, b, d}) {
                screen_vertices[m.vertices.size()] = s;
                m.vertices.push_back(m.vertices.back());
            }
            m.triangles.push_back({{k, k + 1, k + 2}});
            ASSERT_EQ(m.vertices.size() % 2, 1u);
        }
        m.install();
        fill_background();
        if (c.stale) {
            memset(rider_mask, 1, sizeof rider_mask);
            memset(ref_mask, 1, sizeof ref_mask);
        }
        const RiderBox box = c.box.min_x > c.box.max_x ? RiderBox{-20, -20, c.width + 20, c.height + 20} : c.box;
        rider_bbox = box;
        draw_rider_triangles();
        reference_pass(m, box);
        int wrong = 0, drawn = 0;
        for (int i = 0; i < c.width * c.height; i++) {
            wrong += frame_buffer[i] != ref_frame[i] || memcmp(&depth_buffer[i], &ref_depth[i], 4) != 0 ||
                     rider_mask[i] != ref_mask[i];
            drawn += ref_mask[i];
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GE(drawn, c.count); // the fixture draws a good part of its triangles
    }
    // One triangle at a time through the public entry gives the same pixels as well.
    render_width = 320;
    render_height = 180;
    MeshBytes m = awkward_triangles(9, 200);
    fill_background();
    for (const MeshTriangle& tri : m.triangles) {
        const ScreenVertex &a = screen_vertices[tri.index[0]], &b = screen_vertices[tri.index[1]],
                           &c = screen_vertices[tri.index[2]];
        raster_triangle(a, b, c, false);
        float t = (b.sx - a.sx) * (c.sy - a.sy) - (c.sx - a.sx) * (b.sy - a.sy);
        if (t <= -0.006f)
            reference_triangle(a, b, c, t);
    }
    for (int i = 0; i < 320 * 180; i++) {
        ASSERT_EQ(frame_buffer[i], ref_frame[i]) << i;
        ASSERT_EQ(memcmp(&depth_buffer[i], &ref_depth[i], 4), 0) << i;
    }
}

TEST_F(BodyTriangles, VertexPassEqualsThePerVertexFormulas)
{
    // Bones in every combination within groups of four, lenses, an unknown bone, and a count
    // that leaves a partial group at the end; then runs of four of one bone (the shading's
    // one-bone quads), and such runs on one position (one frame for the four, limb joints and
    // board tips included).
    struct Case {
        int run;          // vertices in a row on one bone
        bool one_position; // the run shares its position, so its vertices bind alike
    };
    const Case cases[] = {{1, false}, {4, false}, {4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run * 10 + (c.one_position ? 1 : 0));
        MeshBytes m;
        Lcg g = {77};
        const uint32_t bones[] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 1, 2, 2};
        Vec3 p = {0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 203; k++) {
            int j = k / c.run;
            uint32_t bone = bones[(j * 7 + j / 16) % 16];
            if (!c.one_position || k % c.run == 0)
                p = {g.in(-0.8f, 0.8f), g.in(-0.45f, 0.65f), g.in(-0.3f, 0.3f)};
            Vec3 n = {g.in(-1.0f, 1.0f), g.in(-1.0f, 1.0f), g.in(-1.0f, 1.0f)};
            if (k % 29 == 0)
                n = {0.0f, 0.0f, 0.0f}; // a zero normal faces nowhere
            uint32_t colour = bone == 2 && k % 3 == 0 ? LENS_COLOUR : (uint32_t)(g.next() * 16777215.0f);
            m.vertices.push_back({p, n, bone, colour});
        }
        m.install();
        render_width = 640;
        render_height = 360;
        for (int course = 0; course < 3; course++) {
            SCOPED_TRACE(course);
            course_index = course;
            park_sunset = course == 2;
            RiderState r = riding();
            build_pose(r);
            look_at_rider(r, 3.0f);
            draw_rider(r);
            Vec3 eye = {camera.cam_x, camera.cam_y, camera.cam_z};
            for (uint32_t i = 0; i < m.vertices.size(); i++) {
                SCOPED_TRACE(i);
                const MeshVertex& mv = m.vertices[i];
                BoneFrame f = binding_frame(i);
                Vec3 wp = frame_point(f, mv.position);
                Vec3 n = normalise(frame_vector(f, mv.normal));
                Vec3 v = normalise(eye - wp);
                Rgb col = shade_rider_vertex(wp, n, v, mv);
                float d = wp.z - camera.cam_z;
                ScreenVertex want = {project_x(wp.x, d), project_y(wp.y, d), d - 0.021f, col.red, col.green, col.blue};
                EXPECT_EQ(memcmp(&skinned_positions[i], &wp, sizeof wp), 0);
                EXPECT_EQ(memcmp(&screen_vertices[i], &want, sizeof want), 0);
            }
        }
    }
    park_sunset = false;
}

TEST_F(BodyTriangles, HostileVerticesStayInsideTheBuffers)
{
    // Positions and normals that are not numbers, infinite or absurdly large, on every bone,
    // among ordinary vertices; under the sanitizers any read or write outside a buffer or a
    // table (backdrop, limb tables, frame, depth, mask) fails the run.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float hostile[] = {nan, inf, -inf, 1e30f, -1e30f, 3e9f, -3e9f, 0.0f};
    MeshBytes m;
    for (uint32_t k = 0; k < 64 * 11; k++) {
        uint32_t bone = k % 11;
        float h = hostile[(k / 11) % 8], o = 0.1f * (float)(k % 5);
        Vec3 p = k % 3 == 0 ? Vec3{h, o, 0.0f} : k % 3 == 1 ? Vec3{o, h, h} : Vec3{0.05f, o - 0.2f, 0.02f};
        Vec3 n = k % 4 == 0 ? Vec3{h, h, h} : Vec3{0.0f, 1.0f, 0.0f};
        m.vertices.push_back({p, n, bone, bone == 2 ? LENS_COLOUR : 0x808080u});
    }
    for (uint32_t k = 0; k + 2 < m.vertices.size(); k++)
        m.triangles.push_back({{k, (k * 7 + 1) % (uint32_t)m.vertices.size(), k + 2}});
    m.install();
    const int32_t sizes[][2] = {{320, 180}, {1479, 832}, {1920, 1080}};
    for (const auto& s : sizes) {
        render_width = s[0];
        render_height = s[1];
        for (float distance : {3.0f, 0.0f, -2.0f}) { // in front, at the eye, behind it
            RiderState r = riding();
            build_pose(r);
            look_at_rider(r, distance);
            for (int i = 0; i < render_width * render_height; i++) {
                frame_buffer[i] = 0xFF808080u;
                depth_buffer[i] = 500.0f;
            }
            draw_rider(r);
            draw_rider_triangles();
            EXPECT_GE(rider_bbox.min_x, 0);
            EXPECT_LE(rider_bbox.max_x, render_width - 1);
            EXPECT_GE(rider_bbox.min_y, 0);
            EXPECT_LE(rider_bbox.max_y, render_height - 1);
        }
    }
    // Screen records placed directly, with the same values, through the public entry too.
    render_width = 320;
    render_height = 180;
    for (float h : hostile)
        for (float k : hostile) {
            raster_triangle({h, 10.0f, 1.0f, h, 0.0f, 0.0f}, {40.0f, k, h, 0.0f, k, 0.0f}, {k, h, 1.0f, 0.0f, 0.0f, h}, true);
            raster_triangle({10.0f, 10.0f, 1.0f, 9.0f, 9.0f, 9.0f}, {h, 40.0f, 1.0f, 9.0f, 9.0f, 9.0f},
                            {40.0f, 10.0f, 1.0f, 9.0f, 9.0f, 9.0f}, true);
        }
}

TEST_F(BodyTriangles, TrianglesBehindOthersLoseExactlyAsOnePixelAtATime)
{
    // Near flat walls, then triangles over them whose depth is the same (ties: the later one
    // wins), a rounding behind, a little or far behind, sloped, or not a number or infinite at
    // one vertex; small and large, at the right edge, partly off the wall, coloured four-wide
    // or a pixel at a time; small ones half behind a wall.
    render_width = 323;
    render_height = 181;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float behind[] = {0.0f, 1e-7f, 2e-6f, 1e-3f, 0.5f, 600.0f};
    const float odd[] = {nan, inf, -inf};
    MeshBytes m;
    auto add = [&](ScreenVertex a, ScreenVertex b, ScreenVertex c) {
        uint32_t k = (uint32_t)m.vertices.size();
        for (const ScreenVertex& s : {a, b, c}) {
            screen_vertices[m.vertices.size()] = s;
            m.vertices.push_back({{0.0f, 0.5f, 0.0f}, {0, 1, 0}, (uint32_t)BONE_TORSO, 0});
        }
        m.triangles.push_back({{k, k + 1, k + 2}});
    };
    Lcg g = {31};
    for (int n = 0; n < 48; n++) {
        float cx = n % 6 == 5 ? 318.0f : g.in(20.0f, 300.0f), cy = g.in(20.0f, 160.0f), wall = g.in(1.0f, 4.0f);
        float w = n % 7 == 3 ? 6.0f : 25.0f; // the narrow wall leaves the larger triangles' boxes partly uncovered
        // the wall: two triangles, counter-clockwise on screen
        ScreenVertex p0 = {cx - w, cy - w, wall, 90.0f, 90.0f, 90.0f}, p1 = {cx - w, cy + w, wall, 90.0f, 90.0f, 90.0f};
        ScreenVertex p2 = {cx + w, cy + w, wall, 90.0f, 90.0f, 90.0f}, p3 = {cx + w, cy - w, wall, 90.0f, 90.0f, 90.0f};
        add(p0, p1, p2);
        add(p0, p2, p3);
        float size = n % 3 == 0 ? 12.0f : g.in(0.8f, 3.0f), slope = n % 2 ? 0.2f : 0.0f;
        for (float d : behind) {
            float x = cx + g.in(-8.0f, 8.0f), y = cy + g.in(-8.0f, 8.0f);
            ScreenVertex a = {x - size, y - size, wall + d, 200.0f, 10.0f, 10.0f};
            ScreenVertex b = {x - size, y + size, wall + d + slope, 10.0f, 200.0f, 10.0f};
            ScreenVertex c = {x + size, y + size * 0.5f, wall + d + slope * 0.5f, 10.0f, 10.0f, 200.0f};
            if (n % 4 == 1) // a channel out of range: the pixel-at-a-time colour
                b.green = 300.0f;
            add(a, b, c);
        }
        ScreenVertex v[3] = {{cx - 3.0f, cy - 3.0f, wall + 1.0f, 50.0f, 60.0f, 70.0f},
                             {cx - 3.0f, cy + 3.0f, wall + 1.0f, 50.0f, 60.0f, 70.0f},
                             {cx + 3.0f, cy + 2.0f, wall + 1.0f, 50.0f, 60.0f, 70.0f}};
        v[n % 3].depth = odd[n / 3 % 3]; // the odd depth at each vertex in turn
        add(v[0], v[1], v[2]);
    }
    // Small boxes two to eight columns wide behind a wall that covers only their first four
    // columns (or only the rest): the columns left uncovered are drawn.
    for (int width = 2; width <= 8; width++)
        for (int first_covered = 0; first_covered < 2; first_covered++) {
            float x = 12.0f + 36.0f * (float)(width - 2), y = first_covered ? 150.0f : 130.0f;
            float left = first_covered ? x - 5.0f : x + 4.0f, right = first_covered ? x + 4.0f : x + 12.0f;
            ScreenVertex p0 = {left, y - 5.0f, 1.0f, 90.0f, 90.0f, 90.0f}, p1 = {left, y + 11.0f, 1.0f, 90.0f, 90.0f, 90.0f};
            ScreenVertex p2 = {right, y + 11.0f, 1.0f, 90.0f, 90.0f, 90.0f}, p3 = {right, y - 5.0f, 1.0f, 90.0f, 90.0f, 90.0f};
            add(p0, p1, p2);
            add(p0, p2, p3);
            // columns x .. x + width - 1, rows y .. y + 5
            add({x + 0.2f, y, 1.5f, 200.0f, 10.0f, 10.0f}, {x + 0.2f, y + 6.0f, 1.5f, 10.0f, 200.0f, 10.0f},
                {x + (float)width - 0.3f, y + 3.0f, 1.5f, 10.0f, 10.0f, 200.0f});
        }
    m.install();
    fill_background();
    const RiderBox box = {0, 0, render_width - 1, render_height - 1};
    rider_bbox = box;
    draw_rider_triangles();
    reference_pass(m, box);
    int wrong = 0;
    for (int i = 0; i < render_width * render_height; i++)
        wrong += frame_buffer[i] != ref_frame[i] || memcmp(&depth_buffer[i], &ref_depth[i], 4) != 0 || rider_mask[i] != ref_mask[i];
    EXPECT_EQ(wrong, 0);
}
