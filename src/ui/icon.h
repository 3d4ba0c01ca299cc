// The desktop icon: a square detail of the GHOST RIDGE title poster around its rider, and at the
// smallest sizes a plain mark of a board on the snow before a peak. The baker writes it at every
// installed size; the game draws its window's icon from the loaded poster.
#pragma once
#include <cstdint>

// The sizes a desktop asks for, each installed into the hicolor theme.
inline constexpr int ICON_SIZES[] = {16, 24, 32, 48, 64, 128, 256};
inline constexpr int MAX_ICON_SIZE = 256;
inline constexpr int MAX_MARK_SIZE = 32; // up to here the icon is the plain mark, not the poster
inline constexpr int WINDOW_ICON_SIZE = 64; // one of ICON_SIZES, so the window shows the same pixels

// The square of the poster (960 x 540, the first title image of block 6) that the icon shows:
// the rider with a little sky around it. Move it with the rider when the poster changes.
struct IconCrop {
    int x, y, size; // poster pixels, top left corner and side
};
inline constexpr IconCrop ICON_CROP = {596, 80, 210};

// Fills size x size RGBA pixels from the crop of the poster, or up to MAX_MARK_SIZE with the
// plain mark, with rounded transparent corners.
void draw_icon(const uint8_t* poster, int size, uint8_t* rgba);
