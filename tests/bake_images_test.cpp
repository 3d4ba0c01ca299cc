// The baked images and font: the game's loader accepts the file, the glyphs sit in their cells,
// the snow noise tiles, sprite edges are soft, and painting again gives the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/assets.h"
#include "baked_files.h"
#include "game/game.h"
#include "ui/ui.h"
#include "world/world.h"

// The baker's painters, compiled into the test so it can paint the blocks itself.
#include "../tools/bake/images/images.cpp"
#include "../tools/bake/images/backdrops.cpp"
#include "../tools/bake/images/rock.cpp"
#include "../tools/bake/images/snow.cpp"
#include "../tools/bake/images/titles.cpp"
#include "../tools/bake/images/trees.cpp"
#include "../tools/bake/images/paint.cpp"
#include "../tools/bake/images/paint_landscape.cpp"
// (the posters' rider, poster_rider.cpp, is compiled in bake_posters_test.cpp: it needs the
// body's headers, whose colour record shares its name with the painters')

namespace {

// The rock's last row above the ground line: the game sinks its lowest 18 % into the snow.
constexpr int ROCK_GROUND_ROW = 590 - 107;

const std::vector<uint8_t>& baked_file()
{
    static std::vector<uint8_t> bytes;
    if (bytes.empty())
        bytes = read_baked_file("Quelvarin.dat");
    return bytes;
}

const uint8_t* baked_block(int i) { return baked_file().data() + asset_block_offset(i); }

// Ink box of one glyph: first and last row and column with coverage.
struct Ink {
    int top = 56, bottom = -1, left = 40, right = -1;
    int soft = 0; // pixels of partial coverage
};

Ink glyph_ink(char c)
{
    const uint8_t* g = baked_block(7) + (size_t)(c - 32) * 2240;
    Ink ink;
    for (int y = 0; y < 56; y++)
        for (int x = 0; x < 40; x++) {
            uint8_t v = g[y * 40 + x];
            if (!v)
                continue;
            ink.top = y < ink.top ? y : ink.top;
            ink.bottom = y > ink.bottom ? y : ink.bottom;
            ink.left = x < ink.left ? x : ink.left;
            ink.right = x > ink.right ? x : ink.right;
            ink.soft += v < 255;
        }
    return ink;
}

} // namespace

TEST(BakeImages, BakedFileValidates)
{
    const std::vector<uint8_t>& f = baked_file();
    ASSERT_GT(f.size(), ASSET_BLOCKS_TOTAL);
    EXPECT_TRUE(unpack_assets(f.data(), (int32_t)f.size()));
}

TEST(BakeImages, GlyphsSitInTheirCellsAndAdvances)
{
    ASSERT_FALSE(baked_file().empty());
    EXPECT_EQ(glyph_ink(' ').bottom, -1) << "space must be empty";
    Ink h = glyph_ink('H');
    for (char c = '!'; c <= 'Z'; c++) {
        Ink ink = glyph_ink(c);
        ASSERT_GE(ink.bottom, 0) << c << " is empty";
        // nothing cut off at the cell's edges
        EXPECT_GT(ink.left, 0) << c;
        EXPECT_LT(ink.right, 39) << c;
        EXPECT_GT(ink.top, 0) << c;
        EXPECT_LT(ink.bottom, 55) << c;
        EXPECT_GT(ink.soft, 0) << c << " is not anti-aliased";
        // the ink fits its advance (0.55, 0.24 or 0.398 of the 56 rows) and is centred in the cell
        float advance = (c == 'M' || c == 'W') ? 30.8f : (c == '.' || c == ':' || c == '1' || c == 'I') ? 13.4f : 22.3f;
        EXPECT_LE(ink.right - ink.left + 1, advance) << c;
        EXPECT_NEAR(0.5f * (float)(ink.left + ink.right + 1), 20.0f, 1.0f) << c;
    }
    // flat-bottomed capitals and digits stand on one baseline and reach one cap height
    for (char c : std::string("ABEFHIKLMNRTVWXYZ1247")) {
        Ink ink = glyph_ink(c);
        EXPECT_EQ(ink.bottom, h.bottom) << c;
        EXPECT_NEAR(ink.top, h.top, 1) << c;
    }
    EXPECT_GE(h.bottom - h.top + 1, 34) << "capitals should fill most of the cell's height";
}

