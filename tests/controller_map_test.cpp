// The controller mapping: the keys each button sets while riding and in the menus, the sticks'
// dead zone and sectors, the triggers, a button keeping its keys while held across a state change,
// and a button that acted in a menu giving the run it starts nothing while held.
#include <gtest/gtest.h>

#include "app/controller_map.h"
#include "game/game.h"
#include "game_test_support.h"
#include "rider/rider.h"

TEST(ControllerMap, ButtonsSetTheKeysOfTheirPlace)
{
    struct Case { int button; InputMask riding, menu; const char* what; } cases[] = {
        {PAD_A, BIT_SPACE, BIT_ENTER, "A pops, and confirms in the menus"},
        {PAD_B, BIT_E, BIT_ESC, "B grabs indy, and goes back"},
        {PAD_X, BIT_Q, BIT_SPACE | BIT_R, "X grabs melon, retries or freezes the replay"},
        {PAD_Y, BIT_Z, BIT_P, "Y grabs the nose, replays or plays a demonstration"},
        {PAD_BACK, BIT_H, BIT_H, "Back shows the controls"},
        {PAD_GUIDE, 0, 0, "Guide belongs to the system"},
        {PAD_START, BIT_ESC, BIT_ENTER, "Start pauses and resumes"},
        {PAD_LEFT_STICK, BIT_C, BIT_C, "left stick click: camera"},
        {PAD_RIGHT_STICK, BIT_M, BIT_M, "right stick click: marker"},
        {PAD_LEFT_SHOULDER, BIT_SHIFT, BIT_SHIFT, "left shoulder: Shift"},
        {PAD_RIGHT_SHOULDER, BIT_F, BIT_F, "right shoulder: absorb"},
        {PAD_DPAD_UP, BIT_UP, BIT_UP, "d-pad flips"},
        {PAD_DPAD_DOWN, BIT_DOWN, BIT_DOWN, "d-pad flips"},
        {PAD_DPAD_LEFT, BIT_LEFT, BIT_LEFT, "d-pad steers"},
        {PAD_DPAD_RIGHT, BIT_RIGHT, BIT_RIGHT, "d-pad steers"},
    };
    static_assert(sizeof(cases) / sizeof(cases[0]) == PAD_BUTTONS);
    for (const Case& c : cases) {
        PadLatch riding = {}, menu = {};
        EXPECT_EQ(pad_buttons_mask(riding, 1u << c.button, true), c.riding) << c.what;
        EXPECT_EQ(pad_buttons_mask(menu, 1u << c.button, false), c.menu) << c.what;
    }
    // buttons beyond the standard ones (paddles, touchpad) set nothing
    PadLatch latch = {};
    EXPECT_EQ(pad_buttons_mask(latch, 0xFFFFu << PAD_BUTTONS, true), 0u);
    EXPECT_EQ(latch.down, 0u);
}

TEST(ControllerMap, SticksAndTriggers)
{
    struct Case { int16_t lx, ly, rx, ry, lt, rt; InputMask expected; const char* what; } cases[] = {
        {0, 0, 0, 0, 0, 0, 0, "at rest"},
        {-9000, 0, 0, 9000, 0, 0, 0, "inside the dead zone"},
        {7000, -7000, 0, 0, 0, 0, 0, "diagonal inside the dead zone"},
        {-32768, 0, 0, 0, 0, 0, BIT_LEFT, "full left"},
        {11000, 0, 0, 0, 0, 0, BIT_RIGHT, "just past the dead zone"},
        {0, -32768, 0, 0, 0, 0, BIT_UP, "up flips forward"},
        {0, 32767, 0, 0, 0, 0, BIT_DOWN, "down flips back"},
        {23170, -23170, 0, 0, 0, 0, BIT_RIGHT | BIT_UP, "diagonal"},
        {30790, -11207, 0, 0, 0, 0, BIT_RIGHT, "20 degrees off the side: side only"},
        {28377, -16384, 0, 0, 0, 0, BIT_RIGHT | BIT_UP, "30 degrees off the side: diagonal"},
        {-11207, 30790, 0, 0, 0, 0, BIT_DOWN, "20 degrees off down: down only"},
        {0, 0, -32768, 0, 0, 0, BIT_Q, "right stick left: melon"},
        {0, 0, 32767, 0, 0, 0, BIT_E, "right stick right: indy"},
        {0, 0, 0, -32768, 0, 0, BIT_Z, "right stick up: nose"},
        {0, 0, 0, 32767, 0, 0, BIT_X, "right stick down: tail"},
        {0, 0, 23000, 22000, 0, 0, BIT_E, "right stick diagonal: one grab"},
        {0, 0, 0, 0, 8191, 8191, 0, "triggers barely pulled"},
        {0, 0, 0, 0, 8192, 0, BIT_S, "left trigger brakes"},
        {0, 0, 0, 0, 0, 32767, BIT_W, "right trigger tucks"},
        {-32768, 0, 0, 32767, 0, 32767, BIT_LEFT | BIT_X | BIT_W, "all at once"},
    };
    for (const Case& c : cases) {
        const int16_t axes[PAD_AXES] = {c.lx, c.ly, c.rx, c.ry, c.lt, c.rt};
        EXPECT_EQ(pad_axes_mask(axes), c.expected) << c.what;
    }
}

