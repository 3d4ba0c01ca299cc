// The body shadow's hull: a coarse closed cover of the shipped rider mesh made of its own vertices.
// The baker builds it together with the mesh and refuses to bake when this table has gone stale,
// leaving the fitting one in the build directory as shadow_hull.fresh.cpp.
#pragma once
#include <cstdint>

inline constexpr uint32_t SHADOW_HULL_MESH_VERTICES = 11048; // the one mesh these indices belong to
inline constexpr int SHADOW_HULL_VERTICES = 660;
inline constexpr int SHADOW_HULL_TRIANGLES = 1268;

// Rider mesh vertex indices that the hull is made of, part by part.
extern const uint32_t shadow_hull_vertices[SHADOW_HULL_VERTICES];
// Triangles over those vertices, three rider mesh vertex indices each.
extern const uint32_t shadow_hull_triangles[SHADOW_HULL_TRIANGLES][3];
