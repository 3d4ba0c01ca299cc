// The board, its bindings and the boots, all in board-local space (bone 0): X toward the nose,
// Y up from the deck, Z toward the toe edge.
#include <cmath>

#include "mesh.h"

static constexpr float PI = 3.14159265f;
static constexpr float BOARD_HALF_LENGTH = 0.78f;
static constexpr float DECK_TOP = 0.019f; // base at 0.007 plus a 12 mm core at the waist

static constexpr uint32_t DECK = 0x17606C;
static constexpr uint32_t DECK_TIPS = 0xF2A93B;
static constexpr uint32_t DECK_SLASH = 0x7FD1C7;
static constexpr uint32_t BASE = 0x222B38;
static constexpr uint32_t BASE_CENTRE = 0xE8612F;
static constexpr uint32_t WHITE_STRIPE = 0xF4F1EA;
static constexpr uint32_t EDGE = 0xB9BEC4;      // steel edges and sidewall
static constexpr uint32_t BOOT = 0x363B42;
static constexpr uint32_t BOOT_SOLE = 0x1C1C1E;
static constexpr uint32_t BOOT_CUFF = 0x5A6470;
static constexpr uint32_t BINDING = 0x202226;
static constexpr uint32_t HIGHBACK = 0x1F2024;
static constexpr uint32_t HIGHBACK_ACCENT = 0xD9442B;
static constexpr uint32_t STRAP = 0x2A2D33;
static constexpr uint32_t BUCKLE = 0xC9CDD2;

// The base is flat from tip to tip: the shading lights a board vertex as the base only below
// BOARD_DECK_Y, so a base kicked up toward the tips would be lit like the deck. The tips'
// rocker comes from the pose instead, as part of their lift.
static constexpr float BASE_Y = 0.007f;
// The lowest vertex of each rounded edge faces down: it stays just under BOARD_DECK_Y.
static constexpr float LOWER_EDGE_MAX_Y = BOARD_DECK_Y - 0.0005f;

// Half-width in plan view: a gentle sidecut between the contact points, round tips beyond them.
static float board_half_width(float x)
{
    float t = fabsf(x);
    if (t <= 0.6f)
        return 0.124f + 0.018f * (t / 0.6f) * (t / 0.6f);
    float u = (t - 0.6f) / (BOARD_HALF_LENGTH - 0.6f);
    return 0.142f * sqrtf(fmaxf(1.0f - u * u, 0.0f)) + 0.004f;
}

static float board_thickness(float x)
{
    float t = fminf(fmaxf((fabsf(x) - 0.45f) / 0.33f, 0.0f), 1.0f);
    return 0.012f - 0.0055f * t * t * (3.0f - 2.0f * t);
}

static uint32_t deck_colour(float x, float z)
{
    float t = fabsf(x);
    if (t > 0.52f)
        return DECK_TIPS;
    if (t > 0.47f)
        return WHITE_STRIPE;
    if (fabsf(z + 0.35f * x) < 0.035f)
        return DECK_SLASH; // diagonal across the waist
    return DECK;
}

static uint32_t base_colour(float x, float z)
{
    if (fabsf(x) < 0.11f)
        return BASE_CENTRE;
    if (fabsf(x) > 0.55f)
        return WHITE_STRIPE;
    return BASE;
}

static void build_deck(MeshBuild& build, RiderParts& parts)
{
    const int rings = 62, segs = 24;
    // stations crowd toward the tips, where the outline turns fastest
    auto station = [](int k) {
        float t = 2.0f * (float)k / (float)(rings - 1) - 1.0f;
        return BOARD_HALF_LENGTH * (0.45f * t + 0.55f * sinf(t * PI * 0.5f));
    };
    auto shape = [&](int k, int j) -> TubePoint {
        float x = station(k);
        float th = board_thickness(x), r = th * 0.5f;
        float base = BASE_Y, mid = base + r;
        float w = fmaxf(board_half_width(x), r + 0.002f), flat = w - r;
        Vec3 p;
        uint32_t colour;
        if (j <= 8) { // deck, toe edge to heel edge
            p = {x, base + th, flat * (1.0f - (float)j / 4.0f)};
            colour = deck_colour(x, p.z);
        } else if (j <= 11) { // heel edge
            float a = (float)(j - 8) * PI / 4.0f;
            p = {x, mid + r * cosf(a), -flat - r * sinf(a)};
            if (j == 11)
                p.y = fminf(p.y, LOWER_EDGE_MAX_Y);
            colour = EDGE;
        } else if (j <= 20) { // base, heel edge to toe edge
            p = {x, base, -flat * (1.0f - (float)(j - 12) / 4.0f)};
            colour = base_colour(x, p.z);
        } else { // toe edge
            float a = (float)(j - 20) * PI / 4.0f;
            p = {x, mid - r * cosf(a), flat + r * sinf(a)};
            if (j == 21)
                p.y = fminf(p.y, LOWER_EDGE_MAX_Y);
            colour = EDGE;
        }
        return {p, colour};
    };
    TubePoint tail = ring_pole(shape, segs, 0, 1, 0.3f), nose = ring_pole(shape, segs, rings - 1, rings - 2, 0.3f);
    tail.colour = nose.colour = EDGE;
    parts.board = add_tube(build, BONE_BOARD, rings, segs, tail, nose, shape);
}

