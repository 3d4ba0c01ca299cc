// Wipeouts: the crash itself (what it clears and how the body will tumble) and the
// tumble, slide and getting up over the 1.36 s that follow.
#include "body/body.h"
#include "rider/sim.h"

// Turns a crash into a short tumble and sets the rider going again on the snow. wipe_out runs at
// the crash: it reads the flight and board state to fix the tumble's angle, rate, direction, slide
// and severity, and only then clears that state and starts the timers. wipeout_motion advances the
// fall by one time step per call, fading it into a slow, straight run. Both work on the shared
// rider, and the motion relies on the tumble values the crash left there.
static constexpr float WIPEOUT_TIME = 1.36f;
// Set together with the 1.36 s wipeout timer, so it leaves 1.24 s of grace after the rider is up.
static constexpr float CRASH_GRACE = 2.6f; // no boundary or obstacle checks meanwhile
static constexpr float GET_UP_SPEED = 2.4f;
static constexpr float WIPEOUT_LABEL_TIME = 1.32f;

void wipe_out()
{
    RiderState& r = rider;
    snapshot_pose(r);
    r.poke_active = 0;
    r.poke = 0.0f;
    // Asked before vertical speed and air time are zeroed further down.
    bool in_air = airborne();
    float poke_yaw = (r.takeoff_right_lead ? 1.34f : -1.34f) * r.poke;
    r.tumble_angle = poke_yaw + r.spin_angle + r.shifty + r.air_yaw + r.align + r.board_yaw + r.drift;
    r.tumble_rate = clamp_abs(0.34f * r.spin_rate + r.turn_rate, 4.1f);
    float s = std::sin(r.tumble_angle);
    if ((r.facing != 0) != goofy)
        s = -s; // riding switch mirrors the fall
    // Within about 7 degrees of straight (sine up to 0.12) the board favours no side, so spin and
    // lean decide, and a tie falls forward. Beyond that the sign of s decides: 0.5 falls backward,
    // -0.5 forward.
    bool forward = std::fabs(s) <= 0.12f ? 0.16f * r.spin_rate + r.lean >= 0.0f : s <= 0.0f;
    r.tumble_dir = forward ? 1.0f : -1.0f;
    // Taken from the full speed, before the cut to 46 %: heading 0.5 at speed 20 gives 9.6, held
    // to 5.
    r.tumble_slide = clamp_abs(std::sin(r.heading) * r.speed, 5.0f);
    // Runs from 0.25 to 1. A board square across on the ground with no tumble rate gives 0.38 +
    // 0.25 = 0.63; impact counts only for a crash in the air.
    r.tumble_severity = clamp01(0.38f * std::fabs(s) + (in_air ? 0.035f * r.impact : 0.0f) + 0.062f * std::fabs(r.tumble_rate) + 0.25f);

    r.wipeouts += 1;
    r.wipeout_timer = WIPEOUT_TIME;
    r.crash_grace = CRASH_GRACE;
    r.rail_index = -1;
    r.label_kind = TRICK_WIPEOUT;
    r.label_grab = 0;
    r.label_timer = WIPEOUT_LABEL_TIME;
    r.combo_count = 0;
    r.combo_timer = 0.0f;
    r.last_points = 0;
    r.charge = 0.0f;
    r.pop_timer = 0.0f;
    r.space_held = 0;

    // Everything of the air.
    r.vel_y = 0.0f;
    r.spin_angle = r.spin_rate = r.flip_angle = 0.0f;
    r.grab = r.grab_time = r.grab_reach = r.tweak_time = r.no_grab_time = 0.0f;
    r.grab_id = r.air_grab = r.held_grab = r.first_grab = r.earlier_grab = r.tweak_grab = 0;
    r.grab_hold = r.grab_blend = r.grab_target = r.grab_strength = r.grab_pose = r.grab_twist = 0.0f;
    r.flight_time = r.time_to_land = 0.0f;
    r.rot2_angle = r.rot_start = r.rot_period = r.rot_progress = r.rot_spin_dir = 0.0f;
    r.rot_active = r.rot_offaxis = r.rot_ready = 0;
    r.air_flip = 0;
    r.flips = 0;
    r.spin_dir = r.flip_dir = 0;
    r.spin_wind = r.flip_wind = r.peak_spin_rate = r.spin_time = r.spin_damp = 0.0f;
    r.spin_flip_mix = r.spin_commit = r.flip_settle = 0.0f;
    r.align = r.align_vel = 0.0f;
    r.air_pitch = r.air_yaw = 0.0f;
    r.shifty = r.shifty_vel = r.shifty_hold = 0.0f;
    r.shifty_side = r.shifty_count = 0;
    r.air_press = r.air_press_side = 0.0f;
    r.land_absorb = r.absorb_used = 0.0f;
    r.poke_vel = 0.0f;
    r.jump_takeoff = 0;
    r.from_rail = 0;
    r.kicker_z = 0.0f;
    r.twist = r.prewind = 0.0f;
    r.rodeo_bias = r.down_hold = 0.0f;
    r.foot_tilt = r.foot_roll = r.foot_clearance = 0.0f;
    r.spot_landing = 0.0f;
    // The butter, the rail, the pump and the set-up.
    r.butter = r.butter_lean = r.butter_angle = r.butter_spin_rate = r.butter_progress = r.butter_turn = 0.0f;
    r.butter_dir = r.butter_side = r.butter_armed = 0;
    r.butter_active = r.butter_from_air = 0;
    r.rail_dist = r.press = r.slide = r.slide_time = r.press_time = r.rail_lean = r.rail_offset = 0.0f;
    r.rail_trick = RAIL_FIFTY_FIFTY;
    r.pump_credit = r.pump_gain = r.tuck_penalty = 0.0f;
    r.landing_zone = ZONE_NONE;
    r.face_streak = 0;
    r.setup_side = 0;
    r.setup_turn = r.setup_time = r.setup_edge = 0.0f;
    r.deep_carve = 0.0f;
    r.landing_spin = 0.0f;
    r.slope_factor = 0.0f;

    r.ground_time = 2.0f;
    r.air_time = 0.0f;
    // A crash in mid-air continues on the snow directly below, since wipeout_motion follows the
    // terrain and has no fall of its own.
    r.pos_y = terrain_height(r.pos_x, r.pos_z);
    r.speed *= 0.46f;
    sim_event = EVENT_WIPEOUT;
}

