// The poster rider: every limb is a capsule shaded as a cylinder, painted far to near.
#include "paint_rider.h"

// Light for the posters: from +x, above and a little from the eye (y up, z toward the eye).
static constexpr float LIGHT[3] = {0.68f, 0.52f, 0.52f};

struct Frame {
    float ox, oy, scale, c, s; // pelvis on canvas, pixels per unit, rotation
};

static void to_canvas(const Frame& f, const float p[2], float& x, float& y)
{
    float rx = p[0] * f.c - p[1] * f.s, ry = p[0] * f.s + p[1] * f.c;
    x = f.ox + rx * f.scale;
    y = f.oy - ry * f.scale;
}

// Shade of a surface normal (nx, ny in canvas axes, y down): ambient, diffuse and a rim.
static float shade(float nx, float ny, float nz)
{
    float d = nx * LIGHT[0] - ny * LIGHT[1] + nz * LIGHT[2];
    d = d < 0.0f ? 0.0f : d;
    return 0.38f + 0.75f * d + 0.25f * ppow(1.0f - nz, 3.0f) * sat(nx);
}

// Capsule from a to b (canvas pixels) of radii ra, rb, with a cylinder's shading.
static void capsule(Canvas& C, float ax, float ay, float bx, float by, float ra, float rb, Rgb colour)
{
    float r = ra > rb ? ra : rb;
    int x0 = (int)((ax < bx ? ax : bx) - r - 2), x1 = (int)((ax > bx ? ax : bx) + r + 2);
    int y0 = (int)((ay < by ? ay : by) - r - 2), y1 = (int)((ay > by ? ay : by) + r + 2);
    float dx = bx - ax, dy = by - ay;
    float len2 = dx * dx + dy * dy + 1e-6f;
    for (int y = y0 < 0 ? 0 : y0; y <= y1 && y < C.height; y++)
        for (int x = x0 < 0 ? 0 : x0; x <= x1 && x < C.width; x++) {
            float px = (float)x + 0.5f - ax, py = (float)y + 0.5f - ay;
            float t = sat((px * dx + py * dy) / len2);
            float qx = px - t * dx, qy = py - t * dy;
            float d = psqrt(qx * qx + qy * qy);
            float rad = ra + (rb - ra) * t;
            float a = sat(rad - d + 0.5f);
            if (a <= 0.0f)
                continue;
            float k = sat(d / rad);
            float nz = psqrt(1.0f - k * k);
            float nx = d > 0.0f ? qx / d * k : 0.0f, ny = d > 0.0f ? qy / d * k : 0.0f;
            C.over(x, y, colour * shade(nx, ny, nz), a);
        }
}

static void limb(Canvas& C, const Frame& f, const RiderPose& p, int a, int b, float ra, float rb, Rgb colour)
{
    float ax, ay, bx, by;
    to_canvas(f, p.joint[a], ax, ay);
    to_canvas(f, p.joint[b], bx, by);
    capsule(C, ax, ay, bx, by, ra * f.scale, rb * f.scale, colour);
}

// The board: a long rounded slab seen a little from below, its base striped.
static void board(Canvas& C, const Frame& f, const RiderPose& p, const RiderLook& look, float ink)
{
    float mid[2] = {0.5f * (p.joint[J_FOOT_L][0] + p.joint[J_FOOT_R][0]), 0.5f * (p.joint[J_FOOT_L][1] + p.joint[J_FOOT_R][1])};
    float cx, cy;
    to_canvas(f, mid, cx, cy);
    float ang = p.board_angle + patan2(f.s, f.c);
    float ux = pcos(ang), uy = -psin(ang); // along the board on the canvas
    float half_l = (0.5f * p.board_length + ink) * f.scale, half_w = (0.075f + ink) * f.scale;
    int r = (int)(half_l + half_w + 3);
    for (int y = (int)cy - r; y <= (int)cy + r; y++)
        for (int x = (int)cx - r; x <= (int)cx + r; x++) {
            if (x < 0 || y < 0 || x >= C.width || y >= C.height)
                continue;
            float px = (float)x + 0.5f - cx, py = (float)y + 0.5f - cy;
            float along = px * ux + py * uy, across = -px * uy + py * ux;
            // rounded nose and tail: the slab narrows into half-discs
            float end = absf(along) - (half_l - half_w);
            float d = end > 0.0f ? psqrt(end * end + across * across) : absf(across);
            float a = sat(half_w - d + 0.5f);
            if (a <= 0.0f)
                continue;
            if (ink > 0.0f) {
                C.over(x, y, rgb(0.03f, 0.05f, 0.1f), a);
                continue;
            }
            float v = across / half_w; // -1 top edge .. 1 bottom edge on the canvas
            Rgb c = look.board;
            float stripe = fractf(along / (0.18f * f.scale) + 0.3f * v);
            if (stripe < 0.22f && absf(along) < half_l - 1.6f * half_w)
                c = look.board_stripe;
            float edge = v < -0.55f ? 1.35f : (v > 0.6f ? 0.55f : 1.0f); // the lit edge, the base in shade
            C.over(x, y, c * (edge * (0.75f + 0.25f * sat(0.5f + along / half_l))), a);
        }
}

enum Part { JACKET_FAR, TROUSERS_FAR, GLOVE, BOOT, JACKET, TROUSERS, COLLAR, HELMET, BOARD };

struct Limb {
    int a, b;
    float ra, rb; // radii at a and b, rider units
    Part part;
};

