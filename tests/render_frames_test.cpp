// Frame hashes of fixed states on each mountain and in the park, with the baked assets:
// the same state gives the same bytes, whatever was drawn or built in between.
#include <gtest/gtest.h>

#include <unistd.h>

#include "app/assets.h"
#include "baked_scene.h"
#include "render_fixture.h"
#include "world/course.h"

struct Shot {
    int course;
    bool sunset;
    float z, dx;
    int mode;
    float air; // > 0: mid-air, this far above the snow
};

static constexpr Shot SHOTS[] = {
    {0, false, 6.0f, 0.0f, 0, 0.0f},    // GHOST RIDGE start
    {0, false, 640.0f, 9.0f, 2, 0.0f},  // further down, distant view
    {1, false, 700.0f, 0.0f, 0, 0.0f},  // TIMBER PASS in snowfall
    {2, false, 30.0f, 2.0f, 1, 0.0f},   // the park by day, lift in view
    {2, true, 30.0f, 2.0f, 0, 0.0f},    // and at sunset
    {2, false, 60.0f, 0.0f, 0, 3.0f},   // in the air over the first landing
};

static uint64_t shoot(const Shot& s)
{
    if (course_index != s.course || object_count == 0)
        generate_course(s.course);
    park_sunset = s.sunset;
    rider = fixture_rider(course_centre_x(s.z) + s.dx, s.z);
    rider.run_time = 7.25f;
    if (s.air > 0.0f) {
        rider.pos_y += s.air;
        rider.air_time = 0.6f;
        rider.flight_time = 1.5f;
        rider.time_to_land = 0.9f;
    }
    replay_count = 0;
    compose_scene(640, 360, s.mode, 0);
    return frame_hash();
}

class Frames : public BakedScene {};

TEST_F(Frames, SameStateSameBytes)
{
    const int n = sizeof(SHOTS) / sizeof(SHOTS[0]);
    uint64_t first[n];
    for (int i = 0; i < n; i++)
        first[i] = shoot(SHOTS[i]);
    // backwards: every cache (palettes, haze rows, tree shadows) is rebuilt on the way
    for (int i = n - 1; i >= 0; i--)
        EXPECT_EQ(shoot(SHOTS[i]), first[i]) << i;
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            EXPECT_NE(first[i], first[j]) << i << " " << j;
}

TEST_F(Frames, EveryPixelIsDrawnAndSkyIsFarthest)
{
    for (const Shot& s : SHOTS) {
        fill_frame(0x00000000u, -1.0f);
        shoot(s);
        int undrawn = 0;
        for (int i = 0; i < 640 * 360; i++) {
            undrawn += (frame_buffer[i] >> 24) != 0xFF || depth_buffer[i] < 0.0f;
            ASSERT_LE(depth_buffer[i], 500.0f);
        }
        EXPECT_EQ(undrawn, 0) << s.course << " " << s.z;
    }
}
