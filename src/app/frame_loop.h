// The parts of a frame that the desktop and the browser layers share: the render size of the
// state and quality, and test mode's radio self-check, frame lines and verdict.
#pragma once
#include <cstdint>

#include "game/input.h"

// The title is always 1280 x 720; elsewhere the quality picks the size.
void frame_render_size(int32_t* width, int32_t* height);
// Runs the game on the frame's keys for the time since the last frame and draws the frame at its
// size; in test mode the script's keys for test_frame stand in for the player's.
void advance_frame(InputMask mask, uint32_t elapsed_ms, bool test_mode, int32_t test_frame);
// Prints a line per radio track that is long and sounds at its start; false at the first that
// is not (test mode then exits 8). Leaves radio_track at 0.
bool radio_self_check();
// The line test mode prints after each scripted frame.
void print_test_frame(int32_t frame);
// After the fifth scripted frame: paused with the controls open.
bool test_mode_passed();
