// Mountain course builds: feature counts and placement, determinism, object order and
// placement rules, rails, shadows and the brightness floor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "world/course.h"

namespace {

// Folds each byte into h by xor, then multiply, so byte order matters. Passing an earlier result
// as h chains several ranges into one hash, and an empty range returns h unchanged.
uint64_t fnv(const void* data, size_t size, uint64_t h = 1469598103934665603ull)
{
    const unsigned char* p = (const unsigned char*)data;
    for (size_t i = 0; i < size; i++) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Everything a build writes: grids over its rows (shade over rows 1..R-2) and the tables.
uint64_t world_hash()
{
    // The cell count follows the course built last, so a hash only describes the world right after
    // its generate_course.
    size_t cells = (size_t)course_rows() * GRID_COLUMNS;
    uint64_t h = fnv(height_grid, cells * sizeof(float));
    h = fnv(paint_grid, cells, h);
    h = fnv(shadow_grid, cells, h);
    // Starting one row in and dropping two rows' worth of cells leaves out both the first and the
    // last row.
    h = fnv(shade_grid + GRID_COLUMNS, cells - 2 * GRID_COLUMNS, h);
    // The tables are hashed as raw bytes up to their live counts, so leftovers past a count don't
    // matter, but a difference in any bit of a live entry does.
    h = fnv(jumps, (size_t)jump_count * sizeof(Jump), h);
    h = fnv(rails, (size_t)rail_count * sizeof(Rail), h);
    h = fnv(objects, (size_t)object_count * sizeof(SceneObject), h);
    return h ^ (uint64_t)course_index;
}

// Width is what tells main jumps from side kickers here. The comparison is exact, so callers must
// pass the very float value the build stored.
int count_jumps_with_half_width(float half_width)
{
    int n = 0;
    for (int i = 0; i < jump_count; i++)
        n += jumps[i].half_width == half_width;
    return n;
}

int count_objects(int32_t kind)
{
    int n = 0;
    for (int i = 0; i < object_count; i++)
        n += objects[i].kind == kind;
    return n;
}

} // namespace

TEST(CourseBuild, FeatureCountsAndEnds)
{
    struct Case {
        int32_t index;
        float main_half_width;
        int main_jumps, side_kickers, rails;
        float first_lip, last_z;
        bool rocks;
    };
    const Case cases[] = {
        {0, 5.3f, 14, 14, 19, 2.55f, 1640.0f, true},  // GHOST RIDGE
        {1, 3.5f, 9, 0, 7, 1.95f, 1222.0f, false},    // TIMBER PASS
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(mountains[c.index].name);
        generate_course(c.index);
        EXPECT_EQ(course_index, c.index);
        EXPECT_EQ(count_jumps_with_half_width(c.main_half_width), c.main_jumps);
        EXPECT_EQ(count_jumps_with_half_width(3.8f), c.side_kickers);
        // With the two counts above, this also rules out a jump of any third width.
        EXPECT_EQ(jump_count, c.main_jumps + c.side_kickers);
        EXPECT_EQ(rail_count, c.rails);
        EXPECT_EQ(count_objects(OBJ_ROCK) > 0, c.rocks);
        EXPECT_EQ(count_objects(OBJ_FINISH), 1);
        EXPECT_EQ(count_objects(OBJ_JUMP_FLAG), 2 * jump_count);

        EXPECT_EQ(jumps[0].z, 54.0f);
        EXPECT_EQ(jumps[0].x, 0.0f);
        EXPECT_EQ(jumps[0].lip_height, c.first_lip);
        // Takes the largest z among the main jumps, so neither the table's order nor a late side
        // kicker can affect the result.
        float last = 0.0f;
        for (int i = 0; i < jump_count; i++)
            if (jumps[i].half_width == c.main_half_width)
                last = jumps[i].z > last ? jumps[i].z : last;
        EXPECT_EQ(last, c.last_z);
        EXPECT_LT(last, (float)(course.length - 58));
    }
}

TEST(CourseBuild, TimberPassRailsBesideOddJumpsAndBetweenEveryThird)
{
    generate_course(1);
    // between jumps k = 0, 3, 6 at z_k + 80.3 rounded, on the centre line; before jumps
    // k = 1, 3, 5, 7 at z_k - 7, 7 m from the jump's centre towards the course's
    struct Expected {
        float z;
        int jump; // -1: between jumps
    };
    // Jump 0 stands at z 54, and 54 + 80.3 = 134.3 rounds to 134. Jump 3 gives two rails: 485 puts
    // it at 492, and 492 + 80.3 = 572.3 rounds to 572.
    const Expected expected[] = {{134, -1}, {193, 1}, {485, 3}, {572, -1}, {777, 5}, {1010, -1}, {1069, 7}};
    // Stops the test on a wrong count, because the loop below indexes seven rails.
    ASSERT_EQ(rail_count, 7);
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(rails[i].z, expected[i].z) << i;
        if (expected[i].jump < 0) {
            EXPECT_EQ(rails[i].x, course_centre_x(rails[i].z)) << i;
            EXPECT_EQ(rails[i].length, 13.0f);
        } else {
            const Jump& j = jumps[expected[i].jump];
            // The side is judged at the jump's own depth, not the rail's. A jump right of the
            // centre line gets -1, so its rail lies 7 m to the left; one exactly on the line gets
            // +1.
            float towards = j.x > course_centre_x(j.z) ? -1.0f : 1.0f;
            EXPECT_EQ(rails[i].x, j.x + 7.0f * towards) << i;
            EXPECT_EQ(rails[i].length, 12.0f);
        }
    }
}

