// Painted images: backdrops, tree atlas, rock, snow noise and title images, in block order.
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
    paint_titles(blocks[6], blocks[1]); // the forest poster reuses the painted trees
}
