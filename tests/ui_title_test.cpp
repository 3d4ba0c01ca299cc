// The title is copied from a cache of what does not change: after a change of any input
// the frame must equal the title drawn whole, without the cache.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/assets.h"
#include "baked_files.h"
#include "game/game.h"
#include "game_test_support.h"
#include "render/targets.h"
#include "ui/ui.h"
#include "ui_test_support.h"

namespace {

std::vector<uint32_t> shown(int32_t w, int32_t h)
{
    return std::vector<uint32_t>(frame_buffer, frame_buffer + w * h);
}

// What render_frame draws on the title, with the title drawn whole.
std::vector<uint32_t> uncached_frame(int32_t w, int32_t h)
{
    render_width = w;
    render_height = h;
    clamp_render_size();
    std::memset(frame_buffer, 0x5A, sizeof(frame_buffer));
    draw_title_uncached();
    draw_toast();
    draw_controls_overlay();
    return shown(render_width, render_height);
}

struct TitleChange {
    const char* what;
    int32_t w, h;
    void (*apply)();
};

std::vector<uint8_t> asset_file;

void repaint_poster()
{
    // a reload that brings another title image for GHOST RIDGE
    std::vector<uint8_t> file = asset_file;
    size_t poster = asset_block_offset(6);
    for (uint32_t i = 0; i < 960 * 540 * 4; i += 4)
        file[poster + i] ^= 0x55;
    ASSERT_TRUE(unpack_assets(file.data(), (int32_t)file.size()));
}

// A reload that brings another font; `refused` cuts the mesh short, so the file fails after
// its blocks are in place.
void reload_font(bool refused)
{
    std::vector<uint8_t> file = asset_file;
    size_t font = asset_block_offset(7);
    for (uint32_t i = 0; i < 59 * 2240; i++)
        file[font + i] = (uint8_t)(255 - file[font + i]);
    if (refused)
        file.pop_back();
    EXPECT_EQ(unpack_assets(file.data(), (int32_t)file.size()), !refused);
}

void reload_original() { ASSERT_TRUE(unpack_assets(asset_file.data(), (int32_t)asset_file.size())); }

const TitleChange CHANGES[] = {
    {"first frame", 1280, 720, [] {}},
    {"same again", 1280, 720, [] {}},
    {"next mountain", 1280, 720, [] { selected_mountain = 1; }},
    {"the park", 1280, 720, [] { selected_mountain = 2; }},
    {"smaller", 640, 360, [] {}},
    {"odd width", 1479, 832, [] {}},
    {"largest", 1920, 1080, [] { selected_mountain = 0; }},
    {"goofy", 1920, 1080, [] { goofy = true; }},
    {"regular", 1920, 1080, [] { goofy = false; }},
    {"next song", 960, 540, [] { radio_track = 2; }},
    {"music off", 960, 540, [] { music_on = false; }},
    {"music on, sound off", 960, 540, [] { music_on = true; sound_on = false; }},
    {"toast", 960, 540, [] { show_toast("GOOFY"); }},
    {"toast gone", 960, 540, [] { toast_timer = 0.0f; }},
    {"controls", 960, 540, [] { help_shown = true; }},
    {"controls closed", 960, 540, [] { help_shown = false; }},
    {"another font", 960, 540, [] { std::memset(rewrite_font_glyphs() + 40 * 2240, 255, 2240); }},
    {"poster reloaded", 960, 540, repaint_poster},
    {"poster back", 960, 540, reload_original},
    {"font reloaded", 960, 540, [] { reload_font(false); }},
    {"font back", 960, 540, reload_original},
    {"font of a refused file", 960, 540, [] { reload_font(true); }},
    {"font back again", 960, 540, reload_original},
    {"out-of-range mountain", 320, 180, [] { selected_mountain = 7; }},
};

TEST(TitleCache, EveryChangeShowsAtOnce)
{
    asset_file = read_baked_file("Quelvarin.dat");
    ASSERT_FALSE(asset_file.empty());
    ASSERT_TRUE(unpack_assets(asset_file.data(), (int32_t)asset_file.size()));
    reset_game_globals();
    SavedFont font;
    for (const TitleChange& c : CHANGES) {
        c.apply();
        render_frame(c.w, c.h);
        std::vector<uint32_t> cached = shown(render_width, render_height);
        EXPECT_TRUE(cached == uncached_frame(c.w, c.h)) << c.what;
    }
    reset_game_globals();
    asset_file.clear();
}

// Drawing reads the font and the images: it must not count as a change, or the cache would be
// drawn again every frame.
TEST(TitleCache, DrawingLeavesTheGenerationAlone)
{
    reset_game_globals();
    render_frame(960, 540);
    uint32_t generation = title_generation;
    for (int i = 0; i < 3; i++)
        render_frame(960, 540);
    EXPECT_EQ(title_generation, generation);
    reset_game_globals();
}

} // namespace
