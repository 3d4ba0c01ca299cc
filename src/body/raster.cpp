// The rider's triangle pass: Gouraud triangles with a depth test into the frame, then a
// softening of the outline against what lies behind it. Owns rider_mask.
#include "body/body.h"

uint8_t rider_mask[MAX_RENDER_PIXELS];

namespace {

float min3(float a, float b, float c) { return a < b ? (a < c ? a : c) : (b < c ? b : c); }
float max3(float a, float b, float c) { return a > b ? (a > c ? a : c) : (b > c ? b : c); }
// min with the limit first, then max with 0
int32_t clampi(int32_t v, int32_t hi) { return v > hi ? hi : (v < 0 ? 0 : v); }

// Where the triangle's two edges cross the row y: [left, right]; false when it misses.
bool row_span(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, float y, float& left, float& right)
{
    const ScreenVertex* v[3] = {&a, &b, &c};
    bool any = false;
    for (int e = 0; e < 3; e++) {
        const ScreenVertex& p = *v[e];
        const ScreenVertex& q = *v[(e + 1) % 3];
        float lo = p.sy < q.sy ? p.sy : q.sy, hi = p.sy < q.sy ? q.sy : p.sy;
        if (y < lo || y > hi || hi == lo)
            continue;
        float x = p.sx + (q.sx - p.sx) * (y - p.sy) / (q.sy - p.sy);
        if (!any) {
            left = right = x;
            any = true;
        } else {
            if (x < left)
                left = x;
            if (x > right)
                right = x;
        }
    }
    return any;
}

void smooth_silhouette(const RiderBox& box)
{
    int32_t w = render_width;
    int32_t row_end = box.max_y < render_height - 1 ? box.max_y : render_height - 1;
    int32_t col_end = box.max_x < render_width - 1 ? box.max_x : render_width - 1;
    for (int32_t i = box.min_y + 1 > 1 ? box.min_y + 1 : 1; i < row_end; i++) {
        for (int32_t c = box.min_x + 1 > 1 ? box.min_x + 1 : 1; c < col_end; c++) {
            int32_t at = i * w + c;
            if (!rider_mask[at])
                continue;
            int32_t l = rider_mask[at - 1], r = rider_mask[at + 1], u = rider_mask[at - w], d = rider_mask[at + w];
            if (l + r == 2 && u + d == 2)
                continue;
            int32_t from = l == 0 ? at - 1 : (r == 0 ? at + 1 : (u == 1 ? at + w : at - w));
            uint32_t a = l + r + u + d < 3 ? 74 : 38;
            frame_buffer[at] = blend_rgb(frame_buffer[at], frame_buffer[from], a);
        }
    }
}

} // namespace

