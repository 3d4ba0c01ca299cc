// Validation of the asset file and the tolerant reading of the radio file.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/assets.h"

namespace {

// A whole asset file: the eight blocks (block i filled with byte i + 1) and a mesh tail.
std::vector<uint8_t> asset_file(uint32_t vertices, uint32_t triangles, uint32_t bone = 3)
{
    std::vector<uint8_t> f(ASSET_BLOCKS_TOTAL, 0);
    uint32_t at = 0;
    for (int i = 0; i < 8; i++) {
        memset(f.data() + at, i + 1, ASSET_BLOCK_SIZES[i]);
        at += ASSET_BLOCK_SIZES[i];
    }
    auto put = [&f](uint32_t v) {
        for (int i = 0; i < 4; i++)
            f.push_back((uint8_t)(v >> (8 * i)));
    };
    put(vertices);
    put(triangles);
    for (uint32_t v = 0; v < vertices; v++)
        for (int w = 0; w < 8; w++)
            put(w == 6 ? bone : w == 4 ? 0x3F800000u : 0); // at the bone's origin, normal +y
    f.resize(f.size() + 12 * (size_t)triangles, 0);
    return f;
}

bool unpack(const std::vector<uint8_t>& f) { return unpack_assets(f.data(), (int32_t)f.size()); }

uint32_t read_u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

} // namespace

TEST(AssetFile, AcceptsEmptyAndLargestMeshes)
{
    EXPECT_TRUE(unpack(asset_file(0, 0)));
    EXPECT_TRUE(unpack(asset_file(16384, 32000)));
    EXPECT_EQ(asset_file(16384, 32000).size() - ASSET_BLOCKS_TOTAL, 908296u);
    EXPECT_TRUE(unpack(asset_file(3, 1, 10)));
}

