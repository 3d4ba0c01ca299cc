// music/: Quelvarin.fm, the radio's three tracks as unsigned 8-bit samples, composed in code
// (rope.cpp, tracking.cpp, home.cpp), synthesised, mastered and written by radio.cpp.
// The radio's synthesiser, effects and score helpers, shared by the three compositions.
// Only + - * / and sqrt of single floats with our own sine and exponential: the same bytes on every machine.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

namespace music {

inline constexpr int MUSIC_RATE = 24000; // samples per second of the radio file
inline constexpr float TWO_PI = 6.2831853f;
using Bus = std::vector<float>; // one mono signal of a track, added into by the voices

// ---- arithmetic (synth.cpp)
float exp2_fast(float x);       // 2^x
float exp_fast(float x);        // e^x
float soft_clip(float x);       // smooth saturation into (-1, 1)
float note_hz(float note);      // note number to Hz, 69 = A 440
float fall_rate(float seconds); // per-sample factor that falls to 1/e after that many seconds

struct Noise {
    uint32_t state;
};

// Trapezoidal state-variable filter; damping 2 is gentle, 0.1 rings.
struct Svf {
    float s1, s2;        // the two integrators
    float a1, a2, a3, k; // coefficients of the last tuning
};
struct SvfOut {
    float low, band, high;
};
void svf_tune(Svf& f, float hz, float damping); // cutoff clamped below Nyquist; keeps the state

// The three hot little functions of every voice, inline.
// Sine of t whole turns: Taylor series to x^9 over a quarter turn, under 4e-6 of error.
inline float sin_turns(float t)
{
    t -= floorf(t + 0.5f); // into [-0.5, 0.5)
    if (t > 0.25f)
        t = 0.5f - t;
    else if (t < -0.25f)
        t = -0.5f - t;
    float x = t * TWO_PI;
    float x2 = x * x;
    return x * (1.0f + x2 * (-0.16666667f + x2 * (0.0083333333f + x2 * (-0.0001984127f + x2 * 2.7557319e-6f))));
}

// White noise in [-1, 1) from a linear congruential generator.
inline float noise_next(Noise& n)
{
    n.state = n.state * 1664525u + 1013904223u;
    return (float)(n.state >> 8) * (1.0f / 8388608.0f) - 1.0f;
}

// One sample through the filter, with all three outputs.
inline SvfOut svf_step(Svf& f, float x)
{
    float v3 = x - f.s2;
    float v1 = f.a1 * f.s1 + f.a2 * v3;
    float v2 = f.s2 + f.a2 * f.s1 + f.a3 * v3;
    f.s1 = 2.0f * v1 - f.s1;
    f.s2 = 2.0f * v2 - f.s2;
    return {v2, v1, x - f.k * v1 - v2};
}

// ---- voices (synth.cpp)
// A subtractive voice: oscillators per note, one filter and one drive for the whole chord.
struct Patch {
    float saw = 0, square = 0, sine = 0, noise = 0, sub = 0;             // levels; sub is a square an octave down
    int unison = 1;                                                      // detuned copies of each oscillator
    float detune = 0;                                                    // spread of the copies, semitones
    float pulse = 0.5f;                                                  // square's duty
    float cutoff = 8000, env_cutoff = 0, key_track = 0;                  // Hz, Hz added by the envelope, x note Hz
    float damping = 1.4f, filter_decay = 0.2f;                           // filter damping, envelope fall in s
    float attack = 0.005f, decay = 0.3f, sustain = 0.7f, release = 0.1f; // amplitude, s and level
    float drive = 0;                                                     // 0 clean, 4 crunchy, 20 fuzz
    float vibrato = 0, vibrato_rate = 5, vibrato_delay = 0.3f;           // semitones, Hz, s before it fades in
    float gain = 1;
};
void play_chord(
    Bus& bus, const Patch& p, int start, int length, const float* notes, int count, float velocity, uint32_t seed);
void play_note(Bus& bus, const Patch& p, int start, int length, float note, float velocity, uint32_t seed);
// Two-operator FM electric piano with a bell-like tine at the attack.
void play_epiano(Bus& bus, int start, int length, float note, float velocity);
// Plucked string (a noise burst in a tuned, damped delay loop); brightness 0..1.
void play_pluck(Bus& bus, int start, int length, float note, float velocity, float brightness, uint32_t seed);

// A gang of voices singing "whoa": detuned saws through the mouth's three formants, gliding from oo to oh.
void play_choir(Bus& bus, int start, int length, float note, float velocity, uint32_t seed);

struct Kick {
    float start_hz, end_hz, sweep, decay, click, drive; // pitch falls over sweep s, amplitude over decay s
};
struct Snare {
    float tone_hz, tone_decay, noise_hz, noise_decay, tone, rattle; // body, then the wires' noise band
};
void play_kick(Bus& bus, int at, float velocity, const Kick& k);
void play_snare(Bus& bus, int at, float velocity, const Snare& s, Noise& n);
// Noise through a high-pass: closed hat (short), open hat, crash (long, lower).
void play_metal(Bus& bus, int at, float velocity, float decay, float hz, Noise& n);
void play_clap(Bus& bus, int at, float velocity, Noise& n);
// A soft brush or shaker swish: band noise with a slow attack.
void play_swish(Bus& bus, int at, float velocity, float attack, float decay, float hz, Noise& n);

// ---- effects (effects.cpp)
void mix_into(Bus& to, const Bus& from, float gain);
// One instrument's bus in the final mix: its level, and the share of it sent on into the room.
struct Stem {
    const Bus* bus;
    float level, send;
};
// Sums the stems into out (sized to the first stem) and adds the room's reverb of their sends.
void mix_down(Bus& out, const Stem* stems, int count, float room_size, float damp, float wet);
void add_reverb(const Bus& send, Bus& out, float size, float damp, float gain);
void chorus(Bus& b, float depth_ms, float rate_hz, float mix);
void echo(Bus& b, int delay, float feedback, float mix, float tone_hz);
void lowpass(Bus& b, float hz);
void highpass(Bus& b, float hz);
void saturate(Bus& b, float drive);
// Sidechain pump: dips the bus after each beat, as if ducked by a kick.
void pump(Bus& b, int first, int period, float depth, float recover_s);
// Glitches applied to a range [from, to) of samples.
void stutter(Bus& b, int from, int to, int slice);
void crush(Bus& b, int from, int to, int hold, float steps);
void tape_stop(Bus& b, int from, int to);
void tape_start(Bus& b, int from, int to); // the motor catches up, a little sharp, and lands in time
void wobble(Bus& b, int from, int to, float depth_ms, float rate_hz);

// ---- score (score.cpp)
struct Clock {
    float bpm;
    float swing;         // 0 straight; 0.2 delays the off-beat sixteenths by a fifth of a sixteenth
    float slow_from = 0; // beat where a ritardando starts (with slow_by above 0)
    float slow_by = 0;   // the beat grows longer by this fraction with every beat after slow_from
};
int at_beat(const Clock& c, float beat);    // sample index of a beat (quarter notes from the start)
int beat_span(const Clock& c, float beats); // samples in a number of beats, without swing
struct Note {
    float beat, beats, note, velocity;
};
// Parses "E4:4 G4+B4:2 _:2 A4:4! | C5:16?" (pitch, or _ for a rest, then length in sixteenths;
// ! accents, ? softens; bars may be marked with |) from beat on, appends the notes and moves beat past
// them. False at a typo, where it stops.
bool parse_line(const char* text, float& beat, std::vector<Note>& out);
// Repeats a line to fill the beats from..to, dropping what would start after to; false at a typo.
bool fill_line(const char* text, float from, float to, std::vector<Note>& out);
// Bars in a song's table of sections (records with a `bars` field).
template <typename Section, int N> constexpr int song_bars(const Section (&song)[N])
{
    int bars = 0;
    for (const Section& s : song)
        bars += s.bars;
    return bars;
}
// One bar of 16 steps: x accent, o normal, g ghost, . rest; returns the step's velocity or 0.
float step_velocity(const char* pattern, int step);
float chord_root(const char* name); // "E", "F#", "Bb" as a note number of octave 2

// ---- the compositions (one file each); each returns the dry float mix, peak around 1
void compose_cut_the_rope(Bus& out);
void compose_tracking_error(Bus& out);
void compose_long_way_home(Bus& out);
// Levels a mix to a loudness (RMS as the game will play it), limits its peaks, undoes the game's
// signed-square playback in advance and writes unsigned 8-bit with dither (master.cpp).
void master_track(const Bus& mix, float loudness, std::vector<uint8_t>& bytes, uint32_t seed);

} // namespace music
