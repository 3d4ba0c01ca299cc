// The scene renderer: frame composition and camera, sky and backdrop, terrain, scenery,
// the chairlift and the rails. Each pass draws straight into frame_buffer and depth_buffer.
#pragma once
#include <cstdint>

#include "render/targets.h"
#include "render/tree_shadow.h"
#include "world/world.h"

// Opaque pixel value of (R, G, B).
inline constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | b << 16 | g << 8 | r; }

// v limited to [lo, hi]: max then min, one instruction each.
inline float limitf(float v, float lo, float hi)
{
    v = v > lo ? v : lo;
    return v < hi ? v : hi;
}

// --- frame composition -------------------------------------------------------------

struct RiderState;

// Clamps the size, places the camera for mode (0, 1, 2), poses the rider shown
// (replay_frame of frames_back) and runs every pass in order; returns frame_buffer.
uint32_t* compose_scene(int32_t width, int32_t height, int32_t mode, int32_t frames_back);
// The camera for the rider record p in mode 0, 1 or 2 at the render size W x H, before
// the board-tip fit.
void place_camera(const RiderState& p, int32_t mode, float W, float H);
// Brightens the ellipse about (cx, cy) towards white by up to strength/256; no depth test.
void glow_disc(float cx, float cy, float rx, float ry, float strength);
// The falling snow of TIMBER PASS for run time t and the rider's x; keeps rng_state.
void draw_falling_snow(float t, float pos_x);

// Replay caption values of the frame shown, written only when frames_back > 0.
extern float caption_air;
extern float caption_spin_deg;
extern float caption_spin_rate_deg;
extern float caption_grab;
extern int32_t caption_inverted; // head below the board in the air
extern float caption_last_air;
extern float caption_impact;
extern int32_t caption_practice; // jump practice, 0 or 1

// --- sky and backdrop --------------------------------------------------------------

inline constexpr int SKY_MAX_WIDTH = 1983; // the widest backdrop, block 0
inline constexpr int SKY_MAX_ROWS = 793;

// Fills every pixel above column_top with the hazed backdrop, depth 500.
void draw_sky();

extern uint32_t sky_rows[SKY_MAX_WIDTH * SKY_MAX_ROWS]; // hazed copy of the backdrop
extern uint8_t sky_row_done[SKY_MAX_ROWS];              // row of sky_rows is valid
extern int32_t sky_key;                                 // lighting of the cache, -1 = none
extern int32_t sky_column[MAX_RENDER_WIDTH];            // backdrop column per screen column

// --- terrain -----------------------------------------------------------------------

inline constexpr int MAX_DEPTH_SLICES = 256;
inline constexpr int PALETTE_DETAIL = 160; // detail steps per brightness level
inline constexpr int PALETTE_NEUTRAL = 88; // detail step without texture

struct DepthSlice {
    float depth;        // view depth
    float scale;        // focal / depth
    float row_fraction; // fraction of grid row 2 (cam_z + depth) + 68
    float column_step;  // grid columns per screen pixel
    int32_t row_base;   // first cell of that grid row
    int32_t fog;        // 0..243
};

// Marches the height field column group by column group from the camera; fills column_top.
void render_terrain();
// Builds the five snow textures once from asset block 3.
void build_snow_textures();

extern int32_t column_top[MAX_RENDER_WIDTH]; // first row covered by terrain per column
extern int32_t terrain_top_min;              // render_height when no column has terrain
extern int32_t terrain_top_max;

extern int8_t snow_grain[1024 * 1024];
extern int8_t snow_texture[1024 * 1024];
extern int8_t groomed_texture[1024 * 2048]; // 64 texels per metre across, 16 along
extern int8_t groomed_mip1[512 * 512];
extern int8_t groomed_mip2[128 * 256];
extern bool snow_textures_ready;

extern uint32_t terrain_palette[256 * PALETTE_DETAIL]; // [brightness][detail]
extern uint32_t fogged_palette[256 * 256];             // [fog][brightness]
extern int32_t palette_key;                            // lighting of the palettes, -1 = none
extern DepthSlice depth_slices[MAX_DEPTH_SLICES];
extern int32_t depth_slice_count;

// --- scenery -----------------------------------------------------------------------

inline constexpr int TREE_VARIANTS = 3;
inline constexpr int TREE_L0_WIDTH = 512, TREE_L0_HEIGHT = 1024;
inline constexpr int TREE_L1_WIDTH = 128, TREE_L1_HEIGHT = 256;
inline constexpr int TREE_L2_WIDTH = 32, TREE_L2_HEIGHT = 64;
inline constexpr int ROCK_WIDTH = 1180, ROCK_HEIGHT = 590;

inline constexpr uint32_t LIFT_STEEL = rgb(62, 68, 82);         // tower, cross-arm, braces, chair frames
inline constexpr uint32_t LIFT_DARK = rgb(51, 48, 57);          // sheaves, cables, hangers, seats
inline constexpr uint32_t LIFT_GREY = rgb(161, 157, 157);       // highlights on the tower and sheaves
inline constexpr uint32_t LIFT_ORANGE = rgb(244, 77, 18);       // tower foot
inline constexpr uint32_t LINE_HAZE = rgb(245, 207, 191);       // distance haze of every line
inline constexpr uint32_t RAIL_ICE = rgb(215, 232, 248);        // rail top
inline constexpr uint32_t RAIL_ICE_SUNSET = rgb(241, 209, 196); // rail top in the park at sunset

// Depth-tested antialiased segment of world radius between (x0, y0) at z0 and (x1, y1) at z1.
void draw_line3d(uint32_t colour, float x0, float y0, float z0, float x1, float y1, float z1, float radius);
// One scene object; lift towers are left to draw_lift.
void draw_object(const SceneObject& o);
// Every object of the table in order, as draw_object would, a band of rows at a time.
void draw_objects();
// Tree sprite level for a screen width of f pixels: the smallest whose texels are no
// smaller than a pixel (0 from 228 px, 1 from 55 px, else 2).
int32_t tree_level(float f);
// Sprite opacity 0..256 at view depth d: fades in from 225 m to 187 m, out from 4.2 m to 0.8 m.
uint32_t sprite_fade(float d);
// Reduces the tree atlas to levels 1 and 2 and finds every row's opaque extent.
void build_sprite_levels();
// The park's chairlift at run time t: towers, sheaves, sagging cables, moving chairs.
void draw_lift(float t);
// Every rail of the course: top, side and front faces and legs.
void draw_rails();

extern uint32_t tree_level1[TREE_VARIANTS * TREE_L1_WIDTH * TREE_L1_HEIGHT]; // 384 x 256
extern uint32_t tree_level2[TREE_VARIANTS * TREE_L2_WIDTH * TREE_L2_HEIGHT]; // 96 x 64
// Per level, variant and image row: first and one past the last column with alpha > 45.
extern int16_t tree_row_first[3][TREE_VARIANTS][TREE_L0_HEIGHT];
extern int16_t tree_row_end[3][TREE_VARIANTS][TREE_L0_HEIGHT];
extern bool sprite_levels_ready;

