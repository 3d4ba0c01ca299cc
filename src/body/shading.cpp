// Per-vertex lighting of the rider: warm sun, cool sky fill, snow bounce, rim and a soft
// specular, materials by bone and base colour, sphere occlusion between body parts and
// goggle lenses that mirror the backdrop. Owns rider_light.
#include <cmath>

#include "app/assets.h"
#include "body/body.h"
#include "game/game.h"
#include "world/world.h"

// Turns rider mesh vertices into 0 to 255 colours, either one at a time or four at once.
// set_rider_light first stores the sun direction, visibility and channel weights for the current
// course in rider_light, and both shading paths read that shared state along with bone_frames, so
// the light and the body pose must be set before a vertex is shaded. shade_rider_quad picks a
// variant of shade_quad by bone and returns a mask of lanes it could not finish, which the caller
// shades again with shade_rider_vertex. The two paths repeat the same formulas, so a change to one
// needs the same change in the other.
RiderLight rider_light;

namespace {

// These serve as clamp limits and as the row stride, so they must match the stored image: the
// largest index is 792 * 1983 + 1982 = 1572518.
constexpr int BACKDROP_WIDTH = 1983; // block 0
constexpr int BACKDROP_HEIGHT = 793;

// Channel weights of the direct light (cR, cB) and the specular (sR, sB).
struct LightCase {
    // Green has no entry because its weights are fixed in the final sum (0.92 direct, 1 specular);
    // a case shifts the hue by moving red and blue around it.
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
// Indexed by bone - 3, so the order must follow the bone numbers: bone 9 reads entry 6.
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

float pow8(float x)
{
    float x2 = x * x, x4 = x2 * x2;
    return x4 * x4;
}

// Centre of the occlusion sphere of limb bone `bone` (3..10).
inline Vec3 occluder_centre(int32_t bone)
{
    // `bone` must be 3 to 10, or the index leaves the table. The scalar path branches on the bone
    // before it gets here, and the mixed quad path substitutes bone 3 for other lanes.
    const Occluder& o = OCCLUDERS[bone - 3];
    const BoneFrame& fr = bone_frames[o.anchor];
    return fr.origin + fr.y_axis * o.offset;
}

void occlude(uint32_t bone, Vec3 p, Vec3 n, float& amb, float& bounce)
{
    const Occluder& o = OCCLUDERS[bone - 3];
    Vec3 d = occluder_centre((int32_t)bone) - p;
    float dd = dot(d, d), rr = o.radius * o.radius;
    if (dd < rr) {
        float k = clamp01(1.0f - dd / rr) * clamp01(dot(d, n) / o.radius);
        amb *= 1.0f - 0.52f * k;
        bounce *= 1.0f - 0.36f * k;
    }
}

} // namespace

// draw_rider calls this once before its vertex loops, since the shading functions read these
// values without setting them. sun_visibility scales the direct light and also feeds a small part
// of the ambient.
void set_rider_light(float sun_visibility)
{
    bool park = course_index == 2;
    bool sunset = park && park_sunset;
    // park_sunset counts on course 2 alone, through `sunset`. Course 1 takes the timber weights,
    // and any other course, or the park by day, takes the day weights.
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

// p, n and v are in world space, with n and v of unit length and v pointing from the vertex to the
// eye. The height tests use vertex.position.y instead, which is in the mesh's own space, so the
// shading bands stay put on the body as it moves.
Rgb shade_rider_vertex(Vec3 p, Vec3 n, Vec3 v, const MeshVertex& vertex)
{
    const RiderLight& L = rider_light;
    uint32_t b = vertex.bone;
    float y = vertex.position.y;
    float r0 = (float)((vertex.colour >> 16) & 0xFF), g0 = (float)((vertex.colour >> 8) & 0xFF), b0 = (float)(vertex.colour & 0xFF);

    float d = clamp01(dot(L.sun, n));
    float f = clamp01(dot(v, n));
    // Strongest at silhouettes, where f nears 0. The upward factor reaches 1 from n.y of about
    // 0.68 and is 0 below about -0.79, so undersides get no rim.
    float rim = clamp01(0.68f * n.y + 0.54f) * (1.0f - f) * (1.0f - f);
    float sky = clamp01(0.48f * n.y + 0.52f);
    float amb = 0.25f * sky + 0.12f * L.visibility + L.ambient;
    // Light from the snow below: 0.95 for a normal pointing straight down, 0.4 for a level one and
    // 0 from n.y of about 0.73 upwards.
    float bounce = clamp01(0.4f - 0.55f * n.y);
    // Specular is in colour units, as it is added after the base colour has been multiplied in. A
    // normal facing the sun with full rim gives 34 + 13 + 11 = 58.
    float specular = (34.0f * d + 13.0f) * rim + 11.0f * pow8(d);
    float diff = d * L.visibility * L.direct;

    bool cloth = false, jacket = false, lens = false;
    if (b == BONE_BOARD) {
        // Below the deck height 0.44 is added before scaling, so the lower parts of the board are
        // brighter: an amb of 0.81 becomes about 0.70 on the deck and 1.09 beneath it.
        amb = y >= BOARD_DECK_Y ? 0.87f * amb : 0.87f * (amb + 0.44f);
    } else if (b == BONE_TORSO) {
        bounce *= 0.72f + 0.49f * clamp01(n.y + 1.0f);
        // The lower torso is darker: the factor rises from 0.79 at y = 0 or less to 1 at y = 0.25.
        amb *= 0.79f + 0.21f * clamp01(4.0f * y);
        cloth = jacket = true;
    } else if (b == BONE_HEAD) {
        Vec3 h = normalise(L.sun + v);
        float hn = clamp01(dot(h, n));
        float h2 = hn * hn, h4 = h2 * h2, h8 = h4 * h4;
        // Squaring hn four times in all gives its 16th power, a tight highlight around the half
        // vector between sun and eye.
        specular += 13.0f * sky + 77.0f * (h8 * h8);
        lens = (vertex.colour & 0xFFFFFF) == LENS_COLOUR;
    } else if (b <= 6) {
        amb *= 0.87f;
        // Thighs also darken towards their upper end: the factor is 0.74 at y = 0, 0.87 at y =
        // -0.15 and 1 from y = -0.3 down.
        if (b <= 4)
            amb *= 0.74f + 0.26f * smoothstep(-y / 0.3f);
        occlude(b, p, n, amb, bounce);
        cloth = true;
    } else {
        bounce *= 0.72f + 0.49f * clamp01(n.y + 1.0f);
        // A bone above 10 is shaded like an arm but has no occlusion sphere, so it must skip the
        // table lookup.
        if (b <= 10)
            occlude(b, p, n, amb, bounce);
        cloth = jacket = true;
    }
    if (cloth) {
        bounce *= 1.14f;
        specular = 6.0f * rim + 0.52f * specular;
        amb *= 0.94f + 0.06f * (0.48f * f + 0.52f);
        // Runs on top of the cloth step, so the two specular mixes compound: 7 rim + 0.59 * (6 rim
        // + 0.52 s) = 10.54 rim + 0.3068 s. Swapping the steps would change the result.
        if (jacket && r0 > (float)JACKET_MIN_RED && b0 < (float)JACKET_MAX_BLUE) {
            diff *= 0.82f;
            specular = 7.0f * rim + 0.59f * specular;
        }
    }
    float ar = 0.93f * amb, ag = 0.98f * amb, ab = 1.08f * amb;
    if (lens) {
        // Mirrors the view vector about the normal. A level reflection with x = 0 reads column
        // 990, row 490; straight up reads row 20, and straight down would be row 960, which is
        // clamped to 792.
        Vec3 refl = n * (2.0f * f) - v;
        int32_t u = table_index(915.0f * refl.x + 990.0f, BACKDROP_WIDTH); // NaN and infinities land on an edge
        int32_t w = table_index(490.0f - 470.0f * refl.y, BACKDROP_HEIGHT);
        const uint32_t* backdrop = reinterpret_cast<const uint32_t*>(asset_block(0));
        uint32_t px = backdrop[w * BACKDROP_WIDTH + u];
        // Truncated to whole numbers, as the four-wide form does with cvttps: a channel of 201
        // gives 90.45 and is stored as 90.
        r0 = (float)(int32_t)(0.45f * (float)channel_r(px));
        g0 = (float)(int32_t)(0.78f * (float)channel_g(px));
        b0 = (float)channel_b(px);
        // These equal the ambient weights at an amb of 1.05 (0.93 * 1.05 = 0.9765), so the
        // mirrored image keeps its brightness whatever ambient was computed above.
        ar = 0.9765f;
        ag = 1.029f;
        ab = 1.134f;
        // The sheen grows as the reflection turns downwards: 0 for straight up, 6.75 for level and
        // 27 for straight down.
        float up = 1.0f - (refl.y + 1.0f) * 0.5f;
        specular += 27.0f * up * up;
    }
    Rgb out;
    out.red = clamp_safe((L.cr * diff + ar) * r0 + 9.0f * bounce + L.sr * specular, 0.0f, 255.0f);
    out.green = clamp_safe((0.92f * diff + ag) * g0 + 14.0f * bounce + specular, 0.0f, 255.0f);
    out.blue = clamp_safe((L.cb * diff + ab) * b0 + 20.0f * bounce + L.sb * specular, 0.0f, 255.0f);
    return out;
}

namespace {

// Four-wide forms of the scalar helpers, each exact for every lane value including -0 and NaN.
inline __m128 splat(float v) { return _mm_set1_ps(v); }
// Each lane of m must be all ones or all zeros, as the compare instructions produce; any other
// pattern would blend the bits of a and b.
inline __m128 select(__m128 m, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); }
// clamp_safe(v, 0, hi): !(v >= 0) ? 0 : (v > hi ? hi : v); minps(hi, v) is hi < v ? hi : v, NaN
// kept for the mask to clear
inline __m128 clamp_4(__m128 v, float hi) { return _mm_and_ps(_mm_cmpge_ps(v, _mm_setzero_ps()), _mm_min_ps(splat(hi), v)); }
inline __m128 clamp01_4(__m128 v) { return clamp_4(v, 1.0f); }
inline __m128 dot_4(__m128 ax, __m128 ay, __m128 az, __m128 bx, __m128 by, __m128 bz)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(ax, bx), _mm_mul_ps(ay, by)), _mm_mul_ps(az, bz));
}
inline __m128 lanes_where(__m128i v, int32_t k) { return _mm_castsi128_ps(_mm_cmpeq_epi32(v, _mm_set1_epi32(k))); }

