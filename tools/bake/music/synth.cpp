// The radio's synthesiser: our own sine and exponential, noise, a state-variable filter,
// the subtractive voice, the FM piano, the plucked string and the drums built from noise.
#include <cmath>

#include "music.h"

namespace music {

// Turns notes and drum hits into samples and adds them into a caller's Bus. Each voice keeps its
// own oscillator, filter and envelope state, runs sample by sample from its start index, stops at
// the end of the bus, and on negative positions advances its state without writing. Pitches and
// decay factors go through this power of two, split as 2^i * 2^f: 3.3 becomes 8 * 2^0.3. A fresh
// Svf has zero coefficients, so svf_tune must come before svf_step. Snare, metal, clap and swish
// draw from the caller's Noise, so the order of hits decides their samples.
float exp2_fast(float x)
{
    // The two limits keep ldexpf within normal floats: far below zero the answer is a plain 0, far
    // above it stays finite.
    if (x < -120.0f)
        return 0.0f;
    if (x > 120.0f)
        x = 120.0f;
    float i = floorf(x + 0.5f);
    float f = x - i;
    // Taylor series of 2^f to the sixth power: good to 1e-7 on [-0.5, 0.5]
    static constexpr float TERMS[7]
        = {1.0f, 0.69314718f, 0.24022651f, 0.05550411f, 0.0096181291f, 0.0013333558f, 0.00015403530f};
    float p = TERMS[6];
    for (int k = 5; k >= 0; k--)
        p = p * f + TERMS[k];
    return ldexpf(p, (int)i);
}

float exp_fast(float x) { return exp2_fast(x * 1.4426950f); }

float soft_clip(float x)
{
    // The fraction reaches 1 at 3 (3 * 36 / 108) and would keep growing beyond it, so both ends
    // are pinned.
    if (x > 3.0f)
        return 1.0f;
    if (x < -3.0f)
        return -1.0f;
    float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2); // tanh's Pade form, exact 1 at 3
}

float note_hz(float note) { return 440.0f * exp2_fast((note - 69.0f) / 12.0f); }

// Zero seconds gives e to minus infinity, which exp2_fast turns into 0: an instant fall. 0.3 s is
// 7200 samples, a factor of about 0.99986.
float fall_rate(float seconds) { return exp_fast(-1.0f / (seconds * (float)MUSIC_RATE)); }

static float svf_gain(float hz)
{
    float limit = 0.45f * (float)MUSIC_RATE;
    if (hz > limit)
        hz = limit;
    if (hz < 10.0f)
        hz = 10.0f;
    float t = hz / (2.0f * (float)MUSIC_RATE); // pi * hz / rate, in turns
    return sin_turns(t) / sin_turns(t + 0.25f);
}

void svf_tune(Svf& f, float hz, float damping)
{
    float g = svf_gain(hz);
    // Each coefficient builds on the one before, so the order matters. The integrators s1 and s2
    // are left alone, which lets a voice retune in the middle of a note without a click.
    f.a1 = 1.0f / (1.0f + g * (g + damping));
    f.a2 = g * f.a1;
    f.a3 = g * f.a2;
    f.k = damping;
}

