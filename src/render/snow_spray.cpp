// Snow spray: particles born from recent ring frames; the first hundred may become shaded puffs
// accumulated in a coarse cell buffer and composited once, the rest are small glows.
#include <cmath>
#include <emmintrin.h> // four pixels of a resolved cell row at a time

#include "game/game.h"
#include "render/effects.h"
#include "render/render.h"
#include "rider/rider.h"

// Regenerates the whole particle set on each draw from a fixed seed, the run time and the replay
// ring, so no particle state lives between calls. draw_snow_spray picks a birth frame per
// particle, moves it along a closed-form path, projects it and draws it as a puff, tinted disc or
// glow. Puffs go through shared cells: spray_begin sets the cell size and empties the row ranges,
// spray_splat adds colour and coverage and widens the ranges, and spray_resolve blends them into
// the frame and zeroes what it read. That order matters, because spray_begin leaves the cells
// themselves alone.
SprayCell spray_cells[SPRAY_CELL_ROWS * SPRAY_CELL_COLUMNS];
int32_t spray_cell_size = 3;
// Inclusive range of touched columns per cell row; a minimum above the maximum marks an empty row.
int16_t spray_row_min[SPRAY_CELL_ROWS];
int16_t spray_row_max[SPRAY_CELL_ROWS];

static constexpr uint32_t PUFF_SUNSET = 0xFFEFF7FF; // R 255, G 247, B 239
static constexpr uint32_t PUFF_DAY = 0xFFFFFDFA;    // R 250, G 253, B 255
static constexpr uint32_t PUFF_SHADE = 0xFFCB9A78;  // R 120, G 154, B 203
static constexpr int SPRAY_PARTICLES = 580;
static constexpr int SPRAY_PUFFS = 100;  // particles that may become puffs
// Particles 54 to 99 that fail the puff test fall through to the glows.
static constexpr int SPRAY_TINTS = 54;   // of those, the ones drawn as tinted discs otherwise
static constexpr int MAX_BIRTH_AGE = 24; // k stays below 21 frames; room to spare

// Rounds up so that a partial cell covers the frame's edge: 1280 pixels at size 3 give 427
// columns, the last starting at pixel 1278.
static int32_t cell_rows() { return (render_height + spray_cell_size - 1) / spray_cell_size; }
static int32_t cell_columns() { return (render_width + spray_cell_size - 1) / spray_cell_size; }

void spray_begin()
{
    spray_cell_size = render_width >= 930 ? 3 : 2;
    for (int i = 0; i < SPRAY_CELL_ROWS; i++) {
        spray_row_min[i] = SPRAY_CELL_COLUMNS;
        spray_row_max[i] = -1;
    }
}

