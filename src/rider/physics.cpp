// The physics step: the order of one 1/120 s step, the body channels every state runs,
// the motion and contact with the world, the boundary and obstacle checks and the finish.
#include "rider/sim.h"

// Rates of channels that only shape the look of the body and the camera.
static constexpr float EDGE_CASCADE_RATE = 10.0f;  // each of edge_s1..3
static constexpr float LIP_ANTICIPATION_RATE = 9.0f;
static constexpr float LIP_ANTICIPATION_AIR_DECAY = 4.0f;
static constexpr float BOB_RATE = 6.0f;
static constexpr float SPIN_BLUR_RATE = 14.0f;
static constexpr float HEADING_SMOOTH_RATE = 5.0f;
static constexpr float POP_FLEX_KICKER_Z = 44.0f; // the practice kicker's lip
static constexpr float OBJECT_BAND = MAX_HIT_RADIUS + 0.5f; // beyond every hit radius, with room for rounding
static constexpr float ABSORB_RATE = 7.0f;
static constexpr float ABSORB_RELEASE_RATE = 5.0f;
static constexpr float ABSORB_POSE_RATE = 10.0f;
static constexpr float LIP_ABSORB_RATE = 12.0f;
static constexpr float LIP_ABSORB2_RATE = 6.0f;
static constexpr float CARVE_LOAD_RATE = 8.0f;
static constexpr float RAIL_NEAR_RANGE = 12.0f; // metres ahead in which a rail draws the body
static constexpr float RAIL_NEAR_RATE = 6.0f;
static constexpr float RAIL_NEAR2_RATE = 4.0f;

// Closeness 0..1 of the rail ahead in the rider's line.
static float rail_closeness()
{
    const RiderState& r = rider;
    if (on_rail())
        return 1.0f;
    float best = 0.0f;
    for (int32_t i = 0; i < rail_count; i++) {
        float d = rails[i].z - r.pos_z;
        if (d >= 0.0f && d < RAIL_NEAR_RANGE && std::fabs(rails[i].x - r.pos_x) < 1.5f)
            best = std::fmax(best, 1.0f - d / RAIL_NEAR_RANGE);
    }
    return best;
}

Grades ground_grades(float x, float z)
{
    Grades g;
    g.gz = (terrain_height(x, z - 0.6f) - terrain_height(x, z + 0.6f)) * 0.8333333f;
    g.gx = (terrain_height(x - 0.6f, z) - terrain_height(x + 0.6f, z)) * 0.8333333f;
    return g;
}

// Leg spring: a landing compresses it, the absorb softens and slows it.
void crouch_spring(float dt)
{
    RiderState& r = rider;
    float P = r.powder;
    float a = r.absorb_used * (1.0f - smoothstep((r.ground_time - 0.22f) / 0.38f));
    float target = (0.93f + 0.21f * a) * r.compress;
    float acc = (203.0f - 67.0f * P) * (1.0f - 0.39f * a) * (target - r.crouch) +
                (18.5f + 2.6f * P + 1.6f * r.land_squash) * (0.15f * a - 1.0f) * r.crouch_vel;
    r.crouch_vel += acc * dt;
    r.crouch = clampf(r.crouch + r.crouch_vel * dt, -0.15f, 1.14f);
}

