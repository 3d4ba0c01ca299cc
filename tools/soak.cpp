// Random play for a given simulated time: keys held and tapped at random through every state
// (title, the three mountains, both practices, the demonstrations, replays, pause, the overlay),
// with every rider field and flow global checked after every frame against the range its
// formulas allow. Stops at the first value outside its range with the seed and frame.
//
//   soak [--seconds S] [--seed N] [--mountain M] [--render-every K] [--assets DIR]
//
// --mountain M sends every drop-in from the title to mountain M (the practices and
// demonstrations still ride the park); --render-every K draws every K-th frame with the
// game's renderer (needs the baked Quelvarin.dat, from DIR or the working directory).
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "app/assets.h"
#include "body/body.h"
#include "game/game.h"
#include "render/targets.h"
#include "rider/rider.h"
#include "ui/ui.h"
#include "world/world.h"

namespace {

// --- the ranges ------------------------------------------------------------------------

enum Kind { FLOAT, INT, FLAG };

// One row of the table: where a field lies in RiderState, how to read its bytes and the closed
// interval its value must stay in. check_rider walks the rows, so a new field of the record is
// checked only once it has a row here.
struct Field {
    const char* name;
    size_t offset;
    // Elements lie next to each other from offset on, 4 bytes apart for FLOAT and INT, 1 byte
    // apart for FLAG.
    int count; // array length
    Kind kind;
    // Both ends are allowed values. A double holds each int32_t exactly, so 2147483647 is a true
    // upper bound for the counters.
    double lo, hi;
};

// Anything the formulas leave unbounded (angles, timers, distances) still stays far below this.
constexpr double ANY = 1e5;

// #name gives the report the field's own spelling, and offsetof ties the row to the record's
// layout, so reordering RiderState needs no change here. The count is 1: an array needs FA, or
// just its first element would be checked.
#define F(name, lo, hi) {#name, offsetof(RiderState, name), 1, FLOAT, lo, hi}
// n is written by hand and must match the array's length: a smaller n leaves elements unchecked, a
// larger one reads into whatever follows the array.
#define FA(name, n, lo, hi) {#name, offsetof(RiderState, name), n, FLOAT, lo, hi}
// For 32-bit integers only, since check_rider copies four bytes per element.
#define I(name, lo, hi) {#name, offsetof(RiderState, name), 1, INT, lo, hi}
// For fields one byte wide, since check_rider reads a single byte per element.
#define B(name) {#name, offsetof(RiderState, name), 1, FLAG, 0, 1}

// Every field of the record; where the record documents a range it is used, with 0 added for
// the values a reset leaves before the first update.
const Field FIELDS[] = {
    F(pos_x, -96, 96), F(pos_z, -34, 2074), F(pos_y, -2000, 200), F(heading, -ANY, ANY), F(edge, -1, 1),
    F(speed, 0, 32), F(vel_y, -ANY, ANY), F(charge, 0, 1), F(brake, 0, 1), F(tuck, 0, 1),
    F(air_time, 0, ANY), F(spin_angle, -ANY, ANY), F(spin_rate, -ANY, ANY), F(flip_angle, -ANY, ANY),
    F(grab, -1, 1), F(grab_time, 0, ANY), F(run_time, 0, ANY), F(total_air, 0, ANY), F(top_speed, 0, 40),
    F(best_air, 0, ANY), F(combo_timer, -ANY, 4.8), F(compress, 0, 1), F(wipeout_timer, -ANY, ANY),
    F(crash_grace, -ANY, ANY), F(rail_dist, 0, ANY), F(label_timer, -ANY, ANY), F(pop_timer, -10 * ANY, 1),
    F(heading_smooth, -ANY, ANY),
    I(score, 0, 2147483647), I(combo_count, 0, 5), I(wipeouts, 0, 2147483647), I(last_points, 0, 2147483647),
    I(air_grab, -5, 5), I(rail_index, -1, MAX_RAILS - 1), I(label_halfturns, -64, 64), I(label_kind, 0, 6),
    I(label_grab, -5, 5),
    B(label_flip), B(air_flip), B(facing), B(finished), B(space_held), B(space_prev),
    F(twist, -ANY, ANY), F(shifty, -ANY, ANY), F(grab_reach, 0, 1), F(tweak_time, 0, ANY),
    F(no_grab_time, 0, ANY), F(flight_time, 0, ANY), F(time_to_land, 0, ANY), F(rot_spin_dir, -1, 1),
    F(rot2_angle, -ANY, ANY), F(rot_start, 0, ANY), F(rot_period, 0, ANY), F(press, -1, 1), F(slide, -ANY, ANY),
    F(slide_time, 0, ANY), F(press_time, 0, ANY), F(land_severity, 0, 1), F(crouch, -0.15, 1.14),
    F(takeoff_charge, 0, 1), F(takeoff_slope, -ANY, ANY),
    I(flips, 0, 64), I(label_flips, 0, 64), I(rail_trick, 0, 3), I(label_rail_trick, 0, 3), I(grab_id, -5, 5),
    I(tweak_grab, -5, 5), I(clean, 0, 1), I(label_tweaked, 0, 1),
    B(rot_offaxis), B(jump_line), B(jump_practice),
    FA(pose_cache, 24, -ANY, ANY), F(down_hold, 0, 0.34), F(rodeo_bias, 0, 1), F(flip_settle, 0, 1),
    F(inertia, 0, ANY), F(inertia_ref, 0, ANY), F(inertia_ratio, 0, 1.19), F(spin_momentum, -ANY, ANY),
    F(spot_landing, 0, 1), FA(flip_axis_fix, 2, -ANY, ANY), F(hands_time, -ANY, ANY), FA(hand_l, 3, -ANY, ANY),
    FA(hand_r, 3, -ANY, ANY), FA(hand_l_vel, 3, -ANY, ANY), FA(hand_r_vel, 3, -ANY, ANY),
    I(inverted_count, 0, 3), B(inverted_latch),
    F(tumble_dir, -1, 1), F(tumble_angle, -ANY, ANY), F(tumble_rate, -4.1, 4.1), F(tumble_severity, 0, 1),
    F(tumble_slide, -5, 5), F(inrun_speed, 0, 40), F(rot_progress, 0, 1), F(spin_flip_mix, -ANY, ANY),
    F(spin_commit, -ANY, ANY), F(last_air, 0, ANY), F(last_grab_time, 0, ANY), F(setup_turn, 0, 0.65),
    F(setup_time, 0, ANY), F(setup_edge, 0, 1), F(next_jump, -ANY, 100), F(takeoff_heading, -ANY, ANY),
    I(setup_side, -1, 1), I(takeoff_side, -1, 1), I(edge_call, 0, 3),
    B(jump_takeoff), B(takeoff_right_lead), B(takeoff_switch),
    F(setup_quality, 0, 1), F(spin_quality, 0, 1), F(spin_wobble, -0.5, 0.5), F(landing_wobble, -ANY, ANY),
    F(drift, -ANY, ANY), F(takeoff_edge, -1, 1), F(landing_error, -ANY, ANY), F(pop_flex, -ANY, ANY),
    F(pop_flex_vel, -ANY, ANY), F(crouch_vel, -ANY, ANY), F(edge_s1, -1, 1), F(edge_s2, -1, 1), F(edge_s3, -1, 1),
    F(grab_blend, -ANY, ANY), F(grab_smooth, -1, 1), F(charge_crouch, -ANY, ANY), F(lean, -ANY, ANY),
    F(crouch_smooth, -0.15, 1.14), F(lip_anticipation, -ANY, ANY), F(bob, -ANY, ANY),
    I(spin_dir, -1, 1), I(flip_dir, -1, 1),
    F(skid_ratio, -ANY, ANY), F(carve_grip, -ANY, ANY), F(board_yaw_prev, -ANY, ANY), F(board_yaw_vel, -ANY, ANY),
    F(align, -ANY, ANY), F(align_vel, -ANY, ANY), F(landing_spin, -ANY, ANY), F(board_yaw, -1.31, 1.31),
    F(turn_rate, -ANY, ANY), F(impact, -ANY, ANY), F(skid, -ANY, ANY), F(powder, 0, 1), F(load, 0, 1.58),
    F(edge_side, -1, 1), F(curvature, -0.07, 0.07), F(takeoff_grade, -ANY, ANY), F(land_shock, -ANY, ANY),
    F(pitch_in, -1, 1), F(steer_in, -1, 1), F(air_pitch, -ANY, ANY), F(air_yaw, -ANY, ANY), F(spin_wind, 0, 1),
    F(flip_wind, 0, 1), F(peak_spin_rate, 0, ANY), F(spin_blur, -1, 1),
    B(rot_active), B(rot_ready),
    F(prewind, -ANY, ANY), F(takeoff_prewind, -ANY, ANY), F(rail_lean, -ANY, ANY), F(spin_time, 0, ANY),
    F(spin_power, -ANY, ANY), F(landing_speed, 0, 40), F(air_drag, 0, 0.0035 * 32), F(pop_butter, -ANY, ANY),
    F(pop_butter_lean, -ANY, ANY), F(butter_pop, -ANY, ANY), F(butter, -ANY, ANY), F(butter_spin_rate, -ANY, ANY),
    F(butter_angle, -ANY, ANY), F(butter_progress, 0, 1), F(butter_cooldown, -ANY, ANY), F(butter_lean, -ANY, ANY),
    F(kicker_z, -34, 2074), F(land_dist, -ANY, ANY), F(knuckle_dist, -ANY, ANY), F(slope_factor, 0, ANY),
    I(butter_dir, -1, 1), I(butter_side, -1, 1), I(landing_zone, 0, 4), I(face_streak, 0, 2147483647),
    F(streak_lip, -34, 2074), F(stance_blend, -1, 1), F(carve_load, -ANY, ANY), F(carve_depth, -ANY, ANY),
    F(grab_hold, 0, ANY), F(grab_target, -ANY, ANY), F(grab_strength, -ANY, ANY), F(grab_pose, -ANY, ANY),
    I(held_grab, -5, 5), I(first_grab, -5, 5), I(earlier_grab, -5, 5),
    B(butter_active),
    F(shifty_vel, -ANY, ANY), F(shifty_hold, 0, ANY), F(land_shifty, -ANY, ANY), F(land_shifty_vel, -ANY, ANY),
    F(land_spin_rate, -ANY, ANY), F(land_air_yaw, -ANY, ANY),
    I(shifty_side, -1, 1), I(shifty_count, 0, 2),
    F(air_press, -ANY, ANY), F(butter_turn, -ANY, ANY), F(air_press_side, -ANY, ANY),
    I(butter_armed, -1, 1), B(butter_from_air),
    F(rail_offset, -ANY, ANY), F(rail_near, -ANY, ANY), F(rail_near2, -ANY, ANY), F(spin_damp, -ANY, ANY),
    B(rail_practice), B(from_rail),
    F(foot_tilt, -ANY, ANY), F(foot_roll, -ANY, ANY), F(foot_clearance, -ANY, ANY), F(deep_carve, -ANY, ANY),
    F(pump_credit, -ANY, ANY), F(pump_gain, -ANY, ANY), F(pump_quality, 0, 1), F(tuck_penalty, 0, 1),
    F(absorb, 0, 1), F(takeoff_absorb, 0, 1), F(land_absorb, 0, 1), F(absorb_used, -ANY, ANY),
    F(land_backtrack, -ANY, ANY),
    B(poke_active),
    F(poke, 0, 1), F(poke_vel, -ANY, ANY), F(grab_twist, -ANY, ANY), F(absorb_pose, -ANY, ANY),
    F(lip_absorb, -ANY, ANY), F(lip_absorb2, -ANY, ANY), F(pop_early, -ANY, ANY), F(lip_pop, -ANY, ANY),
    F(land_tilt, -ANY, ANY), F(stance_target, -1, 1), F(land_grade_x, -ANY, ANY), F(land_grade_z, -ANY, ANY),
    F(landing_error2, -ANY, ANY), F(ground_time, 0, ANY), F(land_squash, -ANY, ANY),
};

#undef F
#undef FA
#undef I
#undef B

// Holds the message of the first check that failed. The checks write it only when they return
// true, and snprintf cuts a longer message to fit.
struct Failure {
    char text[256];
};

// The first field of r outside its range, or false.
bool check_rider(const RiderState& r, Failure& fail)
{
    // The offsets count bytes, so the record is walked through a byte pointer.
    const uint8_t* base = (const uint8_t*)&r;
    // This loop comes before the relations below, which may therefore take each field to be finite
    // and within its row's range.
    for (const Field& f : FIELDS)
        for (int k = 0; k < f.count; k++) {
            // A double represents every float and int32_t exactly, so one comparison serves all
            // three kinds without rounding the value.
            double v;
            if (f.kind == FLOAT) {
                float x;
                // Copying the bytes avoids reading the record through a pointer of another type,
                // which the aliasing rules forbid.
                memcpy(&x, base + f.offset + 4 * k, 4);
                v = x;
            } else if (f.kind == INT) {
                int32_t x;
                memcpy(&x, base + f.offset + 4 * k, 4);
                v = x;
            } else {
                // The raw byte is compared, so a flag that holds 2 is reported instead of passing
                // as true.
                v = base[f.offset + k];
            }
            // float fields are held to the float nearest each bound (4.8f, not 4.8)
            double lo = f.kind == FLOAT ? (double)(float)f.lo : f.lo, hi = f.kind == FLOAT ? (double)(float)f.hi : f.hi;
            // Written as "not inside" because each comparison with NaN is false: testing v < lo ||
            // v > hi would let NaN through. The rounded bounds matter for a timer set to 4.8f,
            // which is about 4.80000019 as a double and would fail against a plain 4.8.
            if (!(v >= lo && v <= hi)) { // NaN fails too
                // Nine significant digits identify a float exactly, so the printed value can be
                // fed back into a test. The bounds are printed as the table has them.
                snprintf(fail.text, sizeof fail.text, "%s[%d] = %.9g outside [%g, %g]", f.name, k, v, f.lo, f.hi);
                return true;
            }
        }
    // relations between fields
    const char* broken = nullptr;
    // The table only limits rail_index to MAX_RAILS - 1; this holds it to the rails the current
    // course really has. With 3 rails, 2 passes and 3 fails, while -1, no rail, passes. The tests
    // form one chain, so the first broken relation is the one reported.
    if (r.rail_index >= rail_count)
        broken = "rail_index beyond the rails of the course";
    else if (r.air_time != 0.0f && r.rail_index != -1)
        broken = "on a rail in the air";
    else if (r.rail_index >= 0 && r.heading != 0.0f)
        broken = "heading not 0 on a rail";
    else if (r.air_time == 0.0f && r.rail_index < 0 && std::fabs(r.heading) > 1.5707964f)
        broken = "riding across or up the fall line"; // steering keeps 1.1; a landing may leave a little more
    else if (r.wipeout_timer > 0.0f && r.air_time != 0.0f)
        broken = "wiped out in the air";
    if (broken) {
        // The relations compare air_time and heading with exactly 0, so %.9g is used: a leftover
        // of 1e-9 would look like zero with %f.
        snprintf(fail.text, sizeof fail.text, "%s (air_time %.9g, rail_index %d, heading %.9g)", broken,
                 (double)r.air_time, r.rail_index, (double)r.heading);
        return true;
    }
    return false;
}

// The same closed-interval test for the globals that steer the game. Unlike check_rider it also
// runs before the first run has started, and main relies on it before using game_state and
// course_index as array indices.
bool check_flow(Failure& fail)
{
    // Filled anew on each call because v is a copy: a static table would go on testing the values
    // of the first frame. The bound on sim_accum, 0.15 s plus one STEP, has to hold even after a
    // stall of 0.449 s from frame_time.
    struct Global {
        const char* name;
        double v, lo, hi;
    } globals[] = {
        {"game_state", (double)game_state, 0, 4},
        {"course_index", (double)course_index, 0, 2},
        {"selected_mountain", (double)selected_mountain, 0, 2},
        {"camera_mode", (double)camera_mode, 0, 2},
        {"quality", (double)quality, 0, 2},
        {"radio_track", (double)radio_track, 0, 2},
        {"demo_kind", (double)demo_kind, 2, 17},
        {"replay_count", (double)replay_count, 0, 2147483647},
        {"replay_playhead", (double)replay_playhead, 0, REPLAY_FRAMES},
        {"replay_return_state", (double)replay_return_state, 0, 4},
        {"sim_accum", (double)sim_accum, 0, 0.15 + STEP},
        {"replay_accum", (double)replay_accum, 0, 2},
        {"toast_timer", (double)toast_timer, -ANY * 10, TOAST_SECONDS},
        {"jump_count", (double)jump_count, 0, MAX_JUMPS},
        {"rail_count", (double)rail_count, 0, MAX_RAILS},
        {"object_count", (double)object_count, 0, MAX_OBJECTS},
    };
    // As in check_rider, the negated form makes NaN fail.
    for (const Global& g : globals)
        if (!(g.v >= g.lo && g.v <= g.hi)) {
            snprintf(fail.text, sizeof fail.text, "%s = %.9g outside [%g, %g]", g.name, g.v, g.lo, g.hi);
            return true;
        }
    return false;
}

// What a frame of drawing leaves behind: a camera of finite numbers and the rider's box on screen.
bool check_render(Failure& fail)
{
    // A failure names the camera field by its index in this array, so "camera field 4" is focal.
    // Keep the order in mind when reading an old report.
    const float c[6] = {camera.cam_x, camera.cam_z, camera.cam_y, camera.centre_x, camera.focal, camera.centre_y};
    for (int i = 0; i < 6; i++)
        if (!std::isfinite(c[i])) {
            snprintf(fail.text, sizeof fail.text, "camera field %d = %g", i, (double)c[i]);
            return true;
        }
    return false;
}

// --- the player ------------------------------------------------------------------------

struct Random {
    // Must not be 0: shifts and exclusive-ors of 0 give 0 again, and the generator would return
    // nothing else.
    uint64_t s;
    // A 64-bit xorshift step; the result is bits 16 to 47 of the new state. Keys and frame lengths
    // draw from this one sequence, so adding, removing or reordering a draw changes everything a
    // given seed does afterwards.
    uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return (uint32_t)(s >> 16);
    }
    // True once in one_in calls on average, and each call uses up one draw. one_in must be at
    // least 1, as it is the divisor.
    bool chance(uint32_t one_in) { return next() % one_in == 0; }
};

