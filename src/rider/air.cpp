// Air control: choosing and driving the spin, plain flips and off-axis rotations, the
// grabs and their tweaks, shifties, pokes, setting a nose or tail, absorbing, the
// automatic alignment before touch-down, and the touch-down test with its roll-back.
#include "body/body.h"
#include "rider/sim.h"

static constexpr float TAKEOFF_INPUT_WINDOW = 0.045f; // the ground's smoothed keys still count
static constexpr float TAKEOFF_SKID_DECAY = 6.0f;
static constexpr float TAKEOFF_PREWIND_DECAY = 5.0f;
static constexpr float TAKEOFF_EDGE_DECAY = 6.0f;
static constexpr float TAKEOFF_BOARD_YAW_DECAY = 8.0f;
static constexpr float LAND_ABSORB_FALL_RATE = 8.0f;
static constexpr float AIR_PRESS_RATE = 10.0f;
static constexpr float AIR_PRESS_DECAY = 6.0f;
static constexpr float AIR_PRESS_SIDE_RATE = 8.0f;
static constexpr float GRAB_BLEND_RATE = 12.0f;
static constexpr float GRAB_REACH_RATE = 15.0f;
static constexpr float GRAB_TARGET_RATE = 10.0f;
static constexpr float GRAB_STRENGTH_RATE = 14.0f;
static constexpr float GRAB_POSE_RATE = 8.0f;
static constexpr float GRAB_TWIST_RATE = 6.0f;
static constexpr float AIR_LEAN_RATE = 6.0f;
static constexpr float SPOT_LANDING_RATE = 8.0f;
static constexpr float FIRM_GRAB_TIME = 0.12f;
static constexpr float SHIFTY_COUNT_TIME = 0.13f;
static constexpr float FOOT_HALF_LENGTH = 0.59f; // centre to binding end of the board

// Which side of the board a grab's hand reaches: the sign gives the sign of `grab`.
static int grab_side(int32_t g)
{
    // grabs() uses just the sign of this number, so 1, 2 and 5 all pull `grab` the same way there.
    switch (g) {
    case GRAB_INDY: case GRAB_TUCK_KNEE: return 1;
    case GRAB_TAIL: case GRAB_TAIL_POKE: return 2;
    case GRAB_WEDDLE: return 5;
    case GRAB_MELON: case GRAB_METHOD: return -1;
    case GRAB_NOSE: case GRAB_NOSE_POKE: case GRAB_ROCKET_AIR: return -2;
    default: return 0;
    }
}

// A pressed variant counts as the grab it presses.
static int32_t grab_base(int32_t g)
{
    // Comparing bases lets SHIFT be pressed or released during a grab without grabs() treating it
    // as a change of grab and restarting the hold.
    switch (g) {
    case GRAB_TUCK_KNEE: return GRAB_INDY;
    case GRAB_TAIL_POKE: return GRAB_TAIL;
    case GRAB_METHOD: return GRAB_MELON;
    case GRAB_NOSE_POKE: return GRAB_NOSE;
    default: return g;
    }
}

// Names the same four grabs that grab_base() maps to another one; the two lists must stay in step.
// They earn tweak time in grabs() and allow a poke outside jump practice.
static bool pressed_variant(int32_t g)
{
    return g == GRAB_TUCK_KNEE || g == GRAB_TAIL_POKE || g == GRAB_METHOD || g == GRAB_NOSE_POKE;
}

// The grab the keys ask for this step, first rule that applies.
static int32_t keys_grab(InputMask k, float steer)
{
    const RiderState& r = rider;
    bool Z = k & BIT_Z, X = k & BIT_X, E = k & BIT_E, Q = k & BIT_Q, G = k & BIT_G, SH = k & BIT_SHIFT;
    bool J = r.jump_practice, S = r.spin_dir != 0;
    // G alone, or Q and E together, leaves the choice of grab to the state of the jump. If neither
    // J rule nor the method rule below applies, G alone gives no grab, while Q with E falls
    // through to the E rules.
    bool any_g = G || (Q && E);
    if (Z && E) return GRAB_ROCKET_AIR;
    if (Z && SH) return GRAB_NOSE_POKE;
    if (Z) return GRAB_NOSE;
    if (X && SH) return GRAB_TAIL_POKE;
    if (X) return GRAB_TAIL;
    if (J && S && any_g) {
        if (r.rodeo_bias > 0.65f) return GRAB_MELON;
        // The spin direction is compared with the leading side: spin_dir 1 with takeoff_right_lead
        // set gives true and an indy, spin_dir -1 with the same lead gives a weddle.
        bool fs = (r.spin_dir > 0) == (r.takeoff_right_lead != 0);
        return fs ? GRAB_INDY : GRAB_WEDDLE;
    }
    if (!S && r.flip_dir == 0 && r.shifty_count == 0 && !r.from_rail && std::fabs(steer) < 0.14f && any_g)
        return GRAB_METHOD;
    // Reached in jump practice when the method rule above fails, for example because a flip was
    // chosen or a shifty already counted.
    if (J && !S && any_g) return GRAB_MELON;
    if (E && SH) return GRAB_TUCK_KNEE;
    if (E) return GRAB_INDY;
    if (Q && SH) return GRAB_METHOD;
    if (Q) return GRAB_MELON;
    return GRAB_NONE;
}

