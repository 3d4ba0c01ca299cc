// A demonstration simulates 644 steps inside one frame before its replay starts.
#include <benchmark/benchmark.h>

#include "game/game.h"

static void BM_StartDemo(benchmark::State& state)
{
    int32_t kind = (int32_t)state.range(0);
    start_jump_practice(); // builds the park once, outside the timing
    for (auto _ : state)
        benchmark::DoNotOptimize(start_demo(kind));
}
BENCHMARK(BM_StartDemo)->Arg(16)->Arg(17)->Unit(benchmark::kMillisecond);