// Keys that Player holds down over many frames. LEFT, RIGHT and SPACE also appear in tap tables;
// there a tap adds nothing while the same key is already held.
constexpr uint32_t RIDING_KEYS[] = {BIT_LEFT, BIT_RIGHT, BIT_W,  BIT_S, BIT_SPACE, BIT_Q,    BIT_E,
                                    BIT_DOWN, BIT_UP,    BIT_Z,  BIT_X, BIT_SHIFT, BIT_F};
// Tapped in every state. One of the eight is picked about once in 900 frames, so a given key comes
// up about once in 7200 frames, some 160 s at the average frame length of frame_time.
constexpr uint32_t SETTINGS_KEYS[] = {BIT_O, BIT_G, BIT_TAB, BIT_B, BIT_V, BIT_N, BIT_L, BIT_K};

// A key and how rarely it is tapped. With one_in 90 the wait is 90 frames on average, about 2 s at
// the mean of roughly 0.022 s per frame.
struct Tap {
    uint32_t bit;
    uint32_t one_in; // chance per frame
};

// Taps per state, tuned so that every state is visited often and rides last long enough to
// reach jumps, rails and the finish.
constexpr Tap TITLE_TAPS[] = {{BIT_ENTER, 90}, {BIT_LEFT, 60}, {BIT_RIGHT, 60}, {BIT_J, 500}, {BIT_I, 500},
                              {BIT_P, 150},    {BIT_H, 700}};
