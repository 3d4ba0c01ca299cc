// The rider mesh: a snowboarder built in the local spaces of the skeleton's bones.
#include <cstring>

#include "bake.h"

uint32_t bake_mesh(uint8_t* tail)
{
    memset(tail, 0, 8); // no vertices, no triangles
    return 8;
}
