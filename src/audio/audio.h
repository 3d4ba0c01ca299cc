// Procedural sound effects and the radio player that fill the audio queue.
#pragma once
#include <cstdint>

struct RiderState;

// Effect levels computed once per block from one rider record.
struct AudioParams {
    float wind;
    float hiss;
    float carve;
    float scrape;
    float rail;
    float thump;       // landing impact
    float powder;      // snow softness 0..1
    float speed_level; // 0..1
    float time;        // run_time of the record
    float grounded;    // 1 on snow or rail, 0 in the air
};

extern int32_t radio_last_track; // track last played; -1 at start
extern uint32_t radio_pos;       // index of the next sample

// The next radio sample, shaped and scaled; 0 when muted or the track is absent.
float radio_sample();
AudioParams audio_params(const RiderState& r);
// Fills n signed 16-bit samples at 24,000 Hz.
void audio_fill(int16_t* samples, int n);