constexpr Tap RIDING_TAPS[] = {{BIT_ESC, 2500}, {BIT_M, 500},  {BIT_R, 12000}, {BIT_T, 20000}, {BIT_P, 3000},
                               {BIT_C, 900},    {BIT_H, 5000}, {BIT_J, 30000}, {BIT_I, 30000}};
constexpr Tap PAUSED_TAPS[] = {{BIT_ENTER, 60}, {BIT_ESC, 300}, {BIT_H, 120}, {BIT_R, 400},
                               {BIT_T, 400},    {BIT_P, 200},   {BIT_C, 100}};
constexpr Tap COMPLETE_TAPS[] = {{BIT_ENTER, 90}, {BIT_ESC, 150}, {BIT_P, 120}, {BIT_R, 300}};
constexpr Tap REPLAY_TAPS[] = {{BIT_LEFT, 25}, {BIT_RIGHT, 25}, {BIT_SPACE, 80}, {BIT_ESC, 500}, {BIT_C, 200}};
// Used in place of the state's own table while the overlay is open. With three keys at 1 in 40,
// some key is tapped about every 14 frames.
constexpr Tap HELP_TAPS[] = {{BIT_ENTER, 40}, {BIT_ESC, 40}, {BIT_H, 40}};

// Each entry gets its own draw, so several keys can go down in one frame, and the number of draws
// depends on the table alone, not on the outcome. The array is passed by reference so that N comes
// from the table itself.
template <size_t N>
uint32_t taps(Random& rng, const Tap (&table)[N])
{
    uint32_t m = 0;
    for (const Tap& t : table)
        if (rng.chance(t.one_in))
            m |= t.bit;
    return m;
}

