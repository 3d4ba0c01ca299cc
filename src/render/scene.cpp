// Frame composition: clamps the render size, places the camera behind and above the rider
// shown, poses it, keeps the board's tips on screen and runs the passes in their order.
// Owns the replay caption values.
#include <cmath>

#include "app/assets.h"
#include "body/body.h"
#include "game/game.h"
#include "render/effects.h"
#include "render/render.h"
#include "rider/rider.h"

// Turns one rider record into a finished frame. compose_scene fetches the record and hands it to
// place_camera, which fills the shared camera from the blend weights of air_weights; build_pose
// then supplies the bone_frames that write_captions and fit_board_tips read. The camera has to be
// final before the first pass draws, because fit_board_tips still moves centre_y. The passes share
// frame_buffer and depth_buffer, so their order is part of the result.
float caption_air = 0.0f;
float caption_spin_deg = 0.0f;
float caption_spin_rate_deg = 0.0f;
float caption_grab = 0.0f;
int32_t caption_inverted = 0;
float caption_last_air = 0.0f;
float caption_impact = 0.0f;
int32_t caption_practice = 0;

static constexpr float RAD_TO_DEG = 57.29578f;

// How far into an air the rider is: 0 on snow, rising to 1 in mid-flight.
struct AirWeights {
    float m;  // mid-air weight, 0 at take-off and landing
    float l;  // late-flight weight of a high air
    float al; // sideways swing through the flight
    float o;  // flight progress - 0.5
    float r;
    // ap, scaled by the negative L2, lowers the camera; ao and am lift the rider within the frame;
    // an lengthens the focal length.
    float ap, ao, an, am;
};

static AirWeights air_weights(const RiderState& p)
{
    AirWeights w;
    if (p.air_time == 0.0f) {
        // These are the values the formulas below give at u = 0, so take-off starts without a
        // jump: al = sin(3.12 * -0.47) = -0.9946, o = -0.5 and r = 0.49 * -0.5 = -0.245.
        w = {0.0f, 0.0f, -0.99455565f, -0.5f, -0.245f, 0.0f, 0.0f, 0.0f, 0.0f};
        return w;
    }
    float g0 = terrain_height(p.pos_x, p.pos_z);
    float hgt = p.pos_y - g0 > 0.0f ? p.pos_y - g0 : 0.0f;
    // The floor of 0.1 keeps a zero flight_time from dividing by zero, and the clamp holds u at 1
    // when the air outlasts flight_time.
    float u = clamp01(p.air_time / (p.flight_time > 0.1f ? p.flight_time : 0.1f));
    // Full weight needs 0.45 s since take-off and 0.5 s left before landing; a shorter air never
    // reaches 1.
    w.m = smoothstep(2.2222223f * p.air_time) * smoothstep(2.0f * p.time_to_land);
    w.al = std::sin(3.12f * (u - 0.47f));
    w.o = u - 0.5f;
    w.r = 0.49f * w.o;
    // Starts at 22 % of the flight and is full at 68 %, but only with 0.83 s left to land and 3.6
    // m of height.
    w.l = smoothstep(2.173913f * (u - 0.22f)) * smoothstep(1.2048193f * p.time_to_land) * smoothstep(0.2777778f * hgt);
    float ap = 0.12f * hgt;
    w.ap = (ap < 0.72f ? ap : 0.72f) * w.m;
    w.ao = 0.157f * w.m;
    w.an = 0.051f * w.m;
    w.am = 0.038f * w.l;
    return w;
}

