// Game flow: the state machine and settings, the fixed-step clock with the replay ring,
// run set-up with marker and retry, practice starts and trick demonstrations.
#pragma once
#include <cstdint>

#include "game/input.h"
#include "rider/rider.h"

enum GameState : int32_t {
    STATE_TITLE = 0,
    STATE_RIDING = 1,
    STATE_PAUSED = 2,
    STATE_COMPLETE = 3,
    STATE_REPLAY = 4,
};

// --- settings (state.cpp); nothing is saved, every start begins with these values ----

extern bool park_sunset;    // O: the park at sunset
extern bool goofy;          // G on the title: right foot forward
extern bool slow_approach;  // B: 0.4 time scale on the jump line's in-run
extern bool spin_backside;  // Tab: which spin the jump-practice hints coach
extern int32_t quality;     // V: 0 performance, 1 balanced, 2 high
extern bool sound_on;       // N
extern bool music_on;       // K
extern int32_t radio_track; // L: 0..2

inline constexpr int RADIO_TITLE_COUNT = 3;
extern const char* const radio_titles[RADIO_TITLE_COUNT];

// --- flow globals (state.cpp) -------------------------------------------------------

extern int32_t game_state;        // GameState
extern InputMask prev_mask;       // last frame's mask, for key presses
extern const char* toast_text;    // status message
extern float toast_timer;         // seconds left; shown while > 0
extern bool help_shown;           // the controls overlay is open
extern int32_t selected_mountain; // title choice 0..2; also picks the title image
extern int32_t camera_mode;       // 0..2, C outside the title

extern float replay_playhead;       // frames from the oldest ring frame
extern bool replay_frozen;          // stepping frame by frame
extern int32_t replay_return_state; // GameState to go back to when the replay ends
extern bool demo_replay;            // the replay is a demonstration (60 frames per second)

extern int32_t demo_kind;    // 2..17, chosen on the title with P
extern int32_t demo_variant; // the kind for kinds 4..10, else 0
extern bool demo_up;         // Up was held with P
extern bool demo_down;       // Down was held with P

inline constexpr float TOAST_SECONDS = 1.5f;

// Once per displayed frame: key presses, settings, the state machine and the clock.
void game_update(InputMask mask, float dt);
// Shows a status message for 1.5 s; text must outlive the toast.
void show_toast(const char* text);

// --- fixed-step clock and replay ring (clock.cpp) -----------------------------------

inline constexpr float STEP = SIM_DT; // 1/120 s
inline constexpr int REPLAY_FRAMES = 600; // 10 s at one frame per two steps

extern float sim_accum;    // frame time not yet simulated
extern float replay_accum; // time since the last recorded frame, counted in steps
extern RiderState replay_ring[REPLAY_FRAMES];
extern int32_t replay_count; // frames recorded since the set-up, not limited to 600

// Runs whole steps of the accumulated time (clamped to 0.15 s a frame); returns sim_event.
int32_t sim_advance(InputMask mask, float dt);
// The record to show frames_back frames before the newest (1 = newest); the live rider for <= 0.
const RiderState* replay_frame(int32_t frames_back);

// --- run set-up, marker and retry (run.cpp) -----------------------------------------

extern bool marker_valid; // marker_state holds a saved rider

// From the marker when asked and set, else a fresh start at the top; empties the clock.
void reset_run(bool from_marker);
// Builds the mountain and drops in at the top.
void start_course(int32_t index);
// Saves the marker when the rider is on snow.
bool set_marker();
void retry(int32_t from_marker);

// --- practice starts (practice.cpp) -------------------------------------------------

// 33 m before the park's first kicker; builds the park when needed.
void start_jump_practice();
// 21 m before the park's first rail.
void start_rail_practice();
// The jump practice as J starts it: 22.56 m/s, practice flags, given stance.
void start_jump_practice_facing(int32_t facing);

// --- trick demonstrations (demo.cpp) ------------------------------------------------

// Rides the demonstration of kind through the simulation; recorded frames when it landed, else 0.
int32_t start_demo(int32_t kind);
