// Painted images: backdrops, tree atlas, rock and snow noise, in block order (the title images
// follow the mesh: bake_titles).
#include <cstring>

#include "app/assets.h"
#include "bake.h"
#include "images.h"

void bake_images(uint8_t* const blocks[8])
{
    paint_ghost_ridge(blocks[0]);
    paint_tree_atlas(blocks[1]);
    paint_rock(blocks[2]);
    paint_snow_noise(blocks[3]);
    paint_timber_pass(blocks[4]);
    paint_park_sunset(blocks[5]);
}

void bake_titles(uint8_t* const blocks[8], const uint8_t* mesh)
{
    // the rider's goggles mirror the GHOST RIDGE backdrop from the game's own block area
    std::memcpy(asset_block(0), blocks[0], ASSET_BLOCK_SIZES[0]);
    paint_titles(blocks[6], blocks[1], mesh); // the forest poster reuses the painted trees
}
