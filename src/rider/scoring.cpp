// Awards with the combo multiplier, and the points of landings, rails and butter 180s.
// Every score of a run goes through award.
#include <cmath>

#include "rider/rider.h"
#include "rider/tricks.h"

// An award comes in as a trick kind and base points; award scales the points by the combo, adds
// them to the score and copies what the label shows out of the fields of rider. The landing
// functions sum their points from the record of the air, so they have to run before the next
// take_off resets it. The rail and butter functions just return a number and leave the awarding to
// the caller.
static constexpr float LABEL_SECONDS = 1.65f;
static constexpr float COMBO_STEP = 0.35f;   // multiplier 1, 1.35, 1.7, 2.05, 2.4
static constexpr float FIRM_GRAB = 0.12f;    // a grab held this long names the trick
static constexpr float TWEAKED_GRAB = 0.17f; // tweak held this long marks the grab tweaked
static constexpr float MAX_TWEAK = 1.8f;     // tweak seconds that still pay
static constexpr float ALIGNED_SPIN = 0.21f; // radians off the 180 that still earn the stomp bonus

void award(int32_t kind, int32_t points)
{
    RiderState& r = rider;
    // The old timer decides whether the chain goes on, so this must come before the timer is
    // refilled. A third award in a chain has multiplier 1 + 0.35 * 2 = 1.7, so 100 points pay 170.
    r.combo_count = r.combo_timer > 0.0f ? (r.combo_count + 1 < COMBO_MAX ? r.combo_count + 1 : COMBO_MAX) : 1;
    float multiplier = 1.0f + COMBO_STEP * (float)(r.combo_count - 1);
    r.combo_timer = COMBO_SECONDS;
    int32_t p = (int32_t)roundf((float)points * multiplier);
    r.score += p;
    r.last_points = p;
    r.label_kind = kind;
    r.label_timer = LABEL_SECONDS;
    r.label_flip = r.air_flip;
    // A rail shows no grab, flip count or half turns; returning here keeps the copies below from
    // filling them from the air fields.
    if (kind == TRICK_RAIL) {
        r.label_grab = 0;
        r.earlier_grab = 0;
        r.label_flips = 0;
        r.shifty_count = 0;
        r.label_rail_trick = r.rail_trick;
        r.clean = 0;
        r.label_tweaked = 0;
        r.label_halfturns = 0;
        return;
    }
    r.label_flips = r.flips;
    if (r.grab_time > FIRM_GRAB && r.air_grab != 0) {
        r.label_grab = r.air_grab;
        r.label_tweaked = r.tweak_time > TWEAKED_GRAB ? 1 : 0;
    } else {
        r.label_grab = 0;
        r.earlier_grab = 0;
        r.label_tweaked = 0;
    }
    if (kind == TRICK_BUTTER) {
        r.earlier_grab = 0;
        r.shifty_count = 0;
    }
}

static float landing_total(int32_t halfturns)
{
    const RiderState& r = rider;
    int32_t turns = halfturns < 0 ? -halfturns : halfturns;
    int32_t base = 0;
    if (r.clean)
        base += 125;
    base += (int32_t)roundf(110.0f * r.butter_pop);
    if (r.landing_zone == ZONE_LANDING_FACE)
        base += 25 * r.face_streak + 65;
    base += (int32_t)(220.0f * fminf(r.tweak_time, MAX_TWEAK));
    // The first flip pays 420 and each further one 730: two flips give 840 + 310 = 1150.
    base += 420 * r.flips + 310 * (r.flips - 1 > 0 ? r.flips - 1 : 0);
    if (r.earlier_grab != 0)
        base += 280;
    if (r.shifty_count == 1)
        base += 170;
    else if (r.shifty_count == 2)
        base += 330;
    float y = (float)base + 100.0f * r.air_time;
    if (r.air_grab == GRAB_ROCKET_AIR)
        y += 210.0f;
    y += (float)(170 * turns);
    y += 190.0f * r.grab_time;
    if (r.air_flip)
        y += 430.0f;
    return y;
}

int32_t landing_points(int32_t halfturns, float landing_error)
{
    // With no other bonus, a clean 360 of 1.0 s with a 0.5 s grab sums to 125 + 100 + 340 + 95 =
    // 660; landed 0.1 rad off it gets 735.
    float y = landing_total(halfturns);
    if (halfturns != 0 && landing_error < ALIGNED_SPIN)
        y += 75.0f;
    return (int32_t)roundf(y);
}

int32_t landing_kind(int32_t halfturns)
{
    if (halfturns != 0)
        return TRICK_SPIN;
    if (rider.air_time > 1.5f)
        return TRICK_BIG_AIR;
    if (rider.air_time > 0.83f)
        return TRICK_AIR;
    return TRICK_SHORT_AIR;
}

void award_landing(int32_t halfturns, float landing_error)
{
    // Both arguments are worked out before award runs, which matters because award can clear
    // earlier_grab, shifty_count and clean, and the points depend on them.
    award(landing_kind(halfturns), landing_points(halfturns, landing_error));
}

int32_t rail_points() { return (int32_t)(37.0f * rider.rail_dist + 290.0f * rider.slide_time + 230.0f * rider.press_time); }

int32_t butter_points() { return (int32_t)(5.0f * rider.speed) + (rider.butter_from_air ? 330 : 165); }
