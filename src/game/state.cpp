// The game's state machine: key presses from the held mask, the settings toggles with
// their toasts, the controls overlay, the title choices, the in-run keys and the replay
// controls. Owns the settings and the flow globals.
#include "game/game.h"

#include "world/course.h"

bool park_sunset = false;
bool goofy = false;
bool spin_backside = true;
bool slow_approach = false;
int32_t quality = 1;
bool sound_on = true;
bool music_on = true;
int32_t radio_track = 0;

const char* const radio_titles[RADIO_TITLE_COUNT] = {
    "CUT THE ROPE",   // 0
    "TRACKING ERROR", // 1
    "LONG WAY HOME",  // 2
};

int32_t game_state = STATE_TITLE;
// The mask from the previous game_update call; a key counts as pressed only in the call where its
// bit is set in the new mask and clear here.
InputMask prev_mask = 0;
const char* toast_text = "";
float toast_timer = 0.0f;
bool help_shown = false;
int32_t selected_mountain = 0;
int32_t camera_mode = 0;

float replay_playhead = 0.0f;
bool replay_frozen = false;
int32_t replay_return_state = STATE_RIDING;
bool demo_replay = false;

int32_t demo_kind = 16;
int32_t demo_variant = 0;
bool demo_up = false;
bool demo_down = false;

static constexpr const char* QUALITY_NAMES[3] = {
    "PERFORMANCE", // 0
    "BALANCED",    // 1
    "HIGH",        // 2
};

static constexpr float SLOW_APPROACH_SCALE = 0.4f;
static constexpr float SLOW_APPROACH_END_Z = 44.0f; // the practice kicker's lip

// One row of the demonstration choice on the title: the first row whose keys are all
// held with P wins; down_rule 0 = false, 1 = true, 2 = whether Down is held.
struct DemoChoice {
    InputMask keys;
    int32_t kind;
    int32_t variant;
    bool up;
    int32_t down_rule;
};

// Order matters because choose_demo stops at the first match: a pair must stand above its single
// keys, or Z with Up would be taken by the plain Z row. The last row asks for no keys, so it
// matches anything and must stay last.
static constexpr DemoChoice DEMO_CHOICES[] = {
    {BIT_Z | BIT_UP, 9, 9, true, 2},      // BS 540 + NOSE POKE
    {BIT_Z | BIT_SHIFT, 6, 6, false, 2},  // BS CORK 1080 + NOSE
    {BIT_Z, 4, 4, false, 2},              // NOSE GRAB
    {BIT_X | BIT_UP, 10, 10, true, 2},    // FS 720 + TAIL POKE
    {BIT_X | BIT_DOWN, 8, 8, false, 1},   // BS CORK 1080 + TAIL
    {BIT_X | BIT_SHIFT, 7, 7, false, 0},  // BS 720 + TAIL
    {BIT_X, 5, 5, false, 0},              // TAIL GRAB
    {BIT_UP, 3, 0, true, 2},              // METHOD
    {BIT_DOWN, 2, 0, false, 1},           // BS DOUBLE RODEO 900
    {BIT_E, 15, 0, false, 0},             // BS CORK 1080 + INDY
    {BIT_SHIFT, 17, 0, false, 0},         // SWITCH BS TRIPLE CORK 1620 + MELON
    {BIT_LEFT, 11, 0, false, 0},          // BS 1080 + TAIL
    {BIT_RIGHT, 12, 0, false, 0},         // BS DOUBLE CORK 1260 + MELON
    {BIT_W, 13, 0, false, 0},             // FS DOUBLE CORK 1260 + INDY
    {BIT_S, 14, 0, false, 0},             // SWITCH FS DOUBLE CORK 1440 + MELON
    {0, 16, 0, false, 0},                 // SWITCH BS 1620 + INDY, with nothing held
};
static_assert(sizeof(DEMO_CHOICES) / sizeof(DEMO_CHOICES[0]) == 16);

void show_toast(const char* text)
{
    // Only the pointer is kept, so the text must outlive the toast; the callers here pass literals
    // or entries of constant tables.
    toast_text = text;
    toast_timer = TOAST_SECONDS;
}

