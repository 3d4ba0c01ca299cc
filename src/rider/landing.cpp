// The landing: judging a touch-down on snow or on a rail (wipe out or ride away, clean
// or not, the landing zone of a park jump), its points, and the speed and drift it leaves.
#include "body/body.h"
#include "rider/sim.h"
#include "rider/tricks.h"

// Landing limits per mountain.
struct LandingLimits {
    float sideways; // G: sideways speed into the landing, m/s
    float impact;   // speed into the surface, m/s
    float clean_impact; // F
    float severity_offset; // E
};
static constexpr LandingLimits LANDING_LIMITS[3] = {
    {17.9f, 17.8f, 15.0f, 0.9f}, // GHOST RIDGE
    {18.8f, 18.7f, 15.9f, 1.8f}, // TIMBER PASS
    {17.0f, 16.9f, 14.1f, 0.0f}, // CROWN PARK
};
static_assert(sizeof(LANDING_LIMITS) / sizeof(LANDING_LIMITS[0]) == MOUNTAIN_COUNT);

static constexpr float SNAPSHOT_AIR = 0.6f; // longer practice airs keep the landing pose

static void clear_butter()
{
    RiderState& r = rider;
    r.butter_armed = 0;
    r.butter_from_air = 0;
    r.butter_active = 0;
    r.butter_side = 0;
    r.butter_dir = 0;
    r.butter_turn = 0.0f;
    r.butter = 0.0f;
    r.butter_lean = 0.0f;
    r.butter_progress = 0.0f;
}

// Landing zone of an air from a park jump's lip; may end the clean and the face streak.
static void judge_zone(float slope_along)
{
    RiderState& r = rider;
    float d = r.pos_z - r.kicker_z;
    r.land_dist = d;
    float K = r.knuckle_dist;
    if (d < K - 1.0f) r.landing_zone = ZONE_ON_DECK;
    else if (d < K + 6.0f) r.landing_zone = ZONE_KNUCKLE;
    else if (d < K + 30.0f && slope_along < -0.46f) r.landing_zone = ZONE_LANDING_FACE;
    else r.landing_zone = ZONE_DEEP;
    if (r.landing_zone != ZONE_LANDING_FACE) {
        r.clean = 0;
        r.face_streak = 0;
        return;
    }
    if (std::fabs(r.kicker_z - r.streak_lip - static_cast<float>(course.jump_spacing)) < 0.1f) {
        r.face_streak += 1;
        r.combo_timer = std::fmax(r.combo_timer, 0.01f); // the streak keeps the combo alive
    } else {
        r.face_streak = 1;
    }
    r.streak_lip = r.kicker_z;
}

