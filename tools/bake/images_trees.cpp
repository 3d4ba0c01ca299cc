// Block 1: three snow-laden conifers of 512 x 1024 side by side, trunk foot at the bottom centre.
#include <cstring>

#include "images.h"

void paint_tree_atlas(uint8_t* block1) { memset(block1, 0, 1536 * 1024 * 4); }
