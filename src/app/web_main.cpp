// The browser's program entry and frame loop: the only code that knows the browser. The page
// (web/page.js) fetches the two data files into the file system, shows the frames and plays
// the queued sound; everything else is the same game as on the desktop.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstring>

#include "app/assets.h"
#include "app/controller_map.h"
#include "app/frame_loop.h"
#include "audio/audio.h"
#include "game/game.h"
#include "game/input.h"
#include "render/targets.h"
#include "ui/ui.h"
#include "world/course.h"

// --- the page's side -------------------------------------------------------------------------

EM_JS(void, page_ready, (), { Module.page.ready(); });
EM_JS(void, page_stop, (int code, const char* message), { Module.page.stop(code, message ? UTF8ToString(message) : ""); });
EM_JS(void, page_present, (const uint8_t* pixels, int width, int height), { Module.page.present(pixels, width, height); });
EM_JS(int, page_audio_queued, (), { return Module.page.audioQueued(); });
EM_JS(void, page_audio_queue, (const int16_t* samples, int count), { Module.page.audioQueue(samples, count); });
EM_JS(void, page_toggle_fullscreen, (), { Module.page.toggleFullscreen(); });

// --- keyboard ----------------------------------------------------------------------------------

// Held keys by scancode, numbered as on the desktop (USB usage numbers), and the keys that went
// down since the last frame, so a tap between two frames still counts.
static uint8_t keys_held[256];
static InputMask keys_pressed;

static constexpr int SCANCODE_F11 = 68;

struct NamedKey {
    const char* code;
    int scancode;
};
static constexpr NamedKey NAMED_KEYS[] = {
    {"Enter", 40},      {"Escape", 41},     {"Backspace", 42},  {"Tab", 43},         {"Space", 44},
    {"ArrowRight", 79}, {"ArrowLeft", 80},  {"ArrowDown", 81},  {"ArrowUp", 82},     {"ShiftLeft", 225},
    {"ShiftRight", 229}, {"ControlLeft", 224}, {"AltLeft", 226}, {"ControlRight", 228}, {"AltRight", 230},
    {"NumpadEnter", 88},
};

// KeyboardEvent.code names the key's place, whatever the layout, as the scancodes do.
static int scancode_of(const char* code)
{
    if (strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == 0)
        return 4 + (code[3] - 'A');
    if (strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == 0)
        return code[5] == '0' ? 39 : 30 + (code[5] - '1');
    if (code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
        int n = code[2] == 0 ? code[1] - '0' : (code[1] - '0') * 10 + (code[2] - '0');
        if (n >= 1 && n <= 12 && (code[2] == 0 || code[3] == 0))
            return 57 + n;
    }
    for (const NamedKey& k : NAMED_KEYS)
        if (strcmp(code, k.code) == 0)
            return k.scancode;
    return 0;
}

static bool game_running; // the loop has started: keys go to the game

static EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void*)
{
    int scancode = scancode_of(e->code);
    if (!game_running || scancode == 0)
        return EM_FALSE;
    // keys the game does not read stay the browser's: F5 reloads, F12 opens its tools
    bool game_key = scancode == SCANCODE_F11 || key_down_mask(scancode, false) != 0;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
        if (scancode == SCANCODE_F11) {
            page_toggle_fullscreen(); // within the key's own handler, as the browser asks
            return EM_TRUE;
        }
        keys_held[scancode] = 1;
        keys_pressed |= key_down_mask(scancode, e->repeat != 0);
    } else {
        keys_held[scancode] = 0;
    }
    // the browser's own use of the game's keys (Space scrolls, Tab moves the focus) waits while
    // the game plays; with Ctrl, Alt or the system key they stay the browser's
    return game_key && (!(e->ctrlKey || e->altKey || e->metaKey) || type == EMSCRIPTEN_EVENT_KEYUP);
}

// A page that loses the focus gets no key-ups: forget the held keys, and pause a run.
static void focus_lost()
{
    memset(keys_held, 0, sizeof(keys_held));
    if (game_state == STATE_RIDING)
        game_state = STATE_PAUSED;
}

static EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void*)
{
    focus_lost();
    return EM_FALSE;
}

static EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void*)
{
    if (e->hidden)
        focus_lost();
    return EM_FALSE;
}

// --- game controllers --------------------------------------------------------------------------

// The browser's standard layout numbers buttons its own way: the button of each PadButton.
static constexpr int STANDARD_BUTTON[PAD_BUTTONS] = {
    0,  // A
    1,  // B
    2,  // X
    3,  // Y
    8,  // Back
    16, // Guide
    9,  // Start
    10, // left stick click
    11, // right stick click
    4,  // left shoulder
    5,  // right shoulder
    12, // d-pad up
    13, // d-pad down
    14, // d-pad left
    15, // d-pad right
};
static constexpr int STANDARD_TRIGGER_LEFT = 6, STANDARD_TRIGGER_RIGHT = 7;
static constexpr int MAX_PADS = 8;

