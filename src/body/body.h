// Rider body: the skeleton and its pose, the pose queries the simulation asks, and the
// skinned, lit and rasterized rider mesh. Owns the posed bones, the mesh bindings and the
// per-vertex outputs of the last draw.
#pragma once
#include <emmintrin.h>

#include <cstdint>

#include "render/targets.h"

struct RiderState;

// --- vectors -----------------------------------------------------------------------

struct Vec3 {
    float x, y, z;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, Vec3 a) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline Vec3 lerp(Vec3 a, Vec3 b, float w) { return a + (b - a) * w; }
inline float lerp(float a, float b, float w) { return a + (b - a) * w; }

// 1/sqrt(x) refined by one Newton step; bit-reproducible on every machine.
float rsqrt_newton(float x);
// v scaled to unit length; the squared length gets 1e-10 so a zero vector stays finite.
Vec3 normalise(Vec3 v);
// Lane-wise arithmetic of the four-wide vertex pass, short to keep its formulas readable.
inline __m128 add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
inline __m128 sub(__m128 a, __m128 b) { return _mm_sub_ps(a, b); }
inline __m128 mul(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
// normalise() of four vectors at once, x, y and z in lanes: the same operations per lane.
inline void normalise_4(__m128& x, __m128& y, __m128& z)
{
    __m128 s = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)), _mm_set1_ps(1e-10f));
    __m128 r = _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(s));
    __m128 k = _mm_mul_ps(_mm_mul_ps(r, _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(s, r), r), _mm_set1_ps(3.0f))), _mm_set1_ps(-0.5f));
    x = _mm_mul_ps(x, k);
    y = _mm_mul_ps(y, k);
    z = _mm_mul_ps(z, k);
}
float length(Vec3 v);
// u^3 (6u^2 - 15u + 10) of u = clamp01(t).
float smootherstep(float t);

// --- bones -------------------------------------------------------------------------

// A posed bone: bone-local p maps to x_axis*p.x + y_axis*p.y + z_axis*p.z + origin.
// Board, torso, head and pelvis axes are orthonormal; a limb's y_axis carries its stretch.
struct BoneFrame {
    Vec3 x_axis;
    Vec3 y_axis;
    Vec3 z_axis;
    Vec3 origin;
};
static_assert(sizeof(BoneFrame) == 48);

inline Vec3 frame_point(const BoneFrame& f, Vec3 p) { return f.x_axis * p.x + f.y_axis * p.y + f.z_axis * p.z + f.origin; }
inline Vec3 frame_vector(const BoneFrame& f, Vec3 v) { return f.x_axis * v.x + f.y_axis * v.y + f.z_axis * v.z; }

// Bone ids; the mesh stores them per vertex.
enum BoneId : int32_t {
    BONE_BOARD = 0,           // board centre; board-local axes
    BONE_TORSO = 1,           // pelvis point, y up the spine
    BONE_HEAD = 2,            // head base
    BONE_THIGH_REAR = 3,      // hip at the origin, knee at y = -0.413
    BONE_THIGH_FRONT = 4,
    BONE_SHIN_REAR = 5,       // knee at the origin, ankle at y = -0.385
    BONE_SHIN_FRONT = 6,
    BONE_UPPER_ARM_REAR = 7,  // shoulder at the origin, elbow at y = -0.314
    BONE_UPPER_ARM_FRONT = 8,
    BONE_FOREARM_REAR = 9,    // elbow at the origin, hand end at y = -0.358
    BONE_FOREARM_FRONT = 10,
    BONE_COUNT = 11,
};

// Board-local axes: X along the board (+X nose), Y up from the deck, Z across (+Z toe edge).
// Rear limbs sit on the tail side (-X), front limbs on the nose side (+X).
inline constexpr Vec3 BOARD_AXIS_X = {1.0f, 0.0f, 0.0f};
inline constexpr Vec3 BOARD_AXIS_Y = {0.0f, 1.0f, 0.0f};
inline constexpr Vec3 BOARD_AXIS_Z = {0.0f, 0.0f, 1.0f};

