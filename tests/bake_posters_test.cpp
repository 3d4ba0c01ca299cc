// The title posters' rider: the baked mesh posed and drawn by the game's body code keeps clear
// of every text and of the button the title screen draws over the poster, on all three mountains.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/assets.h"
#include "baked_files.h"
#include "game/game.h"
#include "ui_test_support.h"

// The poster rider itself; bake_images_test.cpp links against it.
#include "../tools/bake/images/poster_rider.cpp"

namespace {

constexpr int SCREEN_W = 1280, SCREEN_H = 720;
constexpr int CANVAS_W = 1920, CANVAS_H = 1080; // the posters' supersampled canvas: 2 x 960 x 540
constexpr int MARGIN = 6;                        // screen pixels kept free around the texts

// Screen pixels of the title screen that are not poster: letter cells (a solid font fills them
// whole) and the button, seen over a poster of the panel colour that the darkening leaves as it is.
// Every radio title and both stance lines count.
std::vector<bool> title_furniture()
{
    SavedFont font;
    std::vector<uint8_t> posters(title_images(), title_images() + ASSET_BLOCK_SIZES[6]);
    uint32_t* image = (uint32_t*)rewrite_title_images();
    for (size_t i = 0; i < ASSET_BLOCK_SIZES[6] / 4; i++)
        image[i] = COLOUR_PANEL;
    memset(rewrite_font_glyphs(), 255, FONT_BYTES);
    std::vector<bool> furniture(SCREEN_W * SCREEN_H, false);
    int32_t saved_state = game_state, saved_track = radio_track;
    bool saved_goofy = goofy, saved_music = music_on, saved_sound = sound_on;
    game_state = STATE_TITLE;
    music_on = sound_on = true;
    for (int m = 0; m < POSTER_COUNT; m++)
        for (int track = 0; track < 3; track++)
            for (bool g : {false, true}) {
                selected_mountain = m;
                radio_track = track;
                goofy = g;
                render_frame(SCREEN_W, SCREEN_H);
                for (int i = 0; i < SCREEN_W * SCREEN_H; i++)
                    if (frame_buffer[i] != COLOUR_PANEL)
                        furniture[i] = true;
            }
    game_state = saved_state;
    radio_track = saved_track;
    goofy = saved_goofy;
    music_on = saved_music;
    sound_on = saved_sound;
    memcpy(rewrite_title_images(), posters.data(), posters.size());
    return furniture;
}

} // namespace

TEST(BakePosters, RiderKeepsClearOfTheTitleTexts)
{
    static const std::vector<uint8_t> file = read_baked_file("Quelvarin.dat");
    ASSERT_GT(file.size(), ASSET_BLOCKS_TOTAL);
    ASSERT_TRUE(unpack_assets(file.data(), (int32_t)file.size()));
    const std::vector<bool> furniture = title_furniture();
    ASSERT_GT(std::count(furniture.begin(), furniture.end(), true), 20000) << "no title texts found";
    // the baker poses over flat snow: no course is built there
    std::vector<float> saved_heights(height_grid, height_grid + GRID_CELLS);
    std::fill(height_grid, height_grid + GRID_CELLS, 0.0f);

    for (int poster = 0; poster < POSTER_COUNT; poster++) {
        // the rider alone over a black canvas: what it covers is the rider
        std::vector<float> canvas((size_t)CANVAS_W * CANVAS_H * 4, 0.0f);
        for (size_t i = 0; i < (size_t)CANVAS_W * CANVAS_H; i++)
            canvas[4 * i + 3] = 1.0f;
        PosterRider rider;
        pose_poster_rider(poster, file.data() + ASSET_BLOCKS_TOTAL, CANVAS_W, CANVAS_H, rider, nullptr);
        draw_poster_rider(canvas.data(), CANVAS_W, CANVAS_H);
        auto covered = [&](int cx, int cy) {
            const float* p = &canvas[4 * ((size_t)cy * CANVAS_W + cx)];
            return p[0] + p[1] + p[2] > 0.0f;
        };
        auto near_furniture = [&furniture](int x, int y) {
            for (int v = y - MARGIN; v <= y + MARGIN; v++)
                for (int u = x - MARGIN; u <= x + MARGIN; u++)
                    if (u >= 0 && v >= 0 && u < SCREEN_W && v < SCREEN_H && furniture[v * SCREEN_W + u])
                        return true;
            return false;
        };
        // screen pixel (x, y) shows poster pixel (3x/4, 3y/4), two by two canvas pixels
        int clashes = 0, top = SCREEN_H, bottom = -1, left = SCREEN_W, right = -1;
        for (int y = 0; y < SCREEN_H; y++)
            for (int x = 0; x < SCREEN_W; x++) {
                int px = x * 960 / SCREEN_W, py = y * 540 / SCREEN_H;
                bool on = covered(2 * px, 2 * py) || covered(2 * px + 1, 2 * py) || covered(2 * px, 2 * py + 1) ||
                          covered(2 * px + 1, 2 * py + 1);
                if (!on)
                    continue;
                top = y < top ? y : top;
                bottom = y > bottom ? y : bottom;
                left = x < left ? x : left;
                right = x > right ? x : right;
                clashes += near_furniture(x, y);
            }
        EXPECT_EQ(clashes, 0) << "poster " << poster << ": rider pixels under the title texts";
        // a rider of poster size, whole on the poster
        EXPECT_GT(bottom - top, SCREEN_H / 5) << "poster " << poster;
        EXPECT_GT(top, 0) << "poster " << poster;
        EXPECT_LT(bottom, SCREEN_H - 1) << "poster " << poster;
        EXPECT_LT(right, SCREEN_W - 1) << "poster " << poster;
        EXPECT_GT(left, SCREEN_W / 3) << "poster " << poster;
    }
    std::copy(saved_heights.begin(), saved_heights.end(), height_grid);
}
