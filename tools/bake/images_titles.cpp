// Block 6: the three title posters, one per mountain.
#include <cstring>

#include "images.h"

void paint_titles(uint8_t* block6) { memset(block6, 0, 3 * 960 * 540 * 4); }