// Skeleton, board-local metres. The solver's shin and arm lengths are a little longer than
// the mesh segments, so the limb frames stretch those segments slightly.
inline constexpr Vec3 HIP_OFFSET_REAR = {-0.134f, 0.014f, 0.04f};  // from the pelvis point
inline constexpr Vec3 HIP_OFFSET_FRONT = {0.134f, 0.014f, 0.04f};
inline constexpr Vec3 ANKLE_REAR = {-0.298f, 0.168f, -0.027f};     // the bindings
inline constexpr Vec3 ANKLE_FRONT = {0.298f, 0.168f, -0.027f};
inline constexpr float SHOULDER_HEIGHT = 0.406f;  // along torso y
inline constexpr float SHOULDER_SPREAD = 0.2f;    // along torso x, rear arm negative
inline constexpr float HEAD_BASE_HEIGHT = 0.625f; // along torso y
inline constexpr float HEAD_BASE_FORWARD = 0.016f; // along torso z
inline constexpr float SOLVER_THIGH = 0.413f;
inline constexpr float SOLVER_SHIN = 0.398f;
inline constexpr float SOLVER_UPPER_ARM = 0.324f;
inline constexpr float SOLVER_FOREARM = 0.37f;
inline constexpr float REST_THIGH = 0.413f;
inline constexpr float REST_SHIN = 0.385f;
inline constexpr float REST_UPPER_ARM = 0.314f;
inline constexpr float REST_FOREARM = 0.358f;
inline constexpr float BOARD_HALF_WIDTH = 0.139f; // edge offset of the ground probe
inline constexpr float BOARD_TIP_START = 0.375f;  // |x| beyond which the board bends
inline constexpr float BOARD_TIP_SCALE = 3.030303f; // 1/0.33: full lift at |x| = 0.705

// Where each segment's mass sits on its bone's y axis.
struct SegmentMass {
    int32_t bone;
    float mass;   // fraction of the whole rider; the table sums to 1
    float centre; // local y of the segment's centre
};
inline constexpr SegmentMass SEGMENT_MASSES[BONE_COUNT] = {
    {BONE_TORSO, 0.446f, 0.226f},             // torso
    {BONE_BOARD, 0.07f, 0.0f},                // board
    {BONE_HEAD, 0.08f, 0.0f},                 // head
    {BONE_THIGH_REAR, 0.095f, -0.183f},       // rear thigh
    {BONE_THIGH_FRONT, 0.095f, -0.183f},      // front thigh
    {BONE_SHIN_REAR, 0.062f, -0.258f},        // rear shin
    {BONE_SHIN_FRONT, 0.062f, -0.258f},       // front shin
    {BONE_UPPER_ARM_REAR, 0.025f, -0.15f},    // rear upper arm
    {BONE_UPPER_ARM_FRONT, 0.025f, -0.15f},   // front upper arm
    {BONE_FOREARM_REAR, 0.02f, -0.205f},      // rear forearm
    {BONE_FOREARM_FRONT, 0.02f, -0.205f},     // front forearm
};

extern BoneFrame bone_frames[BONE_COUNT]; // the posed skeleton of the last build_pose
extern BoneFrame pelvis_frame;            // hips; origin = torso origin; only the mesh uses it
extern float bend_split;                  // nose-versus-tail part of the board-tip lift
extern float bend_base;                   // common part of the board-tip lift

// --- pose mathematics --------------------------------------------------------------

// Rodrigues rotation of v about the unit axis k.
Vec3 rotate_about_axis(Vec3 v, Vec3 k, float angle);
// Middle joint (knee, elbow) of a two-segment limb from top toward target, bent toward pole.
Vec3 solve_two_bone(Vec3 top, Vec3 target, Vec3 pole, float l1, float l2);
// Frame of a segment from top to end whose mesh hangs from y = 0 to y = -rest.
BoneFrame limb_frame(Vec3 top, Vec3 end, float rest_length);
// Which shoulder reaches for the grab: +1 front (nose side), -1 rear.
float grab_hand_side(const RiderState& r);
// Board-local point the grabbing hand reaches for.
Vec3 grab_point(const RiderState& r);
// The tilted rotation axis of corks and rodeos.
float cork_tilt(const RiderState& r);
Vec3 cork_axis(const RiderState& r);
float cork_lean(const RiderState& r);
Vec3 cork_turn_axis(const RiderState& r);
// +1 when the rider's facing equals the goofy setting, -1 when riding switch.
float stance_sign(const RiderState& r);
// Board pitch in the air about the board's Z, already times the stance sign.
float air_pitch_angle(const RiderState& r);

