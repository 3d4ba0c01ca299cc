// Painted images: backdrops, tree atlas, snow noise and the rock, which wears the terrain's
// texture made from that noise (the title images follow the mesh: bake_titles).
#include <cstring>

#include "app/assets.h"
#include "bake.h"
#include "images.h"
#include "render/render.h"

void bake_images(uint8_t* const blocks[8])
{
    paint_ghost_ridge(blocks[0]);
    paint_tree_atlas(blocks[1]);
    paint_snow_noise(blocks[3]);
    // the rock's drift wears the terrain's detail, built by the game's own code from the noise
    memcpy(asset_block(3), blocks[3], ASSET_BLOCK_SIZES[3]);
    build_snow_textures();
    paint_rock(blocks[2], snow_texture, snow_grain);
    paint_timber_pass(blocks[4]);
    paint_park_sunset(blocks[5]);
}

void bake_titles(uint8_t* const blocks[8], const uint8_t* mesh)
{
    // the rider's goggles mirror the GHOST RIDGE backdrop from the game's own block area
    std::memcpy(asset_block(0), blocks[0], ASSET_BLOCK_SIZES[0]);
    paint_titles(blocks[6], blocks[1], mesh); // the forest poster reuses the painted trees
}
