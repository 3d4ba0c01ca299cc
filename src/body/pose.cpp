// The procedural pose: one RiderState becomes the board frame, the pelvis, torso, head and
// limb frames and the board bend. Owns bone_frames, pelvis_frame, bend_split, bend_base.
// Everything is built board-locally and carried to the world by the board frame at the end.
#include <cmath>

#include "body/body.h"
#include "game/game.h"
#include "rider/rider.h"
#include "world/world.h"

BoneFrame bone_frames[BONE_COUNT];
BoneFrame pelvis_frame;
float bend_split;
float bend_base;

namespace {

constexpr float PI = 3.14159265f;

// --- board yaw ---
constexpr float YAW_TWIST = -0.09f;     // the board counters the upper body's wind-up
constexpr float YAW_PREWIND = -0.05f;
constexpr float YAW_JUMP_LEAN = -0.041f; // straightens the board onto a jump's line
constexpr float YAW_RAIL_SLIDE = 1.56f;  // a full boardslide turns the board across the rail
constexpr float YAW_POKE = 1.34f;

// --- board roll (edge) and pitch ---
constexpr float ROLL_EDGE = 0.5f;       // share of the smoothed edge in the carve signal
constexpr float ROLL_LEAN = 0.5f;       // share of the body lean
constexpr float ROLL_BASE = 0.5f;       // radians of roll at full edge
constexpr float ROLL_DEPTH = 0.26f;     // extra roll of a loaded, deep carve
constexpr float ROLL_DEEP = 0.2f;       // extra roll of a deep carve
constexpr float ROLL_WIPE = 0.55f;      // the board lies on an edge after a fall
constexpr float PITCH_PRESS = -0.217f;
constexpr float PITCH_BUTTER = -0.232f;
constexpr float PITCH_WOBBLE = 0.72f;   // spin wobble rocks the board nose and tail
constexpr float PITCH_WOBBLE_SCALE = 0.25f;

// --- board tips ---
// The base is flat in the mesh (a vertex above the deck line would be lit as the deck), so
// the tips' rocker is part of their lift: both tips stand this far off the snow at rest,
// which keeps them out of it where the slope curves under the board's ends.
constexpr float BOARD_ROCKER = 0.05f;

// --- up vector in the air ---
constexpr float AIR_LEVEL_SPAN = 0.4f;  // seconds over which take-off and landing slopes fade

// --- pelvis height (crouch, absorb, compression) ---
constexpr float PELVIS_HEIGHT = 0.84f;
constexpr float PELVIS_MIN_HEIGHT = 0.42f;
constexpr float DROP_CROUCH = 0.19f;
constexpr float DROP_CHARGE = 0.11f;
constexpr float DROP_ABSORB = 0.13f;
constexpr float DROP_LIP_ABSORB = 0.08f;
constexpr float DROP_COMPRESS = 0.15f;
constexpr float DROP_SQUASH = 0.1f;
constexpr float DROP_TUCK = 0.09f;
constexpr float DROP_CARVE = 0.07f;     // at full carve depth
constexpr float DROP_HEEL_SIT = 0.06f;  // heelside carves sit down over the heels
constexpr float DROP_DEEP = 0.14f;
constexpr float DROP_POP_FLEX = 0.06f;
constexpr float DROP_POKE = 0.3f;       // the straight leg of a poke drops the hips
constexpr float DROP_AIR_TUCK = 0.12f;  // knees pulled up in the air
constexpr float DROP_BRAKE = 0.04f;
constexpr float BOB_HEIGHT = 1.0f;
constexpr float DROP_RAIL = 0.09f;      // knees soft on a rail

// --- pelvis fore-aft and across ---
constexpr float SHIFT_BUTTER = 0.12f;   // weight over the pressed end
constexpr float SHIFT_PRESS = 0.13f;
constexpr float SHIFT_AIR_PRESS = 0.08f;
constexpr float SHIFT_CARVE_X = -0.02f; // weight slightly back in a carve
constexpr float SHIFT_CARVE_Z = 0.075f; // hips over the edge in use
constexpr float SHIFT_BRAKE_Z = -0.05f; // braking sits back on the heels
constexpr float SHIFT_TWIST_X = 0.015f;

// --- pelvis and torso rotations ---
constexpr float TORSO_OPEN = 0.2f;       // shoulders open toward the nose by default
constexpr float TORSO_TWIST = 0.62f;
constexpr float TORSO_PREWIND = 0.25f;
constexpr float TORSO_SHIFTY = -0.78f;   // the upper body stays while the board turns under it
constexpr float TORSO_POKE_YAW = -0.68f;
constexpr float TORSO_RAIL_SLIDE = -0.55f; // the chest keeps facing down the rail in a slide
constexpr float TORSO_GRAB_YAW = 0.22f;  // method-style twist toward the grab
constexpr float TORSO_BEND = 0.14f;      // athletic forward bend at rest
constexpr float BEND_CROUCH = 0.3f;
constexpr float BEND_CHARGE = 0.3f;
constexpr float BEND_ABSORB = 0.22f;
constexpr float BEND_TUCK = 0.42f;
constexpr float BEND_HEEL_SIT = 0.2f;    // heelside: chest over the knees
constexpr float BEND_COUNTER_ROLL = -0.42f; // the chest stays more upright than the board
constexpr float BEND_DEEP = 0.6f;        // deep carve: reach down to the snow
constexpr float BEND_AIR_TUCK = 0.3f;
constexpr float BEND_BRAKE = -0.1f;
constexpr float BEND_GRAB_TOE = 0.4f;    // chest down toward a toe-edge grab before the reach loop
constexpr float BEND_GRAB_HEEL = 0.4f;  // chest down over a heel-edge grab, so the head stays off the cork's axis
constexpr float SIDE_GRAB_TIP = 0.0f;   // no lean toward a grabbed tip: on a cork it tipped the head under the board
constexpr float GRAB_PELVIS_HEIGHT = 0.5f; // knees pulled up to bring the board to the hand
constexpr float TORSO_SIDE_PRESS = -0.22f; // lean over the pressed end
constexpr float TORSO_SIDE_BUTTER = -0.25f;
constexpr float TORSO_SIDE_RAIL = 0.3f;
constexpr float PELVIS_TWIST = 0.3f;     // the hips follow part of the twist
constexpr float PELVIS_SHIFTY = -0.35f;
constexpr float PELVIS_ROLL = -0.2f;

// --- wipeout ---
constexpr float WIPE_LENGTH = 1.36f;
constexpr float WIPE_LIE_BEND = 1.25f;   // torso lies down toward the tumble side
constexpr float WIPE_SIT_BEND = 0.55f;

// --- head ---
constexpr float HEAD_LOOK = 1.0f;        // face turned toward the direction of travel
constexpr float HEAD_FROM_TORSO = 0.35f;
constexpr float HEAD_LIFT = -0.2f;       // chin a little down: eyes on the slope ahead
constexpr float HEAD_LEVEL = 0.6f;       // the chin lifts against the chest bend
constexpr float HEAD_ROLL_LEVEL = -0.55f; // and against the board roll
constexpr float HEAD_POKE_LOOK = 0.18f;
constexpr float HEAD_RAIL_SLIDE = -0.9f;   // eyes stay on the rail ahead
constexpr float HEAD_POKE_LIFT = -0.92f; // looking down at the poked board

// --- knees ---
constexpr float KNEE_POLE_IN = 0.12f;    // knees point a little toward the board centre
constexpr float KNEE_POLE_UP = 0.05f;
constexpr float KNEE_POLE_CROUCH = 0.1f;
constexpr float KNEE_POLE_HEEL = 0.48f;
constexpr float KNEE_CLEARANCE = 0.119f;

// --- arms ---
constexpr float ARM_REACH = 0.69f;       // hand targets stay inside 0.324 + 0.37
constexpr float HANG_OUT = 0.12f, HANG_DOWN = -0.56f, HANG_FWD = 0.16f;
constexpr float CARVE_ARM_OUT = 0.2f, CARVE_ARM_DOWN = -0.42f, CARVE_ARM_FWD = 0.3f;
constexpr float AIR_ARM_OUT = 0.34f, AIR_ARM_DOWN = -0.34f, AIR_ARM_FWD = 0.22f;
constexpr float SPIN_ARM_IN = 0.6f;      // arms pull in as the spin blurs
constexpr float RAIL_ARM_OUT = 0.46f, RAIL_ARM_DOWN = -0.28f, RAIL_ARM_FWD = 0.12f;
constexpr float FLAIL_OUT = 0.45f, FLAIL_UP = 0.1f, FLAIL_FWD = 0.2f, FLAIL_RATE = 11.0f, FLAIL_SWING = 0.16f;
constexpr float FREE_ARM_OUT = 0.4f, FREE_ARM_DOWN = -0.1f, FREE_ARM_FWD = 0.18f; // the arm not grabbing
constexpr float DEEP_HAND_HEIGHT = 0.03f; // glove centre above the snow: fingers in it
constexpr float DEEP_HAND_OUT = 0.55f;    // across the board toward the inside of the turn
constexpr float DEEP_HAND_ALONG = SHOULDER_SPREAD; // under the dragging hand's own shoulder
constexpr float DEEP_HAND_FULL = 0.65f;   // deep_carve at which the hand is down: the spray reads it from there
constexpr float POKE_ARM_OUT = 0.42f;
constexpr float ELBOW_BACK = -0.8f, ELBOW_OUT = 0.5f, ELBOW_DOWN = -0.2f;
constexpr float ELBOW_CLEARANCE = 0.065f;    // the sleeve's radius at the elbow, and a little
constexpr float HAND_REST_CLEARANCE = 0.005f; // a fallen rider's glove rests on the snow, not in it

// Where the hand end of the mesh is fullest, as forearm-local depth below the elbow and
// radius: sleeve cuff, knuckles, fingertips. A fallen hand is kept above the snow by these.
struct HandStation {
    float depth, radius;
};
constexpr HandStation HAND_STATIONS[] = {{0.3f, 0.061f}, {0.385f, 0.054f}, {0.456f, 0.02f}};

// --- centre-of-mass pin ---
constexpr float PIN_HEIGHT = 0.69f;
constexpr float PIN_HEIGHT_FLIP = 0.954f;

struct Channels {
    float s;         // stance sign
    float mirror;    // -1 goofy: a goofy rider is the regular one seen in a mirror
    bool air, rail, snow, wipe;
    float air_w;     // airborne weight
    float pin_w;     // centre-of-mass pin weight
    float land_w;    // just landed
    float R, t, G;   // grab reach, grab pose, nose-grab weights
    float sigma;     // grabbing shoulder
    float e;         // seconds since the crash
    float Lw, Sw;    // lying and sitting weights
    float fallen;
    float carve;     // + toeside, - heelside
    float roll;
    float deep;      // deep-carve engagement
    float tuck_w;    // knees pulled up in the air
    float crouch;
    float rail_w;    // arms and knees ready for a rail: rises on the approach, fades after
};

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float signf(float v) { return v < 0.0f ? -1.0f : 1.0f; }

Channels make_channels(const RiderState& r)
{
    Channels c;
    c.s = stance_sign(r);
    c.mirror = goofy ? -1.0f : 1.0f;
    c.air = r.air_time != 0.0f;
    c.rail = r.rail_index >= 0;
    c.snow = !c.air && !c.rail;
    c.rail_w = smoothstep(r.rail_near);
    c.wipe = r.wipeout_timer > 0.0f;
    c.air_w = c.air ? smoothstep(r.air_time * 8.0f) : 0.0f;
    c.pin_w = c.air ? smoothstep(4.0f * r.air_time) * smoothstep(r.time_to_land / 0.3f) : 0.0f;
    c.land_w = c.air ? 0.0f : 1.0f - smoothstep(r.ground_time / (0.13f + 0.09f * r.powder));
    bool practice_air = r.jump_practice && c.air;
    float m = std::fabs(r.grab_smooth);
    if (practice_air && r.grab_strength > m)
        m = r.grab_strength;
    c.R = smoothstep((m - 0.035f) * 1.098901f) * smoothstep(r.time_to_land / 0.23f);
    c.t = c.R * (practice_air ? r.grab_pose : r.grab_target);
    bool nose = r.grab_id == GRAB_NOSE || r.grab_id == GRAB_NOSE_POKE || r.grab_id == GRAB_ROCKET_AIR;
    c.G = nose ? smoothstep(r.grab_blend) * c.R : 0.0f;
    c.sigma = grab_hand_side(r);
    c.e = WIPE_LENGTH - r.wipeout_timer;
    if (c.wipe) {
        c.Lw = smoothstep(c.e / (0.435f - 0.086f * r.tumble_severity)) * (1.0f - smoothstep((0.65f - r.wipeout_timer) / 0.59f));
        c.Sw = smoothstep(c.e / 0.205f) * (1.0f - smoothstep((0.38f - r.wipeout_timer) / 0.36f));
    } else {
        c.Lw = c.Sw = 0.0f;
    }
    c.fallen = c.Lw > c.Sw ? c.Lw : c.Sw;
    c.carve = -c.s * (ROLL_EDGE * r.edge_s2 + ROLL_LEAN * r.lean);
    c.deep = std::fabs(r.deep_carve);
    c.roll = c.carve * (ROLL_BASE + ROLL_DEPTH * clamp01(r.carve_depth) + ROLL_DEEP * c.deep) * (1.0f - c.air_w);
    if (c.wipe)
        c.roll += ROLL_WIPE * r.tumble_dir * c.Lw;
    c.crouch = clampf(r.crouch_smooth, -0.15f, 1.14f);
    c.tuck_w = c.air ? c.air_w * clamp01(0.6f * clamp01(c.crouch) + 0.8f * c.R * (1.0f - c.G)) : 0.0f;
    return c;
}

// Axes turned about an axis, in place.
void turn_axes(Vec3* axes, int count, Vec3 k, float angle)
{
    for (int i = 0; i < count; i++)
        axes[i] = rotate_about_axis(axes[i], k, angle);
}

// Identity axes turned by yaw (about y), then bend (about the new x), then side lean (about the new z).
void yaw_bend_side(Vec3 axes[3], float yaw, float bend, float side)
{
    axes[0] = BOARD_AXIS_X;
    axes[1] = BOARD_AXIS_Y;
    axes[2] = BOARD_AXIS_Z;
    turn_axes(axes, 3, axes[1], yaw);
    Vec3 x = axes[0];
    turn_axes(axes, 3, x, bend);
    Vec3 z = axes[2];
    turn_axes(axes, 3, z, side);
}

// Board-local vector to world by the board frame (frames and centre of mass, item 1).
BoneFrame compose(const BoneFrame& board, const BoneFrame& local)
{
    return {frame_vector(board, local.x_axis), frame_vector(board, local.y_axis), frame_vector(board, local.z_axis),
            frame_point(board, local.origin)};
}

Vec3 to_board(const BoneFrame& board, Vec3 w) { return {dot(board.x_axis, w), dot(board.y_axis, w), dot(board.z_axis, w)}; }

Vec3 cache_vec(const RiderState& r, int i) { return {r.pose_cache[i], r.pose_cache[i + 1], r.pose_cache[i + 2]}; }

// Keeps a hand target within the arm's reach of its shoulder.
Vec3 within_reach(Vec3 shoulder, Vec3 target)
{
    Vec3 d = target - shoulder;
    float l = length(d);
    return l > ARM_REACH ? shoulder + d * (ARM_REACH / l) : target;
}

// Board frame: yaw, up vector, air rotation, crash snapshot, pitch and roll, origin.
BoneFrame board_frame(const RiderState& r, const Channels& c)
{
    float s = c.s;
    float yaw = r.heading + r.spin_angle + r.shifty + r.butter_angle + r.drift + r.board_yaw + r.air_yaw;
    if (s < 0.0f)
        yaw += PI;
    if (c.air)
        yaw += r.align;
    if (c.rail) {
        yaw += YAW_RAIL_SLIDE * r.slide;
    } else {
        float w = smoothstep(r.next_jump / 13.0f);
        if (c.air)
            w = lerp(w, 1.0f, c.pin_w);
        yaw += YAW_JUMP_LEAN * s * r.lean * w;
    }
    yaw += (r.takeoff_right_lead ? YAW_POKE : -YAW_POKE) * r.poke;
    yaw -= (0.38f + 0.52f * c.t) * c.G * c.mirror * (r.facing ? 0.3f : 1.0f);
    if (c.wipe)
        yaw += r.tumble_angle;
    yaw += YAW_TWIST * r.twist + YAW_PREWIND * r.prewind;

    float dx, dz;
    if (c.rail) {
        const Rail& rail = rails[r.rail_index];
        dx = 0.0f;
        dz = rail.length > 0.0f ? (rail.y_end - rail.y_start) / rail.length : 0.0f;
    } else if (c.air) {
        float from_takeoff = 1.0f - smootherstep(r.air_time / AIR_LEVEL_SPAN);
        float to_landing = 1.0f - smootherstep(r.time_to_land / AIR_LEVEL_SPAN);
        dx = r.land_grade_x * to_landing;
        // The landing's grade along z too, so the board meets the snow it lands on.
        dz = clampf(r.takeoff_slope, -0.52f, 0.58f) * from_takeoff + r.land_grade_z * to_landing;
    } else {
        dx = terrain_height(r.pos_x + 0.5f, r.pos_z) - terrain_height(r.pos_x - 0.5f, r.pos_z);
        dz = terrain_height(r.pos_x, r.pos_z + 0.5f) - terrain_height(r.pos_x, r.pos_z - 0.5f);
    }
    float sy = std::sin(yaw), cy = std::cos(yaw);
    Vec3 axes[3];
    axes[1] = normalise({-dx, 1.0f, -dz});                      // U
    axes[0] = normalise({sy, dx * sy + dz * cy, cy});           // F, perpendicular to U
    axes[2] = normalise(cross(axes[0], axes[1]));

    const Vec3 up = {0.0f, 1.0f, 0.0f};
    if (r.jump_practice && c.air && r.flips > 0) {
        Vec3 k = cork_turn_axis(r);
        float lean = cork_lean(r);
        turn_axes(axes, 3, up, -r.spin_angle);
        turn_axes(axes, 3, k, (0.75f * smoothstep(r.flip_settle) - 1.0f) * lean);
        turn_axes(axes, 3, up, r.spin_angle);
        turn_axes(axes, 3, k, lean);
    } else if (c.air && r.rot_offaxis) {
        Vec3 fh = {std::sin(r.heading), 0.0f, std::cos(r.heading)};
        float w = r.spin_wobble * c.pin_w;
        Vec3 k = normalise(axes[1] * w + fh * (0.71f * r.rot_spin_dir) - cross(axes[1], fh) * (0.71f * (float)r.flip_dir));
        turn_axes(axes, 3, k, r.rot2_angle);
    }

    if (r.wipeout_timer > 1.225f) {
        float w = smoothstep((WIPE_LENGTH - r.wipeout_timer) / 0.135f);
        axes[0] = normalise(lerp(cache_vec(r, 18), axes[0], w));
        axes[1] = lerp(cache_vec(r, 21), axes[1], w);
        axes[2] = normalise(cross(axes[0], axes[1]));
        axes[1] = normalise(cross(axes[2], axes[0]));
    }

    float pitch = s * (float)r.flip_dir * r.flip_angle;
    pitch += c.air ? air_pitch_angle(r) : r.foot_tilt * c.land_w;
    pitch += PITCH_PRESS * r.press + PITCH_BUTTER * r.butter;
    pitch += (0.18f + 0.115f * c.t) * c.G * c.mirror;
    pitch += PITCH_WOBBLE * r.spin_wobble * PITCH_WOBBLE_SCALE * std::sin(r.spin_angle) * c.air_w;
    Vec3 z = axes[2];
    turn_axes(axes, 2, z, pitch);
    Vec3 x = axes[0];
    turn_axes(axes + 1, 2, x, c.roll);

    float wipe_ground = c.wipe ? c.fallen : 0.0f;
    Vec3 origin = {r.pos_x, r.pos_y - 0.011f + std::fabs(std::sin(c.roll)) * 0.137f * (1.0f - c.air_w) + std::fabs(r.press) * 0.132f + 0.018f * wipe_ground,
                   r.pos_z};
    origin = origin + axes[2] * (0.03f * r.butter_lean);
    return {axes[0], axes[1], axes[2], origin};
}

// Lifts the board out of the snow where its curved shape would cut into it.
void ground_probe(BoneFrame& board)
{
    float m = -0.3f;
    for (int i = -4; i <= 4; i++) {
        float x = 0.158f * (float)i;
        float ax = std::fabs(x);
        float tip = clamp01((ax - BOARD_TIP_START) * BOARD_TIP_SCALE);
        float rocker = 1.1848341f * ax - 0.7f;
        rocker = rocker > 0.0f ? rocker : 0.0f;
        float h = ((x <= 0.0f ? -1.0f : 1.0f) * bend_split + bend_base) * tip * tip + rocker * rocker * 1.17f + 0.007f;
        Vec3 p = board.origin + board.x_axis * x + board.y_axis * h;
        for (int side = -1; side <= 1; side += 2) {
            Vec3 edge = p + board.z_axis * (BOARD_HALF_WIDTH * (float)side);
            float pen = terrain_height(edge.x, edge.z) - edge.y;
            if (pen > m)
                m = pen;
        }
    }
    board.origin.y += clampf(m - 0.004f, -0.05f, 0.24f);
}

// Swings a middle joint (knee or elbow) about the axis of its limb's two ends until it
// clears the snow by `clearance` (world coordinates).
Vec3 clear_joint(Vec3 top, Vec3 mid, Vec3 end, float clearance)
{
    float ground = terrain_height(mid.x, mid.z);
    float need = ground + clearance - mid.y;
    if (need <= 0.0f)
        return mid;
    Vec3 axis = normalise(end - top);
    Vec3 centre = top + axis * dot(mid - top, axis);
    Vec3 arm = mid - centre;
    float radius = length(arm);
    // Direction of the highest point of the joint's circle.
    Vec3 up = {0.0f, 1.0f, 0.0f};
    Vec3 high = normalise(up - axis * dot(up, axis));
    float high_height = centre.y + radius * high.y;
    float goal = ground + clearance;
    if (goal > high_height)
        goal = high_height;
    // Turn toward the highest point by bisection on the angle; the height rises monotonically on the way.
    Vec3 u = normalise(arm);
    float total = std::atan2(dot(cross(u, high), axis), dot(u, high));
    float lo = 0.0f, hi = total;
    for (int i = 0; i < 12; i++) {
        float half = 0.5f * (lo + hi);
        Vec3 k = centre + rotate_about_axis(arm, axis, half);
        if (k.y < goal)
            lo = half;
        else
            hi = half;
    }
    return centre + rotate_about_axis(arm, axis, hi);
}

// Turns the torso toward a board-local point until the shoulder on `side` is within an
// arm's reach of it: at most three passes of err * weight radians.
void bend_to_reach(BoneFrame& torso, Vec3 pelvis, float side, Vec3 target, float weight)
{
    for (int pass = 0; pass < 3; pass++) {
        Vec3 shoulder = pelvis + torso.y_axis * SHOULDER_HEIGHT + torso.x_axis * (SHOULDER_SPREAD * side);
        float err = clampf((length(target - shoulder) - 0.687f) * 2.65f, 0.0f, 0.26f);
        if (err * weight < 0.0005f)
            break;
        Vec3 k = normalise(cross(shoulder - pelvis, target - pelvis));
        turn_axes(&torso.x_axis, 3, k, err * weight);
    }
}

// Board-local point just in the snow beside the inside edge (side +1 toes, -1 heels),
// DEEP_HAND_OUT across the board, on the dragging hand's half (end +1 nose, -1 tail): a
// point toward the nose is out of the rear hand's reach. One terrain query where the hand goes.
Vec3 snow_beside(const BoneFrame& board, float side, float end)
{
    float x = end * DEEP_HAND_ALONG, z = side * DEEP_HAND_OUT;
    Vec3 at = frame_point(board, {x, 0.0f, z});
    float height = terrain_height(at.x, at.z) + DEEP_HAND_HEIGHT - board.origin.y;
    float up = board.y_axis.y > 0.2f ? board.y_axis.y : 0.2f; // a board on edge still has the deck up
    float y = (height - board.x_axis.y * x - board.z_axis.y * z) / up;
    return {x, clampf(y, 0.0f, 0.8f), z};
}

// Raises a fallen rider's board-local hand target until the sleeve cuff and glove clear the
// snow: the arm is solved, the lowest hand station found and the target lifted by what is
// missing. Two passes, since lifting the hand also turns the forearm.
Vec3 hand_above_snow(const BoneFrame& board, Vec3 shoulder, Vec3 hand, Vec3 pole)
{
    const Vec3 up = {board.x_axis.y, board.y_axis.y, board.z_axis.y}; // world up, board-local
    for (int pass = 0; pass < 2; pass++) {
        Vec3 elbow = solve_two_bone(shoulder, hand, pole, SOLVER_UPPER_ARM, SOLVER_FOREARM);
        float lift = 0.0f;
        for (const HandStation& st : HAND_STATIONS) {
            Vec3 p = frame_point(board, elbow + (hand - elbow) * (st.depth / REST_FOREARM));
            float need = terrain_height(p.x, p.z) + HAND_REST_CLEARANCE + st.radius - p.y;
            if (need > lift)
                lift = need;
        }
        if (lift <= 0.0f)
            break;
        hand = within_reach(shoulder, hand + up * lift);
    }
    return hand;
}

} // namespace

