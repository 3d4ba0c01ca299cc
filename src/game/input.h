// The InputMask: one bit per key held in a frame, or pressed and released within it; presses are
// edges against the previous mask.
#pragma once
#include <cstdint>

typedef uint32_t InputMask;

enum : uint32_t {
    BIT_LEFT = 1u << 0,   // A, Left arrow
    BIT_RIGHT = 1u << 1,  // D, Right arrow
    BIT_W = 1u << 2,
    BIT_S = 1u << 3,
    BIT_SPACE = 1u << 4,
    BIT_Q = 1u << 5,
    BIT_E = 1u << 6,
    BIT_DOWN = 1u << 7,
    BIT_ENTER = 1u << 8,
    BIT_ESC = 1u << 9,
    BIT_R = 1u << 10,
    BIT_M = 1u << 11,
    BIT_T = 1u << 12,
    BIT_C = 1u << 13,
    BIT_P = 1u << 14,
    BIT_H = 1u << 15,
    BIT_V = 1u << 16,
    BIT_N = 1u << 17,
    BIT_Z = 1u << 18,
    BIT_X = 1u << 19,
    BIT_SHIFT = 1u << 20, // left or right Shift
    BIT_J = 1u << 21,
    BIT_L = 1u << 22,
    BIT_K = 1u << 23,
    BIT_G = 1u << 24,
    BIT_B = 1u << 25,
    BIT_TAB = 1u << 26,
    BIT_UP = 1u << 27,
    BIT_O = 1u << 28,
    BIT_I = 1u << 29,
    BIT_F = 1u << 30,
};

// SDL scancodes of bits 0..26 in bit order; the second keys of bits 0, 1, 20 and bits 27..30 are tested apart.
inline constexpr int INPUT_SCANCODES[27] = {
    4,   // BIT_LEFT (A)
    7,   // BIT_RIGHT (D)
    26,  // BIT_W
    22,  // BIT_S
    44,  // BIT_SPACE
    20,  // BIT_Q
    8,   // BIT_E
    81,  // BIT_DOWN
    40,  // BIT_ENTER
    41,  // BIT_ESC
    21,  // BIT_R
    16,  // BIT_M
    23,  // BIT_T
    6,   // BIT_C
    19,  // BIT_P
    11,  // BIT_H
    25,  // BIT_V
    17,  // BIT_N
    29,  // BIT_Z
    27,  // BIT_X
    225, // BIT_SHIFT (left)
    13,  // BIT_J
    15,  // BIT_L
    14,  // BIT_K
    10,  // BIT_G
    5,   // BIT_B
    43,  // BIT_TAB
};
static_assert(sizeof(INPUT_SCANCODES) / sizeof(INPUT_SCANCODES[0]) == 27);

// The keys tested one by one: the second keys of bits 0, 1 and 20, and bits 27..30.
struct ExtraKey {
    int scancode;
    InputMask bit;
};
inline constexpr ExtraKey INPUT_EXTRA_KEYS[7] = {
    {80, BIT_LEFT},   // Left arrow
    {79, BIT_RIGHT},  // Right arrow
    {229, BIT_SHIFT}, // right Shift
    {82, BIT_UP},
    {18, BIT_O},
    {12, BIT_I},
    {9, BIT_F},
};

// Builds the mask from a keyboard state indexed by scancode (1 = held).
inline InputMask sample_keyboard(const uint8_t* keys)
{
    InputMask m = 0;
    for (int b = 0; b < 27; b++)
        if (keys[INPUT_SCANCODES[b]])
            m |= 1u << b;
    for (const ExtraKey& k : INPUT_EXTRA_KEYS)
        if (keys[k.scancode])
            m |= k.bit;
    return m;
}

// The bit a key-down event of this scancode latches for its frame (0 for keys outside the mask,
// F11 among them), so a tap that begins and ends between two keyboard samples still counts once.
// Key repeats of a held key add nothing, so its release is seen in the frame it happens; Space
// keeps latching its repeats, as it always has.
inline InputMask key_down_mask(int scancode, bool repeat)
{
    if (repeat && scancode != 44) // Space
        return 0;
    InputMask m = 0;
    for (int b = 0; b < 27; b++)
        if (INPUT_SCANCODES[b] == scancode)
            m |= 1u << b;
    for (const ExtraKey& k : INPUT_EXTRA_KEYS)
        if (k.scancode == scancode)
            m |= k.bit;
    return m;
}

// The five frames of the test-mode script.
inline InputMask test_script_mask(int frame)
{
    switch (frame) {
    case 1: return BIT_ENTER;
    case 3: return BIT_ESC;
    case 4: return BIT_H;
    default: return 0;
    }
}