TEST(CourseBuild, SameBytesWhateverWasBuiltBeforeAndOnAnyThreadCount)
{
    uint64_t first[3];
    for (int index = 0; index < 3; index++) {
        generate_course(index);
        first[index] = world_hash();
    }
    int32_t saved = course_build_threads;
    // Against the first round's 0, 1, 2, these orders change what was built before a course: 0 now
    // follows 2. Each pass also starts with the course built last, so rebuilding over itself is
    // covered too.
    const int32_t orders[][3] = {{2, 0, 1}, {1, 2, 0}};
    const int32_t thread_counts[] = {1, 3};
    for (int pass = 0; pass < 2; pass++) {
        course_build_threads = thread_counts[pass];
        for (int32_t index : orders[pass]) {
            generate_course(index);
            EXPECT_EQ(world_hash(), first[index]) << index << " on " << course_build_threads << " threads";
        }
    }
    // The thread count is a global that later tests would inherit. The checks above are EXPECT, so
    // a mismatch still reaches this line.
    course_build_threads = saved;
}

TEST(CourseBuild, RowsBeyondTheCourseKeepWhatWasThere)
{
    generate_course(0); // writes all rows
    // Worked out from the mountain table because the park isn't built yet. Rows are half a metre
    // apart and row 68 is z = 0, so 2L + 616 rows end just short of L + 274.
    int32_t park_rows = 2 * mountains[2].length + 616;
    const float* beyond = height_grid + (size_t)park_rows * GRID_COLUMNS;
    uint64_t before = fnv(beyond, (size_t)(GRID_ROWS - park_rows) * GRID_COLUMNS * sizeof(float));
    generate_course(2);
    EXPECT_EQ(fnv(beyond, (size_t)(GRID_ROWS - park_rows) * GRID_COLUMNS * sizeof(float)), before);
}

TEST(CourseBuild, ObjectsSortedFarFirstWithTiesInPlacementOrder)
{
    for (int index = 0; index < 3; index++) {
        generate_course(index);
        for (int i = 1; i < object_count; i++)
            ASSERT_GE(objects[i - 1].z, objects[i].z) << index << " at " << i;
        // the finish: left banner post, right banner post, then the arch, all at z = L
        int at = -1;
        for (int i = 0; i < object_count && at < 0; i++)
            if (objects[i].z == (float)course.length)
                at = i;
        // Guards the reads at at + 1 and at + 2. The loop stops at the first match, so at is the
        // earliest of the objects sharing the finish depth.
        ASSERT_GE(at, 0);
        EXPECT_EQ(objects[at].kind, OBJ_BANNER);
        EXPECT_EQ(objects[at].tag, -1);
        EXPECT_EQ(objects[at + 1].kind, OBJ_BANNER);
        EXPECT_EQ(objects[at + 1].tag, 1);
        EXPECT_EQ(objects[at + 2].kind, OBJ_FINISH);
    }
}

TEST(CourseBuild, FinishingKeepsEqualDepthsInTheirOrder)
{
    generate_course(0);
    object_count = 0;
    const float depths[] = {5.0f, 7.0f, 5.0f, 9.0f, 7.0f, 5.0f, 11.0f};
    // The tag records the order of insertion, which makes ties visible after sorting: the three
    // objects at depth 5 must come out as 0, 2, 5.
    for (int i = 0; i < 7; i++)
        add_object(OBJ_FINISH, i, 0.0f, depths[i], 5.1f, 16.0f);
    finish_objects();
    const int32_t order[] = {6, 3, 1, 4, 0, 2, 5};
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(objects[i].tag, order[i]) << i;
}

