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
                for (int32_t col = table_index(centre - hw, render_width + 1); col <= c_end; col++) {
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
