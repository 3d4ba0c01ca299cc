// Temporary definitions until the pose, queries and mesh passes land.
#include "body/body.h"

// Gives the body globals their storage and answers queries with constants, whatever the rider
// state. The void functions have empty bodies, so the arrays keep their static start values and
// call order makes no difference.
BoneFrame bone_frames[BONE_COUNT];
BoneFrame pelvis_frame;
float bend_split;
float bend_base;
VertexBinding vertex_bindings[RIDER_MAX_VERTICES];
BoneFrame limb_blend_upper[LIMB_COUNT][LIMB_BLEND_STEPS];
BoneFrame limb_blend_lower[LIMB_COUNT][LIMB_BLEND_STEPS];
Vec3 skinned_positions[RIDER_MAX_VERTICES];
ScreenVertex screen_vertices[RIDER_MAX_VERTICES];
RiderBox rider_bbox;
uint8_t rider_mask[MAX_RENDER_PIXELS];
RiderLight rider_light;

float grab_hand_side(const RiderState&) { return -1.0f; }
Vec3 grab_point(const RiderState&) { return {0.0f, 0.0f, 0.0f}; }
float cork_tilt(const RiderState&) { return 0.53f; }
Vec3 cork_axis(const RiderState&) { return {0.0f, 1.0f, 0.0f}; }
float cork_lean(const RiderState&) { return 0.0f; }
// Unit length and at right angles to cork_axis: the dot product of (1, 0, 0) and (0, 1, 0) is 0.
Vec3 cork_turn_axis(const RiderState&) { return {1.0f, 0.0f, 0.0f}; }
float air_pitch_angle(const RiderState&) { return 0.0f; }
void build_pose(const RiderState&) {}
Vec3 centre_of_mass() { return {0.0f, 0.0f, 0.0f}; }
Mat3 body_inertia() { return {}; }
// Nonzero, so dividing by it stays finite: 1 / 0.1 gives 10.
float inertia_about(Vec3) { return 0.1f; }
void update_air_body(RiderState&, float) {}
void snapshot_pose(RiderState&) {}
void set_rider_mesh(const uint8_t*) {}
// Zero matches the null rider_vertices: a loop bounded by this count never dereferences it, even
// after set_rider_mesh, which ignores its pointer.
uint32_t rider_vertex_count() { return 0; }
uint32_t rider_triangle_count() { return 0; }
const MeshVertex* rider_vertices() { return nullptr; }
const MeshTriangle* rider_triangles() { return nullptr; }
void bind_mesh_vertices() {}
void build_limb_blends() {}
// Returns a copy of the first frame for any index, so 7 gives the same as 0.
BoneFrame binding_frame(uint32_t) { return bone_frames[0]; }
void draw_rider(const RiderState&) {}
void set_rider_light(float) {}
Rgb shade_rider_vertex(Vec3, Vec3, Vec3, const MeshVertex&) { return {0.0f, 0.0f, 0.0f}; }
void draw_rider_triangles() {}
void raster_triangle(const ScreenVertex&, const ScreenVertex&, const ScreenVertex&, bool) {}
