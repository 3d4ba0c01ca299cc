// font/: block 7 of Quelvarin.dat, the HUD font, rasterised with FreeType from DejaVu Sans
// Condensed Bold (Debian fonts-dejavu-extra): 59 glyphs from space to Z, each 40 x 56 coverage
// bytes, narrowed to sit well within the game's fixed advances.
#include <cstdio>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BITMAP_H

#include "bake.h"

static constexpr const char* FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
static constexpr int CELL_W = 40, CELL_H = 56;
static constexpr int GLYPHS = 59;
static constexpr int BASELINE = 45;      // row of the baseline, from the top: room below for J, Q, $
static constexpr int CAP_HEIGHT = 38;    // rows from the baseline to the top of H
static constexpr long EMBOLDEN = 80;     // 1.25 px in 26.6, puts back the stem weight the squeeze takes

// Widest ink in pixels for a character's advance class: advances are 0.398, 0.55 and 0.24 of the
// height (22.3, 30.8 and 13.4 px at 56), less a gap of about 3 px between letters.
static int ink_limit(int c)
{
    if (c == 'M' || c == 'W')
        return 27;
    if (c == '.' || c == ':' || c == '1' || c == 'I')
        return 11;
    return 19;
}

static bool load_outline(FT_Face face, int c, float squeeze, FT_Outline** out)
{
    if (FT_Load_Char(face, (FT_ULong)c, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0)
        return false;
    FT_Outline* o = &face->glyph->outline;
    FT_Matrix m = {(FT_Fixed)(squeeze * 65536.0f), 0, 0, 0x10000};
    FT_Outline_Transform(o, &m);
    FT_Outline_EmboldenXY(o, EMBOLDEN, 0);
    *out = o;
    return true;
}

bool bake_font(uint8_t* block7)
{
    memset(block7, 0, (size_t)GLYPHS * CELL_W * CELL_H);
    FT_Library lib;
    if (FT_Init_FreeType(&lib) != 0)
        return false;
    FT_Face face;
    if (FT_New_Face(lib, FONT_PATH, 0, &face) != 0) {
        fprintf(stderr, "quelvarin_bake: cannot open %s (Debian package fonts-dejavu-extra)\n", FONT_PATH);
        FT_Done_FreeType(lib);
        return false;
    }
    bool ok = true;
    // size the em so that a capital H stands CAP_HEIGHT pixels tall
    FT_Set_Char_Size(face, 0, 64 * 64, 72, 72);
    FT_Load_Char(face, 'H', FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING);
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    long em = 64 * 64 * CAP_HEIGHT * 64 / (box.yMax - box.yMin);
    FT_Set_Char_Size(face, 0, em, 72, 72);

    // one squeeze for all ordinary letters keeps their proportions: fit the widest capital
    float squeeze = 1.0f;
    for (int c = 'A'; c <= 'Z'; c++) {
        FT_Outline* o;
        if (c == 'M' || c == 'W' || c == 'I' || !load_outline(face, c, 1.0f, &o))
            continue;
        FT_Outline_Get_CBox(o, &box);
        float width = (float)(box.xMax - box.xMin - EMBOLDEN) / 64.0f;
        float s = (float)(ink_limit(c) - 1.25f) / width;
        squeeze = s < squeeze ? s : squeeze;
    }

    for (int g = 1; g < GLYPHS && ok; g++) {
        int c = 32 + g;
        FT_Outline* o;
        if (!load_outline(face, c, 1.0f, &o)) {
            ok = false;
            break;
        }
        FT_Outline_Get_CBox(o, &box);
        float natural = (float)(box.xMax - box.xMin - EMBOLDEN) / 64.0f;
        // a wide symbol (@, %, M) gets its own squeeze to stay inside its advance
        float s = (float)(ink_limit(c) - 1.25f) / (natural > 1.0f ? natural : 1.0f);
        s = s < squeeze ? s : squeeze;
        if (c == 'M' || c == 'W')
            s = s < 1.3f * squeeze ? s : 1.3f * squeeze;
        if (!load_outline(face, c, s, &o)) {
            ok = false;
            break;
        }
        FT_Outline_Get_CBox(o, &box);
        // a glyph reaching past the cell's top or bottom row is pressed flatter about its baseline
        long room_up = (BASELINE - 1) * 64, room_down = (CELL_H - 1 - BASELINE) * 64;
        float fit = 1.0f;
        if (box.yMax > room_up)
            fit = (float)room_up / (float)box.yMax;
        if (box.yMin < -room_down && (float)-room_down / (float)box.yMin < fit)
            fit = (float)-room_down / (float)box.yMin;
        if (fit < 1.0f) {
            FT_Matrix m = {0x10000, 0, 0, (FT_Fixed)(fit * 65536.0f)};
            FT_Outline_Transform(o, &m);
            FT_Outline_Get_CBox(o, &box);
        }
        // centre the ink on the cell (the game centres the cell on the advance), baseline fixed
        FT_Pos dx = CELL_W * 32 - (box.xMin + box.xMax) / 2;
        FT_Outline_Translate(o, dx, (CELL_H - BASELINE) * 64);
        FT_Bitmap bitmap;
        FT_Bitmap_Init(&bitmap);
        bitmap.rows = CELL_H;
        bitmap.width = CELL_W;
        bitmap.pitch = CELL_W;
        bitmap.buffer = block7 + (size_t)g * CELL_W * CELL_H;
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        ok = FT_Outline_Get_Bitmap(lib, o, &bitmap) == 0;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return ok;
}
