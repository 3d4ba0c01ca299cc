// The sound effects: bands of one white-noise source, shaped by one-pole filters and scaled by
// levels taken once per block from the shown rider's state; the radio is mixed on top.
#include "audio/audio.h"

#include <cmath>

#include "game/game.h"
#include "rider/rider.h"

// Synthesis state; lives for the whole program.
static uint32_t noise_state = 9809011;
static float lp_slow, lp_fast, hiss_lp;
static float crackle_env, crackle_phase;
static float wind_s, hiss_s, carve_s, scrape_s, rail_s;
static float land_env, takeoff_env;
// The previous block's values, kept so audio_fill can detect takeoffs and landings; a negative
// prev_time means there is no earlier block to compare with.
static float prev_grounded, prev_thump, prev_time = -1.0f, prev_speed_level, prev_carve;

AudioParams audio_params(const RiderState& r)
{
    AudioParams p{};
    float c = clamp01(r.speed / 4.0f);
    bool on_snow = r.air_time == 0.0f && r.rail_index < 0;
    // At slope_factor 4, k is 2, so speed_level reaches 1 at speed 12.5 instead of 25.
    float k = r.jump_practice && on_snow ? sqrtf(fmaxf(r.slope_factor, 1.0f)) : 1.0f;
    p.speed_level = clamp01(0.04f * r.speed * k);
    p.grounded = r.air_time == 0.0f ? 1.0f : 0.0f;
    // Fades hiss, carve and scrape in with speed: 0.5 at speed 2, full from 4, and zero in the air
    // or on a rail.
    float gw = on_snow ? c * c * (3.0f - 2.0f * c) : 0.0f;
    p.rail = r.rail_index >= 0 ? (0.5f * p.speed_level + 0.15f) * p.grounded : 0.0f;
    float hs = clamp01(0.19f * fabsf(r.lean) + 0.7f * r.brake + 0.12f * fabsf(r.skid) + 0.48f * fabsf(r.board_yaw));
    float v = clamp01(0.65f * r.carve_grip + 0.15f * r.load + 0.37f);
    float pw = clamp01(r.powder);
    p.powder = pw;
    // a landing sounds for about 0.26 s after touch-down
    p.thump = clamp01(0.1f * r.impact) * (1.0f - smoothstep(3.846154f * r.ground_time)) * p.grounded;
    float e = 0.0f;
    if (r.wipeout_timer > 0.0f) {
        e = 0.16f;
        // The crash thump falls to zero as wipeout_timer goes from 1.36 to 1.08; unlike a landing,
        // it is not multiplied by grounded.
        float w = (1.0f - smoothstep(3.5714285f * (1.36f - r.wipeout_timer))) * 0.65f * clamp01(r.tumble_severity);
        p.thump = fmaxf(p.thump, w);
    }
    p.wind = 0.19f * p.speed_level * (p.grounded == 0.0f ? 1.4f : 1.0f);
    p.hiss = (1.0f - 0.6f * pw) * (0.38f * p.speed_level + 0.12f) * gw;
    p.carve = clamp01(v * hs + e) * gw * (1.0f - 0.47f * pw) * (0.65f * p.speed_level + 0.18f);
    p.scrape = (0.65f * hs + 0.3f) * gw * (0.66f * pw + 0.1f) * (0.62f * p.speed_level + 0.38f);
    p.time = r.run_time;
    return p;
}

// The record the effects follow: the live rider while riding, the playhead's frame in a running replay.
static const RiderState* audio_record()
{
    if (!sound_on || help_shown)
        return nullptr;
    if (game_state == STATE_RIDING)
        return &rider;
    if (game_state == STATE_REPLAY && !replay_frozen && replay_count >= 1) {
        int32_t n = replay_count < REPLAY_FRAMES ? replay_count : REPLAY_FRAMES;
        // With 100 frames, playhead 30.7 gives 70; playhead 100 would give 0, so the result is
        // held to at least 1.
        int32_t back = n - (int32_t)replay_playhead;
        return replay_frame(back < 1 ? 1 : back);
    }
    return nullptr;
}