// Cells j0 .. j1 of cell row i, four at a time with the scalar rule's operations in its
// order, while every weight stays below 256 and every total at most 256; returns the first
// cell left for the scalar loop.
static int32_t splat_four(SprayCell* line, const float* depth_row, int32_t i, int32_t j0, int32_t j1, float cx, float r,
                          float e, float m, float depth, uint32_t row_colour)
{
    // The constants mirror those of the scalar loop in spray_splat; change both together or a puff
    // will show a seam where the lanes hand over.
    const __m128 vcx = _mm_set1_ps(cx), vr = _mm_set1_ps(r), ve = _mm_set1_ps(e), vm = _mm_set1_ps(m);
    const __m128 half = _mm_set1_ps(0.5f), narrow = _mm_set1_ps(0.72464f), vdepth = _mm_set1_ps(depth);
    const __m128 slack = _mm_set1_ps(0.07f);
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(256), round = _mm_set1_epi32(255);
    const __m128i alpha = _mm_set1_epi32((int)0xFF000000u);
    const int32_t cs = spray_cell_size;
    int32_t j = j0;
    for (; j + 3 <= j1; j += 4) {
        SprayCell* cells = line + j;
        // Cells are colour and total pairs, so two loads hold four cells and the shuffles part
        // them into one vector of colours and one of totals.
        const __m128 a = _mm_loadu_ps((const float*)cells), b = _mm_loadu_ps((const float*)(cells + 2));
        const __m128i colours = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i totals = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        if (_mm_movemask_epi8(_mm_cmpgt_epi32(totals, full)) != 0)
            break;
        const __m128 u = _mm_div_ps(
            _mm_mul_ps(_mm_sub_ps(_mm_add_ps(_mm_cvtepi32_ps(_mm_setr_epi32(j, j + 1, j + 2, j + 3)), half), vcx), narrow),
            vr);
        const __m128i pw = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(ve, _mm_mul_ps(u, u)), vm));
        // One depth sample stands for the whole cell, taken at its top left pixel.
        const __m128 stored = _mm_setr_ps(depth_row[j * cs], depth_row[(j + 1) * cs], depth_row[(j + 2) * cs],
                                          depth_row[(j + 3) * cs]);
        // A lane counts when its weight is positive and the puff is not more than the slack behind
        // the stored depth.
        const __m128i valid = _mm_andnot_si128(_mm_castps_si128(_mm_cmpgt_ps(vdepth, _mm_add_ps(stored, slack))),
                                               _mm_cmpgt_epi32(pw, zero));
        const int bits = _mm_movemask_ps(_mm_castsi128_ps(valid));
        if (bits == 0)
            continue;
        const __m128i mixed = _mm_andnot_si128(_mm_and_si128(valid, alpha), blend_four(colours, row_colour, pw, valid));
        // (256 - total) pw + 255 stays below 65536, so the 16-bit product is exact
        const __m128i grown = _mm_srli_epi32(_mm_add_epi32(_mm_mullo_epi16(_mm_sub_epi32(full, totals), pw), round), 8);
        const __m128i summed = _mm_add_epi32(totals, _mm_and_si128(valid, grown));
        // Interleaves back into colour and total pairs. Lanes that failed the test get their old
        // total back, since their growth was masked to zero.
        _mm_storeu_si128((__m128i*)cells, _mm_unpacklo_epi32(mixed, summed));
        _mm_storeu_si128((__m128i*)(cells + 2), _mm_unpackhi_epi32(mixed, summed));
        // Bits 0110 give first = j + 1 and last = j + 2. The earlier skip of zero bits is needed,
        // as both builtins are undefined for zero.
        int32_t first = j + __builtin_ctz((unsigned)bits), last = j + 31 - __builtin_clz((unsigned)bits);
        if (first < spray_row_min[i])
            spray_row_min[i] = (int16_t)first;
        if (last > spray_row_max[i])
            spray_row_max[i] = (int16_t)last;
    }
    return j;
}

