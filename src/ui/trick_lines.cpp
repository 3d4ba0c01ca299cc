// The label block of the HUD: the trick label with the landing line under it, the set-up
// line before a jump and the spin judgement in the air. All from the live rider.
#include <cmath>
#include <cstdio>

#include "ui/ui.h"

#include "game/game.h"
#include "rider/rider.h"
#include "rider/tricks.h"
#include "render/targets.h"

// Draws up to two lines of HUD text from the rider's current state, choosing afresh on each call.
// draw_trick_lines decides: the label comes first, then either the spin judgement in the air or
// the landing line once a plain label is showing, and the set-up line when a jump is near. The
// helpers keep nothing between calls; they format into local buffers and place everything as
// integer fractions of the render size.
static constexpr float SETUP_RANGE = 34.0f;        // the set-up line coaches inside this jump distance
static constexpr float STRAIGHT = 0.10471976f;     // 6 degrees: heading still counts as straight
static constexpr float ONE_FOOT_ROLL = 0.7f;       // foot roll of a one-footed landing
static constexpr float LOW_FACE_DIST = 48.0f;      // beyond this the landing is low on the face
static constexpr int32_t MIN_LABEL_HEIGHT = 8;

static bool wiped(const RiderState& r) { return r.wipeout_timer > 0.0f; }

// +1 / -1 in the rider's own terms: negated when riding the other way than the setting.
static float own_side(const RiderState& r, float v) { return ((r.facing != 0) != goofy) ? -v : v; }

// Shrinks the label a pixel at a time until it fits half the width, inside a panel 52% wide. The
// search stops at MIN_LABEL_HEIGHT even if the text is still too wide. At h = 170 the start size
// is already 170 / 19 = 8, so smaller frames have nothing to shrink.
static void draw_label(int32_t w, int32_t h)
{
    panel_rect(24 * w / 100, h / 8, 52 * w / 100, h / 10, 184);
    const char* label = compose_label();
    int32_t size = h / 19;
    if (h > 170)
        while (text_width(label, size) > w / 2 && size > MIN_LABEL_HEIGHT)
            size--;
    text_white(w / 2, 14 * h / 100, size, label, ALIGN_CENTRE);
}

static void draw_landing_line(const RiderState& r, int32_t w, int32_t h)
{
    char text[64];
    // On the face, jump practice wins over the one-foot text, which wins over the streak text; a
    // landing out of a butter never counts as one-footed here.
    if (r.landing_zone == ZONE_LANDING_FACE) {
        if (r.jump_practice)
            snprintf(text, sizeof(text), "%.2f S AIR    %.2f S GRAB    %.1f M    %s", (double)r.last_air,
                     (double)r.last_grab_time, (double)r.land_dist, r.land_dist > LOW_FACE_DIST ? "LOW FACE" : "FACE");
        else if (fabsf(r.foot_roll) > ONE_FOOT_ROLL && !r.butter_from_air)
            snprintf(text, sizeof(text), "%s FOOT   /   %.1f M   +%d", own_side(r, r.foot_roll) > 0.0f ? "FRONT" : "BACK",
                     (double)r.land_dist, r.last_points);
        else
            snprintf(text, sizeof(text), "FACE %d   /   %.1f M   +%d", r.face_streak, (double)r.land_dist,
                     r.last_points);
    } else {
        snprintf(text, sizeof(text), "%s%s  +%d", r.clean ? "CLEAN    " : "", zone_name(r.landing_zone),
                 r.last_points);
    }
    text_accent(w / 2, 188 * h / 1000, h / 31, text, ALIGN_CENTRE);
}