// A quad of one bone class shades with its masks known: every lane takes a select's first
// value, or none does, and lanes of other classes cost nothing. QUAD_MIXED masks lane by lane.
enum QuadClass : int32_t {
    QUAD_MIXED = -1,
    QUAD_BOARD = BONE_BOARD,
    QUAD_TORSO = BONE_TORSO,
    QUAD_HEAD = BONE_HEAD,
    QUAD_THIGH = BONE_THIGH_REAR,   // 3, 4
    QUAD_SHIN = BONE_SHIN_REAR,     // 5, 6
    QUAD_ARM = BONE_UPPER_ARM_REAR, // 7 ... 10
};

// select(m, a, b) where the class may decide it for every lane: Some lanes may take a, All do.
template <bool Some, bool All>
inline __m128 pick(__m128 m, __m128 a, __m128 b)
{
    // With All or without Some the mask is not read, which lets the one-bone variants leave their
    // bone masks at zero.
    if constexpr (All)
        return a;
    else if constexpr (!Some)
        return b;
    else
        return select(m, a, b);
}

// table_index() of four positions: (int)v clamped to [0, count - 1], NaN to 0.
inline __m128i table_index_4(__m128 v, int32_t count)
{
    // The compare turns negatives and NaN into 0 and the minimum caps the top, both before the
    // conversion, because cvttps returns INT_MIN for values outside the int range.
    __m128 c = _mm_and_ps(_mm_cmpgt_ps(v, _mm_setzero_ps()), v);
    return _mm_cvttps_epi32(_mm_min_ps(c, splat((float)(count - 1))));
}

