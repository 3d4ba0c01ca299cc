// Trick demonstrations: the autopilot of each kind and the checks of its landed trick.
#pragma once
#include <cstdint>

#include "game/game.h"

inline constexpr int DEMO_KINDS = 18;   // 0 and 1 are table entries only; 2..17 on the title
inline constexpr int DEMO_FRAMES = 322; // 5.4 s at 60 frames per second
inline constexpr uint32_t DEMO_SWITCH_KINDS = 0x34003; // kinds 0, 1, 14, 16, 17 ride switch

// Keys the autopilot of kind holds in the next frame, from the rider after the last one.
InputMask demo_keys(int32_t kind, const RiderState& r);
// The landed trick of kind: landing face, no wipeout, and the kind's spin, flips and grab.
bool demo_landed(int32_t kind, const RiderState& r);
