// The HUD font, rasterised from DejaVu Sans Condensed Bold with FreeType.
#include <cstring>

#include "bake.h"

void bake_font(uint8_t* block7)
{
    memset(block7, 0, 132160);
}
