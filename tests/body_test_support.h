// Shared by the body tests: a rider mesh section built in memory (the two counts, then the
// vertex and triangle records as the asset file lays them out), and a fixture of flat snow.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "body/body.h"
#include "game/game.h"
#include "world/world.h"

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

// Flat, fully lit snow at height 0 under a regular rider on GHOST RIDGE; afterwards the
// default render size and no rider mesh.
class RiderOnFlatSnow : public ::testing::Test {
protected:
    void SetUp() override
    {
        memset(height_grid, 0, sizeof height_grid);
        memset(shade_grid, 255, sizeof shade_grid);
        course_index = 0;
        goofy = false;
    }
    void TearDown() override
    {
        render_width = 1280;
        render_height = 720;
        set_rider_mesh(nullptr);
    }
};
