// Panels over the whole frame: paused and run complete, the toast, and the controls
// overlay with its key lines.
#include "ui/ui.h"

#include "game/game.h"
#include "rider/rider.h"
#include "render/targets.h"

// Draws the panels that lie over a finished frame and holds the key lines of the controls overlay.
// render_frame calls the toast and the overlay every frame and they check for themselves whether
// to show, while the run panel leaves that check to its caller. Positions and sizes are fractions
// of the render size in whole pixels, so the layout scales with the frame. The order of the key
// lines is their order on screen, top to bottom.
const char* const help_lines[HELP_LINE_COUNT] = {
    "LEFT / RIGHT    CARVE AND SPIN AT TAKEOFF",                  // 0 carving
    "W   TUCK    S   BRAKE TO STOP    SHIFT + TURN   DEEP CARVE",   // 1 speed
    "SPACE   CHARGE     + Z / X   NOLLIE / TAIL POP",               // 2 pop
    "Q / E   MELON / INDY     Z / X   NOSE / TAIL",                 // 3 grabs
    "SHIFT + GRAB   TWEAK     SHIFT + TURN IN AIR   SHIFTY",        // 4 style
    "UP / DOWN   FLIP     DIAGONAL ARROWS   CORK AT LIP",           // 5 rotations
    "BS   FINISH ON TOES   /   FS   HEELS   /   EXIT STRAIGHT",     // 6 spin set-up
    "J   JUMP    I   RAIL    F   ABSORB LIP OR LANDING",            // 7 practice
    "RAIL   A / D   SLIDE    SHIFT   180 OUT   Z / X   PRESS",      // 8 rails
    "M   SET MARKER       R   RETRY       T   RESTART",             // 9 marker
    "C   CAMERA       P   REPLAY       V   QUALITY",                // 10 view
    "K   MUSIC      L   NEXT SONG      N   SOUND",                  // 11 sound
    "Z / X + SHIFT + TURN   BUTTER 180",                            // 12 butters
    "O   PARK LIGHT    ESC   PAUSE     H   CLOSE",                  // 13 the rest
};

// Any state other than complete reads as paused, so it must be called only in those two.
void draw_run_panel()
{
    int32_t w = render_width, h = render_height, s = h / 25;
    bool complete = game_state == STATE_COMPLETE;
    fill_rect(0, 0, w, h, COLOUR_PANEL, 190);
    text_white(w / 2, h / 4, h / 8, complete ? "RUN COMPLETE" : "PAUSED", ALIGN_CENTRE);
    text_accent(w / 2, 41 * h / 100, h / 14, int_to_text(rider.score), ALIGN_CENTRE);
    text_white(w / 2, 55 * h / 100, s, complete ? "ENTER    RIDE AGAIN" : "ENTER    RESUME", ALIGN_CENTRE);
    text_white(w / 2, 62 * h / 100, s, "R   RETRY     /     P   REPLAY     /     H   CONTROLS     /     ESC   MENU",
               ALIGN_CENTRE);
}

void draw_toast()
{
    if (!(toast_timer > 0.0f))
        return;
    int32_t w = render_width, h = render_height;
    panel_rect(w / 4, 73 * h / 100, w / 2, h / 14, 212);
    // Per mille gives the half percent that centres the text: at height 720 the box spans 525 to
    // 576 and the text 536 to 564.
    text_accent(w / 2, 745 * h / 1000, h / 25, toast_text, ALIGN_CENTRE);
}

// Drawn last in render_frame, so it also covers a toast.
void draw_controls_overlay()
{
    if (!help_shown)
        return;
    int32_t w = render_width, h = render_height;
    fill_rect(0, 0, w, h, COLOUR_PANEL, 224);
    text_white(w / 2, h / 10, h / 11, "CONTROLS", ALIGN_CENTRE);
    for (int i = 0; i < HELP_LINE_COUNT; i++) {
        // Index 13 starts at 91.15 % of the height and ends near 95 %; a line after it would start
        // at 96.7 % and run off the frame.
        int32_t y = (int32_t)((5.55f * (float)i + 19.0f) * (float)h * 0.01f);
        text_white(w / 2, y, h / 25, help_lines[i], ALIGN_CENTRE);
    }
}