// Channels of the body that run in every state, before anything moves.
static void body_channels(InputMask keys, float dt, float s)
{
    RiderState& r = rider;
    bool air = airborne();
    bool snow = !air && !on_rail() && r.wipeout_timer <= 0.0f;
    if (!air) {
        r.stance_target = follow(r.stance_target, s * std::cos(r.butter_angle), 12.0f, dt);
        r.land_tilt = follow(r.land_tilt, 0.0f, 7.0f, dt);
    } else {
        float w = smoothstep(2.173913f * (0.62f - r.time_to_land)) * smoothstep(4.7619047f * r.air_time);
        float turn = r.spin_angle + r.align + clamp_abs(0.13f * r.spin_rate, 0.76f);
        r.stance_target = follow(r.stance_target, s * (1.0f + (std::cos(turn) - 1.0f) * w), 12.0f, dt);
        r.land_tilt = follow(r.land_tilt, w, 15.0f, dt);
    }
    r.stance_blend = follow(r.stance_blend, r.stance_target, 2.4f, dt);
    r.land_squash = decay(r.land_squash, 5.3f, dt);

    crouch_spring(dt);

    // Pop spring of the legs, only on the practice kicker's landing.
    float t = 0.0f;
    if (snow && r.kicker_z == POP_FLEX_KICKER_Z && r.jump_practice)
        t = (0.35f + 0.82f * r.land_severity) * (1.0f - 0.31f * r.land_squash) * clamp01(r.crouch);
    r.pop_flex_vel += (314.0f * (t - r.pop_flex) - (27.0f + 6.0f * r.land_squash) * r.pop_flex_vel) * dt;
    r.pop_flex += r.pop_flex_vel * dt;

    r.land_shock = decay(r.land_shock, 6.0f, dt);
    r.pump_quality = decay(r.pump_quality, 6.0f, dt);
    r.landing_wobble = decay(r.landing_wobble, 6.0f, dt);

    r.edge_s1 = follow(r.edge_s1, r.edge, EDGE_CASCADE_RATE, dt);
    r.edge_s2 = follow(r.edge_s2, r.edge_s1, EDGE_CASCADE_RATE, dt);
    r.edge_s3 = follow(r.edge_s3, r.edge_s2, EDGE_CASCADE_RATE, dt);
    r.grab_smooth = follow(r.grab_smooth, r.grab, 17.0f, dt);
    float v = r.speed;
    float e = (0.55f + 0.45f * smoothstep((v - 3.0f) / 10.0f)) * r.edge;
    float lean = e + ((0.36f + 0.32f * smoothstep(v / 4.0f)) * r.edge_side - e) * r.carve_depth;
    r.lean = follow(r.lean, lean, 18.0f, dt);
    if (!air)
        r.lip_anticipation = follow(r.lip_anticipation,
                                    smoothstep(v / 5.0f) * clamp01(1.0f - 0.15625f * r.next_jump),
                                    LIP_ANTICIPATION_RATE, dt);
    else
        r.lip_anticipation = decay(r.lip_anticipation, LIP_ANTICIPATION_AIR_DECAY, dt);
    r.charge_crouch = follow(r.charge_crouch, clamp01(0.68f * r.charge + 0.39f * r.lip_anticipation), 17.0f, dt);
    r.crouch_smooth = follow(r.crouch_smooth, r.crouch, 11.0f, dt);
    // F sinks the legs to soak up a lip; the air fades it (air.cpp).
    if (!air) {
        bool f = (keys & BIT_F) != 0;
        r.absorb = follow(r.absorb, f ? 1.0f : 0.0f, f ? ABSORB_RATE : ABSORB_RELEASE_RATE, dt);
    }
    r.absorb_pose = follow(r.absorb_pose, std::fmax(r.absorb, r.land_absorb), ABSORB_POSE_RATE, dt);
    r.lip_absorb = follow(r.lip_absorb, r.absorb * r.lip_anticipation, LIP_ABSORB_RATE, dt);
    r.lip_absorb2 = follow(r.lip_absorb2, r.lip_absorb, LIP_ABSORB2_RATE, dt);
    r.carve_load = follow(r.carve_load, snow ? clamp01(std::fabs(r.lean) * r.load) : 0.0f, CARVE_LOAD_RATE, dt);
    r.rail_near = follow(r.rail_near, rail_closeness(), RAIL_NEAR_RATE, dt);
    r.rail_near2 = follow(r.rail_near2, r.rail_near, RAIL_NEAR2_RATE, dt);
    // The bob breathes a little with the skid of the board under the body.
    r.bob = follow(r.bob, 0.018f * r.crouch + 0.004f * std::fabs(r.drift), BOB_RATE, dt);
}

static void timers(float dt)
{
    RiderState& r = rider;
    r.crash_grace -= dt;
    r.combo_timer -= dt;
    r.run_time += dt;
    r.label_timer -= dt;
    r.pop_timer -= dt;
    float a = r.absorb_used * (1.0f - smoothstep((r.ground_time - 0.22f) / 0.38f));
    r.compress = std::fmax(0.0f, r.compress + (1.11f * a - 2.85f) * dt);
}

