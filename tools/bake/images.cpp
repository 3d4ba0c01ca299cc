// Painted images: backdrops, tree atlas, rock, snow noise and title images.
#include <cstring>

#include "app/assets.h"
#include "bake.h"

void bake_images(uint8_t* const blocks[8])
{
    for (int i = 0; i < 7; i++)
        memset(blocks[i], 0x80, ASSET_BLOCK_SIZES[i]);
}
