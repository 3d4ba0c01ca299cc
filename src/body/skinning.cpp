// Rider mesh skinning: which frame each vertex takes, the blended frames across knees and
// elbows, and the per-vertex pass that skins, projects and lights the mesh. Owns the
// vertex bindings, the limb blend tables, the skinned and screen vertices and rider_bbox.
#include <cmath>
#include <cstring>

#include "app/assets.h"
#include "body/body.h"
#include "rider/rider.h"
#include "world/world.h"

VertexBinding vertex_bindings[RIDER_MAX_VERTICES];
BoundQuad bound_quads[RIDER_MAX_TRIANGLES / 4];
uint32_t bound_triangle_count;
BoneFrame limb_blend_upper[LIMB_COUNT][LIMB_BLEND_STEPS];
BoneFrame limb_blend_lower[LIMB_COUNT][LIMB_BLEND_STEPS];
Vec3 skinned_positions[RIDER_MAX_VERTICES];
ScreenVertex screen_vertices[RIDER_MAX_VERTICES];
RiderBox rider_bbox;

namespace {

enum BindingKind : int32_t {
    KIND_BOARD_TIP = 11,
    KIND_LOWER_TORSO = 12,
    KIND_LIMB_JOINT = 13, // 13 + 2 limb + (1 for the lower segment)
};

// Upper bone, lower bone and upper rest length of each limb.
struct Limb {
    int32_t upper, lower;
    float upper_rest;
    float zone; // half-height of the blend zone around the joint
};
constexpr Limb LIMBS[LIMB_COUNT] = {
    {BONE_THIGH_REAR, BONE_SHIN_REAR, REST_THIGH, 0.118f},               // rear leg
    {BONE_THIGH_FRONT, BONE_SHIN_FRONT, REST_THIGH, 0.118f},             // front leg
    {BONE_UPPER_ARM_REAR, BONE_FOREARM_REAR, REST_UPPER_ARM, 0.095f},    // rear arm
    {BONE_UPPER_ARM_FRONT, BONE_FOREARM_FRONT, REST_UPPER_ARM, 0.095f},  // front arm
};

const uint8_t* mesh_section = nullptr; // null until first use: then the asset file's mesh area
struct BindingKey {
    uint32_t vertices, triangles, generation;
};
BindingKey binding_key = {0, 0, 0};
// 1 where the four vertices of a group take the same frame (most do: a ring of one bone),
// so the four-wide pass broadcasts one frame instead of gathering four.
uint8_t group_frame_shared[RIDER_MAX_VERTICES / 4];

// The mesh vertices field by field, made at bind time, so the four-wide pass loads each
// field of four vertices with one aligned load instead of transposing records.
struct MeshLanes {
    alignas(16) float px[RIDER_MAX_VERTICES];
    alignas(16) float py[RIDER_MAX_VERTICES];
    alignas(16) float pz[RIDER_MAX_VERTICES];
    alignas(16) float nx[RIDER_MAX_VERTICES];
    alignas(16) float ny[RIDER_MAX_VERTICES];
    alignas(16) float nz[RIDER_MAX_VERTICES];
    alignas(16) uint32_t bone[RIDER_MAX_VERTICES];
    alignas(16) uint32_t colour[RIDER_MAX_VERTICES];
};
MeshLanes mesh_lanes;

const uint8_t* section()
{
    if (!mesh_section)
        mesh_section = asset_block(4);
    return mesh_section;
}

uint32_t read_u32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

VertexBinding bind_vertex(const MeshVertex& v)
{
    uint32_t b = v.bone;
    Vec3 p = v.position;
    if (b > 10)
        return {BONE_BOARD, 0, 0.0f};
    if (b == BONE_BOARD) {
        float ax = std::fabs(p.x);
        if (ax > BOARD_TIP_START) {
            float w = clamp01((ax - BOARD_TIP_START) * BOARD_TIP_SCALE);
            return {KIND_BOARD_TIP, p.x > 0.0f ? 1 : -1, w * w};
        }
        return {BONE_BOARD, 0, 0.0f};
    }
    if (b == BONE_TORSO) {
        if (p.y > 0.3f)
            return {BONE_TORSO, 0, 0.0f};
        float w = smoothstep((p.y + 0.036f) * 2.9850745f);
        if (p.z < -0.201f)
            w = w + smoothstep((-0.201f - p.z) * 24.0f) * (1.0f - w); // the seat follows the chest
        return {KIND_LOWER_TORSO, 0, w};
    }
    if (b == BONE_HEAD)
        return {BONE_HEAD, 0, 0.0f};
    // Limb segments: 3, 4, 7, 8 upper; 5, 6, 9, 10 lower.
    bool lower = b == 5 || b == 6 || b == 9 || b == 10;
    int32_t limb = (b == 3 || b == 5) ? 0 : (b == 4 || b == 6) ? 1 : (b == 7 || b == 9) ? 2 : 3;
    float e = lower ? p.y : p.y + LIMBS[limb].upper_rest;
    float h = LIMBS[limb].zone;
    if (std::fabs(e) < h) {
        int32_t index = (int32_t)(clamp01(0.5f - 0.5f * e / h) * 24.0f + 0.5f);
        return {KIND_LIMB_JOINT + 2 * limb + (lower ? 1 : 0), index, 0.0f};
    }
    return {(int32_t)b, 0, 0.0f};
}

// normalise() inlined for the per-vertex pass: the same operations, so the same bits.
inline Vec3 unit(Vec3 v)
{
    float x = dot(v, v) + 1e-10f;
    float r = 1.0f / std::sqrt(x);
    return v * (r * (x * r * r - 3.0f) * -0.5f);
}

float determinant(const BoneFrame& f) { return dot(cross(f.x_axis, f.y_axis), f.z_axis); }

// The asset file may hold any finite number. A position further out than this is drawn at it,
// as far off the screen as any, and a longer normal is shortened along its own direction, so
// the skinned squares and the projection stay finite: no depth or colour that is not a number.
constexpr float MESH_REACH = 1e15f;
MeshVertex drawable_vertex(const MeshVertex& raw)
{
    MeshVertex v = raw;
    v.position = {clamp_safe(v.position.x, -MESH_REACH, MESH_REACH), clamp_safe(v.position.y, -MESH_REACH, MESH_REACH),
                  clamp_safe(v.position.z, -MESH_REACH, MESH_REACH)};
    float m = std::fmax(std::fabs(v.normal.x), std::fmax(std::fabs(v.normal.y), std::fabs(v.normal.z)));
    if (m > MESH_REACH)
        v.normal = v.normal * (1.0f / m);
    return v;
}

} // namespace

