// Jumps and rails of the two mountains: a staggered line of main jumps, a rail beside each
// (every one on GHOST RIDGE, every other on TIMBER PASS), rails and side kickers between them.
#include "world/course.h"

void add_rail(float z, float x, float length)
{
    rails[rail_count++] = Rail{z, x, length, 0.0f, 0.0f};
}

void add_side_kicker(float z, float x, float lip_height, float half_width, float approach_length)
{
    jumps[jump_count++] = Jump{z, x, lip_height, half_width, approach_length};
    add_object(OBJ_JUMP_FLAG, -1, x - (half_width - 0.6f), z - 0.3f, 1.35f, 0.48f);
    add_object(OBJ_JUMP_FLAG, 1, x + (half_width - 0.6f), z - 0.3f, 1.35f, 0.48f);
}

struct MainJumpStyle {
    float lateral_step;
    float lip_base;
    float lip_step; // lip grows by this for k mod 3 = 1, 2
    float half_width;
    float approach_length;
    float flag_offset;
    float rail_offset; // rail beside the jump, towards the centre line
    bool rail_every_jump; // else odd k only
    bool side_kickers;
};

static constexpr MainJumpStyle MAIN_JUMP_STYLES[2] = {
    {5.5f, 2.55f, 0.55f, 5.3f, 12.0f, 4.7f, 10.4f, true, true},  // GHOST RIDGE
    {2.7f, 1.95f, 0.45f, 3.5f, 10.0f, 2.9f, 7.0f, false, false}, // TIMBER PASS
};

void place_features()
{
    if (course_index == 2) {
        place_park_features();
        return;
    }
    const MainJumpStyle& style = MAIN_JUMP_STYLES[course_index];
    int32_t length = course.length;
    int32_t spacing = course.jump_spacing;
    if (length - 58 <= 54)
        return;
    for (int32_t k = 0; 54 + k * spacing < length - 58; k++) {
        float z = (float)(54 + k * spacing);
        float centre = course_centre_x(z);
        float x = centre + style.lateral_step * (float)LATERAL_PATTERN[k % 7];
        float d = x > centre ? -1.0f : 1.0f; // from the jump towards the centre line
        int32_t e = nearest_int(z + 0.55f * (float)spacing);

        jumps[jump_count++] = Jump{z, x, style.lip_base + style.lip_step * (float)(k % 3), style.half_width, style.approach_length};
        add_object(OBJ_JUMP_FLAG, -1, x - style.flag_offset, z - 0.3f, 1.35f, 0.48f);
        add_object(OBJ_JUMP_FLAG, 1, x + style.flag_offset, z - 0.3f, 1.35f, 0.48f);
        if (style.rail_every_jump || k % 2 == 1)
            add_rail(z - 7.0f, x + style.rail_offset * d, 12.0f);
        if (e < length - 36 && k % 3 == 0)
            add_rail((float)e, course_centre_x((float)e), 13.0f);
        if (style.side_kickers && e < length - 36)
            add_side_kicker((float)(e + 6), course_centre_x((float)e) - 10.0f * d, 1.75f, 3.8f, 10.0f);
    }
}
