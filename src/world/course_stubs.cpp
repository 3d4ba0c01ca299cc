// Temporary: the steps not built yet.
#include "world/course.h"

// Inert bodies under the build steps' signatures: the void ones leave grids and tables untouched,
// and the surface queries answer as if no jump shaped the ground.
void add_object(int32_t, int32_t, float, float, float, float) {}
void add_side_kicker(float, float, float, float, float) {}
void cast_shadow(float, float, float, float) {}
// z = 170 gives jump 1.
int32_t park_jump_number(float z) { return nearest_int((z - 44.0f) / 126.0f); }
float knuckle_distance(float) { return KNUCKLE_DISTANCE_FALLBACK; }
float jump_profile(const Jump&, float) { return 0.0f; }
float jump_surface(const Jump&, float, float, float natural) { return natural; }
void place_features() {}
void build_terrain_rows(int32_t, int32_t) {}
void carve_rails() {}
void place_objects() {}
void finish_objects() {}
void bake_shade_rows(int32_t, int32_t) {}
