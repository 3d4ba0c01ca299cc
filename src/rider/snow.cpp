// Riding on snow: the drift left by a landing, the smoothed inputs, the edge, the snow
// and load under the board, pumping a transition, carving and skidding, and the speed.
#include "rider/sim.h"

// Each step on snow turns the smoothed keys and the terrain into a new heading, speed, edge and
// board yaw, all kept in rider. ride_snow measures the grades along and across the travel, lets
// snow_and_load update the snow and the load, gives pump its chance to add speed, then turns and
// finally integrates the speed. The load target and the deep-carve strength travel as return
// values, while most other links between the passes are fields that carry over to the next step.
static constexpr float DEEP_CARVE_GROW_RATE = 6.0f;   // slower than it lets go (15)
static constexpr float DOWN_HOLD_MAX = 0.34f;
static constexpr float SKID_RATIO_RATE = 12.0f;
static constexpr float CARVE_DEPTH_RATE = 10.0f;
static constexpr float POWDER_BASE[3] = {0.34f, 0.66f, 0.04f}; // GHOST RIDGE, TIMBER PASS, park

void ride_drift(float dt)
{
    RiderState& r = rider;
    float P = r.powder;
    // The spin left from the landing feeds the drift first and then dies away itself, more slowly
    // in powder.
    float d = r.drift + r.landing_spin * dt;
    r.landing_spin = decay(r.landing_spin, 15.0f + 3.0f * r.land_severity - 4.0f * P, dt);
    float K = course_index == PARK ? 10.4f : 8.6f;
    // Settling starts at 48% of its rate at touchdown and reaches the full rate after 0.12 s, or
    // 0.22 s in full powder. Speed and a large angle slow it: a drift of 1 rad at 20 m/s divides
    // the rate by 2.04.
    float k = (0.48f + 0.52f * smoothstep(r.ground_time / (0.12f + 0.1f * P))) * (1.0f - 0.28f * P) * K /
              (1.0f + 0.052f * std::fabs(d) * r.speed);
    float d2 = d * std::exp(-k * dt);
    // Part of the yaw that settles turns the travel with it.
    float lim = (6.0f * clamp01(r.crouch) + 9.0f * std::fabs(r.lean) + 5.6f) * dt * (1.0f - 0.46f * P) /
                std::fmax(r.speed, 4.0f);
    // What the heading gains is taken from the drift below, so the board's own direction does not
    // jump when yaw is handed over to the travel.
    float t = clamp_abs((0.21f + 0.16f * std::fabs(r.lean)) * (d - d2), lim);
    r.heading = clamp_abs(r.heading + t, 1.0f);
    r.drift = d2 - t;
}

void ride_inputs(const StepInput& in, float dt)
{
    RiderState& r = rider;
    // The wind-up is held while the charge is: also while a released pop waits for the lip.
    if (r.space_held || r.pop_timer > 0.0f) {
        // Without charge a third of the steering winds the body up, with full charge all of it.
        // The target is followed faster when it lies on the other side of the present wind-up.
        float t = (0.33f + 0.67f * r.charge) * in.steer;
        r.prewind = follow(r.prewind, t, t * r.prewind < 0.0f ? 13.0f : 8.0f, dt);
    } else {
        r.prewind = follow(r.prewind, 0.0f, 8.0f, dt);
    }
    r.twist = follow(r.twist, r.prewind, 14.0f, dt);
    r.pitch_in = follow(r.pitch_in, in.pitch, 19.0f, dt);
    r.steer_in = follow(r.steer_in, in.steer, 20.0f, dt);
    // Fills in real time and drains three times as fast, so a full 0.34 s is gone after about 0.11
    // s. take_off reads it for the rodeo bias.
    if (r.jump_practice && (in.keys & BIT_DOWN))
        r.down_hold = std::fmin(DOWN_HOLD_MAX, r.down_hold + dt);
    else
        r.down_hold = std::fmax(0.0f, r.down_hold - 3.0f * dt);
}

