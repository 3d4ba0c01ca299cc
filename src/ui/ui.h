// HUD and screens drawn into the frame buffer.
#pragma once
#include <cstdint>

// Sets the render size and draws the whole frame.
void render_frame(int32_t width, int32_t height);
