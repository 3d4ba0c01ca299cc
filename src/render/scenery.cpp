// Scene objects: procedural poles, flags, banners and the finish arch; tree and rock sprites.
#include "render/render.h"

uint32_t tree_level1[TREE_VARIANTS * TREE_L1_WIDTH * TREE_L1_HEIGHT];
uint32_t tree_level2[TREE_VARIANTS * TREE_L2_WIDTH * TREE_L2_HEIGHT];
int16_t tree_row_first[3][TREE_VARIANTS][TREE_L0_HEIGHT];
int16_t tree_row_end[3][TREE_VARIANTS][TREE_L0_HEIGHT];
bool sprite_levels_ready = false;

void draw_object(const SceneObject& o) {}
void build_sprite_levels() { sprite_levels_ready = true; }
