// Taking off: the common routine that turns the rider's state into an air, the flight
// prediction that times the air controls, and the judgement of the spin's take-off.
#include <cstring>

#include "rider/sim.h"

// Leaving the ground is one long, ordered reset of rider: take_off first uses the ground values,
// then clears them, and fills in the air record. predict_flight steps a ballistic path against the
// terrain to find the time of landing, from which take_off also gets the grades there.
// spin_takeoff_call comes later, once a spin direction is known, and judges it against the set-up
// that take_off stored.
static constexpr float LIP_TOLERANCE = 1.5f; // farther from the recorded lip is no lip take-off
static constexpr float FLIGHT_STEP = 0.05f;
static constexpr int FLIGHT_MAX_STEPS = 99;
static constexpr float INITIAL_INERTIA = 0.115f;

// Ground distance covered in time t with air drag k (a series of the 1/(1 + k v t) decay).
static float drag_distance(float t, float k)
{
    // The result is multiplied by the speed, which is already part of k. At 20 m/s k is 0.07, so
    // one second covers 20 * 0.967 = 19.3 m.
    float kt = k * t;
    return t * (1.0f + 0.5f * kt) / (1.0f + kt + kt * kt / 6.0f);
}

float predict_flight(float vy)
{
    const RiderState& r = rider;
    float sh = std::sin(r.heading), ch = std::cos(r.heading);
    float k = r.air_drag, v = r.speed;
    auto above = [&](float t) {
        float d = v * drag_distance(t, k);
        float y = r.pos_y + vy * t - 4.905f * t * t;
        return y > terrain_height(r.pos_x + sh * d, r.pos_z + ch * d);
    };
    // Coarse steps of 0.05 s find the first point that is not above the ground, then five halvings
    // narrow it to about 0.0016 s. A path that stays above the ground gives 4.95 s.
    float lo = 0.0f, hi = FLIGHT_STEP;
    for (int i = 1; i <= FLIGHT_MAX_STEPS; i++) {
        hi = FLIGHT_STEP * static_cast<float>(i);
        if (!above(hi))
            break;
        lo = hi;
    }
    for (int i = 0; i < 5; i++) {
        float mid = 0.5f * (lo + hi);
        if (above(mid))
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

void take_off(float vel_y, bool at_jump)
{
    RiderState& r = rider;
    float x = r.pos_x, z = r.pos_z;
    float sh = std::sin(r.heading), ch = std::cos(r.heading);

    // A held butter adds energy to a plain pop.
    float l = 0.0f;
    // Must read from_rail, the rail index and the butter before they are reset below. The energy
    // grows with the square of charge times butter, so half a charge gives a quarter.
    if (!on_rail() && !r.from_rail && r.butter_dir == 0 && !at_jump)
        l = (1.0f - smoothstep(r.skid / 6.0f)) * (1.0f - 0.64f * r.powder) * 1.46f * (1.0f - r.brake) * sq(r.charge * r.butter);
    r.pop_butter = (r.facing != 0) == goofy ? r.butter : -r.butter;
    r.pop_butter_lean = r.butter_lean;
    r.butter_pop = l;
    // Kept across the reset, because the angle and rate of the butter become the starting spin of
    // the air.
    float butter_angle = r.butter_angle, butter_rate = r.butter_spin_rate;

    r.from_rail = 0;
    r.foot_tilt = r.foot_roll = r.foot_clearance = r.deep_carve = 0.0f;
    r.pump_credit = r.pump_gain = r.pump_quality = r.tuck_penalty = 0.0f;
    r.spin_flip_mix = r.spin_commit = 0.0f;
    r.last_air = r.last_grab_time = 0.0f;
    r.land_backtrack = 0.0f;
    r.land_absorb = r.absorb_used = 0.0f;
    r.shifty = r.shifty_vel = r.shifty_hold = 0.0f;
    r.shifty_side = 0;
    r.shifty_count = 0;
    r.butter_spin_rate = r.butter_angle = r.butter_progress = 0.0f;
    r.butter_dir = 0;
    r.butter_active = 0;
    r.butter_armed = 0;
    r.landing_zone = ZONE_NONE;

    if (at_jump) {
        r.jump_takeoff = 1;
        r.slope_factor = 0.0f;
        // A recorded lip this far away belongs to another place, so it is dropped together with
        // its pop timing, and takeoff_absorb below becomes zero.
        if (std::fabs(r.pos_z - r.kicker_z) > LIP_TOLERANCE) {
            r.kicker_z = 0.0f;
            r.pop_early = r.lip_pop = 0.0f;
            if (!r.jump_practice)
                r.down_hold = r.rodeo_bias = 0.0f;
        }
        if (r.jump_practice) {
            // Down must have been held for more than 0.182 s and counts in full from 0.31 s; it
            // also has to be pressed still at the lip.
            r.rodeo_bias = clamp01(1.1f * r.pitch_in) * smoothstep((r.down_hold - 0.182f) * 7.8124995f);
            r.down_hold = 0.0f;
        }
        r.takeoff_absorb = r.kicker_z > 0.0f ? r.absorb : 0.0f;
    } else {
        r.jump_takeoff = 0;
        r.pop_early = r.lip_pop = 0.0f;
        r.kicker_z = 0.0f;
        r.slope_factor = 0.0f;
        r.down_hold = r.rodeo_bias = 0.0f;
        r.takeoff_absorb = 0.0f;
        r.takeoff_side = 0;
        // Off a jump there is no carve to judge, so the set-up counts as perfect and the wind-up
        // alone sets the spin quality, from 0.59 to 1.
        r.setup_quality = 1.0f;
        r.spin_quality = 0.59f + 0.41f * std::fabs(r.prewind);
    }

    // The heights lie 0.8 m apart, and 1.25 turns their difference into a grade.
    r.takeoff_grade = (terrain_height(x, z + 0.4f) - terrain_height(x, z - 0.4f)) * 1.25f;
    r.spin_time = 0.0f;
    r.takeoff_prewind = r.prewind;
    r.takeoff_switch = r.facing;
    r.takeoff_right_lead = (r.facing != 0) != goofy ? 1 : 0;
    r.takeoff_edge = r.edge;
    r.takeoff_heading = r.heading;
    r.spin_dir = 0;
    r.edge_call = EDGE_CALL_NONE;
    r.drift = 0.0f;
    r.spin_wobble = r.landing_wobble = 0.0f;
    // Has to be set before the jump branch below, which scales the spin quality by it.
    r.spin_power = (0.79f + 0.21f * std::fabs(r.prewind)) * (1.0f - 0.115f * r.takeoff_absorb);

    if (at_jump) {
        r.takeoff_side = r.setup_side;
        // Turn, edge and time of the set-up carve are multiplied, so a missing edge or no time
        // gives zero. Full marks need 0.265, 0.78 and 0.23 of them.
        float F = (0.19f + 0.81f * smoothstep(3.773585f * r.setup_turn)) * smoothstep(1.2820513f * r.setup_edge) *
                  smoothstep(4.347826f * r.setup_time);
        r.setup_quality = F;
        // A heading of 0.197 rad costs half of the 0.31 share: a perfect set-up then scores 0.845
        // instead of 1, before the spin power.
        r.spin_quality = clampf((0.69f + 0.31f / (1.0f + sq(5.0761423f * r.heading))) * (0.59f + 0.41f * F), 0.24f, 1.0f) * r.spin_power;
        // Replaces the twist from the steering, so at a jump the spin starts to the side of the
        // set-up carve.
        r.twist = (0.83f + 0.17f * r.charge) * static_cast<float>(r.takeoff_side) * r.spin_quality * F;
    }

    r.takeoff_slope = terrain_height(x, z - 0.22f) - terrain_height(x, z - 1.22f);
    r.air_drag = 0.0035f * r.speed;

    if (l > 0.0f) {
        float J = terrain_height(x + 0.5f * sh, z + 0.5f * ch) - terrain_height(x - 0.5f * sh, z - 0.5f * ch);
        // Upward speed relative to the slope, which is what the pop has already given.
        float K = std::fmax(0.0f, vel_y - r.speed * J);
        // Solves for the kick at right angles to the slope that adds exactly the energy l. On flat
        // ground with 3 m/s of pop and l = 1.46 it is sqrt(9 + 2.92) - 3 = 0.45 m/s.
        K = (std::sqrt(2.0f * l * (J * J + 1.0f) + K * K) - K) / (J * J + 1.0f);
        r.speed = clampf(r.speed - J * K, 0.0f, 32.0f);
        r.air_drag = 0.0035f * r.speed;
        vel_y += K;
    }

    // Comes after the butter kick, since the prediction depends on the final speed, drag and
    // vertical speed.
    float t = predict_flight(vel_y);
    r.flight_time = r.time_to_land = t;
    r.takeoff_charge = r.charge;
    float d = r.speed * drag_distance(t, r.air_drag);
    float xl = x + sh * d, zl = z + ch * d;
    r.land_grade_x = terrain_height(xl + 0.5f, zl) - terrain_height(xl - 0.5f, zl);
    r.land_grade_z = terrain_height(xl, zl + 0.5f) - terrain_height(xl, zl - 0.5f);

    // Large enough that the ramps counting from a touchdown, such as those in snow.cpp, read as
    // finished.
    r.ground_time = 2.0f;
    r.land_tilt = r.land_squash = r.landing_spin = 0.0f;
    r.align = r.align_vel = 0.0f;
    r.turn_rate = 0.0f;
    r.land_shock = 0.0f;
    r.hands_time = 0.0f;
    std::memset(r.hand_l, 0, sizeof r.hand_l);
    std::memset(r.hand_r, 0, sizeof r.hand_r);
    std::memset(r.hand_l_vel, 0, sizeof r.hand_l_vel);
    std::memset(r.hand_r_vel, 0, sizeof r.hand_r_vel);
    r.flip_axis_fix[0] = r.flip_axis_fix[1] = 0.0f;
    r.inverted_latch = 0;
    r.skid_ratio = r.carve_grip = 0.0f;
    r.flip_settle = 0.0f;
    r.inertia = r.inertia_ref = INITIAL_INERTIA;
    r.inertia_ratio = 1.0f;
    r.inverted_count = 0;
    r.rot2_angle = 0.0f;
    r.flips = 0;
    r.rot_offaxis = 0;
    r.rot_active = 0;
    r.rot_ready = 1;
    r.rot_progress = 0.0f;
    r.flip_dir = 0;
    r.flip_wind = r.spin_wind = 0.0f;
    r.peak_spin_rate = 0.0f;
    r.press = 0.0f;
    r.grab_id = r.held_grab = r.first_grab = r.earlier_grab = 0;
    r.grab_hold = r.grab_blend = r.grab_reach = r.no_grab_time = 0.0f;
    r.tweak_time = 0.0f;
    r.tweak_grab = 0;
    r.poke_active = 0;
    r.poke = r.poke_vel = 0.0f;
    r.air_press = 0.0f;
    // Tiny but not zero, because airborne() takes an air time of zero to mean on the ground.
    r.air_time = 0.001f;
    r.rail_index = -1;
    r.spin_angle = butter_angle;
    r.vel_y = vel_y;
    r.air_flip = 0;
    r.flip_angle = 0.0f;
    r.grab = r.grab_time = 0.0f;
    r.air_grab = 0;
    r.pop_timer = 0.0f;
    r.charge = 0.0f;
    r.compress = 0.0f;
    r.spin_damp = 0.0f;

    // A butter that was still turning passes its rate straight on to the air.
    r.spin_rate = r.spin_power * r.twist * (at_jump ? 5.4f : 6.5f) + butter_rate;
    // A rail label stays up through the hop off the rail; others give way to the new air.
    if (r.label_kind != TRICK_RAIL)
        r.label_timer = 0.0f;
    sim_event = EVENT_TAKEOFF;
}

void spin_takeoff_call(int dir)
{
    RiderState& r = rider;
    if (!r.jump_takeoff)
        return;
    r.spin_dir = dir;
    int side = r.takeoff_side;
    float F = r.setup_quality, h = r.takeoff_heading;
    bool against = dir * side < 0;
    // Spinning with the carve gains from a strong set-up and spinning against it loses: on a
    // straight heading F = 1 gives 1.0 or 0.365, while F = 0 gives 0.59 both ways.
    float q = clampf(((against ? -0.225f : 0.41f) * F + 0.59f) * (0.31f / (1.0f + sq(5.0761423f * h)) + 0.69f), 0.24f, 1.0f) * r.spin_power;
    if (static_cast<float>(dir) * r.takeoff_prewind < 0.0f)
        q *= 1.0f - 0.09f * std::fabs(r.takeoff_prewind); // pre-wound the other way
    r.spin_quality = q;
    // Just a wind-up in the direction of the spin counts here; one the other way is clamped to
    // zero.
    if (r.jump_practice)
        r.spin_flip_mix = (0.18f + 0.82f * F) * r.takeoff_charge * clamp01(static_cast<float>(dir) * r.takeoff_prewind) * q;
    bool off_line = std::fabs(h) > SIX_DEGREES;
    // Against the carve, a strong set-up makes the wrong edge the main fault; with a weak one the
    // heading is named first, then the light edge.
    if (against)
        r.edge_call = F > 0.2f ? EDGE_CALL_OPPOSITE : (off_line ? EDGE_CALL_OFF_LINE : EDGE_CALL_LIGHT);
    else
        r.edge_call = off_line ? EDGE_CALL_OFF_LINE : (F < 0.68f ? EDGE_CALL_LIGHT : EDGE_CALL_NONE);
    // A poor take-off tips the rider towards the spin and a crooked heading adds its own share: q
    // = 0.6 on a straight heading gives 0.4 * 0.57 = 0.23.
    r.spin_wobble = clampf((1.0f - q) * 0.57f * static_cast<float>(dir) + 0.48f * h, -0.5f, 0.5f);
}