TEST(CourseBuild, FullObjectTableDropsObjectsButKeepsJumps)
{
    generate_course(0);
    int32_t jumps_before = jump_count;
    // Leaves exactly one free slot by moving the count alone.
    object_count = MAX_OBJECTS - 1;
    add_side_kicker(500.0f, 3.0f, 1.75f, 3.8f, 10.0f); // room for its left flag only
    EXPECT_EQ(jump_count, jumps_before + 1);
    EXPECT_EQ(object_count, MAX_OBJECTS);
    EXPECT_EQ(objects[MAX_OBJECTS - 1].kind, OBJ_JUMP_FLAG);
    EXPECT_EQ(objects[MAX_OBJECTS - 1].tag, -1);
    EXPECT_EQ(objects[MAX_OBJECTS - 1].x, 3.0f - (3.8f - 0.6f));
    add_object(OBJ_TREE, 0, 0.0f, 0.0f, 5.0f, 2.0f);
    EXPECT_EQ(object_count, MAX_OBJECTS);
}

TEST(CourseBuild, CourseSideTreesKeepOffJumpsAndRails)
{
    for (int index = 0; index < 2; index++) {
        generate_course(index);
        int found = 0;
        for (int n = 0; n < object_count; n++) {
            const SceneObject& o = objects[n];
            // course-side trees: whole-metre z on the 34 m (16 m) lattice from 38, within 0.78 widths
            int32_t step = index == 1 ? 16 : 34;
            // Course-side trees are recognised by their numbers: lattice depth, distance from the
            // centre line and width-to-height ratio must all match. The 0.01 allows for float
            // rounding at the ends of the band.
            float off = fabsf(o.x - course_centre_x(o.z));
            if (o.kind != OBJ_TREE || o.z != floorf(o.z) || ((int32_t)o.z - 38) % step != 0
                || off < 0.54f * course.width - 0.01f || off > 0.78f * course.width + 0.01f || o.width != 0.4f * o.height)
                continue;
            found++;
            // A tree breaks the rule only when it is close both along and across: for a half width
            // of 3.5, within 21 m along and 4.5 m across.
            for (int i = 0; i < jump_count; i++)
                EXPECT_FALSE(fabsf(jumps[i].z - o.z) < 21.0f && fabsf(jumps[i].x - o.x) < jumps[i].half_width + 1.0f)
                    << "tree at " << o.x << ", " << o.z << " by jump " << i;
            // The zone is longer behind the rail than before it. A 13 m rail at z 134 keeps trees
            // out from 114 to 175, within 4.2 m of its line.
            for (int i = 0; i < rail_count; i++)
                EXPECT_FALSE(rails[i].z - 20.0f < o.z && o.z < rails[i].z + rails[i].length + 28.0f && fabsf(rails[i].x - o.x) < 4.2f)
                    << "tree at " << o.x << ", " << o.z << " by rail " << i;
        }
        EXPECT_GT(found, 20) << index; // the rule was actually exercised
    }
}

TEST(CourseBuild, GroundBesideRailsDropsBelowTheClearance)
{
    for (int index = 0; index < 3; index++) {
        generate_course(index);
        for (int n = 0; n < rail_count; n++) {
            const Rail& rail = rails[n];
            float slope = (rail.y_end - rail.y_start) / rail.length;
            // Turns metres into grid cells, two per metre, with column 192 at x = 0 and row 68 at
            // z = 0; x = 10 gives column 212.
            int32_t column = nearest_int(2.0f * rail.x) + 192;
            for (int32_t row = nearest_int(2.0f * rail.z) + 68; row < nearest_int(2.0f * (rail.z + rail.length)) + 68; row++) {
                float z = (float)row / 2.0f - 34.0f;
                float u = z - rail.z;
                // The first 2.5 m of the rail are exempt from the clearance check.
                if (u < 2.5f)
                    continue;
                float line = rail.y_start + slope * u;
                EXPECT_LE(height_grid[row * GRID_COLUMNS + column], line + 0.205f + 1e-4f)
                    << index << " rail " << n << " u " << u;
            }
            // the in-run ends on the deck 0.57 above the rail line
            int32_t lip_row = nearest_int(2.0f * rail.z) + 67;
            // The lip row is the one just before the rail, so for a whole-metre z this is -0.5 and
            // the rail line is extended back by half a metre.
            float u = (float)lip_row / 2.0f - 34.0f - rail.z;
            EXPECT_NEAR(height_grid[lip_row * GRID_COLUMNS + column], rail.y_start + slope * u + 0.57f, 0.06f)
                << index << " rail " << n;
        }
    }
}

