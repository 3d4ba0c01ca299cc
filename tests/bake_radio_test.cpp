// The baked radio file: read by the game's own loader, long enough and audible from the first second,
// never clipped or gone quiet mid-song, and the same bytes when the baker's code renders it again here;
// and the pieces the music is made of: the tune notation, our own sine and exponential, the mastering.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/assets.h"
#include "baked_files.h"

// The baker's music sources, compiled into the test so it can render the radio itself.
#include "../tools/bake/music/effects.cpp"
#include "../tools/bake/music/home.cpp"
#include "../tools/bake/music/master.cpp"
#include "../tools/bake/music/rope.cpp"
#include "../tools/bake/music/score.cpp"
#include "../tools/bake/music/synth.cpp"
#include "../tools/bake/music/tracking.cpp"
#include "../tools/bake/music/radio.cpp"

namespace {

std::vector<uint8_t> read_baked_radio()
{
    return read_baked_file("Quelvarin.fm");
}

// What the game plays for a byte: the signed square, at the title screen's 0.44.
float played(uint8_t byte)
{
    float v = (float)((int)byte - 128) * 0.007874016f;
    return fabsf(v) * v * 0.44f;
}

struct TrackCase {
    const char* title;
    float min_rms, max_rms; // loudness as played while riding, so no track jumps out of the radio
};
constexpr TrackCase TRACKS[3] = {
    {"CUT THE ROPE", 0.1f, 0.3f},
    {"TRACKING ERROR", 0.1f, 0.3f},
    {"LONG WAY HOME", 0.08f, 0.3f},
};

class BakedRadio : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        file = read_baked_radio();
        FILE* f = fopen((std::string(QUELV_ASSET_DIR) + "/Quelvarin.fm").c_str(), "rb");
        ASSERT_NE(f, nullptr) << "no Quelvarin.fm in " << QUELV_ASSET_DIR;
        read_radio_tracks(f);
        fclose(f);
    }
    static std::vector<uint8_t> file;
};
std::vector<uint8_t> BakedRadio::file;

TEST_F(BakedRadio, GameLoadsThreeTracksAndNothingMore)
{
    size_t expected = 0;
    for (int i = 0; i < RADIO_TRACKS; i++) {
        SCOPED_TRACE(TRACKS[i].title);
        ASSERT_GE(radio_length[i], 1440000u); // the game's self-check wants a minute
        ASSERT_LE(radio_length[i], MAX_RADIO_TRACK);
        expected += 4 + radio_length[i];
    }
    EXPECT_EQ(file.size(), expected);
}

TEST_F(BakedRadio, EachTrackSoundsRightAndEndsCleanly)
{
    for (int i = 0; i < RADIO_TRACKS; i++) {
        SCOPED_TRACE(TRACKS[i].title);
        const uint8_t* t = radio_data[i];
        uint32_t n = radio_length[i];
        ASSERT_GE(n, 1440000u);

        // the self-check's rule: the first second is not silent, so the music starts at once
        float first = 0.0f;
        for (int k = 0; k < 24000; k++)
            first += fabsf(played(t[k]));
        EXPECT_GE(first, 100.0f);

        // no clipped runs: the mastering must leave headroom at both ends of the byte range
        int run = 0, longest = 0;
        for (uint32_t k = 0; k < n; k++) {
            run = (t[k] == 0 || t[k] == 255) ? run + 1 : 0;
            longest = run > longest ? run : longest;
        }
        EXPECT_LT(longest, 3);

        // loudness within the radio's band, and no dead second before the ending
        double sum = 0.0;
        int quiet_seconds = 0;
        uint32_t body_end = n - 6 * 24000; // endings may ring out and stop
        for (uint32_t s = 0; s + 24000 <= n; s += 24000) {
            double part = 0.0;
            for (uint32_t k = s; k < s + 24000; k++) {
                double y = played(t[k]) / 0.44f * 0.63f;
                part += y * y;
            }
            sum += part;
            if (s < body_end && sqrt(part / 24000.0) < 0.01)
                quiet_seconds++;
        }
        double rms = sqrt(sum / (double)n);
        EXPECT_GT(rms, TRACKS[i].min_rms * 0.63);
        EXPECT_LT(rms, TRACKS[i].max_rms * 0.63);
        EXPECT_EQ(quiet_seconds, 0);
    }
}

TEST_F(BakedRadio, RenderingAgainGivesTheSameBytes)
{
    // the baker ran in another process at build time; this render must match it byte for byte
    std::vector<uint8_t> again;
    bake_radio(again);
    ASSERT_EQ(again.size(), file.size());
    EXPECT_TRUE(again == file);
}

