// The game's state machine and settings.
#include "game/game.h"

int32_t game_state = STATE_TITLE;
int32_t quality = 1;
bool help_shown = false;
bool sound_on = true;
bool music_on = true;
int32_t radio_track = 0;

static InputMask prev_mask = 0;

void game_update(InputMask mask, float dt)
{
    (void)dt;
    InputMask e = mask & ~prev_mask;
    prev_mask = mask;
    if (game_state == STATE_TITLE && (e & BIT_ENTER))
        game_state = STATE_RIDING;
    else if (game_state == STATE_RIDING && (e & BIT_ESC))
        game_state = STATE_PAUSED;
    if (e & BIT_H)
        help_shown = !help_shown;
}
