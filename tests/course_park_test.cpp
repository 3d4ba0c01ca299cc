// The park: its jump line and markers, the table-top profile, paint, the lane, and the moves
// that keep trees and rocks off the lift line and the rail lane.
#include <gtest/gtest.h>

#include <cmath>

#include "world/course.h"

namespace {

class Park : public ::testing::Test {
protected:
    static void SetUpTestSuite() { generate_park(); }
    void SetUp() override
    {
        if (course_index != 2 || jump_count != 9)
            generate_park(); // another suite built a mountain in between
    }
    static uint8_t paint_at(float x, float z) { return paint_grid[(int)(2.0f * z + 68.0f) * GRID_COLUMNS + (int)(2.0f * x + 192.0f)]; }
};

} // namespace

TEST_F(Park, JumpLineRailsAndMarkers)
{
    EXPECT_EQ(course_index, 2);
    ASSERT_EQ(jump_count, 9);
    ASSERT_EQ(rail_count, 18);
    struct Case {
        int k;
        float z, x, lip, approach;
    };
    const Case cases[] = {
        {0, 44.0f, 0.0f, 5.8f, 17.85f},
        {1, 170.0f, -1.52f, 6.44f, 19.95f},
        {2, 296.0f, 1.52f, 5.8f + 0.64f * 2.0f, 17.85f + 2.1f * 2.0f},
        {8, 1052.0f, -1.52f, 5.8f + 0.64f * 2.0f, 17.85f + 2.1f * 2.0f},
    };
    for (const Case& c : cases) {
        const Jump& j = jumps[c.k];
        EXPECT_EQ(j.z, c.z) << c.k;
        EXPECT_EQ(j.x, c.x) << c.k;
        EXPECT_FLOAT_EQ(j.lip_height, c.lip) << c.k;
        EXPECT_FLOAT_EQ(j.approach_length, c.approach) << c.k;
        EXPECT_EQ(j.half_width, 6.65f);
        EXPECT_EQ(park_jump_number(j.z), c.k);
    }
    for (int k = 0; k < 9; k++) {
        EXPECT_EQ(rails[2 * k].x, -16.5f); // in the lane, 9 m before the lip
        EXPECT_EQ(rails[2 * k].z, jumps[k].z - 9.0f);
        EXPECT_EQ(rails[2 * k + 1].x, 8.0f); // between jumps
        EXPECT_EQ(rails[2 * k + 1].z, jumps[k].z + 85.0f);
    }
    // 126 marker objects: 2 flags, 2 knuckle poles, 2 banners and 8 landing poles per jump
    int flags = 0, knuckle_poles = 0, banners = 0, landing_poles = 0, towers = 0;
    for (int n = 0; n < object_count; n++) {
        const SceneObject& o = objects[n];
        flags += o.kind == OBJ_JUMP_FLAG;
        knuckle_poles += o.kind == OBJ_POLE && o.height == 1.67f;
        landing_poles += o.kind == OBJ_POLE && o.height == 1.13f;
        banners += o.kind == OBJ_BANNER && o.height == 2.7f;
        if (o.kind == OBJ_LIFT_TOWER) {
            towers++;
            EXPECT_EQ(o.x, 17.0f);
            EXPECT_EQ(((int)o.z - 38) % 78, 0);
            EXPECT_EQ(o.hit_radius, 0.78f);
        }
    }
    EXPECT_EQ(flags + knuckle_poles + banners + landing_poles, 126);
    EXPECT_EQ(knuckle_poles, 18);
    EXPECT_EQ(towers, 17);
}

TEST_F(Park, KnuckleDistanceByJumpNumber)
{
    const float cases[][2] = {
        {44.0f, 26.35f}, {106.9f, 26.35f}, {107.0f, 29.3f}, {422.0f, 31.8f}, {1052.0f, 30.25f},
        {-100.0f, 29.3f}, {1178.0f, 29.3f}, // outside the line: the fallback
    };
    for (const auto& c : cases)
        EXPECT_EQ(knuckle_distance(c[0]), c[1]) << c[0];
}