// Take-off fades, the smoothed choice of spin and flip direction.
static void choose_rotations(const StepInput& in)
{
    RiderState& r = rider;
    // Stays at 1 for the first 0.045 s, then falls as a bell curve: at 0.184 s it is exp(-1),
    // about 0.37. A spin or flip chosen late therefore starts with little wind.
    float early = std::exp(-sq(7.194245f * std::fmax(0.0f, r.air_time - TAKEOFF_INPUT_WINDOW)));
    float turn = in.steer;
    if (r.air_time < TAKEOFF_INPUT_WINDOW && std::fabs(in.steer) < 0.15f)
        turn = r.steer_in;
    // The direction is taken once, while spin_dir is still 0; steering the other way later leaves
    // it and the wind set here alone.
    if (r.spin_dir == 0 && std::fabs(turn) > 0.14f) {
        int dir = sign_int(turn);
        r.spin_dir = dir;
        if (r.jump_takeoff)
            spin_takeoff_call(dir);
        r.spin_wind = (0.82f + 0.18f * std::fabs(turn)) * early;
        r.spin_time = 0.0f;
    }
    float pitch = in.pitch;
    if (r.air_time < TAKEOFF_INPUT_WINDOW && pitch == 0.0f)
        pitch = r.pitch_in;
    if (r.flip_dir == 0 && std::fabs(pitch) > 0.14f) {
        r.flip_dir = sign_int(pitch);
        // The spin choice above has to come first, since this reads spin_dir. The rodeo bias
        // survives only a positive flip with a spin against the lead, such as right lead with
        // spin_dir -1; any other flip clears it.
        bool against_lead = r.spin_dir != 0 && (r.takeoff_right_lead != 0) != (r.spin_dir > 0);
        if (!(r.flip_dir > 0 && against_lead))
            r.rodeo_bias = 0.0f;
        r.flip_wind = (0.85f + 0.15f * std::fabs(pitch)) * early;
    }
}

