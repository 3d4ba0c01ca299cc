// The game's state machine, the settings toggles with their toasts, and the flow globals.
#include "game/game.h"

bool park_sunset = false;
bool goofy = false;
bool spin_backside = true;
bool slow_approach = false;
int32_t quality = 1;
bool sound_on = true;
bool music_on = true;
int32_t radio_track = 0;

const char* const radio_titles[RADIO_TITLE_COUNT] = {
    "CUT THE ROPE",   // 0
    "TRACKING ERROR", // 1
    "LONG WAY HOME",  // 2
};

int32_t game_state = STATE_TITLE;
InputMask prev_mask = 0;
const char* toast_text = "";
float toast_timer = 0.0f;
bool help_shown = false;
int32_t selected_mountain = 0;
int32_t camera_mode = 0;

float replay_playhead = 0.0f;
bool replay_frozen = false;
int32_t replay_return_state = STATE_RIDING;
bool demo_replay = false;

int32_t demo_kind = 16;
int32_t demo_variant = 0;
bool demo_up = false;
bool demo_down = false;

void show_toast(const char* text)
{
    toast_text = text;
    toast_timer = TOAST_SECONDS;
}

void game_update(InputMask mask, float dt)
{
    toast_timer -= dt;
    InputMask e = mask & ~prev_mask;
    prev_mask = mask;
    if (e & BIT_H) {
        help_shown = !help_shown;
        return;
    }
    if (game_state == STATE_TITLE && (e & BIT_ENTER))
        game_state = STATE_RIDING;
    else if (game_state == STATE_RIDING && (e & BIT_ESC))
        game_state = STATE_PAUSED;
}
