// The park's chairlift along x = 17: towers every 78 m with cross-arms and sheaves, two
// sagging cables and three chairs per span and side, moving at 4.32 m/s and swaying.
#include <cmath>

#include "render/render.h"

static constexpr float LIFT_X = 17.0f;
static constexpr float SPAN = 78.0f;        // metres between towers
static constexpr float CHAIR_GAP = 26.0f;   // one chair every 26 m of cable
static constexpr float CABLE_SPEED = 4.32f; // m/s

// Ground under the lift line: column 226 (x = 17) of the grid, between two rows.
static float lift_ground(float z)
{
    float r = 2.0f * z + 68.0f;
    r = clamp_safe(r, 0.0f, 4214.99f); // NaN too: the row stays in the grid
    int ri = (int)r;
    const float* h = height_grid + ri * GRID_COLUMNS + 226;
    return h[0] + (h[GRID_COLUMNS] - h[0]) * (r - (float)ri);
}

static void draw_chair(float X, float C, float z, float sway, float delta)
{
    const float E = X + sway, zf = z + 0.045f * delta;
    draw_line3d(LIFT_DARK, X, C, z, E, C - 1.6f, zf, 0.057f); // hanger
    for (int k = 0; k < 2; k++) {
        const float side = k == 0 ? -1.0f : 1.0f, ax = E + 1.21f * side;
        draw_line3d(LIFT_STEEL, E, C - 1.6f, zf, ax, C - 2.03f, zf, 0.044f);
        draw_line3d(LIFT_DARK, ax, C - 2.03f, zf, ax, C - 2.95f, zf, 0.044f);
        draw_line3d(LIFT_STEEL, ax, C - 2.95f, zf, ax, C - 2.95f, z + 0.515f * delta, 0.073f);
    }
    const float zs = z + 0.275f * delta;
    draw_line3d(LIFT_DARK, E - 1.16f, C - 2.95f, zs, E + 1.16f, C - 2.95f, zs, 0.125f); // seat
    draw_line3d(LIFT_DARK, E - 1.16f, C - 2.58f, zf, E + 1.16f, C - 2.58f, zf, 0.095f); // backrest
    draw_line3d(LIFT_STEEL, E - 1.16f, C - 2.42f, zf, E + 1.16f, C - 2.42f, zf, 0.095f);
}

void draw_lift(float t)
{
    for (int i = -1; i <= 16; i++) {
        const float zt = 38.0f + SPAN * (float)i;
        if (zt < camera.cam_z - SPAN || zt > camera.cam_z + 218.0f)
            continue;
        const float b = course_base_height(zt), T = b + 13.3f;
        const float T2 = course_base_height(zt + SPAN) + 13.3f, G = lift_ground(zt);
        draw_line3d(LIFT_STEEL, LIFT_X, G, zt, LIFT_X, T, zt, 0.28f);
        draw_line3d(LIFT_GREY, LIFT_X + 0.15f, G, zt - 0.196f, LIFT_X + 0.15f, T, zt - 0.196f, 0.062f);
        draw_line3d(LIFT_ORANGE, LIFT_X, G, zt, LIFT_X, G + 1.62f, zt, 0.52f);
        draw_line3d(LIFT_STEEL, 14.0f, b + 13.05f, zt, 20.0f, b + 13.05f, zt, 0.17f);
        for (int side = 0; side < 2; side++) {
            const float X = side == 0 ? 14.48f : 19.52f;
            draw_line3d(LIFT_STEEL, LIFT_X, b + 10.94f, zt, X, b + 13.04f, zt, 0.105f);
            draw_line3d(LIFT_DARK, X, b + 13.19f, zt - 1.42f, X, b + 13.19f, zt + 1.42f, 0.18f);
            draw_line3d(LIFT_GREY, X, b + 13.44f, zt - 1.46f, X, b + 13.44f, zt + 1.46f, 0.066f);
            // the cable sags 1.5 m at mid-span
            auto cable = [&](float p) { return T + (T2 - T) * p + 6.0f * p * (p - 1.0f); };
            for (int n = 0; n < 21; n++) {
                float p0 = (float)n / 21.0f, p1 = (float)(n + 1) / 21.0f;
                draw_line3d(LIFT_DARK, X, cable(p0), zt + SPAN * p0, X, cable(p1), zt + SPAN * p1, 0.026f);
            }
            // left chairs ride towards +z, right chairs back up towards -z
            for (int c = 0; c < 3; c++) {
                float p = side == 0 ? (std::fmod(2.0f + CABLE_SPEED * t, CHAIR_GAP) + CHAIR_GAP * (float)c) / SPAN
                                    : ((CHAIR_GAP - std::fmod(CABLE_SPEED * t + 18.0f, CHAIR_GAP)) + CHAIR_GAP * (float)c) / SPAN;
                float sway = 0.14f * std::sin((float)c + 1.6f * t);
                draw_chair(X, cable(p), zt + SPAN * p, sway, side == 0 ? -1.0f : 1.0f);
            }
        }
    }
}