// Plain flips and corks or rodeos: start, progress, chaining and end.
static void rotations(const StepInput& in, float dt)
{
    RiderState& r = rider;
    bool J = r.jump_practice;
    bool pitch_held = in.pitch != 0.0f && sign_int(in.pitch) == r.flip_dir;
    bool spin_held = r.spin_dir != 0 && sign_int(in.steer) == r.spin_dir;
    // With a full pitch of 1 the flip wind is just `early`, which drops below 0.46 about 0.17 s
    // after take-off, so a flip asked for later does not start. A plain flip sets air_flip, which
    // bars any further start; a second off-axis start needs both keys held.
    if (!r.rot_active && r.rot_ready && r.flip_wind >= 0.46f && !r.air_flip && (r.flips == 0 || (pitch_held && spin_held))) {
        // Less time left gives a quicker rotation, within limits: 1.1 s to land gives 0.792, while
        // anything below about 1.03 s stays at 0.742.
        float b = clampf(0.72f * r.time_to_land, 0.742f, 0.89f);
        if (r.spin_wind <= 0.31f || r.spin_dir == 0) {
            float period = b / r.flip_wind;
            // A first rotation starts even if it may not finish before the landing; a later one
            // must fit with 0.02 s to spare.
            if (r.flips == 0 || r.time_to_land > period + 0.02f) {
                r.rot_active = 1;
                r.air_flip = 1;
                r.rot_progress = 0.0f;
                r.flip_angle = 0.001f;
                r.rot_start = r.air_time;
                r.rot_period = period;
                r.flip_settle = 0.0f;
            }
        } else {
            // Low spin quality or flip wind lengthens the period. In jump practice with q at 1 and
            // no flip mix, it runs from 0.86 s without rodeo bias to 1.135 s at full bias.
            float q = (0.26f + 0.74f * r.spin_quality) * r.flip_wind;
            float period = J ? (0.86f + 0.275f * r.rodeo_bias - 0.195f * r.spin_flip_mix) / q : b / q;
            if (r.flips == 0 || r.time_to_land > period + 0.02f) {
                r.rot_start = r.air_time;
                r.flips += 1;
                r.rot_active = 1;
                // Kept so that spin() can go on driving the spin in this direction after the
                // steering key is released.
                r.rot_spin_dir = static_cast<float>(r.spin_dir);
                r.rot_offaxis = 1;
                r.rot_progress = 0.0f;
                r.rot_period = period;
                r.flip_settle = 0.0f;
            }
        }
    }
    if (r.rot_active) {
        bool offaxis_j = J && r.rot_offaxis && !r.air_flip;
        float p;
        if (offaxis_j) {
            // Progress is summed step by step here because spin_commit can change the pace on the
            // way: at 0 the turn takes about 1.24 periods, at 1 slightly less than one. The other
            // rotations read their progress straight from the air time.
            r.rot_progress += (0.805f + 0.217f * r.spin_commit) * dt / r.rot_period;
            p = clamp01(r.rot_progress);
        } else {
            p = clamp01((r.air_time - r.rot_start) / r.rot_period);
            r.rot_progress = p;
        }
        // Releasing the pitch key before 0.45 costs nothing if it is held again by then.
        if (p > 0.45f && !pitch_held)
            r.rot_ready = 0; // let go: this one finishes, no other follows
        if (p >= 1.0f) {
            bool chain = offaxis_j && r.rot_ready && pitch_held && spin_held && r.flips < 3 &&
                         r.time_to_land > r.rot_period + 0.03f;
            if (chain) {
                // Subtracting 1 instead of resetting keeps the excess: progress 1.02 continues the
                // next turn at 0.02, so the motion has no hitch.
                r.rot_progress -= 1.0f;
                r.flips += 1;
                r.rot_start = r.air_time;
                p = clamp01(r.rot_progress);
            } else {
                r.rot_active = 0;
                r.rot_progress = 1.0f;
                // A full turn and no turn are the same attitude, so going from 2 pi to 0 does not
                // move the body.
                if (r.air_flip) r.flip_angle = 0.0f;
                else r.rot2_angle = 0.0f;
            }
        }
        if (r.rot_active) {
            float pa = p;
            if (offaxis_j && r.flips == 1 && p < 0.21f)
                pa = p * (1.0f - 0.65f * sq(1.0f - 4.7619047f * p)); // the first cork winds up slowly
            // Mirrors the conditions for chaining above, so a rotation that is going to be
            // followed by another keeps its pace through the join instead of slowing down.
            bool last = !(r.rot_ready && pitch_held && spin_held && r.flips < 3 && r.time_to_land > r.rot_period + 0.03f);
            if (offaxis_j && last && p > 0.72f) {
                // The last one eases into the landing: same pace at 0.72, at rest at 1.
                float q = (p - 0.72f) / 0.28f;
                // The cubic has slope 1 at q = 0 and slope 0 at q = 1. Halfway, at p = 0.86, it
                // gives 0.895, so the turn runs ahead before it comes to rest.
                pa = 0.72f + 0.28f * (q + q * q - q * q * q);
            }
            // The sine term vanishes at 0, 0.5 and 1, so the turn still ends on 2 pi, but it runs
            // at about 0.74 of the mean pace at the ends and 1.26 in the middle.
            float angle = 2.0f * PI_F * (pa - 0.042f * std::sin(2.0f * PI_F * pa));
            if (r.air_flip) r.flip_angle = angle;
            else r.rot2_angle = angle;
        }
    }
    // Without spin this takes about 0.87 s to reach 1, and a fast spin shortens it. foot_check()
    // reports no one-footed contact until it is complete.
    if (!r.rot_active && (r.flips > 0 || r.air_flip))
        r.flip_settle = std::fmin(1.0f, r.flip_settle + (1.15f + 0.121f * std::fabs(r.spin_rate)) * dt);
}

// Grab effect on rotation: nose and tail grabs open the body, a tuck knee closes it.
static float grab_rotation_effect()
{
    // Called from spin(), which runs before grabs(), so grab_id and the blends are those of the
    // previous step. With blend, reach and target all at 1, a nose or tail grab gives -0.21 times
    // m and so slows the spin.
    const RiderState& r = rider;
    float m = std::fabs(r.grab_smooth);
    switch (r.grab_id) {
    case GRAB_TAIL: case GRAB_TAIL_POKE: case GRAB_NOSE: case GRAB_NOSE_POKE: case GRAB_ROCKET_AIR:
        return (0.6f - 0.53f * r.grab_blend - 0.28f * r.grab_reach * r.grab_target) * m;
    case GRAB_TUCK_KNEE:
        return 1.26f * m;
    default:
        return m;
    }
}

