// Tube construction for the rider mesh: grids of rings closed by poles, wound as the game culls
// and given smoothed outward normals.
#include <cmath>

#include "mesh_build.h"

// Builds closed tubes for the rider mesh as rings of vertices with a pole at each end. The profile
// and capsule builders describe their surface as a function of ring and segment and hand it to
// add_tube, which does all the writing. It appends vertices, then triangles, settles the winding
// by the sign of the enclosed volume, and only then sums normals, because their direction depends
// on that winding.
void superellipse(float t, float exponent, float& c, float& s)
{
    float ct = cosf(t), st = sinf(t);
    float e = 2.0f / exponent;
    // The power is taken of the magnitude and the sign put back, since powf of a negative base
    // with a fractional exponent is NaN. With exponent 4 at 45 degrees, 0.707 becomes 0.841,
    // pushing the corner outward.
    c = copysignf(powf(fabsf(ct), e), ct);
    s = copysignf(powf(fabsf(st), e), st);
}

// Sums signed tetrahedra from the origin over a half-open range of triangle numbers, not index
// positions. The surface must be closed for the result not to depend on where the origin lies.
double game_volume(const MeshBuild& build, size_t first_triangle, size_t last_triangle)
{
    // the game draws a triangle whose (b - a) x (c - a) points away from the eye, so seen from
    // outside a drawn face has that cross product pointing inward: the volume takes the minus sign
    double volume = 0.0;
    for (size_t t = first_triangle; t < last_triangle; t++) {
        Vec3 a = build.vertices[build.triangles[3 * t]].position;
        Vec3 b = build.vertices[build.triangles[3 * t + 1]].position;
        Vec3 c = build.vertices[build.triangles[3 * t + 2]].position;
        Vec3 bc = cross(b, c);
        volume -= ((double)a.x * bc.x + (double)a.y * bc.y + (double)a.z * bc.z) / 6.0;
    }
    return volume;
}

int add_tube(MeshBuild& build, uint32_t bone, int rings, int segs, TubePoint pole_start, TubePoint pole_end,
             const TubeShape& shape)
{
    uint32_t first = (uint32_t)build.vertices.size();
    for (int k = 0; k < rings; k++)
        for (int j = 0; j < segs; j++) {
            TubePoint p = shape(k, j);
            build.vertices.push_back({p.position, {0, 0, 0}, bone, p.colour});
        }
    // The poles sit directly after the grid: with first 100, 3 rings and 8 segs they are 124 and
    // 125.
    uint32_t ps = first + (uint32_t)(rings * segs), pe = ps + 1;
    build.vertices.push_back({pole_start.position, {0, 0, 0}, bone, pole_start.colour});
    build.vertices.push_back({pole_end.position, {0, 0, 0}, bone, pole_end.colour});

    // The modulo makes segment segs the same vertex as segment 0, so the seam is closed and shaded
    // smoothly.
    auto at = [&](int k, int j) { return first + (uint32_t)(k * segs + (j % segs)); };
    size_t first_triangle = build.triangles.size() / 3;
    auto tri = [&](uint32_t a, uint32_t b, uint32_t c) {
        build.triangles.push_back(a);
        build.triangles.push_back(b);
        build.triangles.push_back(c);
    };
    // Both fans run along their shared edges opposite to the quads, so the whole tube has one
    // consistent winding and a single volume test can settle it.
    for (int j = 0; j < segs; j++)
        tri(ps, at(0, j + 1), at(0, j));
    for (int k = 0; k + 1 < rings; k++)
        for (int j = 0; j < segs; j++) {
            tri(at(k, j), at(k, j + 1), at(k + 1, j + 1));
            tri(at(k, j), at(k + 1, j + 1), at(k + 1, j));
        }
    for (int j = 0; j < segs; j++)
        tri(pe, at(rings - 1, j), at(rings - 1, j + 1));
    size_t last_triangle = build.triangles.size() / 3;

    // the parametrisation may run either way round: turn the whole tube so it faces out
    if (game_volume(build, first_triangle, last_triangle) < 0.0)
        for (size_t t = first_triangle; t < last_triangle; t++) {
            uint32_t swap = build.triangles[3 * t + 1];
            build.triangles[3 * t + 1] = build.triangles[3 * t + 2];
            build.triangles[3 * t + 2] = swap;
        }

    // area-weighted outward face normals (the minus sign of the game's winding)
    for (size_t t = first_triangle; t < last_triangle; t++) {
        uint32_t* i = &build.triangles[3 * t];
        Vec3 a = build.vertices[i[0]].position, b = build.vertices[i[1]].position, c = build.vertices[i[2]].position;
        // The cross product is left unnormalised: its length is twice the face area, which gives
        // larger faces more weight.
        Vec3 n = cross(b - a, c - a) * -1.0f;
        for (int e = 0; e < 3; e++)
            build.vertices[i[e]].normal = build.vertices[i[e]].normal + n;
    }
    // pe is the last vertex added, so this covers the grid and both poles.
    for (uint32_t v = first; v <= pe; v++)
        build.vertices[v].normal = normalise(build.vertices[v].normal);

    build.tubes.push_back({first, rings, segs, ps, pe, bone});
    return (int)build.tubes.size() - 1;
}

