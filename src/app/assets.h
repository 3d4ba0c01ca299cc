// The asset file (eight fixed blocks and the rider mesh) and the radio file, read once at start-up.
#pragma once
#include <cstdint>
#include <cstdio>

inline constexpr uint32_t ASSET_BLOCK_SIZES[8] = {
    6290076, // 0 backdrop of GHOST RIDGE and the park by day, 1983 x 793
    6291456, // 1 terrain and scenery textures (tree atlas)
    2784800, // 2 scenery texture (rock)
    4194304, // 3 snow noise, 1024 x 1024
    3317760, // 4 backdrop of TIMBER PASS, 1440 x 576
    3317760, // 5 backdrop of the park at sunset, 1440 x 576
    6220800, // 6 three title images, 960 x 540
    132160,  // 7 font, 59 glyphs of 40 x 56
};
inline constexpr uint32_t ASSET_BLOCKS_TOTAL = 32549116; // bytes before the mesh section
inline constexpr uint32_t MESH_AREA_SIZE = 992008;       // 8 + 32 x 16384 + 12 x 32000
inline constexpr uint32_t MAX_MESH_VERTICES = 16384;
inline constexpr uint32_t MAX_MESH_TRIANGLES = 32000;
inline constexpr uint32_t MAX_ASSET_FILE = 42000000;
inline constexpr uint32_t MAX_RADIO_TRACK = 8000000; // samples per track
inline constexpr int RADIO_TRACKS = 3;
extern uint32_t mesh_generation; // bumped by every load and every mesh-area request; starts 1
extern uint32_t title_generation; // bumped when the font or the title images are loaded or asked for to write
extern uint8_t* radio_data[RADIO_TRACKS]; // heap buffers of unsigned 8-bit samples
extern uint32_t radio_length[RADIO_TRACKS]; // 0 = track absent

// Moves to the program's own directory, where the data files lie; false when chdir fails.
bool enter_program_directory();
// Loads the radio file, then the asset file; true when the asset file validated.
bool load_assets();
// Reads Quelvarin.fm if present; failures only leave later tracks absent.
void load_radio();
// Reads up to three tracks from an open stream (the radio file's parser).
void read_radio_tracks(FILE* f);
// Validates a whole asset file held in memory and copies its parts to their destinations.
bool unpack_assets(const uint8_t* data, int32_t length);
// Validates a mesh section alone and copies it to the mesh area (the last step of the above).
bool unpack_mesh(const uint8_t* section, uint32_t length);
// 1, 2, 3: blocks 1-3; 4: the mesh area (bumps mesh_generation); 5, 6: blocks 4, 5; else block 0.
uint8_t* asset_block(uint32_t id);
// Block 6 (title images) and block 7 (font) have no id of their own.
const uint8_t* title_images();
const uint8_t* font_glyphs();
// The same blocks to write into; each request bumps title_generation.
uint8_t* rewrite_title_images();
uint8_t* rewrite_font_glyphs();