// Finds a target spin rate from the drive and the body's shape, moves the current rate towards it
// and adds the result to spin_angle. Jump practice works on angular momentum and limits the total
// angle; otherwise the rate follows the target directly.
static void spin(const StepInput& in, float dt)
{
    RiderState& r = rider;
    bool J = r.jump_practice;
    float g = grab_rotation_effect();
    // The full-drive spin rate in radians per second: a jump with no twist and no grab gives 6.62,
    // about 380 degrees per second.
    float K = r.jump_takeoff ? 6.62f + 0.47f * std::fabs(r.twist) + 0.54f * g : 6.9f + 1.25f * std::fabs(r.twist) + 0.94f * g;
    if (J) {
        // A long air commits the drive whatever the grab: the grab reach's time scale.
        float reach_scale = clampf(0.9090909f * r.flight_time, 0.58f, 1.0f);
        r.spin_commit = follow(r.spin_commit, clamp01(0.97f * g + reach_scale), 13.0f, dt);
        K = (K + 4.06f * r.spin_flip_mix) * (1.0f - 0.421f * r.rodeo_bias) / (1.0f - 0.245f * r.spin_flip_mix * r.spin_commit);
    }
    // The drive comes from the first source that applies: the key held in the spin's direction,
    // then a running off-axis rotation, then the wind-up of the take-off, which fades out over
    // 0.27 s.
    float d = 0.0f;
    if (r.spin_dir != 0 && in.steer * static_cast<float>(r.spin_dir) > 0.0f)
        d = in.steer;
    else if (r.rot_active && r.rot_offaxis && !r.air_flip)
        d = r.rot_spin_dir;
    else if (r.spin_dir != 0 && static_cast<float>(r.spin_dir) * r.takeoff_prewind > 0.48f && r.spin_wind > 0.45f)
        d = r.takeoff_prewind * (1.0f - smoothstep(r.air_time / 0.27f)); // the set-up's wind-up carries the spin
    float target = K * r.spin_quality * r.spin_wind * d;
    // After 0.12 s in the air, letting go drains spin_wind for good, so steering again drives a
    // weaker spin. The drained wind is also what lets shifty() begin, below 0.24.
    if (d == 0.0f && r.air_time > 0.12f) {
        r.spin_time += dt;
        r.spin_wind = decay(r.spin_wind, 6.3f, dt);
    }
    float rate;
    // A positive spin_damp replaces every other rate, and it also switches landing_alignment()
    // off.
    if (r.spin_damp > 0.0f) {
        rate = r.spin_damp;
    } else if (d != 0.0f) {
        rate = 11.0f;
    } else if (J && r.spin_flip_mix > 0.1f) {
        rate = 7.65f - 1.22f * g;
    } else if (r.flips > 0) {
        rate = 10.9f - 1.32f * g;
    } else {
        rate = 7.6f - 1.36f * g;
    }
    // Just after the drive ends the rate is cut to 0.34 of its value, then rises to 1.25 times
    // over 0.104 s, so a released spin lingers before it slows.
    if (J && d == 0.0f && r.spin_damp <= 0.0f)
        rate *= 0.34f + 0.91f * smoothstep(9.615384f * r.spin_time);

    if (J) {
        // Angular momentum is what the drive sets; pulling the body in spins it faster.
        if (r.spin_dir != 0 || r.rot_offaxis)
            update_air_body(r, dt);
        // The momentum is formed with the old inertia ratio, before the ratio is updated. Updating
        // first would change the momentum with the posture, and pulling in would no longer speed
        // up the spin.
        float m = follow(r.spin_rate * r.inertia_ratio, target, rate, dt);
        r.inertia_ratio = follow(r.inertia_ratio,
                                 clampf(1.0f + 0.26f * (r.inertia / std::fmax(r.inertia_ref, 0.045f) - 1.0f), 0.85f, 1.19f),
                                 13.0f, dt);
        r.spin_momentum = m;
        // With a momentum of 8.5, a ratio of 0.85 gives a rate of 10.
        float rate_now = m / r.inertia_ratio;
        // Never past 1620: the rate runs out as the angle nears 9 pi.
        float lim = std::fmin(14.0f, clampf(3.85f / (r.time_to_land + 0.21f), 3.7f, 9.0f) * std::fmax(0.0f, 9.0f * PI_F - std::fabs(r.spin_angle)));
        float a = std::fabs(rate_now);
        // A smooth minimum of the rate and its limit: more than 0.95 apart it is the plain smaller
        // one, and where both are 6 it gives 5.7625. This avoids a kink as the limit takes hold.
        float capped = std::fmax(0.0f, std::fmin(a, lim) - 0.2375f * sq(std::fmax(0.0f, 0.95f - std::fabs(a - lim)) / 0.95f));
        float dir = r.spin_dir != 0 ? static_cast<float>(r.spin_dir) : signf(rate_now);
        if (signf(rate_now) == dir || rate_now == 0.0f)
            r.spin_rate = capped * dir;
        else
            r.spin_rate = rate_now; // turning back toward zero is never limited
    } else {
        r.spin_rate = follow(r.spin_rate, target, rate, dt);
        // A spin under way never quite stops in the air.
        float dir = static_cast<float>(r.spin_dir);
        // The floor is 1.7% of the peak rate, a little more or less with the grab, and applies
        // only while the rate still points along spin_dir.
        if (r.spin_dir != 0 && r.spin_rate * dir > 0.0f)
            r.spin_rate = dir * std::fmax(r.spin_rate * dir, (0.017f + 0.009f * g) * r.peak_spin_rate);
        r.spin_momentum = r.spin_rate * r.inertia_ratio;
    }
    r.spin_angle += r.spin_rate * dt;
    r.peak_spin_rate = std::fmax(r.peak_spin_rate, std::fabs(r.spin_rate));
}

