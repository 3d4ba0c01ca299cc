// The title posters' rider: each poster's moment as a RiderState, posed by build_pose, skinned,
// lit by shade_rider_vertex under the backdrop's sun and rasterised by draw_rider_triangles at
// twice the canvas resolution, tile by tile through the game's frame and depth buffers.
#include <cstring>

#include "body/body.h"
#include "game/game.h"
#include "poster_rider.h"
#include "render/targets.h"
#include "rider/rider.h"
#include "world/world.h"

// The painting kit's own sine and cosine (paint.cpp): the same bits on every machine.
float psin(float x);
float pcos(float x);

namespace {

constexpr int RENDER_SCALE = 2; // rider samples per canvas pixel, each way
constexpr float SHADOW_MIN_ELEVATION = 0.45f; // a lower sun's shadow would run off the poster

// One poster's moment and the camera that frames it.
struct Shot {
    int32_t course;        // whose rider light: 0, 1, 2
    bool sunset;
    float sun_azimuth, sun_elevation; // the backdrop's sun, radians (azimuth from ahead toward +x)
    float yaw, pitch, roll; // the camera: turn toward +x, tilt down, roll counter-clockwise
    float distance;        // eye to the rider's centre of mass, metres
    float focal;           // canvas heights per unit of view slope
    float at_x, at_y;      // canvas fractions where the centre of mass appears
    float ground_y;        // world height of the plane that takes the shadow (in the air: a metre under the board)
    void (*pose)(RiderState&);
};

void base_state(RiderState& r)
{
    std::memset(&r, 0, sizeof r);
    r.rail_index = -1;
    r.stance_blend = 1.0f;
    r.next_jump = 100.0f;
    r.speed = 14.0f;
    r.ground_time = 2.0f;
}

// In the air, halfway through a long flight, with grab g held at full reach.
void airborne(RiderState& r, int32_t g, float height)
{
    r.air_time = 0.7f;
    r.flight_time = 1.8f;
    r.time_to_land = 1.1f;
    r.pos_y = height;
    r.grab_id = g;
    r.held_grab = g;
    r.grab = 1.0f;
    r.grab_smooth = r.grab_target = r.grab_blend = r.grab_reach = r.grab_strength = r.grab_pose = 1.0f;
    r.grab_hold = 0.5f;
    r.ground_time = 0.0f;
}

// GHOST RIDGE: a method high over the cornice, the board shown off behind.
void pose_ghost_ridge(RiderState& r)
{
    base_state(r);
    airborne(r, GRAB_METHOD, 3.2f);
    r.heading = -1.57f;
    r.shifty = 0.25f;
    r.crouch = r.crouch_smooth = 0.4f;
}

// TIMBER PASS: a deep heel-side carve in powder, sitting into the turn with the chest and goggles
// toward the eye and the rear hand trailing in the snow (a toe-side carve seen so lies face down).
void pose_timber_pass(RiderState& r)
{
    base_state(r);
    r.heading = 1.7f;
    r.powder = 1.0f;
    r.lean = 1.0f;
    r.edge = 1.0f;
    r.deep_carve = 1.0f;
    r.carve_depth = 1.0f;
    r.carve_load = 1.0f;
    r.edge_side = 1.0f;
    r.edge_s1 = r.edge_s2 = r.edge_s3 = 1.0f;
    r.crouch = r.crouch_smooth = 0.6f;
    r.load = 1.0f;
}

// The park: a backside spin with an indy, three quarters round, above the kicker at sunset.
void pose_park(RiderState& r)
{
    base_state(r);
    airborne(r, GRAB_INDY, 2.6f);
    r.heading = 1.2f;
    r.spin_angle = 2.8f;
    r.spin_rate = 7.0f;
    r.spin_dir = 1;
    r.crouch = r.crouch_smooth = 0.5f;
}

constexpr Shot SHOTS[POSTER_COUNT] = {
    // GHOST RIDGE: sun high on the right, a little behind the eye; seen from below, the base up
    {0, false, 1.75f, 0.6f, 0.12f, -0.4f, -0.25f, 9.0f, 2.2f, 0.7f, 0.33f, 2.2f, pose_ghost_ridge},
    // TIMBER PASS: a weak high sun through cloud, ahead on the right; from a little above, rolled with the turn
    {1, false, 0.9f, 0.9f, -0.55f, 0.05f, 0.25f, 7.5f, 2.0f, 0.64f, 0.63f, 0.0f, pose_timber_pass},
    // the park at sunset: the low sun from the right, nearly side-on; from below, rolled into the spin
    {2, true, 1.7f, 0.1f, 0.05f, -0.45f, 0.35f, 9.5f, 2.1f, 0.66f, 0.34f, 1.6f, pose_park},
};
static_assert(sizeof(SHOTS) / sizeof(SHOTS[0]) == POSTER_COUNT);

// The camera of the last pose, in world metres.
struct View {
    Vec3 eye, right, up, forward;
    float focal, centre_x, centre_y;
};

View view;
int posed_width = 0, posed_height = 0;
ScreenVertex poster_vertices[RIDER_MAX_VERTICES]; // at RENDER_SCALE times the canvas
float posed_box[4];

View make_view(const Shot& s, Vec3 target, int width, int height)
{
    View v;
    float cp = pcos(s.pitch);
    v.forward = {psin(s.yaw) * cp, -psin(s.pitch), pcos(s.yaw) * cp};
    Vec3 right = normalise(cross({0.0f, 1.0f, 0.0f}, v.forward));
    Vec3 up = cross(v.forward, right);
    // rolling keeps right x up = forward, so the faces keep the winding the culling expects
    v.right = right * pcos(s.roll) + up * psin(s.roll);
    v.up = up * pcos(s.roll) - right * psin(s.roll);
    v.eye = target - v.forward * s.distance;
    v.focal = s.focal * (float)height;
    v.centre_x = s.at_x * (float)width;
    v.centre_y = s.at_y * (float)height;
    return v;
}

// Canvas position of world point p; false behind the eye.
bool project(const View& v, Vec3 p, float& x, float& y, float& depth)
{
    Vec3 d = p - v.eye;
    depth = dot(d, v.forward);
    if (depth < 0.05f)
        return false;
    x = v.centre_x + v.focal * dot(d, v.right) / depth;
    y = v.centre_y - v.focal * dot(d, v.up) / depth;
    return true;
}

void point_on_canvas(Vec3 p, float out[2])
{
    float depth;
    if (!project(view, p, out[0], out[1], depth))
        out[0] = out[1] = -1.0f;
}

// Marks shadow coverage of one cast triangle (canvas pixel centres inside it, either winding).
void cover(float* shadow, int width, int height, const float x[3], const float y[3])
{
    float area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    if (area > -0.01f && area < 0.01f)
        return;
    float lo_x = x[0] < x[1] ? (x[0] < x[2] ? x[0] : x[2]) : (x[1] < x[2] ? x[1] : x[2]);
    float hi_x = x[0] > x[1] ? (x[0] > x[2] ? x[0] : x[2]) : (x[1] > x[2] ? x[1] : x[2]);
    float lo_y = y[0] < y[1] ? (y[0] < y[2] ? y[0] : y[2]) : (y[1] < y[2] ? y[1] : y[2]);
    float hi_y = y[0] > y[1] ? (y[0] > y[2] ? y[0] : y[2]) : (y[1] > y[2] ? y[1] : y[2]);
    int x0 = lo_x < 0.0f ? 0 : (int)lo_x, x1 = hi_x > (float)(width - 1) ? width - 1 : (int)hi_x;
    int y0 = lo_y < 0.0f ? 0 : (int)lo_y, y1 = hi_y > (float)(height - 1) ? height - 1 : (int)hi_y;
    float inv = 1.0f / area;
    for (int j = y0; j <= y1; j++)
        for (int i = x0; i <= x1; i++) {
            float px = (float)i + 0.5f, py = (float)j + 0.5f;
            float b1 = ((px - x[0]) * (y[2] - y[0]) - (py - y[0]) * (x[2] - x[0])) * inv;
            float b2 = ((py - y[0]) * (x[1] - x[0]) - (px - x[0]) * (y[1] - y[0])) * inv;
            if (b1 >= 0.0f && b2 >= 0.0f && b1 + b2 <= 1.0f)
                shadow[(size_t)j * width + i] = 1.0f;
        }
}

uint32_t canvas_pixel(const float* canvas, int width, int x, int y)
{
    const float* p = canvas + 4 * ((size_t)y * width + x);
    float a = p[3] > 0.0f ? p[3] : 1.0f;
    uint32_t c[3];
    for (int k = 0; k < 3; k++) {
        float v = p[k] / a * 255.0f + 0.5f;
        c[k] = v <= 0.0f ? 0u : (v >= 255.0f ? 255u : (uint32_t)v);
    }
    return 0xFF000000u | c[2] << 16 | c[1] << 8 | c[0];
}

} // namespace

