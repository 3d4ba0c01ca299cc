// Shared by the screen tests: a frame's text pixels, found by rendering once with a blank
// font and once with a solid one, and the box they cover. The real font is put back.
#pragma once
#include <cstring>
#include <vector>

#include "app/assets.h"
#include "render/targets.h"
#include "ui/ui.h"

inline constexpr int FONT_BYTES = 59 * 40 * 56;

// Keeps the font while a test paints its own into the font block.
struct SavedFont {
    std::vector<uint8_t> bytes;
    SavedFont() : bytes(font_glyphs(), font_glyphs() + FONT_BYTES) {}
    ~SavedFont() { memcpy(rewrite_font_glyphs(), bytes.data(), FONT_BYTES); }
};

// Inclusive pixel box; empty while x1 < x0.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    void add(int x, int y)
    {
        x0 = x < x0 ? x : x0;
        y0 = y < y0 ? y : y0;
        x1 = x > x1 ? x : x1;
        y1 = y > y1 ? y : y1;
    }
    bool empty() const { return x1 < x0; }
};

// Which pixels of render_frame(w, h) are letters.
inline std::vector<bool> text_pixels(int32_t w, int32_t h)
{
    memset(rewrite_font_glyphs(), 0, FONT_BYTES);
    render_frame(w, h);
    std::vector<uint32_t> blank(frame_buffer, frame_buffer + w * h);
    memset(rewrite_font_glyphs(), 255, FONT_BYTES);
    render_frame(w, h);
    std::vector<bool> text(w * h);
    for (int i = 0; i < w * h; i++)
        text[i] = frame_buffer[i] != blank[i];
    return text;
}

// Box of the letters of text (a frame of width w) inside [x0, x1] x [y0, y1].
inline Box text_box(const std::vector<bool>& text, int w, int x0, int y0, int x1, int y1)
{
    Box b;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            if (text[y * w + x])
                b.add(x, y);
    return b;
}

// Column of the last pixel of a line drawn from pen x at height h (its end letter's cell).
inline int line_right(int x, const char* line, int32_t h)
{
    char last[2] = {line[strlen(line) - 1], 0};
    int cell = h * 40 / 56, adv = text_width(last, h);
    return x + text_width(line, h) - adv + (adv - cell) / 2 + cell - 1;
}

// Column of the first pixel of a line drawn from pen x at height h.
inline int line_left(int x, const char* line, int32_t h)
{
    char first[2] = {line[0], 0};
    return x + (text_width(first, h) - h * 40 / 56) / 2;
}