// Moves the rider and tests the lips of the jumps crossed on snow.
static void motion_and_contact(const StepInput& in, float dt)
{
    RiderState& r = rider;
    float sh = std::sin(r.heading), ch = std::cos(r.heading);
    float old_z = r.pos_z;
    if (on_rail()) {
        rail_motion(in, dt);
        return;
    }
    if (!airborne()) {
        r.pos_x += sh * r.speed * dt;
        r.pos_z += ch * r.speed * dt;
        r.pos_y = terrain_height(r.pos_x, r.pos_z);
        for (int32_t i = 0; i < jump_count; i++) {
            const Jump& j = jumps[i];
            if (old_z < j.z && j.z <= r.pos_z && std::fabs(r.pos_x - j.x) < j.half_width - 0.45f) {
                lip_takeoff(j, old_z, r.pos_z - old_z, dt);
                break;
            }
        }
        return;
    }
    r.pos_x += sh * r.speed * dt;
    r.pos_z += ch * r.speed * dt;
    r.pos_y += (r.vel_y - 4.905f * dt) * dt;
    r.vel_y -= 9.81f * dt;
    r.speed = r.speed / (1.0f + 0.0035f * r.speed * dt);
    touch_down(dt);
}

static void boundary_and_objects()
{
    RiderState& r = rider;
    if (r.crash_grace > 0.0f || r.wipeout_timer > 0.0f)
        return;
    if (std::fabs(r.pos_x - course_centre_x(r.pos_z)) > course.width + 1.0f) {
        wipe_out();
        return;
    }
    // The build sorts objects far first (largest z first): search the band around z.
    int32_t lo = 0, hi = object_count;
    while (lo < hi) {
        int32_t mid = (lo + hi) / 2;
        if (objects[mid].z >= r.pos_z + OBJECT_BAND) lo = mid + 1;
        else hi = mid;
    }
    for (int32_t i = lo; i < object_count && objects[i].z > r.pos_z - OBJECT_BAND; i++) {
        const SceneObject& o = objects[i];
        if (o.hit_radius == 0.0f || std::fabs(r.pos_z - o.z) >= o.hit_radius)
            continue;
        if (std::fabs(r.pos_x - o.x) < o.hit_radius && r.pos_y < o.ground_y + 0.8f * o.height) {
            wipe_out();
            return;
        }
    }
}

static void top_speed_and_finish()
{
    RiderState& r = rider;
    float v = r.speed;
    if (r.jump_practice && !airborne())
        v = r.speed * std::sqrt(std::fmax(1.0f, r.slope_factor));
    r.top_speed = std::fmax(r.top_speed, v);
    if (r.pos_z >= static_cast<float>(course.length) && !airborne())
        r.finished = 1;
}

void physics_step(InputMask keys, float dt)
{
    RiderState& r = rider;
    StepInput in;
    in.keys = keys;
    float right = (keys & BIT_RIGHT) ? 1.0f : 0.0f, left = (keys & BIT_LEFT) ? 1.0f : 0.0f;
    in.steer = clampf(right - left, -1.0f, 1.0f);
    in.pitch = ((keys & BIT_DOWN) ? 1.0f : 0.0f) - ((keys & BIT_UP) ? 1.0f : 0.0f);

    r.ground_time += dt;
    body_channels(keys, dt, stance_sign());
    if (!airborne() && !on_rail() && r.wipeout_timer <= 0.0f)
        ride_drift(dt);
    timers(dt);
    if (r.wipeout_timer > 0.0f) {
        wipeout_motion(dt);
        return;
    }
    // Brake and tuck move together: the audio reads them as one pair.
    in.prev_tuck = r.tuck;
    float bt[2] = {(keys & BIT_S) ? 1.0f : 0.0f, (keys & BIT_W) ? 1.0f : 0.0f};
    r.brake = follow(r.brake, bt[0], 9.0f, dt);
    r.tuck = follow(r.tuck, bt[1], 6.0f, dt);

    float old_z = r.pos_z;
    if (!airborne()) {
        pop_controls(in, dt);
        if (!airborne()) {
            ride_inputs(in, dt);
            ride_edge(in, dt);
            if (on_rail())
                rail_controls(in, dt);
            else
                ride_snow(in, dt);
        }
    } else {
        air_controls(in, dt);
    }
    motion_and_contact(in, dt);
    if (!r.from_rail)
        rail_entry(old_z);
    boundary_and_objects();
    r.spin_blur = follow(r.spin_blur, clamp_abs(0.14f * r.spin_rate, 1.0f), SPIN_BLUR_RATE, dt);
    r.heading_smooth = follow(r.heading_smooth, r.heading, HEADING_SMOOTH_RATE, dt);
    top_speed_and_finish();
}