// Takes position and radius in pixels and works in cells from there on. Walks the puff's cell
// rows, derives a half width, colour and peak weight per row, and lets splat_four take what it can
// before the scalar loop finishes the row.
void spray_splat(float x, float y, float r, float depth, float alpha, float skew)
{
    float cs = (float)spray_cell_size;
    x /= cs;
    y /= cs;
    r /= cs;
    uint32_t puff = course_index == 2 && park_sunset ? PUFF_SUNSET : PUFF_DAY;
    int32_t rows = cell_rows(), columns = cell_columns();
    int32_t i0 = table_index(y - r, rows + 1);
    // The upper limit of -1 gives an empty loop for a puff wholly above the frame. The ellipse's
    // centre sits 0.06 r below y, hence the longer reach downward; surplus rows drop out at the dd
    // test.
    int32_t i1 = (int32_t)clamp_safe(y + 1.12f * r + 1.0f, -1.0f, (float)(rows - 1));
    for (int32_t i = i0; i <= i1; i++) {
        float c = ((float)i + 0.5f - y) / r;
        float dd = c - 0.06f;
        if (dd * dd >= 1.0f)
            continue;
        // The row's half width follows the ellipse: r = 4 and dd = 0.6 give e = 0.64 and half =
        // 1.38 * 4 * 0.8 = 4.416 cells. The factor 0.72464 is 1 / 1.38, so u * u reaches e just at
        // that edge and the weight falls to zero there.
        float e = 1.0f - dd * dd;
        float half = 1.38f * r * sqrtf(e);
        float cx = x + 0.42f * skew * r * dd; // the puff leans with skew
        // Smooth ramp: no shade down to c = -0.21, weight 82 at c = 0.29 and the full 164 from c =
        // 0.79.
        float shade_i = clamp01(0.21f + c);
        uint32_t j_weight = (uint32_t)((3.0f - 2.0f * shade_i) * 164.0f * shade_i * shade_i);
        uint32_t row_colour = blend_rgb(puff, PUFF_SHADE, j_weight); // darker toward the bottom
        // The bracket stays between 64 and 128, so an alpha below 2 keeps the peak weight under
        // 256.
        float m = (96.0f - 32.0f * dd) * alpha;
        int32_t j0 = table_index(cx - half, columns + 1);
        int32_t j1 = (int32_t)clamp_safe(cx + half, -1.0f, (float)(columns - 1));
        SprayCell* line = spray_cells + i * SPRAY_CELL_COLUMNS;
        const float* depth_row = depth_buffer + i * spray_cell_size * render_width;
        int32_t j = j0;
        if (m < 256.0f) // every weight below 256, as the lanes need
            j = splat_four(line, depth_row, i, j0, j1, cx, r, e, m, depth, row_colour);
        // Takes the last cells that do not fill a group of four, or the rest of the row where the
        // lanes stopped at a total above 256 or were not used.
        for (; j <= j1; j++) {
            float u = ((float)j + 0.5f - cx) * 0.72464f / r;
            int32_t pw = (int32_t)((e - u * u) * m);
            if (pw <= 0 || depth > depth_row[j * spray_cell_size] + 0.07f)
                continue;
            SprayCell& cell = line[j];
            // Blending starts from a zeroed cell, so the colour is already scaled by its coverage
            // and spray_resolve can add it unweighted.
            cell.colour = blend_rgb(cell.colour, row_colour, (uint32_t)pw) & 0x00FFFFFFu;
            // Coverage grows by a share of what is still open: two weights of 64 give 64, then 64
            // + 48 = 112. Adding 255 rounds up, so a total of 255 still reaches 256 with a weight
            // of 1.
            cell.total += ((256u - cell.total) * (uint32_t)pw + 255u) >> 8;
            if (j < spray_row_min[i])
                spray_row_min[i] = (int16_t)j;
            if (j > spray_row_max[i])
                spray_row_max[i] = (int16_t)j;
        }
    }
}

// Per pixel column of the cell row being resolved: its cell's kept weight, colour and
// whether the cell was touched, with spare lanes for the last group of four.
static int32_t resolve_keep[MAX_RENDER_WIDTH + 4];
static uint32_t resolve_colour[MAX_RENDER_WIDTH + 4];
static int32_t resolve_touched[MAX_RENDER_WIDTH + 4];

