// The terrain pass against a plain reference: one column group at a time, one pixel at a time,
// written straight into the frame, on the baked courses. The pass shades strips of groups in
// scratch and four lanes at once, so widths that end a strip, a lane group or a column group
// early are the cases to compare.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "baked_scene.h"
#include "render_fixture.h"
#include "world/course.h"

namespace {

struct Cell {
    int32_t cell;
    float fx, fz;
};

template <typename T> float bilinear(const T* grid, const Cell& g)
{
    const T* p = grid + g.cell;
    float a = (float)p[0] + ((float)p[1] - (float)p[0]) * g.fx;
    float b = (float)p[GRID_COLUMNS] + ((float)p[GRID_COLUMNS + 1] - (float)p[GRID_COLUMNS]) * g.fx;
    return a + (b - a) * g.fz;
}

float tree_shadow_at(float x, float z)
{
    if (!(x >= -32.0f && x < 31.75f && z >= -32.0f && z < 1407.875f))
        return 0.0f;
    float gr = 8.0f * z + 256.0f, hc = 4.0f * x + 128.0f;
    int g = (int)gr, h = (int)hc;
    if (!tree_shadow_tiles[(g >> 4) * TREE_SHADOW_TILE_COLUMNS + (h >> 4)])
        return 0.0f;
    const uint8_t* m = tree_shadow_map + g * TREE_SHADOW_COLUMNS + h;
    Cell c = {0, hc - (float)h, gr - (float)g};
    float a = (float)m[0] + ((float)m[1] - (float)m[0]) * c.fx;
    float b = (float)m[TREE_SHADOW_COLUMNS] + ((float)m[TREE_SHADOW_COLUMNS + 1] - (float)m[TREE_SHADOW_COLUMNS]) * c.fx;
    return a + (b - a) * c.fz;
}

float groomed_texel(float x, float z, float r, float step, float focal)
{
    int ui = (int)(16.0f * z + 1024.0f), vi = (int)(64.0f * x + 8192.0f);
    float fp = 64.0f * r / focal;
    if (16.0f * step > fp)
        fp = 16.0f * step;
    float t0 = (float)groomed_texture[(ui & 1023) * 2048 + (vi & 2047)];
    float m1 = (float)groomed_mip1[((ui >> 1) & 511) * 512 + ((vi >> 2) & 511)];
    float m2 = (float)groomed_mip2[((ui >> 3) & 127) * 256 + ((vi >> 3) & 255)];
    if (fp < 0.68f)
        return t0;
    if (fp < 2.1f)
        return t0 + (m1 - t0) * ((fp - 0.68f) / 1.42f);
    if (fp < 5.4f)
        return m1 + (m2 - m1) * ((fp - 2.1f) / 3.3f);
    return m2;
}

// What one pixel's colour needs besides its depth, brightness and paint.
struct Pair {
    float a, step;
    uint32_t fog, fog_colour;
    bool painted;
};

uint32_t reference_colour(const Pair& pr, float r, int s, float p)
{
    if (r >= 44.0f && !pr.painted)
        return fogged_palette[pr.fog * 256 + (uint32_t)s];
    float m = 0.0f;
    int k = PALETTE_NEUTRAL;
    if (r < 44.0f) {
        float x = camera.cam_x + pr.a * r / camera.focal, z = camera.cam_z + r;
        float g = 0.0f;
        if (r < 13.0f)
            g = (float)snow_grain[((int)(111.0f * z) & 1023) * 1024 + ((int)(111.0f * x) & 1023)] *
                limitf(1.18f - 0.091f * r, 0.0f, 1.0f);
        float t = course_index == 2
                      ? groomed_texel(x, z, r, pr.step, camera.focal)
                      : (float)snow_texture[((int)(20.0f * z - 9.0f * x) & 1023) * 1024 + ((int)(9.0f * z + 21.0f * x) & 1023)];
        m = (t + g) * limitf(1.1f - 0.025f * r, 0.0f, 1.0f);
        if (r < 7.0f && s >= 189) {
            uint32_t n = (uint32_t)(int32_t)(270.0f * z) * 668265263u + (uint32_t)(int32_t)(270.0f * x) * 374761393u;
            if (((n ^ (n >> 13)) & 511) <= 2)
                m += 32.0f * limitf(1.0f - 0.09f * r, 0.0f, 1.0f);
        }
        k = (int)limitf(88.0f + m, 0.0f, 159.0f);
    }
    uint32_t c = terrain_palette[s * PALETTE_DETAIL + k];
    if (pr.painted) {
        float u = course_index == 2 ? limitf((p - 23.0f) * 1.48f, 0.0f, 242.0f) : p;
        c = blend_rgb(c, rgb(55, 137, 190), (uint32_t)(limitf(0.014f * m + 0.88f, 0.0f, 1.0f) * 0.95f * u));
    }
    if (pr.fog > 0)
        c = blend_rgb(c, pr.fog_colour, pr.fog);
    return c;
}

void reference_light(const Cell& c, float a, float depth, float& b, float& p)
{
    b = bilinear(shade_grid, c);
    p = bilinear(paint_grid, c);
    if (course_index == 2)
        b -= tree_shadow_at(camera.cam_x + a * depth / camera.focal, camera.cam_z + depth);
}

// The pass written as plainly as it reads, over the slice table and palettes of the real pass.
void reference_terrain(uint32_t fog_colour)
{
    const int W = render_width, H = render_height;
    const int group = W <= 1479 ? 2 : 3;
    const float offset = group == 2 ? 0.5f : 1.0f;
    terrain_top_min = H;
    terrain_top_max = 0;
    for (int X = 0; X < W; X += group) {
        const int n = W - X < group ? W - X : group;
        const float a = (float)X + offset - camera.centre_x;
        int e = H;
        float Dp = 1.0f, Yp = (float)H, Bp = 200.0f, Pp = 0.0f;
        bool prev_hidden = false;
        Cell prev = {0, 0.0f, 0.0f};
        for (int si = 0; si < depth_slice_count; si++) {
            const DepthSlice& sl = depth_slices[si];
            const float d = sl.depth, g = 2.0f * camera.cam_x + a * sl.column_step;
            if (!(g >= -192.0f && g < 192.0f))
                break;
            const float gc = 192.0f + g;
            const Cell c = {sl.row_base + (int)gc, gc - (float)(int)gc, sl.row_fraction};
            const float Y = (camera.cam_y - bilinear(height_grid, c)) * sl.scale + camera.centre_y;
            if ((float)e <= Y + 0.5f) {
                Dp = d;
                Yp = Y;
                prev = c;
                prev_hidden = true;
                continue;
            }
            if (prev_hidden)
                reference_light(prev, a, Dp, Bp, Pp);
            prev_hidden = false;
            float B, P;
            reference_light(c, a, d, B, P);
            const int e2 = (int)(Y + 0.5f > 0.0f ? Y + 0.5f : 0.0f);
            const float span = Yp - Y > 0.001f ? Yp - Y : 0.001f;
            const Pair pr = {a, (d - Dp) / (Yp - Y), (uint32_t)sl.fog, fog_colour, P + Pp > 0.0f};
            const bool twice = H > 359 && pr.step < 0.042f && P == 0.0f && Pp == 0.0f;
            for (int j = e - 1; j >= e2;) {
                float q = limitf(((float)j + 0.5f - Y) / span, 0.0f, 1.0f);
                float r = d + (Dp - d) * q;
                uint32_t colour = reference_colour(pr, r, (int)limitf(B + (Bp - B) * q, 0.0f, 255.0f), P + (Pp - P) * q);
                int rows = twice && j - 1 >= e2 ? 2 : 1;
                for (int k = 0; k < rows; k++)
                    for (int i = 0; i < n; i++) {
                        frame_buffer[(j - k) * W + X + i] = colour;
                        depth_buffer[(j - k) * W + X + i] = k == 0 ? r : (r + pr.step < d ? r + pr.step : d);
                    }
                j -= rows;
            }
            e = e2;
            Dp = d;
            Yp = Y;
            Bp = B;
            Pp = P;
            if (e == 0)
                break;
        }
        for (int i = 0; i < n; i++)
            column_top[X + i] = e;
        terrain_top_min = e < terrain_top_min ? e : terrain_top_min;
        terrain_top_max = e > terrain_top_max ? e : terrain_top_max;
    }
}

uint32_t pass_colour[MAX_RENDER_PIXELS];
float pass_depth[MAX_RENDER_PIXELS];
int32_t pass_top[MAX_RENDER_WIDTH];

// Draws the terrain with the pass and with the reference from the placed camera and compares
// every byte of colour, depth and column tops.
void expect_pass_as_reference(uint32_t fog_colour, const std::string& what)
{
    fill_frame(0x12345678u, -1.0f);
    render_terrain();
    std::memcpy(pass_colour, frame_buffer, sizeof(pass_colour));
    std::memcpy(pass_depth, depth_buffer, sizeof(pass_depth));
    std::memcpy(pass_top, column_top, sizeof(pass_top));
    const int32_t top_min = terrain_top_min, top_max = terrain_top_max;
    fill_frame(0x12345678u, -1.0f);
    reference_terrain(fog_colour);
    const int W = render_width, H = render_height;
    EXPECT_EQ(top_min, terrain_top_min) << what;
    EXPECT_EQ(top_max, terrain_top_max) << what;
    for (int x = 0; x < W; x++)
        ASSERT_EQ(pass_top[x], column_top[x]) << what << " column " << x;
    for (int i = 0; i < MAX_RENDER_PIXELS; i++) {
        ASSERT_EQ(pass_colour[i], frame_buffer[i]) << what << " " << W << "x" << H << " pixel " << i % W << ", " << i / W;
        ASSERT_EQ(std::memcmp(&pass_depth[i], &depth_buffer[i], 4), 0) << what << " depth " << i % W << ", " << i / W;
    }
}

} // namespace

