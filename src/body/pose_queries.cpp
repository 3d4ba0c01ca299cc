// What the simulation asks the posed body: the inertia about the rotation axis, the drift
// of a lopsided body off a cork's axis, the hands in the board frame, the inversions of a
// flip, and the pose snapshot of crashes and landings. Results go back into the record.
#include <cmath>

#include "body/body.h"
#include "rider/rider.h"

namespace {

// Segment inertia: mass and centre as in SEGMENT_MASSES; p E - q a a^T about its centre.
struct SegmentInertia {
    int32_t bone;
    float mass, centre, p, q;
    bool unit_axis; // false: the limb's axis carries its stretch and is normalised first
};
constexpr SegmentInertia SEGMENT_INERTIA[BONE_COUNT] = {
    {BONE_BOARD, 0.07f, 0.0f, 0.20865834f, 0.20020834f, true},              // board, about its x axis
    {BONE_TORSO, 0.446f, 0.226f, 0.048120838f, 0.031008337f, true},         // torso
    {BONE_HEAD, 0.08f, 0.0f, 0.011608333f, 0.0044083335f, true},            // head
    {BONE_THIGH_REAR, 0.095f, -0.183f, 0.019726582f, 0.014214083f, false},  // rear thigh
    {BONE_THIGH_FRONT, 0.095f, -0.183f, 0.019726582f, 0.014214083f, false}, // front thigh
    {BONE_SHIN_REAR, 0.062f, -0.258f, 0.016402083f, 0.012352083f, false},   // rear shin
    {BONE_SHIN_FRONT, 0.062f, -0.258f, 0.016402083f, 0.012352083f, false},  // front shin
    {BONE_UPPER_ARM_REAR, 0.025f, -0.15f, 0.011560501f, 0.0087480005f, false},  // rear upper arm
    {BONE_UPPER_ARM_FRONT, 0.025f, -0.15f, 0.011560501f, 0.0087480005f, false}, // front upper arm
    {BONE_FOREARM_REAR, 0.02f, -0.205f, 0.012480334f, 0.010680335f, false},     // rear forearm
    {BONE_FOREARM_FRONT, 0.02f, -0.205f, 0.012480334f, 0.010680335f, false},    // front forearm
};
static_assert(sizeof(SEGMENT_INERTIA) / sizeof(SEGMENT_INERTIA[0]) == BONE_COUNT);

constexpr float INERTIA_MIN = 0.042f; // the spin physics relies on this range
constexpr float INERTIA_MAX = 0.25f;

Vec3 mat_vec(const Mat3& m, Vec3 u)
{
    return {m.m[0] * u.x + m.m[1] * u.y + m.m[2] * u.z, m.m[3] * u.x + m.m[4] * u.y + m.m[5] * u.z,
            m.m[6] * u.x + m.m[7] * u.y + m.m[8] * u.z};
}

// adj(M) v = det(M) M^-1 v for a 3 x 3 matrix.
Vec3 adjugate_times(const Mat3& a, Vec3 v)
{
    const float* m = a.m;
    float c00 = m[4] * m[8] - m[5] * m[7], c01 = m[2] * m[7] - m[1] * m[8], c02 = m[1] * m[5] - m[2] * m[4];
    float c10 = m[5] * m[6] - m[3] * m[8], c11 = m[0] * m[8] - m[2] * m[6], c12 = m[2] * m[3] - m[0] * m[5];
    float c20 = m[3] * m[7] - m[4] * m[6], c21 = m[1] * m[6] - m[0] * m[7], c22 = m[0] * m[4] - m[1] * m[3];
    return {c00 * v.x + c01 * v.y + c02 * v.z, c10 * v.x + c11 * v.y + c12 * v.z, c20 * v.x + c21 * v.y + c22 * v.z};
}

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

Vec3 in_board(Vec3 w)
{
    const BoneFrame& b = bone_frames[BONE_BOARD];
    return {dot(b.x_axis, w), dot(b.y_axis, w), dot(b.z_axis, w)};
}

Vec3 hand_point(int forearm) { return bone_frames[forearm].origin - bone_frames[forearm].y_axis * REST_FOREARM; }

// Hand relative to its shoulder, in board-frame coordinates; side -1 rear, +1 front.
Vec3 hand_from_shoulder(int forearm, float side)
{
    const BoneFrame& t = bone_frames[BONE_TORSO];
    Vec3 shoulder = t.origin + t.x_axis * (SHOULDER_SPREAD * side) + t.y_axis * SHOULDER_HEIGHT;
    return in_board(hand_point(forearm) - shoulder);
}

void follow_hand(float* pos, float* vel, Vec3 h, bool sampled_before, float dt)
{
    if (sampled_before) {
        Vec3 v = (h - Vec3{pos[0], pos[1], pos[2]}) * (1.0f / dt);
        float speed = length(v);
        float scale = 4.2f / (speed > 0.01f ? speed : 0.01f); // hands never seem faster than 4.2 m/s
        if (scale > 1.0f)
            scale = 1.0f;
        float g = std::exp(-18.0f * dt);
        vel[0] = vel[0] * g + v.x * scale * (1.0f - g);
        vel[1] = vel[1] * g + v.y * scale * (1.0f - g);
        vel[2] = vel[2] * g + v.z * scale * (1.0f - g);
    }
    pos[0] = h.x;
    pos[1] = h.y;
    pos[2] = h.z;
}

void store(float* dst, Vec3 v)
{
    dst[0] = v.x;
    dst[1] = v.y;
    dst[2] = v.z;
}

} // namespace