// Places the camera for mode 0 (behind, board side), 1 (behind, other side) or 2 (distant).
void place_camera(const RiderState& p, int32_t mode, float W, float H)
{
    const AirWeights w = air_weights(p);
    const float m = w.m;
    const bool air = p.air_time != 0.0f;
    const bool kicker = p.jump_practice && p.kicker_z == 44.0f; // an air off the practice kicker
    const float e1 = p.edge_s1, e2 = p.edge_s2, d = p.edge_s1 - p.edge_s3;
    const float sb = p.stance_blend, cs = p.crouch_smooth;
    const float lt = clamp01(0.81f * cs + p.land_tilt), rn = p.rail_near2;
    const bool near_modes = mode != 2;

    // stance: off the practice kicker the view swings to the take-off's leading side
    float S = sb;
    if (kicker && near_modes) {
        float w0 = p.wipeout_timer != 0.0f ? 1.36f - p.wipeout_timer : p.ground_time;
        // In the air b reaches 1 after 0.25 s. Back on snow it stays 1 until w0 is 0.28, then
        // returns to 0 by 1.2, so the view eases back to the normal stance. During a wipeout the
        // clock is 1.36 - wipeout_timer instead of ground_time.
        float b = air ? smoothstep(4.0f * p.air_time) : 1.0f - smoothstep(1.0869565f * (w0 - 0.28f));
        S = sb + ((p.takeoff_right_lead ? -1.0f : 1.0f) - sb) * b;
    }

    float lat, T;
    if (near_modes) {
        const float A = mode == 0 ? 0.7f : -0.53f, B = mode == 0 ? 0.91f : -1.21f, k = mode == 0 ? 0.41f : -0.22f;
        lat = 0.16f * (p.shifty + (1.0f - smoothstep(3.125f * p.ground_time)) * p.land_shifty) - 0.32f * d +
              (A * lt + B) * S + k * sb * rn + 0.21f * e1 * p.carve_load - 0.24f * p.rail_lean +
              0.26f * p.air_press_side + 0.36f * e2;
        // Counts only for nearly straight airs: it is gone once the spin rate reaches 2.8 rad/s or
        // the spin angle 0.8 rad, about 46 degrees.
        float q = (1.0f - smoothstep(0.35714287f * std::fabs(p.spin_rate))) *
                  (1.0f - smoothstep(1.25f * std::fabs(p.spin_angle))) * m * S;
        if (mode == 0) {
            T = -1.55f;
            lat += (0.87f - 1.72f * p.grab_twist) * q;
        } else {
            T = 1.62f;
            lat += (-0.94f - 0.76f * p.grab_twist) * q;
        }
    } else {
        T = -1.55f;
        lat = -1.48f * sb + 0.36f * e2 - 0.32f * d;
    }
    // At m = 1 this leaves 0.64 of lat plus T * al, which sweeps the camera from one side to the
    // other, crossing zero at 47 % of the flight.
    lat += (T * w.al - 0.36f * lat) * m;

    float f = 0.0f, hy = 0.0f, px = -0.089f, L1 = w.l, L2 = -1.0f;
    if (kicker && near_modes) {
        f = m;
        hy = 0.17f * m;
        px = 0.055f * m - 0.089f;
        float r2 = w.r, g = 0.72f * f;
        // With a flip and f = 1, r2 is 0 and g is 1, so lat becomes exactly c * S, a steady side
        // view; L1 falls to 0.2 l and L2 rises to -0.3, which damps the vertical movement.
        if (p.flips >= 1) {
            r2 = w.r * (1.0f - f);
            g = (0.28f * f + 0.72f) * f;
            L1 = (1.0f - 0.8f * f) * w.l;
            L2 = 0.7f * f - 1.0f;
        }
        float c = mode == 0 ? 1.24f : -1.46f;
        lat += (c * S - lat + r2) * g;
    }

    bool poke = false;
    if (near_modes) {
        if (p.poke_active) {
            float c2 = mode == 0 ? -1.5f : -2.24f;
            // Applied after the kicker pull, so at full grab_twist and m = 1 it replaces that
            // result.
            lat += (c2 * S + 0.47f * w.o - lat) * p.grab_twist * m;
            poke = true;
        }
        if (p.jump_practice)
            lat *= 1.0f + 0.55f * clamp01(-p.stance_target * lat) * lt * (m - 1.0f);
    } else {
        poke = p.poke_active;
    }

    // faster means a wider view
    float F0 = (0.016f * cs + w.an + 1.021f - 0.0054f * p.speed) * H;
    float focal = F0 * (1.0f + (mode == 1 ? 0.12f : 0.16f) * f);
    // focal scales with H, so a frame narrower than 1.1 H would see too little to the sides; the
    // shorter focal length widens it.
    if (1.1f * H > W)
        focal *= 0.83f;

    float butter = std::fabs(p.butter), dist;
    if (near_modes) {
        const float D0 = mode == 0 ? 2.54f : 2.39f, D1 = mode == 0 ? 1.39f : 0.99f;
        dist = 0.055f * d + 0.18f * butter + 0.18f * cs + D0 + 0.21f * p.brake + 0.42f * p.absorb_pose + D1 * m;
        if (mode == 1)
            dist += 0.42f * f;
        if (poke)
            dist -= 0.39f * p.grab_twist * m;
        dist += 0.61f * (1.0f - smoothstep(p.speed / 7.0f));
    } else {
        dist = 0.21f * p.brake + 6.55f + 0.4f * m + butter * 0.18f + 0.18f * cs + 0.055f * d;
    }

    camera.cam_z = p.pos_z - dist;
    camera.cam_x = p.pos_x + lat - 0.59f * dist * std::sin(p.heading_smooth);

    float hy2, K3;
    if (near_modes) {
        hy2 = (mode == 0 ? 1.46f : 1.26f) - 0.12f * butter - 0.23f * cs - 0.097f * std::fabs(e2) - 0.3f * rn -
              0.23f * std::fabs(p.deep_carve) - hy;
        K3 = mode == 0 ? 1.89f : 0.32f;
        if (poke)
            hy2 += m * p.grab_twist * (1.0f - 0.79f * w.l) * (mode == 0 ? 0.87f : 0.56f);
    } else {
        hy2 = 4.7f - 0.12f * butter - 0.097f * std::fabs(e2) - 0.23f * cs - hy;
        K3 = 2.95f;
    }
    float y = p.pos_y + hy2 + K3 * L1 + w.ap * L2;
    // Sampled under the camera, not the rider, so cam_x and cam_z must be set first.
    float floor_y = terrain_height(camera.cam_x, camera.cam_z) + 0.53f; // never below 0.53 m over the snow
    camera.cam_y = y > floor_y ? y : floor_y;
    camera.focal = focal;

    if (p.jump_practice)
        px += 0.022f * lt;
    // 0 for frames of aspect 0.7 or narrower and 1 from 1.7, so the sideways shift fades out on
    // tall screens.
    float a = clamp01(W / H - 0.7f);
    camera.centre_x = (a * lat * px + 0.041f * p.heading_smooth + 0.5f - 0.05f * d) * W +
                      (camera.cam_x - p.pos_x) * focal / dist;
    // The last term cancels the projection of the rider's position at depth dist, so the bracket
    // alone is the screen height of pos_y: with the other terms zero and H = 1000, row 806.
    camera.centre_y = (0.018f * p.crouch + 0.048f * p.curvature + 0.806f - 0.025f * std::fabs(e1) - 0.048f * rn -
                       0.037f * cs - w.ao - w.am) * H +
                      (p.pos_y - camera.cam_y) * focal / dist;
}

