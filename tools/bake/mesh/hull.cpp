// The shadow hull: thirteen coarse closed tubes sampled from the rider's own tubes (every few rings,
// every few segments, and their poles), so the hull is always made of vertices the mesh really has.
#include "mesh.h"

// One hull part: a tube of the mesh sampled at `rings` rings (spread evenly over its rings but the
// last `dropped` ones) and `segs` segments, closed by the tube's first pole and `end_pole`, which
// may belong to another tube (the forearm's hull closes at the glove's tip, the helmet's at the neck).
struct HullPart {
    int tube;
    int rings, segs;
    int dropped;
    uint32_t end_pole;
};

static void add_hull_part(const MeshBuild& build, const HullPart& part, std::vector<uint32_t>& vertices,
                          std::vector<uint32_t>& triangles)
{
    const TubePart& tube = build.tubes[(size_t)part.tube];
    int last = tube.rings - 1 - part.dropped;
    size_t first = vertices.size();
    for (int i = 0; i < part.rings; i++) {
        int k = (i * last * 2 + (part.rings - 1)) / (2 * (part.rings - 1)); // rounded
        for (int j = 0; j < part.segs; j++) {
            int s = (j * tube.segs * 2 + part.segs) / (2 * part.segs);
            vertices.push_back(tube.first + (uint32_t)(k * tube.segs + s));
        }
    }
    uint32_t ps = tube.pole_start, pe = part.end_pole;
    vertices.push_back(ps);
    vertices.push_back(pe);

    size_t first_index = triangles.size();
    triangulate_tube(triangles, part.rings, part.segs, ps, pe,
                     [&](int k, int j) { return vertices[first + (size_t)(k * part.segs + j)]; });
    // wound as the mesh is (outward faces drawn), measured in the bone's own space
    wind_outward(build.vertices, triangles, first_index);
}

void build_shadow_hull(const MeshBuild& build, const RiderParts& parts, std::vector<uint32_t>& vertices,
                       std::vector<uint32_t>& triangles)
{
    vertices.clear();
    triangles.clear();
    // 13 closed parts of r x s + 2 vertices each: 634 + 26 = 660 vertices, 2 x 660 - 4 x 13 = 1268 triangles
    auto end = [&](int tube) { return build.tubes[(size_t)tube].pole_end; };
    const HullPart hull[] = {
        {parts.board, 8, 8, 0, end(parts.board)},                                  // board
        {parts.boots[0], 4, 6, 0, end(parts.boots[0])},                            // rear boot
        {parts.boots[1], 4, 6, 0, end(parts.boots[1])},                            // front boot
        {parts.torso, 11, 12, 0, end(parts.torso)},                                // torso
        {parts.helmet, 7, 10, 1, build.tubes[(size_t)parts.head].pole_start},      // helmet down to the neck
        {parts.thighs[0], 6, 8, 0, end(parts.thighs[0])},                          // rear thigh
        {parts.thighs[1], 6, 8, 0, end(parts.thighs[1])},                          // front thigh
        {parts.shins[0], 5, 8, 0, end(parts.shins[0])},                            // rear shin
        {parts.shins[1], 5, 8, 0, end(parts.shins[1])},                            // front shin
        {parts.upper_arms[0], 4, 8, 0, end(parts.upper_arms[0])},                  // rear upper arm
        {parts.upper_arms[1], 4, 8, 0, end(parts.upper_arms[1])},                  // front upper arm
        {parts.forearms[0], 5, 8, 2, end(parts.gloves[0])},                        // rear forearm and hand
        {parts.forearms[1], 5, 8, 2, end(parts.gloves[1])},                        // front forearm and hand
    };
    for (const HullPart& part : hull)
        add_hull_part(build, part, vertices, triangles);
}
