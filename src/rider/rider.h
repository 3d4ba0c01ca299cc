// Rider simulation: the RiderState record, its value sets, the live rider and the
// marker copy, and the physics step with its take-off, air, landing, rail, butter and
// wipeout entry points. The step is the only writer of `rider` during a run.
#pragma once
#include <cstdint>
#include <type_traits>

#include "game/input.h"
#include "world/world.h"

// --- value sets ----------------------------------------------------------------------

enum GrabId : int32_t {
    GRAB_NONE = 0,
    GRAB_INDY = 1,
    GRAB_TAIL = 2,
    GRAB_TUCK_KNEE = 3,
    GRAB_TAIL_POKE = 4,
    GRAB_WEDDLE = 5,
    GRAB_MELON = -1,
    GRAB_NOSE = -2,
    GRAB_METHOD = -3,
    GRAB_NOSE_POKE = -4,
    GRAB_ROCKET_AIR = -5,
};

enum RailTrick : int32_t {
    RAIL_FIFTY_FIFTY = 0,
    RAIL_BOARDSLIDE = 1,
    RAIL_NOSE_PRESS = 2,
    RAIL_TAIL_PRESS = 3,
};

enum LandingZone : int32_t {
    ZONE_NONE = 0,
    ZONE_ON_DECK = 1,
    ZONE_KNUCKLE = 2,
    ZONE_LANDING_FACE = 3,
    ZONE_DEEP = 4,
};

enum EdgeCall : int32_t {
    EDGE_CALL_NONE = 0,
    EDGE_CALL_LIGHT = 1,    // LIGHT EDGE
    EDGE_CALL_OFF_LINE = 2, // OFF LINE
    EDGE_CALL_OPPOSITE = 3, // OPPOSITE EDGE
};

enum TrickKind : int32_t {
    TRICK_SHORT_AIR = 0, // air without half-turns
    TRICK_AIR = 1,       // air over 0.83 s
    TRICK_BIG_AIR = 2,   // air over 1.5 s
    TRICK_SPIN = 3,
    TRICK_RAIL = 4,
    TRICK_WIPEOUT = 5,
    TRICK_BUTTER = 6, // butter 180
};

enum SimEvent : int32_t {
    EVENT_NONE = 0,
    EVENT_TAKEOFF = 1,
    EVENT_LANDING = 2,
    EVENT_RAIL = 3,
    EVENT_WIPEOUT = 4,
};

// --- the record ----------------------------------------------------------------------

