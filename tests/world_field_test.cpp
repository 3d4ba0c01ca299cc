// The generator, the base curves and the terrain queries.
#include <gtest/gtest.h>

#include <cmath>

#include "world/world.h"

// Pins the number generator, the course base curves, the cell hash and the terrain lookups to
// exact values. The first three groups set the global state they need and call the functions
// directly. The terrain tests share a fixture that fills the global height and shade grids with a
// synthetic pattern, so expected results come from grid cells and no course is generated.
TEST(Random, FirstDrawFromInitialState)
{
    rng_state = 53;
    float r = rand01();
    EXPECT_EQ(rng_state, 1102124048u);
    // The draw is the state's top 24 bits over 2^24: 1102124048 >> 8 = 4305172. A float holds 24
    // bits exactly, so no draw can round up to 1.
    EXPECT_EQ(r, 4305172.0f / 16777216.0f);
}

TEST(Random, DrawsStayBelowOne)
{
    rng_state = (uint32_t)(0xFFFFFFFFu - 1013904223u) * 0; // any seed
    for (uint32_t seed : {0u, 1u, 0xFFFFFF00u, 0x7FFFFFFFu}) {
        rng_state = seed;
        for (int i = 0; i < 1000; i++) {
            float r = rand01();
            ASSERT_GE(r, 0.0f);
            ASSERT_LT(r, 1.0f);
        }
    }
}

TEST(BaseCurves, StraightAtTheTopAndZeroAtTheStart)
{
    for (int index = 0; index < 3; index++) {
        course_index = index;
        course = mountains[index];
        EXPECT_EQ(course_base_height(0.0f), 0.0f) << index;
        for (float z = -34.0f; z <= 55.0f; z += 0.5f)
            EXPECT_EQ(course_centre_x(z), 0.0f) << index << " " << z;
        // Guards against a centre line that is zero everywhere, which would pass the loop above.
        EXPECT_NE(course_centre_x(400.0f), 0.0f);
    }
}

TEST(CellHash, BlocksOfEightByEleven)
{
    // Columns 160 to 167 all divide by 8 to 20 and rows 22 to 32 by 11 to 2; row 33 starts the
    // next block.
    for (uint32_t c = 160; c <= 167; c++)
        for (uint32_t r = 22; r <= 32; r++)
            EXPECT_EQ(cell_hash(c, r), 71u) << c << " " << r;
    EXPECT_EQ(cell_hash(160, 33), 110u);
}

class TerrainField : public ::testing::Test {
protected:
    void SetUp() override
    {
        course_index = 0;
        for (int r = 0; r < GRID_ROWS; r++)
            for (int c = 0; c < GRID_COLUMNS; c++) {
                // The slope differs per axis and the small ripple breaks the plane, so reading a
                // wrong neighbour changes the result.
                height_grid[r * GRID_COLUMNS + c] = 0.25f * (float)c - 0.5f * (float)r + 0.001f * (float)((c * 7 + r * 13) % 11);
                shade_grid[r * GRID_COLUMNS + c] = (uint8_t)((c + r) & 0xFF);
            }
    }
    static float cell(int c, int r) { return height_grid[r * GRID_COLUMNS + c]; }
};

TEST_F(TerrainField, ExactAtCellCentres)
{
    // Cells are half a unit apart, from x -96 and z -34: column 100 is x -46. Column 383 is the
    // last that can be exact, as the clamp stops short of 384.
    for (int c : {0, 1, 100, 383})
        for (int r : {0, 5, 2000, 4214})
            EXPECT_EQ(terrain_height((float)c / 2.0f - 96.0f, (float)r / 2.0f - 34.0f), cell(c, r)) << c << " " << r;
}

TEST_F(TerrainField, ClampsToTheBorder)
{
    for (float z : {-34.0f, 0.3f, 700.7f})
        EXPECT_EQ(terrain_height(-200.0f, z), terrain_height(-96.0f, z));
    for (float x : {-96.0f, 0.1f, 50.0f})
        EXPECT_EQ(terrain_height(x, -50.0f), terrain_height(x, -34.0f));
    // the column coordinate stops at 383.999: column 384 weighs about 0.999
    float z = 100.0f;
    // z 100 gives exactly row 268, so only the columns are blended.
    int r = (int)(2.0f * z + 68.0f);
    float expected = cell(383, r) + (cell(384, r) - cell(383, r)) * (383.999f - 383.0f);
    EXPECT_FLOAT_EQ(terrain_height(96.0f, z), expected);
    EXPECT_EQ(terrain_height(500.0f, z), terrain_height(96.0f, z));
}

TEST_F(TerrainField, ShadeReadsTheLastCellAndLightMatchesOutsideThePark)
{
    // 3/255 is about 0.012, below 0.1, so a clamp in the light would show.
    shade_grid[GRID_CELLS - 1] = 3;
    EXPECT_EQ(terrain_shade(96.0f, 2073.5f), 3.0f / 255.0f);
    EXPECT_EQ(terrain_shade(1000.0f, 5000.0f), 3.0f / 255.0f);
    float p[3] = {96.0f, 2073.5f, 0.0f};
    EXPECT_EQ(terrain_light(p), 3.0f / 255.0f); // not clamped to 0.1 off the park
}

// A NaN or infinite point (a hostile mesh, a diverged body) must still read inside the grids:
// NaN goes to the low edge, infinities to their edge.
TEST_F(TerrainField, NonFiniteQueriesReadTheBorderCells)
{
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case {
        float x, z;     // query
        float ex, ez;   // the in-grid point it must answer as
    } cases[] = {
        {nan, 100.0f, -96.0f, 100.0f}, {10.0f, nan, 10.0f, -34.0f}, {nan, nan, -96.0f, -34.0f},
        {inf, 100.0f, 96.0f, 100.0f},  {-inf, 100.0f, -96.0f, 100.0f}, {10.0f, inf, 10.0f, 2073.5f},
        {10.0f, -inf, 10.0f, -34.0f},  {inf, -inf, 96.0f, -34.0f},     {1e30f, -1e30f, 96.0f, -34.0f},
    };
    // Both mountains are needed because light is handled differently in the park, index 2.
    for (int mountain : {0, 2}) {
        course_index = mountain;
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << mountain << ": " << k.x << ", " << k.z);
            EXPECT_EQ(terrain_height(k.x, k.z), terrain_height(k.ex, k.ez));
            EXPECT_EQ(terrain_shade(k.x, k.z), terrain_shade(k.ex, k.ez));
            for (float y : {0.0f, nan, inf, -inf}) {
                // The point is ordered x, z, height.
                float p[3] = {k.x, k.z, y};
                float light = terrain_light(p);
                EXPECT_TRUE(std::isfinite(light)) << y;
                EXPECT_GE(light, 0.0f);
                EXPECT_LE(light, 1.0f);
            }
        }
    }
}
