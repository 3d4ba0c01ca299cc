// PNG files of baked images through libpng: the desktop icons, and with --png every block to look at.
#pragma once
#include <cstdint>
#include <string>

// Writes w x h pixels of 4 bytes (R, G, B, A) as an RGBA PNG, or as RGB when keep_alpha is false.
bool write_png(const std::string& path, const uint8_t* rgba, int w, int h, bool keep_alpha);
// Writes w x h single bytes as a grey PNG (a glyph sheet, one channel of a block).
bool write_png_grey(const std::string& path, const uint8_t* grey, int w, int h, int stride);