static PadLatch pad_latch;

static int16_t axis_value(double v)
{
    double s = v * 32767.0;
    return (int16_t)(s < -32768.0 ? -32768.0 : s > 32767.0 ? 32767.0 : s);
}

// Pads with the standard layout set the same keys as on the desktop; others are left alone, as
// SDL leaves pads without a mapping.
static InputMask pads_mask(bool riding)
{
    uint32_t buttons = 0;
    InputMask m = 0;
    if (emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS) {
        int count = emscripten_get_num_gamepads();
        for (int i = 0; i < count && i < MAX_PADS; i++) {
            EmscriptenGamepadEvent pad;
            if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected ||
                strcmp(pad.mapping, "standard") != 0)
                continue;
            for (int b = 0; b < PAD_BUTTONS; b++)
                if (STANDARD_BUTTON[b] < pad.numButtons && pad.digitalButton[STANDARD_BUTTON[b]])
                    buttons |= 1u << b;
            int16_t axes[PAD_AXES] = {};
            for (int a = 0; a < 4 && a < pad.numAxes; a++)
                axes[a] = axis_value(pad.axis[a]);
            if (STANDARD_TRIGGER_RIGHT < pad.numButtons) {
                axes[PAD_TRIGGER_LEFT] = axis_value(pad.analogButton[STANDARD_TRIGGER_LEFT]);
                axes[PAD_TRIGGER_RIGHT] = axis_value(pad.analogButton[STANDARD_TRIGGER_RIGHT]);
            }
            m |= pad_axes_mask(axes);
        }
    }
    return m | pad_buttons_mask(pad_latch, buttons, riding);
}

// --- the frame loop ----------------------------------------------------------------------------

static int16_t samples[1536];
static uint32_t last_ticks;
static bool test_mode;
static int32_t test_frame;

static uint32_t ticks() { return (uint32_t)emscripten_get_now(); }

static void frame()
{
    uint32_t now = ticks();
    // the browser calls at the display's rate: on a fast display, keep frames near 16 ms apart
    if (!test_mode && now - last_ticks < 12)
        return;
    InputMask mask = keys_pressed | sample_keyboard(keys_held) | pads_mask(game_state == STATE_RIDING && !help_shown);
    keys_pressed = 0;
    advance_frame(mask, now - last_ticks, test_mode, test_frame);

    int queued = page_audio_queued(); // negative until the page has sound
    if (queued >= 0 && queued <= 4799) {
        audio_fill(samples, 1536);
        page_audio_queue(samples, 1536);
    }
    page_present((const uint8_t*)frame_buffer, render_width, render_height);

    if (test_mode) {
        print_test_frame(test_frame);
        test_frame++;
        if (test_frame == 5) {
            fflush(stdout);
            emscripten_cancel_main_loop();
            page_stop(test_mode_passed() ? 0 : 7, nullptr);
            return;
        }
    }
    last_ticks = now;
}

static void start_loop()
{
    game_running = true;
    last_ticks = ticks();
    emscripten_set_main_loop(frame, 0, 0);
}

// Called by the page once the player has clicked (sound may start only after a gesture).
extern "C" EMSCRIPTEN_KEEPALIVE void web_start()
{
    if (!game_running)
        start_loop();
}

// What the browser tests read of a game in play: 0 the state, 1 the heading, 2 the time in the
// air, 3 the distance down the course, 4 the lean, 5 the render width.
extern "C" EMSCRIPTEN_KEEPALIVE double web_status(int what)
{
    switch (what) {
    case 0: return game_state;
    case 1: return rider.heading;
    case 2: return rider.air_time;
    case 3: return rider.pos_z;
    case 4: return rider.lean;
    default: return render_width;
    }
}

int main(int argc, char** argv)
{
    // the page has put both files into the working directory
    if (!load_assets()) {
        const char* message = "Keep Quelvarin.dat beside Quelvarin.";
        puts(message);
        page_stop(1, message);
        return 1;
    }
    course_build_threads = 1; // a page has no threads
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, on_key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, on_key);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, on_blur);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, on_visibility);
    if (argc > 1 && strcmp(argv[1], "--test") == 0) {
        if (!radio_self_check()) {
            fflush(stdout);
            page_stop(8, nullptr);
            return 8;
        }
        test_mode = true;
        start_loop();
        return 0;
    }
    page_ready();
    return 0;
}