struct LineCase {
    const char* text;
    bool ok;
    int notes;
    float end_beat;
    float first_note, first_beat, first_velocity;
};
constexpr LineCase LINES[] = {
    {"A4:4", true, 1, 1.0f, 69.0f, 0.0f, 0.8f},             // concert A, a quarter note
    {"C4:2 F#3:2 Bb2:4", true, 3, 2.0f, 60.0f, 0.0f, 0.8f}, // middle C; sharps and flats
    {"E4+G4+B4:8!", true, 3, 2.0f, 64.0f, 0.0f, 1.0f},      // a chord, accented
    {"_:4 | D5:4?", true, 1, 2.0f, 74.0f, 1.0f, 0.55f},     // a rest and a bar line first
    {"C4:4 H4:4", false, 1, 1.0f, 60.0f, 0.0f, 0.8f},       // a typo stops the line
};

TEST(MusicScore, NotationReadsPitchesLengthsAndAccents)
{
    for (const LineCase& c : LINES) {
        SCOPED_TRACE(c.text);
        std::vector<music::Note> notes;
        float beat = 0.0f;
        EXPECT_EQ(music::parse_line(c.text, beat, notes), c.ok);
        EXPECT_FLOAT_EQ(beat, c.end_beat);
        ASSERT_EQ((int)notes.size(), c.notes);
        EXPECT_FLOAT_EQ(notes[0].note, c.first_note);
        EXPECT_FLOAT_EQ(notes[0].beat, c.first_beat);
        EXPECT_FLOAT_EQ(notes[0].velocity, c.first_velocity);
    }
}

TEST(MusicScore, FillingRepeatsALineAndStopsAtTheEnd)
{
    std::vector<music::Note> notes;
    EXPECT_TRUE(music::fill_line("C4:12", 0.0f, 4.0f, notes)); // 3 beats: a second one starts at 3
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_FLOAT_EQ(notes[1].beat, 3.0f);
    notes.clear();
    EXPECT_TRUE(music::fill_line("", 0.0f, 4.0f, notes)); // must not spin forever
    EXPECT_TRUE(notes.empty());
}

// Every tune of the three songs must parse, and fill whole bars: a miscounted bar would drift the
// tune against the chords for the rest of its section.
TEST(MusicScore, EveryTuneParsesToWholeBars)
{
    struct Tune {
        const char* name;
        const char* text;
    };
    const Tune tunes[] = {
        {"rope riff", music::rope::RIFF},
        {"rope verse", music::rope::VERSE},
        {"rope climb", music::rope::CLIMB},
        {"rope chorus", music::rope::CHORUS},
        {"rope bridge", music::rope::BRIDGE},
        {"rope gang high", music::rope::WHOA_HIGH},
        {"rope gang low", music::rope::WHOA_LOW},
        {"tracking tune", music::tracking::TUNE},
        {"tracking answer", music::tracking::ANSWER},
        {"home verse", music::home::VERSE_TUNE},
        {"home lift", music::home::LIFT_TUNE},
        {"home bridge", music::home::BRIDGE_TUNE},
    };
    for (const Tune& t : tunes) {
        SCOPED_TRACE(t.name);
        std::vector<music::Note> notes;
        float beat = 0.0f;
        EXPECT_TRUE(music::parse_line(t.text, beat, notes));
        EXPECT_GT(beat, 0.0f);
        EXPECT_FLOAT_EQ(beat / 4.0f, floorf(beat / 4.0f));
    }
}

TEST(MusicSynth, OwnSineAndExponentialMatchTheLibrary)
{
    for (int i = -400; i <= 400; i++) {
        float t = (float)i * 0.01237f;
        EXPECT_NEAR(music::sin_turns(t), sinf(t * 6.2831853f), 1e-5f) << t;
    }
    for (int i = -60; i <= 60; i++) {
        float x = (float)i * 0.173f;
        EXPECT_NEAR(music::exp2_fast(x) / exp2f(x), 1.0f, 1e-6f) << x;
    }
    EXPECT_NEAR(music::note_hz(69.0f), 440.0f, 1e-3f);
    EXPECT_NEAR(music::note_hz(57.0f), 220.0f, 1e-3f);
    EXPECT_NEAR(music::note_hz(60.0f), 261.6256f, 1e-3f);
}

// Mastering undoes the game's signed square: what the game plays has the loudness asked for.
TEST(MusicMaster, PlaybackHasTheAskedLoudness)
{
    music::Bus tone(48000);
    for (size_t i = 0; i < tone.size(); i++)
        tone[i] = 0.3f * music::sin_turns((float)i * (220.0f / 24000.0f));
    std::vector<uint8_t> bytes;
    music::master_track(tone, 0.15f, bytes, 1);
    ASSERT_EQ(bytes.size(), tone.size());
    double power = 0.0, mean = 0.0;
    for (uint8_t b : bytes) {
        float v = (float)((int)b - 128) / 127.0f;
        power += (double)(fabsf(v) * v) * (fabsf(v) * v);
        mean += b;
    }
    EXPECT_NEAR(sqrt(power / (double)bytes.size()), 0.15, 0.005);
    EXPECT_NEAR(mean / (double)bytes.size(), 128.0, 0.5);
}

} // namespace
