// Trick demonstrations ridden through the simulation and handed to the replay player.
#include "game/game.h"

int32_t start_demo(int32_t kind)
{
    (void)kind;
    return 0;
}
