// Program entry and the frame loop: the only code that talks to SDL.
#include <SDL2/SDL.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "app/assets.h"
#include "app/controller.h"
#include "app/frame_loop.h"
#include "audio/audio.h"
#include "game/game.h"
#include "game/input.h"
#include "render/targets.h"
#include "ui/icon.h"
#include "ui/ui.h"

// One buffer for the audio block and for a screenshot's file name.
static int16_t scratch[1536];

// Each screenshot is a new file: whatever stood under the name (a link above all) is removed,
// not written through.
static FILE* create_new_file(const char* name)
{
    unlink(name);
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    FILE* f = fdopen(fd, "wb");
    if (!f)
        close(fd);
    return f;
}

static void write_screenshot(int frame)
{
    char* name = (char*)scratch;
    snprintf(name, 50, "native%d.ppm", frame);
    FILE* f = create_new_file(name);
    if (!f)
        return;
    fprintf(f, "P6\n%d %d\n255\n", render_width, render_height);
    int count = render_width * render_height;
    static uint8_t row[MAX_RENDER_WIDTH * 3];
    for (int start = 0; start < count; start += render_width) {
        for (int i = 0; i < render_width; i++) {
            uint32_t p = frame_buffer[start + i];
            row[i * 3 + 0] = (uint8_t)channel_r(p);
            row[i * 3 + 1] = (uint8_t)channel_g(p);
            row[i * 3 + 2] = (uint8_t)channel_b(p);
        }
        fwrite(row, 3, (size_t)render_width, f);
    }
    fclose(f);
}

static const char USAGE[] =
    "Usage: quelvarin [--test | --help | --version]\n"
    "\n"
    "A snowboarding game: pick one of three mountains, drop in and ride it down,\n"
    "carving, popping, spinning, flipping and grabbing. Every trick is named and scored.\n"
    "\n"
    "Keys: Left/Right or A/D pick the mountain and steer, Enter drops in, W/S tuck\n"
    "and brake, Space charges and pops, Up/Down flip, Q/E/Z/X/G grab (G a method\n"
    "in a straight air, else the grab the hints name), Shift tweaks, F absorbs,\n"
    "Esc pauses, P replays, Tab coaches backside or frontside spins, B slows the\n"
    "approach on the jump line, G on the title screen picks regular or goofy,\n"
    "H shows every key, F11 full screen.\n"
    "A game controller works too: see the manual page, quelvarin(6).\n"
    "\n"
    "  --test     check the music, run five scripted frames and exit: 0 when they\n"
    "             reach the expected state, 7 when not, 8 when a music track is\n"
    "             missing, short or silent\n"
    "  --help     show this text\n"
    "  --version  show the name and version\n"
    "\n"
    "Environment:\n"
    "  QUELV_TEST_SHOTS  set with --test: write each frame as nativeN.ppm into the\n"
    "                    program's folder\n"
    "  SDL_VIDEODRIVER, SDL_AUDIODRIVER\n"
    "                    dummy: run without a display or a sound card (with no\n"
    "                    display and no SDL_VIDEODRIVER the game says so, exit 3)\n";

// Prints an answer to --help or --version; a text that cannot be written is an error, as a
// full disk or a closed pipe must not pass for success.
static int answer(const char* text)
{
    fputs(text, stdout);
    if (fflush(stdout) != 0 || ferror(stdout) || fclose(stdout) != 0) {
        fprintf(stderr, "quelvarin: write error: %s\n", strerror(errno));
        return 1;
    }
    return 0;
}

// SDL falls back to a driver without a window when it finds no display; that is wanted only
// when SDL_VIDEODRIVER asks for it (headless tests), never on a plain start.
static bool display_found()
{
    const char* asked = getenv("SDL_VIDEODRIVER");
    if (asked && asked[0])
        return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0;
}

// Releases what SDL opened before SDL_Quit, so that an exit leaves nothing behind.
static void close_sdl(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* texture, SDL_AudioDeviceID audio)
{
    controller_stop();
    if (audio)
        SDL_CloseAudioDevice(audio);
    if (texture)
        SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

// The desktop icon on the window too, drawn from the loaded poster like the installed icons.
static void set_window_icon(SDL_Window* window)
{
    static uint8_t pixels[WINDOW_ICON_SIZE * WINDOW_ICON_SIZE * 4];
    draw_icon(title_images(), WINDOW_ICON_SIZE, pixels);
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, WINDOW_ICON_SIZE, WINDOW_ICON_SIZE, 32,
                                                           WINDOW_ICON_SIZE * 4, SDL_PIXELFORMAT_ABGR8888);
    if (icon) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}