// Each touched pixel becomes its old colour times keep / 256 plus the cell's colour. The touched
// mask is needed because a row's range can span cells that no puff reached.
void spray_resolve()
{
    int32_t rows = cell_rows();
    int32_t cs = spray_cell_size;
    const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32((int)0xFF000000u);
    for (int32_t i = 0; i < rows; i++) {
        int32_t j0 = spray_row_min[i], j1 = spray_row_max[i];
        if (j0 > j1)
            continue;
        // spread the cells over their pixel columns, then resolve each pixel row four at a time
        int32_t x0 = j0 * cs, x1 = (j1 + 1) * cs < render_width ? (j1 + 1) * cs : render_width;
        for (int32_t j = j0; j <= j1; j++) {
            SprayCell& cell = spray_cells[i * SPRAY_CELL_COLUMNS + j];
            int32_t keep = 256 - (int32_t)(cell.total > 256u ? 256u : cell.total);
            // The last cell may run up to two pixels past the frame, which the spare entries of
            // the arrays absorb; x1 stops the drawing itself at the edge.
            for (int32_t x = j * cs; x < j * cs + cs; x++) {
                resolve_keep[x] = keep;
                resolve_colour[x] = cell.colour;
                resolve_touched[x] = cell.total != 0 ? -1 : 0;
            }
            // Zeroing here readies the buffer for the next draw without a full clear, since every
            // splatted cell lies inside its row's range.
            cell.colour = 0;
            cell.total = 0;
        }
        for (int32_t y = i * cs; y < i * cs + cs && y < render_height; y++) {
            uint32_t* line = frame_buffer + y * render_width;
            int32_t x = x0;
            // per channel (c keep) >> 8 stays below 256, and the colour is added to the whole
            // pixel as one 32-bit sum, as the scalar rule does
            for (; x + 4 <= x1; x += 4) {
                const __m128i touched = _mm_loadu_si128((const __m128i*)(resolve_touched + x));
                if (_mm_movemask_epi8(touched) == 0)
                    continue;
                const __m128i k = _mm_loadu_si128((const __m128i*)(resolve_keep + x));
                // Repeats each 32-bit keep as 16-bit values, so that after the second unpack all
                // four channels of a pixel meet the same factor.
                const __m128i k2 = _mm_unpacklo_epi16(_mm_packs_epi32(k, k), _mm_packs_epi32(k, k));
                const __m128i px = _mm_loadu_si128((const __m128i*)(line + x));
                const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(px, zero), _mm_unpacklo_epi32(k2, k2)), 8);
                const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(px, zero), _mm_unpackhi_epi32(k2, k2)), 8);
                const __m128i kept = _mm_andnot_si128(opaque, _mm_packus_epi16(lo, hi));
                const __m128i out =
                    _mm_or_si128(_mm_add_epi32(kept, _mm_loadu_si128((const __m128i*)(resolve_colour + x))), opaque);
                _mm_storeu_si128((__m128i*)(line + x),
                                 _mm_or_si128(_mm_and_si128(touched, out), _mm_andnot_si128(touched, px)));
            }
            for (; x < x1; x++) {
                if (!resolve_touched[x])
                    continue;
                uint32_t keep = (uint32_t)resolve_keep[x];
                uint32_t px = line[x];
                // Red and blue share one multiply: even at keep 256 the product fits 32 bits, and
                // the mask drops the fractions that spill between them.
                uint32_t rb = ((px & 0xFF00FFu) * keep >> 8) & 0xFF00FFu;
                uint32_t g = ((px & 0xFF00u) * keep >> 8) & 0xFF00u;
                line[x] = ((rb | g) + resolve_colour[x]) | 0xFF000000u;
            }
        }
    }
}

// What a ring frame contributes to every particle born from it.
struct SprayBirth {
    // density, side and fresh steer how much snow flies, to which side, and how strongly a recent
    // landing shows.
    float w, density, side, fresh, bt, tw;
    // Sines and cosines of the heading and of the board's full angle, then the terrain's rise per
    // unit along x and z.
    float sh, ch, sb, cb, gx, gz;
};

