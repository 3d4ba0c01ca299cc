// Rider mesh skinning: which frame each vertex takes, the blended frames across knees and
// elbows, and the per-vertex pass that skins, projects and lights the mesh. Owns the
// vertex bindings, the limb blend tables, the skinned and screen vertices and rider_bbox.
#include <cmath>

#include "app/assets.h"
#include "body/body.h"
#include "rider/rider.h"
#include "world/world.h"

VertexBinding vertex_bindings[RIDER_MAX_VERTICES];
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
    for (uint32_t i = 0; i < count; i++)
        vertex_bindings[i] = bind_vertex(v[i]);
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
    float min_x = (float)render_width, min_y = (float)render_height, max_x = 0.0f, max_y = 0.0f;
    for (uint32_t i = 0; i < n; i++) {
        const MeshVertex& mv = verts[i];
        const VertexBinding& b = vertex_bindings[i];
        BoneFrame blended;
        const BoneFrame* f;
        if (b.kind <= BONE_FOREARM_FRONT) {
            f = &bone_frames[b.kind];
        } else if (b.kind >= KIND_LIMB_JOINT) {
            int32_t k = b.kind - KIND_LIMB_JOINT;
            f = (k & 1) ? &limb_blend_lower[k >> 1][b.index] : &limb_blend_upper[k >> 1][b.index];
        } else {
            blended = binding_frame(i);
            f = &blended;
        }
        Vec3 p = frame_point(*f, mv.position);
        skinned_positions[i] = p;
        Vec3 nrm = unit(frame_vector(*f, mv.normal));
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
        if (sv.sx < min_x)
            min_x = sv.sx;
        if (sv.sy < min_y)
            min_y = sv.sy;
        if (sv.sx > max_x)
            max_x = sv.sx;
        if (sv.sy > max_y)
            max_y = sv.sy;
    }
    rider_bbox = {(int32_t)(min_x - 2.0f), (int32_t)(min_y - 2.0f), (int32_t)(max_x + 2.0f), (int32_t)(max_y + 2.0f)};
}