TEST(BakeImages, SnowNoiseTilesAroundNeutral)
{
    ASSERT_FALSE(baked_file().empty());
    const uint8_t* a = baked_block(3);
    auto at = [a](int x, int y) { return (float)a[4 * (((size_t)(y & 1023) << 10) + (size_t)(x & 1023))]; };
    double sum = 0.0, sq = 0.0;
    for (int y = 0; y < 1024; y++)
        for (int x = 0; x < 1024; x++) {
            sum += at(x, y);
            sq += at(x, y) * at(x, y);
        }
    double mean = sum / (1024.0 * 1024.0);
    EXPECT_NEAR(mean, 222.0, 1.5);
    EXPECT_GT(sq / (1024.0 * 1024.0) - mean * mean, 9.0) << "the noise is too flat to show";
    // a step across the wrap seam is no larger than a step inside the tile, both ways
    for (int axis = 0; axis < 2; axis++) {
        double seam = 0.0, inside = 0.0;
        for (int i = 0; i < 1024; i++) {
            float s0 = axis ? at(i, 1023) : at(1023, i), s1 = axis ? at(i, 0) : at(0, i);
            float i0 = axis ? at(i, 511) : at(511, i), i1 = axis ? at(i, 512) : at(512, i);
            seam += (s1 - s0) * (s1 - s0);
            inside += (i1 - i0) * (i1 - i0);
        }
        EXPECT_LT(seam, 1.6 * inside + 1024.0) << "axis " << axis;
    }
}

TEST(BakeImages, SpritesHaveSoftEdgesAndStandOnTheirFoot)
{
    ASSERT_FALSE(baked_file().empty());
    struct Sprite {
        const uint8_t* pixels;
        int stride, x0, w, h;
        int foot; // the row it stands on: a tree's bottom row, the rock's ground line
        const char* name;
    };
    const Sprite sprites[] = {
        {baked_block(1), 1536, 0, 512, 1024, 1023, "tree 0"},
        {baked_block(1), 1536, 512, 512, 1024, 1023, "tree 1"},
        {baked_block(1), 1536, 1024, 512, 1024, 1023, "tree 2"},
        {baked_block(2), 1180, 0, 1180, 590, ROCK_GROUND_ROW, "rock"},
    };
    for (const Sprite& s : sprites) {
        auto alpha = [&s](int x, int y) { return s.pixels[4 * ((size_t)y * s.stride + s.x0 + x) + 3]; };
        int soft = 0, solid = 0;
        for (int y = 0; y < s.h; y++)
            for (int x = 0; x < s.w; x++) {
                soft += alpha(x, y) > 0 && alpha(x, y) < 255;
                solid += alpha(x, y) == 255;
            }
        EXPECT_GT(solid, s.w * s.h / 8) << s.name;
        // a hard-edged silhouette would have next to none; a smooth rim, one per pixel of outline
        EXPECT_GT(soft, (s.w + s.h) / 2) << s.name;
        // clear at the top and the sides, so nothing is cut off or bleeds into a neighbour
        for (int x = 0; x < s.w; x++)
            EXPECT_EQ(alpha(x, 0), 0) << s.name << " top row, column " << x;
        for (int y = 0; y < s.h; y++) {
            EXPECT_EQ(alpha(0, y), 0) << s.name << " left edge, row " << y;
            EXPECT_EQ(alpha(s.w - 1, y), 0) << s.name << " right edge, row " << y;
        }
        // standing on its foot at its middle
        EXPECT_EQ(alpha(s.w / 2, s.foot), 255) << s.name;
    }
}

