// Terrain and courses: the seeded generator, the course's base curves, the terrain
// grids with their height and light queries, and the feature tables a build fills.
#pragma once
#include <cstdint>

// --- random numbers and base curves -------------------------------------------------

extern uint32_t rng_state;   // LCG state; reseeded before every course build (53 at start)
extern int32_t course_index; // mountain of the course currently built: 0, 1, 2 (the park)

// Next draw in [0, 1): the upper 24 bits of the advanced state.
float rand01();
// NaN fails every comparison, so the helpers below test "not at least lo" to send it to lo;
// for every other value they give exactly what the plain clamp gives.
inline float clamp01(float v) { return !(v >= 0.0f) ? 0.0f : (v > 1.0f ? 1.0f : v); }
// v clamped to [lo, hi]; NaN gives lo.
inline float clamp_safe(float v, float lo, float hi) { return !(v >= lo) ? lo : (v > hi ? hi : v); }
// Entry of a table of count entries for a float position: (int)v clamped to [0, count - 1].
// NaN and infinities land on an end, so no float can index outside the table.
inline int32_t table_index(float v, int32_t count)
{
    float top = (float)(count - 1);
    float c = v > 0.0f ? v : 0.0f;
    return (int32_t)(c < top ? c : top);
}
inline float smoothstep(float v)
{
    float s = clamp01(v);
    return s * s * (3.0f - 2.0f * s);
}
float course_undulation(float z);
float course_base_height(float z);
float course_centre_x(float z);
// Groomed-snow texture hash, constant over blocks of 8 columns by 11 rows.
uint32_t cell_hash(uint32_t column, uint32_t row);

// --- mountains ---------------------------------------------------------------------

struct MountainInfo {
    const char* name;
    int32_t length;       // z of the finish line, metres
    float gradient;       // drop per metre of z of the base profile
    float width;          // groomed width, metres
    int32_t jump_spacing; // metres in z between main jumps
};

inline constexpr int MOUNTAIN_COUNT = 3;
extern const MountainInfo mountains[MOUNTAIN_COUNT];
extern MountainInfo course; // copy of the row being built (GHOST RIDGE until a build)

// --- terrain field -----------------------------------------------------------------

inline constexpr int GRID_COLUMNS = 385; // x = c/2 - 96
inline constexpr int GRID_ROWS = 4216;   // z = r/2 - 34; room for the 1800 m course
inline constexpr int GRID_CELLS = GRID_COLUMNS * GRID_ROWS;

extern float height_grid[GRID_CELLS];  // ground height, metres
extern uint8_t paint_grid[GRID_CELLS]; // snow marking code, 0 = none
extern uint8_t shadow_grid[GRID_CELLS]; // cast-shadow darkness, written by builds only
extern uint8_t shade_grid[GRID_CELLS];  // baked snow brightness, value/255

struct Jump {
    float z;               // lip
    float x;               // centre line
    float lip_height;      // above the natural slope
    float half_width;
    float approach_length; // length in z of the ramp up to the lip
};

struct Rail {
    float z;       // start
    float x;
    float length;  // along z
    float y_start; // ground height at (x, z)
    float y_end;   // ground height at (x, z + length)
};

enum ObjectKind : int32_t {
    OBJ_TREE = 0,
    OBJ_ROCK = 1,
    OBJ_POLE = 2,
    OBJ_BANNER = 3,
    OBJ_JUMP_FLAG = 4,
    OBJ_FINISH = 5,
    OBJ_LIFT_TOWER = 6,
};

struct SceneObject {
    int32_t kind; // ObjectKind
    float x;
    float z;
    float height; // OBJ_FINISH: arch height
    float width;  // OBJ_FINISH: span
    float ground_y;
    float hit_radius; // collision half-extent in x and z, 0 = none
    int32_t tag;      // side -1/+1 for flags, poles, banners; sprite variant for trees, rocks
};

// Rocks are 8 to 27 m wide and hit within 0.31 of their width: the largest hit radius of
// any object (trees reach 0.72 m, lift towers 0.78 m), which bounds the rider's object scan.
inline constexpr float ROCK_MIN_WIDTH = 8.0f;
inline constexpr float ROCK_WIDTH_SPREAD = 19.0f;
inline constexpr float ROCK_HIT_SCALE = 0.31f;
inline constexpr float MAX_HIT_RADIUS = ROCK_HIT_SCALE * (ROCK_MIN_WIDTH + ROCK_WIDTH_SPREAD);

inline constexpr int MAX_JUMPS = 64;     // at most 28 are ever placed
inline constexpr int MAX_RAILS = 64;     // the park's 18 plus room
inline constexpr int MAX_OBJECTS = 6500; // a full GHOST RIDGE with its forest

extern Jump jumps[MAX_JUMPS];
extern int32_t jump_count;
extern Rail rails[MAX_RAILS];
extern int32_t rail_count;
extern SceneObject objects[MAX_OBJECTS];
extern int32_t object_count;

// Bilinear ground height; positions outside the field clamp to its border cells.
float terrain_height(float x, float z);
// Baked snow brightness of the cell under (x, z), 0..1, no interpolation.
float terrain_shade(float x, float z);
// Snow brightness under a point {x, z, y}; in the park it adds the trees' shadows near the ground.
float terrain_light(const float* point);
