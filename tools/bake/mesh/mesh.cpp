// The rider mesh: a snowboarder built in the local spaces of the skeleton's bones, written as the
// asset file's tail, and the check that the game's shadow hull table still belongs to it.
#include <cstdio>
#include <cstring>

#include "bake.h"
#include "mesh.h"
#include "render/shadow_hull.h"

static constexpr float SIDEWALL_NORMAL_Y = 0.26f; // sin 15 degrees

static void put_u32(uint8_t*& out, uint32_t v)
{
    memcpy(out, &v, 4); // the file is little-endian, as is every machine we build on
    out += 4;
}

// Writes the table source the game should carry for this mesh, for a developer to copy in.
static void write_hull_source(const char* path, const std::vector<uint32_t>& vertices,
                              const std::vector<uint32_t>& triangles)
{
    FILE* f = fopen(path, "w");
    if (!f)
        return;
    fprintf(f, "// The body shadow's hull over the shipped rider mesh, as the baker builds it\n"
               "// (tools/bake/mesh/hull.cpp): thirteen closed parts, each a coarse sampling of one of the\n"
               "// mesh's own tubes.\n"
               "#include \"render/shadow_hull.h\"\n\n"
               "const uint32_t shadow_hull_vertices[SHADOW_HULL_VERTICES] = {\n");
    for (size_t i = 0; i < vertices.size(); i++) {
        bool row_end = i % 12 == 11 || i + 1 == vertices.size();
        fprintf(f, "%s%u,%s", i % 12 == 0 ? "    " : " ", vertices[i], row_end ? "\n" : "");
    }
    fprintf(f, "};\n\nconst uint32_t shadow_hull_triangles[SHADOW_HULL_TRIANGLES][3] = {\n");
    for (size_t t = 0; t < triangles.size() / 3; t++)
        fprintf(f, "%s{%u, %u, %u},%s", t % 6 == 0 ? "    " : " ", triangles[3 * t], triangles[3 * t + 1],
                triangles[3 * t + 2], t % 6 == 5 || t + 1 == triangles.size() / 3 ? "\n" : "");
    fprintf(f, "};\n");
    fclose(f);
}

static bool hull_table_matches(const std::vector<uint32_t>& vertices, const std::vector<uint32_t>& triangles)
{
    if (vertices.size() != (size_t)SHADOW_HULL_VERTICES || triangles.size() != 3 * (size_t)SHADOW_HULL_TRIANGLES)
        return false;
    return memcmp(vertices.data(), shadow_hull_vertices, sizeof shadow_hull_vertices) == 0 &&
           memcmp(triangles.data(), shadow_hull_triangles, sizeof shadow_hull_triangles) == 0;
}

// The shading lights a board vertex below BOARD_DECK_Y as the base and one above as the deck:
// every vertex of the board's shell that faces down must lie below it and every one that
// faces up above it. The sidewall, within 15 degrees of level, may be either. Returns the
// number that break the rule.
static int board_material_faults(const MeshBuild& build, const RiderParts& parts)
{
    const TubePart& t = build.tubes[(size_t)parts.board];
    int faults = 0;
    auto check = [&](uint32_t i) {
        const MeshVertex& v = build.vertices[i];
        bool base = v.position.y < BOARD_DECK_Y;
        if ((v.normal.y < -SIDEWALL_NORMAL_Y && !base) || (v.normal.y > SIDEWALL_NORMAL_Y && base)) {
            if (faults < 8)
                fprintf(stderr, "bake_mesh: board vertex %u at (%.4f, %.4f, %.4f) faces %s but is lit as the %s\n", i,
                        v.position.x, v.position.y, v.position.z, base ? "up" : "down", base ? "base" : "deck");
            faults++;
        }
    };
    for (uint32_t i = t.first; i < t.first + (uint32_t)(t.rings * t.segs); i++)
        check(i);
    check(t.pole_start);
    check(t.pole_end);
    return faults;
}

// Returns 0 (a tail the file check rejects) when the mesh or its hull table is not what the game expects.
uint32_t bake_mesh(uint8_t* tail)
{
    MeshBuild build;
    RiderParts parts;
    build_board(build, parts);
    build_body(build, parts);
    build_head(build, parts);

    uint32_t vertex_count = (uint32_t)build.vertices.size(), triangle_count = (uint32_t)build.triangles.size() / 3;
    if (vertex_count != SHADOW_HULL_MESH_VERTICES || triangle_count > RIDER_MAX_TRIANGLES) {
        fprintf(stderr, "bake_mesh: %u vertices and %u triangles; the body shadow needs exactly %u vertices\n",
                vertex_count, triangle_count, SHADOW_HULL_MESH_VERTICES);
        return 0;
    }
    if (int faults = board_material_faults(build, parts)) {
        fprintf(stderr, "bake_mesh: %d board vertices would be lit as the wrong side of the board\n", faults);
        return 0;
    }
    std::vector<uint32_t> hull_vertices, hull_triangles;
    build_shadow_hull(build, parts, hull_vertices, hull_triangles);
    if (!hull_table_matches(hull_vertices, hull_triangles)) {
        write_hull_source("shadow_hull.fresh.cpp", hull_vertices, hull_triangles);
        fprintf(stderr, "bake_mesh: src/render/shadow_hull.cpp no longer fits the mesh; "
                        "the fitting table is in shadow_hull.fresh.cpp\n");
        return 0;
    }
    remove("shadow_hull.fresh.cpp"); // an older mismatch's table would only mislead

    uint8_t* out = tail;
    put_u32(out, vertex_count);
    put_u32(out, triangle_count);
    // the records are the file's own layout on a little-endian machine
    memcpy(out, build.vertices.data(), sizeof(MeshVertex) * vertex_count);
    out += sizeof(MeshVertex) * vertex_count;
    memcpy(out, build.triangles.data(), sizeof(MeshTriangle) * triangle_count);
    out += sizeof(MeshTriangle) * triangle_count;
    return (uint32_t)(out - tail);
}
