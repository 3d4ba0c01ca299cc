// A peer for the terrain pass: the classic column-marching height-field renderer as it is
// usually described, written here to time ours against in the same run. It marches front to
// back with one y-buffer per screen column, reads one height and one colour per step (nearest
// cell, no filtering), and its step grows with distance; colour only, no depth, fog or texture.
// It walks our terrain's own depths to our far limit, over the same course grid and camera, into
// a buffer of the frame's size, so the two differ only in how they draw.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_scenes.h"
#include "render/render.h"

static uint32_t march_buffer[MAX_RENDER_WIDTH * MAX_RENDER_HEIGHT];
static uint32_t colour_map[GRID_CELLS]; // one colour per grid cell, the classic's second map
static float y_buffer[MAX_RENDER_WIDTH];

// The snow's neutral colour of each cell's baked brightness, from the course's palette.
static void build_colour_map()
{
    for (int i = 0; i < GRID_CELLS; i++)
        colour_map[i] = terrain_palette[shade_grid[i] * PALETTE_DETAIL + PALETTE_NEUTRAL];
}

// The column's run of rows from top down to the y-buffer's row, in one colour.
static inline void draw_vertical_line(int32_t W, int32_t x, float top, float bottom, uint32_t colour)
{
    if (!(top < bottom))
        return;
    if (top < 0.0f)
        top = 0.0f;
    uint32_t* p = march_buffer + (int)top * W + x;
    for (int y = (int)top, end = (int)bottom; y < end; y++, p += W)
        *p = colour;
}

static void classic_column_march(int32_t W, int32_t H)
{
    for (int i = 0; i < W; i++)
        y_buffer[i] = (float)H;
    const float length = (float)course.length + 262.0f - camera.cam_z, far = length < 239.0f ? length : 239.0f;
    float z = 1.04f;
    for (int n = 0; n < MAX_DEPTH_SLICES && z < far; n++) {
        if (!(camera.cam_z + z >= -34.0f && camera.cam_z + z < 2073.5f))
            break;
        // the line of ground the screen spans at this depth, in grid cells (x across, y along),
        // from the left edge to the right; the camera never turns, so the line runs across
        const float half_width = (float)W * z / camera.focal;
        const float left_x = 192.0f + 2.0f * camera.cam_x - 2.0f * camera.centre_x * z / camera.focal;
        const float row = 2.0f * (camera.cam_z + z) + 68.0f;
        const float dx = 2.0f * half_width / (float)W, dy = 0.0f;
        float px = left_x + 0.5f * dx, py = row;
        for (int i = 0; i < W; i++, px += dx, py += dy) {
            if (!(px >= 0.0f && px < 384.0f))
                continue; // off the field
            const int cell = (int)py * GRID_COLUMNS + (int)px;
            const float on_screen = (camera.cam_y - height_grid[cell]) / z * camera.focal + camera.centre_y;
            draw_vertical_line(W, i, on_screen, y_buffer[i], colour_map[cell]);
            if (on_screen < y_buffer[i])
                y_buffer[i] = on_screen;
        }
        // farther slices lie farther apart
        const float gap = 0.024f * z;
        z += gap < 0.238f ? 0.238f : gap > 2.85f ? 2.85f : gap;
    }
}

static void BM_ClassicColumnMarch(benchmark::State& state, const BenchScene& s, int32_t w, int32_t h)
{
    if (!bench_assets_loaded()) {
        state.SkipWithError("no Quelvarin.dat beside the benchmark");
        return;
    }
    set_up_bench_scene(s);
    compose_scene(w, h, 0, 0); // the camera and the course's palette
    build_colour_map();
    for (auto _ : state) {
        classic_column_march(render_width, render_height);
        benchmark::DoNotOptimize(march_buffer);
        benchmark::ClobberMemory();
    }
}

static void register_peer()
{
    static constexpr int SIZES[4][2] = {{640, 360}, {960, 540}, {1280, 720}, {1920, 1080}};
    for (const BenchScene& s : BENCH_SCENES)
    for (const auto& size : SIZES)
        benchmark::RegisterBenchmark(("BM_ClassicColumnMarch/" + std::string(s.name) + "/" + std::to_string(size[0]) + "x" + std::to_string(size[1])).c_str(),
                                     [&s, &size](benchmark::State& st) { BM_ClassicColumnMarch(st, s, size[0], size[1]); })
            ->Unit(benchmark::kMillisecond);
}

static const int peer_registered = (register_peer(), 0);
