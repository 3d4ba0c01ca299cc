// generate_course: resets the world and runs the build's steps in their order.
#include "world/course.h"

#include <cmath>

int32_t nearest_int(float v)
{
    return (int32_t)roundf(v); // roundf takes halves away from zero
}

int32_t course_rows()
{
    return 2 * course.length + 616;
}

void generate_course(int32_t index)
{
    course_index = index;
    rail_count = 0;
    jump_count = 0;
    object_count = 0;
    course = mountains[index];
    rng_state = 57u * (uint32_t)index + 23u;

    place_features();
    run_rows(build_terrain_rows, 0, course_rows());
    carve_rails();
    place_objects();
    finish_objects();
    run_rows(bake_shade_rows, 1, course_rows() - 1);
}

void generate_park()
{
    generate_course(2);
}
