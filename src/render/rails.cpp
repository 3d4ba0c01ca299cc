// The rails: iced top, painted side face, front face and legs.
#include "render/render.h"

void draw_rails() {}
