// The sound effects: bands of one white-noise source shaped by the shown rider's state.
#include "audio/audio.h"

void audio_fill(int16_t* samples, int n)
{
    for (int i = 0; i < n; i++) {
        float s = radio_sample();
        s = s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
        samples[i] = (int16_t)(s * 30000.0f);
    }
}
