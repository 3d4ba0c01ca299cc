// Board tracks: grooves with a lit outer lip, drawn from the board positions of the replay ring.
#include <cmath>

#include "game/game.h"
#include "render/effects.h"
#include "rider/rider.h"

static constexpr uint32_t GROOVE_COLOUR = 0xFFAE7641; // R 65, G 118, B 174
static constexpr uint32_t LIP_COLOUR = 0xFFFFFDFF;    // R 255, G 253, B 255
static constexpr int TRACK_FRAMES = 140;              // about 2.3 s of ring

TrackExtent track_extent(const RiderState& q)
{
    float e = fmaxf(-1.0f, fminf(1.52f * q.lean, 1.0f));
    float f = 0.137f - 0.107f * fabsf(e);
    float yaw = q.board_yaw + q.drift + q.butter_angle;
    float s = sinf(yaw), c = cosf(yaw);
    float bt = (q.facing != 0) != goofy ? -q.butter : q.butter;
    TrackExtent t;
    // a board across the direction of travel leaves a wide track, one on its edge a narrow one
    t.half_width = (0.59f - 0.38f * fabsf(bt)) * fabsf(s) + f * fabsf(c);
    t.offset = (0.48f * s - 0.34f * sinf(q.butter_angle)) * bt + 0.098f * e * c;
    return t;
}

// clamp01 in four lanes: NaN goes to 0 as the scalar one does (MAXPS returns its second
// operand then); a -0 comes out +0, which no weight below can tell apart.
static inline __m128 clamp01_four(__m128 v)
{
    return _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f));
}

// Columns col .. c_end of one groove row, four at a time with the scalar rule's operations in
// its order; returns the first column left for the scalar loop.
static int32_t groove_four(uint32_t* line, const float* depth, int32_t col, int32_t c_end, float centre, float hw,
                           float hidden, float fade_z, float powder, float carve)
{
    const __m128 vc = _mm_set1_ps(centre), vhw = _mm_set1_ps(hw), vh = _mm_set1_ps(hidden);
    const __m128 sign = _mm_set1_ps(-0.0f), zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    const __m128 vfade = _mm_set1_ps(fade_z), vp = _mm_set1_ps(powder), vk = _mm_set1_ps(carve);
    for (; col + 3 <= c_end; col += 4) {
        const __m128 shown = _mm_cmpnlt_ps(_mm_loadu_ps(depth + col), vh); // hidden under anything nearer
        if (_mm_movemask_ps(shown) == 0)
            continue;
        const __m128 m = _mm_div_ps(_mm_sub_ps(_mm_cvtepi32_ps(_mm_setr_epi32(col, col + 1, col + 2, col + 3)), vc), vhw);
        const __m128 nrm = _mm_andnot_ps(sign, m);
        const __m128 lip = clamp01_four(_mm_mul_ps(_mm_set1_ps(5.0f), _mm_sub_ps(nrm, _mm_set1_ps(0.68f))));
        const __m128 groove = clamp01_four(
            _mm_sub_ps(one, _mm_mul_ps(_mm_set1_ps(12.0f), _mm_andnot_ps(sign, _mm_add_ps(_mm_set1_ps(0.42f), m)))));
        const __m128 fade = _mm_mul_ps(vfade, clamp01_four(_mm_mul_ps(_mm_set1_ps(10.0f), _mm_sub_ps(one, nrm))));
        __m128 t = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(57.0f), lip), _mm_mul_ps(_mm_set1_ps(22.0f), groove));
        t = _mm_add_ps(_mm_add_ps(_mm_add_ps(t, vp), vk), _mm_set1_ps(22.0f));
        const __m128i weight = _mm_cvttps_epi32(_mm_mul_ps(t, fade));
        const __m128 lit = _mm_and_ps(_mm_cmpgt_ps(nrm, _mm_set1_ps(0.68f)), _mm_cmpgt_ps(m, zero));
        const __m128i colours = _mm_or_si128(_mm_and_si128(_mm_castps_si128(lit), _mm_set1_epi32((int)LIP_COLOUR)),
                                             _mm_andnot_si128(_mm_castps_si128(lit), _mm_set1_epi32((int)GROOVE_COLOUR)));
        __m128i* out = (__m128i*)(line + col);
        _mm_storeu_si128(out, blend_four(_mm_loadu_si128(out), colours, weight, _mm_castps_si128(shown)));
    }
    return col;
}

