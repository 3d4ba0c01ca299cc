// Effects over whole buses of a track: reverb, chorus, echo, simple filters, ducking and the glitches
// (stutter, bit crush, tape stop, tracking wobble) that the electronic track plays with.
#include <cmath>

#include "music.h"

namespace music {

void mix_into(Bus& to, const Bus& from, float gain)
{
    size_t n = to.size() < from.size() ? to.size() : from.size();
    for (size_t i = 0; i < n; i++)
        to[i] += from[i] * gain;
}

void mix_down(Bus& out, const Stem* stems, int count, float room_size, float damp, float wet)
{
    size_t length = count > 0 ? stems[0].bus->size() : 0;
    out.assign(length, 0.0f);
    Bus room(length, 0.0f);
    for (int i = 0; i < count; i++) {
        mix_into(out, *stems[i].bus, stems[i].level);
        mix_into(room, *stems[i].bus, stems[i].level * stems[i].send);
    }
    add_reverb(room, out, room_size, damp, wet);
}

// A mono room of eight damped combs and four all-passes; lengths are prime-ish at 24 kHz.
void add_reverb(const Bus& send, Bus& out, float size, float damp, float gain)
{
    constexpr int COMBS = 8, PASSES = 4;
    static constexpr int COMB_LENGTH[COMBS] = {607, 647, 695, 738, 774, 811, 847, 880};
    static constexpr int PASS_LENGTH[PASSES] = {303, 240, 186, 122};
    constexpr int PREDELAY = 360; // 15 ms keeps the dry attack clear of the tail
    std::vector<float> comb[COMBS], pass[PASSES];
    int ci[COMBS] = {}, pi[PASSES] = {};
    float store[COMBS] = {};
    for (int c = 0; c < COMBS; c++)
        comb[c].assign(COMB_LENGTH[c], 0.0f);
    for (int a = 0; a < PASSES; a++)
        pass[a].assign(PASS_LENGTH[a], 0.0f);
    float feedback = 0.7f + 0.28f * size;
    size_t n = send.size() < out.size() ? send.size() : out.size();
    for (size_t i = 0; i < n; i++) {
        float x = (i >= PREDELAY ? send[i - PREDELAY] : 0.0f) * 0.03f;
        float y = 0.0f;
        for (int c = 0; c < COMBS; c++) {
            float o = comb[c][ci[c]];
            store[c] = o * (1.0f - damp) + store[c] * damp;
            comb[c][ci[c]] = x + store[c] * feedback;
            ci[c] = ci[c] + 1 == COMB_LENGTH[c] ? 0 : ci[c] + 1;
            y += o;
        }
        for (int a = 0; a < PASSES; a++) {
            float o = pass[a][pi[a]];
            pass[a][pi[a]] = y + o * 0.5f;
            y = o - y;
            pi[a] = pi[a] + 1 == PASS_LENGTH[a] ? 0 : pi[a] + 1;
        }
        out[i] += y * gain;
    }
}

// Reads a copy at a fractional delay, linearly between two samples.
static float read_back(const Bus& src, float pos)
{
    if (pos < 0.0f)
        return 0.0f;
    int i = (int)pos;
    float f = pos - (float)i;
    if (i + 1 >= (int)src.size())
        return i < (int)src.size() ? src[i] : 0.0f;
    return src[i] + (src[i + 1] - src[i]) * f;
}

void chorus(Bus& b, float depth_ms, float rate_hz, float mix)
{
    Bus dry = b;
    float base = 0.014f * MUSIC_RATE, depth = depth_ms * 0.001f * MUSIC_RATE;
    float step = rate_hz / (float)MUSIC_RATE, phase = 0.0f;
    for (size_t i = 0; i < b.size(); i++) {
        // two voices a half turn apart so the pitch wobble cancels
        float d1 = base + depth * sin_turns(phase), d2 = base + depth * sin_turns(phase + 0.5f);
        float wet = 0.5f * (read_back(dry, (float)i - d1) + read_back(dry, (float)i - d2));
        b[i] = dry[i] * (1.0f - 0.5f * mix) + wet * mix;
        phase += step;
        if (phase >= 1.0f)
            phase -= 1.0f;
    }
}

void echo(Bus& b, int delay, float feedback, float mix, float tone_hz)
{
    if (delay <= 0)
        return;
    std::vector<float> line(delay, 0.0f);
    float a = 1.0f - exp_fast(-TWO_PI * tone_hz / (float)MUSIC_RATE), lp = 0.0f;
    int p = 0;
    for (size_t i = 0; i < b.size(); i++) {
        float o = line[p];
        lp += (o - lp) * a; // each repeat darker than the last
        line[p] = b[i] + lp * feedback;
        p = p + 1 == delay ? 0 : p + 1;
        b[i] += lp * mix;
    }
}

void lowpass(Bus& b, float hz)
{
    float a = 1.0f - exp_fast(-TWO_PI * hz / (float)MUSIC_RATE), y = 0.0f;
    for (float& x : b) {
        y += (x - y) * a;
        x = y;
    }
}

void highpass(Bus& b, float hz)
{
    float a = 1.0f - exp_fast(-TWO_PI * hz / (float)MUSIC_RATE), y = 0.0f;
    for (float& x : b) {
        y += (x - y) * a;
        x -= y;
    }
}

void saturate(Bus& b, float drive)
{
    float norm = 1.0f / soft_clip(drive);
    for (float& x : b)
        x = soft_clip(x * drive) * norm;
}

void pump(Bus& b, int first, int period, float depth, float recover_s)
{
    if (period <= 0)
        return;
    float rate = fall_rate(recover_s);
    float duck = 0.0f;
    int dip = MUSIC_RATE / 200; // 5 ms into the dip: no click
    for (size_t i = (size_t)(first > 0 ? first : 0); i < b.size(); i++) {
        int t = (int)((int)i - first) % period;
        if (t == 0)
            duck = 1.0f;
        float ramp = t < dip ? (float)t / (float)dip : 1.0f;
        b[i] *= 1.0f - depth * duck * ramp;
        duck *= rate;
    }
}

void stutter(Bus& b, int from, int to, int slice)
{
    if (from < 0 || to > (int)b.size() || slice < 64 || from + slice > to)
        return;
    std::vector<float> piece(b.begin() + from, b.begin() + from + slice);
    int fade = 48; // 2 ms at each end of every repeat
    for (int i = from; i < to; i++) {
        int k = (i - from) % slice;
        float g = 1.0f;
        if (k < fade)
            g = (float)k / (float)fade;
        else if (k >= slice - fade)
            g = (float)(slice - k) / (float)fade;
        b[i] = piece[k] * g;
    }
}

void crush(Bus& b, int from, int to, int hold, float steps)
{
    if (from < 0 || to > (int)b.size() || hold < 1)
        return;
    float held = 0.0f;
    for (int i = from; i < to; i++) {
        if ((i - from) % hold == 0)
            held = floorf(b[i] * steps + 0.5f) / steps;
        b[i] = held;
    }
}

void tape_stop(Bus& b, int from, int to)
{
    if (from < 0 || to > (int)b.size() || from >= to)
        return;
    Bus src(b.begin() + from, b.begin() + to);
    float pos = 0.0f, span = (float)(to - from);
    for (int i = from; i < to; i++) {
        float u = (float)(i - from) / span;
        float speed = (1.0f - u) * (1.0f - u); // the motor winds down, slower and slower
        b[i] = read_back(src, pos) * (1.0f - u * u * u);
        pos += speed;
    }
}

void tape_start(Bus& b, int from, int to)
{
    if (from < 0 || to > (int)b.size() || from >= to)
        return;
    Bus src(b.begin() + from, b.begin() + to);
    float span = (float)(to - from);
    for (int i = from; i < to; i++) {
        float u = (float)(i - from) / span;
        // speed 4u - 3u^2 rises from 0, overshoots to 4/3 and returns to 1 just as the read point
        // catches up with the tape: its integral 2u^2 - u^3 reaches the end of the range at u = 1
        b[i] = read_back(src, span * u * u * (2.0f - u));
    }
}

void wobble(Bus& b, int from, int to, float depth_ms, float rate_hz)
{
    if (from < 0 || to > (int)b.size() || from >= to)
        return;
    Bus src = b;
    float depth = depth_ms * 0.001f * MUSIC_RATE, step = rate_hz / (float)MUSIC_RATE, phase = 0.0f;
    float span = (float)(to - from);
    for (int i = from; i < to; i++) {
        // a worn tape's wow: the read point drifts behind and back, easing in and out of the range
        float window = sin_turns(0.5f * (float)(i - from) / span);
        float d = depth * window * (0.5f - 0.5f * sin_turns(phase + 0.25f));
        b[i] = read_back(src, (float)i - d);
        phase += step;
        if (phase >= 1.0f)
            phase -= 1.0f;
    }
}

} // namespace music
