// Shared by the game tests: puts every flow global, setting and the rider back to the
// values the program starts with, so tests do not leak into each other.
#pragma once
#include <cstring>

#include "game/game.h"
#include "rider/rider.h"

inline void reset_game_globals()
{
    park_sunset = false;
    goofy = false;
    spin_backside = true;
    slow_approach = false;
    quality = 1;
    sound_on = true;
    music_on = true;
    radio_track = 0;
    game_state = STATE_TITLE;
    prev_mask = 0;
    toast_text = "";
    toast_timer = 0.0f;
    help_shown = false;
    selected_mountain = 0;
    camera_mode = 0;
    replay_playhead = 0.0f;
    replay_frozen = false;
    replay_return_state = STATE_RIDING;
    demo_replay = false;
    demo_kind = 16;
    demo_variant = 0;
    demo_up = false;
    demo_down = false;
    sim_accum = 0.0f;
    replay_accum = 0.0f;
    replay_count = 0;
    sim_event = 0;
    marker_valid = false;
    memset(&rider, 0, sizeof(rider));
    rider.rail_index = -1;
    memset(&marker_state, 0, sizeof(marker_state));
}

// One frame with these keys held after a frame with none, so each is a fresh press.
inline void press(InputMask keys, float dt = 0.0f)
{
    game_update(0, 0.0f);
    game_update(keys, dt);
}

#include <string>

// A test name from a case's description: letters and digits, words joined by '_'.
inline std::string case_name(const char* description)
{
    std::string s;
    bool gap = false;
    for (const char* p = description; *p; p++) {
        char c = *p;
        bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) {
            gap = !s.empty();
            continue;
        }
        if (gap)
            s += '_';
        gap = false;
        s += c;
    }
    return s;
}