// The rock's foot is buried in drift snow with the terrain's shade and detail texture, which
// thins out in clumps below the ground line: the sprite has no straight bottom edge to show
// over the nearer snow. The drift's top edge is ragged against the stone, and the stone has the
// light and shade of a round boulder.
TEST(BakeImages, RockStandsInADriftOfTerrainSnow)
{
    ASSERT_FALSE(baked_file().empty());
    const uint8_t* rock = baked_block(2);
    const int W = 1180, H = 590;
    auto px = [rock](int x, int y) { return rock + 4 * ((size_t)y * W + x); };
    auto lum = [&px](int x, int y) { return (px(x, y)[0] * 3 + px(x, y)[1] * 6 + px(x, y)[2]) / 10.0f; };
    // nothing of the sprite is left along its bottom rows
    for (int y : {H - 1, H - 4})
        for (int x = 0; x < W; x++)
            ASSERT_EQ(px(x, y)[3], 0) << "row " << y << ", column " << x;
    // below the ground line the drift thins out: each column loses it at a row of its own
    int first_gone = H, last_gone = 0, thin = 0;
    for (int x = W / 5; x < 4 * W / 5; x++) {
        int y = ROCK_GROUND_ROW;
        while (y < H && px(x, y)[3] >= 128)
            y++;
        first_gone = y < first_gone ? y : first_gone;
        last_gone = y > last_gone ? y : last_gone;
        for (int k = ROCK_GROUND_ROW; k < H; k++)
            thin += px(x, k)[3] > 0 && px(x, k)[3] < 255;
    }
    EXPECT_GT(first_gone, ROCK_GROUND_ROW) << "the drift is cut off at the ground line";
    EXPECT_GT(last_gone - first_gone, 20) << "the drift's lower edge is a straight line";
    EXPECT_GT(thin, 3 * W / 5 * 10) << "the drift stops without thinning";
    // above the ground line: open snow on GHOST RIDGE at shade 0.86 (base (75, 110, 159) plus
    // 0.86 of its range (161, 132, 94)) on average, with the terrain's grain on it
    const float snow[3] = {75.0f + 0.86f * 161.0f, 110.0f + 0.86f * 132.0f, 159.0f + 0.86f * 94.0f};
    double sum[3] = {0, 0, 0}, grain = 0.0;
    int count = 0;
    for (int y = ROCK_GROUND_ROW - 12; y <= ROCK_GROUND_ROW; y += 2)
        for (int x = W / 5; x < 4 * W / 5; x += 2) {
            ASSERT_EQ(px(x, y)[3], 255) << "row " << y << ", column " << x;
            for (int c = 0; c < 3; c++)
                sum[c] += px(x, y)[c];
            grain += std::fabs(lum(x, y) - lum(x + 2, y));
            count++;
        }
    for (int c = 0; c < 3; c++)
        EXPECT_NEAR(sum[c] / count, snow[c], 8.0) << "channel " << c;
    EXPECT_GT(grain / count, 2.2) << "the drift is smooth where the terrain's snow has grain";
    // the drift's top over the stone: the first row from the bottom up that is no longer snow
    auto is_snow = [&](int x, int y) {
        const uint8_t* p = px(x, y);
        return p[3] == 255 && p[0] > 170 && p[2] > 215;
    };
    int lowest = H, highest = 0;
    std::vector<int> stone;
    for (int x = 2 * W / 10; x < 8 * W / 10; x++) {
        int y = ROCK_GROUND_ROW;
        while (y > 0 && is_snow(x, y))
            y--;
        lowest = y < lowest ? y : lowest;
        highest = y > highest ? y : highest;
        // stone straight above the drift: lit stone and shaded stone, not one flat tone
        for (int k = 8; k < 120; k += 4) {
            const uint8_t* p = px(x, y - k);
            if (p[3] == 255 && !is_snow(x, y - k))
                stone.push_back((p[0] * 3 + p[1] * 6 + p[2]) / 10);
        }
    }
    EXPECT_GT(highest - lowest, 20) << "the drift's top edge is a straight line";
    EXPECT_LT(H - highest, H / 2) << "the drift buries too much of the rock";
    ASSERT_GT(stone.size(), 500u);
    std::sort(stone.begin(), stone.end());
    EXPECT_GT(stone[stone.size() * 9 / 10] - stone[stone.size() / 10], 50) << "the stone is lit flat";
}