void set_rider_mesh(const uint8_t* s)
{
    mesh_section = s;
    binding_key = {0, 0, 0};
}

uint32_t rider_vertex_count() { return read_u32(section()); }
uint32_t rider_triangle_count() { return read_u32(section() + 4); }
const MeshVertex* rider_vertices() { return reinterpret_cast<const MeshVertex*>(section() + 8); }
const MeshTriangle* rider_triangles()
{
    return reinterpret_cast<const MeshTriangle*>(section() + 8 + 32 * (size_t)rider_vertex_count());
}

void bind_mesh_vertices()
{
    uint32_t n = rider_vertex_count(), t = rider_triangle_count();
    if (binding_key.vertices == n && binding_key.triangles == t && binding_key.generation == mesh_generation)
        return;
    const MeshVertex* v = rider_vertices();
    uint32_t count = n < RIDER_MAX_VERTICES ? n : RIDER_MAX_VERTICES;
    for (uint32_t i = 0; i < count; i++) {
        vertex_bindings[i] = bind_vertex(v[i]);
        MeshVertex d = drawable_vertex(v[i]);
        mesh_lanes.px[i] = d.position.x;
        mesh_lanes.py[i] = d.position.y;
        mesh_lanes.pz[i] = d.position.z;
        mesh_lanes.nx[i] = d.normal.x;
        mesh_lanes.ny[i] = d.normal.y;
        mesh_lanes.nz[i] = d.normal.z;
        mesh_lanes.bone[i] = v[i].bone;
        mesh_lanes.colour[i] = v[i].colour;
    }
    for (uint32_t g = 0; g < count / 4; g++) {
        const VertexBinding* b = vertex_bindings + 4 * g;
        bool shared = true;
        for (int l = 1; l < 4; l++) // the weight by its bits: -0 and +0 blend differently
            shared = shared && memcmp(&b[l], &b[0], sizeof b[0]) == 0;
        group_frame_shared[g] = shared;
    }
    const MeshTriangle* tris = rider_triangles();
    bool drawable = n <= RIDER_MAX_VERTICES && t <= RIDER_MAX_TRIANGLES; // else nothing is drawn
    bound_triangle_count = 0;
    for (uint32_t k = 0; drawable && k < t; k++) {
        const uint32_t* ix = tris[k].index;
        if (ix[0] >= n || ix[1] >= n || ix[2] >= n)
            continue;
        const MeshVertex& first = v[ix[0]];
        bool double_sided = first.bone == BONE_BOARD && first.position.y < 0.15f; // the board's underside
        BoundQuad& q = bound_quads[bound_triangle_count / 4];
        uint32_t l = bound_triangle_count % 4;
        q.a[l] = ix[0] * (uint32_t)sizeof(ScreenVertex);
        q.b[l] = ix[1] * (uint32_t)sizeof(ScreenVertex);
        q.c[l] = ix[2] * (uint32_t)sizeof(ScreenVertex);
        q.sided[l] = double_sided ? -1 : 0;
        bound_triangle_count++;
    }
    // a whole last group of four for the triangle pass, which drops the padding
    static_assert(RIDER_MAX_TRIANGLES % 4 == 0); // so the padding stays inside the table
    for (uint32_t k = bound_triangle_count; k % 4 != 0; k++) {
        BoundQuad& q = bound_quads[k / 4];
        q.a[k % 4] = q.b[k % 4] = q.c[k % 4] = 0;
        q.sided[k % 4] = 0;
    }
    binding_key = {n, t, mesh_generation};
}