void ride_edge(const StepInput& in, float dt)
{
    RiderState& r = rider;
    float rate = 11.2f + 1.6f * r.charge_crouch;
    // Edge needs speed: none at a standstill, half the steering at 2 m/s and all of it from 4 m/s.
    float grip = smoothstep(r.speed / 4.0f);
    if (on_rail()) {
        r.edge = follow(r.edge, 0.12f * grip * in.steer, rate, dt);
    } else {
        float c = r.space_held ? 0.84f : 1.0f;
        r.edge = follow(r.edge, grip * in.steer * c, rate, dt);
    }
    // Runs after the edge has followed the steering, so the strong decay keeps the board nearly
    // flat during a butter.
    if (r.butter_dir != 0 || r.butter_armed != 0)
        r.edge = decay(r.edge, 27.0f, dt);
    if (!on_rail())
        butter_controls(in.keys, dt, in.steer);
}

// Soft snow, the park's slope rule, curvature and the load; returns the load target.
static float snow_and_load(float sh, float ch, float slope, float dt)
{
    RiderState& r = rider;
    float x = r.pos_x, z = r.pos_z;
    // An index outside the table falls back to the first course, which keeps the lookup in bounds.
    int32_t ci = course_index >= 0 && course_index < 3 ? course_index : 0;
    // Snow gets deeper away from the middle: the extra 0.3 begins at 28% of the course width from
    // the centre line and is complete 6 m farther out.
    float p = POWDER_BASE[ci] + 0.3f * smoothstep((std::fabs(x - course_centre_x(z)) - 0.28f * course.width) / 6.0f);
    r.powder = follow(r.powder, clamp01(p), 5.0f, dt);
    if (course_index == PARK) {
        // The speed along the slope is kept when the slope changes under the board.
        if (r.slope_factor > 0.0f)
            r.speed = r.speed * std::sqrt(r.slope_factor / slope);
        r.slope_factor = slope;
    }
    float h0 = terrain_height(x, z);
    // The heights 1.35 m ahead and behind against the height here: positive in a dip, where the
    // rider is pressed down, and negative over a crest.
    float c = terrain_height(x + 1.35f * sh, z + 1.35f * ch) + terrain_height(x - 1.35f * sh, z - 1.35f * ch) - 2.0f * h0;
    r.curvature = follow(r.curvature, clamp_abs(c, 0.07f), 12.0f, dt);
    // Absorbing the landing softens the effect of the leg spring in full for 0.22 s, then fades
    // out by 0.6 s.
    float a = r.absorb_used * (1.0f - smoothstep((r.ground_time - 0.22f) / 0.38f));
    // A curvature of 0.02 at 20 m/s adds 0.02 * 400 / 17.9 = 0.45 to the resting load of 1.
    float L = clampf(1.0f + 0.55f * r.compress * (1.0f - 0.38f * a) + r.curvature * r.speed * r.speed / 17.9f, 0.31f, 1.58f);
    r.load = follow(r.load, L, 12.0f, dt);
    return L;
}