// --- pose --------------------------------------------------------------------------

// Poses the record into bone_frames, pelvis_frame, bend_split and bend_base. Pure: reads
// the record, the goofy setting and the terrain, keeps nothing between calls.
void build_pose(const RiderState& r);
// Centre of mass of the current bone_frames by SEGMENT_MASSES.
Vec3 centre_of_mass();

// --- pose queries ------------------------------------------------------------------

// Symmetric 3 x 3 matrix, row by row.
struct Mat3 {
    float m[9];
};

// Inertia tensor of the current bone_frames about their centre of mass.
Mat3 body_inertia();
// u^T I u for a unit axis u.
float inertia_about(Vec3 u);
// One air step of a spin or off-axis rotation: inertia, axis drift, hands, inversions.
void update_air_body(RiderState& r, float dt);
// Poses the rider and stores the pose in r.pose_cache (crashes and long landings).
void snapshot_pose(RiderState& r);

// --- mesh ----------------------------------------------------------------------------

// Mesh section records, little-endian, as stored in the asset file.
struct MeshVertex {
    Vec3 position;   // in the local space of the vertex's bone, metres
    Vec3 normal;     // same space, need not be unit length
    uint32_t bone;   // BoneId; above 10 is skinned as the board
    uint32_t colour; // 0x00RRGGBB
};
static_assert(sizeof(MeshVertex) == 32);

struct MeshTriangle {
    uint32_t index[3];
};
// Winding: a front face appears counter-clockwise on screen, which in any bone-local space
// means cross(b - a, c - a) points into the body (against the outward normal). Back faces
// are culled except the board's underside.
static_assert(sizeof(MeshTriangle) == 12);

inline constexpr uint32_t RIDER_MAX_VERTICES = 16384;
inline constexpr uint32_t RIDER_MAX_TRIANGLES = 32000;

// Material conventions the shading keys on:
// - board (bone 0): local y >= 0.0085 is the deck, below is the base (brighter ambient);
//   triangles whose first vertex is a board vertex below y = 0.15 are drawn double-sided;
// - head (bone 2): base colour LENS_COLOUR marks the goggle lenses, which mirror the backdrop;
// - torso and arms: a colour with red > 142 and blue < 100 is jacket cloth (duller, sheen);
// - legs (bones 3..6) are trouser cloth.
inline constexpr uint32_t LENS_COLOUR = 0x56BDFF;
inline constexpr float BOARD_DECK_Y = 0.0085f;
inline constexpr uint32_t JACKET_MIN_RED = 142;  // red above this ...
inline constexpr uint32_t JACKET_MAX_BLUE = 100; // ... and blue below this is jacket

// Unit vectors toward the sun; the sunset one only on the park while park_sunset is set.
inline constexpr Vec3 SUN_DIR = {0.6781326f, 0.6520506f, 0.3390663f};
inline constexpr Vec3 SUN_DIR_SUNSET = {0.7946733f, 0.448968f, 0.40856087f};

// Which frame a vertex takes; decided once per mesh load.
struct VertexBinding {
    int32_t kind;  // 0..10 bone, 11 board tip, 12 lower torso, 13..20 limb joint
    int32_t index; // tip side (+1 nose, -1 tail) or limb blend entry 0..24
    float weight;  // tip lift factor or pelvis-to-torso blend
};

struct ScreenVertex {
    float sx, sy;
    float depth; // view depth - 0.021, so the rider wins against snow at its own depth
    float red, green, blue; // 0..255
};

