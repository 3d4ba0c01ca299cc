// The course's objects: forest, rocks, edge poles, course-side trees, banners and the finish
// arch, placed side by side in a fixed order of draws; then their ground, hit radii, shadows
// and the far-to-near order the renderer draws them in.
#include "world/course.h"

#include <cmath>

void add_object(int32_t kind, int32_t tag, float x, float z, float height, float width)
{
    if (object_count >= MAX_OBJECTS)
        return;
    if (course_index == 2)
        x = park_move_object(kind, x, width);
    objects[object_count++] = SceneObject{kind, x, z, height, width, 0.0f, 0.0f, tag};
}

// A tree beside the course is kept off the jumps' and rails' run-ins.
static bool clear_of_features(float x, float u)
{
    for (int32_t n = 0; n < jump_count; n++)
        if (fabsf(jumps[n].z - u) < 21.0f && fabsf(jumps[n].x - x) < jumps[n].half_width + 1.0f)
            return false;
    for (int32_t n = 0; n < rail_count; n++)
        if (rails[n].z - 20.0f < u && u < rails[n].z + rails[n].length + 28.0f && fabsf(rails[n].x - x) < 4.2f)
            return false;
    return true;
}

static void place_side(int32_t side)
{
    const bool timber = course_index == 1;
    const float sigma = (float)side;
    const float wc = course.width;
    const int32_t length = course.length;

    // forest: every draw is made whether or not the table still has room
    const float step = timber ? 1.95f : 3.3f;
    for (float t = -10.0f; t < (float)(length + 217); t += step) {
        float centre = course_centre_x(t);
        float r1 = rand01(), r2 = rand01(), r3 = rand01(), r4 = rand01();
        float h = 5.0f + 10.0f * r2;
        add_object(OBJ_TREE, (int32_t)(3.0f * r4), centre + sigma * (wc - 4.0f + 25.0f * r1), t, h, (0.35f + 0.1f * r3) * h);

        r1 = rand01();
        if (timber || r1 < 0.52f) {
            r2 = rand01();
            r3 = rand01();
            r4 = rand01();
            float r5 = rand01();
            h = 3.0f + 9.0f * r2;
            add_object(OBJ_TREE, (int32_t)(3.0f * r5), centre + sigma * (wc - 5.8f + 8.0f * r3), t + 3.0f * r4, h, 0.4f * h);
        }
        if (!timber) {
            r1 = rand01();
            if (r1 < 0.105f) {
                r2 = rand01();
                r3 = rand01();
                r4 = rand01();
                float size = ROCK_MIN_WIDTH + ROCK_WIDTH_SPREAD * r2;
                add_object(OBJ_ROCK, (int32_t)(2.0f * r4), centre + sigma * (wc + 2.0f + 11.0f * r3), t, 0.48f * size, size);
            }
        }
    }

    if (length > 16)
        for (int32_t z = 16; z < length && object_count < MAX_OBJECTS; z += 40)
            add_object(OBJ_POLE, side, course_centre_x((float)z) + sigma * (wc - 6.2f), (float)z, 1.56f, 0.1f);

    if (length - 30 > 38) {
        const int32_t tree_step = timber ? 16 : 34;
        for (int32_t u = 38; u < length - 30; u += tree_step) {
            float z = (float)u;
            float r1 = rand01();
            float x = course_centre_x(z) + sigma * wc * (0.54f + 0.24f * r1);
            if (!clear_of_features(x, z))
                continue;
            float h;
            int32_t tag;
            if (timber) {
                h = 3.0f + 6.0f * rand01();
                tag = (int32_t)(3.0f * rand01());
            } else {
                if (rand01() >= 0.57f)
                    continue;
                h = 3.0f + 6.0f * rand01();
                tag = (int32_t)(3.0f * rand01());
            }
            add_object(OBJ_TREE, tag, x, z, h, 0.4f * h);
        }
    }

    if (length - 60 > 150)
        for (int32_t z = 150; z < length - 60 && object_count < MAX_OBJECTS; z += 300)
            add_object(OBJ_BANNER, side, course_centre_x((float)z) + 9.0f * sigma, (float)z, 4.1f, 0.85f);

    if (object_count < MAX_OBJECTS)
        add_object(OBJ_BANNER, side, course_centre_x((float)length) + 8.0f * sigma, (float)length, 5.4f, 1.1f);
}

void place_objects()
{
    place_side(-1);
    place_side(1);
    if (object_count < MAX_OBJECTS)
        add_object(OBJ_FINISH, 0, course_centre_x((float)course.length), (float)course.length, 5.1f, 16.0f);
    if (course_index == 2)
        place_lift_towers();
}

// Stable merge sort by z, largest first: the same order as inserting each object behind the
// last one of greater or equal z, without the quadratic cost on a table added near to far.
static SceneObject sort_scratch[MAX_OBJECTS];

static void sort_objects_far_first()
{
    int32_t n = object_count;
    SceneObject* from = objects;
    SceneObject* to = sort_scratch;
    for (int32_t run = 1; run < n; run *= 2) {
        for (int32_t lo = 0; lo < n; lo += 2 * run) {
            int32_t mid = lo + run < n ? lo + run : n;
            int32_t hi = lo + 2 * run < n ? lo + 2 * run : n;
            int32_t a = lo, b = mid, out = lo;
            while (a < mid && b < hi)
                to[out++] = from[b].z > from[a].z ? from[b++] : from[a++]; // ties keep the earlier one first
            while (a < mid)
                to[out++] = from[a++];
            while (b < hi)
                to[out++] = from[b++];
        }
        SceneObject* swap = from;
        from = to;
        to = swap;
    }
    if (from != objects)
        for (int32_t i = 0; i < n; i++)
            objects[i] = from[i];
}

void finish_objects()
{
    const bool park = course_index == 2;
    for (int32_t n = 0; n < object_count; n++) {
        SceneObject& o = objects[n];
        if (park)
            park_clamp_object(o);
        o.ground_y = terrain_height(o.x, o.z);
        switch (o.kind) {
        case OBJ_TREE:
            o.hit_radius = 0.021f * o.height + 0.4f;
            if (!park) // the park's tree shadows are drawn from their own map
                cast_shadow(o.x, o.z, o.height, o.width);
            break;
        case OBJ_ROCK:
            o.hit_radius = ROCK_HIT_SCALE * o.width;
            cast_shadow(o.x, o.z, o.height, o.width);
            break;
        case OBJ_POLE:
        case OBJ_BANNER:
        case OBJ_JUMP_FLAG:
            cast_shadow(o.x, o.z, o.height, smaller(o.width, 0.52f));
            break;
        case OBJ_LIFT_TOWER:
            o.hit_radius = 0.78f;
            cast_shadow(o.x, o.z, o.height, 1.3f);
            break;
        default: // the finish arch casts none
            break;
        }
    }
    sort_objects_far_first();
}
