// Keyboard sampling into the InputMask and the test-mode script.
#include <gtest/gtest.h>

#include <cstring>

#include "game/input.h"

TEST(InputMask, EveryKeyHasItsBit)
{
    struct Case { int scancode; uint32_t bit; } cases[] = {
        {4, BIT_LEFT}, {80, BIT_LEFT}, {7, BIT_RIGHT}, {79, BIT_RIGHT}, {44, BIT_SPACE}, {81, BIT_DOWN},
        {82, BIT_UP}, {225, BIT_SHIFT}, {229, BIT_SHIFT}, {43, BIT_TAB}, {18, BIT_O}, {12, BIT_I}, {9, BIT_F},
        {40, BIT_ENTER}, {41, BIT_ESC}, {5, BIT_B}, {68, 0}, // F11 is an event, not a bit
    };
    uint8_t keys[512];
    for (const Case& c : cases) {
        memset(keys, 0, sizeof(keys));
        keys[c.scancode] = 1;
        EXPECT_EQ(sample_keyboard(keys), c.bit) << c.scancode;
    }
    memset(keys, 1, sizeof(keys));
    EXPECT_EQ(sample_keyboard(keys), 0x7FFFFFFFu); // bit 31 is never set
}

TEST(InputMask, TestScript)
{
    const InputMask expected[7] = {0, BIT_ENTER, 0, BIT_ESC, BIT_H, 0, 0};
    for (int f = 0; f < 7; f++)
        EXPECT_EQ(test_script_mask(f), expected[f]) << f;
    EXPECT_EQ(test_script_mask(-1), 0u);
}
