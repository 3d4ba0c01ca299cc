// The park's chairlift: towers, sheaves, sagging cables and the moving chairs.
#include "render/render.h"

void draw_lift(float t) {}
