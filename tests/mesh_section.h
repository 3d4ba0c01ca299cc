// A rider mesh section built in memory for the body tests: the two counts, then the vertex and
// triangle records as the asset file lays them out, installed as the rider mesh.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "body/body.h"

// Packs the records into bytes (which must outlive the drawing) and installs them; returns the section.
inline const uint8_t* install_mesh_section(const std::vector<MeshVertex>& vertices,
                                           const std::vector<MeshTriangle>& triangles, std::vector<uint8_t>& bytes)
{
    bytes.assign(8 + 32 * vertices.size() + 12 * triangles.size(), 0);
    uint32_t counts[2] = {(uint32_t)vertices.size(), (uint32_t)triangles.size()};
    memcpy(bytes.data(), counts, 8);
    if (!vertices.empty())
        memcpy(bytes.data() + 8, vertices.data(), 32 * vertices.size());
    if (!triangles.empty())
        memcpy(bytes.data() + 8 + 32 * vertices.size(), triangles.data(), 12 * triangles.size());
    set_rider_mesh(bytes.data());
    return bytes.data();
}
