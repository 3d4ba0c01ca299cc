// A million height queries over a filled field, spread over the course like the physics and camera probes.
#include <benchmark/benchmark.h>

#include <cmath>

#include "world/world.h"

static void BM_TerrainHeight(benchmark::State& state)
{
    for (int r = 0; r < GRID_ROWS; r++)
        for (int c = 0; c < GRID_COLUMNS; c++)
            height_grid[r * GRID_COLUMNS + c] = -0.285f * (float)r * 0.5f + sinf(0.1f * (float)c) * 2.0f;
    static float xs[1024], zs[1024];
    rng_state = 7;
    for (int i = 0; i < 1024; i++) {
        xs[i] = rand01() * 220.0f - 110.0f; // some fall outside the field and clamp
        zs[i] = rand01() * 2120.0f - 40.0f;
    }
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < 1000000; i++)
            sum += terrain_height(xs[i & 1023] + (float)(i >> 10) * 0.01f, zs[i & 1023]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_TerrainHeight)->Unit(benchmark::kMillisecond);
