// LONG WAY HOME: a warm, mellow closer in D major at 78 beats a minute with a light swing.
// Electric piano and a picked guitar carry the chords, a round bass and brushed drums sit under a
// soft whistle-like tune; intro, two verses with a lift between, a guitar bridge, the lift, the last verse,
// and the piano's last chord left ringing.
#include "music.h"

namespace music::home {

// the last four bars slow down by a third, as the band brings it home
constexpr Clock CLOCK = {78.0f, 0.12f, 4.0f * 52.0f, 0.02f};

constexpr Patch BASS = {.saw = 0.25f, .sine = 1.0f, .cutoff = 500.0f, .env_cutoff = 600.0f, .damping = 1.4f,
    .filter_decay = 0.15f, .attack = 0.008f, .decay = 0.7f, .sustain = 0.45f, .release = 0.12f, .gain = 0.55f};
constexpr Patch WHISTLE = {.saw = 0.15f, .sine = 1.0f, .noise = 0.025f, .cutoff = 2200.0f, .env_cutoff = 800.0f,
    .damping = 1.3f, .filter_decay = 0.3f, .attack = 0.07f, .decay = 0.6f, .sustain = 0.8f, .release = 0.3f,
    .vibrato = 0.22f, .vibrato_rate = 4.8f, .vibrato_delay = 0.35f, .gain = 0.26f};
constexpr Patch PAD = {.saw = 1.0f, .unison = 3, .detune = 0.1f, .cutoff = 700.0f, .env_cutoff = 200.0f,
    .damping = 1.4f, .filter_decay = 2.0f, .attack = 1.3f, .decay = 2.0f, .sustain = 0.85f, .release = 2.0f,
    .gain = 0.07f};
constexpr Kick KICK = {110.0f, 48.0f, 0.04f, 0.22f, 0.05f, 0.4f};
constexpr Snare RIM = {420.0f, 0.03f, 2600.0f, 0.07f, 0.4f, 0.35f};

struct Chord {
    float bass;
    float voicing[4];
};
enum ChordId { DMAJ9, BM9, GMAJ9, ASUS, A7, EM9, FSM7, FS7, CHORDS };
constexpr Chord CHORD[CHORDS] = {
    {38, {54, 57, 61, 64}}, // DMAJ9
    {35, {50, 54, 57, 61}}, // BM9
    {43, {54, 57, 59, 62}}, // GMAJ9
    {33, {55, 57, 62, 64}}, // ASUS
    {33, {55, 57, 61, 64}}, // A7
    {40, {55, 59, 62, 66}}, // EM9
    {42, {52, 57, 61, 64}}, // FSM7
    {42, {52, 58, 61, 66}}, // FS7
};

// Two chords per bar (half a bar each); the same id twice holds it for the bar.
constexpr ChordId VERSE_CHORDS[16]
    = {DMAJ9, DMAJ9, BM9, BM9, GMAJ9, GMAJ9, ASUS, A7, DMAJ9, DMAJ9, BM9, BM9, GMAJ9, GMAJ9, ASUS, A7};
constexpr ChordId LIFT_CHORDS[16]
    = {EM9, EM9, FSM7, FSM7, GMAJ9, GMAJ9, A7, A7, BM9, BM9, FSM7, FSM7, GMAJ9, GMAJ9, ASUS, A7};
constexpr ChordId BRIDGE_CHORDS[16]
    = {GMAJ9, GMAJ9, FSM7, FSM7, EM9, EM9, DMAJ9, DMAJ9, GMAJ9, GMAJ9, FS7, FS7, BM9, BM9, ASUS, A7};

constexpr const char* VERSE_TUNE = "F#5:6 E5:2 D5:4 A4:4 | B4:6 A4:2 F#4:8 | G4:4 A4:4 B4:4 D5:4 | E5:12 _:4 | "
                                   "F#5:6 E5:2 D5:4 A4:4 | B4:6 D5:2 E5:8 | D5:4 B4:4 A4:4 F#4:4 | A4:12 _:4";
constexpr const char* LIFT_TUNE = "G4:4 B4:4 D5:6 E5:2 | C#5:8 A4:8 | B4:4 D5:4 F#5:6 E5:2 | E5:12 _:4 | "
                                  "F#5:4 E5:4 D5:6 C#5:2 | C#5:8 A4:8 | B4:4 C#5:4 D5:4 F#5:4 | E5:16";
constexpr const char* BRIDGE_TUNE = "B4:8 D5:8 | C#5:8 A4:8 | G4:8 B4:8 | A4:16 | B4:4 D5:4 G5:8 | "
                                    "F#5:8 E5:4 C#5:4 | D5:12 B4:4 | A4:16";

enum Part { PART_INTRO, PART_VERSE, PART_LIFT, PART_BRIDGE, PART_OUTRO, PART_LAST };
struct Section {
    Part part;
    int bars;
    const ChordId* chords;
    const char* tune;
    float drums;          // drum level, 0 for none
    bool doubled = false; // the guitar plays the tune an octave under, the last time round
};
constexpr Section SONG[] = {
    {PART_INTRO, 4, VERSE_CHORDS, nullptr, 0.0f},           // piano and guitar alone
    {PART_VERSE, 8, VERSE_CHORDS, VERSE_TUNE, 0.7f},        // verse 1
    {PART_LIFT, 8, LIFT_CHORDS, LIFT_TUNE, 0.85f},          // lift
    {PART_VERSE, 8, VERSE_CHORDS, VERSE_TUNE, 0.9f},        // verse 2
    {PART_BRIDGE, 8, BRIDGE_CHORDS, BRIDGE_TUNE, 0.6f},     // the guitar takes the tune
    {PART_LIFT, 8, LIFT_CHORDS, LIFT_TUNE, 0.9f},           // lift
    {PART_VERSE, 8, VERSE_CHORDS, VERSE_TUNE, 0.85f, true}, // last verse
    {PART_OUTRO, 4, VERSE_CHORDS, nullptr, 0.4f},           // winding down
    {PART_LAST, 2, VERSE_CHORDS, nullptr, 0.0f},            // the last chord rings
};
constexpr int SONG_BARS = song_bars(SONG);

struct Players {
    Bus piano, guitar, bass, drums, tune, pad;
    Noise noise;
    uint32_t seed;
};

void piano_hit(Players& p, float beat, float beats, const Chord& c, float velocity)
{
    for (int k = 0; k < 4; k++) // a few milliseconds between fingers: a hand, not a machine
        play_epiano(p.piano, at_beat(CLOCK, beat) + 50 * k, beat_span(CLOCK, beats), c.voicing[k],
            velocity * (k == 3 ? 1.0f : 0.85f));
}

void guitar_arp(Players& p, float beat, const Chord& c, float velocity)
{
    static constexpr int ORDER[4] = {0, 2, 1, 3};
    for (int e = 0; e < 4; e++) {
        int k = ORDER[e];
        float note = c.voicing[k] + 12.0f;
        play_pluck(p.guitar, at_beat(CLOCK, beat + 0.5f * (float)e), beat_span(CLOCK, 1.2f), note,
            velocity * (e == 0 ? 1.0f : 0.8f), 0.3f, p.seed++);
    }
}

void drum_bar(Players& p, float beat, float level, int bar)
{
    const char* kick = bar % 2 ? "x.....x...x....." : "x.........x.....";
    for (int s = 0; s < 16; s++) {
        float t = beat + 0.25f * (float)s;
        float human = 0.9f + 0.1f * noise_next(p.noise);
        if (float v = step_velocity(kick, s))
            play_kick(p.drums, at_beat(CLOCK, t), v * level * 0.9f, KICK);
        if (s == 4 || s == 12) {
            play_swish(p.drums, at_beat(CLOCK, t) - 200, level * 0.5f * human, 0.01f, 0.12f, 3500.0f, p.noise);
            play_snare(p.drums, at_beat(CLOCK, t), level * 0.3f * human, RIM, p.noise);
        }
        if (float v = step_velocity("ogxgogxgogxgogxg", s)) // shaker in swung sixteenths
            play_swish(p.drums, at_beat(CLOCK, t), v * level * 0.7f * human, 0.01f, 0.04f, 5500.0f, p.noise);
    }
}

} // namespace music::home