// The goggle lens of shade_rider_vertex on the lanes in `lens`: base colour from the backdrop
// along the reflected view, fixed ambient weights and a sky sheen.
[[gnu::noinline]] void mirror_backdrop(const ShadeQuad& q, __m128 f, __m128 lens, __m128& r0, __m128& g0, __m128& b0, __m128& ar,
                     __m128& ag, __m128& ab, __m128& specular)
{
    __m128 two_f = mul(splat(2.0f), f);
    __m128 rx = _mm_sub_ps(mul(q.nx, two_f), q.vx), ry = _mm_sub_ps(mul(q.ny, two_f), q.vy);
    __m128i u = table_index_4(add(mul(splat(915.0f), rx), splat(990.0f)), BACKDROP_WIDTH);
    __m128i w = table_index_4(_mm_sub_ps(splat(490.0f), mul(splat(470.0f), ry)), BACKDROP_HEIGHT);
    alignas(16) int32_t us[4], ws[4];
    alignas(16) uint32_t px[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(us), u);
    _mm_store_si128(reinterpret_cast<__m128i*>(ws), w);
    const uint32_t* backdrop = reinterpret_cast<const uint32_t*>(asset_block(0));
    // Texels are fetched for all four lanes, including those outside `lens`. That is harmless
    // because each index is already clamped to the image, and the selects below drop the unwanted
    // lanes.
    for (int l = 0; l < 4; l++)
        px[l] = backdrop[ws[l] * BACKDROP_WIDTH + us[l]];
    const __m128i p = _mm_load_si128(reinterpret_cast<const __m128i*>(px)), byte = _mm_set1_epi32(0xFF);
    // Backdrop pixels keep red in the lowest byte, whereas mesh colours keep it in bits 16 to 23,
    // so the shifts here and in shade_quad are not interchangeable.
    __m128 red = _mm_cvtepi32_ps(_mm_and_si128(p, byte));
    __m128 green = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(p, 8), byte));
    __m128 blue = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(p, 16), byte));
    r0 = select(lens, _mm_cvtepi32_ps(_mm_cvttps_epi32(mul(splat(0.45f), red))), r0);
    g0 = select(lens, _mm_cvtepi32_ps(_mm_cvttps_epi32(mul(splat(0.78f), green))), g0);
    b0 = select(lens, blue, b0);
    ar = select(lens, splat(0.9765f), ar);
    ag = select(lens, splat(1.029f), ag);
    ab = select(lens, splat(1.134f), ab);
    __m128 up = _mm_sub_ps(splat(1.0f), mul(add(ry, splat(1.0f)), splat(0.5f)));
    specular = select(lens, add(specular, mul(mul(splat(27.0f), up), up)), specular);
}

