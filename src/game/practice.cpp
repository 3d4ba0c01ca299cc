// Practice starts in the park: the approach to the first kicker and to the first rail.
#include "game/game.h"

void start_jump_practice() {}

void start_rail_practice() {}

void start_jump_practice_facing(int32_t facing) { (void)facing; }