static SprayBirth spray_birth(const RiderState& q)
{
    SprayBirth b;
    // Both factors cut the spray at low speed: s is full from speed 2.5, where g is still 0.243,
    // and g fills near 16.5.
    float s = clamp01(0.4f * q.speed);
    float g = clamp01(0.054f * (q.speed + 2.0f));
    b.w = clamp01(clamp01(q.crouch) * q.absorb_used * 0.46f + q.wipeout_timer +
                  1.35f * q.land_shock * (1.0f - 0.38f * q.absorb_used));
    float w2 = clamp01(0.057f * q.skid + 0.32f * q.land_squash + 0.66f * fabsf(q.lean) + b.w);
    float w3 = clamp01(0.29f * q.carve_depth + 0.085f + 0.5f * b.w + 0.32f * q.powder + 0.64f * w2 + 0.12f * q.carve_load);
    b.density = w3 * s * s * (3.0f - 2.0f * s) * g;
    // The whole sum is compared with zero: a positive sum throws snow to side -1, zero or a
    // negative one to side 1.
    b.side = 0.42f * q.lean + sinf(q.butter_angle) + q.board_yaw + q.drift > 0.0f ? -1.0f : 1.0f;
    b.fresh = (1.0f - smoothstep(6.25f * q.ground_time)) * b.w;
    b.bt = (q.facing != 0) != goofy ? -q.butter : q.butter;
    b.tw = 0.34f * sinf(q.butter_angle) * b.bt;
    b.sh = sinf(q.heading);
    b.ch = cosf(q.heading);
    float big = q.butter_angle + q.board_yaw + q.drift + q.heading;
    b.sb = sinf(big);
    b.cb = cosf(big);
    // The two samples lie one unit apart, so their difference is already the slope.
    b.gx = terrain_height(q.pos_x + 0.5f, q.pos_z) - terrain_height(q.pos_x - 0.5f, q.pos_z);
    b.gz = terrain_height(q.pos_x, q.pos_z + 0.5f) - terrain_height(q.pos_x, q.pos_z - 0.5f);
    return b;
}

