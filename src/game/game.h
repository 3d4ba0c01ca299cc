// Game flow: the state machine, the settings and the flow globals.
#pragma once
#include <cstdint>

#include "game/input.h"

enum GameState : int32_t {
    STATE_TITLE = 0,
    STATE_RIDING = 1,
    STATE_PAUSED = 2,
    STATE_COMPLETE = 3,
    STATE_REPLAY = 4,
};

extern int32_t game_state; // GameState
extern int32_t quality;    // 0 performance, 1 balanced, 2 high
extern bool help_shown;    // the controls overlay is open
extern bool sound_on;
extern bool music_on;
extern int32_t radio_track; // 0..2

// Once per displayed frame: key presses, settings, the state machine and the clock.
void game_update(InputMask mask, float dt);