void wipeout_motion(float dt)
{
    RiderState& r = rider;
    r.wipeout_timer -= dt;
    float t = r.wipeout_timer;
    // The severity range of 0.25 to 1 puts this rate between about 2.01 and 2.35, so a harder
    // crash sheds speed sooner.
    r.speed = decay(r.speed, 1.9f + 0.45f * r.tumble_severity, dt);
    r.tumble_slide = decay(r.tumble_slide, 3.1f, dt);
    r.pos_x += r.tumble_slide * dt;
    r.pos_z += std::cos(r.heading) * r.speed * dt;
    r.pos_y = terrain_height(r.pos_x, r.pos_z);

    r.tumble_angle += r.tumble_rate * dt;
    // Past half a turn the angle is taken the other way round, 3.5 becoming -2.78, so the fade has
    // less to unwind.
    if (r.tumble_angle > PI_F) r.tumble_angle -= 2.0f * PI_F;
    if (r.tumble_angle < -PI_F) r.tumble_angle += 2.0f * PI_F;
    r.tumble_rate = decay(r.tumble_rate, 6.4f, dt);

    // Heading, edge and tumble fade out over the last 0.78 s.
    float before = smoothstep(1.2820513f * (t + dt));
    // The fade has already reached zero here, and dividing by it would blow up.
    if (before < 1e-6f) {
        r.heading = r.edge = r.tumble_angle = 0.0f;
    } else {
        // Scaling by the ratio of the curve now to the curve one step ago makes the product of all
        // steps follow the curve itself, whatever the frame rate. From 0.39 s to 0.195 s left it
        // falls from 0.5 to 0.156, so k is 0.3125.
        float k = smoothstep(1.2820513f * t) / before;
        r.heading *= k;
        r.edge *= k;
        r.tumble_angle *= k;
    }
    // Over the last 0.28 s the speed is drawn up to GET_UP_SPEED, reaching it at zero; a rider who
    // is already faster is left alone.
    r.speed += (1.0f - smoothstep(3.5714285f * t)) * (std::fmax(r.speed, GET_UP_SPEED) - r.speed);

    if (t <= 0.0f) {
        r.heading = r.edge = 0.0f;
        r.wipeout_timer = 0.0f;
        float c = course_centre_x(r.pos_z);
        float w = course.width - 0.6f;
        r.pos_x = clampf(r.pos_x, c - w, c + w); // get up back on the course
        r.pos_y = terrain_height(r.pos_x, r.pos_z);
    }
}