void pose_poster_rider(int poster, const uint8_t* mesh, int width, int height, PosterRider& out, float* shadow)
{
    const Shot& s = SHOTS[poster];
    set_rider_mesh(mesh);
    RiderState r;
    s.pose(r);
    // a regular rider, lit as on that mountain; the settings the body reads are put back after
    int32_t saved_course = course_index;
    bool saved_sunset = park_sunset, saved_goofy = goofy;
    course_index = s.course;
    park_sunset = s.sunset;
    goofy = false;
    build_pose(r);
    build_limb_blends();
    bind_mesh_vertices();
    set_rider_light(1.0f);
    course_index = saved_course;
    park_sunset = saved_sunset;
    goofy = saved_goofy;
    // the sun where the backdrop paints it
    float ce = pcos(s.sun_elevation);
    Vec3 sun = {psin(s.sun_azimuth) * ce, psin(s.sun_elevation), pcos(s.sun_azimuth) * ce};
    rider_light.sun = sun;

    view = make_view(s, centre_of_mass(), width, height);
    posed_width = width;
    posed_height = height;
    uint32_t n = rider_vertex_count();
    const MeshVertex* verts = rider_vertices();
    float box[4] = {1e9f, 1e9f, -1e9f, -1e9f};
    for (uint32_t i = 0; i < n && i < RIDER_MAX_VERTICES; i++) {
        const MeshVertex& mv = verts[i];
        BoneFrame f = binding_frame(i);
        Vec3 p = frame_point(f, mv.position);
        skinned_positions[i] = p;
        Vec3 nrm = normalise(frame_vector(f, mv.normal));
        Rgb c = shade_rider_vertex(p, nrm, normalise(view.eye - p), mv);
        ScreenVertex& sv = poster_vertices[i];
        float x = 0.0f, y = 0.0f, depth = 0.0f;
        project(view, p, x, y, depth);
        sv = {x * (float)RENDER_SCALE, y * (float)RENDER_SCALE, depth, c.red, c.green, c.blue};
        box[0] = x < box[0] ? x : box[0];
        box[1] = y < box[1] ? y : box[1];
        box[2] = x > box[2] ? x : box[2];
        box[3] = y > box[3] ? y : box[3];
    }
    std::memcpy(posed_box, box, sizeof box);
    std::memcpy(out.box, box, sizeof box);

    const BoneFrame& b = bone_frames[BONE_BOARD];
    point_on_canvas(b.origin, out.board);
    point_on_canvas(b.origin + b.x_axis * 0.75f, out.nose);
    point_on_canvas(b.origin - b.x_axis * 0.75f, out.tail);
    Vec3 hand_rear = frame_point(bone_frames[BONE_FOREARM_REAR], {0.0f, -REST_FOREARM, 0.0f});
    Vec3 hand_front = frame_point(bone_frames[BONE_FOREARM_FRONT], {0.0f, -REST_FOREARM, 0.0f});
    point_on_canvas(hand_rear.y < hand_front.y ? hand_rear : hand_front, out.drag);

    if (!shadow)
        return;
    // every triangle cast along the sun onto the snow's plane
    float se = s.sun_elevation > SHADOW_MIN_ELEVATION ? s.sun_elevation : SHADOW_MIN_ELEVATION;
    Vec3 cast = {psin(s.sun_azimuth) * pcos(se), psin(se), pcos(s.sun_azimuth) * pcos(se)};
    const MeshTriangle* tris = rider_triangles();
    uint32_t tc = rider_triangle_count();
    for (uint32_t t = 0; t < tc; t++) {
        float x[3], y[3];
        bool seen = true;
        for (int k = 0; k < 3; k++) {
            uint32_t i = tris[t].index[k];
            if (i >= n) {
                seen = false;
                break;
            }
            Vec3 p = skinned_positions[i];
            Vec3 q = p - cast * ((p.y - s.ground_y) / cast.y);
            float depth;
            seen = seen && project(view, q, x[k], y[k], depth);
        }
        if (seen)
            cover(shadow, width, height, x, y);
    }
}

