// Game controller to InputMask: which key bits each button and stick direction sets. Pure tables
// and functions, free of SDL, so the mapping is tested on its own; controller.cpp feeds it.
#pragma once
#include <cstdint>

#include "game/input.h"

// Buttons and axes of the standard controller layout, numbered as SDL's game controller API does.
enum PadButton : int {
    PAD_A,
    PAD_B,
    PAD_X,
    PAD_Y,
    PAD_BACK,
    PAD_GUIDE,
    PAD_START,
    PAD_LEFT_STICK,
    PAD_RIGHT_STICK,
    PAD_LEFT_SHOULDER,
    PAD_RIGHT_SHOULDER,
    PAD_DPAD_UP,
    PAD_DPAD_DOWN,
    PAD_DPAD_LEFT,
    PAD_DPAD_RIGHT,
    PAD_BUTTONS, // the extra buttons of some pads (paddles, share, touchpad) stay unbound
};
enum PadAxis : int {
    PAD_LEFT_X,
    PAD_LEFT_Y, // positive is down, as on every pad
    PAD_RIGHT_X,
    PAD_RIGHT_Y,
    PAD_TRIGGER_LEFT,  // 0 released .. 32767 fully pulled
    PAD_TRIGGER_RIGHT,
    PAD_AXES,
};

// A button sets one set of keys while a run is being ridden and another in the menus (title,
// pause, results, replay, controls overlay): A pops on snow and confirms elsewhere.
struct PadButtonBits {
    InputMask riding;
    InputMask menu;
};
inline constexpr PadButtonBits PAD_BUTTON_BITS[PAD_BUTTONS] = {
    {BIT_SPACE, BIT_ENTER},         // A: charge and pop / drop in, resume, ride again
    {BIT_E, BIT_ESC},               // B: indy grab / back (pause panel to the title)
    {BIT_Q, BIT_SPACE | BIT_R},     // X: melon grab / retry from the marker, freeze the replay
    {BIT_Z, BIT_P},                 // Y: nose grab / replay, or a demonstration on the title
    {BIT_H, BIT_H},                 // Back: the controls
    {0, 0},                         // Guide: left to the system
    {BIT_ESC, BIT_ENTER},           // Start: pause / resume, drop in
    {BIT_C, BIT_C},                 // left stick click: camera
    {BIT_M, BIT_M},                 // right stick click: set a marker
    {BIT_SHIFT, BIT_SHIFT},         // left shoulder: deep carve, tweak, shifty, 180 out
    {BIT_F, BIT_F},                 // right shoulder: absorb
    {BIT_UP, BIT_UP},               // d-pad up: flip forward
    {BIT_DOWN, BIT_DOWN},           // d-pad down: flip back
    {BIT_LEFT, BIT_LEFT},           // d-pad left: steer, spin, pick the mountain, step the replay
    {BIT_RIGHT, BIT_RIGHT},         // d-pad right
};

// A stick inside this much of its travel (about 30 %) sets nothing: worn sticks rest off centre.
inline constexpr int32_t PAD_STICK_DEAD_ZONE = 10000;
// A trigger counts from a quarter of its pull.
inline constexpr int32_t PAD_TRIGGER_THRESHOLD = 8192;
// Left stick in eight sectors of 45 degrees: a direction counts while the stick is within 67.5
// degrees of it, so diagonals (cork at the lip, steer while flipping) have their own sectors.
// sin^2(22.5 degrees): the squared share of the length an axis needs.
inline constexpr float PAD_SECTOR_SHARE = 0.14644661f;

// Key bits of the sticks and triggers: left stick steers and flips (eight ways), right stick
// grabs (four ways: up nose, down tail, left melon, right indy), left trigger brakes, right tucks.
inline InputMask pad_axes_mask(const int16_t axes[PAD_AXES])
{
    InputMask m = 0;
    float lx = axes[PAD_LEFT_X], ly = axes[PAD_LEFT_Y];
    float left2 = lx * lx + ly * ly;
    if (left2 > (float)PAD_STICK_DEAD_ZONE * (float)PAD_STICK_DEAD_ZONE) {
        if (lx * lx >= PAD_SECTOR_SHARE * left2)
            m |= lx < 0.0f ? BIT_LEFT : BIT_RIGHT;
        if (ly * ly >= PAD_SECTOR_SHARE * left2)
            m |= ly < 0.0f ? BIT_UP : BIT_DOWN;
    }
    float rx = axes[PAD_RIGHT_X], ry = axes[PAD_RIGHT_Y];
    if (rx * rx + ry * ry > (float)PAD_STICK_DEAD_ZONE * (float)PAD_STICK_DEAD_ZONE) {
        if (rx * rx > ry * ry)
            m |= rx < 0.0f ? BIT_Q : BIT_E;
        else
            m |= ry < 0.0f ? BIT_Z : BIT_X;
    }
    if (axes[PAD_TRIGGER_LEFT] >= PAD_TRIGGER_THRESHOLD)
        m |= BIT_S;
    if (axes[PAD_TRIGGER_RIGHT] >= PAD_TRIGGER_THRESHOLD)
        m |= BIT_W;
    return m;
}

// The buttons held, and the key bits each took when it went down. A button keeps its bits until
// it is released, so Start that paused a run does not resume it in the next frame. One that went
// down in a menu gives a run nothing while it stays down: X that retried from the pause panel
// would otherwise hold Space into the run and charge a pop.
struct PadLatch {
    uint32_t down;                  // bit b: button b was held in the previous frame
    uint32_t from_menu;             // bit b: button b went down in a menu
    InputMask bits[PAD_BUTTONS];
};

// Key bits of the buttons held (or pressed and released) in this frame, one bit per PadButton;
// riding chooses the column for buttons that go down now.
inline InputMask pad_buttons_mask(PadLatch& latch, uint32_t buttons, bool riding)
{
    InputMask m = 0;
    for (int b = 0; b < PAD_BUTTONS; b++) {
        if (!(buttons >> b & 1))
            continue;
        if (!(latch.down >> b & 1)) {
            latch.bits[b] = riding ? PAD_BUTTON_BITS[b].riding : PAD_BUTTON_BITS[b].menu;
            latch.from_menu = (latch.from_menu & ~(1u << b)) | (riding ? 0u : 1u << b);
        }
        if (!(riding && (latch.from_menu >> b & 1)))
            m |= latch.bits[b];
    }
    latch.down = buttons & ((1u << PAD_BUTTONS) - 1);
    return m;
}
