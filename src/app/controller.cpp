// Game controllers: the open pads, their buttons pressed within a frame, and the mask they give.
// SDL opens each pad by the standard mapping of its model; joysticks without one are left alone.
#include "app/controller.h"

#include <SDL2/SDL.h>

#include "app/controller_map.h"

// the mapping's numbering is SDL's
static_assert((int)SDL_CONTROLLER_BUTTON_A == PAD_A && (int)SDL_CONTROLLER_BUTTON_START == PAD_START &&
              (int)SDL_CONTROLLER_BUTTON_DPAD_RIGHT == PAD_DPAD_RIGHT);
static_assert((int)SDL_CONTROLLER_AXIS_LEFTX == PAD_LEFT_X && (int)SDL_CONTROLLER_AXIS_TRIGGERRIGHT == PAD_TRIGGER_RIGHT);

static constexpr int MAX_PADS = 8; // more than anyone plugs into one game; further pads are ignored

static SDL_GameController* pads[MAX_PADS];
static SDL_JoystickID pad_ids[MAX_PADS];
static uint32_t pressed_in_frame; // buttons that went down since the last mask, one bit per PadButton
static PadLatch latch;

void controller_start()
{
    // the pads already plugged in arrive as device-added events on the next poll
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

static int find_pad(SDL_JoystickID id)
{
    for (int i = 0; i < MAX_PADS; i++)
        if (pads[i] && pad_ids[i] == id)
            return i;
    return -1;
}

static void open_pad(int device_index)
{
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    if (id < 0 || find_pad(id) >= 0)
        return;
    for (int i = 0; i < MAX_PADS; i++)
        if (!pads[i]) {
            pads[i] = SDL_GameControllerOpen(device_index);
            pad_ids[i] = id;
            return;
        }
}

void controller_event(const SDL_Event& event)
{
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        open_pad(event.cdevice.which);
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        int i = find_pad(event.cdevice.which);
        if (i >= 0) {
            SDL_GameControllerClose(pads[i]);
            pads[i] = nullptr;
        }
    } else if (event.type == SDL_CONTROLLERBUTTONDOWN && event.cbutton.button < PAD_BUTTONS) {
        if (find_pad(event.cbutton.which) >= 0)
            pressed_in_frame |= 1u << event.cbutton.button; // a tap between two frames still counts
    }
}

void controller_stop()
{
    for (SDL_GameController*& pad : pads)
        if (pad) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
        }
    pressed_in_frame = 0;
}

InputMask controller_mask(bool riding)
{
    uint32_t buttons = pressed_in_frame;
    pressed_in_frame = 0;
    InputMask m = 0;
    for (SDL_GameController* pad : pads) {
        if (!pad)
            continue;
        for (int b = 0; b < PAD_BUTTONS; b++)
            if (SDL_GameControllerGetButton(pad, (SDL_GameControllerButton)b))
                buttons |= 1u << b;
        int16_t axes[PAD_AXES];
        for (int a = 0; a < PAD_AXES; a++)
            axes[a] = SDL_GameControllerGetAxis(pad, (SDL_GameControllerAxis)a);
        m |= pad_axes_mask(axes);
    }
    return m | pad_buttons_mask(latch, buttons, riding);
}

int controller_count()
{
    int n = 0;
    for (SDL_GameController* pad : pads)
        n += pad != nullptr;
    return n;
}