void draw_snow_spray(const RiderState& p, int32_t frames_back)
{
    // Values 0 and 1 both choose the newest ring frame, 2 the one before it.
    int32_t b = frames_back == 0 ? replay_count - 1 : replay_count - frames_back;
    if (b < 1 || p.air_time > 0.46f)
        return;
    spray_begin();
    // Saved and put back at the end so that drawing does not disturb other users of the generator;
    // an early return added in between would break that.
    uint32_t saved = rng_state;
    rng_state = 9157; // the same pattern every frame; it moves only with run_time and the ring
    static SprayBirth births[MAX_BIRTH_AGE];
    // births persists between calls but born starts cleared, so an entry is computed afresh on its
    // first use in each call.
    bool born[MAX_BIRTH_AGE] = {};
    uint32_t tint = course_index == 2 && park_sunset ? 0xFFF0EFFFu : 0xFFFFF8E9u;
    float right = (float)render_width, bottom = (float)render_height;

    for (int i = 0; i < SPRAY_PARTICLES; i++) {
        // All six numbers are drawn before any rejection, so skipping one particle does not shift
        // the pattern of those after it.
        float u1 = rand01(), u2 = rand01(), u3 = rand01(), u4 = rand01(), u5 = rand01(), u6 = rand01();
        // Stands ahead of every continue, so the puffs are composited even if particle 100 itself
        // is rejected.
        if (i == SPRAY_PUFFS)
            spray_resolve();
        float life = 0.19f + 0.15f * u2;
        // Particles loop through their life with u1 as phase. With life 0.25, u1 = 0.52 and
        // run_time 10, lf is 40.52, f = 0.52, t = 0.13 and k = 8, so the particle was born eight
        // ring frames before b.
        float lf = u1 + p.run_time / life;
        float f = lf - floorf(lf);
        float t = life * f;
        int32_t k = (int32_t)(60.0f * t + 0.5f);
        int32_t n = b - k;
        // Frames before the start, or already overwritten in the ring, cannot be a birth frame.
        if (n < 0 || n < replay_count - REPLAY_FRAMES)
            continue;
        const RiderState& q = replay_ring[n % REPLAY_FRAMES];
        if (q.air_time != 0.0f || q.rail_index >= 0 || q.speed < 0.18f)
            continue;
        if (k >= MAX_BIRTH_AGE)
            continue;
        if (!born[k]) {
            births[k] = spray_birth(q);
            born[k] = true;
        }
        const SprayBirth& s = births[k];
        if (u5 > s.density + 0.12f) // sparse spray when slow or on hard snow
            continue;
        float sigma = s.side;
        if (u3 < 0.1f || (s.w > 0.42f && u3 > 0.74f * clamp01(q.skid / 9.0f)))
            sigma = u6 > 0.5f ? 1.0f : -1.0f;
        float side = ((5.25f * s.density + 2.9f * s.fresh + 0.29f * q.skid + 0.13f) * (0.68f * u3 + 0.66f) * t + 0.118f) * sigma;
        float fwd = (0.43f * s.w + 0.21f) * q.speed * t;
        float a0 = 0.23f * u6 + 0.42f;
        // Slides the birth point from one stretch of the board, 0.42 to 0.65, to the span from
        // 0.61 to -0.61 as carving or s.w grows; the butter terms then shift it, and a fresh
        // landing replaces it.
        float a = (a0 + (0.61f - 1.22f * u6 - a0) * clamp01(q.carve_depth + s.w)) * (1.0f - fabsf(s.bt));
        float c = (0.25f * u6 + 0.36f) * s.bt;
        float e = (q.facing != 0) != goofy ? -1.0f : 1.0f;
        float along = (a - c) + s.fresh * (-0.43f * q.foot_roll * e + 0.18f * (u6 - 0.5f) - (a - c));
        float x = q.pos_x - s.tw * s.ch - along * s.sb + fwd * s.sh + side * s.cb;
        float z = q.pos_z + s.tw * s.sh - along * s.cb + fwd * s.ch - side * s.sb;
        // The near limit also keeps the later divisions by d away from zero.
        float d = z - camera.cam_z;
        if (d < 1.1f)
            continue;
        // Launch speed times age minus half of gravity times age squared.
        float h = u4 * (1.24f * q.powder + 0.6f + 4.45f * s.density + 1.18f * s.w) * t - 4.905f * t * t;
        if (h < -0.05f)
            continue;
        float y = q.pos_y + h + (x - q.pos_x) * s.gx + (z - q.pos_z) * s.gz; // the launch plane follows the slope
        float ground = terrain_height(x, z);
        if (y < ground - 0.025f)
            continue;
        float sx = (x - camera.cam_x) * camera.focal / d + camera.centre_x;
        // Lifting the point just above the ground keeps the surface from hiding it in the depth
        // test.
        float sy = (camera.cam_y - fmaxf(y, ground + 0.013f)) * camera.focal / d + camera.centre_y;
        if (!(sx >= 0.0f && sx < right && sy >= 0.0f && sy < bottom)) // NaN fails too
            continue;
        if (depth_buffer[(int32_t)sy * render_width + (int32_t)sx] + 0.06f < d)
            continue;
        float m = camera.focal / d;
        // Fades with age and towards the camera, reaching full strength about 0.48 beyond the near
        // limit so that particles do not pop at the cut.
        float strength = clamp01(1.0f - f * f) * (0.56f * s.density + 0.44f) * clamp01(2.1f * (d - 1.1f));
        if (i < SPRAY_PUFFS) {
            if (q.carve_depth > 0.19f || s.w > 0.15f || q.carve_load > 0.64f) {
                float r = m * (0.65f * q.carve_depth + 0.37f * q.carve_load + 0.82f * s.w + 0.47f) *
                          (0.216f * f + 0.036f + 0.082f * s.fresh);
                float alpha = strength * (1.0f + 0.78f * s.fresh);
                if (r >= 0.6f && alpha >= 0.012f)
                    spray_splat(sx, sy, r, d, alpha, sigma);
                // A puff too small or faint to splat is dropped here, not drawn as a glow instead.
                continue;
            }
            if (i < SPRAY_TINTS) {
                float rr = m * (0.65f + s.density) * (0.28f * f + 0.047f);
                tint_disc(tint, sx, sy, 1.28f * rr, rr, 39.0f * strength);
                continue;
            }
        }
        // The floor of 0.84 pixels keeps distant glows from shrinking away.
        float ry = fmaxf((0.008f * u6 * u6 + 0.003f) * m, 0.84f);
        glow_disc(sx, sy, (1.0f + 0.94f * f) * ry, ry, 238.0f * strength);
    }
    rng_state = saved;
}
