// Course builds: a whole generate_course per iteration (terrain rows, objects, shade bake),
// on one thread and on the default number of build threads.
#include <benchmark/benchmark.h>

#include "world/course.h"

static void generate_with_threads(benchmark::State& state, int32_t threads)
{
    int32_t index = (int32_t)state.range(0);
    int32_t saved = course_build_threads;
    course_build_threads = threads;
    for (auto _ : state) {
        generate_course(index);
        benchmark::DoNotOptimize(shade_grid);
        benchmark::ClobberMemory();
    }
    course_build_threads = saved;
    state.SetLabel(std::string(mountains[index].name) + ", " + std::to_string(threads) + " thread(s)");
}

static void BM_GenerateCourse(benchmark::State& state)
{
    generate_with_threads(state, 1);
}
BENCHMARK(BM_GenerateCourse)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

static void BM_GenerateCourseThreaded(benchmark::State& state)
{
    generate_with_threads(state, course_build_threads);
}
BENCHMARK(BM_GenerateCourseThreaded)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
