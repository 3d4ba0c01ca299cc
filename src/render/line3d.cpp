// The antialiased, depth-tested thick line of the chairlift.
#include "render/render.h"

void draw_line3d(uint32_t colour, float x0, float y0, float z0, float x1, float y1, float z1, float radius) {}
