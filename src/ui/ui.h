// HUD and screens: the bitmap text and everything drawn over the scene, laid out as
// integer fractions of the render size so every quality looks alike.
#pragma once
#include <cstdint>

inline constexpr uint32_t COLOUR_PANEL = 0xFF221307u;  // dark navy
inline constexpr uint32_t COLOUR_ACCENT = 0xFF36FFD2u; // lime
inline constexpr uint32_t COLOUR_WHITE = 0xFFFDFDFDu;

enum TextAlign : int32_t {
    ALIGN_LEFT = 0,
    ALIGN_RIGHT = 1,  // right edge at x
    ALIGN_CENTRE = 2, // centred on x
};

// --- bitmap text (text.cpp) ----------------------------------------------------------

// Sum of the rounded advances of the characters at this pixel height.
int32_t text_width(const char* text, int32_t height);
// Top edge at row y; the pen starts at x moved left by text_width / align (align 0: none).
void text_colour(int32_t x, int32_t y, int32_t height, const char* text, uint32_t colour, int32_t align);
void text_white(int32_t x, int32_t y, int32_t height, const char* text, int32_t align);
void text_accent(int32_t x, int32_t y, int32_t height, const char* text, int32_t align);

// --- screens (screens.cpp and one file per screen) ------------------------------------

// Sets the render size and draws the whole frame.
void render_frame(int32_t width, int32_t height);
// Decimal digits of a non-negative value; one static buffer, overwritten by the next call.
const char* int_to_text(int32_t value);
// fill_rect in the panel colour with weight a.
void panel_rect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t a);

// The passes of render_frame, in the order it draws them; each reads the game's globals.
void draw_title();                 // title.cpp: image, name, button and key lines
void draw_title_uncached();        // title.cpp: the same, drawn whole without the cache
void draw_replay_bars();           // replay_bars.cpp: bars and the playback or stepping keys
void draw_frame_caption();         // replay_bars.cpp: numbers of the frozen frame, top left
void draw_top_band(bool with_name); // hud.cpp: course name, progress and score
void draw_speed_box();             // hud.cpp
bool draw_hint();                  // hints.cpp: true when the extra-pop hint took the label's place
void draw_trick_lines(bool skip_label); // trick_lines.cpp: label, landing, set-up and spin lines
void draw_run_panel();             // panels.cpp: paused or run complete
void draw_toast();                 // panels.cpp
void draw_controls_overlay();      // panels.cpp

inline constexpr int HELP_LINE_COUNT = 14;
extern const char* const help_lines[HELP_LINE_COUNT];