void draw_board_tracks(const RiderState& p, int32_t frames_back)
{
    int32_t newest = replay_count - (frames_back > 1 ? frames_back : 1);
    bool chain = false;
    float y0 = 0.0f, x0 = 0.0f, w0 = 0.0f;
    for (int32_t i = newest, n = 0; i >= 0 && i >= replay_count - REPLAY_FRAMES && n < TRACK_FRAMES; i--, n++) {
        const RiderState& q = replay_ring[i % REPLAY_FRAMES];
        float d = q.pos_z - camera.cam_z;
        if (d < 0.8f)
            break;
        if (q.rail_index >= 0 || q.air_time != 0.0f || q.wipeout_timer > 0.0f) {
            chain = false;
            continue;
        }
        TrackExtent te = track_extent(q);
        float k = 1.0f / fmaxf(cosf(q.heading), 0.55f);
        float y = (camera.cam_y - q.pos_y) * camera.focal / d + camera.centre_y;
        float x = camera.centre_x + (q.pos_x - camera.cam_x + te.offset * k) * camera.focal / d;
        float w = k * te.half_width * camera.focal / d;
        if (chain && y0 < y && y - y0 < 0.24f * (float)render_height) {
            float fade_z = clamp01(1.45f + 0.135f * (q.pos_z - p.pos_z));
            // with powder and carve load in [0, 1] every weight lies in 0..132, as the lanes need
            const bool lanes = q.powder >= 0.0f && q.powder <= 1.0f && q.carve_load >= 0.0f && q.carve_load <= 1.0f;
            const float powder = 19.0f * q.powder, carve = 12.0f * q.carve_load;
            int32_t row_end = (int32_t)clamp_safe(y, -1.0f, (float)(render_height - 1));
            for (int32_t row = table_index(y0, render_height + 1) + 1; row <= row_end; row++) {
                float fr = clamp01(((float)row - y0) / (y - y0));
                float centre = x0 + (x - x0) * fr;
                float hw = w0 + (w - w0) * fr;
                if (hw <= 0.0f)
                    continue;
                int32_t c_end = (int32_t)clamp_safe(centre + hw, -1.0f, (float)(render_width - 1));
                uint32_t* line = frame_buffer + row * render_width;
                const float* depth = depth_buffer + row * render_width;
                int32_t col = table_index(centre - hw, render_width + 1);
                if (lanes)
                    col = groove_four(line, depth, col, c_end, centre, hw, d - 0.4f, fade_z, powder, carve);
                for (; col <= c_end; col++) {
                    if (depth[col] < d - 0.4f) // hidden under anything nearer
                        continue;
                    float m = ((float)col - centre) / hw;
                    float nrm = fabsf(m);
                    float lip = clamp01(5.0f * (nrm - 0.68f));
                    float groove = clamp01(1.0f - 12.0f * fabsf(0.42f + m));
                    float fade = fade_z * clamp01(10.0f * (1.0f - nrm));
                    int32_t weight = (int32_t)((57.0f * lip + 22.0f * groove + 19.0f * q.powder + 12.0f * q.carve_load + 22.0f) * fade);
                    line[col] = blend_rgb(line[col], nrm > 0.68f && m > 0.0f ? LIP_COLOUR : GROOVE_COLOUR, (uint32_t)weight);
                }
            }
        }
        chain = true;
        y0 = y;
        x0 = x;
        w0 = w;
    }
}
