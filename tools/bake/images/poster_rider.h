// The title posters' rider: the baked mesh posed by the game's own pose code in each poster's
// moment and drawn with the game's skinning, shading and rasteriser from a free camera. Plain
// types only here: the body's headers and the painting kit both name a colour record Rgb.
#pragma once
#include <cstdint>

inline constexpr int POSTER_COUNT = 3; // one per mountain, in table order

// Where the posed rider lies on a poster canvas (pixels), for the painters of shadow and spray.
struct PosterRider {
    float box[4];         // left, top, right, bottom of every projected vertex
    float nose[2], tail[2]; // the board's tips
    float board[2];       // the board's centre
    float drag[2];        // the hand nearer the snow
};

// Poses the rider of poster `poster` (0 GHOST RIDGE, 1 TIMBER PASS, 2 the park) from the mesh
// section `mesh` and projects it onto a canvas of width x height; fills out. When shadow is
// given (width x height floats, zeroed by the caller) it gets the coverage of the rider's
// shadow cast along the sun onto the snow. The rider poses over the terrain field as it
// stands, flat at height 0 in the baker, which builds no course. mesh must stay valid until
// draw_poster_rider.
void pose_poster_rider(int poster, const uint8_t* mesh, int width, int height, PosterRider& out, float* shadow);
// Draws the rider posed by the last pose_poster_rider over the canvas: canvas holds r, g, b, a
// floats per pixel (premultiplied, opaque where the rider goes), width x height.
void draw_poster_rider(float* canvas, int width, int height);
