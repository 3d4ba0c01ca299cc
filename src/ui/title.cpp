// The title screen: the chosen mountain's image darkened towards the left, its name and
// region, the drop-in button and the key lines.
#include "ui/ui.h"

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

void draw_title()
{
    int32_t w = render_width, h = render_height, s = h / 25;
    int32_t m = selected_mountain >= 0 && selected_mountain < MOUNTAIN_COUNT ? selected_mountain : 0;
    draw_title_image((const uint32_t*)title_images() + m * TITLE_PIXELS);
    int32_t left = w / 17;
    text_accent(left, h / 14, h / 17, "///  QUELVARIN", ALIGN_LEFT);
    text_white(left, 28 * h / 100, h / 24, REGIONS[m], ALIGN_LEFT);
    text_white(left, 34 * h / 100, h / 8, mountains[m].name, ALIGN_LEFT);
    fill_rect(left, 54 * h / 100, w / 4, h / 11, COLOUR_ACCENT, 256);
    text_colour(left + w / 8, 56 * h / 100, h / 19, "ENTER   DROP IN", COLOUR_PANEL, ALIGN_CENTRE);
    text_white(left, 67 * h / 100, h / 24, "J  JUMP    P  1620    DOWN + P  RODEO    UP + P  METHOD", ALIGN_LEFT);
    text_accent(left, 74 * h / 100, h / 24,
                goofy ? "ARROWS   RUN    /    I   RAIL    /    G   GOOFY"
                      : "ARROWS   RUN    /    I   RAIL    /    G   REGULAR",
                ALIGN_LEFT);
    text_white(left, 88 * h / 100, s, "H   CONTROLS      /      V   QUALITY      /      N   SOUND", ALIGN_LEFT);
    int32_t right = w - w / 19;
    text_accent(right, 83 * h / 100, s, "K   QUELVARIN FM    /    L   NEXT", ALIGN_RIGHT);
    text_white(right, 88 * h / 100, s, music_on && sound_on ? radio_titles[radio_track] : "OFF", ALIGN_RIGHT);
}
