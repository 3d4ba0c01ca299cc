// The depth-tested, antialiased thick line of the chairlift: round ends, width in world
// units, fading with distance towards the line haze.
#include <cmath>

#include "render/render.h"

void draw_line3d(uint32_t colour, float x0, float y0, float z0, float x1, float y1, float z1, float radius)
{
    const float d0 = z0 - camera.cam_z, d1 = z1 - camera.cam_z;
    if (d0 < 0.55f || d1 < 0.55f || d0 > 218.0f)
        return;
    const float sx0 = project_x(x0, d0), sy0 = project_y(y0, d0);
    const float sx1 = project_x(x1, d1), sy1 = project_y(y1, d1);
    const float w = radius * camera.focal;
    const float B = w / (d0 < d1 ? d0 : d1) + 0.65f;
    const float bx0 = (sx0 < sx1 ? sx0 : sx1) - B, bx1 = (sx0 > sx1 ? sx0 : sx1) + B;
    const float by0 = (sy0 < sy1 ? sy0 : sy1) - B, by1 = (sy0 > sy1 ? sy0 : sy1) + B;
    const float W = (float)render_width, H = (float)render_height;
    if (bx1 < 0.0f || bx0 > W || by1 < 0.0f || by0 > H)
        return;
    const uint32_t c = blend_rgb(colour, LINE_HAZE, (uint32_t)limitf((d0 - 9.0f) * 1.13f, 0.0f, 234.0f));
    const int j0 = (int)limitf(bx0, 0.0f, W - 1.0f), j1 = (int)limitf(bx1, 0.0f, W - 1.0f);
    const int i0 = (int)limitf(by0, 0.0f, H - 1.0f), i1 = (int)limitf(by1, 0.0f, H - 1.0f);
    const float ax = sx1 - sx0, ay = sy1 - sy0;
    const float len2 = ax * ax + ay * ay > 0.001f ? ax * ax + ay * ay : 0.001f;
    const float q0 = 1.0f / d0, dq = 1.0f / d1 - 1.0f / d0;
    // Pixels farther than the widest radius from the segment are never drawn: per row, only
    // the columns near the part of the segment within that radius of the row are visited.
    // Worked in double with a pixel to spare, so no drawn pixel is missed.
    const double reach = (double)B + 1.0;
    for (int i = i0; i <= i1; i++) {
        const double yc = (double)i + 0.5;
        double t0 = 0.0, t1 = 1.0;
        if (ay != 0.0f) {
            t0 = (yc - reach - (double)sy0) / (double)ay;
            t1 = (yc + reach - (double)sy0) / (double)ay;
            if (t0 > t1) {
                double t = t0;
                t0 = t1;
                t1 = t;
            }
            t0 = t0 > 0.0 ? t0 : 0.0;
            t1 = t1 < 1.0 ? t1 : 1.0;
            if (t0 > t1)
                continue;
        } else if (std::fabs(yc - (double)sy0) > reach) {
            continue;
        }
        const double xa = (double)sx0 + t0 * (double)ax, xb = (double)sx0 + t1 * (double)ax;
        const double lo = (xa < xb ? xa : xb) - reach - 1.0, hi = (xa > xb ? xa : xb) + reach;
        const int ja = lo > (double)j0 ? (int)lo : j0, jb = hi < (double)j1 ? (int)hi : j1;
        const float py = (float)i + 0.5f - sy0;
        uint32_t* fb = frame_buffer + i * render_width;
        float* db = depth_buffer + i * render_width;
        for (int j = ja; j <= jb; j++) {
            const float px = (float)j + 0.5f - sx0;
            const float s = limitf((px * ax + py * ay) / len2, 0.0f, 1.0f);
            const float q = q0 + s * dq; // inverse depth along the segment
            if (db[j] * q < 0.999f)
                continue;
            const float ex = px - s * ax, ey = py - s * ay;
            const float D = ex * ex + ey * ey;
            const float rho = 0.65f + w * q;
            if (D > rho * rho)
                continue;
            // thin lines fade by their projected width
            const float a = limitf(3.0f * w * q + 0.16f, 0.0f, 1.0f) * limitf(rho - std::sqrt(D), 0.0f, 1.0f);
            fb[j] = blend_rgb(fb[j], c, (uint32_t)(255.0f * a));
            if (a > 0.5f)
                db[j] = 1.0f / q;
        }
    }
}