// Chooses the keys for one frame. next_mask must be called once per frame and before game_update,
// as it picks its table by the game_state and help_shown that the previous update left.
struct Player {
    Random rng;
    int mountain; // -1: any
    // Keys that stay down until the next choice; they go into the mask in every state, menus
    // included.
    uint32_t held = 0;
    // The mask handed out for the previous frame, from which next_mask tells a new tap from a
    // repeated one.
    uint32_t last = 0;

    uint32_t next_mask()
    {
        // the riding keys are held for a while, then chosen anew; sometimes none at all
        if (rng.chance(25)) {
            // A choice lasts 25 frames on average. One in four leaves all keys up; the others take
            // each of the 13 keys with a chance of 1 in 4, about three at a time, and opposite
            // keys may go down together.
            held = 0;
            if (!rng.chance(4))
                for (uint32_t bit : RIDING_KEYS)
                    if (rng.chance(4))
                        held |= bit;
        }
        uint32_t m = held;
        // The overlay is tested first because it can lie over any state. title_mask returns m with
        // its taps already merged, hence the plain assignment. The extra ESC draw is made only
        // while away() is true, so the same seed plays differently with another --mountain.
        if (help_shown)
            m |= taps(rng, HELP_TAPS);
        else if (game_state == STATE_TITLE)
            m = title_mask(m);
        else if (game_state == STATE_RIDING)
            m |= taps(rng, RIDING_TAPS) | (away() && rng.chance(600) ? (uint32_t)BIT_ESC : 0u);
        else if (game_state == STATE_PAUSED)
            m |= taps(rng, PAUSED_TAPS) | (away() && rng.chance(60) ? (uint32_t)BIT_ESC : 0u);
        else if (game_state == STATE_COMPLETE)
            m |= taps(rng, COMPLETE_TAPS);
        else
            m |= taps(rng, REPLAY_TAPS);
        if (rng.chance(900))
            m |= SETTINGS_KEYS[rng.next() % (sizeof SETTINGS_KEYS / sizeof SETTINGS_KEYS[0])];
        // a tap is a press: it needs a frame without the key before it
        m &= ~(last & ~held);
        // The mask is stored after the clearing. A key tapped on frames 1 and 2 goes out on 1, is
        // cleared on 2 and may go out again on 3; storing it before the clearing would make frame
        // 2 block frame 3 as well. Held keys are exempt and stay down.
        last = m;
        return m;
    }