class TerrainReference : public BakedScene {};

TEST_F(TerrainReference, SameBytesAtWidthsThatEndGroupsEarly)
{
    struct Scene { int course; float z, dx; bool sunset; uint32_t fog; } scenes[] = {
        {0, 6.0f, 0.0f, false, rgb(217, 235, 250)},  // GHOST RIDGE start: near paint, grain, sparkle
        {1, 700.0f, 0.0f, false, rgb(181, 202, 219)}, // TIMBER PASS: thick fog
        {2, 30.0f, 2.0f, true, rgb(230, 212, 223)},   // the park at sunset: groomed levels, tree shadows, paint
    };
    // the smallest frame (no doubled rows), an odd width ending in one lane of a single column,
    // pairs ending in a single column, triples ending in one and in two columns
    struct Size { int w, h; } sizes[] = {{320, 180}, {641, 361}, {1479, 832}, {1480, 832}, {1481, 833}};
    for (const Scene& sc : scenes) {
        if (course_index != sc.course)
            generate_course(sc.course);
        park_sunset = sc.sunset;
        rider = fixture_rider(course_centre_x(sc.z) + sc.dx, sc.z);
        replay_count = 0;
        for (const Size& sz : sizes) {
            compose_scene(sz.w, sz.h, 0, 0); // places the camera
            expect_pass_as_reference(sc.fog, std::to_string(sc.course) + " " + std::to_string(sz.w));
        }
    }
    park_sunset = false;
}

