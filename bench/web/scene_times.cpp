// The benchmark page's program: times compose_scene in the browser for the benchmark scenes at
// the three qualities, and each course build, one measurement per animation frame so that the
// page shows the figures as they come. Read beside quelvarin_bench's BM_ComposeScene.
#include <emscripten.h>

#include <cstdio>

#include "../bench_scenes.h"
#include "render/render.h"

static constexpr int SIZES[3][2] = {{640, 360}, {960, 540}, {1280, 720}};
static constexpr int STEPS = 3 + 4 * 3; // the course builds, then every scene at every size
static constexpr double MIN_MS = 400.0; // timed frames of one scene and size, at least this long

static int step;

static void measure()
{
    if (step < 3) {
        double start = emscripten_get_now();
        generate_course(step);
        printf("BuildCourse/%d %.1f ms\n", step, emscripten_get_now() - start);
    } else if (step < STEPS) {
        const BenchScene& s = BENCH_SCENES[(step - 3) / 3];
        const int* size = SIZES[(step - 3) % 3];
        set_up_bench_scene(s);
        compose_scene(size[0], size[1], 0, 0); // the lazy textures and caches, outside the timing
        int frames = 0;
        double start = emscripten_get_now(), now = start, best = 1e9;
        while (now - start < MIN_MS || frames < 10) {
            double before = now;
            compose_scene(size[0], size[1], 0, 0);
            now = emscripten_get_now();
            best = now - before < best ? now - before : best;
            frames++;
        }
        printf("ComposeScene/%s/%dx%d %.2f ms mean %.2f ms best (%d frames)\n", s.name, size[0], size[1],
               (now - start) / frames, best, frames);
    } else {
        puts("done");
        emscripten_cancel_main_loop();
    }
    fflush(stdout);
    step++;
}

int main()
{
    if (!load_assets()) {
        puts("Keep Quelvarin.dat beside Quelvarin.");
        return 1;
    }
    course_build_threads = 1;
    emscripten_set_main_loop(measure, 0, 0);
    return 0;
}
