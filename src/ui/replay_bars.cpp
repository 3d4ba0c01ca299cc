// The replay's letterbox bars with the playback caption, or, frozen, the stepping keys
// below and the numbers of the frame shown above.
#include <cstdio>

#include "ui/ui.h"

#include "game/game.h"
#include "render/render.h"
#include "render/targets.h"

// Draws the replay's two bars with a line of keys and, for a frozen frame, the numbers of the
// flight. draw_replay_bars picks the line from the replay state; for a demo, demo_caption looks it
// up in two tables of number and text, then falls back on two flags and a default.
// draw_frame_caption is separate because render_frame calls it after the top band, which would
// otherwise be painted over the numbers.
struct DemoCaption {
    int32_t key; // demo_kind for the first rows, demo_variant for the rest
    const char* text;
};

// Searched first, so a match here hides any variant. A kind without a row, such as 16, falls
// through to the variants.
static constexpr DemoCaption KIND_CAPTIONS[] = {
    {11, "BS 1080 + TAIL   /   1X   SPACE   FREEZE"},
    {12, "BS DOUBLE CORK 1260 + MELON   /   1X   SPACE   FREEZE"},
    {13, "FS DOUBLE CORK 1260 + INDY   /   1X   SPACE   FREEZE"},
    {14, "SWITCH FS DOUBLE CORK 1440 + MELON   /   1X   SPACE   FREEZE"},
    {15, "BS CORK 1080 + INDY   /   1X   SPACE   FREEZE"},
    {17, "SWITCH BS TRIPLE CORK 1620 + MELON   /   1X   SPACE   FREEZE"},
};

static constexpr DemoCaption VARIANT_CAPTIONS[] = {
    {4, "NOSE GRAB   /   1X   SPACE   FREEZE   SHIFT J   TRY IT"},
    {5, "TAIL GRAB   /   1X   SPACE   FREEZE   SHIFT J   TRY IT"},
    {6, "BS CORK 1080 + NOSE   /   1X   SPACE   FREEZE"},
    {7, "BS 720 + TAIL   /   1X   SPACE   FREEZE"},
    {8, "BS CORK 1080 + TAIL   /   1X   SPACE   FREEZE"},
    {9, "BS 540 + NOSE POKE   /   1X   SPACE   FREEZE"},
    {10, "FS 720 + TAIL POKE   /   1X   SPACE   FREEZE"},
};

static const char* demo_caption()
{
    for (const DemoCaption& c : KIND_CAPTIONS)
        if (c.key == demo_kind)
            return c.text;
    for (const DemoCaption& c : VARIANT_CAPTIONS)
        if (c.key == demo_variant)
            return c.text;
    // Reached only when neither table matched; up wins if both flags are set.
    if (demo_up)
        return "METHOD   /   1X    SPACE   FREEZE    SHIFT J   TRY IT";
    if (demo_down)
        return "BS DOUBLE RODEO 900   /   1X    SPACE   FREEZE    SHIFT J   TRY IT";
    return "SWITCH BS 1620 + INDY   /   1X    SPACE   FREEZE    J   TRY IT    C   CAMERA";
}

void draw_replay_bars()
{
    int32_t w = render_width, h = render_height, s = h / 25;
    fill_rect(0, 0, w, h / 15, COLOUR_PANEL, 256);
    // Measured from the bottom edge, so rounding leaves no gap under the bar.
    fill_rect(0, h - h / 12, w, h / 12, COLOUR_PANEL, 256);
    const char* caption;
    // Freezing is tested first, so a frozen demo shows the stepping keys and not its trick
    // caption.
    if (replay_frozen)
        caption = "LEFT / RIGHT   FRAME     SPACE   RESUME     C   CAMERA     P   EXIT";
    else if (demo_replay)
        caption = demo_caption();
    else
        caption = "///  REPLAY    0.5X    SPACE   FREEZE    C   CAMERA    P   EXIT";
    text_accent(w / 27, h - h / 16, s, caption, ALIGN_LEFT);
}

void draw_frame_caption()
{
    char text[112];
    // Zero marks a value as absent: a current air time wins, then the last flight with its impact,
    // and with neither the rider is still on the approach.
    if (caption_air != 0.0f)
        snprintf(text, sizeof(text), "%.2f S AIR   /   %.0f DEG   /   %.0f DEG PER S   /   %.2f S GRAB   %s",
                 (double)caption_air, (double)caption_spin_deg, (double)caption_spin_rate_deg, (double)caption_grab,
                 caption_inverted ? "INVERTED" : "");
    else if (caption_last_air != 0.0f)
        snprintf(text, sizeof(text), "%.2f S AIR   /   %.2f S GRAB   /   %.1f M PER S IMPACT",
                 (double)caption_last_air, (double)caption_grab, (double)caption_impact);
    else
        snprintf(text, sizeof(text), "APPROACH");
    // the line ends just above the progress bar, whose top is at H/20
    int32_t s = render_height / 25;
    // At height 720 the text is 28 tall and starts at 36 - 28 = 8.
    text_white(render_width / 27, render_height / 20 - s, s, text, ALIGN_LEFT);
}
