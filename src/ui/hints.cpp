// The coaching hint line: at most one hint a frame, chosen from the live rider by rules
// tried in order (jump practice in-run, practice air, other air, snow, general).
#include <cmath>
#include <cstdio>

#include "ui/ui.h"

#include "game/game.h"
#include "rider/rider.h"
#include "render/targets.h"
#include "world/world.h"

// Chooses one line of advice from the rider's state and draws it at the lower right. choose_hint
// tries the situations in order and the first match wins; the helpers that return null pass the
// choice on to the next rule, and general_hint comes last. The rider is only read here, and the
// one thing written is the text buffer of the pumped line. draw_hint also reports whether the
// blue-marks hint was chosen, which render_frame passes on to draw_trick_lines.
static constexpr float PRACTICE_LIP_Z = 44.0f;
static constexpr float SPOT_LANDING_TIME = 0.48f;
static constexpr float RODEO_BIAS = 0.65f;
static constexpr float DEEP_CARVE = 0.72f;
static constexpr float SETUP_RANGE = 34.0f; // jump distance inside which the set-up line coaches

static const char* const OPEN = "OPEN   /   SPOT THE LANDING";
static const char* const LOW_TAKEOFF = "LOW TAKEOFF   /   ABSORB";
static const char* const RELEASE_TUCK = "RELEASE TUCK   /   PUMP THE TRANSITION";
static const char* const WATCH_REPLAY = "R   RETRY     /     P   WATCH REPLAY";

// Outlives the call to pumped, which returns a pointer to it. The next pumped line overwrites it,
// so the text must be drawn before then.
static char pump_text[48];

static const char* pumped(const RiderState& r)
{
    // The gain is in metres per second and shown in km/h, so 0.5 reads +1.8. The 0.03 threshold
    // also keeps the figure from reading +0.0.
    if (r.pump_gain > 0.03f && r.pump_quality > 0.018f) {
        snprintf(pump_text, sizeof(pump_text), "PUMPED   /   +%.1f KM/H", (double)(r.pump_gain * 3.6f));
        return pump_text;
    }
    return nullptr;
}

static const char* inrun_hint(const RiderState& r)
{
    // Tested first, so every later line of the in-run needs a charge of at least 0.99.
    if (r.charge < 0.99f)
        return "HOLD SPACE    /    B   SLOW INRUN    TAB   BS / FS";
    if (r.pop_timer > 0.0f)
        return "EXTEND    /    G   GRAB";
    if (r.next_jump < 4.0f)
        return "RELEASE SPACE   /   POP";
    return r.inrun_speed < 23.1f ? "FULL CHARGE    /    POP AT 3 M" : "MAX SPEED    /    POP AT 3 M";
}

static const char* practice_air_hint(const RiderState& r)
{
    // Comes before all grab and spin advice: this close to the snow only the landing matters.
    if (r.time_to_land < SPOT_LANDING_TIME)
        return OPEN;
    float spin = fabsf(r.spin_angle);
    if (r.rodeo_bias > RODEO_BIAS) {
        // Angles are in radians and count whole turns: 13.85 is about 794 degrees for a rodeo, and
        // the 24.6 used for other spins is about 1409.
        if (spin > 13.85f)
            return OPEN;
        return r.flips < 2 ? "G   MELON   /   HOLD DOWN" : "RELEASE DOWN   /   HOLD TURN + G";
    }
    if (spin > 24.6f)
        return OPEN;
    // No spin direction means a straight air or a pure flip, so the grab is chosen by the flip
    // alone.
    if (r.spin_dir == 0)
        return r.flip_dir != 0 ? "G   MELON" : "G   METHOD   /   Q   MELON";
    if (r.air_time > 0.77f)
        return "RELEASE PITCH   /   HOLD TURN + G";
    return (r.spin_dir > 0) == (r.takeoff_right_lead != 0) ? "G   INDY" : "G   WEDDLE   /   Q   MELON";
}