// Turns a nearly complete spin onto the nearest 180 before touch-down.
static void landing_alignment(float dt)
{
    RiderState& r = rider;
    // Works in the last 0.44 s, and not while spin_damp is slowing the spin.
    if (r.time_to_land >= 0.44f || r.spin_damp > 0.0f)
        return;
    // Looks ahead to the landing, but by no more than one radian of spin; the 1e-6 keeps a resting
    // spin from dividing by zero.
    float lead = std::fmin(r.time_to_land, 1.0f / std::fmax(std::fabs(r.spin_rate), 1e-6f));
    float A = r.spin_angle + r.spin_rate * lead;
    // The correction to the nearest multiple of pi, at most 0.91 rad. A spin at 8.5 rad turning at
    // 6 rad/s with 0.1 s left is expected at 9.1, so c is 3 pi - 9.1, about 0.32.
    float c = clamp_abs(PI_F * round_away(A / PI_F) - A, 0.91f);
    float w = (0.6f + 0.4f * r.spin_quality) * smoothstep((0.44f - r.time_to_land) * 5.263158f);
    if (!r.jump_practice) {
        // The correction collects in `align`, which nose_end_height() adds to the yaw; spin_angle
        // keeps the rider's own rotation. The approach is limited to 3.6 rad/s.
        r.align += clamp_abs((w * c - r.align) * 11.5f, 3.6f) * dt;
    } else {
        float t = clamp_abs(((1.0f - 0.53f * smoothstep((std::fabs(c) - 0.42f) * 1.3888888f)) * 0.68f * w * c - r.align) * 16.0f, 3.6f);
        r.align_vel = follow(r.align_vel, t, 23.0f, dt);
        r.align += r.align_vel * dt;
    }
}

// Moves the hand towards the grab the keys ask for, letting go of a different one first, and
// counts a grab once it has been firm for FIRM_GRAB_TIME. `grab` is the raw pull; grab_smooth is
// read here but not written.
static void grabs(InputMask keys, float steer, float dt)
{
    RiderState& r = rider;
    int32_t kg = keys_grab(keys, steer);
    r.grab_id = kg;
    // The time scale of the hand: 1 for flights of 1.1 s or more, down to 0.58 for short ones, so
    // a short air makes the reach and the release up to 1.7 times faster.
    float c = clampf(0.9090909f * r.flight_time, 0.58f, 1.0f);
    // At c = 1 the hand is fully out 0.16 s after take-off, starts back 0.315 s before landing and
    // is in at 0.095 s, so no grab is held into the touch-down.
    float reach = smoothstep(6.25f * r.air_time / c) * smoothstep(4.5454545f * (r.time_to_land - 0.095f * c) / c);
    int side = grab_side(kg);
    float sgn = static_cast<float>(sign_int(static_cast<float>(side)));

    bool releasing = false;
    if (kg != 0) {
        // held_grab still names the last firm grab after its keys are released, so a change is
        // noticed even with a gap between the two.
        bool other = r.held_grab != 0 && grab_base(r.held_grab) != grab_base(kg);
        releasing = other && std::fabs(r.grab) > 0.05f;
        if (releasing) {
            r.grab = decay(r.grab, 20.0f / c, dt); // let go of the old grab first
        } else {
            if (other) {
                r.held_grab = 0;
                r.grab_hold = 0.0f;
            }
            r.grab = follow(r.grab, sgn * reach, 15.0f / c, dt);
        }
    } else {
        r.grab = decay(r.grab, 20.0f / c, dt);
    }
    r.grab_blend = follow(r.grab_blend, kg != 0 ? 1.0f : 0.0f, GRAB_BLEND_RATE, dt);
    r.grab_reach = follow(r.grab_reach, kg != 0 ? reach : 0.0f, GRAB_REACH_RATE, dt);
    r.grab_target = follow(r.grab_target, std::fabs(r.grab_smooth), GRAB_TARGET_RATE, dt);
    r.grab_strength = follow(r.grab_strength, std::fabs(r.grab), GRAB_STRENGTH_RATE, dt);
    r.grab_pose = follow(r.grab_pose, r.grab_target, GRAB_POSE_RATE, dt);

    // While the old grab is let go, a new grab on the same side of the board must not be
    // taken for firm on the smoothed value the old one left.
    bool firm = kg != 0 && !releasing && r.grab_smooth * sgn > 0.935f && reach > 0.9f && (kg != GRAB_ROCKET_AIR || r.grab_blend > 0.95f);
    if (firm) {
        if (r.held_grab == 0 || grab_base(r.held_grab) != grab_base(kg))
            r.grab_hold = 0.0f;
        // The hold before this step shows whether the threshold is crossed now, so the grab is
        // recorded once per hold.
        float before = r.grab_hold;
        r.grab_hold += dt;
        r.held_grab = kg;
        if (r.grab_hold >= FIRM_GRAB_TIME) {
            // The crossing step credits the whole hold so far, not just dt: 0.115 s growing to
            // 0.125 s adds 0.125 s. Later steps add dt.
            r.grab_time += before < FIRM_GRAB_TIME ? r.grab_hold : dt;
            if (before < FIRM_GRAB_TIME) {
                // first_grab keeps the first counted grab of the air; earlier_grab takes the
                // previous one when the base changes. This must run before air_grab is overwritten
                // below.
                if (r.first_grab == 0)
                    r.first_grab = kg;
                else if (r.air_grab != 0 && grab_base(r.air_grab) != grab_base(kg))
                    r.earlier_grab = r.air_grab;
            }
            r.air_grab = kg;
            r.no_grab_time = 0.0f;
            if (pressed_variant(kg)) {
                r.tweak_time += dt;
                r.tweak_grab = kg;
            }
        } else {
            r.no_grab_time += dt;
        }
    } else {
        r.grab_hold = 0.0f;
        r.no_grab_time += dt;
    }
    bool twist = kg == GRAB_METHOD || (r.poke_active && kg == GRAB_MELON);
    r.grab_twist = follow(r.grab_twist, twist ? std::fabs(r.grab_smooth) : 0.0f, GRAB_TWIST_RATE, dt);
}