namespace music {

void compose_long_way_home(Bus& out)
{
    using namespace home;
    int length = at_beat(CLOCK, 4.0f * SONG_BARS) + 2 * MUSIC_RATE;
    Players p {};
    p.noise = {0x40AE7u};
    p.seed = 5000;
    for (Bus* bus : {&p.piano, &p.guitar, &p.bass, &p.drums, &p.tune, &p.pad})
        bus->assign(length, 0.0f);
    std::vector<Note> tune;
    float beat = 0.0f;
    for (const Section& sec : SONG) {
        for (int bar = 0; bar < sec.bars; bar++) {
            float b = beat + 4.0f * (float)bar;
            const Chord& first = CHORD[sec.chords[(2 * bar) % 16]];
            const Chord& second = CHORD[sec.chords[(2 * bar + 1) % 16]];
            if (sec.part == PART_LAST) {
                if (bar == 0) {
                    piano_hit(p, b, 7.0f, CHORD[DMAJ9], 0.8f);
                    play_note(
                        p.bass, BASS, at_beat(CLOCK, b), beat_span(CLOCK, 7.0f), CHORD[DMAJ9].bass, 0.8f, p.seed++);
                    play_pluck(p.guitar, at_beat(CLOCK, b + 0.5f), beat_span(CLOCK, 7.0f), 74.0f, 0.6f, 0.5f, p.seed++);
                }
                continue;
            }
            float hush = sec.part == PART_OUTRO ? 1.0f - 0.15f * (float)bar : 1.0f;
            piano_hit(p, b, 1.4f, first, 0.75f * hush);
            piano_hit(p, b + 1.5f, 0.9f, first, 0.5f * hush);
            piano_hit(p, b + 2.5f, 1.4f, second, 0.6f * hush);
            if (sec.part != PART_BRIDGE) {
                guitar_arp(p, b, first, 0.35f * hush);
                guitar_arp(p, b + 2.0f, second, 0.3f * hush);
            }
            if (sec.part != PART_INTRO) {
                play_note(p.bass, BASS, at_beat(CLOCK, b), beat_span(CLOCK, 1.4f), first.bass, 0.9f * hush, p.seed++);
                play_note(p.bass, BASS, at_beat(CLOCK, b + 1.5f), beat_span(CLOCK, 0.9f), first.bass + 7.0f,
                    0.6f * hush, p.seed++);
                play_note(p.bass, BASS, at_beat(CLOCK, b + 2.5f), beat_span(CLOCK, 1.4f), second.bass, 0.75f * hush,
                    p.seed++);
            }
            if (sec.part == PART_LIFT || sec.part == PART_BRIDGE || sec.part == PART_OUTRO) {
                if (bar % 2 == 0) {
                    float pad[4];
                    for (int k = 0; k < 4; k++)
                        pad[k] = first.voicing[k] - 12.0f * (float)(k == 0);
                    play_chord(p.pad, PAD, at_beat(CLOCK, b), beat_span(CLOCK, 7.6f), pad, 4, hush, p.seed++);
                }
            }
            if (sec.drums > 0.0f)
                drum_bar(p, b, sec.drums * hush, bar);
        }
        if (sec.tune)
            fill_line(sec.tune, beat, beat + 4.0f * (float)sec.bars, tune);
        for (const Note& n : tune) {
            if (sec.part == PART_BRIDGE)
                play_pluck(p.guitar, at_beat(CLOCK, n.beat), beat_span(CLOCK, n.beats), n.note, 0.7f * n.velocity, 0.5f,
                    p.seed++);
            else
                play_note(p.tune, WHISTLE, at_beat(CLOCK, n.beat), beat_span(CLOCK, n.beats * 0.9f), n.note, n.velocity,
                    p.seed++);
            if (sec.doubled)
                play_pluck(p.guitar, at_beat(CLOCK, n.beat), beat_span(CLOCK, n.beats), n.note - 12.0f,
                    0.45f * n.velocity, 0.45f, p.seed++);
        }
        tune.clear();
        beat += 4.0f * (float)sec.bars;
    }
    chorus(p.piano, 2.0f, 0.35f, 0.5f);
    chorus(p.pad, 3.0f, 0.25f, 0.7f);
    lowpass(p.drums, 6000.0f);
    lowpass(p.guitar, 4500.0f); // nylon strings, not steel
    const Stem stems[] = {
        {&p.piano, 0.35f, 0.5f}, // electric piano
        {&p.guitar, 2.2f, 0.4f}, // picked guitar
        {&p.bass, 0.7f, 0.0f},   // bass
        {&p.drums, 0.45f, 0.3f}, // brushes
        {&p.tune, 2.0f, 0.5f},   // the whistled tune
        {&p.pad, 1.5f, 0.5f},    // pad
    };
    mix_down(out, stems, 6, 0.85f, 0.5f, 0.6f);
}

} // namespace music