// Band-limited step correction for the saw and square (two-sample polynomial).
static float blep(float t, float dt)
{
    // Just after the wrap: t is the phase in [0, 1) and dt its step per sample. The value climbs
    // from -1 to 0 within one step, so a saw minus this starts at 0 instead of -1.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    // Just before the wrap the value climbs from 0 to 1, pulling the saw's top down to meet the
    // other side halfway. dt must stay under 0.5 or the two windows overlap.
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// Subtracts one turn at most, so the argument must be below 2; a phase under 1 plus a step under 1
// keeps to that.
static float wrap(float phase) { return phase >= 1.0f ? phase - 1.0f : phase; }

// Amplitude envelope: linear attack, exponential decay to the sustain, exponential release.
struct Envelope {
    // decay_part runs from 1 towards 0 and is scaled between sustain and full level; release_level
    // is the value the release falls from.
    float level, decay_part, release_level;
    float attack_step, decay_rate, release_rate, sustain;
    int attack_left;
};

static Envelope envelope(const Patch& p)
{
    Envelope e {};
    // The extra sample keeps the division below from meeting zero: an attack of 0 becomes one step
    // of 1, and 0.002 s becomes 49 steps.
    e.attack_left = (int)(p.attack * MUSIC_RATE) + 1;
    e.attack_step = 1.0f / (float)e.attack_left;
    e.decay_rate = fall_rate(p.decay);
    e.release_rate = fall_rate(p.release);
    e.sustain = p.sustain;
    e.decay_part = 1.0f;
    return e;
}

static float envelope_step(Envelope& e, bool held)
{
    // The ramp runs to its end even when the key is already up, so a very short note still reaches
    // full level before it falls.
    if (e.attack_left > 0) {
        e.attack_left--;
        e.level += e.attack_step;
        if (!held)
            e.release_level = e.level;
        return e.level;
    }
    // decay_part is still 1 on the first sample here, so the decay continues from the attack's
    // peak without a step.
    e.level = e.sustain + (1.0f - e.sustain) * e.decay_part;
    e.decay_part *= e.decay_rate;
    if (held) {
        // Follows the level while the key is down, so the release starts from wherever the decay
        // had got to.
        e.release_level = e.level;
        return e.level;
    }
    e.release_level *= e.release_rate;
    return e.release_level;
}

void play_chord(
    Bus& bus, const Patch& p, int start, int length, const float* notes, int count, float velocity, uint32_t seed)
{
    constexpr int MAX_OSC = 48; // six notes of eight unison copies
    int unison = p.unison < 1 ? 1 : (p.unison > 8 ? 8 : p.unison);
    // phase, base and sub_phase have room for six notes of eight copies; further notes are
    // dropped.
    if (count > 6)
        count = 6;
    float phase[MAX_OSC], base[MAX_OSC], sub_phase[6] = {};
    int oscs = 0;
    Noise n {seed * 2654435761u + 12345u};
    for (int k = 0; k < count; k++)
        for (int u = 0; u < unison; u++) {
            // Spaces the copies evenly from -1 to 1: three copies get -1, 0 and 1, so a detune of
            // 0.12 puts them at -0.12, 0 and 0.12 semitones. A single copy stays in tune and
            // avoids dividing by zero.
            float spread = unison > 1 ? (float)u / (float)(unison - 1) * 2.0f - 1.0f : 0.0f;
            base[oscs] = note_hz(notes[k] + spread * p.detune) / (float)MUSIC_RATE;
            phase[oscs] = 0.5f + 0.5f * noise_next(n); // free-running strings never start in phase
            oscs++;
        }
    // Copies that are out of step add in power rather than amplitude, so the square root keeps the
    // loudness about even. The number of notes is not compensated: a fuller chord is louder and
    // drives the clipper harder.
    float osc_gain = 1.0f / sqrtf((float)unison);
    // The chord shares one filter, so key tracking follows its first note.
    float key_hz = count > 0 ? note_hz(notes[0]) : 0.0f;
    Envelope amp = envelope(p);
    float filter_env = 1.0f, filter_rate = fall_rate(p.filter_decay);
    float vib_rate = p.vibrato_rate / (float)MUSIC_RATE, vib_phase = 0.0f;
    int vib_delay = (int)(p.vibrato_delay * MUSIC_RATE);
    // a driven voice runs at twice the rate, so the fuzz's harmonics above 12 kHz are filtered, not folded
    int over = p.drive > 0.0f ? 2 : 1;
    float sub_rate = (float)(MUSIC_RATE * over);
    float cab = 0.0f, cab_a = 1.0f - exp_fast(-TWO_PI * 4200.0f / sub_rate);
    Svf f {}, guard1 {}, guard2 {};
    // svf_tune reckons in MUSIC_RATE, but a driven voice steps its filters twice per sample.
    // Asking for half the frequency therefore lands on the wanted one; the main filter's cutoff
    // below is divided for the same reason.
    svf_tune(guard1, 10000.0f / (float)over, 1.85f); // the decimation filter at 10 kHz: with the second,
    svf_tune(guard2, 10000.0f / (float)over, 0.77f); // a fourth-order Butterworth
    // Seven time constants bring the release down to about 0.0009, just under the level at which
    // the loop stops anyway.
    int tail = (int)(p.release * 7.0f * MUSIC_RATE);
    int end = length + tail;
    // Makes up level for gentle drives: 1.5 gives 1 / soft_clip(1.375), about 1.11, while a drive
    // of 14 already saturates and gives 1.
    float drive_norm = p.drive > 0.0f ? 1.0f / soft_clip(1.0f + p.drive * 0.25f) : 1.0f;
    for (int i = 0; i < end; i++) {
        int at = start + i;
        if (at >= (int)bus.size())
            break;
        float a = envelope_step(amp, i < length);
        // Each pass of the inner loop advances the oscillators by this share of a sample, so the
        // pitch is the same with or without oversampling.
        float bend = 1.0f / (float)over;
        if (p.vibrato > 0.0f && i > vib_delay) {
            // The depth grows from nothing over 0.4 s after the delay, and the sine starts at
            // phase 0, so the pitch never jumps.
            float fade = (float)(i - vib_delay) / (0.4f * MUSIC_RATE);
            fade = fade > 1.0f ? 1.0f : fade;
            bend *= exp2_fast(p.vibrato * fade * sin_turns(vib_phase) / 12.0f);
            vib_phase = wrap(vib_phase + vib_rate);
        }
        // True at i = 0 as well, which gives the filter its coefficients before its first step.
        if ((i & 15) == 0) // the cutoff glides slowly enough to update every 16 samples
            svf_tune(
                f, (p.cutoff + p.env_cutoff * filter_env * velocity + p.key_track * key_hz) / (float)over, p.damping);
        filter_env *= filter_rate;
        float x = 0.0f;
        for (int step = 0; step < over; step++) {
            // Only the last pass's x reaches the bus. The earlier pass still has to run, because
            // it moves the phases and the filters along.
            x = 0.0f;
            for (int o = 0; o < oscs; o++) {
                float dt = base[o] * bend;
                float t = phase[o];
                if (p.saw != 0.0f)
                    x += p.saw * (2.0f * t - 1.0f - blep(t, dt));
                if (p.square != 0.0f) {
                    // The square has two edges: up at the wrap and down at the duty point.
                    // Shifting the phase by 1 - pulse puts the second edge at zero, where blep
                    // expects it.
                    float sq = (t < p.pulse ? 1.0f : -1.0f) + blep(t, dt) - blep(wrap(t + 1.0f - p.pulse), dt);
                    x += p.square * sq;
                }
                if (p.sine != 0.0f)
                    x += p.sine * sin_turns(t);
                phase[o] = wrap(t + dt);
            }
            x *= osc_gain;
            if (p.sub != 0.0f)
                for (int k = 0; k < count; k++) {
                    // k * unison is the first copy of note k; half its step gives the octave
                    // below. The sub is added after osc_gain, so its level does not depend on
                    // unison.
                    float dt = base[k * unison] * bend * 0.5f;
                    float t = sub_phase[k];
                    x += p.sub * ((t < 0.5f ? 1.0f : -1.0f) + blep(t, dt) - blep(wrap(t + 0.5f), dt));
                    sub_phase[k] = wrap(t + dt);
                }
            if (p.noise != 0.0f)
                x += p.noise * noise_next(n);
            x = svf_step(f, x).low;
            if (p.drive > 0.0f) {
                // The whole chord goes through one clipper, so its notes distort each other as in
                // a single amplifier.
                x = soft_clip(x * (1.0f + p.drive)) * drive_norm;
                cab += (x - cab) * cab_a; // a speaker's roll-off tames the fuzz's top
                x = svf_step(guard2, svf_step(guard1, cab).low).low;
            }
        }
        // The envelope comes after the drive, so a fading note gets quieter without losing its
        // fuzz.
        if (at >= 0)
            bus[at] += x * a * velocity * p.gain;
        // Tested only once the key is up; the near-silent first samples of a slow attack must not
        // end the note.
        if (i >= length && a < 0.001f)
            break;
    }
}

void play_note(Bus& bus, const Patch& p, int start, int length, float note, float velocity, uint32_t seed)
{
    play_chord(bus, p, start, length, &note, 1, velocity, seed);
}

void play_epiano(Bus& bus, int start, int length, float note, float velocity)
{
    float hz = note_hz(note);
    float dt = hz / (float)MUSIC_RATE;
    // The partial sits at seven times the pitch while that stays below 9600 Hz, which holds up to
    // about 1371 Hz; higher notes use the fundamental instead.
    float tine_dt = dt * 7.0f < 0.4f ? dt * 7.0f : dt; // the bell partial, kept under Nyquist
    // 220 Hz rings with a time constant of 1.9 s and 55 Hz with 3.8 s; the cap takes over just
    // below 50 Hz.
    float body = 1.9f * sqrtf(220.0f / hz);            // low notes ring longer
    if (body > 4.0f)
        body = 4.0f;
    float amp_rate = fall_rate(body), index_rate = fall_rate(0.28f), tine_rate = fall_rate(0.025f);
    float release_rate = fall_rate(0.09f);
    float amp = 1.0f, index = 1.0f, tine = 1.0f, release = 1.0f;
    float c = 0.0f, tp = 0.0f;
    int attack = MUSIC_RATE / 500;
    for (int i = 0;; i++) {
        int at = start + i;
        if (at >= (int)bus.size())
            break;
        if (i >= length) {
            release *= release_rate;
            if (release < 0.0005f)
                break;
        }
        // A held key ends here by itself once the body has died away, however long the note is.
        if (amp < 0.0005f)
            break;
        // Depth is in turns of phase. As index falls the tone mellows from bright to nearly a
        // plain sine.
        float depth = velocity * (0.32f * index + 0.05f); // harder keys bark more
        float x = sin_turns(c + depth * sin_turns(c));
        x += 0.12f * velocity * tine * sin_turns(tp);
        float a = amp * release * (i < attack ? (float)i / (float)attack : 1.0f);
        if (at >= 0)
            bus[at] += x * a * velocity;
        c = wrap(c + dt);
        tp = wrap(tp + tine_dt);
        amp *= amp_rate;
        index *= index_rate;
        tine *= tine_rate;
    }
}

void play_pluck(Bus& bus, int start, int length, float note, float velocity, float brightness, uint32_t seed)
{
    constexpr int MAX_DELAY = 1200; // a 20 Hz string at 24 kHz
    // One line per thread, because tracks are rendered in parallel. Nothing carries over between
    // notes: the part in use is refilled on every call.
    static thread_local float line[MAX_DELAY];
    float period = (float)MUSIC_RATE / note_hz(note);
    int size = (int)(period - 0.7f); // the averaging adds half a sample, the all-pass the rest
    if (size < 4)
        size = 4;
    if (size > MAX_DELAY)
        size = MAX_DELAY;
    // What the line and the averaging leave over, for the all-pass to supply. A 440 has a period
    // of 54.55 samples: 53 in the line, 0.5 from averaging and 1.05 here. The 0.7 above keeps this
    // between 0.2 and 1.2 when size is not clamped.
    float frac = period - 0.5f - (float)size;
    float coef = (1.0f - frac) / (1.0f + frac);
    Noise n {seed * 2246822519u + 7u};
    float lp = 0.0f, mean = 0.0f;
    for (int i = 0; i < size; i++) {
        lp += (noise_next(n) - lp) * (0.15f + 0.8f * brightness);
        line[i] = lp;
        mean += lp;
    }
    // The averaging passes a constant offset untouched, so it would circle in the loop as long as
    // the note; it is removed first.
    mean /= (float)size;
    for (int i = 0; i < size; i++)
        line[i] -= mean;
    float ring = exp_fast(-period / (2.2f * (float)MUSIC_RATE)); // per trip round the loop
    float muted = exp_fast(-period / (0.07f * (float)MUSIC_RATE));
    float last = 0.0f, ap_x = 0.0f, ap_y = 0.0f, level = 1.0f;
    int p = 0;
    // After the key is up, level needs about 13800 samples, or 0.58 s, to fall to 0.001, while the
    // stronger loop damping silences the string sooner.
    for (int i = 0; i < length || level > 0.001f; i++) {
        int at = start + i;
        if (at >= (int)bus.size())
            break;
        float out = line[p];
        float avg = 0.5f * (out + last);
        last = out;
        // A first-order all-pass: it delays by a fraction of a sample at equal gain, so it
        // corrects the tuning without dulling the string.
        float ap = coef * avg + ap_x - coef * ap_y;
        ap_x = avg;
        ap_y = ap;
        line[p] = ap * (i < length ? ring : muted);
        p = p + 1 == size ? 0 : p + 1;
        if (i >= length)
            level *= 0.9995f;
        if (at >= 0)
            bus[at] += out * velocity * level;
    }
}

void play_choir(Bus& bus, int start, int length, float note, float velocity, uint32_t seed)
{
    struct Vowel {
        float hz[3], level[3];
    };
    static constexpr Vowel OO = {{300.0f, 870.0f, 2240.0f}, {1.0f, 0.35f, 0.12f}};
    static constexpr Vowel OH = {{570.0f, 840.0f, 2410.0f}, {1.0f, 0.45f, 0.2f}};
    constexpr int VOICES = 4;
    float phase[VOICES], step[VOICES], drift[VOICES];
    Noise n {seed * 747796405u + 3u};
    for (int v = 0; v < VOICES; v++) {
        // The offsets are in semitones despite the name: -0.09, -0.03, 0.03 and 0.09.
        float cents = 0.12f * (float)(2 * v - VOICES + 1) / (float)VOICES; // no two singers quite agree
        step[v] = note_hz(note + cents) / (float)MUSIC_RATE;
        phase[v] = 0.5f + 0.5f * noise_next(n);
        drift[v] = 0.25f * (float)v;
    }
    Svf formant[3] = {};
    float level = 0.0f, rise = 1.0f / (0.09f * MUSIC_RATE), fall = fall_rate(0.18f);
    int glide = MUSIC_RATE / 6; // the w of whoa
    for (int i = 0;; i++) {
        int at = start + i;
        if (at >= (int)bus.size())
            break;
        if (i < length)
            level = level + rise > 1.0f ? 1.0f : level + rise;
        else if ((level *= fall) < 0.001f)
            break;
        float u = i < glide ? (float)i / (float)glide : 1.0f;
        if ((i & 15) == 0)
            for (int k = 0; k < 3; k++)
                svf_tune(formant[k], OO.hz[k] + (OH.hz[k] - OO.hz[k]) * u, 0.25f);
        float x = 0.0f;
        for (int v = 0; v < VOICES; v++) {
            float wob = 1.0f + 0.004f * sin_turns(drift[v]); // each singer's own slow vibrato
            float dt = step[v] * wob;
            x += 2.0f * phase[v] - 1.0f - blep(phase[v], dt);
            phase[v] = wrap(phase[v] + dt);
            drift[v] = wrap(drift[v] + (4.6f + 0.3f * (float)v) / (float)MUSIC_RATE);
        }
        float y = 0.0f;
        // Formant levels glide by the same u as their frequencies, so pitch of the mouth and
        // balance move together.
        for (int k = 0; k < 3; k++)
            y += svf_step(formant[k], x).band * (OO.level[k] + (OH.level[k] - OO.level[k]) * u);
        if (at >= 0)
            bus[at] += y * level * velocity * 0.04f;
    }
}

void play_kick(Bus& bus, int at, float velocity, const Kick& k)
{
    float sweep = fall_rate(k.sweep), decay = fall_rate(k.decay), click_rate = fall_rate(0.004f);
    float bend = 1.0f, amp = 1.0f, click = k.click, phase = 0.0f;
    float norm = 1.0f / soft_clip(1.0f + k.drive);
    // Seeded by position, so kicks at different places click differently and the caller's noise
    // stream is not touched.
    Noise n {(uint32_t)at * 747796405u + 1u};
    float lp = 0.0f;
    int length = (int)(k.decay * 7.0f * MUSIC_RATE);
    for (int i = 0; i < length; i++) {
        int s = at + i;
        if (s >= (int)bus.size())
            break;
        // bend falls from 1 to 0, carrying the pitch from start_hz to end_hz: 170 to 52 Hz with a
        // 0.03 s sweep is near 95 Hz after 0.03 s. The phase is accumulated, so the sweep stays
        // smooth.
        float hz = k.end_hz + (k.start_hz - k.end_hz) * bend;
        float x = sin_turns(phase) * amp;
        lp += (noise_next(n) - lp) * 0.5f;
        x += lp * click;
        x = soft_clip(x * (1.0f + k.drive)) * norm;
        float a = i < 24 ? (float)i / 24.0f : 1.0f; // a millisecond of attack: no click from a jump
        if (s >= 0)
            bus[s] += x * a * velocity;
        phase = wrap(phase + hz / (float)MUSIC_RATE);
        bend *= sweep;
        amp *= decay;
        click *= click_rate;
    }
}

void play_snare(Bus& bus, int at, float velocity, const Snare& sn, Noise& n)
{
    float tone_rate = fall_rate(sn.tone_decay), noise_rate = fall_rate(sn.noise_decay);
    float tone = sn.tone, rattle = sn.rattle, p1 = 0.0f, p2 = 0.0f;
    Svf f {};
    svf_tune(f, sn.noise_hz, 1.1f);
    // The wires' decay alone sets the length; a body that rings longer is cut off here.
    int length = (int)(sn.noise_decay * 7.0f * MUSIC_RATE);
    for (int i = 0; i < length; i++) {
        int s = at + i;
        if (s >= (int)bus.size())
            break;
        SvfOut o = svf_step(f, noise_next(n));
        float x = tone * (sin_turns(p1) + 0.5f * sin_turns(p2)) + rattle * (o.high + 0.6f * o.band);
        if (s >= 0)
            bus[s] += x * velocity;
        p1 = wrap(p1 + sn.tone_hz / (float)MUSIC_RATE);
        p2 = wrap(p2 + 1.47f * sn.tone_hz / (float)MUSIC_RATE);
        tone *= tone_rate;
        rattle *= noise_rate;
    }
}

void play_metal(Bus& bus, int at, float velocity, float decay, float hz, Noise& n)
{
    float rate = fall_rate(decay), amp = 1.0f;
    Svf a {}, b {};
    svf_tune(a, hz, 1.3f);
    svf_tune(b, hz, 1.3f);
    int length = (int)(decay * 7.0f * MUSIC_RATE);
    for (int i = 0; i < length; i++) {
        int s = at + i;
        if (s >= (int)bus.size())
            break;
        // Two high-passes in series double the steepness, which keeps the low end of the noise
        // out; each needs its own state.
        float x = svf_step(b, svf_step(a, noise_next(n)).high).high;
        float attack = i < 12 ? (float)i / 12.0f : 1.0f;
        if (s >= 0)
            bus[s] += x * amp * attack * velocity;
        amp *= rate;
    }
}

void play_clap(Bus& bus, int at, float velocity, Noise& n)
{

    float burst_rate = fall_rate(0.004f), tail_rate = fall_rate(0.09f);
    Svf f {};
    svf_tune(f, 1150.0f, 0.7f);
    float burst = 0.0f, tail = 0.0f;
    // 218 samples, about 9 ms. A burst has dropped to roughly a tenth when the next hand lands,
    // which keeps the three apart.
    int gap = MUSIC_RATE / 110;
    int length = MUSIC_RATE / 2;
    for (int i = 0; i < length; i++) {
        int s = at + i;
        if (s >= (int)bus.size())
            break;
        // three hands a few milliseconds apart, then the room
        if (i % gap == 0 && i < 3 * gap)
            burst = 1.0f;
        if (i == 3 * gap) {
            burst = 0.0f;
            tail = 1.0f;
        }
        float x = svf_step(f, noise_next(n)).band;
        if (s >= 0)
            bus[s] += x * (burst + 0.8f * tail) * velocity;
        burst *= burst_rate;
        tail *= tail_rate;
    }
}

void play_swish(Bus& bus, int at, float velocity, float attack, float decay, float hz, Noise& n)
{
    float rate = fall_rate(decay), amp = 1.0f;
    // At least 1, so the division by rise is defined even with no attack.
    int rise = (int)(attack * MUSIC_RATE) + 1;
    Svf f {};
    svf_tune(f, hz, 1.2f);
    int length = rise + (int)(decay * 7.0f * MUSIC_RATE);
    for (int i = 0; i < length; i++) {
        int s = at + i;
        if (s >= (int)bus.size())
            break;
        float x = svf_step(f, noise_next(n)).band;
        float a = i < rise ? (float)i / (float)rise : amp;
        // amp waits at 1 until the rise is over, so the two halves of the swell meet at full
        // level.
        if (i >= rise)
            amp *= rate;
        if (s >= 0)
            bus[s] += x * a * velocity;
    }
}

} // namespace music
