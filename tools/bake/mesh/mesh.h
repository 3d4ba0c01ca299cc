// mesh/: the rider mesh, the tail of Quelvarin.dat after block 7 (body, head, board and the
// shadow hull's parts), built from code in the skeleton's bone spaces.
// The rider mesh under construction: closed tubes laid out ring by ring in a bone's local space,
// and the part list that the shadow hull is sampled from.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "body/body.h"

// One closed tube: rings x segs grid vertices from `first`, then the two end poles.
struct TubePart {
    uint32_t first;
    int rings, segs;
    uint32_t pole_start, pole_end;
};

struct MeshBuild {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> triangles; // three indices each
    std::vector<TubePart> tubes;
};

// A grid point of a tube: where ring k, segment j lies and what colour it has.
struct TubePoint {
    Vec3 position;
    uint32_t colour;
};
using TubeShape = std::function<TubePoint(int k, int j)>;

// Adds a closed tube: rings 0..rings-1 of segs points each, closed by a pole before ring 0 and one
// after the last ring. The winding is chosen so the enclosed volume is positive as the game culls it
// (counter-clockwise on screen seen from outside), and normals are the smoothed outward face normals.
// Returns the index of the tube in build.tubes.
int add_tube(MeshBuild& build, uint32_t bone, int rings, int segs, TubePoint pole_start, TubePoint pole_end,
             const TubeShape& shape);

// A section of a tube that runs along a bone's y axis: half-widths across x and z, centre offset in z,
// the number of rings from here to the next key, and the colour of those rings.
struct ProfileKey {
    float y, half_x, half_z, centre_z;
    int rings;
    uint32_t colour;
};
// Recolours one point of a profile tube (pattern by height and angle); may be empty.
using ProfilePaint = std::function<uint32_t(uint32_t colour, float y, float angle)>;

// A pole for a tube end: the centroid of `ring`, pushed away from `inner_ring` by `extend` times
// their distance, coloured like the ring.
TubePoint ring_pole(const TubeShape& shape, int segs, int ring, int inner_ring, float extend);

// A tube along y through the keys (the last key's ring count is ignored: it closes the tube),
// with poles at pole_y_start and pole_y_end on the centre line.
int add_profile_tube(MeshBuild& build, uint32_t bone, const ProfileKey* keys, int key_count, int segs,
                     float exponent, float pole_y_start, float pole_y_end, const ProfilePaint& paint = nullptr);

// A rounded capsule from p0 to p1 (radii r0 at p0, r1 at p1) with poles at both ends.
int add_capsule(MeshBuild& build, uint32_t bone, Vec3 p0, Vec3 p1, float r0, float r1, int rings, int segs,
                uint32_t colour);

// Appends the triangles of a closed tube whose grid vertex (ring k, segment j) is index(k, j):
// the start pole's fan, the quads between rings, the end pole's fan.
void triangulate_tube(std::vector<uint32_t>& triangles, int rings, int segs, uint32_t pole_start,
                      uint32_t pole_end, const std::function<uint32_t(int k, int j)>& index);

// Turns triangles[first..] (three indices each) round if their enclosed volume is negative as the
// game winds faces: it draws a face whose (b - a) x (c - a) points away from the eye, so seen from
// outside a drawn face has that cross product pointing inward.
void wind_outward(const std::vector<MeshVertex>& vertices, std::vector<uint32_t>& triangles, size_t first);

// Superellipse point at angle t: exponent 2 is an ellipse, larger is boxier.
void superellipse(float t, float exponent, float& c, float& s);

// The parts of the rider, each in its bone's local space.
struct RiderParts {
    int board;
    int boots[2];     // rear, front
    int torso;
    int head;     // neck and face
    int helmet;
    int thighs[2];    // rear, front
    int shins[2];
    int upper_arms[2];
    int forearms[2];
    int gloves[2];
};
void build_board(MeshBuild& build, RiderParts& parts);
void build_body(MeshBuild& build, RiderParts& parts);
void build_head(MeshBuild& build, RiderParts& parts);

// The coarse shadow cover, sampled from the tubes: vertex indices and triangles (three indices each).
void build_shadow_hull(const MeshBuild& build, const RiderParts& parts, std::vector<uint32_t>& vertices,
                       std::vector<uint32_t>& triangles);