void build_limb_blends()
{
    for (int l = 0; l < LIMB_COUNT; l++) {
        const BoneFrame& U = bone_frames[LIMBS[l].upper];
        const BoneFrame& W = bone_frames[LIMBS[l].lower];
        float J = length(U.y_axis), M = length(W.y_axis);
        float sigma = determinant(U) < 0.0f ? -1.0f : 1.0f;
        float r = LIMBS[l].upper_rest;
        for (int i = 0; i < LIMB_BLEND_STEPS; i++) {
            float s = smoothstep((float)i / 24.0f);
            Vec3 y = normalise(U.y_axis * (1.0f - s) + W.y_axis * s);
            Vec3 xt = U.x_axis * (1.0f - s) + W.x_axis * s;
            Vec3 x = normalise(xt - y * dot(xt, y));
            Vec3 z = cross(x, y) * sigma;
            float a = J + (1.0f - J) * s;
            float b = 1.0f + (M - 1.0f) * s;
            limb_blend_upper[l][i] = {x, y * a, z, W.origin + y * (r * a)};
            limb_blend_lower[l][i] = {x, y * b, z, W.origin};
        }
    }
}

BoneFrame binding_frame(uint32_t i)
{
    const VertexBinding& b = vertex_bindings[i];
    if (b.kind <= BONE_FOREARM_FRONT)
        return bone_frames[b.kind];
    if (b.kind == KIND_BOARD_TIP) {
        BoneFrame f = bone_frames[BONE_BOARD];
        f.origin = f.origin + f.y_axis * (((float)b.index * bend_split + bend_base) * b.weight);
        return f;
    }
    if (b.kind == KIND_LOWER_TORSO) {
        const BoneFrame& t = bone_frames[BONE_TORSO];
        float w = b.weight;
        return {pelvis_frame.x_axis * (1.0f - w) + t.x_axis * w, pelvis_frame.y_axis * (1.0f - w) + t.y_axis * w,
                pelvis_frame.z_axis * (1.0f - w) + t.z_axis * w, t.origin};
    }
    int32_t k = b.kind - KIND_LIMB_JOINT;
    return (k & 1) ? limb_blend_lower[k >> 1][b.index] : limb_blend_upper[k >> 1][b.index];
}