// `bone` is the quad's one bone when C is not QUAD_MIXED.
template <int32_t C>
int shade_quad(const ShadeQuad& q, int32_t bone, __m128& red, __m128& green, __m128& blue)
{
    constexpr bool mixed = C == QUAD_MIXED;
    // which lanes a class may hold (some) and whether it is certainly all of them (all)
    constexpr bool some_board = mixed || C == QUAD_BOARD, all_board = C == QUAD_BOARD;
    constexpr bool some_torso = mixed || C == QUAD_TORSO, all_torso = C == QUAD_TORSO;
    constexpr bool some_head = mixed || C == QUAD_HEAD, all_head = C == QUAD_HEAD;
    constexpr bool some_thigh = mixed || C == QUAD_THIGH, all_thigh = C == QUAD_THIGH;
    // The flags build on each other: QUAD_SHIN sets some_leg and all_leg but leaves some_thigh
    // false, so a shin gets the leg scaling without the thigh fade.
    constexpr bool some_leg = some_thigh || C == QUAD_SHIN, all_leg = all_thigh || C == QUAD_SHIN;
    constexpr bool some_arm = mixed || C == QUAD_ARM, all_arm = C == QUAD_ARM;
    constexpr bool some_torso_or_arm = some_torso || some_arm, all_torso_or_arm = all_torso || all_arm;
    constexpr bool some_cloth = some_torso_or_arm || some_leg, all_cloth = all_torso_or_arm || all_leg;
    constexpr bool some_occluded = some_leg || some_arm, all_occluded = all_leg || all_arm;

    const RiderLight& L = rider_light;
    const __m128 one = splat(1.0f);
    __m128 d = clamp01_4(dot_4(splat(L.sun.x), splat(L.sun.y), splat(L.sun.z), q.nx, q.ny, q.nz));
    __m128 f = clamp01_4(dot_4(q.vx, q.vy, q.vz, q.nx, q.ny, q.nz));
    __m128 fo = _mm_sub_ps(one, f);
    __m128 rim = mul(mul(clamp01_4(add(mul(splat(0.68f), q.ny), splat(0.54f))), fo), fo);
    __m128 sky = clamp01_4(add(mul(splat(0.48f), q.ny), splat(0.52f)));
    __m128 amb = add(add(mul(splat(0.25f), sky), splat(0.12f * L.visibility)), splat(L.ambient));
    __m128 bounce = clamp01_4(_mm_sub_ps(splat(0.4f), mul(splat(0.55f), q.ny)));
    __m128 d2 = mul(d, d), d4 = mul(d2, d2);
    __m128 specular = add(mul(add(mul(splat(34.0f), d), splat(13.0f)), rim), mul(splat(11.0f), mul(d4, d4)));
    __m128 diff = mul(mul(d, splat(L.visibility)), splat(L.direct));

    const __m128i b = q.bone;
    const __m128 none = _mm_setzero_ps();
    // These are filled in for mixed quads alone. In a one-bone variant they stay zero, so code
    // below must go through pick or an all_ flag rather than trust the mask.
    __m128 board = none, torso = none, head = none, leg = none, thigh = none, arm = none;
    int scalar_lanes = 0;
    __m128i lens_colour = _mm_and_si128(q.colour, _mm_set1_epi32(0xFFFFFF));
    if constexpr (mixed) {
        board = lanes_where(b, BONE_BOARD), torso = lanes_where(b, BONE_TORSO), head = lanes_where(b, BONE_HEAD);
        // bones as signed lanes: anything above 10 (negative too) is flagged for the scalar path
        leg = _mm_castsi128_ps(_mm_and_si128(_mm_cmpgt_epi32(b, _mm_set1_epi32(2)), _mm_cmplt_epi32(b, _mm_set1_epi32(7))));
        thigh = _mm_or_ps(lanes_where(b, BONE_THIGH_REAR), lanes_where(b, BONE_THIGH_FRONT));
        arm = _mm_castsi128_ps(_mm_and_si128(_mm_cmpgt_epi32(b, _mm_set1_epi32(6)), _mm_cmplt_epi32(b, _mm_set1_epi32(11))));
        __m128 lens = _mm_and_ps(head, lanes_where(lens_colour, (int32_t)LENS_COLOUR));
        __m128 known = _mm_or_ps(_mm_or_ps(_mm_or_ps(board, torso), _mm_or_ps(head, leg)), arm);
        // Bit l is set when lane l holds a lens or a bone outside 0 to 10. Lenses are flagged here
        // because mirror_backdrop runs only in the head variant; the colours computed for flagged
        // lanes are placeholders for the caller to overwrite.
        scalar_lanes = _mm_movemask_ps(_mm_or_ps(lens, _mm_andnot_ps(known, _mm_castsi128_ps(_mm_set1_epi32(-1)))));
    }

    __m128 r0 = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(q.colour, 16), _mm_set1_epi32(0xFF)));
    __m128 g0 = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(q.colour, 8), _mm_set1_epi32(0xFF)));
    __m128 b0 = _mm_cvtepi32_ps(_mm_and_si128(q.colour, _mm_set1_epi32(0xFF)));
    const __m128 y = q.local_y;

    if constexpr (some_board) {
        __m128 deck = _mm_cmpge_ps(y, splat(BOARD_DECK_Y));
        amb = pick<some_board, all_board>(board, select(deck, mul(splat(0.87f), amb), mul(splat(0.87f), add(amb, splat(0.44f)))), amb);
    }
    __m128 torso_or_arm = _mm_or_ps(torso, arm);
    if constexpr (some_torso_or_arm)
        bounce = pick<some_torso_or_arm, all_torso_or_arm>(
            torso_or_arm, mul(bounce, add(splat(0.72f), mul(splat(0.49f), clamp01_4(add(q.ny, one))))), bounce);
    if constexpr (some_torso)
        amb = pick<some_torso, all_torso>(torso, mul(amb, add(splat(0.79f), mul(splat(0.21f), clamp01_4(mul(splat(4.0f), y))))), amb);
    if constexpr (some_leg)
        amb = pick<some_leg, all_leg>(leg, mul(amb, splat(0.87f)), amb);
    if (some_thigh && (all_thigh || _mm_movemask_ps(thigh))) {
        // The xor with -0.0 flips the sign bit, giving -y / 0.3 as in the scalar path; the next
        // line is smoothstep written out as s * s * (3 - 2s).
        __m128 s = clamp01_4(_mm_div_ps(_mm_xor_ps(y, splat(-0.0f)), splat(0.3f)));
        __m128 step = mul(mul(s, s), _mm_sub_ps(splat(3.0f), mul(splat(2.0f), s)));
        amb = pick<some_thigh, all_thigh>(thigh, mul(amb, add(splat(0.74f), mul(splat(0.26f), step))), amb);
    }
    if (some_head && (all_head || _mm_movemask_ps(head))) {
        __m128 hx = add(splat(L.sun.x), q.vx), hy = add(splat(L.sun.y), q.vy), hz = add(splat(L.sun.z), q.vz);
        normalise_4(hx, hy, hz);
        __m128 hn = clamp01_4(dot_4(hx, hy, hz, q.nx, q.ny, q.nz));
        __m128 h2 = mul(hn, hn), h4 = mul(h2, h2), h8 = mul(h4, h4);
        specular = pick<some_head, all_head>(head, add(specular, add(mul(splat(13.0f), sky), mul(splat(77.0f), mul(h8, h8)))), specular);
    }
    __m128 occluded = _mm_or_ps(leg, arm);
    if (some_occluded && (all_occluded || _mm_movemask_ps(occluded))) {
        __m128 cx, cy, cz, radius;
        if constexpr (mixed) {
            // each lane's sphere; lanes of other bones take the first and are masked off
            alignas(16) int32_t bones[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(bones), b);
            alignas(16) float lx[4], ly[4], lz[4], rad[4];
            for (int l = 0; l < 4; l++) {
                // Keeps the table index in range for board, torso, head and unknown bones.
                int32_t k = bones[l] >= 3 && bones[l] <= 10 ? bones[l] : 3;
                Vec3 c = occluder_centre(k);
                lx[l] = c.x;
                ly[l] = c.y;
                lz[l] = c.z;
                rad[l] = OCCLUDERS[k - 3].radius;
            }
            cx = _mm_load_ps(lx), cy = _mm_load_ps(ly), cz = _mm_load_ps(lz), radius = _mm_load_ps(rad);
        } else {
            Vec3 c = occluder_centre(bone);
            cx = splat(c.x), cy = splat(c.y), cz = splat(c.z), radius = splat(OCCLUDERS[bone - 3].radius);
        }
        __m128 dx = _mm_sub_ps(cx, q.px), dy = _mm_sub_ps(cy, q.py), dz = _mm_sub_ps(cz, q.pz);
        __m128 dd = dot_4(dx, dy, dz, dx, dy, dz), rr = mul(radius, radius);
        // Lanes outside their sphere still compute k, but the selects keep their old amb and
        // bounce.
        __m128 near = _mm_cmplt_ps(dd, rr);
        if constexpr (mixed)
            near = _mm_and_ps(occluded, near);
        __m128 k = mul(clamp01_4(_mm_sub_ps(one, _mm_div_ps(dd, rr))), clamp01_4(_mm_div_ps(dot_4(dx, dy, dz, q.nx, q.ny, q.nz), radius)));
        amb = select(near, mul(amb, _mm_sub_ps(one, mul(splat(0.52f), k))), amb);
        bounce = select(near, mul(bounce, _mm_sub_ps(one, mul(splat(0.36f), k))), bounce);
    }
    if constexpr (some_cloth) {
        __m128 cloth = _mm_or_ps(torso_or_arm, leg);
        bounce = pick<some_cloth, all_cloth>(cloth, mul(bounce, splat(1.14f)), bounce);
        specular = pick<some_cloth, all_cloth>(cloth, add(mul(splat(6.0f), rim), mul(splat(0.52f), specular)), specular);
        amb = pick<some_cloth, all_cloth>(cloth, mul(amb, add(splat(0.94f), mul(splat(0.06f), add(mul(splat(0.48f), f), splat(0.52f))))), amb);
    }
    if constexpr (some_torso_or_arm) {
        // Whether a vertex is jacket depends on its colour, so this mask is needed per lane even
        // when the whole quad shares one bone.
        __m128 jacket = _mm_and_ps(_mm_cmpgt_ps(r0, splat((float)JACKET_MIN_RED)), _mm_cmplt_ps(b0, splat((float)JACKET_MAX_BLUE)));
        if constexpr (mixed)
            jacket = _mm_and_ps(torso_or_arm, jacket);
        diff = select(jacket, mul(diff, splat(0.82f)), diff);
        specular = select(jacket, add(mul(splat(7.0f), rim), mul(splat(0.59f), specular)), specular);
    }
    __m128 ar = mul(splat(0.93f), amb), ag = mul(splat(0.98f), amb), ab = mul(splat(1.08f), amb);
    if constexpr (all_head) {
        __m128 lens = lanes_where(lens_colour, (int32_t)LENS_COLOUR);
        if (_mm_movemask_ps(lens))
            mirror_backdrop(q, f, lens, r0, g0, b0, ar, ag, ab, specular);
    }
    // The order of additions and multiplications follows the scalar sum; regrouping the terms
    // could change the rounding and make the two paths differ in the last bits.
    red = clamp_4(add(add(mul(add(mul(splat(L.cr), diff), ar), r0), mul(splat(9.0f), bounce)), mul(splat(L.sr), specular)), 255.0f);
    green = clamp_4(add(add(mul(add(mul(splat(0.92f), diff), ag), g0), mul(splat(14.0f), bounce)), specular), 255.0f);
    blue = clamp_4(add(add(mul(add(mul(splat(L.cb), diff), ab), b0), mul(splat(20.0f), bounce)), mul(splat(L.sb), specular)), 255.0f);
    return scalar_lanes;
}

