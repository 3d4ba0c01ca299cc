// The in-run HUD's fixed boxes: the top band with course name, progress and score, and
// the speed box. They read the live rider, also during a replay.
#include <cmath>

#include "ui/ui.h"

#include "rider/rider.h"
#include "render/targets.h"
#include "world/world.h"

void draw_top_band(bool with_name)
{
    int32_t w = render_width, h = render_height;
    fill_rect(0, 0, w, h / 10, COLOUR_PANEL, 174);
    if (with_name)
        text_white(w / 25, h / 42, h / 20, course.name, ALIGN_LEFT);
    int32_t bar_x = 35 * w / 100;
    fill_rect(bar_x, h / 20, 3 * w / 10, 4, COLOUR_WHITE, 112);
    float progress = course.length > 0 ? clamp01(rider.pos_z / (float)course.length) : 0.0f;
    fill_rect(bar_x, h / 20, (int32_t)(progress * (float)w * 0.3f), 4, COLOUR_ACCENT, 256);
    text_accent(w - w / 12, h / 42, h / 20, int_to_text(rider.score), ALIGN_RIGHT);
    text_white(w - w / 26, h / 40, h / 22, "PTS", ALIGN_RIGHT);
}

void draw_speed_box()
{
    int32_t w = render_width, h = render_height;
    panel_rect(w / 26, 84 * h / 100, w / 7, h / 10, 191);
    // A jump practice shows the speed along the slope, not over the ground.
    float f = 1.0f;
    if (rider.jump_practice && rider.air_time == 0.0f && rider.rail_index < 0)
        f = sqrtf(fmaxf(rider.slope_factor, 1.0f));
    int32_t kmh = (int32_t)roundf(rider.speed * 3.6f * f);
    text_white(w / 10, 85 * h / 100, h / 12, int_to_text(kmh), ALIGN_RIGHT);
    text_accent(w / 9, 87 * h / 100, h / 21, "KM/H", ALIGN_LEFT);
}
