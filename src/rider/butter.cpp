// Butters on snow: pressing the nose or tail, and butter 180s started from the ground
// or set up in the air for the landing.
#include "rider/sim.h"
#include "rider/tricks.h"

// Eases the nose or tail press toward its target and, while a 180 is under way, moves progress
// from 0 to 1 and turns it into a board angle and spin rate. A 180 starts from keys and steer, or
// from butter_armed once land() has set its side and turn. Completion flips the stance and scores.
static constexpr float BUTTER_COOLDOWN = 0.4f;
static constexpr float BUTTER_JUMP_CLEARANCE = 6.0f; // no butter 180 this close to a lip

void butter_controls(InputMask keys, float dt, float steer)
{
    RiderState& r = rider;
    r.butter_cooldown = std::fmax(0.0f, r.butter_cooldown - dt);
    int f = (keys & BIT_Z) ? 1 : ((keys & BIT_X) ? -1 : 0);
    if ((keys & BIT_SHIFT) && std::fabs(steer) > 0.43f && r.butter_dir == 0 && r.butter_armed == 0 && r.butter_cooldown == 0.0f &&
        r.compress < 0.12f && r.next_jump > BUTTER_JUMP_CLEARANCE && r.speed > 3.1f && r.brake < 0.38f) {
        r.butter_from_air = 0;
        r.butter_side = f;
        r.butter_active = 1;
        r.butter_turn = 0.0f;
        r.butter_progress = 0.0f;
        r.butter_dir = sign_int(steer);
    }
    // An armed 180 waits for the landing to settle: severity 0.5 without powder gives 0.042 +
    // 0.035 = 0.077 of ground_time.
    if (r.butter_armed != 0 && r.ground_time >= 0.084f * r.land_severity + 0.046f * r.powder + 0.035f) {
        r.butter_dir = r.butter_armed;
        r.butter_armed = 0;
        r.butter_progress = 0.0f;
    }
    // During a 180 the latched butter_side drives the press, so changing Z or X cannot swap ends
    // midway.
    float side = static_cast<float>(r.butter_dir != 0 ? r.butter_side : f);
    r.butter = follow(r.butter, clamp01((r.speed - 1.6f) * 0.38f) * stance_sign() * (1.0f - r.brake) * side, 11.0f, dt);
    r.butter_lean = follow(r.butter_lean, 0.167f * r.butter, 10.0f, dt);
    if (r.butter_dir == 0)
        return;
    // Started from the ground at speed 10 without powder: 0.34 + 1.34 = 1.68 per second, about 0.6
    // s for the turn.
    float rate = clampf(0.034f * r.speed, 0.0f, 0.74f) + 1.34f + 0.41f * r.butter_turn -
                 0.18f * r.land_severity * static_cast<float>(r.butter_from_air) - 0.27f * r.powder;
    float p = clamp01(r.butter_progress + rate * dt);
    r.butter_progress = p;
    float A = static_cast<float>(r.butter_dir) * PI_F * smoothstep(p);
    // Uses the previous call's butter_angle, so it must run before the assignment below; dt must
    // be nonzero.
    r.butter_spin_rate = (A - r.butter_angle) / dt;
    r.butter_angle = A;
    if (p < 1.0f)
        return;
    // The 180 is round: the rider now rides the other stance.
    r.butter_cooldown = BUTTER_COOLDOWN;
    r.facing = r.facing ? 0 : 1;
    clear_setup();
    r.butter_spin_rate = r.butter_angle = 0.0f;
    r.butter_dir = 0;
    r.butter_active = 0;
    r.air_grab = 0;
    r.flips = 0;
    r.label_halfturns = 0;
    r.clean = 0;
    r.air_flip = 0;
    r.landing_zone = ZONE_NONE;
    r.tweak_time = 0.0f;
    award(TRICK_BUTTER, butter_points());
}