Vec3 centre_of_mass()
{
    Vec3 c = {0.0f, 0.0f, 0.0f};
    for (const SegmentMass& seg : SEGMENT_MASSES) {
        const BoneFrame& f = bone_frames[seg.bone];
        c = c + (f.origin + f.y_axis * seg.centre) * seg.mass;
    }
    return c;
}

void build_pose(const RiderState& r)
{
    Channels c = make_channels(r);
    float s = c.s;

    // Board frame and bend.
    BoneFrame board = board_frame(r, c);
    bend_base = BOARD_ROCKER + 0.009f * std::fabs(r.lean) * (1.0f - c.air_w) + 0.019f * clamp01(r.crouch);
    float chatter_c;
    if (c.air)
        chatter_c = clampf(-8.0f * air_pitch_angle(r), -1.0f, 1.0f) * r.land_tilt;
    else
        chatter_c = (1.0f - smoothstep(r.ground_time / (0.13f + 0.09f * r.powder))) * r.foot_roll;
    bend_split = 0.014f * (r.stance_target - 0.85f * chatter_c) * std::sin(36.0f * r.ground_time) * r.land_shock +
                 0.043f * (r.butter + 0.6f * s * r.air_press) - 0.026f * r.stance_target * r.lip_absorb2 + 0.027f * r.press;
    if (c.snow)
        ground_probe(board);

    // Pelvis point, board-local.
    float heel = c.carve < 0.0f ? -c.carve : 0.0f;
    float absorb = r.absorb > r.absorb_used ? r.absorb : r.absorb_used;
    // Fore-aft shifts flip for goofy: the body must mirror the regular one, not turn round with the board.
    float px = 0.538f * r.poke * c.mirror;
    px += SHIFT_BUTTER * r.butter + SHIFT_PRESS * r.press + SHIFT_AIR_PRESS * r.air_press * s * c.air_w;
    px += SHIFT_CARVE_X * std::fabs(c.carve) * s + SHIFT_TWIST_X * r.twist;
    float py = PELVIS_HEIGHT - DROP_CROUCH * c.crouch - DROP_CHARGE * r.charge_crouch - DROP_ABSORB * absorb -
               DROP_LIP_ABSORB * (r.lip_absorb + r.lip_absorb2) - DROP_COMPRESS * r.compress - DROP_SQUASH * r.land_squash -
               DROP_TUCK * r.tuck - DROP_CARVE * std::fabs(c.carve) * clamp01(r.carve_depth) - DROP_HEEL_SIT * heel -
               DROP_DEEP * c.deep - DROP_POP_FLEX * r.pop_flex - DROP_POKE * r.poke - DROP_AIR_TUCK * c.tuck_w -
               DROP_BRAKE * r.brake + BOB_HEIGHT * r.bob - DROP_RAIL * c.rail_w;
    if (py < PELVIS_MIN_HEIGHT)
        py = PELVIS_MIN_HEIGHT;
    Vec3 grab_target = grab_point(r);
    py = lerp(py, GRAB_PELVIS_HEIGHT, c.R);
    float pz = SHIFT_CARVE_Z * c.carve + SHIFT_BRAKE_Z * r.brake;
    float lead = r.takeoff_right_lead ? -1.0f : 1.0f;
    Vec3 pelvis = {px * (1.0f - c.G) + (0.315f + 0.045f * c.t) * c.G * lead, py * (1.0f - c.G) + 0.465f * c.G,
                   pz * (1.0f - c.G) - 0.044f * c.G};
    float crash_c = 0.0f;
    if (c.wipe) {
        float Lw = c.Lw;
        pelvis.x = (1.0f - Lw) * pelvis.x + 0.073f * Lw * (r.tumble_slide < 0.0f ? -1.0f : 1.0f);
        pelvis.z = (1.0f - Lw) * pelvis.z + 0.27f * Lw * r.tumble_dir;
        pelvis.y = (1.0f - Lw) * pelvis.y + Lw * (0.525f - 0.052f * r.tumble_severity) + 0.145f * (Lw - c.Sw);
        crash_c = 1.0f - smoothstep(c.e / 0.185f);
        pelvis = cache_vec(r, 0) * crash_c + pelvis * (1.0f - crash_c);
    }
    float land_l = 0.0f, land_l2 = 0.0f;
    if (r.jump_practice && !c.air && !c.rail && r.landing_zone == ZONE_LANDING_FACE && r.last_air > 0.6f) {
        land_l = 1.0f - smoothstep(r.ground_time / (0.15f + 0.05f * r.powder));
        land_l2 = 1.0f - smoothstep(r.ground_time / (0.24f + 0.06f * r.powder));
        float k1 = clamp01(r.crouch), k2 = clamp01(r.compress + r.land_squash);
        Vec3 cached = cache_vec(r, 0) + Vec3{0.036f * r.stance_target * k1, -0.1f * k2, -0.023f * k2};
        pelvis = cached * land_l + pelvis * (1.0f - land_l);
    }

    // Pelvis and torso frames, board-local.
    float twist = r.twist + TORSO_PREWIND * r.prewind;
    BoneFrame pelvis_local, torso_local;
    {
        Vec3 axes[3];
        yaw_bend_side(axes, PELVIS_TWIST * twist + PELVIS_SHIFTY * r.shifty + 0.5f * TORSO_OPEN * s, 0.0f, PELVIS_ROLL * c.roll);
        pelvis_local = {axes[0], axes[1], axes[2], pelvis};
        float grab_yaw = TORSO_GRAB_YAW * c.R * (r.grab_id == GRAB_METHOD ? 1.0f + r.grab_twist : 0.4f) * c.sigma;
        float yaw = TORSO_OPEN * s + TORSO_TWIST * twist + TORSO_SHIFTY * r.shifty + grab_yaw;
        if (c.rail)
            yaw += TORSO_RAIL_SLIDE * r.slide;
        yaw = lerp(yaw, TORSO_POKE_YAW * s, clamp01(r.poke));
        float bend = TORSO_BEND + BEND_CROUCH * c.crouch + BEND_CHARGE * r.charge_crouch + BEND_ABSORB * absorb +
                     BEND_TUCK * r.tuck + BEND_HEEL_SIT * heel + BEND_COUNTER_ROLL * c.roll + BEND_AIR_TUCK * c.tuck_w +
                     BEND_BRAKE * r.brake + BEND_DEEP * c.deep * signf(c.carve);
        if (c.wipe)
            bend += (WIPE_LIE_BEND * r.tumble_dir - bend) * c.Lw + WIPE_SIT_BEND * c.Sw * (1.0f - c.Lw);
        bend += (grab_target.z > 0.0f ? BEND_GRAB_TOE : BEND_GRAB_HEEL) * c.R;
        float side = TORSO_SIDE_PRESS * r.press + TORSO_SIDE_BUTTER * r.butter + TORSO_SIDE_RAIL * r.rail_lean * c.rail_w;
        // A positive side lean tips the chest toward the tail.
        side -= SIDE_GRAB_TIP * c.R * signf(grab_target.x) * clamp01((std::fabs(grab_target.x) - 0.3f) * 3.0f);
        yaw_bend_side(axes, yaw, bend, side);
        float w = crash_c > land_l2 ? crash_c : land_l2;
        if (w > 0.0f) {
            axes[1] = normalise(lerp(axes[1], cache_vec(r, 3), w));
            Vec3 zt = lerp(axes[2], cache_vec(r, 6), w);
            axes[0] = normalise(cross(axes[1], zt));
            axes[2] = cross(axes[0], axes[1]);
        }
        torso_local = {axes[0], axes[1], axes[2], pelvis};
    }

    // Bend toward the grabbed point until the arm can reach it; a deep carve reaches the
    // same way for the snow beside the board.
    if (c.R > 0.001f)
        bend_to_reach(torso_local, pelvis, c.sigma, grab_target, c.R);
    float drag_w = c.snow ? smoothstep(c.deep / DEEP_HAND_FULL) : 0.0f;
    float inside = signf(c.carve);
    // The rear hand drags when deep_carve is positive, the front one otherwise, in either
    // stance: the spray looks for the fingertips of that hand.
    float drag_side = r.deep_carve > 0.0f ? -1.0f : 1.0f;
    Vec3 drag_target = drag_w > 0.0f ? snow_beside(board, inside, drag_side) : Vec3{0.0f, 0.0f, 0.0f};
    if (drag_w > 0.001f)
        bend_to_reach(torso_local, pelvis, drag_side, drag_target, drag_w);

    // Head, board-local.
    Vec3 head_base = pelvis + torso_local.y_axis * HEAD_BASE_HEIGHT + torso_local.z_axis * HEAD_BASE_FORWARD;
    BoneFrame head_local;
    {
        float look = HEAD_LOOK * s + HEAD_FROM_TORSO * (TORSO_TWIST * twist + TORSO_SHIFTY * r.shifty);
        if (c.rail)
            look += HEAD_RAIL_SLIDE * r.slide;
        look = lerp(look, HEAD_POKE_LOOK * s, clamp01(r.poke));
        float torso_bend = std::asin(clampf(torso_local.y_axis.z, -1.0f, 1.0f));
        float lift = lerp(HEAD_LIFT + HEAD_LEVEL * torso_bend, HEAD_POKE_LIFT, clamp01(r.poke));
        Vec3 axes[3];
        // A positive bend lowers the chin, so the lift enters negated.
        yaw_bend_side(axes, look, -lift, HEAD_ROLL_LEVEL * c.roll);
        head_local = {axes[0], axes[1], axes[2], head_base};
    }
    float wipe_w = c.wipe ? smoothstep(c.e / 0.1f) : 0.0f;
    float k = r.land_tilt > r.absorb_pose ? r.land_tilt : r.absorb_pose;
    if (c.air) {
        float f = r.flight_time > 0.1f ? r.flight_time : 0.1f;
        float sp = smoothstep((r.air_time / f - 0.28f) * 2.173913f);
        if (sp > k)
            k = sp;
    }
    if (0.83f * c.tuck_w > k)
        k = 0.83f * c.tuck_w;
    if (r.jump_practice && c.air && r.flips > 0)
        k *= 1.0f - (1.0f - smoothstep((0.32f - r.time_to_land) * 4.0f)) * smoothstep(r.air_time * 2.7777777f);
    if (k * (1.0f - wipe_w) > 0.002f) {
        float ahead = 10.0f + r.speed * (r.time_to_land > 0.0f ? r.time_to_land : 0.0f);
        float tx = r.pos_x + std::sin(r.heading) * ahead, tz = r.pos_z + std::cos(r.heading) * ahead;
        Vec3 target = {tx, terrain_height(tx, tz) + 0.64f, tz};
        Vec3 dir = normalise(to_board(board, target - frame_point(board, head_base)));
        Vec3 axis = cross(head_local.z_axis, dir);
        float axis_len = length(axis);
        float jump_size = clamp01(r.flight_time / 1.6f);
        float angle = (axis_len < 0.52f ? axis_len : 0.52f) * smoothstep((dot(head_local.z_axis, dir) + 0.1f) / (0.63f + 0.24f * jump_size)) *
                      k * (1.0f - wipe_w);
        if (angle > 0.001f) {
            Vec3 kn = normalise(axis);
            Vec3* axes = &head_local.x_axis;
            turn_axes(axes, 3, kn, angle);
        }
    }
    {
        float w = crash_c > 0.86f * land_l2 ? crash_c : 0.86f * land_l2;
        if (w > 0.0f) {
            head_local.z_axis = normalise(lerp(head_local.z_axis, cache_vec(r, 9), w));
            head_local.x_axis = normalise(cross(head_local.y_axis, head_local.z_axis));
            head_local.y_axis = cross(head_local.z_axis, head_local.x_axis);
        }
    }

    bone_frames[BONE_BOARD] = board;
    bone_frames[BONE_TORSO] = compose(board, torso_local);
    bone_frames[BONE_HEAD] = compose(board, head_local);
    pelvis_frame = compose(board, pelvis_local);

    // Limbs: rear leg, rear arm, front leg, front arm.
    const Vec3 tx = torso_local.x_axis, ty = torso_local.y_axis, tz = torso_local.z_axis;
    for (int limb_side = 0; limb_side < 2; limb_side++) {
        float side = limb_side == 0 ? -1.0f : 1.0f; // rear (tail) then front (nose)

        // Leg.
        Vec3 hip = pelvis + (limb_side == 0 ? HIP_OFFSET_REAR : HIP_OFFSET_FRONT);
        Vec3 ankle = limb_side == 0 ? ANKLE_REAR : ANKLE_FRONT;
        Vec3 pole = {-side * KNEE_POLE_IN, KNEE_POLE_UP + KNEE_POLE_CROUCH * clamp01(c.crouch), 1.0f - KNEE_POLE_HEEL * heel};
        Vec3 knee = solve_two_bone(hip, ankle, pole, SOLVER_THIGH, SOLVER_SHIN);
        if (c.fallen > 0.0f) {
            Vec3 kw = clear_joint(frame_point(board, hip), frame_point(board, knee), frame_point(board, ankle), KNEE_CLEARANCE);
            knee = to_board(board, kw - board.origin);
        }
        int thigh = limb_side == 0 ? BONE_THIGH_REAR : BONE_THIGH_FRONT;
        int shin = limb_side == 0 ? BONE_SHIN_REAR : BONE_SHIN_FRONT;
        bone_frames[thigh] = compose(board, limb_frame(hip, knee, REST_THIGH));
        bone_frames[shin] = compose(board, limb_frame(knee, ankle, REST_SHIN));

        // Arm: a blend of candidate hand targets.
        Vec3 shoulder = pelvis + ty * SHOULDER_HEIGHT + tx * (SHOULDER_SPREAD * side);
        Vec3 hand = shoulder + tx * (HANG_OUT * side) + ty * HANG_DOWN + tz * HANG_FWD;
        float carve_w = std::fabs(c.carve) * (1.0f - c.air_w);
        Vec3 carve_hand = shoulder + tx * (CARVE_ARM_OUT * side) + ty * CARVE_ARM_DOWN + tz * (CARVE_ARM_FWD * (0.4f + 0.6f * heel));
        hand = lerp(hand, carve_hand, clamp01(carve_w * 1.4f));
        if (drag_w > 0.0f) {
            // One hand drags in the snow of the inside edge; the other balances up and out.
            bool dragging = side == drag_side;
            Vec3 up_arm = shoulder + tx * (0.3f * side) + ty * -0.2f + tz * (-0.2f * inside);
            hand = lerp(hand, dragging ? drag_target : up_arm, drag_w);
        }
        float air_arm_w = c.air_w * (1.0f - c.R);
        float in = 1.0f - SPIN_ARM_IN * clamp01(std::fabs(r.spin_blur));
        Vec3 air_hand = shoulder + tx * (AIR_ARM_OUT * side * in) + ty * AIR_ARM_DOWN + tz * AIR_ARM_FWD;
        hand = lerp(hand, air_hand, air_arm_w);
        if (c.rail_w > 0.0f) {
            Vec3 rail_hand = shoulder + tx * (RAIL_ARM_OUT * side) + ty * (RAIL_ARM_DOWN + 0.1f * side * r.rail_lean) + tz * RAIL_ARM_FWD;
            hand = lerp(hand, rail_hand, 0.85f * c.rail_w * (1.0f - c.R));
        }
        if (r.poke > 0.0f) {
            Vec3 poke_hand = shoulder + tx * (POKE_ARM_OUT * side) + ty * -0.3f + tz * 0.2f;
            hand = lerp(hand, poke_hand, clamp01(r.poke) * (1.0f - c.R));
        }
        if (c.wipe) {
            // Arms thrown out at the impact, settling within half a second.
            float flail = smoothstep(c.e / 0.08f) * (1.0f - smoothstep((c.e - 0.15f) / 0.35f)) * (1.0f - c.fallen);
            float swing = FLAIL_SWING * std::sin(FLAIL_RATE * c.e + side);
            Vec3 flail_hand = shoulder + tx * (FLAIL_OUT * side) + ty * (FLAIL_UP + swing) + tz * FLAIL_FWD;
            // Lying and sitting: hands out on the snow beside the body. Lying face down
            // (tumble_dir +1) the chest's forward axis points at the snow, face up away from it.
            Vec3 rest_hand = shoulder + tx * (0.3f * side) + ty * -0.15f + tz * (0.45f * r.tumble_dir);
            hand = lerp(hand, flail_hand, flail);
            hand = lerp(hand, rest_hand, c.fallen);
            // The first moments start from where the hands were at the crash.
            hand = lerp(hand, cache_vec(r, side < 0.0f ? 12 : 15), crash_c);
        }
        hand = within_reach(shoulder, hand);
        if (c.R > 0.0f) {
            if ((side > 0.0f) == (c.sigma > 0.0f)) {
                hand = lerp(hand, grab_target, c.R);
            } else {
                Vec3 free = shoulder + tx * (FREE_ARM_OUT * side) + ty * FREE_ARM_DOWN + tz * FREE_ARM_FWD;
                hand = lerp(hand, free, c.R);
            }
        }
        float wsh = smoothstep(0.81f * std::fabs(r.shifty)) * (0.99f - 0.88f * c.R);
        if (wsh > 0.0f) {
            Vec3 S = side < 0.0f ? shoulder - tx * 0.56f + ty * (-0.21f + 0.81f * 0.21f * r.shifty) + tz * (0.19f + 0.1f * r.air_yaw)
                                 : shoulder + tx * 0.56f + ty * (-0.21f - 0.81f * 0.21f * r.shifty) + tz * (0.19f - 0.1f * r.air_yaw);
            hand = lerp(hand, S, wsh);
        }
        hand = within_reach(shoulder, hand); // a grab too far for the bent torso: reach toward it
        Vec3 elbow_pole = tz * ELBOW_BACK + tx * (ELBOW_OUT * side) + ty * ELBOW_DOWN;
        // Lying, the hands rest along the chest's forward axis, nearly on the usual pole:
        // the elbows turn out to the sides instead, where their direction stays defined.
        elbow_pole = elbow_pole + tx * (side * c.fallen);
        if (c.wipe)
            hand = hand_above_snow(board, shoulder, hand, elbow_pole);
        Vec3 elbow = solve_two_bone(shoulder, hand, elbow_pole, SOLVER_UPPER_ARM, SOLVER_FOREARM);
        if (c.wipe) {
            Vec3 ew = clear_joint(frame_point(board, shoulder), frame_point(board, elbow), frame_point(board, hand), ELBOW_CLEARANCE);
            elbow = to_board(board, ew - board.origin);
        }
        int upper = limb_side == 0 ? BONE_UPPER_ARM_REAR : BONE_UPPER_ARM_FRONT;
        int fore = limb_side == 0 ? BONE_FOREARM_REAR : BONE_FOREARM_FRONT;
        bone_frames[upper] = compose(board, limb_frame(shoulder, elbow, REST_UPPER_ARM));
        bone_frames[fore] = compose(board, limb_frame(elbow, hand, REST_FOREARM));
    }

    // In the air the body turns about its centre of mass, which the simulation moves.
    if (c.pin_w > 0.0f) {
        Vec3 target = {r.pos_x, r.pos_y + (r.jump_practice && r.flips > 0 ? PIN_HEIGHT_FLIP : PIN_HEIGHT), r.pos_z};
        Vec3 offset = (target - centre_of_mass()) * c.pin_w;
        for (BoneFrame& f : bone_frames)
            f.origin = f.origin + offset;
        pelvis_frame.origin = pelvis_frame.origin + offset;
    }
}
