// Draws one benchmark scene for tools/pass_costs.sh: two frames to warm the lazy textures and
// caches, then the frame that callgrind counts, inside measured_frame.
// Usage: pass_costs SCENE [W H], from the directory holding Quelvarin.dat; SCENE is one of the
// names in bench/bench_scenes.h.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../bench/bench_scenes.h"
#include "render/render.h"

// Not inlined and not mangled, so that callgrind can count this call alone by its name.
extern "C" __attribute__((noinline)) uint32_t measured_frame(int32_t w, int32_t h)
{
    return compose_scene(w, h, 0, 0)[0];
}

int main(int argc, char** argv)
{
    const BenchScene* scene = nullptr;
    for (const BenchScene& s : BENCH_SCENES)
        if (argc > 1 && std::strcmp(argv[1], s.name) == 0)
            scene = &s;
    if (!scene || argc == 3 || argc > 4) {
        fprintf(stderr, "usage: pass_costs SCENE [W H]; scenes:");
        for (const BenchScene& s : BENCH_SCENES)
            fprintf(stderr, " %s", s.name);
        fprintf(stderr, "\n");
        return 1;
    }
    if (!bench_assets_loaded()) {
        fprintf(stderr, "no valid Quelvarin.dat beside pass_costs\n");
        return 2;
    }
    const int32_t w = argc == 4 ? atoi(argv[2]) : 1280, h = argc == 4 ? atoi(argv[3]) : 720;
    set_up_bench_scene(*scene);
    compose_scene(w, h, 0, 0);
    compose_scene(w, h, 0, 0);
    printf("%s %dx%d %08x\n", scene->name, render_width, render_height, measured_frame(w, h));
    return 0;
}