// A foot's frame on the board: the ankle above the binding, toes turned out by the stance angle.
struct Foot {
    float ankle_x, ankle_z, angle;
    Vec3 place(float x, float y, float z) const // foot-local (x across the foot, z toward the toes)
    {
        float c = cosf(angle), s = sinf(angle);
        return {ankle_x + c * x + s * z, y, ankle_z - s * x + c * z};
    }
};

// Boot cross-sections by height above the sole: half-width across the foot, half-length along it,
// and the centre's offset toward the toes.
struct BootKey {
    float h, half_width, half_length, centre;
};
static constexpr BootKey BOOT_KEYS[] = {
    {0.000f, 0.056f, 0.150f, 0.052f}, // sole
    {0.016f, 0.062f, 0.160f, 0.055f}, // welt
    {0.055f, 0.062f, 0.156f, 0.052f}, // toe box
    {0.090f, 0.060f, 0.128f, 0.036f}, // top of the toes
    {0.125f, 0.058f, 0.094f, 0.012f}, // instep
    {0.160f, 0.058f, 0.076f, 0.000f}, // ankle
    {0.230f, 0.062f, 0.072f, 0.012f}, // cuff, leaning a little into the shin
};
static constexpr float SOLE_HEIGHT = 0.035f; // on the binding's base plate

static BootKey boot_section(float h)
{
    const int n = (int)(sizeof BOOT_KEYS / sizeof BOOT_KEYS[0]);
    if (h <= BOOT_KEYS[0].h)
        return BOOT_KEYS[0];
    for (int i = 1; i < n; i++)
        if (h <= BOOT_KEYS[i].h) {
            const BootKey &a = BOOT_KEYS[i - 1], &b = BOOT_KEYS[i];
            float t = (h - a.h) / (b.h - a.h);
            return {h, a.half_width + (b.half_width - a.half_width) * t,
                    a.half_length + (b.half_length - a.half_length) * t, a.centre + (b.centre - a.centre) * t};
        }
    return BOOT_KEYS[n - 1];
}

// A point on the boot's surface (foot-local) at height h above the sole and angle t
// (0 outer side, pi/2 toe, pi inner side, 3pi/2 heel), pushed out by `out`.
static Vec3 boot_surface(float h, float t, float out)
{
    BootKey k = boot_section(h);
    float c, s;
    superellipse(t, 2.4f, c, s);
    Vec3 n = normalise({c / k.half_width, 0.0f, s / k.half_length});
    return Vec3{k.half_width * c, SOLE_HEIGHT + h, k.centre + k.half_length * s} + n * out;
}

static int build_boot(MeshBuild& build, const Foot& foot)
{
    const int rings = 22, segs = 20;
    float top = BOOT_KEYS[sizeof BOOT_KEYS / sizeof BOOT_KEYS[0] - 1].h;
    auto shape = [&](int k, int j) -> TubePoint {
        float u = (float)k / (float)(rings - 1);
        float h = top * u * u * (1.6f - 0.6f * u); // rings crowd toward the sole, where the shape turns
        float t = 2.0f * PI * (float)j / (float)segs;
        Vec3 p = boot_surface(h, t, 0.0f);
        uint32_t colour = h < 0.014f ? BOOT_SOLE : h > 0.2f ? BOOT_CUFF : BOOT;
        return {foot.place(p.x, p.y, p.z), colour};
    };
    return add_tube(build, BONE_BOARD, rings, segs, {foot.place(0, SOLE_HEIGHT - 0.002f, 0.05f), BOOT_SOLE},
                    {foot.place(0, SOLE_HEIGHT + top + 0.008f, -0.004f), BOOT_CUFF}, shape);
}

