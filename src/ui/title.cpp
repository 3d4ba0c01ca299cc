// The title screen: the chosen mountain's image darkened towards the left, its name and
// region, the drop-in button and the key lines. What does not change while the title is
// shown is drawn once per mountain and size into a cache and copied each frame.
#include "ui/ui.h"

#include <cstring>

#include "app/assets.h"
#include "game/game.h"
#include "render/targets.h"
#include "world/world.h"

static constexpr int TITLE_WIDTH = 960;
static constexpr int TITLE_HEIGHT = 540;
static constexpr int TITLE_PIXELS = TITLE_WIDTH * TITLE_HEIGHT;

static constexpr const char* REGIONS[MOUNTAIN_COUNT] = {
    "BRITISH COLUMBIA, CANADA", // GHOST RIDGE
    "HOKKAIDO, JAPAN",          // TIMBER PASS
    "VALAIS, SWITZERLAND",      // CROWN PARK
};

// Per column of the frame: its source column and its darkening weight.
static int32_t source_column[MAX_RENDER_WIDTH];
static uint32_t column_weight[MAX_RENDER_WIDTH];

// The image with its veil and the fixed texts, as drawn for cache_key.
struct TitleKey {
    int32_t mountain, width, height;
    uint32_t assets; // title_generation: a new font or title image bumps it
    bool operator==(const TitleKey&) const = default;
};
static uint32_t title_cache[MAX_RENDER_PIXELS];
static TitleKey cache_key = {-1, 0, 0, 0};

static int32_t title_mountain()
{
    return selected_mountain >= 0 && selected_mountain < MOUNTAIN_COUNT ? selected_mountain : 0;
}

// Nearest sampling of the title image; the left side is darkened by up to 118/256 so the
// texts read, the right third is left as it is.
static void draw_title_image(const uint32_t* image)
{
    int32_t w = render_width, h = render_height;
    for (int32_t x = 0; x < w; x++) {
        source_column[x] = x * TITLE_WIDTH / w;
        column_weight[x] = (uint32_t)(clamp01(1.3f - 2.0f * (float)x / (float)w) * 118.0f);
    }
    for (int32_t y = 0; y < h; y++) {
        const uint32_t* src = image + (y * TITLE_HEIGHT / h) * TITLE_WIDTH;
        uint32_t* out = frame_buffer + y * w;
        for (int32_t x = 0; x < w; x++)
            out[x] = blend_rgb(src[source_column[x]], COLOUR_PANEL, column_weight[x]);
    }
}

// Everything but the stance and radio lines. Those two share no row with the texts drawn
// after them here, so drawing them last leaves every pixel as the plain order would.
static void draw_title_fixed(int32_t m)
{
    int32_t w = render_width, h = render_height, s = h / 25;
    draw_title_image((const uint32_t*)title_images() + m * TITLE_PIXELS);
    int32_t left = w / 17;
    text_accent(left, h / 14, h / 17, "///  QUELVARIN", ALIGN_LEFT);
    text_white(left, 28 * h / 100, h / 24, REGIONS[m], ALIGN_LEFT);
    text_white(left, 34 * h / 100, h / 8, mountains[m].name, ALIGN_LEFT);
    fill_rect(left, 54 * h / 100, w / 4, h / 11, COLOUR_ACCENT, 256);
    text_colour(left + w / 8, 56 * h / 100, h / 19, "ENTER   DROP IN", COLOUR_PANEL, ALIGN_CENTRE);
    text_white(left, 67 * h / 100, h / 24, "J  JUMP    P  1620    DOWN + P  RODEO    UP + P  METHOD", ALIGN_LEFT);
    text_white(left, 88 * h / 100, s, "H   CONTROLS      /      V   QUALITY      /      N   SOUND", ALIGN_LEFT);
    text_accent(w - w / 19, 83 * h / 100, s, "K   QUELVARIN FM    /    L   NEXT", ALIGN_RIGHT);
}

// The lines that follow the settings: stance, then the radio title (drawn last of all).
static void draw_title_settings()
{
    int32_t w = render_width, h = render_height;
    text_accent(w / 17, 74 * h / 100, h / 24,
                goofy ? "ARROWS   RUN    /    I   RAIL    /    G   GOOFY"
                      : "ARROWS   RUN    /    I   RAIL    /    G   REGULAR",
                ALIGN_LEFT);
    text_white(w - w / 19, 88 * h / 100, h / 25, music_on && sound_on ? radio_titles[radio_track] : "OFF", ALIGN_RIGHT);
}

void draw_title_uncached()
{
    draw_title_fixed(title_mountain());
    draw_title_settings();
}

void draw_title()
{
    int32_t m = title_mountain();
    TitleKey key = {m, render_width, render_height, title_generation};
    size_t bytes = (size_t)render_width * (size_t)render_height * sizeof(uint32_t);
    if (key != cache_key) {
        draw_title_fixed(m);
        memcpy(title_cache, frame_buffer, bytes);
        cache_key = key;
    } else {
        memcpy(frame_buffer, title_cache, bytes);
    }
    draw_title_settings();
}