namespace {

// The frame vertex i takes: a bone or a limb table entry in place, else built into scratch.
inline const BoneFrame* vertex_frame(uint32_t i, BoneFrame& scratch)
{
    const VertexBinding& b = vertex_bindings[i];
    if (b.kind <= BONE_FOREARM_FRONT)
        return &bone_frames[b.kind];
    if (b.kind >= KIND_LIMB_JOINT) {
        int32_t k = b.kind - KIND_LIMB_JOINT;
        return (k & 1) ? &limb_blend_lower[k >> 1][b.index] : &limb_blend_upper[k >> 1][b.index];
    }
    scratch = binding_frame(i);
    return &scratch;
}

struct ScreenBox {
    float min_x, min_y, max_x, max_y;
};

// One vertex skinned, projected and lit.
void skin_vertex(uint32_t i, const MeshVertex& mv, Vec3 eye, ScreenBox& box)
{
    BoneFrame scratch;
    const BoneFrame& f = *vertex_frame(i, scratch);
    Vec3 p = frame_point(f, mv.position);
    skinned_positions[i] = p;
    Vec3 nrm = unit(frame_vector(f, mv.normal));
    Vec3 view = unit(eye - p);
    float d = p.z - camera.cam_z;
    ScreenVertex& sv = screen_vertices[i];
    sv.sx = project_x(p.x, d);
    sv.sy = project_y(p.y, d);
    sv.depth = d - 0.021f;
    Rgb c = shade_rider_vertex(p, nrm, view, mv);
    sv.red = c.red;
    sv.green = c.green;
    sv.blue = c.blue;
    if (sv.sx < box.min_x)
        box.min_x = sv.sx;
    if (sv.sy < box.min_y)
        box.min_y = sv.sy;
    if (sv.sx > box.max_x)
        box.max_x = sv.sx;
    if (sv.sy > box.max_y)
        box.max_y = sv.sy;
}

// Running screen box of four lanes: minps(v, m) is v < m ? v : m, as the scalar test.
struct WideBox {
    __m128 min_x, min_y, max_x, max_y;
};

// The lanes the four-wide lighting flagged (a bone above 10, a lens among other bones),
// shaded one at a time; out of line, as few groups have any.
[[gnu::noinline]] void shade_flagged_lanes(int scalar_lanes, const ShadeQuad& q, const MeshVertex* four, __m128& red,
                                           __m128& green, __m128& blue)
{
    alignas(16) float lane[12][4];
    __m128 rows[9] = {q.px, q.py, q.pz, q.nx, q.ny, q.nz, q.vx, q.vy, q.vz};
    for (int k = 0; k < 9; k++)
        _mm_store_ps(lane[k], rows[k]);
    _mm_store_ps(lane[9], red);
    _mm_store_ps(lane[10], green);
    _mm_store_ps(lane[11], blue);
    for (int l = 0; l < 4; l++)
        if (scalar_lanes >> l & 1) {
            Rgb c = shade_rider_vertex({lane[0][l], lane[1][l], lane[2][l]}, {lane[3][l], lane[4][l], lane[5][l]},
                                       {lane[6][l], lane[7][l], lane[8][l]}, four[l]);
            lane[9][l] = c.red;
            lane[10][l] = c.green;
            lane[11][l] = c.blue;
        }
    red = _mm_load_ps(lane[9]);
    green = _mm_load_ps(lane[10]);
    blue = _mm_load_ps(lane[11]);
}

// Vertices i..i+3, each lane taking exactly skin_vertex's steps.
void skin_four(uint32_t i, const MeshVertex* verts, WideBox& box)
{
    BoneFrame scratch[4];
    // a frame is twelve floats: x axis, y axis, z axis, origin
    __m128 xx, xy, xz, yx, yy, yz, zx, zy, zz, ox, oy, oz;
    if (group_frame_shared[i / 4]) {
        const BoneFrame& f = *vertex_frame(i, scratch[0]);
        xx = _mm_set1_ps(f.x_axis.x), xy = _mm_set1_ps(f.x_axis.y), xz = _mm_set1_ps(f.x_axis.z);
        yx = _mm_set1_ps(f.y_axis.x), yy = _mm_set1_ps(f.y_axis.y), yz = _mm_set1_ps(f.y_axis.z);
        zx = _mm_set1_ps(f.z_axis.x), zy = _mm_set1_ps(f.z_axis.y), zz = _mm_set1_ps(f.z_axis.z);
        ox = _mm_set1_ps(f.origin.x), oy = _mm_set1_ps(f.origin.y), oz = _mm_set1_ps(f.origin.z);
    } else {
        const float* fr[4];
        for (uint32_t l = 0; l < 4; l++)
            fr[l] = &vertex_frame(i + l, scratch[l])->x_axis.x;
        xx = _mm_loadu_ps(fr[0]), xy = _mm_loadu_ps(fr[1]), xz = _mm_loadu_ps(fr[2]), yx = _mm_loadu_ps(fr[3]);
        _MM_TRANSPOSE4_PS(xx, xy, xz, yx);
        yy = _mm_loadu_ps(fr[0] + 4), yz = _mm_loadu_ps(fr[1] + 4), zx = _mm_loadu_ps(fr[2] + 4), zy = _mm_loadu_ps(fr[3] + 4);
        _MM_TRANSPOSE4_PS(yy, yz, zx, zy);
        zz = _mm_loadu_ps(fr[0] + 8), ox = _mm_loadu_ps(fr[1] + 8), oy = _mm_loadu_ps(fr[2] + 8), oz = _mm_loadu_ps(fr[3] + 8);
        _MM_TRANSPOSE4_PS(zz, ox, oy, oz);
    }
    const MeshLanes& m = mesh_lanes;
    const __m128 px = _mm_load_ps(m.px + i), py = _mm_load_ps(m.py + i), pz = _mm_load_ps(m.pz + i);
    const __m128 nx = _mm_load_ps(m.nx + i), ny = _mm_load_ps(m.ny + i), nz = _mm_load_ps(m.nz + i);

    ShadeQuad q;
    q.px = add(add(add(mul(xx, px), mul(yx, py)), mul(zx, pz)), ox);
    q.py = add(add(add(mul(xy, px), mul(yy, py)), mul(zy, pz)), oy);
    q.pz = add(add(add(mul(xz, px), mul(yz, py)), mul(zz, pz)), oz);
    q.nx = add(add(mul(xx, nx), mul(yx, ny)), mul(zx, nz));
    q.ny = add(add(mul(xy, nx), mul(yy, ny)), mul(zy, nz));
    q.nz = add(add(mul(xz, nx), mul(yz, ny)), mul(zz, nz));
    normalise_4(q.nx, q.ny, q.nz);
    q.vx = sub(_mm_set1_ps(camera.cam_x), q.px);
    q.vy = sub(_mm_set1_ps(camera.cam_y), q.py);
    q.vz = sub(_mm_set1_ps(camera.cam_z), q.pz);
    normalise_4(q.vx, q.vy, q.vz);
    q.bone = _mm_load_si128(reinterpret_cast<const __m128i*>(m.bone + i));
    q.colour = _mm_load_si128(reinterpret_cast<const __m128i*>(m.colour + i));
    q.local_y = py;
    __m128 d = sub(q.pz, _mm_set1_ps(camera.cam_z));
    const __m128 focal = _mm_set1_ps(camera.focal);
    __m128 sx = add(_mm_div_ps(mul(sub(q.px, _mm_set1_ps(camera.cam_x)), focal), d), _mm_set1_ps(camera.centre_x));
    __m128 sy = add(_mm_div_ps(mul(sub(_mm_set1_ps(camera.cam_y), q.py), focal), d), _mm_set1_ps(camera.centre_y));
    __m128 depth = sub(d, _mm_set1_ps(0.021f));
    __m128 red, green, blue;
    int scalar_lanes = shade_rider_quad(q, red, green, blue);
    if (scalar_lanes)
        shade_flagged_lanes(scalar_lanes, q, verts + i, red, green, blue);
    box.min_x = _mm_min_ps(sx, box.min_x);
    box.min_y = _mm_min_ps(sy, box.min_y);
    box.max_x = _mm_max_ps(sx, box.max_x);
    box.max_y = _mm_max_ps(sy, box.max_y);

    // back to one record per vertex
    __m128 p0 = q.px, p1 = q.py, p2 = q.pz, p3 = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(p0, p1, p2, p3);
    float* pos = &skinned_positions[i].x;
    _mm_storeu_ps(pos, p0); // each store's fourth float is the next position's x, rewritten next
    _mm_storeu_ps(pos + 3, p1);
    _mm_storeu_ps(pos + 6, p2);
    _mm_storel_pi(reinterpret_cast<__m64*>(pos + 9), p3);
    _mm_store_ss(pos + 11, _mm_movehl_ps(p3, p3));
    __m128 s0 = sx, s1 = sy, s2 = depth, s3 = red;
    _MM_TRANSPOSE4_PS(s0, s1, s2, s3);
    __m128 gb01 = _mm_unpacklo_ps(green, blue), gb23 = _mm_unpackhi_ps(green, blue);
    ScreenVertex* sv = screen_vertices + i;
    _mm_storeu_ps(&sv[0].sx, s0);
    _mm_storel_pi(reinterpret_cast<__m64*>(&sv[0].green), gb01);
    _mm_storeu_ps(&sv[1].sx, s1);
    _mm_storeh_pi(reinterpret_cast<__m64*>(&sv[1].green), gb01);
    _mm_storeu_ps(&sv[2].sx, s2);
    _mm_storel_pi(reinterpret_cast<__m64*>(&sv[2].green), gb23);
    _mm_storeu_ps(&sv[3].sx, s3);
    _mm_storeh_pi(reinterpret_cast<__m64*>(&sv[3].green), gb23);
}

} // namespace