// One plain record of scalars, copied whole by the marker and the replay ring.
// Flags are one byte holding 0 or 1. Field order is fixed: replays depend on it.
struct RiderState {
    float pos_x;
    float pos_z;
    float pos_y; // board contact point; rail height + 0.57 on a rail
    float heading;
    float edge;
    float speed;
    float vel_y;
    float charge;
    float brake;
    float tuck;
    float air_time; // 0 exactly when on snow or a rail
    float spin_angle;
    float spin_rate;
    float flip_angle;
    float grab;
    float grab_time;
    float run_time;
    float total_air;
    float top_speed;
    float best_air;
    float combo_timer;
    float compress;
    float wipeout_timer;
    float crash_grace;
    float rail_dist;
    float label_timer;
    float pop_timer;
    float heading_smooth;
    int32_t score;
    int32_t combo_count;
    int32_t wipeouts;
    int32_t last_points;
    int32_t air_grab;
    int32_t rail_index; // -1 = none
    int32_t label_halfturns;
    int32_t label_kind;
    int32_t label_grab;
    uint8_t label_flip;
    uint8_t air_flip;
    uint8_t facing; // 1 = switch
    uint8_t finished;
    uint8_t space_held;
    uint8_t space_prev;
    float twist;
    float shifty;
    float grab_reach;
    float tweak_time;
    float no_grab_time;
    float flight_time;
    float time_to_land;
    float rot_spin_dir;
    float rot2_angle;
    float rot_start;
    float rot_period;
    float press;
    float slide;
    float slide_time;
    float press_time;
    float land_severity;
    float crouch;
    float takeoff_charge;
    float takeoff_slope;
    int32_t flips;
    int32_t label_flips;
    int32_t rail_trick;
    int32_t label_rail_trick;
    int32_t grab_id;
    int32_t tweak_grab;
    int32_t clean;
    int32_t label_tweaked;
    uint8_t rot_offaxis;
    uint8_t jump_line;
    uint8_t jump_practice;
    float pose_cache[24]; // written by the pose queries only
    float down_hold;
    float rodeo_bias;
    float flip_settle;
    float inertia;
    float inertia_ref;
    float inertia_ratio;
    float spin_momentum;
    float spot_landing;
    float flip_axis_fix[2];
    float hands_time;
    float hand_l[3];
    float hand_r[3];
    float hand_l_vel[3];
    float hand_r_vel[3];
    int32_t inverted_count;
    uint8_t inverted_latch;
    float tumble_dir;
    float tumble_angle;
    float tumble_rate;
    float tumble_severity;
    float tumble_slide;
    float inrun_speed;
    float rot_progress;
    float spin_flip_mix;
    float spin_commit;
    float last_air;
    float last_grab_time;
    float setup_turn;
    float setup_time;
    float setup_edge;
    float next_jump; // 100 = none
    float takeoff_heading;
    int32_t setup_side;
    int32_t takeoff_side;
    int32_t edge_call;
    uint8_t jump_takeoff;
    uint8_t takeoff_right_lead;
    uint8_t takeoff_switch;
    float setup_quality;
    float spin_quality;
    float spin_wobble;
    float landing_wobble;
    float drift;
    float takeoff_edge;
    float landing_error;
    float pop_flex;
    float pop_flex_vel;
    float crouch_vel;
    float edge_s1;
    float edge_s2;
    float edge_s3;
    float grab_blend;
    float grab_smooth;
    float charge_crouch;
    float lean;
    float crouch_smooth;
    float lip_anticipation;
    float bob;
    int32_t spin_dir;
    int32_t flip_dir;
    float skid_ratio;
    float carve_grip;
    float board_yaw_prev;
    float board_yaw_vel;
    float align;
    float align_vel;
    float landing_spin;
    float board_yaw;
    float turn_rate;
    float impact;
    float skid;
    float powder;
    float load;
    float edge_side;
    float curvature;
    float takeoff_grade;
    float land_shock;
    float pitch_in;
    float steer_in;
    float air_pitch;
    float air_yaw;
    float spin_wind;
    float flip_wind;
    float peak_spin_rate;
    float spin_blur;
    uint8_t rot_active;
    uint8_t rot_ready;
    float prewind;
    float takeoff_prewind;
    float rail_lean;
    float spin_time;
    float spin_power;
    float landing_speed;
    float air_drag;
    float pop_butter;
    float pop_butter_lean;
    float butter_pop;
    float butter;
    float butter_spin_rate;
    float butter_angle;
    float butter_progress;
    float butter_cooldown;
    float butter_lean;
    float kicker_z; // 0 = not from a jump's lip
    float land_dist;
    float knuckle_dist;
    float slope_factor; // 0 in the air
    int32_t butter_dir;
    int32_t butter_side;
    int32_t landing_zone;
    int32_t face_streak;
    float streak_lip;
    float stance_blend;
    float carve_load;
    float carve_depth;
    float grab_hold;
    float grab_target;
    float grab_strength;
    float grab_pose;
    int32_t held_grab;
    int32_t first_grab;
    int32_t earlier_grab;
    uint8_t butter_active;
    float shifty_vel;
    float shifty_hold;
    float land_shifty;
    float land_shifty_vel;
    float land_spin_rate;
    float land_air_yaw;
    int32_t shifty_side;
    int32_t shifty_count;
    float air_press;
    float butter_turn;
    float air_press_side;
    int32_t butter_armed;
    uint8_t butter_from_air;
    float rail_offset;
    float rail_near;
    float rail_near2;
    float spin_damp;
    uint8_t rail_practice;
    uint8_t from_rail;
    float foot_tilt;
    float foot_roll;
    float foot_clearance;
    float deep_carve;
    float pump_credit;
    float pump_gain;
    float pump_quality;
    float tuck_penalty;
    float absorb;
    float takeoff_absorb;
    float land_absorb;
    float absorb_used;
    float land_backtrack;
    uint8_t poke_active;
    float poke;
    float poke_vel;
    float grab_twist;
    float absorb_pose;
    float lip_absorb;
    float lip_absorb2;
    float pop_early;
    float lip_pop;
    float land_tilt;
    float stance_target;
    float land_grade_x;
    float land_grade_z;
    float landing_error2;
    float ground_time;
    float land_squash;
};
static_assert(std::is_trivially_copyable_v<RiderState>, "RiderState is copied as bytes");
static_assert(std::is_standard_layout_v<RiderState>);

// --- globals -------------------------------------------------------------------------

extern RiderState rider;        // the live rider
extern RiderState marker_state; // saved by the marker (key M), restored by a retry
extern int32_t sim_event;       // SimEvent: last event of this frame's steps

inline constexpr float SIM_DT = 1.0f / 120.0f; // the fixed step
inline constexpr float INRUN_END_Z = 44.0f;    // a jump practice's in-run ends here
inline constexpr float NO_JUMP_AHEAD = 100.0f; // next_jump when no jump is ahead

// --- the step --------------------------------------------------------------------------

// Advances `rider` by one step of dt (1/120 s in play) with the keys held.
void physics_step(InputMask keys, float dt);

// Distance to the nearest jump lip ahead of (x, z) within its width + 1, or 100.
float nearest_jump_ahead(float x, float z);

// --- pop and take-off ------------------------------------------------------------------

// Turns the rider's state into an air with the given upward speed.
void take_off(float vel_y, bool at_jump);
// Seconds until the predicted touch-down for an upward speed vel_y from here.
float predict_flight(float vel_y);
// The set-up carve before a jump; heading_before is the heading before this step's turn.
void track_setup(float dt, float heading_before);
// Judges the spin when its direction is chosen in the air.
void spin_takeoff_call(int dir);
// Distance within which a released pop waits for a jump's lip.
float pop_reach();

// --- air -----------------------------------------------------------------------------

// Height of the lower board end above the snow at touch-down, 0..0.2 m.
float foot_check();

// --- landing, rails, butters, wipeouts -------------------------------------------------

// Ends an air on snow (rail null) or on the given rail.
void land(const Rail* rail);
void wipe_out();
// Leaves the current rail at its end (popped false) or with a pop.
void rail_exit(InputMask keys, bool popped);
// Butter press and butter 180s on snow, after the edge update.
void butter_controls(InputMask keys, float dt, float steer);
