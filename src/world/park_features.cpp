// The park's line: nine table-top jumps with their flags and landing markers, and two rails
// per jump, one in the lane on the left and one between the jumps.
#include "world/course.h"

// landing marker poles, metres past the knuckle
static constexpr float MARKER_POLES[4] = {12.0f, 17.25f, 22.5f, 27.75f};

void place_park_features()
{
    int32_t length = course.length;
    if (length - 58 <= 44)
        return;
    for (int32_t k = 0; 44 + 126 * k < length - 58; k++) {
        float z = (float)(44 + 126 * k);
        float x = 1.52f * (float)LATERAL_PATTERN[k % 7]; // from x = 0: the park runs nearly straight
        jumps[jump_count++] = Jump{z, x, 5.8f + 0.64f * (float)(k % 3), 6.65f, 17.85f + 2.1f * (float)(k % 3)};
        add_object(OBJ_JUMP_FLAG, -1, x - 6.05f, z - 0.3f, 1.35f, 0.48f);
        add_object(OBJ_JUMP_FLAG, 1, x + 6.05f, z - 0.3f, 1.35f, 0.48f);

        // landing markers: knuckle pole, a banner, then poles every 5.25 m down the landing
        float knuckle = knuckle_distance(z);
        for (int32_t side = -1; side <= 1; side += 2) {
            float sigma = (float)side;
            add_object(OBJ_POLE, side, x + 10.15f * sigma, z + knuckle, 1.67f, 0.15f);
            add_object(OBJ_BANNER, side, x + 10.32f * sigma, z + knuckle + 6.6f, 2.7f, 0.76f);
            for (float along : MARKER_POLES)
                add_object(OBJ_POLE, side, x + 10.44f * sigma, z + knuckle + along, 1.13f, 0.106f);
        }
        add_rail(z - 9.0f, -16.5f, 18.0f); // in the lane
        add_rail(z + 85.0f, 8.0f, 14.0f);  // between jumps
    }
}