// Turns the board against the body with a spring while SHIFT is held without a grab key, and
// springs it back otherwise. Both springs are critically damped (256 = 16 squared, 441 = 21
// squared), and the return is the quicker.
static void shifty(InputMask keys, float steer, float dt)
{
    RiderState& r = rider;
    const InputMask others = BIT_Q | BIT_E | BIT_G | BIT_Z | BIT_X;
    bool held = (keys & BIT_SHIFT) && !(keys & others) && r.speed > 0.25f && !r.rot_active && r.spin_wind < 0.24f;
    // Without clear steering the side comes from the leading foot, so SHIFT alone still gives a
    // shifty.
    float side = std::fabs(steer) > 0.15f ? signf(steer) : (r.takeoff_right_lead ? -1.0f : 1.0f);
    if (held) {
        // The full 1.22 rad is asked for until 0.26 s before landing, then the target shrinks to
        // 19% of it, about 0.23 rad, to bring the board back.
        float target = 1.22f * (0.19f + 0.81f * smoothstep(3.846154f * r.time_to_land)) * side;
        r.shifty_vel += (256.0f * (target - r.shifty) - 2.0f * 16.0f * r.shifty_vel) * dt;
    } else {
        r.shifty_vel += (441.0f * (0.0f - r.shifty) - 2.0f * 21.0f * r.shifty_vel) * dt;
    }
    r.shifty += r.shifty_vel * dt;
    if (held && std::fabs(r.shifty) > 0.91f && signf(r.shifty) == side) {
        r.shifty_hold += dt;
        int s = sign_int(side);
        if (r.shifty_hold >= SHIFTY_COUNT_TIME) {
            // A second shifty counts only on the opposite side, so holding or repeating the same
            // side leaves the count at 1.
            if (r.shifty_count == 0) {
                r.shifty_side = s;
                r.shifty_count = 1;
            } else if (r.shifty_count == 1 && s != r.shifty_side) {
                r.shifty_count = 2; // back the other way: a double
            }
        }
    } else {
        r.shifty_hold = 0.0f;
    }
}

// Drives the poke from 0 to 1 with a spring that is stiffer on the way back than on the way out
// (10.8 and 15.5 squared). It is slightly underdamped, so the clamp below also clears the velocity
// to stop it pressing against an end.
static void poke(float dt)
{
    RiderState& r = rider;
    r.poke_active = r.grab_id != 0 && (r.jump_practice || r.from_rail || pressed_variant(r.grab_id));
    float target = 0.0f;
    if (r.poke_active)
        target = smoothstep((std::fabs(r.grab_smooth) - 0.46f) * 2.0408163f) * (1.0f - 0.22f * sq(clamp_abs(0.112f * r.vel_y, 1.0f)));
    bool extending = target > r.poke;
    float k = extending ? 116.64001f : 240.25f;
    float c = extending ? 1.84f * 10.8f : 1.84f * 15.5f;
    r.poke_vel += (k * (target - r.poke) - c * r.poke_vel) * dt;
    r.poke += r.poke_vel * dt;
    if (r.poke < 0.0f || r.poke > 1.0f) {
        r.poke = clamp01(r.poke);
        r.poke_vel = 0.0f;
    }
}

