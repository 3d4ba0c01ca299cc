// Soft white ellipses (flakes, glints) and the falling snow of TIMBER PASS.
#include "render/render.h"

void glow_disc(float cx, float cy, float rx, float ry, float strength) {}
void draw_falling_snow(float t, float pos_x) {}
