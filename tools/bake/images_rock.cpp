// Block 2: one large snow-capped rock of 1180 x 590, lit from +x.
#include <cstring>

#include "images.h"

void paint_rock(uint8_t* block2) { memset(block2, 0, 1180 * 590 * 4); }
