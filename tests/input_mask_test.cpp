// Keyboard sampling into the InputMask, the key-down latch, and the test-mode script.
#include <gtest/gtest.h>

#include <cstring>

#include "game/input.h"
#include "game_test_support.h"

namespace {

// Every key of the mask with its bit, written out apart from the tables in the header.
struct KeyCase {
    int scancode;
    uint32_t bit;
};
constexpr KeyCase KEYS[] = {
    {4, BIT_LEFT}, {80, BIT_LEFT}, {7, BIT_RIGHT}, {79, BIT_RIGHT}, {26, BIT_W}, {22, BIT_S}, {44, BIT_SPACE},
    {20, BIT_Q}, {8, BIT_E}, {81, BIT_DOWN}, {40, BIT_ENTER}, {41, BIT_ESC}, {21, BIT_R}, {16, BIT_M},
    {23, BIT_T}, {6, BIT_C}, {19, BIT_P}, {11, BIT_H}, {25, BIT_V}, {17, BIT_N}, {29, BIT_Z}, {27, BIT_X},
    {225, BIT_SHIFT}, {229, BIT_SHIFT}, {13, BIT_J}, {15, BIT_L}, {14, BIT_K}, {10, BIT_G}, {5, BIT_B},
    {43, BIT_TAB}, {82, BIT_UP}, {18, BIT_O}, {12, BIT_I}, {9, BIT_F},
};
// Keys outside the mask: F11 is handled as an event of its own, the others are unbound.
constexpr int UNBOUND[] = {68, 0, 30, 39, 224, 230, 58, 511};

} // namespace

TEST(InputMask, EveryKeyHasItsBit)
{
    uint8_t keys[512];
    for (const KeyCase& c : KEYS) {
        memset(keys, 0, sizeof(keys));
        keys[c.scancode] = 1;
        EXPECT_EQ(sample_keyboard(keys), c.bit) << c.scancode;
    }
    for (int scancode : UNBOUND) {
        memset(keys, 0, sizeof(keys));
        keys[scancode] = 1;
        EXPECT_EQ(sample_keyboard(keys), 0u) << scancode;
    }
    memset(keys, 1, sizeof(keys));
    EXPECT_EQ(sample_keyboard(keys), 0x7FFFFFFFu); // bit 31 is never set
}

TEST(InputMask, EveryKeyDownLatchesItsBit)
{
    InputMask all = 0;
    for (const KeyCase& c : KEYS) {
        EXPECT_EQ(key_down_mask(c.scancode, false), c.bit) << c.scancode;
        EXPECT_EQ(key_down_mask(c.scancode, true), c.scancode == 44 ? BIT_SPACE : 0u) << c.scancode; // repeats
        all |= key_down_mask(c.scancode, false);
    }
    EXPECT_EQ(all, 0x7FFFFFFFu);
    for (int scancode : UNBOUND) {
        EXPECT_EQ(key_down_mask(scancode, false), 0u) << scancode;
        EXPECT_EQ(key_down_mask(scancode, true), 0u) << scancode;
    }
    EXPECT_EQ(key_down_mask(-1, false), 0u);
}

// A frame as the loop builds it: the key-down events of the frame (negative: a key repeat of
// that scancode), then the keys still held.
static InputMask frame_mask(std::initializer_list<int> key_downs, std::initializer_list<int> held)
{
    uint8_t keys[512] = {};
    for (int k : held)
        keys[k] = 1;
    InputMask m = 0;
    for (int k : key_downs)
        m |= key_down_mask(k < 0 ? -k : k, k < 0);
    return m | sample_keyboard(keys);
}

// A tap pressed and released between two samples acts once; a held key with its repeats acts once.
TEST(InputMask, TapBetweenTwoSamplesActsOnce)
{
    reset_game_globals();
    game_update(frame_mask({11}, {}), 0.016f); // H tapped
    EXPECT_TRUE(help_shown);
    game_update(frame_mask({}, {}), 0.016f);
    EXPECT_TRUE(help_shown);
    game_update(frame_mask({41}, {}), 0.016f); // Escape tapped closes it
    EXPECT_FALSE(help_shown);

    game_update(frame_mask({25}, {}), 0.016f); // V tapped
    EXPECT_EQ(quality, 2);
    game_update(frame_mask({}, {}), 0.016f);
    game_update(frame_mask({25}, {25}), 0.016f); // pressed again and held, with key repeats
    game_update(frame_mask({-25}, {25}), 0.016f);
    game_update(frame_mask({}, {25}), 0.016f);
    EXPECT_EQ(quality, 0);
    game_update(frame_mask({}, {}), 0.016f);
    EXPECT_EQ(quality, 0);

    // released in a frame whose poll still had a repeat: the release shows in that frame
    game_update(frame_mask({25}, {25}), 0.016f);
    EXPECT_EQ(quality, 1);
    EXPECT_EQ(frame_mask({-25}, {}), 0u);
    EXPECT_EQ(frame_mask({-44}, {}), BIT_SPACE); // Space latches its repeats as before
    reset_game_globals();
}

TEST(InputMask, TestScript)
{
    const InputMask expected[7] = {0, BIT_ENTER, 0, BIT_ESC, BIT_H, 0, 0};
    for (int f = 0; f < 7; f++)
        EXPECT_EQ(test_script_mask(f), expected[f]) << f;
    EXPECT_EQ(test_script_mask(-1), 0u);
}