// Far side first: left arm and leg, the board, the boots, torso, near leg, near arm, head.
static constexpr Limb LIMBS[] = {
    {J_SHOULDER_L, J_ELBOW_L, 0.088f, 0.078f, JACKET_FAR},
    {J_ELBOW_L, J_HAND_L, 0.078f, 0.066f, JACKET_FAR},
    {J_HAND_L, J_HAND_L, 0.065f, 0.065f, GLOVE},
    {J_PELVIS, J_KNEE_L, 0.13f, 0.11f, TROUSERS_FAR},
    {J_KNEE_L, J_FOOT_L, 0.11f, 0.1f, TROUSERS_FAR},
    {J_FOOT_L, J_FOOT_R, 0.0f, 0.0f, BOARD},
    {J_FOOT_L, J_FOOT_L, 0.1f, 0.1f, BOOT},
    {J_FOOT_R, J_FOOT_R, 0.1f, 0.1f, BOOT},
    {J_PELVIS, J_CHEST, 0.18f, 0.2f, JACKET},
    {J_PELVIS, J_KNEE_R, 0.135f, 0.115f, TROUSERS},
    {J_KNEE_R, J_FOOT_R, 0.115f, 0.1f, TROUSERS},
    {J_SHOULDER_R, J_ELBOW_R, 0.09f, 0.08f, JACKET},
    {J_ELBOW_R, J_HAND_R, 0.08f, 0.068f, JACKET},
    {J_HAND_R, J_HAND_R, 0.068f, 0.068f, GLOVE},
    {J_CHEST, J_HEAD, 0.07f, 0.07f, COLLAR},
    {J_HEAD, J_HEAD, 0.125f, 0.125f, HELMET},
};

static Rgb part_colour(const RiderLook& look, Part part)
{
    switch (part) {
    case JACKET_FAR: return look.jacket * 0.85f;
    case TROUSERS_FAR: return look.trousers * 0.85f;
    case GLOVE: return look.gloves;
    case BOOT: return rgb(0.12f, 0.12f, 0.14f);
    case JACKET: return look.jacket;
    case TROUSERS: return look.trousers;
    case COLLAR: return look.jacket * 0.7f;
    case HELMET: return look.helmet;
    default: return look.board;
    }
}

void paint_rider(Canvas& C, const RiderPose& p, const RiderLook& look, float x, float y, float scale, float turn)
{
    Frame f{x, y, scale, pcos(turn), psin(turn)};
    // a dark outline under the whole figure first, as a poster would ink it
    const float ink = 0.028f;
    Rgb outline = rgb(0.03f, 0.05f, 0.1f);
    for (const Limb& l : LIMBS)
        if (l.part != BOARD)
            limb(C, f, p, l.a, l.b, l.ra + ink, l.rb + ink, outline * 2.6f);
    board(C, f, p, look, ink);
    for (const Limb& l : LIMBS) {
        if (l.part == BOARD)
            board(C, f, p, look, 0.0f);
        else
            limb(C, f, p, l.a, l.b, l.ra, l.rb, part_colour(look, l.part));
    }
    // goggles: a band across the helmet's face, turned toward +x
    float head[2] = {p.joint[J_HEAD][0] + 0.045f, p.joint[J_HEAD][1] - 0.005f};
    float lens_l[2] = {head[0] - 0.06f, head[1]}, lens_r[2] = {head[0] + 0.06f, head[1]};
    float ax, ay, bx, by;
    to_canvas(f, lens_l, ax, ay);
    to_canvas(f, lens_r, bx, by);
    capsule(C, ax, ay, bx, by, 0.05f * scale, 0.05f * scale, rgb(0.1f, 0.1f, 0.12f));
    capsule(C, ax, ay, bx, by, 0.037f * scale, 0.037f * scale, look.lens);
}

static RiderPose make_pose(const float (&j)[JOINT_COUNT][2], float board_angle)
{
    RiderPose p{};
    for (int i = 0; i < JOINT_COUNT; i++) {
        p.joint[i][0] = j[i][0];
        p.joint[i][1] = j[i][1];
    }
    p.board_angle = board_angle;
    p.board_length = 1.5f;
    return p;
}

RiderPose pose_grab()
{
    const float j[JOINT_COUNT][2] = {
        {0.0f, 0.0f},     // pelvis
        {0.1f, 0.52f},    // chest
        {0.16f, 0.78f},   // head
        {-0.38f, 0.12f},  // knee l
        {-0.3f, -0.36f},  // foot l
        {0.36f, 0.2f},    // knee r
        {0.34f, -0.28f},  // foot r
        {-0.06f, 0.56f},  // shoulder l
        {-0.42f, 0.72f},  // elbow l
        {-0.72f, 0.88f},  // hand l, flung out
        {0.2f, 0.5f},     // shoulder r
        {0.42f, 0.18f},   // elbow r
        {0.42f, -0.2f},   // hand r, on the toe edge
    };
    return make_pose(j, 0.16f);
}

RiderPose pose_carve()
{
    const float j[JOINT_COUNT][2] = {
        {0.0f, 0.0f},     // pelvis
        {0.22f, 0.48f},   // chest, leaning into the turn
        {0.34f, 0.74f},   // head
        {-0.34f, -0.12f}, // knee l
        {-0.36f, -0.58f}, // foot l
        {0.32f, -0.08f},  // knee r
        {0.34f, -0.56f},  // foot r
        {0.1f, 0.5f},     // shoulder l
        {-0.2f, 0.34f},   // elbow l
        {-0.48f, 0.38f},  // hand l
        {0.34f, 0.44f},   // shoulder r
        {0.58f, 0.16f},   // elbow r
        {0.74f, -0.14f},  // hand r, trailing in the snow
    };
    return make_pose(j, -0.04f);
}