void draw_rider(const RiderState& r)
{
    uint32_t n = rider_vertex_count(), t = rider_triangle_count();
    if (n < 1 || n > RIDER_MAX_VERTICES || t > RIDER_MAX_TRIANGLES)
        return;
    build_limb_blends();
    bind_mesh_vertices();
    float at[3] = {r.pos_x, r.pos_z, r.pos_y};
    set_rider_light(terrain_light(at));

    const MeshVertex* verts = rider_vertices();
    Vec3 eye = {camera.cam_x, camera.cam_y, camera.cam_z};
    ScreenBox box = {(float)render_width, (float)render_height, 0.0f, 0.0f};
    WideBox wide = {_mm_set1_ps(box.min_x), _mm_set1_ps(box.min_y), _mm_setzero_ps(), _mm_setzero_ps()};
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4)
        skin_four(i, verts, wide);
    for (; i < n; i++)
        skin_vertex(i, drawable_vertex(verts[i]), eye, box);
    // The lanes hold no NaN, so folding them in any order finds the same extremes.
    alignas(16) float lanes[4][4];
    _mm_store_ps(lanes[0], wide.min_x);
    _mm_store_ps(lanes[1], wide.min_y);
    _mm_store_ps(lanes[2], wide.max_x);
    _mm_store_ps(lanes[3], wide.max_y);
    for (int l = 0; l < 4; l++) {
        box.min_x = lanes[0][l] < box.min_x ? lanes[0][l] : box.min_x;
        box.min_y = lanes[1][l] < box.min_y ? lanes[1][l] : box.min_y;
        box.max_x = lanes[2][l] > box.max_x ? lanes[2][l] : box.max_x;
        box.max_y = lanes[3][l] > box.max_y ? lanes[3][l] : box.max_y;
    }
    // limited first so that a vertex projected from next to the eye cannot convert out of range
    rider_bbox = {(int32_t)clamp_safe(box.min_x - 2.0f, -1e6f, 1e6f), (int32_t)clamp_safe(box.min_y - 2.0f, -1e6f, 1e6f),
                  (int32_t)clamp_safe(box.max_x + 2.0f, -1e6f, 1e6f), (int32_t)clamp_safe(box.max_y + 2.0f, -1e6f, 1e6f)};
}