// The march stops once no farther ground can rise above what a group already covers. Tall
// spikes behind the near slope, in the last cells the reads of a slice take (the far neighbour
// row, the column beside the rightmost ray, the leftmost ray's own cell), and a height that is
// not a number, must still show as the reference draws them.
TEST_F(TerrainReference, SpikesBehindTheSlopeAtTheEdgesOfTheReads)
{
    struct Spike { int from_far; bool right; int row, column; float height; } spikes[] = {
        {1, true, 1, 1, 900.0f},   // the last slice: the far row, beside the rightmost ray
        {30, true, 1, 1, 400.0f},  // a nearer slice, likewise
        {12, false, 0, 0, 600.0f}, // the leftmost ray's own cell
        {20, false, 1, 0, std::nanf("")},
    };
    struct Size { int w, h; } sizes[] = {{641, 361}, {1920, 1080}};
    for (const Spike& sp : spikes)
        for (const Size& sz : sizes) {
            generate_course(2);
            park_sunset = false;
            rider = fixture_rider(course_centre_x(30.0f) + 2.0f, 30.0f);
            replay_count = 0;
            compose_scene(sz.w, sz.h, 0, 0);
            const int group = render_width <= 1479 ? 2 : 3;
            const float a = sp.right ? (float)((render_width - 1) / group * group) + (group == 2 ? 0.5f : 1.0f) - camera.centre_x
                                     : (group == 2 ? 0.5f : 1.0f) - camera.centre_x;
            // the farthest slice from there in that the ray still reads
            int si = depth_slice_count - sp.from_far;
            while (si > 0 && !(2.0f * camera.cam_x + a * depth_slices[si].column_step < 192.0f &&
                               2.0f * camera.cam_x + a * depth_slices[si].column_step >= -192.0f))
                si--;
            const DepthSlice& sl = depth_slices[si];
            const float g = 2.0f * camera.cam_x + a * sl.column_step;
            ASSERT_GT(si, depth_slice_count / 2) << "the ray leaves the field early";
            height_grid[sl.row_base + sp.row * GRID_COLUMNS + (int)(192.0f + g) + sp.column] = sp.height;
            expect_pass_as_reference(rgb(217, 235, 250), "spike " + std::to_string(sp.from_far) + " " + std::to_string(sz.w));
        }
}
