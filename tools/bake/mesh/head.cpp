// The head (bone 2, origin at the head base, face toward +z): neck and face under a helmet, and
// goggles whose lens carries the colour the shading reflects the sky in.
#include <cmath>

#include "mesh.h"

static constexpr float PI = 3.14159265f;
static constexpr uint32_t LENS = LENS_COLOUR; // the shading mirrors the sky on exactly this colour
static constexpr uint32_t SKIN = 0xD9A07E;
static constexpr uint32_t GAITER = 0x3B4654;
static constexpr uint32_t HELMET = 0xE9ECEF;
static constexpr uint32_t HELMET_STRIPE = 0xE4572E;
static constexpr uint32_t GOGGLE_FRAME = 0x1C1E22;
static constexpr uint32_t STRAP = 0x2C7F8C;

// Neck and face; a neck gaiter covers everything below the goggles.
static constexpr ProfileKey HEAD[] = {
    {-0.080f, 0.054f, 0.057f, 0.000f, 3, GAITER}, // inside the collar
    {0.000f, 0.060f, 0.064f, 0.006f, 2, GAITER},
    {0.040f, 0.070f, 0.082f, 0.014f, 2, GAITER}, // jaw
    {0.080f, 0.080f, 0.097f, 0.014f, 1, GAITER},
    {0.104f, 0.083f, 0.102f, 0.012f, 1, GAITER},
    {0.112f, 0.084f, 0.104f, 0.010f, 3, SKIN},
    {0.180f, 0.082f, 0.102f, 0.003f, 2, SKIN},
    {0.220f, 0.069f, 0.085f, 0.000f, 2, SKIN},
    {0.250f, 0.043f, 0.053f, 0.000f, 0, SKIN},
};

// The gaiter is pulled up over the mouth: only nose and cheeks show under the goggles.
static uint32_t face_paint(uint32_t colour, float y, float angle)
{
    return y > 0.07f && sinf(angle) > 0.35f ? SKIN : colour;
}

// Helmet shell: an ellipsoid cut low at the back and sides and high at the brow.
static constexpr Vec3 HELMET_CENTRE = {0.0f, 0.140f, 0.004f};
static constexpr Vec3 HELMET_RADII = {0.109f, 0.125f, 0.132f};

static float helmet_rim(float azimuth) // polar angle of the rim; azimuth 0 is the brow
{
    float s = sinf(azimuth);
    return 1.28f + 0.38f * (1.0f - cosf(azimuth)) + 0.3f * s * s; // ears and nape covered
}

static Vec3 helmet_point(float polar, float azimuth, float scale)
{
    return {HELMET_CENTRE.x + HELMET_RADII.x * scale * sinf(polar) * sinf(azimuth),
            HELMET_CENTRE.y + HELMET_RADII.y * scale * cosf(polar),
            HELMET_CENTRE.z + HELMET_RADII.z * scale * sinf(polar) * cosf(azimuth)};
}

static int build_helmet(MeshBuild& build)
{
    const int rings = 18, segs = 32;
    auto shape = [&](int k, int j) -> TubePoint {
        float azimuth = 2.0f * PI * (float)j / (float)segs;
        bool lip = k == rings - 1; // the last ring turns in under the rim, giving the shell a thickness
        float f = lip ? 1.0f : (float)(k + 1) / (float)(rings - 1);
        float polar = helmet_rim(azimuth) * f;
        Vec3 p = helmet_point(polar, azimuth, lip ? 0.88f : 1.0f);
        // a stripe from the brow back over the crown, fading out where the rings close at the top
        bool stripe = fabsf(sinf(azimuth)) < 0.1f && polar > 0.3f && !lip;
        return {p, stripe ? HELMET_STRIPE : HELMET};
    };
    return add_tube(build, BONE_HEAD, rings, segs, {helmet_point(0.0f, 0.0f, 1.0f) + Vec3{0, 0.001f, 0}, HELMET},
                    {HELMET_CENTRE + Vec3{0, -0.03f, -0.01f}, HELMET}, shape);
}

// A bar bent round the head at goggle height: rings along the azimuth from -span to +span, a
// rounded-rectangle section between radial scales inner..outer and heights low..high.
static void build_goggle_bar(MeshBuild& build, int rings, int segs, float span, float inner, float outer,
                             float low, float high, uint32_t colour)
{
    auto point = [&](float azimuth, float radial, float y) {
        return Vec3{0.1f * radial * sinf(azimuth), y, 0.006f + 0.117f * radial * cosf(azimuth)};
    };
    auto shape = [&](int k, int j) -> TubePoint {
        float azimuth = -span + 2.0f * span * (float)k / (float)(rings - 1);
        float c, s;
        superellipse(2.0f * PI * (float)j / (float)segs, 5.0f, c, s);
        float radial = (inner + outer) * 0.5f + (outer - inner) * 0.5f * c;
        float y = (low + high) * 0.5f + (high - low) * 0.5f * s;
        return {point(azimuth, radial, y), colour};
    };
    float mid = (inner + outer) * 0.5f, y = (low + high) * 0.5f;
    add_tube(build, BONE_HEAD, rings, segs, {point(-span - 0.02f, mid, y), colour},
             {point(span + 0.02f, mid, y), colour}, shape);
}

// The goggle strap round the back of the helmet, from one side of the frame to the other.
static void build_goggle_strap(MeshBuild& build)
{
    const int rings = 22, segs = 8;
    const float start = 0.95f, end = 2.0f * PI - 0.95f, y = 0.150f;
    auto shape = [&](int k, int j) -> TubePoint {
        float azimuth = start + (end - start) * (float)k / (float)(rings - 1);
        float polar = acosf((y - HELMET_CENTRE.y) / HELMET_RADII.y);
        float c, s;
        superellipse(2.0f * PI * (float)j / (float)segs, 5.0f, c, s);
        Vec3 p = helmet_point(polar, azimuth, 1.035f + 0.025f * c);
        p.y += 0.017f * s;
        return {p, STRAP};
    };
    float polar = acosf((y - HELMET_CENTRE.y) / HELMET_RADII.y);
    add_tube(build, BONE_HEAD, rings, segs, {helmet_point(polar, start - 0.02f, 1.02f), STRAP},
             {helmet_point(polar, end + 0.02f, 1.02f), STRAP}, shape);
}

void build_head(MeshBuild& build, RiderParts& parts)
{
    parts.head = add_profile_tube(build, BONE_HEAD, HEAD, (int)(sizeof HEAD / sizeof HEAD[0]), 28, 2.0f, -0.084f,
                                  0.256f, face_paint);
    parts.helmet = build_helmet(build);
    build_goggle_bar(build, 24, 12, 1.02f, 0.93f, 1.17f, 0.116f, 0.178f, GOGGLE_FRAME);
    build_goggle_bar(build, 23, 10, 0.86f, 1.00f, 1.21f, 0.124f, 0.170f, LENS);
    build_goggle_strap(build);
}
