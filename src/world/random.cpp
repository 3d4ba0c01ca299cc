// The course generator's LCG and the base curves every course is built on.
#include "world/world.h"

#include <cmath>

uint32_t rng_state = 53;
int32_t course_index = 0;

float rand01()
{
    rng_state = rng_state * 1664525u + 1013904223u;
    return (float)(rng_state >> 8) * (1.0f / 16777216.0f);
}

float course_undulation(float z)
{
    return 1.9f * sinf(0.027f * z) + 0.63f * sinf(0.065f * z);
}

float course_base_height(float z)
{
    float k = course_index == 2 ? 0.35f : 1.0f;
    return k * course_undulation(z) - course.gradient * z;
}

float course_centre_x(float z)
{
    // straight down to z = 55, fully bent in by z = 160
    float s = smoothstep((z - 55.0f) / 105.0f);
    switch (course_index) {
    case 0:
        return (11.0f * sinf(0.014f * z) + 6.0f * sinf(0.031f * z)) * s;
    case 1:
        return (10.0f * sinf(0.023f * z) + 4.0f * sinf(0.041f * z)) * s;
    default:
        return 3.0f * sinf(0.02f * z) * s;
    }
}

uint32_t cell_hash(uint32_t column, uint32_t row)
{
    uint32_t h = ((column >> 3) - 19u) * 747796405u + (row / 11u) * 2891336453u;
    return (h ^ (h >> 13)) & 0xFFu;
}