// Groups that mix bones are rare (a handful a mesh): kept out of line, so the common one-bone
// paths need no saved registers.
[[gnu::noinline]] int shade_mixed(const ShadeQuad& q, __m128& red, __m128& green, __m128& blue)
{
    // The 0 is a filler: the mixed variant reads each lane's bone from q.bone.
    return shade_quad<QUAD_MIXED>(q, 0, red, green, blue);
}

} // namespace

// Writes four colours and returns a bit mask of lanes that still need shade_rider_vertex; 0 means
// the colours are final. skin_four tests this mask and has the flagged lanes redone before it
// stores the colours.
int shade_rider_quad(const ShadeQuad& q, __m128& red, __m128& green, __m128& blue)
{
    // nearly every group of four is one ring of one bone
    __m128i first = _mm_shuffle_epi32(q.bone, 0);
    int32_t bone = _mm_cvtsi128_si32(q.bone);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(q.bone, first)) == 0xFFFF) {
        switch (bone) {
        case BONE_BOARD:
            return shade_quad<QUAD_BOARD>(q, bone, red, green, blue);
        case BONE_TORSO:
            return shade_quad<QUAD_TORSO>(q, bone, red, green, blue);
        case BONE_HEAD:
            return shade_quad<QUAD_HEAD>(q, bone, red, green, blue);
        case BONE_THIGH_REAR:
        case BONE_THIGH_FRONT:
            return shade_quad<QUAD_THIGH>(q, bone, red, green, blue);
        case BONE_SHIN_REAR:
        case BONE_SHIN_FRONT:
            return shade_quad<QUAD_SHIN>(q, bone, red, green, blue);
        case BONE_UPPER_ARM_REAR:
        case BONE_UPPER_ARM_FRONT:
        case BONE_FOREARM_REAR:
        case BONE_FOREARM_FRONT:
            return shade_quad<QUAD_ARM>(q, bone, red, green, blue);
        // Four equal bones above 10 end up here and go on to the mixed variant, which flags all
        // four lanes and returns 15.
        default:
            break;
        }
    }
    return shade_mixed(q, red, green, blue);
}