// The park poster's kicker stands on the snow: dark where its wall meets the snow and a shadow
// thrown left along it, against open snow at the same rows past its knuckle. And it ends short
// of the radio lines that the title screen writes at the bottom right, at every radio title.
TEST(BakeImages, ParkKickerStandsOnTheSnowClearOfTheRadioLines)
{
    ASSERT_FALSE(baked_file().empty());
    const int W = 1280, H = 720, S = H / 25, MARGIN = 6; // the title screen at 1280 x 720
    // canvas columns (twice the poster's) to screen columns; what the kicker paints ends 3 past it
    const float right = (PARK_KICKER.x1 + PARK_KICKER.back + 3.0f) / 2.0f * (float)W / 960.0f;
    std::vector<const char*> lines = {"K   QUELVARIN FM    /    L   NEXT", "OFF"};
    for (const char* title : radio_titles)
        lines.push_back(title);
    for (const char* line : lines)
        EXPECT_LT(right + (float)MARGIN, (float)(W - W / 19 - text_width(line, S))) << line;

    const uint8_t* poster = baked_block(6) + (size_t)2 * 960 * 540 * 4;
    // mean luminance of poster rows [y0, y1) over canvas columns [x0, x1)
    auto band = [poster](float x0, float x1, float y0, float y1) {
        double sum = 0.0;
        int n = 0;
        for (int y = (int)(y0 / 2.0f); y < (int)(y1 / 2.0f); y++)
            for (int x = (int)(x0 / 2.0f); x < (int)(x1 / 2.0f); x++) {
                const uint8_t* p = poster + 4 * ((size_t)y * 960 + x);
                sum += (p[0] * 3 + p[1] * 6 + p[2]) / 10.0;
                n++;
            }
        return n ? sum / n : 0.0;
    };
    const Kicker& k = PARK_KICKER;
    float past = k.x1 + k.back + 0.03f * CW, h = k.lip_h;
    // the rows just under the wall's foot
    EXPECT_GT(band(past, past + 0.05f * CW, k.base_y + 2.0f, k.base_y + 0.06f * h) -
                  band(k.x0 + 0.5f * (k.x1 - k.x0), k.x1, k.base_y + 2.0f, k.base_y + 0.06f * h), 10.0)
        << "no dark where the wall meets the snow";
    // its cast shadow, painted alone on white: thrown left (away from the low sun on the right)
    // onto the snow behind the transition, over the kicker's own top
    Canvas C;
    C.init(CW, CH);
    for (int y = 0; y < CH; y++)
        for (int x = 0; x < CW; x++)
            C.set(x, y, rgb(1.0f, 1.0f, 1.0f));
    kicker_shadow(C, k, rgb(0.0f, 0.0f, 0.0f));
    int behind = 0, right_of_knuckle = 0, above = 0;
    for (int y = 0; y < CH; y++)
        for (int x = 0; x < CW; x++) {
            if (C.at(x, y)[0] > 0.9f)
                continue;
            behind += (float)x > k.x0 && (float)x < k.x1 && (float)y + 1.0f < k.base_y - kicker_height(k, (float)x + 0.5f);
            right_of_knuckle += (float)x > k.x1 + k.back + 3.0f;
            above += (float)y < k.base_y - k.lip_h;
        }
    EXPECT_GT(behind, 1500) << "no shadow of the kicker on the snow";
    EXPECT_EQ(right_of_knuckle, 0);
    EXPECT_EQ(above, 0);
}

TEST(BakeImages, BackdropsAndTitlesAreOpaque)
{
    ASSERT_FALSE(baked_file().empty());
    for (int block : {0, 4, 5, 6}) {
        const uint8_t* p = baked_block(block);
        size_t transparent = 0;
        for (size_t i = 3; i < ASSET_BLOCK_SIZES[block]; i += 4)
            transparent += p[i] != 255;
        EXPECT_EQ(transparent, 0u) << "block " << block;
    }
}

TEST(BakeImages, PaintingAgainGivesTheSameBytes)
{
    ASSERT_FALSE(baked_file().empty());
    std::vector<uint8_t> first(ASSET_BLOCKS_TOTAL), second(ASSET_BLOCKS_TOTAL);
    // the posters' rider poses over the baker's flat snow: no course is built there
    std::vector<float> heights(height_grid, height_grid + GRID_CELLS);
    std::fill(height_grid, height_grid + GRID_CELLS, 0.0f);
    for (std::vector<uint8_t>* run : {&first, &second}) {
        uint8_t* blocks[8];
        size_t at = 0;
        for (int i = 0; i < 8; i++) {
            blocks[i] = run->data() + at;
            at += ASSET_BLOCK_SIZES[i];
        }
        bake_images(blocks);
        bake_titles(blocks, baked_file().data() + ASSET_BLOCKS_TOTAL);
    }
    std::copy(heights.begin(), heights.end(), height_grid);
    size_t images = ASSET_BLOCKS_TOTAL - ASSET_BLOCK_SIZES[7];
    EXPECT_EQ(memcmp(first.data(), second.data(), images), 0);
    // and the same as the baker wrote in its own process
    EXPECT_EQ(memcmp(first.data(), baked_file().data(), images), 0);
}
