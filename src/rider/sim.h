// Helpers shared by the rider step files: exponential smoothing, signs, ground grades,
// and the passes of one step that are not public entry points.
#pragma once
#include <cmath>

#include "game/game.h"
#include "rider/rider.h"

// x follows t at rate k over dt.
inline float follow(float x, float t, float k, float dt) { return x + (t - x) * (1.0f - std::exp(-k * dt)); }
// x decays at rate k over dt.
inline float decay(float x, float k, float dt) { return x * std::exp(-k * dt); }
inline float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float clamp_abs(float v, float m) { return clampf(v, -m, m); }
inline float signf(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }
inline int sign_int(float v) { return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0); }
// Rounds halves away from zero.
inline float round_away(float v) { return v < 0.0f ? -std::floor(0.5f - v) : std::floor(v + 0.5f); }
inline float sq(float v) { return v * v; }

inline constexpr float PI_F = 3.14159265f;
inline constexpr float SIX_DEGREES = 0.10471976f;
inline constexpr int32_t PARK = 2; // course_index of CROWN PARK

// Stance sign: +1 riding the natural stance for the goofy setting, -1 riding switch.
inline float stance_sign() { return (rider.facing != 0) == goofy ? 1.0f : -1.0f; }
inline bool on_rail() { return rider.rail_index >= 0; }
inline bool airborne() { return rider.air_time != 0.0f; }
// A jump practice's in-run: the approach before the practice kicker.
inline bool on_inrun() { return rider.jump_practice && rider.pos_z < INRUN_END_Z; }

// Downhill grades at (x, z) from heights 0.6 m either side.
struct Grades {
    float gx; // along x
    float gz; // along z
};
Grades ground_grades(float x, float z);

// Keys as the simulation reads them.
struct StepInput {
    InputMask keys;
    float steer; // right - left
    float pitch; // down - up
    float prev_tuck; // tuck before this step's smoothing: releasing it pumps
};

// --- passes of one step (one file each) -------------------------------------------------
void ride_inputs(const StepInput& in, float dt);     // snow.cpp: prewind, twist, smoothed inputs
void ride_drift(float dt);                           // snow.cpp
void ride_edge(const StepInput& in, float dt);       // snow.cpp: edge, then butters on snow
void ride_snow(const StepInput& in, float dt);       // snow.cpp: snow, pump, turn, speed, set-up
void pop_controls(const StepInput& in, float dt);    // pop.cpp: SPACE, charge, firing the pop
void lip_takeoff(const Jump& j, float old_z, float dz, float dt); // pop.cpp
void air_controls(const StepInput& in, float dt);    // air.cpp: every control of an air
void touch_down(float dt);                           // air.cpp: after the ballistic update
void rail_controls(const StepInput& in, float dt);   // rails.cpp: presses, slides, speed
void rail_motion(const StepInput& in, float dt);     // rails.cpp: along the rail, exit at its end
void rail_entry(float old_z);                        // rails.cpp
void wipeout_motion(float dt);                       // wipeout.cpp
void clear_setup();                                  // pop.cpp: drop the set-up carve
void crouch_spring(float dt);                        // physics.cpp: the leg spring
