// The desktop icon: it shows the whole rider of the GHOST RIDGE poster, large enough to read at
// 48 px, keeps a flat colour flat at every size drawn from the poster, has transparent rounded
// corners, and below 48 px shows a plain mark whose board reads as one long bar.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/assets.h"
#include "baked_files.h"
#include "baked_scene.h"

#include "ui/icon.h"

namespace {

// The rider's jacket (orange-red) and trousers (navy) on the poster.
bool rider_colour(const uint8_t* p)
{
    return (p[0] > 150 && p[1] < 120 && p[2] < 90) || (p[0] < 60 && p[1] < 70 && p[2] < 110);
}

const uint8_t* first_poster(const std::vector<uint8_t>& file) { return file.data() + asset_block_offset(6); }

} // namespace

TEST(BakeIcons, ShowTheWholeRider)
{
    std::vector<uint8_t> file = read_baked_file("Quelvarin.dat");
    ASSERT_GE(file.size(), (size_t)ASSET_BLOCKS_TOTAL);
    const uint8_t* poster = first_poster(file);

    // rider pixels in a wide band around the crop must all be inside it
    int inside = 0, outside = 0;
    for (int y = ICON_CROP.y - 80; y < ICON_CROP.y + ICON_CROP.size + 80; y++)
        for (int x = ICON_CROP.x - 80; x < ICON_CROP.x + ICON_CROP.size + 80; x++) {
            if (x < 0 || y < 0 || x >= 960 || y >= 540 || !rider_colour(poster + ((size_t)y * 960 + x) * 4))
                continue;
            bool in = x >= ICON_CROP.x && x < ICON_CROP.x + ICON_CROP.size && y >= ICON_CROP.y &&
                      y < ICON_CROP.y + ICON_CROP.size;
            (in ? inside : outside)++;
        }
    EXPECT_GT(inside, 2000);
    EXPECT_EQ(outside, 0);

    // at 48 px the rider still covers a good share of the icon
    uint8_t icon[48 * 48 * 4];
    draw_icon(poster, 48, icon);
    int rider = 0;
    for (int i = 0; i < 48 * 48; i++)
        rider += rider_colour(icon + i * 4);
    EXPECT_GT(rider, 48 * 48 / 8);
}

TEST(BakeIcons, FlatPosterStaysFlatWithRoundCorners)
{
    std::vector<uint8_t> poster((size_t)960 * 540 * 4);
    for (size_t i = 0; i < poster.size(); i += 4) {
        poster[i] = 40;
        poster[i + 1] = 120;
        poster[i + 2] = 200;
        poster[i + 3] = 255;
    }
    static uint8_t icon[MAX_ICON_SIZE * MAX_ICON_SIZE * 4];
    for (int n : ICON_SIZES) {
        draw_icon(poster.data(), n, icon);
        int off = 0;
        for (int i = 0; i < n * n; i++)
            off += icon[i * 4] != 40 || icon[i * 4 + 1] != 120 || icon[i * 4 + 2] != 200;
        if (n > MAX_MARK_SIZE) {
            EXPECT_EQ(off, 0) << n;
        }
        auto alpha = [&](int x, int y) { return icon[((size_t)y * n + x) * 4 + 3]; };
        for (int corner = 0; corner < 4; corner++)
            EXPECT_LT(alpha(corner & 1 ? n - 1 : 0, corner & 2 ? n - 1 : 0), 40) << n << " corner " << corner;
        EXPECT_EQ(alpha(n / 2, 0), 255) << n;
        EXPECT_EQ(alpha(0, n / 2), 255) << n;
        EXPECT_EQ(alpha(n / 2, n / 2), 255) << n;
    }
}

// The window's icon is drawn by the game from the poster it loaded: the same pixels as the
// installed icon of that size, which the desktop shows for the entry.
using WindowIcon = BakedScene;
TEST_F(WindowIcon, IsTheInstalledIconOfItsSize)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    std::string path = std::string(QUELV_ASSET_DIR) + "/quelvarin_" + std::to_string(WINDOW_ICON_SIZE) + ".png";
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
    image.format = PNG_FORMAT_RGBA;
    ASSERT_EQ((int)image.width, WINDOW_ICON_SIZE);
    ASSERT_EQ((int)image.height, WINDOW_ICON_SIZE);
    std::vector<uint8_t> installed(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, installed.data(), 0, nullptr));

    static uint8_t window[WINDOW_ICON_SIZE * WINDOW_ICON_SIZE * 4];
    draw_icon(title_images(), WINDOW_ICON_SIZE, window);
    EXPECT_EQ(memcmp(window, installed.data(), sizeof window), 0);
}

// At 16, 24 and 32 px the icon is the mark, whatever the poster: the board's orange deck is one
// long thin bar (not a jacket and two arms), with its dark base and bindings, over white snow;
// and each size is the same picture, so the 16 px icon is the 32 px one halved.
TEST(BakeIcons, SmallSizesShowTheBoardOverSnow)
{
    std::vector<uint8_t> file = read_baked_file("Quelvarin.dat");
    ASSERT_GE(file.size(), (size_t)ASSET_BLOCKS_TOTAL);
    static uint8_t icon[MAX_ICON_SIZE * MAX_ICON_SIZE * 4], big[32 * 32 * 4];
    draw_icon(first_poster(file), 32, big);
    const int small[] = {16, 24, 32};
    for (int n : small) {
        draw_icon(first_poster(file), n, icon);
        // the deck's pixels: their spread along the bar against across it
        double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        int deck = 0, dark = 0, snow = 0;
        for (int y = 0; y < n; y++)
            for (int x = 0; x < n; x++) {
                const uint8_t* p = icon + ((size_t)y * n + x) * 4;
                if (p[0] > 190 && p[1] < 130 && p[2] < 90) {
                    deck++;
                    sx += x;
                    sy += y;
                    sxx += x * x;
                    syy += y * y;
                    sxy += x * y;
                }
                dark += p[0] < 100 && p[1] < 110 && p[2] < 140;
                snow += p[0] > 225 && p[1] > 225 && p[2] > 225;
            }
        ASSERT_GT(deck, n * n / 20) << n;
        double mx = sx / deck, my = sy / deck;
        double cxx = sxx / deck - mx * mx, cyy = syy / deck - my * my, cxy = sxy / deck - mx * my;
        double mid = 0.5 * (cxx + cyy), root = std::sqrt(0.25 * (cxx - cyy) * (cxx - cyy) + cxy * cxy);
        EXPECT_GT((mid + root) / (mid - root + 0.25), 12.0) << n << " px: the board is no long bar";
        EXPECT_GT(std::sqrt(mid + root) * 4.0, 0.6 * n) << n << " px: the board is short";
        EXPECT_GE(dark, n / 3) << n; // the base and the bindings
        EXPECT_GT(snow, n * n / 8) << n;
        if (n == 16) {
            double diff = 0.0;
            for (int y = 0; y < 16; y++)
                for (int x = 0; x < 16; x++)
                    for (int c = 0; c < 3; c++) {
                        int s = 0;
                        for (int k = 0; k < 4; k++)
                            s += big[((size_t)(2 * y + k / 2) * 32 + 2 * x + k % 2) * 4 + c];
                        diff += std::fabs(s / 4.0 - icon[((size_t)y * 16 + x) * 4 + c]);
                    }
            EXPECT_LT(diff / (16 * 16 * 3), 6.0) << "16 px and 32 px show different pictures";
        }
    }
}
