// Rails: getting on from the snow or from the air, presses and slides while riding one,
// and leaving it at its end or with a pop, with an optional 180 out.
#include "rider/sim.h"
#include "rider/tricks.h"

static constexpr float RAIL_BOARD_HEIGHT = 0.57f; // board contact above the rail's line
static constexpr float RAIL_CATCH_X = 0.35f;
static constexpr float RAIL_CATCH_Y = 0.1f;
static constexpr float RAIL_MAX_HEADING = 0.52f;
static constexpr float RAIL_MIN_AIR = 0.3f;
static constexpr float RAIL_OFFSET_DECAY = 6.0f;  // the board centres itself on the rail
static constexpr float RAIL_BOARD_YAW_DECAY = 5.0f;
static constexpr float RAIL_SKID_DECAY = 8.0f;
static constexpr float TRICK_TIME_PRESS = 0.14f;
static constexpr float TRICK_TIME_SLIDE = 0.16f;
static constexpr float EXIT_SPIN_DAMP = 3.65f;

// Height gained per metre of z, negative on a falling rail: from 2 m down to 1 m over 10 m gives
// -0.1.
static float rail_rise(const Rail& k) { return (k.y_end - k.y_start) / k.length; }
static float rail_height(const Rail& k, float z) { return k.y_start + rail_rise(k) * (z - k.z); }

void rail_entry(float old_z)
{
    RiderState& r = rider;
    if (r.rail_index >= 0 || r.wipeout_timer > 0.0f || r.from_rail || rail_count <= 0 || std::fabs(r.heading) >= RAIL_MAX_HEADING)
        return;
    bool air = airborne();
    if (air && r.air_time <= RAIL_MIN_AIR)
        return;
    float x = r.pos_x, z = r.pos_z;
    for (int32_t i = 0; i < rail_count; i++) {
        const Rail& k = rails[i];
        // The last metre is left out, so a catch always has some rail left to ride.
        if (z < k.z || z >= k.z + k.length - 1.0f || std::fabs(x - k.x) >= RAIL_CATCH_X)
            continue;
        float s = rail_rise(k);
        if (!air) {
            // From snow the rider must cross the rail's start within this very step; steering in
            // from the side further along doesn't catch it.
            if (old_z >= k.z)
                continue;
        } else {
            // The rider must be closing on the rail's line, not just falling: at 10 m/s on a rise
            // of -0.1, vel_y must be below -1.
            bool descending = r.vel_y < std::cos(r.heading) * r.speed * s;
            bool at_height = std::fabs(r.pos_y - RAIL_BOARD_HEIGHT - rail_height(k, z)) < RAIL_CATCH_Y;
            // The board must be within 0.72 rad of a whole half-turn: 3.6 is 0.46 off and passes,
            // 2.2 is 0.94 off and fails.
            bool square = std::fabs(r.spin_angle - PI_F * round_away(r.spin_angle / PI_F)) < 0.72f;
            if (!descending || !at_height || !square)
                continue;
            land(&k);
            // The landing itself can end in a wipeout, and then the rail must not be taken.
            if (r.wipeout_timer > 0.0f)
                return;
        }
        r.shifty = r.shifty_vel = r.shifty_hold = 0.0f;
        r.butter = r.butter_lean = r.butter_angle = r.butter_spin_rate = r.butter_progress = r.butter_turn = 0.0f;
        r.butter_side = r.butter_armed = 0;
        r.butter_active = r.butter_from_air = 0;
        r.press = r.press_time = 0.0f;
        r.slide = r.slide_time = 0.0f;
        r.rail_trick = RAIL_FIFTY_FIFTY;
        r.rail_dist = 0.0f;
        r.rail_lean = 0.0f;
        r.label_timer = 0.0f;
        r.deep_carve = 0.0f;
        r.pos_y = rail_height(k, z) + RAIL_BOARD_HEIGHT;
        // The heading moves into drift before it is zeroed, so the board keeps its yaw. The speed
        // below needs the old heading too, to keep only its part along the rail.
        r.drift += r.heading;
        r.rail_index = i;
        r.rail_offset = x - k.x;
        r.speed *= std::cos(r.heading);
        r.heading = 0.0f;
        r.slope_factor = 0.0f;
        r.butter_dir = 0;
        r.prewind = r.twist = r.shifty = r.turn_rate = 0.0f;
        r.crouch_vel += 1.55f;
        sim_event = EVENT_RAIL;
        return;
    }
}

