// TRACKING ERROR: a glitchy electronic groove in F minor at 126 beats a minute. Four-on-the-floor kick,
// an acid bass, a pluck arpeggio through an echo, pads and a square lead; the mix stutters, crushes,
// wobbles like a chewed tape and finally winds down as the tape stops.
#include "music.h"

namespace music::tracking {

constexpr Clock CLOCK = {126.0f, 0.08f};

constexpr Kick KICK = {230.0f, 46.0f, 0.04f, 0.26f, 0.5f, 2.5f};
constexpr Patch ACID = {.saw = 1.0f, .cutoff = 220.0f, .env_cutoff = 2400.0f, .damping = 0.3f,
    .filter_decay = 0.11f, .attack = 0.002f, .decay = 0.18f, .sustain = 0.7f, .release = 0.03f, .drive = 2.0f,
    .gain = 0.32f};
// arp_bar works on a copy of this patch and replaces cutoff and env_cutoff there, so editing those
// two values here does not change the arpeggio.
constexpr Patch PLUCK = {.saw = 0.4f, .square = 0.6f, .pulse = 0.3f, .cutoff = 600.0f, .env_cutoff = 3200.0f,
    .damping = 0.9f, .filter_decay = 0.08f, .attack = 0.001f, .decay = 0.14f, .sustain = 0.0f, .release = 0.06f,
    .gain = 0.2f};
constexpr Patch PAD = {.saw = 1.0f, .unison = 4, .detune = 0.14f, .cutoff = 1000.0f, .env_cutoff = 500.0f,
    .damping = 1.3f, .filter_decay = 1.5f, .attack = 0.7f, .decay = 1.0f, .sustain = 0.85f, .release = 1.2f,
    .gain = 0.09f};
constexpr Patch LEAD = {.square = 0.8f, .sine = 0.5f, .unison = 2, .detune = 0.06f, .pulse = 0.25f,
    .cutoff = 2600.0f, .env_cutoff = 2000.0f, .damping = 1.0f, .filter_decay = 0.2f, .attack = 0.006f,
    .decay = 0.3f, .sustain = 0.75f, .release = 0.15f, .vibrato = 0.2f, .vibrato_rate = 6.0f,
    .vibrato_delay = 0.25f, .gain = 0.17f};
constexpr Patch BELL = {.square = 0.3f, .sine = 1.0f, .pulse = 0.2f, .cutoff = 5000.0f, .attack = 0.001f,
    .decay = 0.18f, .sustain = 0.1f, .release = 0.15f, .gain = 0.25f};
constexpr Patch BLIP = {.sine = 1.0f, .cutoff = 9000.0f, .attack = 0.001f, .decay = 0.03f, .sustain = 0.0f,
    .release = 0.02f, .gain = 0.1f};

struct Chord {
    float root;       // bass note, octave 2
    float voicing[4]; // pad notes
};
// One chord per bar, picked with bar % 8, so the loop restarts at F minor in each section. A
// four-bar section reaches only the first four entries.
constexpr Chord LOOP[8] = {
    {41, {53, 56, 60, 63}}, // Fm7
    {41, {53, 56, 60, 63}}, // Fm7
    {37, {49, 53, 56, 60}}, // Dbmaj7
    {37, {49, 53, 56, 60}}, // Dbmaj7
    {44, {56, 60, 63, 67}}, // Abmaj7
    {44, {56, 60, 63, 67}}, // Abmaj7
    {39, {51, 55, 58, 61}}, // Eb7
    {36, {48, 52, 55, 58}}, // C7
};

// Lies far outside the offsets 0 to 15 used in the patterns, so it cannot collide with a real
// note.
constexpr int REST = -99;
// Semitones above the root of the bar's chord, one entry per sixteenth. Over root 41, the 12 in
// the third slot sounds note 53.
constexpr int BASS_A[16] = {0, REST, 12, 0, REST, 0, 3, REST, 0, 12, REST, 7, 0, REST, 10, 12};
constexpr int BASS_B[16] = {0, 0, 12, REST, 0, 15, 12, 0, REST, 7, 10, REST, 0, 12, 3, 5};
constexpr const char* BASS_ACCENT = "x..o..x...x..o..";
// Each value packs two things: the low two bits pick a voicing note and the rest counts octaves.
// The values 4 and 5 are therefore the lowest two chord notes an octave up.
constexpr int ARP_ORDER[16] = {0, 1, 2, 3, 4, 3, 2, 1, 0, 2, 4, 5, 4, 2, 1, 3};

// The lengths in each bar add up to 16 sixteenths, and the eight bars line up with LOOP. Keep both
// true when editing, or the melody slides against the chords.
constexpr const char* TUNE = "C5:3 Ab4:3 F4:2 Eb5:4 C5:4 | Bb4:6 Ab4:2 F4:8 | Ab4:3 C5:3 Eb5:2 F5:4 Eb5:4 | "
                             "G5:8 F5:4 Eb5:4 | C5:3 Ab4:3 F4:2 Eb5:4 C5:4 | Bb4:6 C5:2 Db5:8 | "
                             "C5:3 Bb4:3 Ab4:2 G4:4 Ab4:4 | G4:8 E4:8";

// The answer to the tune: short bell notes in the gaps of every other bar, into the echo.
constexpr const char* ANSWER
    = "_:8 C6:2 Ab5:2 F5:4 | _:16 | _:8 Eb6:2 C6:2 Ab5:4 | _:16 | _:8 C6:2 Ab5:2 F5:4 | _:16 | "
      "_:8 G5:2 Bb5:2 C6:4 | _:16";

// These only identify a kind of section. The playing order comes from SONG, where PART_GLITCH
// appears twice.
enum Part { PART_INTRO, PART_GROOVE_A, PART_GLITCH, PART_GROOVE_B, PART_BREAK, PART_DROP, PART_GROOVE_C, PART_OUTRO };
struct Section {
    Part part;
    int bars;
};
// Lengths are in bars and sum to 88. Some are tied to code below: the riser assumes an 8-bar
// break, the outro fade divides by 8, and the glitch effects reach into a fourth bar.
constexpr Section SONG[] = {
    {PART_INTRO, 8},     // kick, hats and the arpeggio opening up
    {PART_GROOVE_A, 16}, // acid bass and claps
    {PART_GLITCH, 4},    // the tape chews
    {PART_GROOVE_B, 16}, // pads in
    {PART_BREAK, 8},     // no kick, a riser
    {PART_DROP, 16},     // everything and the tune
    {PART_GROOVE_C, 8},  // the whole mix wobbling
    {PART_GLITCH, 4},    // chewed again
    {PART_OUTRO, 8},     // thinning out; the tape stops
};
constexpr int SONG_BARS = song_bars(SONG);

// Shared state for one render. Notes take successive values of seed, and the blips and the riser
// draw from the same noise, so adding or reordering calls also changes the random detail of what
// follows.
struct Rig {
    Bus drums, bass, arp, pad, lead, fx;
    Noise noise;
    uint32_t seed;
};

void drums(Rig& r, float beat, const char* kick, const char* clap, const char* hat, const char* open, float level)
{
    for (int s = 0; s < 16; s++) {
        float t = beat + 0.25f * (float)s;
        // A step with velocity zero makes the condition false and plays nothing. The other three
        // voices work the same way, and each has its own factor to balance it against the kick.
        if (float v = step_velocity(kick, s))
            play_kick(r.drums, at_beat(CLOCK, t), v * level, KICK);
        if (float v = step_velocity(clap, s))
            play_clap(r.drums, at_beat(CLOCK, t), v * level * 0.5f, r.noise);
        if (float v = step_velocity(hat, s))
            play_metal(r.drums, at_beat(CLOCK, t), v * level * 0.22f, 0.025f, 8500.0f, r.noise);
        if (float v = step_velocity(open, s))
            play_metal(r.drums, at_beat(CLOCK, t), v * level * 0.2f, 0.14f, 7000.0f, r.noise);
    }
}

void bass_bar(Rig& r, float beat, float root, const int* pattern, float level)
{
    for (int s = 0; s < 16; s++) {
        if (pattern[s] == REST)
            continue;
        // Steps without an accent still sound, at 0.6 of the level. Accented ones start from 0.8,
        // so even a weak accent stands out.
        float accent = step_velocity(BASS_ACCENT, s);
        float v = level * (accent > 0.0f ? 0.8f + 0.2f * accent : 0.6f);
        // The note is held for 0.2 of a beat while steps are 0.25 apart, so it is let go before
        // the next one starts.
        play_note(r.bass, ACID, at_beat(CLOCK, beat + 0.25f * (float)s), beat_span(CLOCK, 0.2f),
            root + (float)pattern[s], v, r.seed++);
    }
}

void arp_bar(Rig& r, float beat, const Chord& c, float brightness)
{
    Patch p = PLUCK;
    // Brightness opens the filter and its envelope together. In the intro it climbs from 0.15 to
    // 0.71, which moves the cutoff from 630 to 1862.
    p.cutoff = 300.0f + 2200.0f * brightness;
    p.env_cutoff = 1200.0f + 3000.0f * brightness;
    for (int s = 0; s < 16; s++) {
        int k = ARP_ORDER[s];
        // For k = 5 over Fm7 this takes voicing[1] = 56, adds 12 for the octave in k and 12 for
        // the fixed lift, and gives 80.
        float note = c.voicing[k & 3] + 12.0f * (float)(k >> 2) + 12.0f;
        float v = s % 4 == 0 ? 0.9f : 0.65f;
        play_note(r.arp, p, at_beat(CLOCK, beat + 0.25f * (float)s), beat_span(CLOCK, 0.2f), note, v, r.seed++);
    }
}

// Little data chirps: short high sine blips at pseudo-random steps.
void blips(Rig& r, float beat, int count)
{
    for (int i = 0; i < count; i++) {
        // Noise from -1 to 1 is mapped to steps 0 to 15. The mask folds a draw of exactly 1, which
        // would give 16, back to step 0. Two chirps may land on the same step.
        int step = (int)((noise_next(r.noise) * 0.5f + 0.5f) * 16.0f) & 15;
        // Picks a multiple of three semitones above 84: 84, 87, 90, 93 or 96.
        float note = 84.0f + (float)(((int)((noise_next(r.noise) * 0.5f + 0.5f) * 5.0f)) * 3);
        play_note(
            r.fx, BLIP, at_beat(CLOCK, beat + 0.25f * (float)step), beat_span(CLOCK, 0.08f), note, 0.6f, r.seed++);
    }
}

void riser(Rig& r, float beat, float beats)
{
    int from = at_beat(CLOCK, beat), length = beat_span(CLOCK, beats);
    Svf f {};
    // The second test stops at the end of the bus, so a riser that runs past it is cut short.
    // Nothing guards the lower end, so beat must not be negative.
    for (int i = 0; i < length && from + i < (int)r.fx.size(); i++) {
        float u = (float)i / (float)length;
        // The filter is retuned once every 16 samples, and first at i = 0, before any sample
        // passes through it. Squaring u keeps the sweep low for longer: halfway through it is at
        // 2050 of a final 7300.
        if (i % 16 == 0)
            svf_tune(f, 300.0f + 7000.0f * u * u, 0.6f);
        float x = svf_step(f, noise_next(r.noise)).band;
        // Adds to the bus rather than overwriting it, so chirps already there survive. The factor
        // u brings the noise up from silence.
        r.fx[from + i] += x * 0.2f * u;
    }
}

} // namespace music::tracking

