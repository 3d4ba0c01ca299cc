// Course builds: a whole generate_course per iteration (terrain rows, objects, shade bake).
#include <benchmark/benchmark.h>

#include "world/course.h"

static void BM_GenerateCourse(benchmark::State& state)
{
    int32_t index = (int32_t)state.range(0);
    for (auto _ : state) {
        generate_course(index);
        benchmark::DoNotOptimize(shade_grid);
        benchmark::ClobberMemory();
    }
    state.SetLabel(mountains[index].name);
}
BENCHMARK(BM_GenerateCourse)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
