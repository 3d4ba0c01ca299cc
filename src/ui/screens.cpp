// The frame: the title screen, or the scene with the HUD, replay bars, panels, toast
// and controls overlay on top. Owns the digit buffer and the panel rectangle.
#include "ui/ui.h"

#include "game/game.h"
#include "render/render.h"
#include "render/targets.h"

static char digits[13];

const char* int_to_text(int32_t value)
{
    uint32_t v = value < 0 ? 0u : (uint32_t)value;
    char* p = digits + sizeof(digits) - 1;
    *p = 0;
    do {
        *--p = (char)('0' + v % 10);
        v /= 10;
    } while (v != 0);
    return p;
}

void panel_rect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t a) { fill_rect(x, y, w, h, COLOUR_PANEL, a); }

void render_frame(int32_t width, int32_t height)
{
    render_width = width;
    render_height = height;
    clamp_render_size();
    if (game_state == STATE_TITLE) {
        draw_title();
    } else {
        int32_t frames_back = 0;
        if (game_state == STATE_REPLAY) {
            int32_t n = replay_count < REPLAY_FRAMES ? replay_count : REPLAY_FRAMES;
            frames_back = n - (int32_t)replay_playhead;
        }
        compose_scene(width, height, camera_mode, frames_back);
        bool frozen = game_state == STATE_REPLAY && replay_frozen;
        if (game_state == STATE_REPLAY)
            draw_replay_bars();
        // A frozen frame's numbers take the course name's place, over the band.
        draw_top_band(!frozen);
        if (frozen)
            draw_frame_caption();
        draw_speed_box();
        bool skip_label = draw_hint();
        draw_trick_lines(skip_label);
        if (game_state == STATE_PAUSED || game_state == STATE_COMPLETE)
            draw_run_panel();
    }
    draw_toast();
    draw_controls_overlay();
}