    // riding the park in a practice while soaking another mountain: head back to the title soon
    bool away() const { return mountain >= 0 && course_index != mountain; }

    uint32_t title_mask(uint32_t m)
    {
        // The taps are drawn first and filtered afterwards, so the table costs the same number of
        // draws whatever mountain is wanted.
        uint32_t t = taps(rng, TITLE_TAPS);
        if (mountain >= 0) {
            // practices and demonstrations ride the park; keep them rarer on the other mountains
            if (mountain != 2 && (t & (BIT_J | BIT_I | BIT_P)) && !rng.chance(4))
                t &= ~(BIT_J | BIT_I | BIT_P);
            // ENTER on the wrong mountain is turned into a RIGHT press, so the selection moves on
            // instead of dropping in there. Wanting 1 with 0 selected, the tap sends RIGHT, and
            // ENTER passes only once selected_mountain is 1. From then on tapped LEFT and RIGHT
            // are dropped to keep the selection in place.
            if ((t & BIT_ENTER) && selected_mountain != mountain)
                t = (t & ~(BIT_ENTER | BIT_LEFT)) | BIT_RIGHT;
            else if (selected_mountain == mountain)
                t &= ~(BIT_LEFT | BIT_RIGHT);
        }
        return m | t;
    }
};

// The length of a displayed frame: mostly 60 per second, sometimes slower, rarely a stall.
float frame_time(Random& rng)
{
    // Of 100 draws, 80 give 0.016 to 0.017 s, 19 give 0.033 s and one gives 0.05 to 0.449 s. The
    // uneven lengths exercise the handling of leftover time, which a constant step would hardly
    // touch.
    uint32_t k = rng.next() % 100;
    if (k < 80)
        return 0.016f + (float)(rng.next() % 1000) * 1e-6f;
    if (k < 99)
        return 0.033f;
    return 0.05f + (float)(rng.next() % 400) * 1e-3f;
}