// Pumping the transition after a landing on a park jump's landing face.
static void pump(float slope, float prev_tuck)
{
    RiderState& r = rider;
    if (r.landing_zone != ZONE_LANDING_FACE || r.pump_credit <= 0.0f)
        return;
    float d = r.pos_z - (r.kicker_z + r.knuckle_dist);
    // Past the end of the transition the credit is dropped for good, so it can't pay out later in
    // the same ride.
    if (d > 39.0f) {
        r.pump_credit = 0.0f;
        return;
    }
    // Pumping counts between 17 and 39 m past the knuckle, with 4 m ramps at both ends, and fades
    // in from 0.1 to 0.32 s after touchdown.
    float w = smoothstep((d - 17.0f) / 4.0f) * smoothstep((39.0f - d) / 4.0f) * smoothstep((r.ground_time - 0.1f) / 0.22f);
    float G = clampf(r.curvature * r.speed * r.speed / std::sqrt(slope) * 0.5486968f, 0.0f, 20.0f);
    float W = (1.0f - smoothstep(r.skid / 6.0f)) * (1.0f - 0.72f * r.powder) * (1.0f - r.brake) * w;
    r.tuck_penalty = smoothstep(0.1f * G) * W * r.tuck * r.pump_credit;
    // The drop in tuck during this step is the pump, capped by the credit left. It uses up credit
    // even where the terrain gives nothing back.
    float rel = std::fmin(std::fmax(0.0f, prev_tuck - r.tuck), r.pump_credit);
    r.pump_credit -= rel;
    if (rel > 0.0f && W > 0.0f && G > 0.0f) {
        float e = 0.26f * rel * G * W;
        r.pump_quality = clamp01(r.pump_quality + 0.44f * e);
        float before = r.speed;
        // The gain is added as energy, so it is worth less at high speed: e = 2 on flat ground
        // lifts 20 m/s to about 20.1.
        r.speed = std::sqrt(2.0f * e / slope + r.speed * r.speed);
        r.pump_gain += r.speed - before;
    }
}

