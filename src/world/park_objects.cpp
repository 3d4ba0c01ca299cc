// The park's rules for objects: trees and rocks kept off the chairlift line (x = 17) and the
// rail lane (x = -16.5), and the chairlift's towers.
#include "world/course.h"

#include <cmath>

static constexpr float LIFT_X = 17.0f;

float park_move_object(int32_t kind, float x, float width)
{
    if (kind == OBJ_TREE) {
        if (x > -18.7f && x < 0.0f)
            return x - 6.5f;
        if (x >= 0.0f && fabsf(x - LIFT_X) < 5.4f)
            return 22.4f + fabsf(x - LIFT_X);
    } else if (kind == OBJ_ROCK) {
        if (fabsf(x - LIFT_X) < 6.0f + width / 2.0f)
            return 23.0f + width / 2.0f;
    }
    return x;
}

void park_clamp_object(SceneObject& o)
{
    if (o.x >= -11.0f)
        return;
    if (o.kind == OBJ_TREE)
        o.x = smaller(o.x, -22.4f - 0.18f * o.width);
    else if (o.kind == OBJ_ROCK)
        o.x = smaller(o.x, -22.5f - 0.38f * o.width);
    else if (o.kind == OBJ_POLE && o.height == 1.56f) // the edge poles, not the landing markers
        o.x = -21.45f;
}

void place_lift_towers()
{
    // every 78 m from z = 38 to past the finish
    for (int32_t z = 38; z < course.length + 100 && object_count < MAX_OBJECTS; z += 78)
        add_object(OBJ_LIFT_TOWER, 0, LIFT_X, (float)z, 12.0f, 0.7f);
}
