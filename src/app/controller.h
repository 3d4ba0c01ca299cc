// Game controllers through SDL's game controller API (its built-in mapping database), with
// hot-plug. They set the same InputMask bits as the keys.
#pragma once
#include <SDL2/SDL_events.h>

#include "game/input.h"

// Starts SDL's game controller subsystem; a failure leaves the game on the keyboard alone.
void controller_start();
// Opens a controller that was plugged in, closes one that was pulled out, and remembers buttons
// pressed within the frame; every polled event goes through it.
void controller_event(const SDL_Event& event);
// The key bits of every open controller for this frame; riding: a run is being ridden.
InputMask controller_mask(bool riding);
// Closes every open controller, before SDL_Quit.
void controller_stop();
// How many controllers are open.
int controller_count();
