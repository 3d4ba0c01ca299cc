// The park's tree-shadow map: built by the terrain renderer, read by terrain_light too.
#pragma once
#include <cstdint>

inline constexpr int TREE_SHADOW_COLUMNS = 256;  // 4 per metre over x -32..32
inline constexpr int TREE_SHADOW_ROWS = 11520;   // 8 per metre over z -32..1408
inline constexpr int TREE_SHADOW_TILE_COLUMNS = TREE_SHADOW_COLUMNS / 16;
inline constexpr int TREE_SHADOW_TILE_ROWS = TREE_SHADOW_ROWS / 16;

extern uint8_t tree_shadow_map[TREE_SHADOW_ROWS * TREE_SHADOW_COLUMNS]; // row = 8z + 256, column = 4x + 128
extern uint8_t tree_shadow_tiles[TREE_SHADOW_TILE_ROWS * TREE_SHADOW_TILE_COLUMNS]; // set where a tile holds shadow
extern uint8_t tree_shadow_key; // park_sunset the map was built for; 0xFF = never built

// In the park, rebuilds the map from the trees when park_sunset changed; else returns at once.
void build_tree_shadow_map();
