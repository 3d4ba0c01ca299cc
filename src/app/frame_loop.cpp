// The parts of a frame shared by the desktop and the browser layers.
#include "app/frame_loop.h"

#include <cmath>
#include <cstdio>

#include "app/assets.h"
#include "audio/audio.h"
#include "game/game.h"
#include "render/targets.h"
#include "ui/ui.h"

// Steps and draws one frame for both program entries, and supplies test mode's checks.
// advance_frame updates the game first, then takes the render size from game_state and quality and
// draws at it.
void frame_render_size(int32_t* width, int32_t* height)
{
    int32_t w = 1280, h = 720;
    if (game_state != STATE_TITLE) {
        if (quality == 0) {
            w = 640;
            h = 360;
        } else if (quality == 1) {
            w = 960;
            h = 540;
        }
    }
    *width = w;
    *height = h;
}

void advance_frame(InputMask mask, uint32_t elapsed_ms, bool test_mode, int32_t test_frame)
{
    if (test_mode)
        mask = test_script_mask(test_frame);
    game_update(mask, (float)elapsed_ms * 0.001f);
    int32_t w, h;
    // Asked after the update, so a state or quality changed there already sets this frame's size.
    frame_render_size(&w, &h);
    render_frame(w, h);
}

bool radio_self_check()
{
    for (int i = 0; i < 3; i++) {
        radio_track = i;
        float sum = 0.0f;
        for (int k = 0; k < 24000; k++)
            sum += fabsf(radio_sample());
        // A sum of 100 over 24000 samples is a mean level of about 0.0042. An absent track has
        // length 0 and fails here, leaving radio_track on it.
        if (sum < 100.0f || radio_length[i] < 1440000)
            return false;
        printf("Radio %d %u samples %.3f average\n", i, radio_length[i], (double)(sum * (1.0f / 24000.0f)));
    }
    radio_track = 0;
    return true;
}

void print_test_frame(int32_t frame)
{
    printf("Frame %d stage %d help %d size %dx%d\n", frame, game_state, help_shown ? 1 : 0, render_width,
           render_height);
}

bool test_mode_passed()
{
    return help_shown && game_state == STATE_PAUSED;
}
