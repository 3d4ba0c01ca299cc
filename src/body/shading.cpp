// Per-vertex lighting of the rider: warm sun, cool sky fill, snow bounce, rim and a soft
// specular, materials by bone and base colour, sphere occlusion between body parts and
// goggle lenses that mirror the backdrop. Owns rider_light.
#include <cmath>

#include "app/assets.h"
#include "body/body.h"
#include "game/game.h"
#include "world/world.h"

RiderLight rider_light;

namespace {

constexpr int BACKDROP_WIDTH = 1983; // block 0
constexpr int BACKDROP_HEIGHT = 793;

// Channel weights of the direct light (cR, cB) and the specular (sR, sB).
struct LightCase {
    float cr, cb, sr, sb;
};
constexpr LightCase LIGHT_DAY = {1.0468f, 0.8114f, 1.0648f, 1.0688f};     // GHOST RIDGE, the park by day
constexpr LightCase LIGHT_TIMBER = {0.9428f, 0.9194f, 0.9208f, 1.2048f};  // TIMBER PASS
constexpr LightCase LIGHT_SUNSET = {1.26f, 0.59f, 1.36f, 0.79f};          // the park at sunset

// Occlusion sphere of a limb bone: centre = origin of `anchor` + offset * its y_axis.
struct Occluder {
    int32_t anchor;
    float offset, radius;
};
constexpr Occluder OCCLUDERS[8] = {
    {BONE_TORSO, 0.08f, 0.36f},         // 3 rear thigh: the hips
    {BONE_TORSO, 0.08f, 0.36f},         // 4 front thigh
    {BONE_THIGH_REAR, -0.32f, 0.251f},  // 5 rear shin: its knee
    {BONE_THIGH_FRONT, -0.32f, 0.251f}, // 6 front shin
    {BONE_TORSO, 0.28f, 0.35f},         // 7 rear upper arm: the chest
    {BONE_TORSO, 0.28f, 0.35f},         // 8 front upper arm
    {BONE_TORSO, 0.21f, 0.355f},        // 9 rear forearm: the belly
    {BONE_TORSO, 0.21f, 0.355f},        // 10 front forearm
};

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

float pow8(float x)
{
    float x2 = x * x, x4 = x2 * x2;
    return x4 * x4;
}

void occlude(uint32_t bone, Vec3 p, Vec3 n, float& amb, float& bounce)
{
    const Occluder& o = OCCLUDERS[bone - 3];
    const BoneFrame& f = bone_frames[o.anchor];
    Vec3 d = f.origin + f.y_axis * o.offset - p;
    float dd = dot(d, d), rr = o.radius * o.radius;
    if (dd < rr) {
        float k = clamp01(1.0f - dd / rr) * clamp01(dot(d, n) / o.radius);
        amb *= 1.0f - 0.52f * k;
        bounce *= 1.0f - 0.36f * k;
    }
}

} // namespace

void set_rider_light(float sun_visibility)
{
    bool park = course_index == 2;
    bool sunset = park && park_sunset;
    const LightCase& lc = sunset ? LIGHT_SUNSET : (course_index == 1 ? LIGHT_TIMBER : LIGHT_DAY);
    rider_light.sun = sunset ? SUN_DIR_SUNSET : SUN_DIR;
    rider_light.visibility = sun_visibility;
    rider_light.ambient = park && !sunset ? 0.515f : 0.44f;
    rider_light.direct = course_index == 1 ? 0.37f : 0.84f;
    rider_light.cr = lc.cr;
    rider_light.cb = lc.cb;
    rider_light.sr = lc.sr;
    rider_light.sb = lc.sb;
}