int add_profile_tube(MeshBuild& build, uint32_t bone, const ProfileKey* keys, int key_count, int segs,
                     float exponent, float pole_y_start, float pole_y_end, const ProfilePaint& paint)
{
    struct Ring {
        float y, half_x, half_z, centre_z;
        uint32_t colour;
    };
    std::vector<Ring> rings;
    for (int i = 0; i + 1 < key_count; i++) {
        const ProfileKey &a = keys[i], &b = keys[i + 1];
        // Each span stops short of its end key, which the next span or the final push supplies, so
        // no ring is doubled. Four rings from y 0 to 2 lie at 0, 0.5, 1 and 1.5. Sizes blend, but
        // the colour stays that of the starting key.
        for (int r = 0; r < a.rings; r++) {
            float t = (float)r / (float)a.rings;
            rings.push_back({a.y + (b.y - a.y) * t, a.half_x + (b.half_x - a.half_x) * t,
                             a.half_z + (b.half_z - a.half_z) * t, a.centre_z + (b.centre_z - a.centre_z) * t,
                             a.colour});
        }
    }
    const ProfileKey& last = keys[key_count - 1];
    rings.push_back({last.y, last.half_x, last.half_z, last.centre_z, last.colour});

    const float two_pi = 6.28318531f;
    auto shape = [&](int k, int j) -> TubePoint {
        const Ring& r = rings[(size_t)k];
        float angle = two_pi * (float)j / (float)segs, c, s;
        superellipse(angle, exponent, c, s);
        uint32_t colour = paint ? paint(r.colour, r.y, angle) : r.colour;
        return {{r.half_x * c, r.y, r.centre_z + r.half_z * s}, colour};
    };
    const Ring &first = rings.front(), &end = rings.back();
    // Poles are painted at angle 0, matching segment 0 of their ring.
    uint32_t c0 = paint ? paint(first.colour, first.y, 0.0f) : first.colour;
    uint32_t c1 = paint ? paint(end.colour, end.y, 0.0f) : end.colour;
    return add_tube(build, bone, (int)rings.size(), segs, {{0, pole_y_start, first.centre_z}, c0},
                    {{0, pole_y_end, end.centre_z}, c1}, shape);
}

int add_capsule(MeshBuild& build, uint32_t bone, Vec3 p0, Vec3 p1, float r0, float r1, int rings, int segs,
                uint32_t colour)
{
    Vec3 d = p1 - p0;
    Vec3 axis = normalise(d);
    // The helper must not be near parallel to the axis, or the cross product below would almost
    // vanish.
    Vec3 helper = fabsf(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    Vec3 u = normalise(cross(axis, helper)), v = cross(axis, u);
    auto shape = [&](int k, int j) -> TubePoint {
        // Skips t 0 and 1, where the radius is zero and a ring would collapse onto its pole. Three
        // rings fall at 0.25, 0.5 and 0.75, with radius factors of about 0.84, 1 and 0.84.
        float t = (float)(k + 1) / (float)(rings + 1);
        float r = (r0 + (r1 - r0) * t) * sqrtf(sinf(3.14159265f * t)); // rounded at both ends
        float a = 6.28318531f * (float)j / (float)segs;
        return {p0 + d * t + u * (r * cosf(a)) + v * (r * sinf(a)), colour};
    };
    return add_tube(build, bone, rings, segs, {p0, colour}, {p1, colour}, shape);
}

TubePoint ring_pole(const TubeShape& shape, int segs, int ring, int inner_ring, float extend)
{
    Vec3 a = {0, 0, 0}, b = {0, 0, 0};
    for (int j = 0; j < segs; j++) {
        a = a + shape(ring, j).position;
        b = b + shape(inner_ring, j).position;
    }
    a = a * (1.0f / (float)segs);
    b = b * (1.0f / (float)segs);
    // An extend of 0 leaves the pole at the ring's centroid; 0.5 with centroids 2 apart moves it 1
    // further out.
    return {a + (a - b) * extend, shape(ring, 0).colour};
}
