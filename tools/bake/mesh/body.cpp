// The rider's clothed body: torso (hips to collar), trouser legs, jacket sleeves and gloves, each
// segment in its bone's local space and long enough to reach into its neighbour at the joint.
#include <cmath>

#include "mesh.h"

static constexpr uint32_t JACKET = 0xE4572E;      // red enough for the jacket shading
static constexpr uint32_t YOKE = 0x2B3A4A;        // dark shoulders and cuffs
static constexpr uint32_t TROUSERS = 0x2F4C6E;
static constexpr uint32_t KNEE_PATCH = 0x243C58;
static constexpr uint32_t GLOVE = 0x26282C;
static constexpr uint32_t GLOVE_CUFF = 0x4A5663;
static constexpr uint32_t STRIPE = 0xEDEFF2;
static_assert((JACKET >> 16) > JACKET_MIN_RED && (JACKET & 0xFF) < JACKET_MAX_BLUE, "the jacket must shade as jacket");

// Torso: spine along +y from the crotch; the chest faces +z. Shoulders at y = 0.406, x = +-0.2.
static constexpr ProfileKey TORSO[] = {
    {-0.166f, 0.050f, 0.040f, 0.000f, 1, TROUSERS}, // crotch
    {-0.158f, 0.105f, 0.080f, 0.000f, 2, TROUSERS},
    {-0.135f, 0.150f, 0.104f, 0.000f, 2, TROUSERS},
    {-0.112f, 0.176f, 0.118f, 0.000f, 1, TROUSERS}, // seat
    {-0.104f, 0.182f, 0.122f, 0.000f, 1, TROUSERS},
    {-0.100f, 0.214f, 0.152f, 0.000f, 1, JACKET}, // jacket hem, loose over the hips
    {-0.088f, 0.219f, 0.157f, 0.002f, 3, JACKET},
    {-0.030f, 0.216f, 0.154f, 0.003f, 4, JACKET},
    {0.080f, 0.204f, 0.148f, 0.006f, 5, JACKET},
    {0.220f, 0.206f, 0.146f, 0.014f, 3, JACKET}, // chest
    {0.330f, 0.214f, 0.141f, 0.012f, 1, JACKET},
    {0.340f, 0.215f, 0.140f, 0.011f, 2, YOKE}, // yoke seam
    {0.420f, 0.202f, 0.122f, 0.006f, 2, YOKE}, // shoulders
    {0.480f, 0.152f, 0.106f, 0.006f, 2, YOKE},
    {0.530f, 0.100f, 0.090f, 0.010f, 1, YOKE},
    {0.550f, 0.088f, 0.086f, 0.012f, 3, JACKET}, // collar
    {0.650f, 0.080f, 0.082f, 0.016f, 1, JACKET},
    {0.662f, 0.066f, 0.070f, 0.016f, 0, YOKE}, // collar's rolled top
};

// Hood: rolled up on the upper back, behind the collar.
static constexpr ProfileKey HOOD[] = {
    {0.440f, 0.040f, 0.024f, -0.098f, 1, YOKE},
    {0.455f, 0.080f, 0.036f, -0.100f, 2, YOKE},
    {0.500f, 0.112f, 0.046f, -0.104f, 3, YOKE},
    {0.565f, 0.116f, 0.050f, -0.106f, 2, YOKE},
    {0.610f, 0.094f, 0.044f, -0.100f, 1, YOKE},
    {0.632f, 0.054f, 0.028f, -0.092f, 0, JACKET}, // its rim
};

// Thigh: hip at the origin, knee at y = -0.413; the knee points +z. Reaches past the knee into the shin.
static constexpr ProfileKey THIGH[] = {
    {0.100f, 0.036f, 0.040f, 0.000f, 1, TROUSERS}, // inside the hips
    {0.092f, 0.060f, 0.066f, 0.000f, 1, TROUSERS},
    {0.075f, 0.074f, 0.082f, 0.000f, 2, TROUSERS},
    {0.040f, 0.082f, 0.090f, 0.004f, 4, TROUSERS},
    {-0.100f, 0.086f, 0.090f, 0.010f, 5, TROUSERS},
    {-0.280f, 0.080f, 0.082f, 0.012f, 4, TROUSERS},
    {-0.413f, 0.074f, 0.078f, 0.016f, 3, TROUSERS}, // knee
    {-0.470f, 0.068f, 0.070f, 0.008f, 1, TROUSERS},
    {-0.490f, 0.056f, 0.058f, 0.004f, 1, TROUSERS},
    {-0.502f, 0.034f, 0.036f, 0.000f, 0, TROUSERS},
};

// Shin: knee at the origin, ankle at y = -0.385; the hem flares over the boot.
static constexpr ProfileKey SHIN[] = {
    {0.075f, 0.034f, 0.036f, 0.000f, 1, TROUSERS}, // inside the thigh
    {0.066f, 0.054f, 0.056f, 0.000f, 1, TROUSERS},
    {0.050f, 0.064f, 0.066f, 0.004f, 3, TROUSERS},
    {0.000f, 0.068f, 0.072f, 0.010f, 4, TROUSERS}, // knee
    {-0.150f, 0.070f, 0.073f, 0.008f, 5, TROUSERS},
    {-0.300f, 0.078f, 0.084f, 0.006f, 3, TROUSERS},
    {-0.400f, 0.088f, 0.096f, 0.008f, 2, TROUSERS},
    {-0.430f, 0.092f, 0.100f, 0.008f, 1, TROUSERS}, // hem
    {-0.436f, 0.080f, 0.088f, 0.008f, 1, TROUSERS},
    {-0.440f, 0.050f, 0.050f, 0.008f, 0, TROUSERS},
};