Rgb shade_rider_vertex(Vec3 p, Vec3 n, Vec3 v, const MeshVertex& vertex)
{
    const RiderLight& L = rider_light;
    uint32_t b = vertex.bone;
    float y = vertex.position.y;
    float r0 = (float)((vertex.colour >> 16) & 0xFF), g0 = (float)((vertex.colour >> 8) & 0xFF), b0 = (float)(vertex.colour & 0xFF);

    float d = clamp01(dot(L.sun, n));
    float f = clamp01(dot(v, n));
    float rim = clamp01(0.68f * n.y + 0.54f) * (1.0f - f) * (1.0f - f);
    float sky = clamp01(0.48f * n.y + 0.52f);
    float amb = 0.25f * sky + 0.12f * L.visibility + L.ambient;
    float bounce = clamp01(0.4f - 0.55f * n.y);
    float specular = (34.0f * d + 13.0f) * rim + 11.0f * pow8(d);
    float diff = d * L.visibility * L.direct;

    bool cloth = false, jacket = false, lens = false;
    if (b == BONE_BOARD) {
        amb = y >= BOARD_DECK_Y ? 0.87f * amb : 0.87f * (amb + 0.44f);
    } else if (b == BONE_TORSO) {
        bounce *= 0.72f + 0.49f * clamp01(n.y + 1.0f);
        amb *= 0.79f + 0.21f * clamp01(4.0f * y);
        cloth = jacket = true;
    } else if (b == BONE_HEAD) {
        Vec3 h = normalise(L.sun + v);
        float hn = clamp01(dot(h, n));
        float h2 = hn * hn, h4 = h2 * h2, h8 = h4 * h4;
        specular += 13.0f * sky + 77.0f * (h8 * h8);
        lens = (vertex.colour & 0xFFFFFF) == LENS_COLOUR;
    } else if (b <= 6) {
        amb *= 0.87f;
        if (b <= 4)
            amb *= 0.74f + 0.26f * smoothstep(-y / 0.3f);
        occlude(b, p, n, amb, bounce);
        cloth = true;
    } else {
        bounce *= 0.72f + 0.49f * clamp01(n.y + 1.0f);
        if (b <= 10)
            occlude(b, p, n, amb, bounce);
        cloth = jacket = true;
    }
    if (cloth) {
        bounce *= 1.14f;
        specular = 6.0f * rim + 0.52f * specular;
        amb *= 0.94f + 0.06f * (0.48f * f + 0.52f);
        if (jacket && r0 > (float)JACKET_MIN_RED && b0 < (float)JACKET_MAX_BLUE) {
            diff *= 0.82f;
            specular = 7.0f * rim + 0.59f * specular;
        }
    }
    float ar = 0.93f * amb, ag = 0.98f * amb, ab = 1.08f * amb;
    if (lens) {
        Vec3 refl = n * (2.0f * f) - v;
        int32_t u = (int32_t)clampf(915.0f * refl.x + 990.0f, 0.0f, (float)(BACKDROP_WIDTH - 1));
        int32_t w = (int32_t)clampf(490.0f - 470.0f * refl.y, 0.0f, (float)(BACKDROP_HEIGHT - 1));
        const uint32_t* backdrop = reinterpret_cast<const uint32_t*>(asset_block(0));
        uint32_t px = backdrop[w * BACKDROP_WIDTH + u];
        r0 = (float)(int32_t)(0.45f * (float)channel_r(px));
        g0 = (float)(int32_t)(0.78f * (float)channel_g(px));
        b0 = (float)channel_b(px);
        ar = 0.9765f;
        ag = 1.029f;
        ab = 1.134f;
        float up = 1.0f - (refl.y + 1.0f) * 0.5f;
        specular += 27.0f * up * up;
    }
    Rgb out;
    out.red = clampf((L.cr * diff + ar) * r0 + 9.0f * bounce + L.sr * specular, 0.0f, 255.0f);
    out.green = clampf((0.92f * diff + ag) * g0 + 14.0f * bounce + specular, 0.0f, 255.0f);
    out.blue = clampf((L.cb * diff + ab) * b0 + 20.0f * bounce + L.sb * specular, 0.0f, 255.0f);
    return out;
}
