// Procedural sound effects and the radio player that fill the audio queue.
#pragma once
#include <cstdint>

extern int32_t radio_last_track; // track last played; -1 at start
extern uint32_t radio_pos;       // index of the next sample

// The next radio sample, shaped and scaled; 0 when muted or the track is absent.
float radio_sample();
// Fills n signed 16-bit samples at 24,000 Hz.
void audio_fill(int16_t* samples, int n);
