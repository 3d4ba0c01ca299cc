// Course builders: turn a row of the mountain table (or the park) into the terrain grids
// and the jump, rail and object tables of world.h. A build is deterministic and blocking.
#pragma once
#include <cstdint>

#include "world/world.h"

// Sideways stagger of main jump k, by k mod 7.
inline constexpr int32_t LATERAL_PATTERN[7] = {0, -1, 1, 0, 1, -1, 0};
static_assert(sizeof(LATERAL_PATTERN) / sizeof(LATERAL_PATTERN[0]) == 7);

// Park jumps: lip-to-knuckle distance by jump number 0..8; any other number gets the fallback.
inline constexpr int PARK_JUMP_COUNT = 9;
inline constexpr float KNUCKLE_DISTANCES[PARK_JUMP_COUNT] = {
    26.35f, // 0
    29.3f,  // 1
    28.0f,  // 2
    31.8f,  // 3
    30.75f, // 4
    30.25f, // 5
    31.25f, // 6
    31.45f, // 7
    30.25f, // 8
};
inline constexpr float KNUCKLE_DISTANCE_FALLBACK = 29.3f;

// Paint codes. The renderer reads a code as the strength of the blue marking paint.
inline constexpr uint8_t PAINT_KICKER = 196;        // kicker side stripes and lip (mountains), approach chevrons (park)
inline constexpr uint8_t PAINT_RAIL_TAKEOFF = 140;  // two lines beside a rail's in-run
inline constexpr uint8_t PAINT_LIP = 251;           // park lip line
inline constexpr uint8_t PAINT_APPROACH_SIDE = 151; // park approach side lines
inline constexpr uint8_t PAINT_LANDING_CHEVRON = 158;
inline constexpr uint8_t PAINT_LANDING_SIDE_CHEVRON = 211;
inline constexpr uint8_t PAINT_KNUCKLE = 142;
inline constexpr uint8_t PAINT_LANDING_SIDE = 175;
inline constexpr uint8_t PAINT_LANDING_DASH = 182;

// Plain min and max for values that are never NaN (fminf and fmaxf are library calls).
inline float smaller(float a, float b) { return a < b ? a : b; }
inline float larger(float a, float b) { return a > b ? a : b; }

// Nearest integer, halves away from zero.
int32_t nearest_int(float v);

// Builds the course of mountains[index] (0..2) into the grids and tables. Cannot fail.
void generate_course(int32_t index);
// The park, as the practice starts use it: generate_course(2).
void generate_park();

// Appends an object while the table has room; in the park trees and rocks are first moved
// off the lift line and the rail lane. ground_y and hit_radius start at 0.
void add_object(int32_t kind, int32_t tag, float x, float z, float height, float width);
// Appends a rail; its heights are filled once the terrain stands.
void add_rail(float z, float x, float length);
// Appends a jump and, each while the object table has room, its two flags.
void add_side_kicker(float z, float x, float lip_height, float half_width, float approach_length);
// Paints one shadow stroke from the foot at (x, z) towards -x, -z into shadow_grid.
void cast_shadow(float x, float z, float reach, float spread);

// Park jump number of a jump at z: nearest_int((z - 44)/126).
int32_t park_jump_number(float z);
// Lip-to-knuckle distance of the park jump at z.
float knuckle_distance(float z);
// Height of a park jump's surface lz = z - jump.z past its lip, relative to the point
// lip_height above the base profile at the lip.
float jump_profile(const Jump& jump, float lz);
// Ground at (x, z) with the park jump blended into the natural height.
float jump_surface(const Jump& jump, float x, float z, float natural);

// --- the build's steps, run in this order by generate_course -------------------------

void place_features(); // jumps and rails (mountains and park)
// Heights and paint of rows [first_row, end_row); clears their shadows.
void build_terrain_rows(int32_t first_row, int32_t end_row);
void carve_rails();    // rail heights, carving, paint and rail shadows
void place_objects();  // trees, rocks, poles, banners, finish, lift towers
void finish_objects(); // ground heights, hit radii, shadows, sort far to near
// Snow brightness of rows [first_row, end_row), from finished heights and shadows.
void bake_shade_rows(int32_t first_row, int32_t end_row);

// Row steps may run on several threads: each row depends only on the tables and, for the
// brightness, on finished heights, so the grids come out the same for any thread count.
inline constexpr int32_t MAX_BUILD_THREADS = 8;
extern int32_t course_build_threads; // threads a build uses for its row steps, 1..8
using RowStep = void (*)(int32_t first_row, int32_t end_row);
void run_rows(RowStep step, int32_t first_row, int32_t end_row);

// Rows written by a build of the current course: 2L + 616.
int32_t course_rows();

// --- the park's own parts of those steps ---------------------------------------------

void place_park_features(); // nine table-tops, their flags and markers, two rails each
// What a row of a park jump's zone shares across its cells.
struct ParkJumpRow {
    const Jump* jump;
    float z;
    float lz;     // z - jump.z
    float target; // ground of the jump's surface in this row
    float fade;   // in over the approach's first 6 m, out from 71 m to 83 m past the lip
    float reach;  // half width plus the soft edge, before subtracting |x - jump.x|
    float edge;   // width of the soft edge
    float knuckle;
    float landing_half_width;
};
ParkJumpRow park_jump_row(const Jump& p, float z);
// Natural height with the jump blended in, at x in the row.
float park_jump_cell(const ParkJumpRow& row, float x, float natural);
// Marking paint code at x in the row, 0 for none.
uint8_t park_jump_paint(const ParkJumpRow& row, float x);
// x of a tree or rock after moving it off the lift line and the rail lane.
float park_move_object(int32_t kind, float x, float width);
// Keeps trees, rocks and the edge poles on the left clear of the lane.
void park_clamp_object(SceneObject& object);
void place_lift_towers();
