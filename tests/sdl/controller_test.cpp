// The controller path through SDL: virtual pads under the dummy video driver are picked up when
// plugged in, their buttons and sticks reach the mask, a button that acted in a menu gives the run
// nothing while held, and a pad pulled out releases its bits.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>

#include <cstdlib>

#include "app/controller.h"

namespace {

class ControllerTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        // a pad plugged in before the game starts
        SDL_Joystick* early = plug();
        controller_start(); // as the game does: after the rest of SDL is up
        poll();
        pads_at_start = controller_count();
        unplug(early);
        poll();
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    static int pads_at_start;

    // The event half of one frame of the game's loop.
    static void poll()
    {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            controller_event(event);
    }

    // Plugs in a virtual pad of the standard layout; the joystick handle sets its inputs.
    static SDL_Joystick* plug()
    {
        int device_index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(device_index, 0) << SDL_GetError();
        return SDL_JoystickOpen(device_index);
    }

    static void unplug(SDL_Joystick* joystick)
    {
        SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        SDL_JoystickClose(joystick);
        for (int i = 0; i < SDL_NumJoysticks(); i++)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                SDL_JoystickDetachVirtual(i);
    }

    void TearDown() override
    {
        poll();
        controller_mask(true); // forget what the case held
    }
};

int ControllerTest::pads_at_start = 0;

TEST_F(ControllerTest, PadPluggedBeforeTheStartIsOpened)
{
    EXPECT_EQ(pads_at_start, 1);
    EXPECT_EQ(controller_count(), 0); // and closed again when pulled out
}

TEST_F(ControllerTest, PluggedPadIsPickedUpAndItsButtonsReachTheMask)
{
    ASSERT_EQ(controller_count(), 0);
    SDL_Joystick* pad = plug();
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    poll();
    EXPECT_EQ(controller_count(), 1);
    EXPECT_EQ(controller_mask(true), 0u);

    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    poll();
    EXPECT_EQ(controller_mask(true), BIT_SPACE | BIT_LEFT | BIT_W);
    EXPECT_EQ(controller_mask(false), BIT_SPACE | BIT_LEFT | BIT_W); // A keeps the bit it went down with

    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 6000); // inside the dead zone
    poll();
    EXPECT_EQ(controller_mask(false), BIT_W);

    // pulled out while the trigger is still held: its bits go with it
    unplug(pad);
    poll();
    EXPECT_EQ(controller_count(), 0);
    EXPECT_EQ(controller_mask(true), 0u);
}

TEST_F(ControllerTest, TapBetweenTwoFramesCountsOnce)
{
    SDL_Joystick* pad = plug();
    poll();
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 1);
    poll();
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 0);
    poll();
    EXPECT_EQ(controller_mask(false), BIT_ENTER);
    EXPECT_EQ(controller_mask(false), 0u);
    unplug(pad);
}

// X on the pause panel retries the run; held on into that run it gives it nothing (no Space to
// charge a pop) until let go, and pressed again there it grabs.
TEST_F(ControllerTest, ButtonThatActedInAMenuGivesTheRunNothingWhileHeld)
{
    SDL_Joystick* pad = plug();
    poll();
    EXPECT_EQ(controller_mask(false), 0u);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_X, 1);
    poll();
    EXPECT_EQ(controller_mask(false), BIT_SPACE | BIT_R);
    for (int frame = 0; frame < 20; frame++) {
        poll();
        EXPECT_EQ(controller_mask(true), 0u) << frame;
    }
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_X, 0);
    poll();
    EXPECT_EQ(controller_mask(true), 0u);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_X, 1);
    poll();
    EXPECT_EQ(controller_mask(true), BIT_Q);
    unplug(pad);
}

TEST_F(ControllerTest, PullingOutOnePadKeepsTheOther)
{
    SDL_Joystick* first = plug();
    SDL_Joystick* second = plug();
    poll();
    ASSERT_EQ(controller_count(), 2);
    SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_X, 1);
    SDL_JoystickSetVirtualAxis(second, SDL_CONTROLLER_AXIS_RIGHTY, 32767);
    poll();
    EXPECT_EQ(controller_mask(true), BIT_Q | BIT_X);
    unplug(first);
    poll();
    EXPECT_EQ(controller_count(), 1);
    EXPECT_EQ(controller_mask(true), BIT_X);
    unplug(second);
    poll();
    EXPECT_EQ(controller_count(), 0);
}

TEST_F(ControllerTest, StopClosesThePadsStillPluggedIn)
{
    SDL_Joystick* pad = plug();
    poll();
    ASSERT_EQ(controller_count(), 1);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    poll();
    controller_stop(); // as the game does before SDL_Quit
    EXPECT_EQ(controller_count(), 0);
    EXPECT_EQ(controller_mask(true), 0u);
    unplug(pad);
}

} // namespace