void audio_fill(int16_t* samples, int n)
{
    const RiderState* r = audio_record();
    AudioParams p{};
    if (!r) {
        // The loop still runs without a record: the radio plays on and the smoothed levels decay
        // towards zero. The negative time makes the next block with a record take the reset
        // branch, not a false landing.
        p.time = -1.0f;
        land_env = takeoff_env = 0.0f;
    } else {
        p = audio_params(*r);
        if (prev_time > p.time || p.time - prev_time >= 0.2f || prev_time < 0.0f) {
            // a new run, a jump in the replay, or sound just resumed
            land_env = takeoff_env = 0.0f;
        } else if (p.grounded == 0.0f && prev_grounded != 0.0f) {
            // Uses the previous block's carve because p.carve is already zero once airborne.
            takeoff_env = fmaxf(takeoff_env, (0.29f * prev_carve + 0.17f) * prev_speed_level * (1.0f - 0.45f * p.powder));
        } else if (p.grounded != 0.0f && (prev_grounded == 0.0f || p.thump > prev_thump + 0.1f)) {
            land_env = fmaxf(land_env, p.thump);
        }
    }
    // Must follow the comparisons above, which need the old values.
    prev_carve = p.carve;
    prev_grounded = p.grounded;
    prev_thump = p.thump;
    prev_time = p.time;
    prev_speed_level = p.speed_level;

    float g = p.powder;
    for (int i = 0; i < n; i++) {
        // Unsigned overflow wraps by design; the upper 16 bits are used because the low bits of
        // such a generator repeat quickly.
        noise_state = noise_state * 1664525u + 1013904223u;
        float x = (float)((int32_t)(noise_state >> 16) - 32768) / 32768.0f;
        lp_slow += (x - lp_slow) * 0.055f;
        lp_fast += (x - lp_fast) * (0.21f - 0.1f * g);
        hiss_lp += (x - hiss_lp) * (0.7f - 0.2f * g);
        float low = lp_slow, mid = lp_fast - lp_slow, high = hiss_lp - lp_fast, bright = x - lp_slow;

        // Clicks come faster with speed: the phase gains 0.0006 per sample at rest, about 14
        // clicks a second, and 0.0056 at full speed_level, about 134.
        float m = crackle_phase + 0.005f * p.speed_level;
        if (m >= 0.9994f) {
            crackle_phase = m - 0.9994f;
            crackle_env = 0.4f + 0.6f * fabsf(x); // a new click
        } else {
            crackle_phase = m + 0.0006f;
        }
        crackle_env *= 0.998f;

        // Levels change only once per block, so each glides to its target per sample to avoid
        // audible steps.
        carve_s += (p.carve - carve_s) * 0.003f;
        hiss_s += (p.hiss - hiss_s) * 0.0025f;
        wind_s += (p.wind - wind_s) * 0.002f;
        rail_s += (p.rail - rail_s) * 0.004f;
        scrape_s += (p.scrape - scrape_s) * 0.002f;
        takeoff_env *= 0.9987f;
        land_env *= 0.99935f;

        // radio_sample advances the track, so it must be called exactly once per output sample.
        float s = radio_sample() + land_env * ((1.0f - 0.65f * g) * 0.87f * high + 0.52f * mid + 3.1f * low) +
                  (0.75f * takeoff_env + (0.7f * crackle_env + 0.68f) * carve_s) * high +
                  ((1.7f * crackle_env + 0.72f) * scrape_s + 1.32f * hiss_s) * mid + 0.53f * rail_s * bright +
                  2.0f * wind_s * low;
        // Clamping first keeps the scaled value within the 16-bit range.
        s = s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
        samples[i] = (int16_t)(s * 30000.0f); // full scale is 30000, not 32767
    }
}