// Z or X with SHIFT and a turn just before the landing sets up a butter; returns true
// when those keys were used for it.
static bool set_nose_or_tail(InputMask keys, float steer, float dt)
{
    RiderState& r = rider;
    bool zx = keys & (BIT_Z | BIT_X);
    // The turn has to be strong, above 0.43, and no rotation may be running; otherwise Z and X
    // stay with the grabs.
    bool used = r.time_to_land < 0.38f && r.speed > 0.38f && zx && (keys & BIT_SHIFT) && std::fabs(steer) > 0.43f && !r.rot_active;
    if (used) {
        r.air_press = follow(r.air_press, (keys & BIT_Z) ? 1.0f : -1.0f, AIR_PRESS_RATE, dt);
        r.butter_armed = sign_int(steer);
    } else {
        r.air_press = decay(r.air_press, AIR_PRESS_DECAY, dt);
    }
    // butter_armed keeps its side after the keys are released, so the press fades out without
    // switching sides.
    float side = r.butter_armed != 0 ? static_cast<float>(r.butter_armed) : signf(r.air_press);
    r.air_press_side = follow(r.air_press_side, std::fabs(r.air_press) * side, AIR_PRESS_SIDE_RATE, dt);
    return used;
}

// Runs one step of air control. The rotations come before the grabs, and air_time advances at the
// end, so everything in the step sees the same clock.
void air_controls(const StepInput& in, float dt)
{
    RiderState& r = rider;
    r.space_prev = (in.keys & BIT_SPACE) ? 1 : 0;
    r.space_held = 0;
    r.time_to_land = std::fmax(0.0f, r.flight_time - r.air_time);
    // Take-off butter holds for 0.028 s, then fades over 46% of the flight, but within 0.06 to
    // 0.21 s.
    float f = 1.0f - smoothstep((r.air_time - 0.028f) / clampf(0.46f * r.flight_time, 0.06f, 0.21f));
    r.butter_lean = f * r.pop_butter_lean;
    r.butter = f * (r.takeoff_right_lead ? -r.pop_butter : r.pop_butter);
    r.skid = decay(r.skid, TAKEOFF_SKID_DECAY, dt);
    r.prewind = decay(r.prewind, TAKEOFF_PREWIND_DECAY, dt);
    r.edge = decay(r.edge, TAKEOFF_EDGE_DECAY, dt);
    r.board_yaw = decay(r.board_yaw, TAKEOFF_BOARD_YAW_DECAY, dt);
    r.board_yaw_prev = r.board_yaw;
    r.curvature = decay(r.curvature, 14.0f, dt);
    r.absorb = decay(r.absorb, TAKEOFF_EDGE_DECAY, dt);

    choose_rotations(in);
    rotations(in, dt);
    spin(in, dt);
    landing_alignment(dt);
    InputMask grab_keys = in.keys;
    if (set_nose_or_tail(in.keys, in.steer, dt))
        grab_keys &= ~(BIT_SHIFT | BIT_Z | BIT_X);
    grabs(grab_keys, in.steer, dt);
    shifty(in.keys, in.steer, dt);
    poke(dt);

    bool absorbing = (in.keys & BIT_F) && r.vel_y < 0.0f && r.jump_takeoff;
    float t = absorbing ? smoothstep((0.44f - r.time_to_land) * 3.846154f) : 0.0f;
    // Rises faster than it falls, so absorbing is ready in time but eases out gently.
    r.land_absorb = follow(r.land_absorb, t, t > r.land_absorb ? 13.0f : LAND_ABSORB_FALL_RATE, dt);

    // Body attitude in the air: lean with the keys while nothing else is turning it.
    float pitch_lean = r.flip_dir == 0 ? 0.22f * in.pitch : 0.0f;
    float yaw_lean = r.spin_dir == 0 ? 0.05f * in.steer : 0.0f;
    r.air_pitch = follow(r.air_pitch, pitch_lean, AIR_LEAN_RATE, dt);
    r.air_yaw = follow(r.air_yaw, yaw_lean, AIR_LEAN_RATE, dt);
    r.spot_landing = follow(r.spot_landing, smoothstep((0.5f - r.time_to_land) * 2.5f), SPOT_LANDING_RATE, dt);

    r.air_time += dt;
    r.total_air += dt;
}