static void draw_setup_line(const RiderState& r, int32_t w, int32_t h)
{
    const char* prefix = "";
    const char* coach = "";
    // Without this the coach and prefix stay empty, but edge, percentage and heading are still
    // shown.
    if (r.jump_line && r.pos_z < 44.0f) {
        // Whether the coached spin turns the arrows right first.
        bool z = spin_backside == ((r.facing != 0) != goofy);
        // Three bands of distance: above 15 the SPACE line, above 7.1 up to 15 the set-up arrow,
        // and 7.1 or less the cork keys. A jump at 10 gives RIGHT or LEFT SET UP.
        if (r.next_jump > 15.0f)
            coach = z ? "SPACE  /  RIGHT THEN LEFT" : "SPACE  /  LEFT THEN RIGHT";
        else if (r.next_jump <= 7.1f)
            coach = z ? "LEFT + DOWN   CORK" : "RIGHT + DOWN   CORK";
        else
            coach = z ? "RIGHT   SET UP" : "LEFT   SET UP";
        prefix = spin_backside ? "BS" : "FS";
    }
    // All four must hold. The nonzero side also means that below, once ready, a side that is not
    // positive is truly negative, so FS READY is never shown for a flat board.
    bool ready = r.setup_side != 0 && r.setup_time >= 0.15f && r.setup_turn >= 0.117f && r.setup_edge >= 0.46f;
    int32_t side = ((r.facing != 0) != goofy) ? -r.setup_side : r.setup_side;
    const char* edge = side > 0 ? "TOES" : (side < 0 ? "HEELS" : "FLAT");
    float heading = fabsf(r.heading);
    bool straight = heading <= STRAIGHT;
    const char* end = !straight ? "STRAIGHTEN" : (ready ? (side > 0 ? "BS READY" : "FS READY") : "");
    char text[105];
    // Adding 0.5 before the cast rounds the degrees, as heading is non-negative here. A heading of
    // 0.11 rad prints 6 DEG yet still reads STRAIGHTEN, because the test uses the unrounded angle.
    snprintf(text, sizeof(text), "%s   %s    %s  %d%%    %d DEG   %s", prefix, coach, edge,
             (int)roundf(100.0f * r.setup_edge), (int)(57.3f * heading + 0.5f), end);
    panel_rect(w / 5, 13 * h / 100, 3 * w / 5, h / 14, 194);
    text_colour(w / 2, 14 * h / 100, h / 25, text, ready && straight ? COLOUR_ACCENT : COLOUR_WHITE, ALIGN_CENTRE);
}

static void draw_spin_judgement(const RiderState& r, int32_t w, int32_t h)
{
    // Written as a negated comparison so that a NaN rate also draws nothing.
    if (r.edge_call == EDGE_CALL_NONE || !(r.peak_spin_rate > 1.0f))
        return;
    char text[80];
    snprintf(text, sizeof(text), "%s   /   %d%% SPIN", edge_call_name(r.edge_call), (int)roundf(100.0f * r.spin_quality));
    panel_rect(w / 3, 84 * h / 100, w / 3, h / 17, 192);
    text_accent(w / 2, 85 * h / 100, h / 30, text, ALIGN_CENTRE);
}

void draw_trick_lines(bool skip_label)
{
    const RiderState& r = rider;
    int32_t w = render_width, h = render_height;
    bool in_air = r.air_time != 0.0f;
    bool on_rail = r.rail_index >= 0;
    bool busy = r.butter_dir != 0 || wiped(r) || on_rail || in_air;
    // skip_label and the timer only govern the idle label; a butter, wipeout, rail or air time
    // shows it regardless.
    if ((!skip_label && r.label_timer > 0.0f && r.next_jump >= SETUP_RANGE) || busy) {
        draw_label(w, h);
        if (in_air) {
            draw_spin_judgement(r, w, h);
            return;
        }
        if (on_rail || wiped(r))
            return;
        // Reached with no butter only when the label timer let the block in, so the landing line
        // shares the label's lifetime.
        if (r.butter_dir == 0)
            draw_landing_line(r, w, h);
    }
    if (r.next_jump < SETUP_RANGE)
        draw_setup_line(r, w, h);
}