void raster_triangle(const ScreenVertex& va, const ScreenVertex& vb, const ScreenVertex& vc, bool double_sided)
{
    // Local copies: the frame and depth writes below could otherwise alias the vertices.
    const ScreenVertex a = va, b = vb, c = vc;
    float t = (b.sx - a.sx) * (c.sy - a.sy) - (c.sx - a.sx) * (b.sy - a.sy);
    if (t > -0.006f && !(double_sided && t >= 0.006f))
        return;
    int32_t W = render_width, H = render_height;
    float fx0 = min3(a.sx, b.sx, c.sx) + 0.5f, fx1 = max3(a.sx, b.sx, c.sx) - 0.5f;
    float fy0 = min3(a.sy, b.sy, c.sy) + 0.5f, fy1 = max3(a.sy, b.sy, c.sy) - 0.5f;
    int32_t x0 = (int32_t)(fx0 > 0.0f ? fx0 : 0.0f), x1 = (int32_t)(fx1 < (float)(W - 1) ? fx1 : (float)(W - 1));
    int32_t y0 = (int32_t)(fy0 > 0.0f ? fy0 : 0.0f), y1 = (int32_t)(fy1 < (float)(H - 1) ? fy1 : (float)(H - 1));
    if (x1 < x0 || y1 < y0)
        return;
    bool spans = (x1 - x0) * (y1 - y0) > 55; // small triangles test the whole box
    float inv = 1.0f / t;
    float bx = (c.sy - a.sy) * inv, by = (a.sx - c.sx) * inv;
    float gx = (a.sy - b.sy) * inv, gy = (b.sx - a.sx) * inv;
    float dz1 = b.depth - a.depth, dz2 = c.depth - a.depth;
    float dr1 = b.red - a.red, dr2 = c.red - a.red;
    float dg1 = b.green - a.green, dg2 = c.green - a.green;
    float db1 = b.blue - a.blue, db2 = c.blue - a.blue;
    for (int32_t i = y0; i <= y1; i++) {
        float py = (float)i + 0.5f;
        int32_t j0 = x0, j1 = x1;
        if (spans) {
            float left = 0.0f, right = 0.0f;
            if (!row_span(a, b, c, py, left, right))
                continue;
            int32_t l = (int32_t)(left + 0.49f), r = (int32_t)(right - 0.49f);
            j0 = l > x0 ? l : x0;
            j1 = r < x1 ? r : x1;
        }
        float beta_row = by * (py - a.sy), gamma_row = gy * (py - a.sy);
        uint32_t* pixels = frame_buffer + i * W;
        float* depths = depth_buffer + i * W;
        uint8_t* mask = rider_mask + i * W;
        for (int32_t j = j0; j <= j1; j++) {
            float px = (float)j + 0.5f - a.sx;
            float beta = bx * px + beta_row;
            float gamma = gx * px + gamma_row;
            if (beta < -1e-5f || gamma < -1e-5f || beta + gamma > 1.00001f) {
                // Past the far edge nothing more is covered: each term only moves further out.
                if ((beta < -1e-5f && bx <= 0.0f) || (gamma < -1e-5f && gx <= 0.0f) ||
                    (beta + gamma > 1.00001f && bx >= 0.0f && gx >= 0.0f))
                    break;
                continue;
            }
            float z = a.depth + dz1 * beta + dz2 * gamma;
            if (depths[j] < z) // equal depth: the rider wins
                continue;
            mask[j] = 1;
            depths[j] = z;
            uint32_t R = (uint32_t)(int32_t)(a.red + dr1 * beta + dr2 * gamma);
            uint32_t G = (uint32_t)(int32_t)(a.green + dg1 * beta + dg2 * gamma);
            uint32_t B = (uint32_t)(int32_t)(a.blue + db1 * beta + db2 * gamma);
            pixels[j] = 0xFF000000u | B << 16 | G << 8 | R;
        }
    }
}

void draw_rider_triangles()
{
    uint32_t n = rider_vertex_count(), tc = rider_triangle_count();
    if (n < 1 || n > RIDER_MAX_VERTICES || tc > RIDER_MAX_TRIANGLES)
        return;
    RiderBox& box = rider_bbox;
    box.min_x = clampi(box.min_x, render_width - 1);
    box.max_x = clampi(box.max_x, render_width - 1);
    box.min_y = clampi(box.min_y, render_height - 1);
    box.max_y = clampi(box.max_y, render_height - 1);
    if (box.max_y >= box.min_y && box.max_x >= box.min_x)
        for (int32_t i = box.min_y; i <= box.max_y; i++)
            for (int32_t c = box.min_x; c <= box.max_x; c++)
                rider_mask[i * render_width + c] = 0;

    const MeshVertex* verts = rider_vertices();
    const MeshTriangle* tris = rider_triangles();
    for (uint32_t k = 0; k < tc; k++) {
        const uint32_t* ix = tris[k].index;
        if (ix[0] >= n || ix[1] >= n || ix[2] >= n)
            continue;
        const MeshVertex& first = verts[ix[0]];
        bool double_sided = first.bone == BONE_BOARD && first.position.y < 0.15f; // the board's underside
        raster_triangle(screen_vertices[ix[0]], screen_vertices[ix[1]], screen_vertices[ix[2]], double_sided);
    }
    smooth_silhouette(box);
}