TEST_F(Park, ProfileEndsAndSmoothness)
{
    for (int k = 0; k < jump_count; k++) {
        const Jump& j = jumps[k];
        float a = j.lip_height, b = j.approach_length, g = course.gradient;
        float r = knuckle_distance(j.z);
        SCOPED_TRACE(k);
        EXPECT_EQ(jump_profile(j, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(jump_profile(j, -b), -a + b * g);
        // the slope runs on through the lip: both one-sided slopes are 2a/b - g
        const float e = 1.0f / 256.0f;
        float before = (jump_profile(j, 0.0f) - jump_profile(j, -e)) / e;
        float after = (jump_profile(j, e) - jump_profile(j, 0.0f)) / e;
        EXPECT_NEAR(before, 2.0f * a / b - g, 0.01f);
        EXPECT_NEAR(after, before, 0.02f);
        // the lip drops onto the deck without a step, the deck slopes gently down
        EXPECT_NEAR(jump_profile(j, 4.2f - e), jump_profile(j, 4.2f), 0.01f);
        EXPECT_FLOAT_EQ(jump_profile(j, 4.2f), -1.43f);
        EXPECT_LT(jump_profile(j, r), jump_profile(j, 4.2f));
        // the landing is steep but never climbs, and meets the slope again
        for (float lz = r; lz < r + 60.0f; lz += 0.5f)
            EXPECT_LT(jump_profile(j, lz + 0.5f), jump_profile(j, lz) + 0.02f) << lz;
        float run_out = jump_profile(j, 80.0f) - jump_profile(j, 79.0f);
        EXPECT_NEAR(run_out, -g, 0.01f);
    }
}

TEST_F(Park, SurfaceBlendsIntoTheSlope)
{
    const Jump& j = jumps[0];
    const float natural = -3.0f;
    float lip_target = j.lip_height + course_base_height(j.z);
    EXPECT_FLOAT_EQ(jump_surface(j, j.x, j.z, natural), lip_target);               // on the lip
    EXPECT_EQ(jump_surface(j, j.x + 20.0f, j.z, natural), natural);                 // beside it
    EXPECT_EQ(jump_surface(j, j.x, j.z - j.approach_length, natural), natural);    // where the approach starts
    EXPECT_EQ(jump_surface(j, j.x, j.z + 83.0f, natural), natural);                 // past the run-out
    // the grid holds the blended surface on the lip row
    EXPECT_NEAR(terrain_height(j.x, j.z), lip_target, 1e-4f);
}

TEST_F(Park, LipApproachAndLandingPaint)
{
    for (int k = 0; k < jump_count; k++) {
        const Jump& j = jumps[k];
        SCOPED_TRACE(k);
        // the lip line across the jump, the landing's side lines start at its very edges
        for (float x = j.x - j.half_width + 0.75f; x < j.x + j.half_width - 0.75f; x += 0.5f)
            EXPECT_EQ(paint_at(x, j.z), PAINT_LIP) << x;
        EXPECT_NE(paint_at(j.x + j.half_width + 0.5f, j.z), PAINT_LIP);
        // both sides: chevrons just before the lip, dashed side lines up the approach,
        // the knuckle line and the landing's side lines
        float knuckle = knuckle_distance(j.z);
        for (float side : {-1.0f, 1.0f}) {
            int chevrons = 0, side_lines = 0, gaps = 0, knuckle_line = 0, landing_lines = 0;
            for (float z = j.z - j.approach_length; z < j.z + 60.0f; z += 0.5f)
                for (float u = 0.0f; u < 12.0f; u += 0.5f) {
                    uint8_t p = paint_at(j.x + side * u, z);
                    float lz = z - j.z;
                    chevrons += p == PAINT_KICKER && lz > -5.5f && lz < -0.5f;
                    side_lines += p == PAINT_APPROACH_SIDE;
                    gaps += lz < -1.0f && lz > 1.0f - j.approach_length && u == 6.0f && p != PAINT_APPROACH_SIDE;
                    knuckle_line += p == PAINT_KNUCKLE;
                    landing_lines += p == PAINT_LANDING_SIDE && lz > knuckle;
                }
            EXPECT_GT(chevrons, 4) << side;
            EXPECT_GT(side_lines, 8) << side;
            EXPECT_GT(gaps, 4) << side; // dashed, not solid
            EXPECT_GT(landing_lines, 20) << side;
            EXPECT_GT(knuckle_line, 10) << side;
        }
    }
}

TEST_F(Park, LaneIsFlatAcrossItsCore)
{
    int checked = 0;
    for (int32_t row = 0; row < course_rows(); row++) {
        float z = (float)row / 2.0f - 34.0f;
        bool carved = false; // the lane's rails reshape their own rows
        for (int n = 0; n < rail_count; n++)
            carved = carved || (rails[n].x == -16.5f && z >= rails[n].z - 25.5f && z <= rails[n].z + rails[n].length + 3.5f);
        if (carved)
            continue;
        float lane = course_base_height(z) + 0.53f + 0.05f * sinf(0.14f * z);
        for (float x = -16.5f - 3.0f; x <= -16.5f + 3.0f; x += 0.5f)
            ASSERT_NEAR(height_grid[row * GRID_COLUMNS + (int)(2.0f * x + 192.0f)], lane, 2e-5f) << x << ", " << z;
        checked++;
    }
    EXPECT_GT(checked, 1500);
}

TEST_F(Park, TreesAndRocksMoveOffLiftLineAndLane)
{
    struct Case {
        int32_t kind;
        float x, width, expected;
    };
    const Case moves[] = {
        {OBJ_TREE, 15.0f, 2.0f, 24.4f},  // off the lift line, to its far side
        {OBJ_TREE, 19.0f, 2.0f, 24.4f},
        {OBJ_TREE, 22.5f, 2.0f, 22.5f},  // already clear
        {OBJ_TREE, -5.0f, 2.0f, -11.5f}, // 6.5 m further left
        {OBJ_TREE, -18.7f, 2.0f, -18.7f},
        {OBJ_TREE, 0.0f, 2.0f, 0.0f},
        {OBJ_ROCK, 20.0f, 10.0f, 28.0f},
        {OBJ_ROCK, 5.0f, 10.0f, 5.0f},
        {OBJ_POLE, 17.0f, 0.1f, 17.0f},  // only trees and rocks move
    };
    for (const Case& c : moves)
        EXPECT_FLOAT_EQ(park_move_object(c.kind, c.x, c.width), c.expected) << c.kind << " at " << c.x;

    struct Clamp {
        int32_t kind;
        float x, height, width, expected;
    };
    const Clamp clamps[] = {
        {OBJ_TREE, -15.0f, 8.0f, 4.0f, -22.4f - 0.18f * 4.0f},
        {OBJ_TREE, -30.0f, 8.0f, 4.0f, -30.0f},
        {OBJ_TREE, -10.0f, 8.0f, 4.0f, -10.0f}, // right of x = -11: untouched
        {OBJ_ROCK, -20.0f, 5.0f, 10.0f, -22.5f - 0.38f * 10.0f},
        {OBJ_POLE, -12.0f, 1.56f, 0.1f, -21.45f}, // an edge pole
        {OBJ_POLE, -12.0f, 1.13f, 0.106f, -12.0f}, // a landing marker stays
    };
    for (const Clamp& c : clamps) {
        SceneObject o{c.kind, c.x, 100.0f, c.height, c.width, 0.0f, 0.0f, 0};
        park_clamp_object(o);
        EXPECT_FLOAT_EQ(o.x, c.expected) << c.kind << " at " << c.x;
    }

    // in the built park nothing stands on the lift line or in the lane
    for (int n = 0; n < object_count; n++) {
        const SceneObject& o = objects[n];
        if (o.kind == OBJ_TREE) {
            EXPECT_FALSE(fabsf(o.x - 17.0f) < 5.4f || (o.x > -22.4f && o.x < -11.0f)) << o.x << ", " << o.z;
        } else if (o.kind == OBJ_ROCK) {
            EXPECT_GE(fabsf(o.x - 17.0f), 6.0f + o.width / 2.0f - 1e-4f) << o.x << ", " << o.z;
        }
    }
}
