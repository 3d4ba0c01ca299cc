// Effects that tie the rider to the snow: board tracks, the contact and body shadow, and the
// snow spray with its coarse cell buffer. Tracks and spray read the replay ring, so replays match.
#pragma once
#include <cstdint>

#include "body/body.h" // Vec3 of the hand-drag fingertips
#include "render/shadow_hull.h"
#include "render/targets.h"

struct RiderState;

inline constexpr int SPRAY_CELL_COLUMNS = 960; // cells per cell row: 1920 / 2 at the smallest cell
inline constexpr int SPRAY_CELL_ROWS = 540;    // 1080 / 2
inline constexpr int SHADOW_GRID_COLUMNS = MAX_RENDER_WIDTH / 4; // quarter resolution
inline constexpr int SHADOW_GRID_ROWS = MAX_RENDER_HEIGHT / 4;

struct SprayCell {
    uint32_t colour; // premultiplied 0x00BBGGRR
    uint32_t total;  // coverage 0..256
};

extern SprayCell spray_cells[SPRAY_CELL_ROWS * SPRAY_CELL_COLUMNS];
extern int32_t spray_cell_size;                 // 3 from a render width of 930, else 2
extern int16_t spray_row_min[SPRAY_CELL_ROWS];  // span of cells touched this frame
extern int16_t spray_row_max[SPRAY_CELL_ROWS];
extern float shadow_points[SHADOW_HULL_MESH_VERTICES * 2];                 // grid position per hull vertex
extern uint8_t shadow_mask[SHADOW_GRID_ROWS * SHADOW_GRID_COLUMNS];    // row stride ceil(width / 4)
extern uint8_t shadow_blur[SHADOW_GRID_ROWS * SHADOW_GRID_COLUMNS];

struct TrackExtent {
    float half_width; // metres
    float offset;     // sideways offset of the centre, metres
};

// Width and centre of the groove the board of q leaves.
TrackExtent track_extent(const RiderState& q);
// Grooves behind the shown rider from the board positions of the last 140 ring frames.
void draw_board_tracks(const RiderState& p, int32_t frames_back);
// Soft blobs under the board and the body's cast shadow along the sun.
void draw_board_shadow(const RiderState& p);
// Snow thrown up where the board was in recent ring frames; leaves rng_state as it found it.
void draw_snow_spray(const RiderState& p, int32_t frames_back);

// The inside hand's groove and spray in deep carves of the last 16 ring frames; re-poses the shown rider.
void draw_hand_drag_spray(const RiderState& shown, int32_t frames_back);
// Poses f and finds the dragging hand's fingertips: tip, the snow height under them, and the
// contact, 1 in the snow falling to 0 from 1/17 m above it.
float hand_drag_contact(const RiderState& f, Vec3& tip, float& ground);

void spray_begin();
// Accumulates one leaning puff centred at pixel (x, y) of pixel radius r.
void spray_splat(float x, float y, float r, float depth, float alpha, float skew);
// Composites the touched cells over the frame and clears them.
void spray_resolve();
// Soft ellipse blended toward colour by up to strength/256; no depth test.
void tint_disc(uint32_t colour, float cx, float cy, float rx, float ry, float strength);