void rail_controls(const StepInput& in, float dt)
{
    RiderState& r = rider;
    const Rail& k = rails[r.rail_index];
    bool z = in.keys & BIT_Z, x = in.keys & BIT_X;
    if (z) r.press = follow(r.press, 1.0f, 13.0f, dt);
    else if (x) r.press = follow(r.press, -1.0f, 13.0f, dt);
    else r.press = decay(r.press, 13.0f, dt);
    // A press wins over a slide: holding Z or X brings the slide back to zero whatever the
    // steering.
    r.slide = follow(r.slide, (z || x) ? 0.0f : in.steer, 8.4f, dt);
    r.rail_lean = follow(r.rail_lean, in.steer, 7.8f, dt);
    if (std::fabs(r.slide) > 0.56f) {
        r.slide_time += dt;
        if (r.press_time <= TRICK_TIME_PRESS)
            r.rail_trick = RAIL_BOARDSLIDE;
    }
    if (std::fabs(r.press) > 0.56f) {
        r.press_time += dt;
        r.rail_trick = r.press > 0.0f ? RAIL_NOSE_PRESS : RAIL_TAIL_PRESS;
    }
    // Positive downhill, the opposite sign of rail_rise. At 0.1 and 10 m/s with no press or slide,
    // gravity gives 0.97, less 0.48 and 0.33, so the rider gains 0.16 m/s each second.
    float s = (k.y_start - k.y_end) / k.length;
    r.speed += (9.81f * s / (s * s + 1.0f) - 0.26f * std::fabs(r.press) - 0.48f - 0.0033f * r.speed * r.speed - 0.39f * std::fabs(r.slide)) * dt;
    // The floor keeps the rider moving, so even a climbing rail is ridden to its end.
    r.speed = clampf(r.speed, 1.35f, 32.0f);
}

void rail_motion(const StepInput& in, float dt)
{
    RiderState& r = rider;
    const Rail& k = rails[r.rail_index];
    float dz = std::cos(r.heading) * r.speed * dt;
    r.pos_z += dz;
    r.rail_offset = decay(r.rail_offset, RAIL_OFFSET_DECAY, dt);
    r.rail_dist += dz;
    r.pos_x = k.x + r.rail_offset;
    r.pos_y = rail_height(k, r.pos_z) + RAIL_BOARD_HEIGHT;
    r.board_yaw = decay(r.board_yaw, RAIL_BOARD_YAW_DECAY, dt);
    r.board_yaw_prev = r.board_yaw;
    r.skid = decay(r.skid, RAIL_SKID_DECAY, dt);
    if (r.pos_z >= k.z + k.length)
        rail_exit(in.keys, false);
}

void rail_exit(InputMask keys, bool popped)
{
    RiderState& r = rider;
    if (r.rail_index < 0)
        return;
    const Rail& k = rails[r.rail_index];
    // A long enough press outranks a slide, and counts as a nose press unless the tail press was
    // the last one set.
    if (r.press_time > TRICK_TIME_PRESS)
        r.rail_trick = r.rail_trick == RAIL_TAIL_PRESS ? RAIL_TAIL_PRESS : RAIL_NOSE_PRESS;
    else if (r.slide_time > TRICK_TIME_SLIDE)
        r.rail_trick = RAIL_BOARDSLIDE;
    award(TRICK_RAIL, rail_points());

    float g = popped ? 1.75f * (r.charge + 1.0f) : 0.6f;
    float h = popped ? 0.46f * g + 1.88f : 2.1560001f;
    // Read before the next lines clear its parts.
    float a = r.drift + r.board_yaw + 1.56f * r.slide; // the board's yaw on the rail
    r.steer_in = r.prewind = r.twist = r.drift = r.board_yaw = 0.0f;
    r.board_yaw_prev = r.board_yaw_vel = 0.0f;
    r.slide = 0.0f;
    float v = r.speed;
    // Leaning throws the rider sideways off the rail.
    r.speed = std::sqrt(sq(h * r.rail_lean) + v * v);
    // Sideways over total speed stands in for the angle; the floor of 2 keeps a slow exit from
    // turning too far.
    r.heading = h * r.rail_lean / std::fmax(r.speed, 2.0f);
    float rise = rail_rise(k);
    take_off(v * rise + g, false);
    r.from_rail = 1;
    r.takeoff_slope = rise;

    // Taken relative to the new heading, so the board's yaw in the world doesn't jump at the exit.
    r.spin_angle = a - r.heading;
    if ((keys & BIT_SHIFT) && std::fabs(a) > 1.03f)
        a *= 1.11f; // carry the slide round to a 180 out
    else
        a = 0.98f * (r.heading - a); // straighten the board
    r.spin_damp = EXIT_SPIN_DAMP;
    // A rate fading as exp(-3.65 t) turns rate * (1 - exp(-3.65 T)) / 3.65 in T seconds; this
    // solves for the starting rate. Turning 1.73 in 0.5 s needs about 7.5 rad/s, under the cap of
    // 8.
    r.spin_rate = clamp_abs(EXIT_SPIN_DAMP * a / (1.0f - std::exp(-EXIT_SPIN_DAMP * clampf(r.flight_time, 0.29f, 0.95f))), 8.0f);
}
