// CUT THE ROPE: fast skate punk in E at 172 beats a minute. Two distorted guitars, bass, drums and a
// lead synth for the tune: intro riff, verse, climb, chorus twice, a half-time bridge, a build,
// the last chorus, the riff again and one ringing hit.
#include "music.h"

namespace music::rope {

constexpr Clock CLOCK = {172.0f, 0.0f};

// a re-picked string stops the last note, hence the short release
constexpr Patch GUITAR = {.saw = 1.0f, .unison = 2, .detune = 0.07f, .cutoff = 2200.0f, .env_cutoff = 2600.0f,
    .damping = 1.1f, .filter_decay = 0.12f, .attack = 0.002f, .decay = 0.5f, .sustain = 0.8f, .release = 0.02f,
    .drive = 14.0f, .gain = 0.22f};
// palm muted: the same amp, the strings damped right after the pick
constexpr Patch MUTED = {.saw = 1.0f, .unison = 2, .detune = 0.07f, .cutoff = 700.0f, .env_cutoff = 1900.0f,
    .damping = 1.1f, .filter_decay = 0.04f, .attack = 0.002f, .decay = 0.08f, .sustain = 0.3f, .release = 0.02f,
    .drive = 14.0f, .gain = 0.22f};
constexpr Patch BASS = {.saw = 0.8f, .square = 0.3f, .sine = 0.6f, .cutoff = 500.0f, .env_cutoff = 1400.0f,
    .damping = 1.2f, .filter_decay = 0.08f, .attack = 0.003f, .decay = 0.3f, .sustain = 0.6f, .release = 0.04f,
    .drive = 1.5f, .gain = 0.5f};
constexpr Patch LEAD = {.saw = 1.0f, .square = 0.35f, .unison = 3, .detune = 0.12f, .cutoff = 2600.0f,
    .env_cutoff = 1800.0f, .damping = 1.0f, .filter_decay = 0.25f, .attack = 0.012f, .decay = 0.4f, .sustain = 0.8f,
    .release = 0.12f, .drive = 2.5f, .vibrato = 0.3f, .vibrato_rate = 5.6f, .vibrato_delay = 0.2f, .gain = 0.3f};
constexpr Kick KICK = {170.0f, 52.0f, 0.03f, 0.16f, 0.7f, 1.5f};
constexpr Kick TOM_HIGH = {260.0f, 170.0f, 0.06f, 0.22f, 0.3f, 0.8f};
constexpr Kick TOM_LOW = {170.0f, 105.0f, 0.07f, 0.3f, 0.3f, 0.8f};
constexpr Snare SNARE = {190.0f, 0.05f, 3200.0f, 0.14f, 0.55f, 0.9f};

enum Feel { FEEL_RIFF, FEEL_VERSE, FEEL_CLIMB, FEEL_CHORUS, FEEL_BRIDGE, FEEL_BUILD, FEEL_HIT };

struct Section {
    const char* chords; // one chord a bar, repeated to fill the section
    int bars;
    Feel feel;
    const char* tune;  // repeated to fill the section; null for none
    bool gang = false; // the band sings whoa-oh behind the tune
    bool last = false; // the last time round: the tune doubled an octave up, more cymbals
};

constexpr const char* RIFF = "E5:2 D5:2 B4:2 D5:2 E5:4 G5:4 | E5:2 D5:2 B4:2 G4:2 A4:8 | "
                             "B4:2 D5:2 E5:2 G5:2 A5:4 G5:4 | F#5:8 D5:8";
constexpr const char* VERSE = "B4:4 B4:2 A4:2 G4:4 E4:4 | G4:4 A4:2 G4:2 E4:8 | D5:4 B4:4 A4:2 G4:2 A4:4 | "
                              "F#4:12 _:4 | B4:4 B4:2 D5:2 E5:4 D5:4 | C5:4 B4:2 A4:2 G4:8 | "
                              "B4:4 A4:4 G4:2 A4:2 B4:4 | A4:8 F#4:4 D4:4";
constexpr const char* CLIMB = "A4:2 B4:2 C#5:4 E5:4 C#5:4 | B4:4 A4:4 E4:8 | G4:4 A4:4 C5:4 D5:4 | "
                              "D5:4 E5:4 F#5:8";
constexpr const char* CHORUS = "E5:6! C#5:2 E5:4 F#5:4 | E5:8 B4:4 G#4:4 | F#5:6! E5:2 D#5:4 B4:4 | "
                               "C#5:12 _:4 | E5:6! C#5:2 E5:4 F#5:4 | G#5:8 F#5:4 E5:4 | "
                               "F#5:6! E5:2 D#5:4 F#5:4 | E5:16";
// the gang's two parts, in thirds
constexpr const char* WHOA_HIGH = "E4:12 C#4:4 | E4:12 B3:4 | F#4:12 D#4:4 | E4:16";
constexpr const char* WHOA_LOW = "C#4:12 A3:4 | B3:12 G#3:4 | D#4:12 B3:4 | C#4:16";
// sung long notes first, then the lead breaks into a run
constexpr const char* BRIDGE = "G5:16 | A5:16 | B5:8 G5:8 | E5:16 | G5:2 A5:2 B5:2 D6:2 B5:2 A5:2 G5:4 | "
                               "F#5:2 G5:2 A5:2 F#5:2 D5:8 | D#5:2 F#5:2 B5:4 A5:2 F#5:2 D#5:4 | B4:4 D#5:4 F#5:4 B5:4";

constexpr Section SONG[] = {
    {"E C G D", 4, FEEL_RIFF, RIFF},                   // intro
    {"E C G D", 16, FEEL_VERSE, VERSE},                // verse 1
    {"A A C D", 4, FEEL_CLIMB, CLIMB},                 // climb
    {"A E B C#", 16, FEEL_CHORUS, CHORUS},             // chorus 1
    {"E C G D", 16, FEEL_VERSE, VERSE},                // verse 2
    {"A A C D", 4, FEEL_CLIMB, CLIMB},                 // climb
    {"A E B C#", 16, FEEL_CHORUS, CHORUS, true},       // chorus 2
    {"C D E E C D B B", 8, FEEL_BRIDGE, BRIDGE},       // half-time bridge
    {"B", 4, FEEL_BUILD, nullptr},                     // build
    {"A E B C#", 16, FEEL_CHORUS, CHORUS, true, true}, // last chorus
    {"E C G D", 4, FEEL_RIFF, RIFF},                   // the riff again
    {"E", 2, FEEL_HIT, nullptr},                       // last hit, ringing
};
constexpr int SONG_BARS = song_bars(SONG);

struct Band {
    Bus drums, guitar, bass, lead;
    Noise noise;
    uint32_t seed;
};

// The n-th chord name of a list like "A E B C#", as a note number of octave 2.
float nth_chord(const char* list, int n)
{
    int count = 1;
    for (const char* p = list; *p; p++)
        count += *p == ' ';
    n %= count;
    const char* p = list;
    while (n > 0)
        n -= *p++ == ' ';
    return chord_root(p);
}

void strum(Band& b, const Patch& p, float beat, float beats, float root, float velocity)
{
    float chord[3] = {root, root + 7.0f, root + 12.0f}; // a power chord: root, fifth, octave
    int at = at_beat(CLOCK, beat);
    // two takes a few milliseconds apart, as a double-tracked guitar; the second one's strings are
    // tuned a little wider and its amp darker, so the two beat against each other instead of cancelling
    Patch second = p;
    second.detune *= 1.6f;
    second.cutoff *= 0.85f;
    play_chord(b.guitar, p, at, beat_span(CLOCK, beats), chord, 3, velocity, b.seed++);
    play_chord(b.guitar, second, at + 140, beat_span(CLOCK, beats), chord, 3, velocity * 0.9f, b.seed++);
}

void play_drum_bar(
    Band& b, float beat, const char* kick, const char* snare, const char* hat, float hat_decay, float level)
{
    for (int s = 0; s < 16; s++) {
        float t = beat + 0.25f * (float)s;
        float human = 0.92f + 0.08f * noise_next(b.noise);
        int at = at_beat(CLOCK, t) + (int)(48.0f * noise_next(b.noise)); // a drummer is 2 ms either side
        if (float v = step_velocity(kick, s))
            play_kick(b.drums, at, v * level * 0.95f, KICK);
        if (float v = step_velocity(snare, s))
            play_snare(b.drums, at, v * level * human * 0.55f, SNARE, b.noise);
        if (float v = step_velocity(hat, s))
            play_metal(b.drums, at, v * level * human * 0.28f, hat_decay, 7000.0f, b.noise);
    }
}

void crash(Band& b, float beat, float velocity)
{
    play_metal(b.drums, at_beat(CLOCK, beat), velocity * 0.4f, 1.1f, 4200.0f, b.noise);
}

void fill(Band& b, float beat)
{
    play_drum_bar(b, beat, "x.......x.......", "....x...........", "x.o.x.o.........", 0.03f, 1.0f);
    for (int s = 8; s < 16; s++) {
        int at = at_beat(CLOCK, beat + 0.25f * (float)s);
        float v = 0.6f + 0.03f * (float)s;
        if (s < 12)
            play_kick(b.drums, at, v * 0.6f, TOM_HIGH);
        else
            play_kick(b.drums, at, v * 0.7f, TOM_LOW);
        if (s & 1)
            play_snare(b.drums, at, 0.3f, SNARE, b.noise);
    }
}

void play_bar(Band& b, const Section& sec, int bar, float beat)
{
    float root = nth_chord(sec.chords, bar);
    float guitar_root = 40.0f + (float)(((int)root - 36 + 8) % 12); // E2 up to D#3
    float bass_root = guitar_root - 12.0f;
    bool last = bar == sec.bars - 1 && sec.feel != FEEL_HIT;
    bool first = bar == 0;
    switch (sec.feel) {
    case FEEL_RIFF:
    case FEEL_CHORUS:
        for (int e = 0; e < 8; e++)
            strum(b, GUITAR, beat + 0.5f * (float)e, 0.5f, guitar_root, e % 2 ? 0.85f : 1.0f);
        for (int e = 0; e < 8; e++)
            play_note(b.bass, BASS, at_beat(CLOCK, beat + 0.5f * (float)e), beat_span(CLOCK, 0.45f),
                bass_root + (e == 6 ? 12.0f : 0.0f), e % 2 ? 0.8f : 1.0f, b.seed++);
        if (last)
            fill(b, beat);
        else
            play_drum_bar(b, beat, "x...x...x...x...", "..x...x...x...x.", "x.o.x.o.x.o.x.o.", 0.09f, 1.0f);
        if (first || bar % (sec.last ? 2 : 8) == 0)
            crash(b, beat, 1.0f);
        break;
    case FEEL_VERSE:
        for (int e = 0; e < 8; e++) {
            bool open = e == 0 && bar % 2 == 0; // the chord rings out at the top of each pair of bars
            strum(b, open ? GUITAR : MUTED, beat + 0.5f * (float)e, open ? 1.0f : 0.5f, guitar_root,
                e % 2 ? 0.8f : 0.95f);
        }
        for (int e = 0; e < 8; e++)
            play_note(b.bass, BASS, at_beat(CLOCK, beat + 0.5f * (float)e), beat_span(CLOCK, 0.45f), bass_root,
                e % 2 ? 0.75f : 0.95f, b.seed++);
        if (last)
            fill(b, beat);
        else
            play_drum_bar(b, beat, "x.....x.x.....o.", "....x.......x...", "x.o.x.o.x.o.x.o.", 0.035f, 0.95f);
        if (first)
            crash(b, beat, 0.9f);
        break;
    case FEEL_CLIMB:
        if (last) {
            // the band stops dead after two hits and the snare alone rolls into the chorus
            for (int e = 0; e < 2; e++) {
                strum(b, GUITAR, beat + (float)e, 0.9f, guitar_root, 1.0f);
                play_note(
                    b.bass, BASS, at_beat(CLOCK, beat + (float)e), beat_span(CLOCK, 0.9f), bass_root, 1.0f, b.seed++);
            }
            play_drum_bar(b, beat, "x...x...........", "x...x...x.x.xxxx", "................", 0.03f, 1.0f);
            crash(b, beat, 0.8f);
            break;
        }
        for (int e = 0; e < 8; e++)
            strum(b, e % 4 == 0 ? GUITAR : MUTED, beat + 0.5f * (float)e, 0.5f, guitar_root, 0.9f);
        for (int e = 0; e < 8; e++)
            play_note(b.bass, BASS, at_beat(CLOCK, beat + 0.5f * (float)e), beat_span(CLOCK, 0.45f), bass_root, 0.9f,
                b.seed++);
        play_drum_bar(b, beat, "x.x.x.x.x.x.x.x.", "....x.......x...", "x.x.x.x.x.x.x.x.", 0.04f, 0.95f);
        break;
    case FEEL_BRIDGE:
        strum(b, GUITAR, beat, 4.0f, guitar_root, 0.9f);
        play_note(b.bass, BASS, at_beat(CLOCK, beat), beat_span(CLOCK, 1.9f), bass_root, 0.9f, b.seed++);
        play_note(b.bass, BASS, at_beat(CLOCK, beat + 2.0f), beat_span(CLOCK, 1.9f), bass_root, 0.8f, b.seed++);
        play_drum_bar(b, beat, "x.........x.....", "........x.......", "x...x...x...x...", 0.2f, 0.9f);
        if (first)
            crash(b, beat, 0.8f);
        break;
    case FEEL_BUILD: {
        static constexpr const char* ROLL[4]
            = {"x...x...x...x...", "x.x.x.x.x.x.x.x.", "xxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxx"};
        float swell = 0.55f + 0.15f * (float)bar;
        for (int e = 0; e < 8; e++)
            strum(b, MUTED, beat + 0.5f * (float)e, 0.5f, guitar_root, swell);
        for (int e = 0; e < 8; e++)
            play_note(b.bass, BASS, at_beat(CLOCK, beat + 0.5f * (float)e), beat_span(CLOCK, 0.45f), bass_root, swell,
                b.seed++);
        play_drum_bar(b, beat, "x...x...x...x...", ROLL[bar & 3], "................", 0.03f, swell);
        break;
    }
    case FEEL_HIT:
        if (first) {
            strum(b, GUITAR, beat, 7.0f, guitar_root, 1.0f);
            play_note(b.bass, BASS, at_beat(CLOCK, beat), beat_span(CLOCK, 7.0f), bass_root, 1.0f, b.seed++);
            play_kick(b.drums, at_beat(CLOCK, beat), 1.0f, KICK);
            play_snare(b.drums, at_beat(CLOCK, beat), 0.6f, SNARE, b.noise);
            crash(b, beat, 1.2f);
        }
        break;
    }
}

} // namespace music::rope

