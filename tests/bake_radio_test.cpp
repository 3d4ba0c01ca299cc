// The baked radio file: read by the game's own loader, long enough and audible from the first second,
// never clipped or gone quiet mid-song, and the same bytes when the baker's code renders it again here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/assets.h"

// The baker's music sources, compiled into the test so it can render the radio itself.
#include "../tools/bake/music_effects.cpp"
#include "../tools/bake/music_home.cpp"
#include "../tools/bake/music_master.cpp"
#include "../tools/bake/music_rope.cpp"
#include "../tools/bake/music_score.cpp"
#include "../tools/bake/music_synth.cpp"
#include "../tools/bake/music_tracking.cpp"
#include "../tools/bake/radio.cpp"

namespace {

std::vector<uint8_t> read_baked_radio()
{
    std::vector<uint8_t> bytes;
    FILE* f = fopen((std::string(QUELV_ASSET_DIR) + "/Quelvarin.fm").c_str(), "rb");
    if (!f)
        return bytes;
    uint8_t chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    fclose(f);
    return bytes;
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

} // namespace
