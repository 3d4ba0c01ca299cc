// images/: every picture of Quelvarin.dat, blocks 0 to 6 (backdrops, tree atlas, rock, snow
// noise, title posters), painted from our own noise and light; the posters' rider is the baked
// mesh drawn by the game's renderer. The PNG writer here stores the desktop icons, which the
// game's own icon code (ui/icon.h) draws from the first poster.
// The image painters of the baker, one per block; each fills its whole block.
#pragma once
#include <cstdint>

void paint_ghost_ridge(uint8_t* block0); // 1983 x 793, GHOST RIDGE and the park by day
void paint_tree_atlas(uint8_t* block1);  // 1536 x 1024, three conifers
// 1180 x 590, one snow-capped rock; its drift wears the terrain's detail textures (1024 x 1024)
void paint_rock(uint8_t* block2, const int8_t* snow_texture, const int8_t* snow_grain);
void paint_snow_noise(uint8_t* block3);  // 1024 x 1024, tiling grain around 222
void paint_timber_pass(uint8_t* block4); // 1440 x 576, overcast and snowing
void paint_park_sunset(uint8_t* block5); // 1440 x 576, the park at sunset
inline constexpr int TITLE_W = 960, TITLE_H = 540; // each poster of block 6
// Three TITLE_W x TITLE_H posters; the rider is drawn from the baked mesh section, so the mesh comes first.
void paint_titles(uint8_t* block6, const uint8_t* tree_atlas, const uint8_t* mesh);

struct Landscape;
// The lighting and ranges of each mountain, shared by its backdrop and its title image;
// the caller sets the canvas and camera fields.
void ghost_ridge_scene(Landscape& land);
void timber_pass_scene(Landscape& land);
void park_sunset_scene(Landscape& land);