TEST(AssetFile, CopiesBlocksAndMeshToTheirPlaces)
{
    ASSERT_TRUE(unpack(asset_file(2, 1)));
    struct Case { uint32_t id; uint8_t fill; } cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {5, 5}, {6, 6}, {99, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(asset_block(c.id)[0], c.fill) << c.id;
    EXPECT_EQ(title_images()[0], 7);
    EXPECT_EQ(font_glyphs()[132159], 8);
    uint32_t generation = mesh_generation;
    const uint8_t* mesh = asset_block(4);
    EXPECT_EQ(mesh_generation, generation + 1); // asking for the mesh area counts as a change
    EXPECT_EQ(read_u32(mesh), 2u);
    EXPECT_EQ(read_u32(mesh + 4), 1u);
}

TEST(AssetFile, RejectsMalformedFiles)
{
    struct Case { const char* what; std::vector<uint8_t> file; } cases[] = {
        {"no tail", std::vector<uint8_t>(ASSET_BLOCKS_TOTAL, 0)},
        {"too short for the blocks", std::vector<uint8_t>(ASSET_BLOCKS_TOTAL - 1, 0)},
        {"empty", {}},
        {"tail of four bytes", std::vector<uint8_t>(ASSET_BLOCKS_TOTAL + 4, 0)},
        {"too many vertices", asset_file(16385, 0)},
        {"too many triangles", asset_file(0, 32001)},
        {"bone field 11", asset_file(5, 2, 11)},
        {"one byte extra", [] { auto f = asset_file(4, 4); f.push_back(0); return f; }()},
        {"one byte missing", [] { auto f = asset_file(4, 4); f.pop_back(); return f; }()},
        {"tail of 992009 bytes", [] { auto f = asset_file(0, 0); f.resize(ASSET_BLOCKS_TOTAL + 992009, 0); return f; }()},
    };
    for (const Case& c : cases) {
        uint32_t generation = mesh_generation;
        EXPECT_FALSE(unpack(c.file)) << c.what;
        EXPECT_EQ(mesh_generation, generation) << c.what;
    }
    EXPECT_FALSE(unpack_assets(nullptr, -1));
}

// A mesh of the right length is refused only for a number that is not one: NaN or an infinity
// in any position or normal field, at the first vertex or one in the middle of the table.
TEST(AssetFile, RejectsMeshesWithNonFiniteVertices)
{
    const float nan = std::nanf(""), inf = INFINITY;
    for (int word = 0; word < 6; word++) // 0..2 position, 3..5 normal
        for (float value : {nan, -nan, inf, -inf})
            for (uint32_t at : {0u, 6u}) {
                auto f = asset_file(7, 2);
                memcpy(f.data() + ASSET_BLOCKS_TOTAL + 8 + 32 * at + 4 * word, &value, 4);
                uint32_t generation = mesh_generation;
                EXPECT_FALSE(unpack(f)) << "field " << word << " = " << value << " at vertex " << at;
                EXPECT_EQ(mesh_generation, generation);
            }
    // a NaN bit pattern in the bone field is an out-of-range bone
    auto f = asset_file(7, 2);
    uint32_t nan_bits = 0x7FC00000u;
    memcpy(f.data() + ASSET_BLOCKS_TOTAL + 8 + 32 * 3 + 24, &nan_bits, 4);
    EXPECT_FALSE(unpack(f));
}

// Every finite number is content laid out right: far out, tiny, a normal of any length or none.
TEST(AssetFile, AcceptsMeshesOfAnyFiniteNumbers)
{
    struct Case {
        const char* what;
        int word; // 0..2 position, 3..5 normal
        float value;
    } cases[] = {
        {"position 2.5 m out", 2, -2.5f}, {"position 1e30", 0, 1e30f},    {"position -1e30", 1, -1e30f},
        {"position 1e-30", 2, 1e-30f},    {"largest float", 0, FLT_MAX},  {"smallest subnormal", 1, FLT_TRUE_MIN},
        {"zero normal", 4, 0.0f},         {"normal of length 0.005", 4, 0.005f}, {"normal of length 150", 4, 150.0f},
        {"normal 1e30", 5, 1e30f},        {"normal -0", 4, -0.0f},
    };
    for (const Case& c : cases)
        for (uint32_t at : {0u, 6u}) {
            auto f = asset_file(7, 2);
            memcpy(f.data() + ASSET_BLOCKS_TOTAL + 8 + 32 * at + 4 * c.word, &c.value, 4);
            uint32_t generation = mesh_generation;
            EXPECT_TRUE(unpack(f)) << c.what << " at vertex " << at;
            EXPECT_EQ(mesh_generation, generation + 1) << c.what;
        }
    // the largest mesh with every byte zero: no normals, every vertex on the board's centre
    auto zeros = asset_file(16384, 32000);
    memset(zeros.data() + ASSET_BLOCKS_TOTAL + 8, 0, 32 * 16384);
    EXPECT_TRUE(unpack(zeros));
}

TEST(AssetFile, LargeTailIsRejectedBeforeItsCountsAreRead)
{
    // counts that would match exactly, but the tail is over the mesh area's size
    auto f = asset_file(0, 0);
    f.resize(ASSET_BLOCKS_TOTAL + 992012, 0);
    uint32_t v = 0, t = (992012 - 8) / 12;
    memcpy(f.data() + ASSET_BLOCKS_TOTAL, &v, 4);
    memcpy(f.data() + ASSET_BLOCKS_TOTAL + 4, &t, 4);
    EXPECT_FALSE(unpack(f));
}

namespace {

// Runs the file loaders in a scratch directory holding the given files.
class LoaderDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        char templ[] = "/tmp/quelv-assets-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
        ASSERT_NE(getcwd(old_dir, sizeof(old_dir)), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        clear_radio();
    }
    void TearDown() override
    {
        clear_radio();
        unlink("Quelvarin.dat");
        unlink("Quelvarin.fm");
        EXPECT_EQ(chdir(old_dir), 0);
        rmdir(dir.c_str());
    }
    static void clear_radio()
    {
        for (int i = 0; i < RADIO_TRACKS; i++) {
            free(radio_data[i]);
            radio_data[i] = nullptr;
            radio_length[i] = 0;
        }
    }
    static void write(const char* name, const std::vector<uint8_t>& bytes)
    {
        FILE* f = fopen(name, "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    static void track(std::vector<uint8_t>& out, uint32_t declared, uint32_t present, uint8_t value)
    {
        for (int i = 0; i < 4; i++)
            out.push_back((uint8_t)(declared >> (8 * i)));
        out.insert(out.end(), present, value);
    }
    std::string dir;
    char old_dir[4096];
};

} // namespace

TEST_F(LoaderDir, AssetFileMissingOrTooLong)
{
    EXPECT_FALSE(load_assets());
    // 42,000,001 bytes: rejected on its size alone (a sparse file, nothing is read)
    FILE* f = fopen("Quelvarin.dat", "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fseek(f, 42000000, SEEK_SET), 0);
    fputc(0, f);
    fclose(f);
    EXPECT_FALSE(load_assets());
    write("Quelvarin.dat", asset_file(1, 0));
    EXPECT_TRUE(load_assets());
}

TEST_F(LoaderDir, RadioKeepsTheTracksReadBeforeAFault)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        uint32_t lengths[3];
    };
    std::vector<Case> cases;
    {
        Case c{"three tracks and trailing data", {}, {5, 6, 7}};
        track(c.file, 5, 5, 1);
        track(c.file, 6, 6, 2);
        track(c.file, 7, 7, 3);
        c.file.insert(c.file.end(), 100, 9);
        cases.push_back(c);
    }
    {
        Case c{"second track declares 9,000,000", {}, {5, 0, 0}};
        track(c.file, 5, 5, 1);
        track(c.file, 9000000, 10, 2);
        cases.push_back(c);
    }
    {
        Case c{"cut short inside track 2", {}, {5, 6, 0}};
        track(c.file, 5, 5, 1);
        track(c.file, 6, 6, 2);
        track(c.file, 7, 3, 3);
        cases.push_back(c);
    }
    {
        Case c{"zero length first", {}, {0, 0, 0}};
        track(c.file, 0, 0, 1);
        track(c.file, 6, 6, 2);
        cases.push_back(c);
    }
    {
        Case c{"length cut inside its four bytes", {1, 0}, {0, 0, 0}};
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        clear_radio();
        write("Quelvarin.fm", c.file);
        load_radio();
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(radio_length[i], c.lengths[i]) << c.what << " track " << i;
        if (c.lengths[1]) {
            EXPECT_EQ(radio_data[1][0], 2) << c.what;
        }
    }
    unlink("Quelvarin.fm");
    clear_radio();
    load_radio(); // a missing file is no error
    EXPECT_EQ(radio_length[0], 0u);
}
