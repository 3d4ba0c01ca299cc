// Where a grabbing hand goes, the tilted rotation axis of corks and rodeos, and the
// board's pitch in the air. Pure functions of one RiderState.
#include <cmath>

#include "body/body.h"
#include "game/game.h"
#include "rider/rider.h"

// Turns a RiderState's grab, spin and flip fields into signs, points and angles that board_frame
// and build_pose apply. grab_hand_side picks the grabbing arm, and grab_point mirrors several of
// its points by that sign. cork_tilt feeds both cork_axis and cork_lean, while cork_turn_axis
// takes the horizontal part of cork_axis. The board then turns about that by cork_lean.
// stance_sign also reads the global goofy.
static float sign_lead(const RiderState& r, float if_right_lead) { return r.takeoff_right_lead ? if_right_lead : -if_right_lead; }

// The pose matches +1 to the front (nose) arm and -1 to the rear. The early cases override the
// plain sign rule at the end, so their order matters.
float grab_hand_side(const RiderState& r)
{
    int32_t g = r.grab_id;
    int32_t a = g < 0 ? -g : g;
    if (a == 2 || a == 4)
        return g > 0 ? sign_lead(r, 1.0f) : sign_lead(r, -1.0f);
    if (g == GRAB_ROCKET_AIR || (r.poke_active && (g == GRAB_MELON || g == GRAB_METHOD)))
        return sign_lead(r, -1.0f);
    if (r.jump_practice) {
        if (g == GRAB_INDY)
            return sign_lead(r, 1.0f);
        if (g == GRAB_WEDDLE || g == GRAB_MELON)
            return sign_lead(r, -1.0f);
    }
    return g < 0 ? 1.0f : -1.0f;
}

// The sign of z also matters to the caller: positive selects the toe-edge chest bend, otherwise
// the heel-edge one.
Vec3 grab_point(const RiderState& r)
{
    int32_t g = r.grab_id;
    float reach = r.grab_reach, b = r.grab_blend;
    bool heel_grab = g == GRAB_MELON || g == GRAB_METHOD;
    if (r.poke_active && heel_grab)
        return {(0.122f + 0.301f * smoothstep(reach / 0.89f)) * grab_hand_side(r), 0.036f, -0.135f};
    if (r.jump_practice && (g == GRAB_INDY || g == GRAB_WEDDLE))
        return {0.089f * grab_hand_side(r), 0.036f, 0.137f};
    if (r.jump_practice && !r.poke_active && g == GRAB_MELON)
        return {r.takeoff_right_lead ? -0.122f : 0.122f, 0.036f, -0.135f};
    if (heel_grab)
        return {0.302f * reach + 0.122f, 0.036f, -0.135f};
    if (g == GRAB_NONE || g == GRAB_INDY || g == GRAB_TUCK_KNEE || g == GRAB_WEDDLE)
        return {0.232f * reach - 0.122f, 0.036f, 0.135f};
    // Nose and tail grabs reach 0.768 out along the board.
    return {(0.768f - 0.03f * b) * grab_hand_side(r), 0.019f * b + 0.091f, -0.084f * b};
}

float cork_tilt(const RiderState& r)
{
    float q = (r.spin_dir != 0 && (r.spin_dir > 0) == (r.takeoff_right_lead != 0)) ? 0.36f : 0.0f;
    // With flip_wind 1 and no wobble or bias this is 0.906, and q lifts it to 1.266, just under
    // the 1.27 cap.
    float t = (r.flip_wind - 1.0f) * 0.17f - r.spin_wobble * r.rot_spin_dir * 0.42f + 0.211f * r.rodeo_bias + 0.906f + q;
    return t < 0.53f ? 0.53f : (t > 1.27f ? 1.27f : t);
}

Vec3 cork_axis(const RiderState& r)
{
    float e = (0.65f - 0.41f * r.rodeo_bias) * r.rot_spin_dir;
    float f = (0.21f * r.rodeo_bias + 0.76f) * (float)r.flip_dir;
    float sh = std::sin(r.takeoff_heading), ch = std::cos(r.takeoff_heading);
    float u = sh * e - ch * f, w = ch * e + sh * f;
    float tilt = cork_tilt(r);
    // Scales the horizontal part to sin(tilt) to match cos(tilt) in y; the 1e-10 avoids dividing
    // by zero.
    float k = rsqrt_newton(u * u + w * w + 1e-10f) * std::sin(tilt);
    return {u * k, r.rot_spin_dir * std::cos(tilt), w * k};
}

// The ramps of the air's start and end that fade the axis corrections in and out.
static float fix_ramp(const RiderState& r) { return smoothstep(clamp01(r.air_time / 0.26f)) * smoothstep(clamp01(r.time_to_land / 0.46f)); }

float cork_lean(const RiderState& r)
{
    // Reaches 0 at touchdown, as does fix_ramp, so no lean is left on landing.
    float p = clamp01(r.time_to_land / (0.1f * r.rodeo_bias + 0.56f));
    float k = r.flips == 3 ? 0.62f : 0.48f;
    float lean = smootherstep(p) * cork_tilt(r) * (1.0f - smoothstep(clamp01(r.flip_settle)) * k) + fix_ramp(r) * r.flip_axis_fix[1];
    return lean < 0.0f ? 0.0f : (lean > 1.3f ? 1.3f : lean);
}

Vec3 cork_turn_axis(const RiderState& r)
{
    Vec3 axis = cork_axis(r);
    float u = r.rot_spin_dir * axis.x, w = r.rot_spin_dir * axis.z;
    float k = rsqrt_newton(u * u + w * w + 1e-10f);
    u *= k;
    w *= k;
    float theta = fix_ramp(r) * r.flip_axis_fix[0];
    float c = std::cos(theta), s = std::sin(theta);
    // At theta 0 this is up crossed with (u, 0, w), so a positive turn tips up toward the cork
    // axis.
    return {w * c - u * s, 0.0f, -u * c - w * s};
}

float stance_sign(const RiderState& r) { return (r.facing != 0) == goofy ? 1.0f : -1.0f; }

float air_pitch_angle(const RiderState& r)
{
    float e = smoothstep((0.33f - r.time_to_land) * 4.0f) * smoothstep((r.air_time - 0.32f) * 2.857143f);
    float g = (1.0f - std::fabs(r.air_press)) * 0.044f * smoothstep(r.flight_time - 0.65f);
    float c = r.air_time != 0.0f ? -0.525f * r.poke : 0.0f;
    // As e nears 1 before landing, the factor becomes cos(spin_angle): a half turn reverses the
    // pitch.
    return ((std::cos(r.spin_angle) - 1.0f) * e + 1.0f) * (r.air_pitch + c + e * (0.13f * r.air_pitch + g)) * stance_sign(r);
}