static const char* pop_timing(const RiderState& r)
{
    // Written as a negated comparison so that a NaN is turned away along with zero and negative
    // values.
    if (!r.jump_takeoff || !(r.pop_early > 0.0f) || r.edge_call != 0)
        return nullptr;
    // Below 0.085 is late, from there up to and including 0.18 is timed, and above that is early.
    if (r.pop_early < 0.085f)
        return "LATE POP";
    return r.pop_early > 0.18f ? "EARLY POP" : "TIMED POP";
}

// Side of the board in the rider's own terms: toes positive.
static int32_t toe_side(const RiderState& r, int32_t side)
{
    // The sides swap when facing and stance disagree: with facing 0 and goofy set, side 1 becomes
    // -1.
    return ((r.facing != 0) != goofy) ? -side : side;
}

static const char* general_hint(const RiderState& r)
{
    if (fabsf(r.deep_carve) > DEEP_CARVE)
        return toe_side(r, r.setup_side) > 0 ? "DEEP CARVE   /   TOES" : "DEEP CARVE   /   HEELS";
    if (r.rail_practice && r.run_time < 8.0f) {
        if (r.rail_index >= 0)
            return "LEAN + SHIFT   /   180 OUT";
        return r.pos_z < 35.0f ? "ON RAIL   /   LEFT OR RIGHT TO SLIDE" : WATCH_REPLAY;
    }
    if (!r.jump_line && r.run_time < 5.0f)
        return "H   CONTROLS    /    ESC   PAUSE";
    // A jump line shows its keys for the first 3.6 s, then the replay line until 8 s.
    if (r.jump_line && r.run_time < 8.0f)
        return r.run_time < 3.6f ? "TAB   BS / FS    /    B   TRAINING SPEED" : WATCH_REPLAY;
    return nullptr;
}

// The hint for this frame, or null; extra_pop tells that the blue-marks hint was chosen.
static const char* choose_hint(const RiderState& r, bool& extra_pop)
{
    extra_pop = false;
    float a = r.air_time;
    if (r.jump_practice && a == 0.0f && r.pos_z < PRACTICE_LIP_Z)
        return inrun_hint(r);
    // The exact comparison holds only for a flight whose stored kicker is the practice lip; other
    // flights take the general air rules below.
    if (r.jump_practice && a > 0.0f && r.kicker_z == PRACTICE_LIP_Z)
        return practice_air_hint(r);
    const char* t = nullptr;
    if (a > 0.0f) {
        if (a < 0.81f && r.takeoff_absorb > 0.25f)
            return LOW_TAKEOFF;
        if (r.tuck_penalty > 0.55f)
            return RELEASE_TUCK;
        // Assigns and tests at once: null falls through to the next rule.
        if ((t = pumped(r)))
            return t;
        if (a < 1.05f && (t = pop_timing(r)))
            return t;
        return general_hint(r);
    }
    if (r.absorb > 0.18f)
        return LOW_TAKEOFF;
    if (r.tuck_penalty > 0.55f)
        return RELEASE_TUCK;
    if ((t = pumped(r)))
        return t;
    // The lower limit of 4 is where the in-run coaching of jump practice switches to its release
    // line; a rider on a rail or in a wipeout gets no set-up advice.
    if (course_index == 2 && r.charge > 0.65f && r.next_jump > 4.0f && r.next_jump < SETUP_RANGE &&
        r.rail_index < 0 && !(r.wipeout_timer > 0.0f)) {
        extra_pop = true;
        return "RELEASE AT BLUE MARKS FOR EXTRA POP";
    }
    return general_hint(r);
}

// Has to run before draw_trick_lines, which takes the result as its skip_label argument.
bool draw_hint()
{
    bool extra_pop;
    const char* hint = choose_hint(rider, extra_pop);
    if (hint)
        text_colour(render_width - render_width / 21, 88 * render_height / 100, render_height / 25, hint,
                    COLOUR_PANEL, ALIGN_RIGHT);
    return extra_pop;
}
