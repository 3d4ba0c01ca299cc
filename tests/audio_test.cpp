// Effect levels from the rider's state, the landing thump, and the radio's shaping and track order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/assets.h"
#include "audio/audio.h"
#include "game/game.h"
#include "rider/rider.h"

namespace {

// Everything not set here is zero, so the rider has no speed and no air time. The rail index needs
// -1 because zero would be a valid index.
RiderState resting()
{
    RiderState r{};
    r.rail_index = -1;
    r.run_time = 5.0f;
    return r;
}

// Mean square of the next n samples, at most 4096. Each call advances the synthesiser, so the
// order and number of calls matter.
float block_energy(int n = 1536)
{
    static int16_t samples[4096];
    audio_fill(samples, n);
    double sum = 0.0;
    for (int i = 0; i < n; i++)
        sum += (double)samples[i] * samples[i];
    return (float)(sum / n);
}

// Zeroes every track length so the radio adds nothing to the measured sound. The destructor puts
// the lengths back at scope exit.
struct SilentRadio {
    SilentRadio()
    {
        for (int i = 0; i < RADIO_TRACKS; i++) {
            saved[i] = radio_length[i];
            radio_length[i] = 0;
        }
    }
    ~SilentRadio()
    {
        for (int i = 0; i < RADIO_TRACKS; i++)
            radio_length[i] = saved[i];
    }
    uint32_t saved[RADIO_TRACKS];
};

} // namespace

TEST(AudioParams, AtRestOnlyTheRadioSounds)
{
    AudioParams p = audio_params(resting());
    EXPECT_EQ(p.wind, 0.0f);
    EXPECT_EQ(p.hiss, 0.0f);
    EXPECT_EQ(p.carve, 0.0f);
    EXPECT_EQ(p.scrape, 0.0f);
    EXPECT_EQ(p.rail, 0.0f);
    EXPECT_EQ(p.thump, 0.0f);
    EXPECT_EQ(p.grounded, 1.0f);
    EXPECT_EQ(p.time, 5.0f);

    RiderState fast = resting();
    fast.speed = 20.0f;
    AudioParams q = audio_params(fast);
    EXPECT_GT(q.hiss, 0.0f);
    EXPECT_FLOAT_EQ(q.speed_level, 0.8f);
    fast.air_time = 0.3f; // louder wind, no snow in the air
    AudioParams air = audio_params(fast);
    EXPECT_FLOAT_EQ(air.wind, q.wind * 1.4f);
    EXPECT_EQ(air.hiss, 0.0f);
    EXPECT_EQ(air.grounded, 0.0f);
}

TEST(AudioFill, LandingThumpsAndAReplayJumpDoesNot)
{
    SilentRadio quiet;
    game_state = STATE_RIDING;
    sound_on = true;
    help_shown = false;
    RiderState air = resting();
    air.air_time = 0.8f;
    air.speed = 0.0f;
    rider = air;
    // Two blocks are discarded so that the level taken as the baseline belongs to steady flight.
    block_energy();
    block_energy();
    float before = block_energy();

    RiderState landed = air;
    landed.air_time = 0.0f;
    landed.impact = 9.0f;
    landed.ground_time = 0.0f;
    landed.run_time = air.run_time + 0.064f;
    rider = landed;
    float thump = block_energy();
    // Adding 1 keeps the threshold at 100 or more even when the flight is silent.
    EXPECT_GT(thump, 100.0f * (before + 1.0f));

    // the same touch-down seen after a jump back in time resets the envelopes instead
    for (int i = 0; i < 40; i++)
        block_energy(); // let the thump die away
    rider = air;
    rider.run_time = 20.0f;
    block_energy();
    rider = landed;
    // Time runs from 20 back to 2 here, whereas the real landing above moved it forward by 0.064.
    rider.run_time = 2.0f;
    EXPECT_LT(block_energy(), thump * 0.05f);
    game_state = STATE_TITLE;
}

TEST(Radio, ShapesBytesAndPlaysTracksInTurn)
{
    SilentRadio quiet;
    // A byte b becomes v = (b - 128) / 127, then v times its magnitude, then the gain. While
    // riding, 255 gives 1 and so 0.63, 0 gives about -0.64, and 128 gives silence. On the title
    // screen 200 gives 0.567, squared 0.321, times 0.44, about 0.141.
    static uint8_t track[4] = {255, 0, 128, 200};
    uint8_t* saved_data = radio_data[0];
    radio_data[0] = track;
    radio_length[0] = 4;
    sound_on = music_on = true;
    game_state = STATE_RIDING;
    radio_track = 0;
    radio_last_track = -1;
    EXPECT_FLOAT_EQ(radio_sample(), 0.63f);
    EXPECT_FLOAT_EQ(radio_sample(), -0.63f * (128.0f / 127.0f) * (128.0f / 127.0f));
    EXPECT_EQ(radio_sample(), 0.0f);
    game_state = STATE_TITLE;
    float v = (200.0f - 128.0f) / 127.0f;
    EXPECT_NEAR(radio_sample(), v * v * 0.44f, 1e-6f);
    // the end of track 0 moves to track 1, which is absent: silence from then on
    EXPECT_EQ(radio_track, 1);
    EXPECT_EQ(radio_sample(), 0.0f);
    music_on = false;
    // Track 0 has data again, so the silence below can only come from music_on being false.
    radio_track = 0;
    EXPECT_EQ(radio_sample(), 0.0f);
    music_on = true;
    radio_data[0] = saved_data;
    radio_track = 0;
}