static void write_captions(const RiderState& p)
{
    bool air = p.air_time != 0.0f;
    caption_air = p.air_time;
    caption_spin_deg = std::fabs(p.spin_angle) * RAD_TO_DEG;
    caption_spin_rate_deg = std::fabs(p.spin_rate) * RAD_TO_DEG;
    caption_grab = air ? p.grab_time : p.last_grab_time;
    // The 0.1 margin keeps a head about level with the board from counting as inverted.
    caption_inverted = air && bone_frames[BONE_HEAD].origin.y < bone_frames[BONE_BOARD].origin.y - 0.1f ? 1 : 0;
    caption_last_air = p.last_air;
    caption_impact = p.impact;
    caption_practice = p.jump_practice ? 1 : 0;
}

// Raises the horizon so that neither board tip falls below 93.8 % of the frame.
static void fit_board_tips(float H)
{
    const BoneFrame& b = bone_frames[BONE_BOARD];
    float y_max = 0.0f;
    for (int k = 0; k < 2; k++) {
        float side = k == 0 ? 1.0f : -1.0f;
        Vec3 tip = b.origin + b.y_axis * 0.035f + b.x_axis * (0.81f * side);
        float depth = tip.z - camera.cam_z;
        // Keeps the division below finite and positive when a tip comes close to the eye or behind
        // it.
        if (depth < 0.5f)
            depth = 0.5f;
        float y = camera.focal * (camera.cam_y - tip.y) / depth + camera.centre_y;
        if (y > y_max)
            y_max = y;
    }
    // With H = 1000 the limit is row 938; a tip at 960 moves centre_y up by 22, and the whole
    // picture with it.
    float over = y_max - 0.938f * H;
    if (over > 0.0f)
        camera.centre_y -= over;
}

uint32_t* compose_scene(int32_t width, int32_t height, int32_t mode, int32_t frames_back)
{
    render_width = width;
    render_height = height;
    clamp_render_size();
    // Read after clamp_render_size, which may change the requested size.
    const float W = (float)render_width, H = (float)render_height;
    const RiderState& p = *replay_frame(frames_back);

    place_camera(p, mode, W, H);
    build_pose(p);
    if (frames_back > 0)
        write_captions(p);
    // Needs the posed board from build_pose and must precede render_terrain, or the passes would
    // disagree on the horizon.
    fit_board_tips(H);

    render_terrain();
    // Fills the pixels above column_top, so render_terrain has to run first.
    draw_sky();
    draw_objects();
    // draw_objects skips lift towers, so this call is what draws them.
    if (course_index == 2)
        draw_lift(p.run_time);
    draw_rails();
    draw_board_tracks(p, frames_back);
    // the rider's triangles need the vertex pass of this frame, so both wait for a usable mesh
    uint32_t vertices = rider_vertex_count();
    bool mesh = vertices >= 1 && vertices <= MAX_MESH_VERTICES && rider_triangle_count() <= MAX_MESH_TRIANGLES;
    if (mesh)
        draw_rider(p);
    draw_board_shadow(p);
    draw_hand_drag_spray(p, frames_back);
    if (mesh)
        draw_rider_triangles();
    draw_snow_spray(p, frames_back);
    if (course_index == 1)
        draw_falling_snow(p.run_time, p.pos_x);
    return frame_buffer;
}
