// The pop: SPACE and its charge, the pop timer and its firing, the set-up carve before a
// jump, and the take-off impulses of rolling over a small jump's or a big park jump's lip.
#include "rider/sim.h"
#include "world/course.h"

static constexpr float POP_DELAY = 0.13f;      // release to pop away from a lip
static constexpr float POP_LIP_WAIT = 0.9f;    // a pop released near a park lip waits this long
static constexpr float CHARGE_RATE = 1.65f;
static constexpr float CHARGE_RATE_INRUN = 3.5f;
static constexpr float LANDING_HOLD = 0.1f;    // SPACE held through a landing cancels within this
static constexpr float BIG_JUMP_APPROACH = 16.0f; // park jumps with a longer ramp are big
static constexpr float JUMP_NEAR = 17.0f;      // a pop counts as at a jump within this

float pop_reach()
{
    const RiderState& r = rider;
    if (on_inrun())
        return clampf(0.78f * r.speed * std::cos(r.heading), 8.5f, 17.85f);
    return 8.5f;
}

void clear_setup()
{
    rider.setup_side = 0;
    rider.setup_turn = 0.0f;
    rider.setup_time = 0.0f;
    rider.setup_edge = 0.0f;
}

void track_setup(float dt, float heading_before)
{
    RiderState& r = rider;
    int side = r.edge > 0.18f ? 1 : (r.edge < -0.18f ? -1 : 0);
    if (side != 0 && side != r.setup_side) {
        r.setup_side = side;
        r.setup_turn = 0.0f;
        r.setup_time = 0.0f;
        r.setup_edge = 0.0f;
    }
    if (side != 0 && r.brake < 0.38f) {
        r.setup_turn = clampf(r.setup_turn + (r.heading - heading_before) * static_cast<float>(side), 0.0f, 0.65f);
        r.setup_time += dt;
        r.setup_edge = follow(r.setup_edge, std::fabs(r.edge), 14.0f, dt);
    } else {
        r.setup_edge = decay(r.setup_edge, 24.0f, dt);
        if (r.setup_edge < 0.17f) {
            r.setup_side = 0;
            r.setup_turn = 0.0f;
            r.setup_time = 0.0f;
        }
    }
    r.next_jump = nearest_jump_ahead(r.pos_x, r.pos_z);
}

// Fires a pending pop when its time has come; a pop near a park lip waits for the lip.
static void fire_pop(const StepInput& in)
{
    RiderState& r = rider;
    if (r.pop_timer <= 0.0f)
        return;
    bool fire;
    if (course_index == PARK && !on_rail())
        fire = (r.next_jump >= pop_reach() && r.pop_timer <= POP_DELAY) || r.speed <= 5.0f;
    else
        fire = r.pop_timer <= POP_DELAY || r.speed <= 5.0f;
    if (!fire)
        return;
    if (on_rail()) {
        rail_exit(in.keys, true);
        return;
    }
    float sh = std::sin(r.heading), ch = std::cos(r.heading);
    Grades g = ground_grades(r.pos_x, r.pos_z);
    bool near = r.next_jump < JUMP_NEAR;
    float P = near ? 0.52f + 1.6f * r.charge : 1.75f * (1.0f + r.charge);
    take_off(P - (g.gz * ch + g.gx * sh) * r.speed, near);
}

void pop_controls(const StepInput& in, float dt)
{
    RiderState& r = rider;
    fire_pop(in);
    if (airborne())
        return;
    bool down = (in.keys & BIT_SPACE) != 0;
    if (r.ground_time > LANDING_HOLD) {
        r.space_prev = 0;
    } else if (r.space_prev && !down) {
        // Let go of a charge held through the landing: no pop.
        r.space_prev = 0;
        r.space_held = 0;
        r.charge = 0.0f;
        return;
    }
    if (down) {
        r.space_held = 1;
        r.charge = std::fmin(1.0f, r.charge + (on_inrun() && !on_rail() ? CHARGE_RATE_INRUN : CHARGE_RATE) * dt);
    } else if (r.space_held) {
        if (on_rail())
            r.pop_timer = POP_DELAY;
        else if (course_index == PARK && r.next_jump < pop_reach())
            r.pop_timer = POP_LIP_WAIT;
        else
            r.pop_timer = POP_DELAY;
        r.space_held = 0;
    }
}

void lip_takeoff(const Jump& j, float old_z, float dz, float dt)
{
    RiderState& r = rider;
    float sh = std::sin(r.heading), ch = std::cos(r.heading);
    if (course_index != PARK || j.approach_length <= BIG_JUMP_APPROACH) {
        float ramp = clampf(1.86f * j.lip_height / j.approach_length, 0.27f, 0.54f);
        take_off((ramp * ch - course.gradient) * r.speed + 2.25f * r.charge + 1.24f, true);
        return;
    }
    r.kicker_z = j.z;
    r.knuckle_dist = knuckle_distance(j.z);
    float ramp = 2.0f * j.lip_height / j.approach_length - course.gradient;

    if (r.pop_timer > 0.0f) {
        float f = clamp01((j.z - old_z) / std::fmax(dz, 0.001f)); // part of the step before the lip
        float e = (POP_LIP_WAIT - r.pop_timer) + f * dt;
        r.pop_early = e;
        r.lip_pop = 1.09f + 0.52f * smoothstep(9.433963f * e) * (1.0f - smoothstep((e - 0.14f) * 3.846154f));
    } else {
        r.lip_pop = 1.36f; // charge held through the lip
    }
    r.lip_pop = r.lip_pop * (1.0f - 0.82f * r.absorb) * r.charge;

    float k = 0.2f * r.lean * (0.19f + 0.81f * smoothstep(3.773585f * r.setup_turn)) * (1.0f - smoothstep(r.skid / 6.0f)) *
              smoothstep(1.2820513f * r.setup_edge) * smoothstep(4.347826f * r.setup_time);
    float P = (0.38f - 0.16f * r.absorb + r.lip_pop) / std::sqrt(k * k + 1.0f + ramp * ramp);
    float sf = 1.0f + sq(ch * ramp);
    float v = r.slope_factor > 0.0f ? r.speed * std::sqrt(r.slope_factor / sf) : r.speed;
    r.slope_factor = sf;
    float forward = std::fmax(v + P * (sh * k - ch * ramp), std::fmin(v, 1.35f));
    float lateral = clamp_abs(P * (ch * k + sh * ramp), 0.6f * forward);
    r.speed = std::sqrt(forward * forward + lateral * lateral);
    float q = lateral / forward;
    r.heading += q * (1.0f - q * q / 3.0f);
    take_off(ch * ramp * v + P, true);
    r.takeoff_slope = ramp;
}