static void build_baseplate(MeshBuild& build, const Foot& foot)
{
    const int rings = 10, segs = 12;
    const float back = -0.135f, front = 0.125f, half_width = 0.07f, bottom = DECK_TOP - 0.001f, top = 0.037f;
    auto shape = [&](int k, int j) -> TubePoint {
        float z = back + (front - back) * (float)k / (float)(rings - 1);
        float c, s;
        superellipse(2.0f * PI * (float)j / (float)segs, 6.0f, c, s);
        float w = half_width * (1.0f - 0.25f * fabsf(z) / 0.135f);
        Vec3 p = foot.place(w * c, (bottom + top) * 0.5f + (top - bottom) * 0.5f * s, z);
        return {p, BINDING};
    };
    float mid = (bottom + top) * 0.5f;
    add_tube(build, BONE_BOARD, rings, segs, {foot.place(0, mid, back - 0.006f), BINDING},
             {foot.place(0, mid, front + 0.006f), BINDING}, shape);
}

static void build_highback(MeshBuild& build, const Foot& foot)
{
    const int rings = 12, segs = 12;
    const float low = 0.004f, high = 0.24f;
    auto shape = [&](int k, int j) -> TubePoint {
        float h = low + (high - low) * (float)k / (float)(rings - 1);
        // a crescent hugging the heel: outer arc out and inner arc back, 120 degrees wide
        int half = segs / 2;
        bool outer = j < half;
        float f = outer ? (float)j / (float)(half - 1) : (float)(segs - 1 - j) / (float)(half - 1);
        float t = 1.5f * PI + (f - 0.5f) * (2.0f * PI / 3.0f) * (1.0f - 0.25f * h / high);
        float lean = 0.03f * h / high; // the top leans into the calf
        Vec3 p = boot_surface(h, t, (outer ? 0.016f : 0.005f)) + Vec3{0, 0, lean};
        uint32_t colour = h > 0.2f && outer ? HIGHBACK_ACCENT : HIGHBACK;
        return {foot.place(p.x, p.y, p.z), colour};
    };
    add_tube(build, BONE_BOARD, rings, segs, ring_pole(shape, segs, 0, 1, 0.3f),
             ring_pole(shape, segs, rings - 1, rings - 2, 0.3f), shape);
}

// A strap laid over the boot from one side of the baseplate to the other, peaking at `peak` above the sole.
static void build_strap(MeshBuild& build, const Foot& foot, float t0, float t1, float peak, float width,
                        uint32_t colour)
{
    const int rings = 16, segs = 8;
    auto path = [&](float u, float out) {
        float t = t0 + (t1 - t0) * u;
        float h = 0.004f + peak * sinf(PI * u);
        return boot_surface(h, t, out);
    };
    auto shape = [&](int k, int j) -> TubePoint {
        float u = (float)k / (float)(rings - 1);
        Vec3 p = path(u, 0.004f);
        Vec3 tangent = normalise(path(fminf(u + 0.01f, 1.0f), 0.004f) - path(fmaxf(u - 0.01f, 0.0f), 0.004f));
        Vec3 outward = normalise(path(u, 0.02f) - p);
        Vec3 across = normalise(cross(outward, tangent));
        float c, s;
        superellipse(2.0f * PI * (float)j / (float)segs, 4.0f, c, s);
        Vec3 q = p + outward * (0.005f + 0.005f * c) + across * (width * s);
        bool buckle = fabsf(u - 0.5f) < 0.09f;
        return {foot.place(q.x, q.y, q.z), buckle ? BUCKLE : colour};
    };
    add_tube(build, BONE_BOARD, rings, segs, ring_pole(shape, segs, 0, 1, 0.5f),
             ring_pole(shape, segs, rings - 1, rings - 2, 0.5f), shape);
}

void build_board(MeshBuild& build, RiderParts& parts)
{
    build_deck(build, parts);
    // rear foot turned a little toward the tail, front foot toward the nose (a duck stance)
    const Foot feet[2] = {{-0.298f, -0.027f, -0.1f}, {0.298f, -0.027f, 0.26f}};
    for (int i = 0; i < 2; i++) {
        build_baseplate(build, feet[i]);
        parts.boots[i] = build_boot(build, feet[i]);
        build_highback(build, feet[i]);
        build_strap(build, feet[i], -0.35f, PI + 0.35f, 0.118f, 0.017f, STRAP); // ankle strap
        build_strap(build, feet[i], 0.45f, PI - 0.45f, 0.062f, 0.012f, STRAP);  // toe strap
    }
}
