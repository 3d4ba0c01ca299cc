// The asset baker: every image, the font, the rider mesh and the music, generated from code.
#pragma once
#include <cstdint>
#include <vector>

// Fills blocks 0 to 5 (backdrops, tree atlas, rock, snow noise); blocks[i] has block i's size.
void bake_images(uint8_t* const blocks[8]);
// Fills block 6, the title images, from blocks 1 (the trees) and the baked mesh section.
void bake_titles(uint8_t* const blocks[8], const uint8_t* mesh);
// Fills block 7: 59 glyphs of 40 x 56 coverage bytes, space to Z; false when the font is missing.
bool bake_font(uint8_t* block7);
// Writes the mesh section into tail (room for MESH_AREA_SIZE bytes); returns its length.
uint32_t bake_mesh(uint8_t* tail);
// Appends the radio file: three tracks of unsigned 8-bit samples at 24,000 Hz, each behind its length.
void bake_radio(std::vector<uint8_t>& out);