TEST(CourseBuild, BrightnessNeverBelowFloor)
{
    for (int index = 0; index < 3; index++) {
        generate_course(index);
        int32_t rows = course_rows();
        uint8_t lowest = 255;
        // Skips the first and last rows, which the world hash leaves out of the shade grid as
        // well.
        for (int32_t v = GRID_COLUMNS; v < (rows - 1) * GRID_COLUMNS; v++)
            lowest = shade_grid[v] < lowest ? shade_grid[v] : lowest;
        EXPECT_GE(lowest, 14) << index;
        EXPECT_LE(lowest, 60) << index; // shadows and hollows do darken the snow
    }
}

TEST(CastShadow, FootDarknessAndGridEdges)
{
    struct Case {
        int32_t index;
        float reach, spread;
        int expected; // min(0.75 (0.2 + 0.87 spread), 1) M at the foot
    };
    // M is 145 for courses 0 and 2 and 112 for course 1. Spread 0.5 gives 0.75 × 0.635 = 0.476, so
    // 69 and 53 after truncation; spread 2 gives 1.455, capped to 1.
    const Case cases[] = {
        {0, 10.0f, 0.5f, (int)(0.75f * (0.2f + 0.87f * 0.5f) * 145.0f)},
        {1, 10.0f, 0.5f, (int)(0.75f * (0.2f + 0.87f * 0.5f) * 112.0f)},
        {0, 3.0f, 2.0f, 145},   // saturates
        {2, 0.0f, 0.3f, (int)(0.75f * (0.2f + 0.87f * 0.3f) * 145.0f)}, // no reach: the foot only
    };
    for (const Case& c : cases) {
        // Only the index is set, with no build, so the grid holds nothing but the shadow cast
        // below.
        course_index = c.index;
        memset(shadow_grid, 0, sizeof(shadow_grid));
        cast_shadow(10.0f, 100.0f, c.reach, c.spread); // column 212, row 268
        EXPECT_EQ(shadow_grid[268 * GRID_COLUMNS + 212], c.expected) << c.index << " " << c.reach;
        EXPECT_EQ(shadow_grid[268 * GRID_COLUMNS + 213], 0); // nothing towards +x
    }
    memset(shadow_grid, 0, sizeof(shadow_grid));
    // This foot lies at column 2, row 2, so a reach of 20 m has to be cut at the grid's edge.
    cast_shadow(-95.0f, -33.0f, 20.0f, 3.0f); // runs off the grid's first cells
    cast_shadow(10.0f, 100.0f, -1.0f, 1.0f);  // negative reach: nothing
    EXPECT_EQ(shadow_grid[268 * GRID_COLUMNS + 212], 0);
}

TEST(CourseBuild, KickerLipsPaintedAcrossAndStripedAlongTheSides)
{
    for (int index = 0; index < 2; index++) {
        generate_course(index);
        int all_stripes = 0;
        for (int n = 0; n < jump_count; n++) {
            const Jump& j = jumps[n];
            const uint8_t* lip = paint_grid + (int)(2.0f * j.z + 68.0f) * GRID_COLUMNS;
            int painted = 0, beyond = 0;
            for (int c = 0; c < GRID_COLUMNS; c++) {
                float across = fabsf((float)c / 2.0f - 96.0f - j.x);
                if (across < j.half_width)
                    painted += lip[c] == PAINT_KICKER;
                else
                    beyond += lip[c] == PAINT_KICKER;
            }
            // Two cells per metre over twice the half width make 4 × half width cells. One fewer
            // is accepted because cells exactly on the edge don't count: 3.5 centred on a cell
            // covers 13, not 14.
            EXPECT_GE(painted, (int)(4.0f * j.half_width) - 1) << index << " jump " << n;
            EXPECT_EQ(beyond, 0) << index << " jump " << n;
            // the side stripes run up the ramp, 0.74 m inside its edges; at 0.48 m wide they
            // fall between the cells of some jumps
            const uint8_t* ramp = lip - 6 * GRID_COLUMNS;
            // The ramp row lies six rows, or 3 m, before the lip.
            int stripes = 0;
            for (int c = 0; c < GRID_COLUMNS; c++)
                stripes += ramp[c] == PAINT_KICKER;
            EXPECT_LE(stripes, 4) << index << " jump " << n;
            all_stripes += stripes;
        }
        // A single jump may show no stripe cells at all, so their presence is checked over the
        // whole course, at more than one per jump on average.
        EXPECT_GT(all_stripes, jump_count) << index;
    }
}