void land(const Rail* rail)
{
    RiderState& r = rider;
    int32_t ci = course_index >= 0 && course_index < 3 ? course_index : 0;
    const LandingLimits& lim = LANDING_LIMITS[ci];
    bool was_from_rail = r.from_rail != 0;
    if (r.jump_practice && r.air_time > SNAPSHOT_AIR && rail == nullptr)
        snapshot_pose(r);

    // 1. What the air was.
    r.next_jump = nearest_jump_ahead(r.pos_x, r.pos_z);
    r.from_rail = 0;
    r.press = 0.0f;
    float n = round_away(r.spin_angle / PI_F);
    r.best_air = std::fmax(r.best_air, r.air_time);
    r.last_air = r.air_time;
    r.last_grab_time = r.grab_time;
    r.landing_speed = r.speed;

    // 2. How far the board is from the nearest 180.
    float poke_yaw = (r.takeoff_right_lead ? 1.34f : -1.34f) * r.poke;
    float e = poke_yaw - PI_F * n + (r.board_yaw + r.air_yaw + r.align + r.spin_angle + r.shifty);
    float m = std::fabs(e);

    // 3. The surface and the speed into it.
    float v = r.speed;
    float sh = std::sin(r.heading), ch = std::cos(r.heading);
    float rise, cross;
    if (rail != nullptr) {
        rise = (rail->y_end - rail->y_start) / rail->length;
        cross = 0.0f;
    } else {
        float x = r.pos_x, z = r.pos_z;
        if (r.foot_clearance > 0.0f) {
            float yaw = r.heading + r.foot_tilt;
            x += 0.5f * r.foot_roll * std::sin(yaw);
            z += 0.5f * r.foot_roll * std::cos(yaw);
        }
        cross = terrain_height(x + 0.5f, z) - terrain_height(x - 0.5f, z);
        rise = terrain_height(x, z + 0.5f) - terrain_height(x, z - 0.5f);
    }
    float nhat = 1.0f / std::sqrt(1.0f + rise * rise + cross * cross);
    r.impact = std::fmax(0.0f, (v * sh * cross + v * ch * rise - r.vel_y) * nhat);

    // 4, 5. Wobble and sideways speed; a bad landing is a wipeout.
    float H = clamp01(std::fabs(r.spin_rate) / 3.0f + 0.15f) * r.spin_wobble;
    float I = std::fabs(std::sin(e)) * v;
    if (std::fabs(r.spin_rate) * 0.035f + 0.2f * std::fabs(H) + m > 1.2f || I > lim.sideways || r.rot_active ||
        r.impact > lim.impact) {
        // On snow from here, so the heading takes its range on snow, as a ride-away does below:
        // a slow take-off across a kicker can leave the air far beyond it.
        r.heading = clamp_abs(r.heading, 1.0f);
        wipe_out();
        return;
    }

    // 6. Ride away.
    r.label_halfturns = static_cast<int32_t>(n);
    r.landing_error = r.landing_error2 = e;
    clear_setup();
    r.grab_smooth = 0.0f;
    r.land_shifty = r.shifty;
    r.land_shifty_vel = r.shifty_vel;
    r.land_spin_rate = r.spin_rate;
    r.land_air_yaw = r.air_yaw;
    r.shifty_vel = 0.0f;
    r.pitch_in = r.steer_in = r.air_pitch = r.air_yaw = 0.0f;

    // 7. Spin carried into the ride.
    if (rail == nullptr) {
        float poke_spin = (r.takeoff_right_lead ? 1.34f : -1.34f) * r.poke_vel;
        r.landing_spin = (poke_spin + r.spin_rate + (r.jump_practice ? r.align_vel : 0.0f)) * (0.33f + 0.19f * r.powder);
    } else {
        r.landing_spin = 0.0f;
        r.shifty_count = 0;
    }

    // 8, 9. Shifty credit and the clean landing.
    bool clean = m < 0.17f && std::fabs(H) < 0.11f && r.air_time > 0.66f && r.no_grab_time > 0.115f && std::fabs(r.spin_rate) < 2.1f;
    if (std::fabs(r.shifty) > 0.22f)
        r.shifty_count = 0;
    if (m > 0.3f) {
        r.shifty_count = 0;
        clean = false;
    }
    if (r.impact > lim.clean_impact || I > 5.2f)
        clean = false;
    r.clean = clean ? 1 : 0;

    // 10. Severity.
    r.land_squash = clamp01(I / 9.0f);
    r.land_severity = r.land_shock = clampf(((1.0f + 0.7f * std::fabs(r.foot_tilt * r.foot_roll)) * r.impact + 0.31f * I) /
                                                (10.6f + 2.6f * r.powder + lim.severity_offset),
                                            0.05f, 1.0f);
    r.ground_time = 0.0f;

    // 11. Absorb and a butter set in the air.
    if (rail == nullptr) {
        r.absorb_used = (1.0f - 0.32f * std::fabs(r.foot_roll)) * r.land_absorb * (1.0f - 0.65f * r.land_squash);
        if (r.butter_armed != 0 && std::fabs(r.air_press) > 0.42f && r.impact < 10.8f && v > 4.0f && I < 7.0f) {
            r.butter_from_air = 1;
            r.butter_side = sign_int(r.air_press);
            r.butter_active = 1;
            r.butter = (r.facing != 0) == goofy ? 0.66f * r.air_press : -0.66f * r.air_press;
            r.butter_lean = 0.12f * r.air_press;
            r.butter_turn = clamp_abs((0.5f * e + 0.14f * r.spin_rate) * static_cast<float>(r.butter_armed), 0.7f);
        } else {
            clear_butter();
        }
    } else {
        clear_butter();
        r.absorb_used = 0.0f;
    }

    // 12.
    r.air_press = 0.0f;
    r.pump_credit = r.kicker_z > 0.0f && r.jump_takeoff && rail == nullptr ? 1.0f : 0.0f;

    // 13. The speed into the surface is lost; the yaw left over becomes drift.
    float a = v * ch - nhat * r.impact * rise;
    float b = v * sh - nhat * r.impact * cross;
    r.speed = clampf(std::sqrt(a * a + b * b), 0.0f, 32.0f);
    float old_heading = r.heading;
    r.heading = clamp_abs(r.heading + clamp_abs((b * ch - a * sh) / std::fmax(v, 3.0f), 0.44f), 1.0f);
    r.drift = clamp_abs(e + old_heading - r.heading, 1.15f);
    if (rail == nullptr) {
        if (std::fabs(r.drift) > 0.14f)
            r.edge_side = signf(r.drift);
        if (course_index == PARK)
            r.slope_factor = 1.0f + sq(ch * rise + sh * cross);
    }
    r.board_yaw = 0.0f;
    r.board_yaw_prev = 0.0f;
    r.skid = I;

    // 14-16.
    if (r.kicker_z > 0.0f && r.jump_takeoff)
        judge_zone(rise);
    // The pose confirms the rotations: a cork whose head never went under the board is not
    // a flip, but a fast spin can take the head under more often than rotations were done.
    if (r.jump_practice && r.flips > 0)
        r.flips = r.inverted_count < r.flips ? r.inverted_count : r.flips;
    if (static_cast<int32_t>(n) % 2 != 0)
        r.facing = r.facing ? 0 : 1;

    // 17. Points.
    if (r.air_time > 0.24f)
        award_landing(static_cast<int32_t>(n), m);
    r.crouch_vel += (15.0f - 3.0f * r.powder) * (1.0f - 0.32f * r.land_squash) * (1.0f - 0.14f * r.absorb_used) * r.land_severity;

    // 18. A practice kicker's landing soaks up speed with the impact.
    float v2 = r.speed * r.speed;
    if (r.jump_practice && r.kicker_z > 0.0f && !was_from_rail) {
        float loss = (0.29f + 0.18f * std::fabs(r.foot_roll) + 0.31f * r.powder) * (1.0f - 0.68f * r.absorb_used) *
                     sq(std::fmax(0.0f, r.impact - 2.0f)) * nhat * nhat;
        v2 = std::fmax(0.8f * v2, v2 - loss);
    }
    float v1 = std::sqrt(v2);

    // 19. The air is over.
    r.poke = r.poke_vel = 0.0f;
    r.poke_active = 0;
    r.grab = r.grab_time = 0.0f;
    r.air_flip = 0;
    r.air_grab = 0;
    r.twist = r.shifty = 0.0f;
    r.flips = 0;
    r.grab_id = 0;
    r.grab_reach = 0.0f;
    r.rot2_angle = 0.0f;
    r.compress = clamp01(1.25f * r.land_severity + 0.13f);
    r.air_time = r.spin_angle = r.spin_rate = r.flip_angle = 0.0f;
    float se = std::sin(e);
    float keep = std::fmax(0.61f, std::fmin(1.0f, 1.0f - 0.1f * std::fabs(r.landing_wobble) - 0.014f * std::fmax(0.0f, r.impact - 11.0f) -
                                                      0.12f * std::fabs(r.foot_tilt * r.foot_roll) * r.land_severity));
    r.speed = keep * std::fmax(0.0f, v1 - std::fmin(0.182f * v1 * se * se, (0.206f + 0.09f * r.powder) * r.impact));
    sim_event = EVENT_LANDING;
}