// Quality 2 and the title draw at 1280x720, quality 0 at half of that each way and quality 1 at
// three quarters, all 16:9. It is called after check_flow, which has held quality to 0..2.
void render_size(int32_t& w, int32_t& h)
{
    w = 1280;
    h = 720;
    if (game_state != STATE_TITLE && quality != 2) {
        w = quality == 0 ? 640 : 960;
        h = quality == 0 ? 360 : 540;
    }
}

} // namespace

// Each turn of the loop picks keys and a frame length, updates the game, checks the result and
// perhaps draws it. Returns 0 when the time is up, 1 at the first failed check, and 2 for an
// unknown option or assets that cannot be loaded.
int main(int argc, char** argv)
{
    double seconds = 60.0;
    uint64_t seed = 1;
    int mountain = -1;
    long render_every = 0;
    std::string assets;
    // Options come as name and value, hence the step of 2; the bound i + 1 keeps the value inside
    // argv.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--seconds")
            seconds = atof(argv[i + 1]);
        else if (a == "--seed")
            seed = strtoull(argv[i + 1], nullptr, 10);
        else if (a == "--mountain")
            mountain = atoi(argv[i + 1]);
        else if (a == "--render-every")
            render_every = atol(argv[i + 1]);
        else if (a == "--assets")
            assets = argv[i + 1];
        else {
            fprintf(stderr, "soak: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    // the game's own loader, from the asset directory as the game reads it from its own
    if (render_every > 0 && ((!assets.empty() && chdir(assets.c_str()) != 0) || !load_assets())) {
        // Reached when either the directory change or the loading fails. The change comes first
        // because load_assets reads from the working directory. Without --render-every neither is
        // tried, so a run that draws nothing needs no assets.
        fprintf(stderr, "soak: drawing needs Quelvarin.dat (give --assets DIR)\n");
        return 2;
    }

    // Multiplying by an odd constant spreads small seeds over all 64 bits and keeps different
    // seeds different; the + 1 gives seed 0 a state other than 0.
    Player player{{seed * 0x9E3779B97F4A7C15ull + 1}, mountain};
    double t = 0.0;
    double riding[MOUNTAIN_COUNT] = {};
    long visits[5] = {}, frames = 0, demos = 0, practices = 0, help_frames = 0, replays_checked = 0;
    int32_t last_state = game_state;
    bool started = false;
    RiderState before = rider;
    Failure fail;
    // t is simulated time, so the run goes as fast as the machine allows, and its last frame may
    // end a little past seconds. Frames are numbered from 0.
    for (; t < seconds; frames++) {
        // Copied before the update, so that a failure can show what the rider was doing just
        // before it.
        before = rider;
        // The mask is drawn before the frame length. Both use player.rng, so swapping these two
        // lines would make a known seed play another run.
        uint32_t mask = player.next_mask();
        float dt = frame_time(player.rng);
        // Noted before game_update, which may change help_shown; the press is counted further down
        // only if the frame ends in riding.
        bool practice = (mask & (BIT_J | BIT_I)) && !help_shown;
        game_update(mask, dt);
        t += dt;
        // Once true it stays true, so the rider is also checked on later visits to the title. In
        // an all-zero record rail_index is 0, which check_rider reads as the first rail, not as no
        // rail.
        started = started || game_state != STATE_TITLE; // before the first run the record is all zeros
        // Evaluation stops at the first failure, so check_flow cannot overwrite the message of
        // check_rider.
        bool bad = (started && check_rider(rider, fail)) || check_flow(fail);
        // Runs once, on the frame that enters the replay, since last_state still holds the state
        // before the update.
        if (!bad && game_state == STATE_REPLAY && last_state != STATE_REPLAY) {
            // a demonstration fills the ring without passing through this loop
            int32_t n = replay_count < REPLAY_FRAMES ? replay_count : REPLAY_FRAMES;
            // replay_count can grow past the ring's size, so n is capped at REPLAY_FRAMES: a count
            // of 50 checks 50 records, a larger count than the ring checks each slot once.
            for (int32_t k = 0; k < n && !bad; k++)
                bad = check_rider(replay_ring[k], fail);
            replays_checked++;
            if (demo_replay)
                demos++;
        }
        // Drawing comes after the checks, so the renderer is given only state that passed them.
        // The test for render_every > 0 must come first, as it guards the division; frame 0 is
        // always drawn.
        if (!bad && render_every > 0 && frames % render_every == 0) {
            int32_t w, h;
            render_size(w, h);
            render_frame(w, h);
            bad = check_render(fail);
        }
        if (bad) {
            // To repeat the failure, give the same --mountain along with the seed, because that
            // option changes which keys are drawn and kept.
            printf("soak: seed %llu frame %ld (%.3f s, state %d, course %d): %s\n", (unsigned long long)seed, frames,
                   t, game_state, course_index, fail.text);
            printf("  the frame before: air_time %.9g, rail_index %d, wipeout_timer %.9g, speed %.9g\n",
                   (double)before.air_time, before.rail_index, (double)before.wipeout_timer, (double)before.speed);
            return 1;
        }
        if (practice && game_state == STATE_RIDING)
            practices++;
        // Counts entries, not frames, so the state the program starts in is not included until it
        // is entered again.
        if (game_state != last_state)
            visits[game_state]++;
        if (help_shown)
            help_frames++;
        // The whole frame is credited to the state and course it ended in.
        if (game_state == STATE_RIDING)
            riding[course_index] += dt;
        // Must stay behind the replay check and the visit count, which both compare with the state
        // of the previous frame.
        last_state = game_state;
    }
    printf("soak: seed %llu, %.0f s simulated in %ld frames: ok\n", (unsigned long long)seed, t, frames);
    printf("  riding %.0f s on GHOST RIDGE, %.0f s on TIMBER PASS, %.0f s on CROWN PARK\n", riding[0], riding[1],
           riding[2]);
    // Demonstrations are included in the replay count, not added to it. The overlay is given in
    // frames, unlike the riding times above, which are simulated seconds.
    printf("  entered: riding %ld, paused %ld, complete %ld, replay %ld (demonstrations %ld), title %ld;"
           " practices %ld; overlay open %ld frames\n",
           visits[STATE_RIDING], visits[STATE_PAUSED], visits[STATE_COMPLETE], visits[STATE_REPLAY], demos,
           visits[STATE_TITLE], practices, help_frames);
    return 0;
}