void draw_poster_rider(float* canvas, int width, int height)
{
    if (width != posed_width || height != posed_height)
        return;
    const int S = RENDER_SCALE;
    int W = width * S, H = height * S;
    // the rider's box in render pixels, a margin for the silhouette softening, whole canvas pixels
    int x0 = ((int)posed_box[0] - 4) * S, y0 = ((int)posed_box[1] - 4) * S;
    int x1 = ((int)posed_box[2] + 5) * S, y1 = ((int)posed_box[3] + 5) * S;
    x0 = x0 < 0 ? 0 : x0;
    y0 = y0 < 0 ? 0 : y0;
    x1 = x1 > W ? W : x1;
    y1 = y1 > H ? H : y1;
    int32_t saved_w = render_width, saved_h = render_height;
    uint32_t n = rider_vertex_count();
    // tiles the size of the game's largest frame, whole canvas pixels each
    const int TW = MAX_RENDER_WIDTH / S * S, TH = MAX_RENDER_HEIGHT / S * S;
    for (int ty = y0; ty < y1; ty += TH)
        for (int tx = x0; tx < x1; tx += TW) {
            int tw = x1 - tx < TW ? x1 - tx : TW, th = y1 - ty < TH ? y1 - ty : TH;
            render_width = tw;
            render_height = th;
            for (int j = 0; j < th; j++)
                for (int i = 0; i < tw; i++) {
                    frame_buffer[j * tw + i] = canvas_pixel(canvas, width, (tx + i) / S, (ty + j) / S);
                    depth_buffer[j * tw + i] = 1e30f;
                }
            for (uint32_t k = 0; k < n && k < RIDER_MAX_VERTICES; k++) {
                screen_vertices[k] = poster_vertices[k];
                screen_vertices[k].sx -= (float)tx;
                screen_vertices[k].sy -= (float)ty;
            }
            rider_bbox = {(int32_t)(posed_box[0] * S) - 2 - tx, (int32_t)(posed_box[1] * S) - 2 - ty,
                          (int32_t)(posed_box[2] * S) + 2 - tx, (int32_t)(posed_box[3] * S) + 2 - ty};
            draw_rider_triangles();
            // back into the canvas: every canvas pixel the rider touched gets the mean of its samples
            for (int j = 0; j < th; j += S)
                for (int i = 0; i < tw; i += S) {
                    int cx = (tx + i) / S, cy = (ty + j) / S;
                    uint32_t behind = canvas_pixel(canvas, width, cx, cy);
                    float sum[3] = {0.0f, 0.0f, 0.0f};
                    bool touched = false;
                    for (int b = 0; b < S; b++)
                        for (int a = 0; a < S; a++) {
                            uint32_t p = frame_buffer[(j + b) * tw + i + a];
                            touched = touched || p != behind;
                            sum[0] += (float)channel_r(p);
                            sum[1] += (float)channel_g(p);
                            sum[2] += (float)channel_b(p);
                        }
                    if (!touched)
                        continue;
                    float* c = canvas + 4 * ((size_t)cy * width + cx);
                    for (int k = 0; k < 3; k++)
                        c[k] = sum[k] / (float)(S * S * 255);
                    c[3] = 1.0f;
                }
        }
    render_width = saved_w;
    render_height = saved_h;
    set_rider_mesh(nullptr);
}