Mat3 body_inertia()
{
    Vec3 c = centre_of_mass();
    Mat3 t = {};
    for (const SegmentInertia& seg : SEGMENT_INERTIA) {
        const BoneFrame& f = bone_frames[seg.bone];
        Vec3 r = f.origin + f.y_axis * seg.centre - c;
        Vec3 a = seg.bone == BONE_BOARD ? f.x_axis : (seg.unit_axis ? f.y_axis : normalise(f.y_axis));
        float diag = dot(r, r) + seg.p;
        float rv[3] = {r.x, r.y, r.z}, av[3] = {a.x, a.y, a.z};
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                t.m[3 * i + j] += seg.mass * ((i == j ? diag : 0.0f) - rv[i] * rv[j] - seg.q * av[i] * av[j]);
    }
    return t;
}

float inertia_about(Vec3 u)
{
    Mat3 t = body_inertia();
    return dot(u, mat_vec(t, u));
}

void update_air_body(RiderState& r, float dt)
{
    build_pose(r);
    Mat3 inertia = body_inertia();
    Vec3 u = {0.0f, 1.0f, 0.0f};
    if (r.flips != 0)
        u = rotate_about_axis({0.0f, r.rot_spin_dir, 0.0f}, cork_turn_axis(r), cork_lean(r));
    float v = clampf(dot(u, mat_vec(inertia, u)), INERTIA_MIN, INERTIA_MAX);
    float q = std::exp(-13.0f * dt), rr = std::exp(-3.2f * dt);
    r.inertia = r.inertia + (v - r.inertia) * (1.0f - q);
    r.inertia_ref = r.inertia_ref + (r.inertia - r.inertia_ref) * (1.0f - rr);

    if (r.flips != 0) {
        Vec3 L = u * r.rot_spin_dir;
        Mat3 m = inertia;
        m.m[0] += 0.028f;
        m.m[4] += 0.028f;
        m.m[8] += 0.028f;
        Vec3 w = normalise(adjugate_times(m, L));
        Vec3 a = cork_turn_axis(r);
        float lambda = 0.24f + 0.76f * smoothstep(r.flip_settle);
        float k = std::exp(-7.0f * dt);
        float lean_fix = clampf(0.26f * dot(w, cross(a, L)), -0.12f, 0.12f);
        float sl = std::sin(cork_lean(r));
        float turn_fix = clampf(0.23f * dot(w, a) / (sl > 0.42f ? sl : 0.42f), -0.15f, 0.15f);
        r.flip_axis_fix[0] = r.flip_axis_fix[0] + (turn_fix * lambda - r.flip_axis_fix[0]) * (1.0f - k);
        r.flip_axis_fix[1] = r.flip_axis_fix[1] + (lean_fix * lambda - r.flip_axis_fix[1]) * (1.0f - k);
    }

    if (r.time_to_land < 0.8f) {
        bool before = r.hands_time > 0.0f;
        follow_hand(r.hand_l, r.hand_l_vel, hand_from_shoulder(BONE_FOREARM_REAR, -1.0f), before, dt);
        follow_hand(r.hand_r, r.hand_r_vel, hand_from_shoulder(BONE_FOREARM_FRONT, 1.0f), before, dt);
        r.hands_time = r.air_time;
    }
    if (r.flips == 0)
        return;

    float drop = bone_frames[BONE_HEAD].origin.y - bone_frames[BONE_BOARD].origin.y;
    if (drop < -0.1f && !r.inverted_latch) {
        r.inverted_latch = 1;
        if (r.inverted_count <= 2)
            r.inverted_count++;
    } else if (drop > 0.1f) {
        r.inverted_latch = 0;
    }
}

void snapshot_pose(RiderState& r)
{
    build_pose(r);
    const BoneFrame& b = bone_frames[BONE_BOARD];
    const BoneFrame& t = bone_frames[BONE_TORSO];
    store(r.pose_cache + 0, in_board(t.origin - b.origin));
    store(r.pose_cache + 3, in_board(t.y_axis));
    store(r.pose_cache + 6, in_board(t.z_axis));
    store(r.pose_cache + 9, in_board(bone_frames[BONE_HEAD].z_axis));
    store(r.pose_cache + 12, in_board(hand_point(BONE_FOREARM_REAR) - b.origin));
    store(r.pose_cache + 15, in_board(hand_point(BONE_FOREARM_FRONT) - b.origin));
    store(r.pose_cache + 18, b.x_axis);
    store(r.pose_cache + 21, b.y_axis);
}