// The board's yaw against the travel, folded onto the nearest 180, and the height of its
// nose end above the snow when the centre touches. The board lands pitched with the
// ground along its travel, so only a board turned across a side slope meets it with one
// end first.
static float nose_end_height(float& yaw)
{
    const RiderState& r = rider;
    yaw = r.spin_angle + r.align + r.shifty + r.air_yaw + r.board_yaw;
    // Folding leaves at most a quarter turn either way: riding backwards at yaw pi counts as 0,
    // since the board's ends are interchangeable here.
    yaw -= PI_F * round_away(yaw / PI_F);
    float x = r.pos_x, z = r.pos_z;
    float dhx = terrain_height(x + 0.5f, z) - terrain_height(x - 0.5f, z);
    float dhz = terrain_height(x, z + 0.5f) - terrain_height(x, z - 0.5f);
    // Slope across the travel: the two height differences span one metre each, and (cos, -sin) of
    // the heading is the direction at right angles to the motion (sin, cos).
    float cross = dhx * std::cos(r.heading) - dhz * std::sin(r.heading);
    return -FOOT_HALF_LENGTH * cross * std::sin(yaw);
}

// Height of the board's centre above the ground at which one end already touches, or 0 when the
// board should land flat. touch_down() adds it to the ground height.
float foot_check()
{
    const RiderState& r = rider;
    if (r.air_time < 0.32f || r.time_to_land > 0.15f || r.rot_active || r.from_rail)
        return 0.0f;
    if ((r.flips > 0 || r.air_flip) && r.flip_settle < 1.0f)
        return 0.0f; // a rotation still settling
    if (r.pos_y - terrain_height(r.pos_x, r.pos_z) > 0.28f)
        return 0.0f;
    float yaw;
    float nose = nose_end_height(yaw);
    // A cross slope of 0.2 with the board fully sideways gives 0.118 less 0.003, so 0.115 m; below
    // 3 mm counts as flat.
    return clampf(std::fabs(nose) - 0.003f, 0.0f, 0.2f); // the tail sits at -nose
}

// One-footed touch-down: record which end met the snow.
static void record_foot(float c)
{
    RiderState& r = rider;
    if (c <= 0.0f)
        return;
    float yaw;
    float nose = nose_end_height(yaw);
    r.foot_clearance = c;
    r.foot_tilt = yaw;
    // Nose and tail differ by twice `nose`; the roll is full at a nose height of 0.0625 m.
    r.foot_roll = clamp_abs(16.0f * nose, 1.0f); // 8 x (nose - tail)
}

// Tests for contact and hands over to land(). In jump practice it first steps back to the moment
// of contact within the step, then rides the remaining time on the ground, so the result depends
// less on the step length.
void touch_down(float dt)
{
    RiderState& r = rider;
    float ground = terrain_height(r.pos_x, r.pos_z);
    float c = foot_check();
    if (r.pos_y > ground + c)
        return;
    bool rollback = r.jump_practice && r.jump_takeoff && r.air_time > 0.32f && !r.from_rail;
    float sh = std::sin(r.heading), ch = std::cos(r.heading);
    float vx = sh * r.speed, vz = ch * r.speed;
    float t = 0.0f;
    if (rollback) {
        // Closing speed between rider and ground: how fast the ground rises along the travel, less
        // vel_y. Falling at 5 m/s over ground dropping at 2 m/s gives 3.
        float u = (ground - terrain_height(r.pos_x - vx * dt, r.pos_z - vz * dt)) / dt - r.vel_y;
        // A closing speed near zero would make the division blow up, so such a grazing contact
        // lands without stepping back. The clamp keeps t within this step.
        if (u > 0.1f)
            t = clampf((ground + c - r.pos_y) / u, 0.0f, dt);
    }
    if (t > 0.0f) {
        // Step back to the moment of touch-down.
        r.air_time -= t;
        r.pos_x -= vx * t;
        r.pos_z -= vz * t;
        // Reverses a loss that grows with the square of the speed, as the next line gives back the
        // gravity of the same time.
        r.speed = r.speed / (1.0f - 0.0035f * r.speed * t);
        r.vel_y += 9.81f * t;
        r.total_air -= t;
    }
    r.pos_y = terrain_height(r.pos_x, r.pos_z);
    // Uses the clearance found before stepping back, but takes tilt and roll from the ground at
    // the corrected position.
    record_foot(c);
    land(nullptr);
    // The time taken back is spent on the ground with the heading and speed that land() left; a
    // wipeout skips this.
    if (t > 0.0f && r.wipeout_timer <= 0.0f) {
        r.land_backtrack = r.ground_time = t;
        r.pos_x += std::sin(r.heading) * r.speed * t;
        r.pos_z += std::cos(r.heading) * r.speed * t;
        r.pos_y = terrain_height(r.pos_x, r.pos_z);
        crouch_spring(t);
    }
}