namespace music {

void compose_cut_the_rope(Bus& out)
{
    using namespace rope;
    int length = at_beat(CLOCK, 4.0f * SONG_BARS) + 3 * MUSIC_RATE;
    Band b {};
    b.noise = {0xC0FFEEu};
    b.seed = 1;
    for (Bus* bus : {&b.drums, &b.guitar, &b.bass, &b.lead})
        bus->assign(length, 0.0f);
    std::vector<Note> tune;
    float beat = 0.0f;
    for (const Section& sec : SONG) {
        float end = beat + 4.0f * (float)sec.bars;
        for (int bar = 0; bar < sec.bars; bar++)
            play_bar(b, sec, bar, beat + 4.0f * (float)bar);
        if (sec.tune)
            fill_line(sec.tune, beat, end, tune);
        bool doubled = sec.feel == FEEL_CHORUS;
        for (const Note& n : tune) {
            int at = at_beat(CLOCK, n.beat);
            play_note(b.lead, LEAD, at, beat_span(CLOCK, n.beats * 0.92f), n.note, n.velocity, b.seed++);
            if (doubled) // an octave under in the chorus, as a second voice
                play_note(
                    b.lead, LEAD, at, beat_span(CLOCK, n.beats * 0.92f), n.note - 12.0f, n.velocity * 0.45f, b.seed++);
            if (sec.last)
                play_note(
                    b.lead, LEAD, at, beat_span(CLOCK, n.beats * 0.92f), n.note + 12.0f, n.velocity * 0.3f, b.seed++);
        }
        tune.clear();
        if (sec.gang) {
            fill_line(WHOA_HIGH, beat, end, tune);
            fill_line(WHOA_LOW, beat, end, tune);
        }
        for (const Note& n : tune)
            play_choir(b.lead, at_beat(CLOCK, n.beat), beat_span(CLOCK, n.beats * 0.95f), n.note, n.velocity, b.seed++);
        tune.clear();
        beat = end;
    }
    highpass(b.guitar, 90.0f);
    const Stem stems[] = {
        {&b.drums, 0.45f, 0.4f},  // drums
        {&b.guitar, 1.5f, 0.05f}, // guitars
        {&b.bass, 0.7f, 0.0f},    // bass
        {&b.lead, 1.6f, 0.5f},    // lead
    };
    mix_down(out, stems, 4, 0.55f, 0.45f, 0.5f);
}

} // namespace music
