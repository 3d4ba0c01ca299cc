// The floor every renderer figure is read against: clear both buffers and write each pixel once.
#include <benchmark/benchmark.h>

#include "render/targets.h"

static void BM_FloorFrame(benchmark::State& state, int32_t width, int32_t height)
{
    render_width = width;
    render_height = height;
    for (auto _ : state) {
        int n = render_width * render_height;
        for (int i = 0; i < n; i++) {
            frame_buffer[i] = 0xFF000000u | (uint32_t)i;
            depth_buffer[i] = 500.0f;
        }
        benchmark::DoNotOptimize(frame_buffer);
        benchmark::DoNotOptimize(depth_buffer);
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_FloorFrame, 1280x720, 1280, 720);

BENCHMARK_MAIN();
