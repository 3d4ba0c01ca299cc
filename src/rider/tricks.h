// Trick names, the composed trick label and the awards with their combo multiplier.
// Labels are pure functions of the rider record; awards write the score fields of `rider`.
#pragma once
#include <cstdint>

// Label of what the live rider is doing or last scored; one static buffer, overwritten each call.
const char* compose_label();

inline constexpr int LABEL_CAPACITY = 160;

const char* grab_name(int32_t grab);       // GrabId, "" for none
const char* rail_trick_name(int32_t trick); // RailTrick, "50-50" for 0 and unknown
const char* zone_name(int32_t zone);       // LandingZone, "" for none
const char* edge_call_name(int32_t call);  // EdgeCall, "" for none

inline constexpr float COMBO_SECONDS = 4.8f; // time in which another award continues the combo
inline constexpr int32_t COMBO_MAX = 5;

// Scores an award of a TrickKind: combo multiplier, score, and what the label shows.
void award(int32_t kind, int32_t points);

// Landing points from the settled landing of `rider` (call only when air_time > 0.24):
// halfturns is the signed count of 180s, landing_error the misalignment with the nearest 180.
int32_t landing_points(int32_t halfturns, float landing_error);
// TrickKind of that landing: 3 for a spin, else 2, 1 or 0 by air time.
int32_t landing_kind(int32_t halfturns);
// landing_points and landing_kind handed to award.
void award_landing(int32_t halfturns, float landing_error);
// Points of the rail being left, from rail_dist, slide_time and press_time.
int32_t rail_points();
// Points of a completed butter 180, from speed and whether it began at a landing.
int32_t butter_points();