struct RiderBox {
    int32_t min_x, min_y, max_x, max_y;
};

inline constexpr int LIMB_COUNT = 4;       // rear leg, front leg, rear arm, front arm
inline constexpr int LIMB_BLEND_STEPS = 25; // frames across each knee and elbow

extern VertexBinding vertex_bindings[RIDER_MAX_VERTICES]; // one per mesh vertex
// The triangles the triangle pass draws, in file order, bound with the vertices four to a
// record: those with an index out of range are left out; a corner is the byte offset of its
// vertex in screen_vertices, and `sided` is all ones where the triangle is the board's
// underside (drawn from both sides). The last record is padded with triangles of vertex 0
// (not drawn). A mesh changed in place needs set_rider_mesh again to be rebound.
struct alignas(64) BoundQuad {
    uint32_t a[4], b[4], c[4];
    int32_t sided[4];
};
extern BoundQuad bound_quads[RIDER_MAX_TRIANGLES / 4];
extern uint32_t bound_triangle_count;
extern BoneFrame limb_blend_upper[LIMB_COUNT][LIMB_BLEND_STEPS]; // rebuilt every draw
extern BoneFrame limb_blend_lower[LIMB_COUNT][LIMB_BLEND_STEPS];
extern Vec3 skinned_positions[RIDER_MAX_VERTICES];       // world positions of the last draw
extern ScreenVertex screen_vertices[RIDER_MAX_VERTICES]; // projected and lit vertices
extern RiderBox rider_bbox;                              // screen box of the vertices, +2 px
extern uint8_t rider_mask[MAX_RENDER_PIXELS];            // 1 where a rider triangle won the depth test

// The mesh section in use: the asset file's mesh area unless a test points elsewhere.
// The pointer must stay valid; switching forces a rebind.
void set_rider_mesh(const uint8_t* section);
uint32_t rider_vertex_count();
uint32_t rider_triangle_count();
const MeshVertex* rider_vertices();
const MeshTriangle* rider_triangles();

// Rebinds the vertices and triangles when the mesh (counts or mesh_generation) changed.
void bind_mesh_vertices();
// Fills both limb blend tables from the current bone_frames.
void build_limb_blends();
// The frame vertex i takes from its binding.
BoneFrame binding_frame(uint32_t i);
// Vertex pass: skins, projects and lights every vertex of the posed mesh. The record gives
// only the sunlight at the rider; build_pose must have run.
void draw_rider(const RiderState& r);

// --- shading and rasterization -------------------------------------------------------

struct Rgb {
    float red, green, blue;
};

// Lighting of the current draw, taken once per draw_rider.
struct RiderLight {
    Vec3 sun;          // SUN_DIR or SUN_DIR_SUNSET
    float visibility;  // terrain_light at the rider, 0.1..1
    float ambient;     // A0
    float direct;      // k_d
    float cr, cb, sr, sb; // channel weights of diffuse and specular
};
extern RiderLight rider_light;

// Sets rider_light for the course, the sunset setting and the sun visibility s.
void set_rider_light(float sun_visibility);
// Colour of one vertex: world position, unit normal, unit vector toward the eye.
Rgb shade_rider_vertex(Vec3 p, Vec3 n, Vec3 v, const MeshVertex& vertex);
// Four vertices side by side for the four-wide vertex pass: world positions, unit normals,
// unit vectors toward the eye, and the mesh vertex's bone, colour and local y.
struct ShadeQuad {
    __m128 px, py, pz, nx, ny, nz, vx, vy, vz;
    __m128i bone, colour;
    __m128 local_y;
};
// shade_rider_vertex of each lane, op for op. Lanes of a bone above 10, and goggle-lens lanes
// in a group that mixes bones, come out wrong and are flagged in the returned bits for the
// caller to shade one at a time.
int shade_rider_quad(const ShadeQuad& q, __m128& red, __m128& green, __m128& blue);
// Draws every triangle from screen_vertices, then softens the silhouette.
void draw_rider_triangles();
// One Gouraud triangle with the depth test; back faces only when double_sided.
void raster_triangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, bool double_sided);