int main(int argc, char** argv)
{
    // answered before anything is loaded or opened
    if (argc > 1 && strcmp(argv[1], "--help") == 0)
        return answer(USAGE);
    if (argc > 1 && strcmp(argv[1], "--version") == 0)
        return answer("Quelvarin " QUELV_VERSION "\n");
    if (!enter_program_directory())
        return 1;
    if (!load_assets()) {
        puts("Keep Quelvarin.dat beside Quelvarin.");
        return 1;
    }
    // the window's class (X11) and app id (Wayland) are the desktop entry's id, so a dock groups the
    // window under the entry; SDL reads them at start, and a value already set is kept
    setenv("SDL_VIDEO_X11_WMCLASS", "org.quelvarin.quelvarin", 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", "org.quelvarin.quelvarin", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        puts(SDL_GetError());
        return 2;
    }
    if (!display_found()) {
        puts("no display found: start Quelvarin in a desktop session (SDL_VIDEODRIVER=dummy runs it without one)");
        SDL_Quit();
        return 3;
    }
    // a sound system that cannot start leaves the game silent, not stopped
    bool sound = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!sound)
        fprintf(stderr, "quelvarin: no sound: %s\n", SDL_GetError());
    SDL_Window* window = SDL_CreateWindow("Quelvarin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
        puts(SDL_GetError());
        return 3;
    }
    // after the renderer: an OpenGL renderer makes the window anew, and the dock should see one window
    set_window_icon(window);
    SDL_RenderSetLogicalSize(renderer, 1280, 720);
    uint32_t last_ticks = SDL_GetTicks();

    SDL_AudioSpec want;
    memset(&want, 0, sizeof(want));
    want.freq = 24000;
    want.format = AUDIO_S16LSB;
    want.channels = 1;
    want.samples = 768;
    SDL_AudioDeviceID audio = sound ? SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0) : 0;
    if (audio)
        SDL_PauseAudioDevice(audio, 0);

    bool test_mode = false;
    int test_frame = 0;
    if (argc > 1 && strcmp(argv[1], "--test") == 0) {
        if (!radio_self_check())
            exit(8);
        test_mode = true;
    }
    // after the start-up and apart from it: without controllers the game starts and exits as ever
    controller_start();

    bool fullscreen = false;
    SDL_Texture* texture = nullptr;
    int32_t texture_width = 0;
    for (;;) {
        bool running = true;
        InputMask mask = 0;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            controller_event(event);
            if (event.type == SDL_QUIT) {
                running = false;
            } else if (event.type == SDL_KEYDOWN) {
                if (event.key.keysym.scancode == SDL_SCANCODE_F11) {
                    fullscreen = !fullscreen;
                    SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                } else {
                    // a tap between two frames still counts
                    mask |= key_down_mask(event.key.keysym.scancode, event.key.repeat != 0);
                }
            } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                if (game_state == STATE_RIDING)
                    game_state = STATE_PAUSED;
            }
        }
        uint32_t now = SDL_GetTicks();
        mask |= sample_keyboard(SDL_GetKeyboardState(nullptr));
        mask |= controller_mask(game_state == STATE_RIDING && !help_shown);
        advance_frame(mask, now - last_ticks, test_mode, test_frame);

        if (audio && SDL_GetQueuedAudioSize(audio) <= 4799) {
            audio_fill(scratch, 1536);
            SDL_QueueAudio(audio, scratch, 3072);
        }

        if (render_width != texture_width) {
            if (texture)
                SDL_DestroyTexture(texture);
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, render_width,
                                        render_height);
            texture_width = render_width;
        }
        if (!texture || SDL_UpdateTexture(texture, nullptr, frame_buffer, texture_width * 4) != 0) {
            puts(SDL_GetError());
            return 4;
        }
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);

        if (test_mode) {
            print_test_frame(test_frame);
            if (getenv("QUELV_TEST_SHOTS"))
                write_screenshot(test_frame);
            test_frame++;
            if (test_frame == 5) {
                fflush(stdout);
                bool passed = test_mode_passed();
                close_sdl(window, renderer, texture, audio); // on a failure too
                return passed ? 0 : 7;
            }
        }

        uint32_t later = SDL_GetTicks();
        if (later - now < 16)
            SDL_Delay(now + 16 - later);
        if (!running) {
            close_sdl(window, renderer, texture, audio);
            return 0;
        }
        last_ticks = now;
    }
}
