// Tube construction for the rider mesh: grids of rings closed by poles, wound as the game culls
// and given smoothed outward normals.
#include <cmath>

#include "mesh.h"

// Gives a point on the unit curve |c|^n + |s|^n = 1, n being the exponent: 2 is a circle, and
// larger values square it off. At t = 45 degrees, exponent 5 raises 0.707 to the power 0.4, so c
// and s are both about 0.87.
void superellipse(float t, float exponent, float& c, float& s)
{
    float ct = cosf(t), st = sinf(t);
    float e = 2.0f / exponent;
    // The power is taken of the magnitude, since powf of a negative base with a fractional
    // exponent is NaN; copysignf then restores the quadrant.
    c = copysignf(powf(fabsf(ct), e), ct);
    s = copysignf(powf(fabsf(st), e), st);
}

// Appends 2 x rings x segs triangles, all turning the same way, which lets wind_outward flip a
// tube as a whole. Grid corners go through the callback, so the hull can reuse this over sampled
// vertices; the poles must already be final vertex numbers.
void triangulate_tube(std::vector<uint32_t>& triangles, int rings, int segs, uint32_t pole_start,
                      uint32_t pole_end, const std::function<uint32_t(int k, int j)>& index)
{
    auto tri = [&](uint32_t a, uint32_t b, uint32_t c) {
        triangles.push_back(a);
        triangles.push_back(b);
        triangles.push_back(c);
    };
    for (int j = 0; j < segs; j++)
        tri(pole_start, index(0, (j + 1) % segs), index(0, j));
    // The modulo joins the last segment to the first, so no seam vertices are duplicated.
    for (int k = 0; k + 1 < rings; k++)
        for (int j = 0; j < segs; j++) {
            tri(index(k, j), index(k, (j + 1) % segs), index(k + 1, (j + 1) % segs));
            tri(index(k, j), index(k + 1, (j + 1) % segs), index(k + 1, j));
        }
    for (int j = 0; j < segs; j++)
        tri(pole_end, index(rings - 1, j), index(rings - 1, (j + 1) % segs));
}

// Sums a . (b x c), six times the signed volume, over the triangles from `first`, an offset into
// the flat index list. They must form a closed surface, or the sign would depend on where the
// origin lies.
void wind_outward(const std::vector<MeshVertex>& vertices, std::vector<uint32_t>& triangles, size_t first)
{
    double volume = 0.0;
    for (size_t t = first; t < triangles.size(); t += 3) {
        Vec3 a = vertices[triangles[t]].position, b = vertices[triangles[t + 1]].position,
             c = vertices[triangles[t + 2]].position;
        Vec3 bc = cross(b, c);
        volume -= (double)a.x * bc.x + (double)a.y * bc.y + (double)a.z * bc.z;
    }
    if (volume < 0.0)
        for (size_t t = first; t < triangles.size(); t += 3) {
            uint32_t swap = triangles[t + 1];
            triangles[t + 1] = triangles[t + 2];
            triangles[t + 2] = swap;
        }
}

