// Bitmap text: the font's glyphs sampled nearest-neighbour at any height and blended in
// by coverage; widths come from an advance table so they never touch the font.
#include "ui/ui.h"

#include "app/assets.h"
#include "render/targets.h"

static constexpr int GLYPH_COLUMNS = 40;
static constexpr int GLYPH_ROWS = 56;
static constexpr int GLYPH_BYTES = GLYPH_COLUMNS * GLYPH_ROWS;

// Advance of a character as a fraction of the height, rounded to whole pixels.
static int32_t advance(char c, int32_t height)
{
    float factor = 0.398f;
    if (c == ' ')
        factor = 0.23f;
    else if (c == '.' || c == ':' || c == '1' || c == 'I')
        factor = 0.24f;
    else if (c == 'M' || c == 'W')
        factor = 0.55f;
    return (int32_t)(factor * (float)height + 0.5f);
}

int32_t text_width(const char* text, int32_t height)
{
    int32_t w = 0;
    for (const char* p = text; *p; p++)
        w += advance(*p, height);
    return w;
}

// Font column of each column l of a glyph cell of the current text: l * 40 / cell.
static constexpr int MAX_MAPPED_CELL = 1024; // texts over about 1430 pixels tall divide per pixel
static uint8_t font_column[MAX_MAPPED_CELL];

static void draw_glyph(int32_t left, int32_t y, int32_t height, int32_t cell, const uint8_t* glyph, uint32_t colour)
{
    // the cell's columns inside the frame, found once for all its rows
    int32_t l0 = left < 0 ? -left : 0;
    int32_t l1 = render_width - left < cell ? render_width - left : cell;
    for (int32_t j = 0; j < height; j++) {
        int32_t row = y + j;
        if (row < 0 || row >= render_height)
            continue;
        const uint8_t* font_row = glyph + (j * GLYPH_ROWS / height) * GLYPH_COLUMNS;
        uint32_t* out = frame_buffer + row * render_width;
        for (int32_t l = l0; l < l1; l++) {
            uint32_t d = font_row[cell <= MAX_MAPPED_CELL ? font_column[l] : l * GLYPH_COLUMNS / cell];
            if (d != 0)
                out[left + l] = blend_rgb(out[left + l], colour, d);
        }
    }
}

void text_colour(int32_t x, int32_t y, int32_t height, const char* text, uint32_t colour, int32_t align)
{
    if (align != 0)
        x -= text_width(text, height) / align;
    const uint8_t* font = font_glyphs();
    int32_t cell = height * GLYPH_COLUMNS / GLYPH_ROWS;
    for (int32_t l = 0; l < cell && l < MAX_MAPPED_CELL; l++)
        font_column[l] = (uint8_t)(l * GLYPH_COLUMNS / cell);
    for (const char* p = text; *p; p++) {
        char c = *p;
        int32_t a = advance(c, height);
        if (c >= '!' && c <= 'Z' && cell > 0)
            // Narrow characters overhang their advance on both sides.
            draw_glyph(x + (a - cell) / 2, y, height, cell, font + (c - ' ') * GLYPH_BYTES, colour);
        x += a;
    }
}

void text_white(int32_t x, int32_t y, int32_t height, const char* text, int32_t align)
{
    text_colour(x, y, height, text, COLOUR_WHITE, align);
}

void text_accent(int32_t x, int32_t y, int32_t height, const char* text, int32_t align)
{
    text_colour(x, y, height, text, COLOUR_ACCENT, align);
}
