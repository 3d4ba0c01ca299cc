// Mastering of a finished mix: level it with a look-ahead limiter, undo the game's signed-square
// playback in advance (store the signed square root) and quantise to unsigned 8-bit with dither.
#include <cmath>

#include "music.h"

namespace music {

// Gain that keeps every sample under threshold: ramps down over `ahead` samples before a peak
// and recovers exponentially after it, so no sample is ever clipped.
static void limit(Bus& y, float threshold, int ahead, float release_s)
{
    size_t n = y.size();
    if (n == 0)
        return;
    std::vector<float> gain(n);
    for (size_t i = 0; i < n; i++) {
        float a = fabsf(y[i]);
        gain[i] = a > threshold ? threshold / a : 1.0f;
    }
    float step = 1.0f / (float)ahead;
    for (size_t i = n - 1; i-- > 0;)
        if (gain[i] > gain[i + 1] + step)
            gain[i] = gain[i + 1] + step;
    float rate = fall_rate(release_s), g = 1.0f;
    for (size_t i = 0; i < n; i++) {
        g = 1.0f - (1.0f - g) * rate;
        if (gain[i] < g)
            g = gain[i];
        y[i] *= g;
    }
}

void master_track(const Bus& mix, float loudness, std::vector<uint8_t>& bytes, uint32_t seed)
{
    Bus y = mix;
    highpass(y, 20.0f); // no offset for the 8-bit centre to waste
    float sum = 0.0f;
    for (size_t i = 0; i < y.size(); i += 1024) { // partial sums keep single precision honest
        float part = 0.0f;
        for (size_t k = i; k < i + 1024 && k < y.size(); k++)
            part += y[k] * y[k];
        sum += part;
    }
    float rms = y.empty() ? 0.0f : sqrtf(sum / (float)y.size());
    float scale = rms > 0.0f ? loudness / rms : 1.0f;
    for (float& x : y)
        x *= scale;
    // a millisecond in and twenty out: the radio runs the tracks back to back, and a jump would click
    for (int i = 0; i < 24 && i < (int)y.size(); i++)
        y[i] *= (float)i / 24.0f;
    for (int i = 0; i < 480 && i < (int)y.size(); i++)
        y[y.size() - 1 - i] *= (float)i / 480.0f;
    // the drum peaks above 0.9 are shaved; 0.9 squared-back keeps the top bytes near 6 and 250
    limit(y, 0.9f, 48, 0.08f);
    Noise n {seed};
    bytes.resize(y.size());
    for (size_t i = 0; i < y.size(); i++) {
        float x = y[i];
        float v = x >= 0.0f ? sqrtf(x) : -sqrtf(-x);           // playback squares it back, keeping the sign
        float dither = 0.5f * (noise_next(n) + noise_next(n)); // triangular, one step wide each way
        float code = floorf(128.0f + 127.0f * v + dither + 0.5f);
        bytes[i] = (uint8_t)(code < 0.0f ? 0.0f : (code > 255.0f ? 255.0f : code));
    }
}

} // namespace music
