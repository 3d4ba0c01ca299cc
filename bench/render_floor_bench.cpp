// The floor every renderer figure is read against: clear both buffers and write each pixel once.
#include <benchmark/benchmark.h>

#include "render/targets.h"

static void BM_FloorFrame(benchmark::State& state)
{
    render_width = (int32_t)state.range(0);
    render_height = (int32_t)state.range(1);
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
    state.SetLabel(std::to_string(render_width) + "x" + std::to_string(render_height));
}
BENCHMARK(BM_FloorFrame)->Name("BM_FloorFrame/1280x720")->Args({1280, 720});

BENCHMARK_MAIN();