// Appends the grid ring by ring, then the start and end poles: 18 rings of 32 put the poles at
// first + 576 and first + 577. The hull's sampling relies on this order. Returns an index into
// build.tubes, not a vertex number.
int add_tube(MeshBuild& build, uint32_t bone, int rings, int segs, TubePoint pole_start, TubePoint pole_end,
             const TubeShape& shape)
{
    uint32_t first = (uint32_t)build.vertices.size();
    for (int k = 0; k < rings; k++)
        for (int j = 0; j < segs; j++) {
            TubePoint p = shape(k, j);
            // Normals start at zero because the faces are summed into them below.
            build.vertices.push_back({p.position, {0, 0, 0}, bone, p.colour});
        }
    uint32_t ps = first + (uint32_t)(rings * segs), pe = ps + 1;
    build.vertices.push_back({pole_start.position, {0, 0, 0}, bone, pole_start.colour});
    build.vertices.push_back({pole_end.position, {0, 0, 0}, bone, pole_end.colour});

    size_t first_index = build.triangles.size();
    triangulate_tube(build.triangles, rings, segs, ps, pe,
                     [&](int k, int j) { return first + (uint32_t)(k * segs + j); });
    // the parametrisation may run either way round: turn the whole tube so it faces out
    wind_outward(build.vertices, build.triangles, first_index);
    size_t first_triangle = first_index / 3, last_triangle = build.triangles.size() / 3;

    // area-weighted outward face normals (the minus sign of the game's winding)
    for (size_t t = first_triangle; t < last_triangle; t++) {
        uint32_t* i = &build.triangles[3 * t];
        Vec3 a = build.vertices[i[0]].position, b = build.vertices[i[1]].position, c = build.vertices[i[2]].position;
        // The cross product's length is twice the triangle's area, which provides the weighting.
        // The winding must be settled by now, or the normals would point inward.
        Vec3 n = cross(b - a, c - a) * -1.0f;
        for (int e = 0; e < 3; e++)
            build.vertices[i[e]].normal = build.vertices[i[e]].normal + n;
    }
    for (uint32_t v = first; v <= pe; v++)
        build.vertices[v].normal = normalise(build.vertices[v].normal);

    build.tubes.push_back({first, rings, segs, ps, pe});
    return (int)build.tubes.size() - 1;
}

// A key's `rings` counts the rings from it up to the next key, and the last key adds one: the
// hood's 1 + 2 + 3 + 2 + 1 make 10 rings.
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
        for (int r = 0; r < a.rings; r++) {
            // t stops short of 1, so the next key's ring isn't doubled. Shape is interpolated but
            // colour is held, giving a sharp change at the next key.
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
        // Paint receives the angle before the superellipse reshapes it: 0 is +x and a quarter turn
        // is +z, the front.
        uint32_t colour = paint ? paint(r.colour, r.y, angle) : r.colour;
        return {{r.half_x * c, r.y, r.centre_z + r.half_z * s}, colour};
    };
    const Ring &first = rings.front(), &end = rings.back();
    uint32_t c0 = paint ? paint(first.colour, first.y, 0.0f) : first.colour;
    uint32_t c1 = paint ? paint(end.colour, end.y, 0.0f) : end.colour;
    return add_tube(build, bone, (int)rings.size(), segs, {{0, pole_y_start, first.centre_z}, c0},
                    {{0, pole_y_end, end.centre_z}, c1}, shape);
}

// p0 and p1 are the very tips, so the rounding lies within the length; they must differ to give an
// axis.
int add_capsule(MeshBuild& build, uint32_t bone, Vec3 p0, Vec3 p1, float r0, float r1, int rings, int segs,
                uint32_t colour)
{
    Vec3 d = p1 - p0;
    Vec3 axis = normalise(d);
    // A helper nearly parallel to the axis would make the cross product vanish, so steep axes use
    // x instead.
    Vec3 helper = fabsf(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    Vec3 u = normalise(cross(axis, helper)), v = cross(axis, u);
    auto shape = [&](int k, int j) -> TubePoint {
        // t skips 0 and 1, where the radius would be zero and the poles already sit: 9 rings run
        // from 0.1 to 0.9.
        float t = (float)(k + 1) / (float)(rings + 1);
        float r = (r0 + (r1 - r0) * t) * sqrtf(sinf(3.14159265f * t)); // rounded at both ends
        float a = 6.28318531f * (float)j / (float)segs;
        return {p0 + d * t + u * (r * cosf(a)) + v * (r * sinf(a)), colour};
    };
    return add_tube(build, bone, rings, segs, {p0, colour}, {p1, colour}, shape);
}

// Places a pole at the ring's centroid, pushed on by `extend` times the step from the inner ring's
// centroid: 0 leaves it level, 0.5 goes half a step beyond.
TubePoint ring_pole(const TubeShape& shape, int segs, int ring, int inner_ring, float extend)
{
    Vec3 a = {0, 0, 0}, b = {0, 0, 0};
    for (int j = 0; j < segs; j++) {
        a = a + shape(ring, j).position;
        b = b + shape(inner_ring, j).position;
    }
    a = a * (1.0f / (float)segs);
    b = b * (1.0f / (float)segs);
    return {a + (a - b) * extend, shape(ring, 0).colour};
}