// Runs before game_update looks at the overlay or the state, so these keys also work in a replay,
// while paused and under the controls overlay. Stance is the exception: it changes only on the
// title.
static void apply_toggles(InputMask e)
{
    if (e & BIT_O) {
        park_sunset = !park_sunset;
        show_toast(park_sunset ? "CROWN PARK   /   SUNSET" : "CROWN PARK   /   DAYLIGHT");
    }
    if ((e & BIT_G) && game_state == STATE_TITLE) {
        goofy = !goofy;
        show_toast(goofy ? "GOOFY" : "REGULAR");
    }
    if (e & BIT_TAB) {
        spin_backside = !spin_backside;
        show_toast(spin_backside ? "BACKSIDE" : "FRONTSIDE");
    }
    if (e & BIT_B) {
        slow_approach = !slow_approach;
        show_toast(slow_approach ? "SLOW APPROACH" : "REAL TIME");
    }
    if (e & BIT_V) {
        quality = (quality + 1) % 3;
        show_toast(QUALITY_NAMES[quality]);
    }
    if (e & BIT_N) {
        sound_on = !sound_on;
        show_toast(sound_on ? "SOUND ON" : "MUTED");
    }
    // L moves to the next track and forces music and sound on, so the choice is heard. With K in
    // the same frame the track still advances, but the music ends up off.
    if (e & BIT_L) {
        music_on = true;
        sound_on = true;
        radio_track = (radio_track + 1) % 3;
        show_toast(radio_titles[radio_track]);
        if (e & BIT_K) {
            music_on = false;
            show_toast("MUSIC OFF");
        }
    } else if (e & BIT_K) {
        music_on = !music_on;
        if (music_on) {
            sound_on = true;
            show_toast(radio_titles[radio_track]);
        } else {
            show_toast("MUSIC OFF");
        }
    }
}

// J or I from any state: I wins over J.
static void practice_start(InputMask e, InputMask held)
{
    demo_replay = false;
    if (e & BIT_I)
        start_rail_practice();
    else
        start_jump_practice_facing((held & BIT_SHIFT) ? 0 : 1);
    selected_mountain = 2;
    game_state = STATE_RIDING;
    toast_timer = 0.0f;
}

static void choose_demo(InputMask held)
{
    for (const DemoChoice& c : DEMO_CHOICES) {
        // Extra held keys do not spoil a match; only the row's own bits must all be present.
        if ((held & c.keys) != c.keys)
            continue;
        demo_kind = c.kind;
        demo_variant = c.variant;
        demo_up = c.up;
        // With Z and Down held the plain Z row wins and its rule 2 gives true; with X and Down the
        // row's rule 1 gives true by itself.
        demo_down = c.down_rule == 2 ? (held & BIT_DOWN) != 0 : c.down_rule == 1;
        return;
    }
}

static void title_keys(InputMask e, InputMask held)
{
    if (e & BIT_P) {
        choose_demo(held);
        int32_t frames = start_demo(demo_kind);
        demo_replay = frames > 0;
        // Without frames the title stays up, though the demo choice has already been stored.
        if (frames > 0) {
            replay_frozen = false;
            selected_mountain = 2;
            game_state = STATE_REPLAY;
            replay_return_state = STATE_TITLE;
            replay_playhead = 0.0f;
            toast_timer = 0.0f;
        }
        return;
    }
    if (e & (BIT_I | BIT_J)) {
        practice_start(e, held);
        return;
    }
    // Adding 2 modulo 3 steps back without going negative: 0 becomes 2, 2 becomes 1.
    if (e & BIT_LEFT)
        selected_mountain = (selected_mountain + 2) % 3;
    if (e & BIT_RIGHT)
        selected_mountain = (selected_mountain + 1) % 3;
    if (e & BIT_ENTER) {
        start_course(selected_mountain);
        game_state = STATE_RIDING;
        toast_timer = 0.0f;
    }
}

static void leave_replay()
{
    game_state = replay_return_state;
    if (game_state != STATE_REPLAY)
        demo_replay = false;
}