// Carving, skidding and the board's yaw; returns the deep-carve engagement.
static float turn(const StepInput& in, float L, float across, float dt)
{
    RiderState& r = rider;
    float steer = in.steer;
    // Copied before the updates below, so R is the skid ratio of the step before throughout this
    // function.
    float R = r.skid_ratio, P = r.powder, B = r.brake, v = r.speed;
    float p = clampf((r.load - 1.0f) * 0.12f - 0.28f * P + 1.0f - 0.52f * B, 0.34f, 1.05f);

    // Sideways speed of the board: drift, butter angle and board yaw together give its angle to
    // the travel.
    r.skid = follow(r.skid, v * std::fabs(std::sin(r.drift + r.butter_angle + r.board_yaw)), 16.0f, dt);
    r.skid_ratio = follow(r.skid_ratio, clamp01(r.skid / std::fmax(v, 3.0f)), SKID_RATIO_RATE, dt);

    bool butter_on = r.butter_dir != 0 || r.butter_armed != 0;
    const InputMask busy = BIT_W | BIT_S | BIT_SPACE | BIT_Q | BIT_E | BIT_Z | BIT_X;
    float dstar = 0.0f;
    // A product of gates, so one closed gate stops the deep carve. They open fully at 14 m/s, a
    // load of 0.92, a lean of 0.85 into full steering and a skid ratio of 0.1 or less.
    if ((in.keys & BIT_SHIFT) && !(in.keys & busy) && !butter_on)
        dstar = smoothstep((v - 8.0f) / 6.0f) * smoothstep((r.load - 0.46f) * 2.173913f) *
                smoothstep((r.lean * steer - 0.42f) * 2.3255813f) * (1.0f - smoothstep((R - 0.1f) * 3.7037036f)) * steer;
    bool shrinking = std::fabs(dstar) < std::fabs(r.deep_carve);
    r.deep_carve = follow(r.deep_carve, dstar, shrinking ? 15.0f : DEEP_CARVE_GROW_RATE, dt);
    // Zero while the edge is still on the side opposite to the carve, so changing sides gives no
    // bonus.
    float D = std::fabs(r.deep_carve) * smoothstep(r.edge * r.deep_carve);

    float q = clamp01(1.35f * r.charge_crouch);
    float bfac = 1.0f - 0.48f * std::fabs(r.butter);
    float vfac = clampf(v / (15.8f + 3.4f * r.tuck), 0.79f, 1.51f);
    float u = r.edge * bfac * vfac;
    if (r.butter_dir != 0 && !r.butter_from_air)
        u += 0.16f * steer;
    u *= 1.0f + 0.2f * D;
    u += bfac * vfac * 0.36f * (1.0f - 0.89f * q) * (r.lean - r.edge);
    // The cap falls with speed, which bounds the sideways acceleration. With p and L at 1 and no
    // deep carve it is 24.7 / v, or about 1.24 rad/s at 20 m/s.
    u = clamp_abs(u, (1.0f + 0.16f * p * D) * (21.8f * p + 2.9f * L) / std::fmax(v, 4.0f));
    u *= (1.0f + 0.3f * (1.0f - 0.82f * q) * (r.carve_grip - 1.0f)) * (1.0f - 0.78f * smoothstep(1.1494253f * R)) *
         smoothstep(0.2857143f * v);
    // u stays the wanted rate and turn_rate lags behind it; the board yaw below uses the
    // difference to lead into the turn.
    r.turn_rate = follow(r.turn_rate, u, 8.0f + 35.0f * p, dt);

    float grip = clamp01(0.77f + 0.23f * L) * smoothstep((std::fabs(r.lean) - 0.02f) * 2.0833335f) * (1.0f - 0.68f * R);
    // Grip is lost faster than it builds, and powder slows the building further.
    r.carve_grip = follow(r.carve_grip, grip, grip > r.carve_grip ? 21.0f - 10.0f * P : 34.0f, dt);

    float m = clamp01(1.32f * std::fabs(r.edge + 0.36f * (1.0f - 0.89f * q) * (r.lean - r.edge)));
    // The side slope swings the nose downhill, while braking, carving and a charged crouch with
    // steering pull the heading back towards straight down the course.
    float fall = smoothstep(0.7407407f * v) * 9.81f * across / std::fmax(v, 6.0f);
    float straighten = smoothstep(v / 3.0f) * (smoothstep(2.0f * std::fabs(steer)) * q * (0.85f - 0.76f * m) + 1.1f * B + 0.76f * m) * r.heading;
    r.heading = clamp_abs(r.heading + dt * (fall - straighten + smoothstep(4.0f * v / 3.0f) * r.turn_rate), 1.1f);

    float s = stance_sign();
    bool pick = false;
    // Just after a landing the drift decides the braking edge. Otherwise a new side is picked when
    // brake and carve are light or S begins a steered brake; in between the old side is held, so
    // the board can't swap edges in the middle of a skid.
    if (r.ground_time < 0.32f && std::fabs(r.drift) > 0.105f)
        r.edge_side = signf(r.drift);
    else if (r.edge_side == 0.0f || (B < 0.08f && r.carve_depth < 0.12f) ||
             ((in.keys & BIT_S) && B < 0.23f && std::fabs(steer) > 0.15f))
        pick = true;
    if (pick) {
        if (std::fabs(steer) > 0.15f) r.edge_side = signf(steer);
        else if (r.edge > 0.06f) r.edge_side = 1.0f;
        else if (r.edge < -0.06f) r.edge_side = -1.0f;
        else r.edge_side = s > 0.0f ? -1.0f : 1.0f;
    }
    r.carve_depth = follow(r.carve_depth, clamp01(0.48f * B + 0.65f * R), CARVE_DEPTH_RATE, dt);

    // Drift already turned towards the braking side counts as part of the brake angle, so just the
    // remainder is added.
    float e = std::fmax(0.0f, std::fabs((1.12f + 0.16f * std::fabs(steer)) * B) - std::fmax(0.0f, r.edge_side * r.drift));
    float t = clamp_abs(0.33f * (u - r.turn_rate) + 0.049f * r.edge + e * r.edge_side, 1.27f);
    float w = (7.0f + 24.0f * p) * (0.47f + 0.53f * smoothstep(0.2857143f * v));
    // A spring with damping ratio 0.875, slightly under critical, so the board may overshoot a
    // little. The velocity is updated before the angle, which keeps the step steadier.
    r.board_yaw_vel += ((t - r.board_yaw_prev) * w * w - 1.75f * w * r.board_yaw_vel) * dt;
    r.board_yaw = clamp_abs(r.board_yaw_prev + r.board_yaw_vel * dt, 1.31f);
    r.board_yaw_prev = r.board_yaw;
    return D;
}

