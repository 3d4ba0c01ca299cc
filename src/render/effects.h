// Effects that tie the rider to the snow: board tracks, the contact and body shadow, and the
// snow spray with its coarse cell buffer. Tracks and spray read the replay ring, so replays match.
#pragma once
#include <cstdint>
#include <emmintrin.h> // blend_four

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

void spray_begin();
// Accumulates one leaning puff centred at pixel (x, y) of pixel radius r.
void spray_splat(float x, float y, float r, float depth, float alpha, float skew);
// Composites the touched cells over the frame and clears them.
void spray_resolve();
// Soft ellipse blended toward colour by up to strength/256; no depth test.
void tint_disc(uint32_t colour, float cx, float cy, float rx, float ry, float strength);

// blend_rgb of four pixels toward one colour with four weights 0..256 (int32 lanes), where
// keep is all ones; 16-bit lanes give blend_rgb's bits since no product reaches 65536.
inline __m128i blend_four(__m128i old, uint32_t colour, __m128i weights, __m128i keep)
{
    const __m128i bytes = _mm_setzero_si128(), all = _mm_set1_epi16(256);
    const __m128i c = _mm_unpacklo_epi8(_mm_set1_epi32((int)colour), bytes);
    const __m128i w2 = _mm_unpacklo_epi16(_mm_packs_epi32(weights, weights), _mm_packs_epi32(weights, weights));
    const __m128i wlo = _mm_unpacklo_epi32(w2, w2), whi = _mm_unpackhi_epi32(w2, w2);
    const __m128i olo = _mm_unpacklo_epi8(old, bytes), ohi = _mm_unpackhi_epi8(old, bytes);
    const __m128i lo =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(c, wlo), _mm_mullo_epi16(olo, _mm_sub_epi16(all, wlo))), 8);
    const __m128i hi =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(c, whi), _mm_mullo_epi16(ohi, _mm_sub_epi16(all, whi))), 8);
    const __m128i out = _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32((int)0xFF000000u));
    return _mm_or_si128(_mm_and_si128(keep, out), _mm_andnot_si128(keep, old));
}