namespace music {

// Works in three stages whose order matters: notes are written to the six buses section by
// section, the buses get their own effects and are mixed into out, and then the tape effects alter
// that mix in place.
void compose_tracking_error(Bus& out)
{
    using namespace tracking;
    // The song is 352 beats long. The extra room lets late notes and echoes ring without running
    // off the buses, and the outro trims it away at the end.
    int length = at_beat(CLOCK, 4.0f * SONG_BARS) + 3 * MUSIC_RATE;
    Rig r {};
    // Fixed starting values, so the random detail does not depend on when the render is run.
    r.noise = {0xDA7A5EEDu};
    r.seed = 1000;
    for (Bus* bus : {&r.drums, &r.bass, &r.arp, &r.pad, &r.lead, &r.fx})
        bus->assign(length, 0.0f);
    std::vector<Note> tune;
    // Section limits as sample positions, noted while composing because the tape effects need them
    // after the mix.
    struct Span {
        Part part;
        int from, to;
    };
    Span spans[sizeof(SONG) / sizeof(SONG[0])];
    float beat = 0.0f;
    int index = 0;
    for (const Section& sec : SONG) {
        spans[index++] = {sec.part, at_beat(CLOCK, beat), at_beat(CLOCK, beat + 4.0f * (float)sec.bars)};
        for (int bar = 0; bar < sec.bars; bar++) {
            float b = beat + 4.0f * (float)bar;
            const Chord& c = LOOP[bar % 8];
            bool phrase_end = bar % 8 == 7;
            switch (sec.part) {
            case PART_INTRO:
                drums(r, b, "x...x...x...x...", "................", "o.x.o.x.o.x.o.xx", "................", 1.0f);
                arp_bar(r, b, c, 0.15f + 0.08f * (float)bar);
                blips(r, b, 2);
                break;
            case PART_GROOVE_A:
                drums(r, b, "x...x...x...x...", "....x.......x...", "o.x.o.x.o.x.o.x.", "..x...x...x...x.", 1.0f);
                bass_bar(r, b, c.root, BASS_A, 1.0f);
                arp_bar(r, b, c, 0.6f);
                blips(r, b, 1);
                break;
            case PART_GLITCH:
                drums(r, b, "x...x...x...x.x.", "....x.......x...", "xxxxxxxxxxxxxxxx", "................", 0.9f);
                bass_bar(r, b, c.root, BASS_B, 1.0f);
                arp_bar(r, b, c, 0.9f);
                blips(r, b, 5);
                break;
            case PART_GROOVE_B:
            case PART_DROP:
            case PART_GROOVE_C:
                drums(r, b, "x...x...x...x...", "....x.......x..g", "o.x.o.x.o.x.o.x.", "..x...x...x...x.", 1.0f);
                bass_bar(r, b, c.root, bar % 4 == 3 ? BASS_B : BASS_A, 1.0f);
                arp_bar(r, b, c, sec.part == PART_GROOVE_C ? 0.4f : 0.8f);
                // One chord is held for 7.5 beats across two bars, so pads start only on even
                // bars.
                if (bar % 2 == 0)
                    play_chord(r.pad, PAD, at_beat(CLOCK, b), beat_span(CLOCK, 7.5f), c.voicing, 4, 0.9f, r.seed++);
                blips(r, b, phrase_end ? 4 : 1);
                break;
            case PART_BREAK:
                if (bar % 2 == 0)
                    play_chord(r.pad, PAD, at_beat(CLOCK, b), beat_span(CLOCK, 7.5f), c.voicing, 4, 1.0f, r.seed++);
                arp_bar(r, b, c, 0.3f + 0.08f * (float)bar);
                play_note(r.bass, ACID, at_beat(CLOCK, b), beat_span(CLOCK, 3.5f), c.root, 0.5f, r.seed++);
                // The last two bars bring in claps and hats without a kick, at level 0.4 and then
                // 0.7, to build toward the drop.
                if (bar >= 6)
                    drums(r, b, "................", "x...x...x.x.xxxx", "x.x.x.x.x.x.x.x.", "................",
                        0.4f + 0.3f * (float)(bar - 6));
                blips(r, b, 3);
                break;
            case PART_OUTRO: {
                // Falls from 1 in the first bar to 0.125 in the eighth. The drums follow only half
                // of it and end at about 0.56, while the bass drops out after six bars.
                float fade = 1.0f - (float)bar / 8.0f;
                drums(r, b, "x...x...x...x...", bar < 4 ? "....x.......x..." : "................", "o.x.o.x.o.x.o.x.",
                    "................", 0.5f + 0.5f * fade);
                if (bar < 6)
                    bass_bar(r, b, c.root, BASS_A, fade);
                arp_bar(r, b, c, 0.6f * fade);
                if (bar % 2 == 0)
                    play_chord(r.pad, PAD, at_beat(CLOCK, b), beat_span(CLOCK, 7.5f), c.voicing, 4, 0.9f, r.seed++);
                break;
            }
            }
            // Eight beats from the seventh bar fill the rest of the break, so the riser peaks just
            // where the drop begins.
            if (sec.part == PART_BREAK && bar == 6)
                riser(r, b, 8.0f);
            bool lands = sec.part == PART_GROOVE_A || sec.part == PART_GROOVE_B || sec.part == PART_DROP;
            if (lands && bar % 8 == 0) // a cymbal marks where each new part lands
                play_metal(r.drums, at_beat(CLOCK, b), bar == 0 ? 0.5f : 0.3f, 1.2f, 4500.0f, r.noise);
        }
        float end = beat + 4.0f * (float)sec.bars;
        if (sec.part == PART_DROP)
            fill_line(TUNE, beat, end, tune);
        // Runs for every section, but the list holds notes only in the drop.
        for (const Note& n : tune) {
            int at = at_beat(CLOCK, n.beat), length = beat_span(CLOCK, n.beats * 0.85f);
            play_note(r.lead, LEAD, at, length, n.note, n.velocity, r.seed++);
            play_note(r.lead, LEAD, at, length, n.note + 12.0f, n.velocity * 0.3f, r.seed++); // a thin octave above
        }
        // The list is reused for the bells below, so the tune must be gone first. The second clear
        // likewise keeps the answer from being played by the lead in the next section.
        tune.clear();
        if (sec.part == PART_GROOVE_B)
            fill_line(ANSWER, beat, end, tune);
        for (const Note& n : tune)
            play_note(
                r.arp, BELL, at_beat(CLOCK, n.beat), beat_span(CLOCK, n.beats * 0.6f), n.note, n.velocity, r.seed++);
        tune.clear();
        beat += 4.0f * (float)sec.bars;
    }

    int beat_len = beat_span(CLOCK, 1.0f);
    // Pumping comes before the echo, so the repeats are made from the already pumped arpeggio. The
    // one-beat period matches the kick.
    pump(r.pad, 0, beat_len, 0.55f, 0.14f);
    pump(r.bass, 0, beat_len, 0.35f, 0.1f);
    pump(r.arp, 0, beat_len, 0.4f, 0.12f);
    chorus(r.pad, 3.0f, 0.6f, 0.6f);
    // Three quarters of a beat is three sixteenths, so the repeats fall between the main beats.
    echo(r.arp, beat_span(CLOCK, 0.75f), 0.45f, 0.45f, 2500.0f);
    echo(r.lead, beat_span(CLOCK, 0.75f), 0.35f, 0.3f, 3000.0f);
    const Stem stems[] = {
        {&r.drums, 0.35f, 0.1f}, // drums
        {&r.bass, 1.6f, 0.0f},   // acid bass
        {&r.arp, 2.0f, 0.2f},    // arpeggio
        {&r.pad, 2.5f, 0.4f},    // pads
        {&r.lead, 2.5f, 0.3f},   // lead
        {&r.fx, 1.5f, 0.5f},     // chirps and riser
    };
    // The count must match the number of entries in stems.
    mix_down(out, stems, 6, 0.7f, 0.35f, 0.45f);

    // the glitches play on the finished mix, as if the tape itself were damaged
    tape_start(out, 0, beat_span(CLOCK, 1.0f));
    for (const Span& s : spans) {
        int bar = beat_span(CLOCK, 4.0f);
        if (s.part == PART_GLITCH) {
            // Bar by bar: the second half of the first bar stutters in sixteenths, the second bar
            // is crushed, the last beat of the third stutters twice as fast, and the tape stops
            // over three beats of the fourth.
            stutter(out, s.from + beat_span(CLOCK, 2.0f), s.from + bar, beat_span(CLOCK, 0.25f));
            crush(out, s.from + bar, s.from + 2 * bar, 3, 10.0f);
            stutter(out, s.from + 2 * bar + beat_span(CLOCK, 3.0f), s.from + 3 * bar, beat_span(CLOCK, 0.125f));
            tape_stop(out, s.from + 3 * bar, s.from + 3 * bar + beat_span(CLOCK, 3.0f));
        }
        // Picks the last bar of each eight (b = 7, then 15) and chops its final half beat into
        // slices of a sixteenth of a beat, eight in all.
        if (s.part == PART_GROOVE_A || s.part == PART_GROOVE_B || s.part == PART_DROP)
            for (int b = 7; b * bar < s.to - s.from; b += 8)
                stutter(
                    out, s.from + b * bar + beat_span(CLOCK, 3.5f), s.from + (b + 1) * bar, beat_span(CLOCK, 0.0625f));
        if (s.part == PART_GROOVE_C)
            wobble(out, s.from, s.to, 7.0f, 0.45f);
        if (s.part == PART_OUTRO) {
            tape_stop(out, s.to - 2 * bar, s.to);
            // Shortens the mix, so the outro must stay the last section: positions of a later one
            // would lie beyond the end.
            out.resize(s.to); // the tape has stopped: no tail after it
        }
    }
}

} // namespace music
