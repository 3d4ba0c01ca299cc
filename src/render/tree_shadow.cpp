// Storage of the park's tree-shadow map; all tiles read as empty until it is first built.
#include "render/tree_shadow.h"

uint8_t tree_shadow_map[TREE_SHADOW_ROWS * TREE_SHADOW_COLUMNS];
uint8_t tree_shadow_tiles[TREE_SHADOW_TILE_ROWS * TREE_SHADOW_TILE_COLUMNS];
uint8_t tree_shadow_key = 0xFF;

void build_tree_shadow_map() {}
