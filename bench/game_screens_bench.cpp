// What the screens cost on top of the scene: the title screen, the controls overlay and
// a full-width line of text, and composing the longest kind of trick label.
#include <benchmark/benchmark.h>

#include <cstring>

#include "game/game.h"
#include "render/targets.h"
#include "rider/tricks.h"
#include "ui/ui.h"

static void BM_TitleScreen(benchmark::State& state)
{
    game_state = STATE_TITLE;
    for (auto _ : state) {
        render_frame(1280, 720);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TitleScreen);

static void BM_ControlsOverlay(benchmark::State& state)
{
    game_state = STATE_TITLE;
    help_shown = true;
    for (auto _ : state) {
        draw_controls_overlay();
        benchmark::ClobberMemory();
    }
    help_shown = false;
}
BENCHMARK(BM_ControlsOverlay);

static void BM_TextLine(benchmark::State& state)
{
    render_width = 1280;
    render_height = 720;
    for (auto _ : state) {
        text_white(640, 300, 28, "R   RETRY     /     P   REPLAY     /     H   CONTROLS     /     ESC   MENU", ALIGN_CENTRE);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TextLine);

static void BM_ComposeLabel(benchmark::State& state)
{
    memset(&rider, 0, sizeof(rider));
    rider.rail_index = -1;
    rider.label_kind = TRICK_SPIN;
    rider.label_halfturns = -9;
    rider.label_flips = 3;
    rider.takeoff_switch = 1;
    rider.label_flip = 1;
    rider.shifty_count = 2;
    rider.earlier_grab = GRAB_INDY;
    rider.label_grab = GRAB_MELON;
    for (auto _ : state)
        benchmark::DoNotOptimize(compose_label());
}
BENCHMARK(BM_ComposeLabel);