// Upper arm: shoulder at the origin, elbow at y = -0.314; a puffy sleeve.
static constexpr ProfileKey UPPER_ARM[] = {
    {0.085f, 0.030f, 0.030f, 0.000f, 1, YOKE},
    {0.076f, 0.052f, 0.052f, 0.000f, 1, YOKE},
    {0.060f, 0.066f, 0.066f, 0.000f, 2, YOKE},
    {0.020f, 0.074f, 0.074f, 0.000f, 2, YOKE}, // deltoid
    {-0.030f, 0.073f, 0.073f, 0.000f, 4, JACKET},
    {-0.150f, 0.068f, 0.068f, 0.000f, 3, JACKET},
    {-0.240f, 0.064f, 0.064f, 0.000f, 2, JACKET},
    {-0.314f, 0.060f, 0.060f, 0.000f, 2, JACKET}, // elbow
    {-0.370f, 0.056f, 0.056f, 0.000f, 1, JACKET},
    {-0.390f, 0.044f, 0.044f, 0.000f, 1, JACKET},
    {-0.398f, 0.026f, 0.026f, 0.000f, 0, JACKET},
};

// Forearm: elbow at the origin, the hand end at y = -0.358; the sleeve ends in a dark cuff.
static constexpr ProfileKey FOREARM[] = {
    {0.075f, 0.026f, 0.026f, 0.000f, 1, JACKET}, // inside the upper sleeve
    {0.066f, 0.046f, 0.046f, 0.000f, 1, JACKET},
    {0.050f, 0.054f, 0.054f, 0.000f, 2, JACKET},
    {0.000f, 0.057f, 0.057f, 0.000f, 4, JACKET}, // elbow
    {-0.150f, 0.055f, 0.055f, 0.000f, 4, JACKET},
    {-0.250f, 0.056f, 0.056f, 0.000f, 1, JACKET},
    {-0.272f, 0.059f, 0.059f, 0.000f, 2, YOKE}, // cuff
    {-0.300f, 0.061f, 0.061f, 0.000f, 1, YOKE},
    {-0.306f, 0.050f, 0.050f, 0.000f, 1, YOKE},
    {-0.309f, 0.030f, 0.030f, 0.000f, 0, YOKE},
};

// Glove: a loose fist around the hand point (y = -0.358), thin across x, wide along z.
static constexpr ProfileKey GLOVE_KEYS[] = {
    {-0.255f, 0.020f, 0.022f, 0.000f, 1, GLOVE_CUFF}, // inside the sleeve
    {-0.262f, 0.036f, 0.040f, 0.000f, 2, GLOVE_CUFF},
    {-0.292f, 0.041f, 0.047f, 0.000f, 1, GLOVE_CUFF}, // gauntlet
    {-0.310f, 0.038f, 0.048f, 0.002f, 3, GLOVE},
    {-0.340f, 0.036f, 0.051f, 0.005f, 3, GLOVE},      // back of the hand
    {-0.385f, 0.038f, 0.054f, 0.006f, 3, GLOVE},      // knuckles
    {-0.420f, 0.034f, 0.048f, 0.004f, 2, GLOVE},
    {-0.440f, 0.026f, 0.036f, 0.000f, 1, GLOVE},
    {-0.452f, 0.014f, 0.018f, 0.000f, 0, GLOVE},
};

template <int N> static int profile(MeshBuild& build, uint32_t bone, const ProfileKey (&keys)[N], int segs,
                                    float exponent, float pole_start, float pole_end,
                                    const ProfilePaint& paint = nullptr)
{
    return add_profile_tube(build, bone, keys, N, segs, exponent, pole_start, pole_end, paint);
}

void build_body(MeshBuild& build, RiderParts& parts)
{
    parts.torso = profile(build, BONE_TORSO, TORSO, 36, 2.3f, -0.170f, 0.666f);
    profile(build, BONE_TORSO, HOOD, 19, 2.2f, 0.436f, 0.638f);
    // a band round each sleeve below the shoulder
    auto stripe = [](uint32_t colour, float y, float) { return y < -0.05f && y > -0.07f ? STRIPE : colour; };
    // a darker patch over the front of each knee
    auto knee = [](uint32_t colour, float y, float angle) {
        return y < -0.34f && y > -0.47f && sinf(angle) > 0.45f ? KNEE_PATCH : colour;
    };
    for (int i = 0; i < 2; i++) {
        parts.thighs[i] = profile(build, BONE_THIGH_REAR + (uint32_t)i, THIGH, 24, 2.0f, 0.104f, -0.506f, knee);
        parts.shins[i] = profile(build, BONE_SHIN_REAR + (uint32_t)i, SHIN, 22, 2.0f, 0.079f, -0.442f);
        parts.upper_arms[i] = profile(build, BONE_UPPER_ARM_REAR + (uint32_t)i, UPPER_ARM, 20, 2.0f, 0.089f, -0.401f,
                                     stripe);
        parts.forearms[i] = profile(build, BONE_FOREARM_REAR + (uint32_t)i, FOREARM, 20, 2.0f, 0.079f, -0.311f);
        parts.gloves[i] = profile(build, BONE_FOREARM_REAR + (uint32_t)i, GLOVE_KEYS, 18, 2.2f, -0.251f, -0.456f);
        // the thumb lies along the front of the fist
        add_capsule(build, BONE_FOREARM_REAR + (uint32_t)i, {0.0f, -0.322f, 0.022f}, {0.006f, -0.405f, 0.07f},
                    0.02f, 0.016f, 9, 8, GLOVE);
    }
}
