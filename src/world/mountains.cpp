// The mountain table and the copy of the row being built.
#include "world/world.h"

const MountainInfo mountains[MOUNTAIN_COUNT] = {
    {"GHOST RIDGE", 1800, 0.285f, 24.0f, 122}, // 0
    {"TIMBER PASS", 1400, 0.31f, 15.0f, 146},  // 1
    {"CROWN PARK", 1200, 0.245f, 22.0f, 126},  // 2, the park
};

MountainInfo course = mountains[0];