// Start pauses the run; held on into the pause panel it must not resume it, and the next press does.
TEST(ControllerMap, HeldButtonKeepsTheKeysItWentDownWith)
{
    struct Frame { uint32_t buttons; bool riding; InputMask expected; } frames[] = {
        {1u << PAD_START, true, BIT_ESC},
        {1u << PAD_START, false, BIT_ESC},
        {1u << PAD_START | 1u << PAD_A, false, BIT_ESC | BIT_ENTER},
        {0, false, 0},
        {1u << PAD_START, false, BIT_ENTER},
        {1u << PAD_START, true, 0}, // it resumed the run: nothing more until let go
        {1u << PAD_A, true, BIT_SPACE},
        {0, true, 0},
        {1u << PAD_START, true, BIT_ESC},
    };
    PadLatch latch = {};
    int i = 0;
    for (const Frame& f : frames)
        EXPECT_EQ(pad_buttons_mask(latch, f.buttons, f.riding), f.expected) << "frame " << i++;
}

namespace {

// Frames of the game's loop with pad buttons (and keys) down: the mask as the shell makes it
// from the latch, then the state machine.
struct PadPlay {
    PadLatch latch = {};
    void frame(uint32_t buttons, InputMask keys = 0)
    {
        InputMask m = pad_buttons_mask(latch, buttons, game_state == STATE_RIDING && !help_shown) | keys;
        game_update(m, 1.0f / 60.0f);
    }
    void frames(int n, uint32_t buttons = 0)
    {
        for (int i = 0; i < n; i++)
            frame(buttons);
    }
    void tap(uint32_t buttons, InputMask keys = 0)
    {
        frame(buttons, keys);
        frame(0);
    }
};

// The menus the pad reaches from the title, each by the real flow on the park.
enum Menu { MENU_TITLE, MENU_PAUSED, MENU_RESULTS, MENU_REPLAY_OF_RUN, MENU_CONTROLS_IN_RUN };

void reach(PadPlay& pad, Menu menu)
{
    reset_game_globals();
    selected_mountain = 2;
    if (menu == MENU_TITLE)
        return;
    pad.tap(1u << PAD_A); // drop in
    pad.frames(90);
    if (menu == MENU_PAUSED)
        pad.tap(1u << PAD_START);
    if (menu == MENU_REPLAY_OF_RUN)
        pad.tap(0, BIT_P);
    if (menu == MENU_CONTROLS_IN_RUN)
        pad.tap(1u << PAD_BACK);
    for (int i = 0; menu == MENU_RESULTS && game_state == STATE_RIDING && i < 60 * 240; i++)
        pad.frame(0, BIT_W); // tucked down to the finish
}

} // namespace

// Every pad button that takes a menu into a run, held on for half a second after the change and
// then let go: the run must get nothing from it, so the rider neither charges nor pops.
TEST(ControllerMap, MenuButtonHeldIntoARunGivesItNothing)
{
    struct Case { Menu menu; int32_t menu_state; int button; const char* what; } cases[] = {
        {MENU_TITLE, STATE_TITLE, PAD_A, "A drops in"},
        {MENU_TITLE, STATE_TITLE, PAD_START, "Start drops in"},
        {MENU_PAUSED, STATE_PAUSED, PAD_A, "A resumes"},
        {MENU_PAUSED, STATE_PAUSED, PAD_START, "Start resumes"},
        {MENU_PAUSED, STATE_PAUSED, PAD_X, "X retries from the pause panel"},
        {MENU_RESULTS, STATE_COMPLETE, PAD_A, "A rides again"},
        {MENU_RESULTS, STATE_COMPLETE, PAD_START, "Start rides again"},
        {MENU_RESULTS, STATE_COMPLETE, PAD_X, "X retries from the results"},
        {MENU_REPLAY_OF_RUN, STATE_REPLAY, PAD_A, "A leaves a replay of the run"},
        {MENU_REPLAY_OF_RUN, STATE_REPLAY, PAD_B, "B leaves a replay of the run"},
        {MENU_REPLAY_OF_RUN, STATE_REPLAY, PAD_Y, "Y leaves a replay of the run"},
        {MENU_CONTROLS_IN_RUN, STATE_RIDING, PAD_A, "A closes the controls"},
        {MENU_CONTROLS_IN_RUN, STATE_RIDING, PAD_B, "B closes the controls"},
        {MENU_CONTROLS_IN_RUN, STATE_RIDING, PAD_BACK, "Back closes the controls"},
    };
    for (const Case& c : cases) {
        PadPlay pad;
        reach(pad, c.menu);
        ASSERT_EQ(game_state, c.menu_state) << c.what;
        ASSERT_EQ(help_shown, c.menu == MENU_CONTROLS_IN_RUN) << c.what;
        pad.frame(1u << c.button);
        EXPECT_EQ(game_state, STATE_RIDING) << c.what;
        EXPECT_FALSE(help_shown) << c.what;
        for (int i = 0; i < 90; i++) { // held 30 frames, then let go
            pad.frame(i < 30 ? 1u << c.button : 0);
            ASSERT_EQ(game_state, STATE_RIDING) << c.what << ", frame " << i;
            EXPECT_EQ(rider.space_held, 0) << c.what << ", frame " << i;
            EXPECT_EQ(rider.charge, 0.0f) << c.what << ", frame " << i;
            EXPECT_LE(rider.pop_timer, 0.0f) << c.what << ", frame " << i; // no pop waiting to fire
        }
    }
    reset_game_globals();
}
