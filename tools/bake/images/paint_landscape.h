// Painted mountain panoramas: a sky with clouds and a ray-marched field of snowy ranges,
// lit by a sun and veiled by aerial perspective. Backdrops and title images are made with it.
#pragma once
#include "paint.h"

inline constexpr int MAX_RANGES = 6;

struct Range {
    float distance; // metres to the crest line
    float depth;    // half-width of the range along the view, metres
    float height;   // crest height above the valley floor
    float scale;    // wavelength of its ridges, metres
    uint32_t seed;
};

struct Landscape {
    // canvas and camera
    int width, height;  // of the painted canvas: columns supersampled, rows not (they get exact coverage)
    float horizon;      // row of the eye-level horizon, fraction of height
    float focal_x;      // canvas pixels per radian across
    float focal_y;      // and up
    float yaw;          // view direction, radians (+ toward +x)
    float eye;          // eye height above the valley floor, metres
    float near;         // first distance marched
    // terrain
    Range ranges[MAX_RANGES];
    int range_count;
    float treeline;     // height above the floor below which forest grows
    float snow_slope;   // normal y above which snow holds on rock
    uint32_t seed;
    // light
    float sun[3];       // unit vector toward the sun (x right, y up, z ahead)
    Rgb sun_colour;
    Rgb sky_light;      // ambient from the sky dome
    Rgb bounce;         // light from the snow below, on down-facing faces
    Rgb rock, forest;
    float shadows;      // 0 none, 1 full cast shadows
    // air
    Rgb haze;           // aerial perspective colour at the horizon
    float haze_distance; // metres for 63 % haze
    float valley_haze;  // strength of the valley mist (0..1)
    float mist_top;     // height above the floor where the mist thins out
    // sky
    Rgb zenith, sky_horizon, glow;
    float glow_width;   // radians of the sun's glow
    float sun_azimuth, sun_elevation; // where the glow sits
    float cloud_cover;  // 0 clear .. 1 overcast
    Rgb cloud_lit, cloud_shade;
    float cloud_height; // metres above the eye of the cloud deck
    float cloud_base;   // height above the floor where summits enter the cloud; 0 for none
    float cloud_scale;  // metres per cloud
    float cirrus;       // amount of high streaks
};

// Paints sky and terrain into canvas (sized width x height), every pixel opaque.
void paint_landscape(const Landscape& land, Canvas& canvas);
// Height of the terrain above the valley floor at world (x, z); octaves 0 gives the bound that
// the carving of the flanks can only lower.
float landscape_height(const Landscape& land, float x, float z, int octaves);
