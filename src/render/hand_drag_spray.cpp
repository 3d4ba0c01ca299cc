// Hand-drag spray: in a deep carve the inside hand touches the snow; each recent instant of that
// leaves a groove splat and a small fountain of snow that rises and falls with the instant's age.
#include <cmath>

#include "body/body.h"
#include "game/game.h"
#include "render/effects.h"
#include "rider/rider.h"

static constexpr uint32_t DRAG_GROOVE = 0xFF945D36;
static constexpr uint32_t DRAG_SNOW = 0xFFFFFDFF;
static constexpr int DRAG_CANDIDATES = 8;  // every second ring frame over 16 frames, about 0.27 s
static constexpr float DRAG_DEPTH = 0.65f; // |deep_carve| from which the hand reaches the snow

// Top 24 bits of the next generator state.
static uint32_t next_bits()
{
    rng_state = rng_state * 1664525u + 1013904223u;
    return rng_state >> 8;
}

float hand_drag_contact(const RiderState& f, Vec3& tip, float& ground)
{
    build_pose(f);
    const BoneFrame& forearm = bone_frames[f.deep_carve > 0.0f ? BONE_FOREARM_REAR : BONE_FOREARM_FRONT];
    tip = forearm.origin - forearm.y_axis * 0.413f; // fingertips, just beyond the hand
    ground = terrain_height(tip.x, tip.z);
    return clamp01(1.0f - 17.0f * fmaxf(tip.y - ground, 0.0f));
}

void draw_hand_drag_spray(const RiderState& shown, int32_t frames_back)
{
    int32_t newest = replay_count - (frames_back > 1 ? frames_back : 1);
    if (newest <= 0 || shown.air_time != 0.0f || shown.rail_index >= 0)
        return;
    uint32_t saved = rng_state;
    rng_state = 13819; // the same instants always spray the same way
    bool posed = false;
    for (int32_t k = newest, n = 0; k > newest - 2 * DRAG_CANDIDATES && n < DRAG_CANDIDATES; k -= 2, n++) {
        if (k < 0 || k < replay_count - REPLAY_FRAMES)
            break;
        const RiderState& f = replay_ring[k % REPLAY_FRAMES];
        if (f.pos_z < camera.cam_z - 0.9f) // behind the camera
            break;
        if (fabsf(f.deep_carve) < DRAG_DEPTH || f.air_time != 0.0f || f.wipeout_timer != 0.0f || f.rail_index >= 0)
            continue;
        Vec3 tip;
        float g;
        float contact = hand_drag_contact(f, tip, g);
        posed = true;
        if (contact == 0.0f)
            continue;
        float d = tip.z - camera.cam_z;
        if (d < 0.82f)
            continue;
        float x = project_x(tip.x, d), y = project_y(g, d);
        if (!(x >= 0.0f && x < (float)render_width && y >= 0.0f && y < (float)render_height))
            continue;
        if (d - 0.32f > depth_buffer[(int32_t)y * render_width + (int32_t)x]) // hidden
            continue;
        float h = camera.focal / d; // pixels per metre
        float t = (float)(newest - k) * 0.0166666675f;
        tint_disc(DRAG_GROOVE, x, y, 0.066f * h, 0.028f * h, 91.0f * contact);
        for (int i = 0; i < 4; i++) {
            uint32_t u = next_bits(), v = next_bits(), w = next_bits();
            float a = (float)u * 1.9669533e-9f + t; // up to 0.033 s of jitter
            float rise = ((float)v * 1.0073185e-7f + 0.58f) * a - 4.9f * a * a;
            float size = (0.3f * a + 0.029f) * h;
            float fade = fminf(1.0f - 3.75f * a, 1.0f);
            float px = x + (2.9f * a + 0.072f) * ((float)w * 5.9604645e-8f - 0.5f) * h;
            tint_disc(DRAG_SNOW, px, y - fmaxf(rise, 0.0f) * h, 1.3f * size, size, fmaxf(fade, 0.0f) * 65.0f * contact);
        }
        for (int i = 0; i < 30; i++) {
            uint32_t u = next_bits(), v = next_bits(), w = next_bits(), q = next_bits();
            float a = (float)u * 1.9669533e-9f + t;
            float rise = ((float)v * 1.0073185e-7f + 0.58f) * a - 4.9f * a * a;
            float size = ((float)q * 2.9802322e-10f + 0.002f) * h;
            float fade = fminf(1.0f - 3.75f * a, 1.0f);
            float px = x + ((float)w * 5.9604645e-8f - 0.5f) * (2.9f * a + 0.072f) * h;
            tint_disc(DRAG_SNOW, px, y - fmaxf(rise, 0.0f) * h, 1.3f * size, size, fmaxf(fade, 0.0f) * 238.0f * contact);
        }
    }
    if (posed) // later passes draw the shown rider's skeleton
        build_pose(shown);
    rng_state = saved;
}