static void speed(float along, float slope, float L, float D, float dt)
{
    RiderState& r = rider;
    float v = r.speed, T = r.tuck, B = r.brake, P = r.powder, R = r.skid_ratio;
    float k = (course_index == PARK ? 0.0042f - 0.0003f * T : 0.005f - 0.0021f * T) * std::sqrt(slope);
    float c = 0.0f;
    bool inrun = on_inrun();
    if (inrun) {
        c = smoothstep(r.charge) * (1.0f - B);
        // Full tuck and full charge without brake give 1 - 0.93 * 0.29 = 0.73, so 27% less drag.
        k *= 1.0f + (0.07f * T - 1.0f) * 0.29f * c; // a charged tuck cuts the drag of the in-run
    }
    // Horizontal share of gravity along the slope; a downhill grade of 0.5 gives 9.81 * 0.5 / 1.25
    // = 3.9 m/s².
    float g = 9.81f * along / slope;
    float friction = (0.055f * std::fabs(r.butter_spin_rate) + (0.14f + 0.09f * P) * r.skid) *
                         (1.0f - 0.78f * std::fabs(r.butter) * (1.0f - 0.55f * P)) +
                     (0.19f + 0.49f * P) * L +
                     clamp01(1.1764705f * std::fabs(r.turn_rate)) * std::fabs(r.lean) * c * L * (0.48f + 1.57f * smoothstep(r.skid / 4.0f));
    // The push brings the pull up to 1.5 m/s² at a standstill and fades out by 2.5 m/s, so an
    // unbraked rider does not get stuck on the flat.
    float a = g
              - 6.7f * B * (1.0f - smoothstep(v / 4.0f))
              - (0.67f + 0.33f * L) * (0.64f + 0.36f * smoothstep(r.carve_depth)) * (1.0f + 0.17f * P) * B * (1.45f + 9.4f * R)
              - (0.23f + 0.95f * P + 0.017f * v) * D
              - friction
              + (1.0f - smoothstep(0.4f * v)) * (1.0f - B) * std::fmax(0.0f, 1.5f - g) // push on the flat
              - 0.031f * v * P - 0.039f * v * std::fabs(r.lean)
              - k * v * v
              - clamp01(r.load) * (0.28f + 0.24f * P) * std::fabs(std::sin(r.drift)) * v;
    // The lower bound of zero keeps braking from sending the rider backwards.
    v = clampf(v + a * dt, 0.0f, 32.0f);
    if (inrun) {
        float f = std::sqrt(std::fmax(1.0f, r.slope_factor));
        v = std::fmin(v, 23.11f / f); // 23.11 m/s along the slope at most
        r.inrun_speed = std::fmax(r.inrun_speed, f * v);
    }
    r.speed = v;
}

void ride_snow(const StepInput& in, float dt)
{
    RiderState& r = rider;
    float sh = std::sin(r.heading), ch = std::cos(r.heading);
    Grades g = ground_grades(r.pos_x, r.pos_z);
    // The grades are turned into the frame of the travel: along is positive downhill, and across
    // is the fall to the side.
    float along = clampf(g.gz * ch + g.gx * sh, -0.69f, 0.82f);
    float across = clampf(g.gx * ch - g.gz * sh, -0.48f, 0.48f);
    // Squared ratio of the length along the slope to the horizontal length; the passes below use
    // it to convert speed and energy.
    float slope = 1.0f + along * along;
    float L = snow_and_load(sh, ch, slope, dt);
    pump(slope, in.prev_tuck);
    // Taken before turn changes the heading, because track_setup needs the old value to see how
    // far this step carved.
    float heading_before = r.heading;
    float D = turn(in, L, across, dt);
    speed(along, slope, L, D, dt);
    track_setup(dt, heading_before);
}