static void replay_keys(InputMask e, float dt)
{
    // The count can exceed the ring's size, so the playable length is capped at what the ring
    // holds.
    int32_t n = replay_count < REPLAY_FRAMES ? replay_count : REPLAY_FRAMES;
    if (e & (BIT_P | BIT_ENTER | BIT_ESC)) {
        leave_replay();
    } else if (e & (BIT_LEFT | BIT_RIGHT)) {
        replay_frozen = true;
        // The fraction is dropped before stepping: from 12.7, Right gives 13 and Left gives 11.
        int32_t frame = (int32_t)replay_playhead + ((e & BIT_RIGHT) ? 1 : -1);
        if (frame > n - 1)
            frame = n - 1;
        // Tested after the upper limit, so an empty recording, where n - 1 is -1, still ends at 0.
        if (frame < 0)
            frame = 0;
        replay_playhead = (float)frame;
    } else if (e & BIT_SPACE) {
        replay_frozen = !replay_frozen;
    } else if (!replay_frozen) {
        // The playhead counts frames: demonstrations run at 60 a second, a replayed run at half
        // that.
        replay_playhead += dt * (demo_replay ? 60.0f : 30.0f);
        if (replay_playhead >= (float)n)
            leave_replay();
    }
}

static void riding_keys(InputMask e, InputMask held, float dt)
{
    if (e & BIT_ESC) {
        game_state = STATE_PAUSED;
        return;
    }
    if (e & BIT_M)
        show_toast(set_marker() ? "MARKER SET   /   R TO RETRY" : "SET A MARKER ON SNOW");
    float step_time = dt;
    // Slows only the grounded run-up on the jump line: a dt of 0.016 becomes 0.0064. Once air time
    // starts, or the lip is passed, the full step returns.
    if (slow_approach && rider.jump_line && rider.air_time == 0.0f && rider.pos_z < SLOW_APPROACH_END_Z)
        step_time = dt * SLOW_APPROACH_SCALE;
    sim_advance(held, step_time);
    if (rider.finished)
        game_state = STATE_COMPLETE;
}

void game_update(InputMask mask, float dt)
{
    // Counted down before the toggles, so a toast raised in this call keeps its full time.
    toast_timer -= dt;
    InputMask e = mask & ~prev_mask;
    // Stored before any early return; otherwise a key held across one would register as a new
    // press again on the next call.
    prev_mask = mask;
    apply_toggles(e);
    if (e & BIT_H) {
        help_shown = !help_shown;
        return;
    }
    if (help_shown) {
        // While the overlay is open nothing advances and no state changes.
        if (e & (BIT_ENTER | BIT_ESC))
            help_shown = false;
        return;
    }
    if (game_state == STATE_TITLE) {
        title_keys(e, mask);
        return;
    }
    if (e & (BIT_I | BIT_J)) {
        practice_start(e, mask);
        return;
    }
    if (e & BIT_C)
        camera_mode = (camera_mode + 1) % 3;
    // Must precede the P test below, so that P during a replay leaves it instead of restarting it.
    if (game_state == STATE_REPLAY) {
        replay_keys(e, dt);
        return;
    }
    if ((e & BIT_P) && replay_count > 2) {
        replay_frozen = false;
        replay_playhead = 0.0f;
        // Remembers riding, paused or complete, so leaving the replay resumes the same state.
        replay_return_state = game_state;
        game_state = STATE_REPLAY;
        return;
    }
    if (e & (BIT_R | BIT_T)) {
        // R passes true and T false; with both pressed, R decides.
        reset_run((e & BIT_R) != 0);
        game_state = STATE_RIDING;
        toast_timer = 0.0f;
        return;
    }
    if (game_state == STATE_PAUSED || game_state == STATE_COMPLETE) {
        if (e & BIT_ESC) {
            game_state = STATE_TITLE;
            if (e & BIT_ENTER)
                game_state = STATE_RIDING;
        } else if (e & BIT_ENTER) {
            // Enter resumes a paused run where it stood, but a completed one has to be reset
            // first.
            if (game_state == STATE_COMPLETE)
                reset_run(false);
            game_state = STATE_RIDING;
        }
        return;
    }
    if (game_state == STATE_RIDING)
        riding_keys(e, mask, dt);
}
