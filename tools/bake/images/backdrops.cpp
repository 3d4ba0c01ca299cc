// The three sky backdrops: GHOST RIDGE by day, TIMBER PASS under snow cloud, the park at sunset.
// The sky pass shows them squeezed across (0.76 of the vertical scale), horizon at 35.3 % of the height.
#include "images.h"
#include "paint_landscape.h"

static void set_sun(Landscape& L, float azimuth, float elevation)
{
    L.sun_azimuth = azimuth;
    L.sun_elevation = elevation;
    float c = pcos(elevation);
    L.sun[0] = psin(azimuth) * c;
    L.sun[1] = psin(elevation);
    L.sun[2] = pcos(azimuth) * c;
}

void ghost_ridge_scene(Landscape& L)
{
    L.eye = 1500.0f;
    L.near = 300.0f;
    L.range_count = 6;
    L.ranges[5] = {3300.0f, 900.0f, 1350.0f, 1500.0f, 606u};   // forested foothills out of the mist
    L.ranges[0] = {6500.0f, 1800.0f, 2300.0f, 2300.0f, 101u};  // the near ridge
    L.ranges[1] = {12000.0f, 2600.0f, 3300.0f, 3200.0f, 202u};
    L.ranges[2] = {20000.0f, 3500.0f, 4300.0f, 4200.0f, 303u}; // the big peaks
    L.ranges[3] = {32000.0f, 5000.0f, 4800.0f, 5200.0f, 404u};
    L.ranges[4] = {50000.0f, 8000.0f, 5200.0f, 7000.0f, 505u};
    L.treeline = 1700.0f;
    L.snow_slope = 0.55f;
    L.seed = 17u;
    // light from +x and a little behind the eye, so the faces we see catch it; the glow stays in view
    set_sun(L, 1.75f, 0.6f);
    L.sun_azimuth = 0.95f;
    L.sun_colour = rgb(1.22f, 1.14f, 1.0f);
    L.sky_light = rgb(0.30f, 0.40f, 0.60f);
    L.bounce = rgb(0.10f, 0.11f, 0.13f);
    L.rock = rgb(0.15f, 0.15f, 0.165f);
    L.forest = rgb(0.05f, 0.09f, 0.08f);
    L.shadows = 1.0f;
    L.haze = rgb8(214, 228, 241);
    L.haze_distance = 38000.0f;
    L.valley_haze = 0.9f;
    L.mist_top = 550.0f;
    L.zenith = rgb(0.12f, 0.30f, 0.66f);
    L.sky_horizon = rgb(0.74f, 0.85f, 0.95f);
    L.glow = rgb(0.22f, 0.20f, 0.14f);
    L.glow_width = 0.25f;
    L.cloud_cover = 0.32f;
    L.cloud_lit = rgb(1.0f, 1.0f, 1.0f);
    L.cloud_shade = rgb(0.68f, 0.75f, 0.87f);
    L.cloud_height = 3500.0f;
    L.cloud_scale = 3000.0f;
    L.cirrus = 0.55f;
}

void timber_pass_scene(Landscape& L)
{
    L.eye = 900.0f;
    L.near = 250.0f;
    L.range_count = 5;
    L.ranges[4] = {2600.0f, 800.0f, 950.0f, 1300.0f, 555u}; // a wooded ridge close by
    L.ranges[0] = {4500.0f, 1500.0f, 1500.0f, 1900.0f, 111u};
    L.ranges[1] = {9000.0f, 2200.0f, 2100.0f, 2600.0f, 222u};
    L.ranges[2] = {16000.0f, 3500.0f, 2800.0f, 3800.0f, 333u};
    L.ranges[3] = {28000.0f, 6000.0f, 3000.0f, 6000.0f, 444u};
    L.treeline = 1350.0f;
    L.snow_slope = 0.5f;
    L.seed = 29u;
    set_sun(L, 0.9f, 0.9f);
    L.sun_colour = rgb(0.30f, 0.30f, 0.32f);
    L.sky_light = rgb(0.62f, 0.68f, 0.78f);
    L.bounce = rgb(0.16f, 0.17f, 0.19f);
    L.rock = rgb(0.16f, 0.16f, 0.17f);
    L.forest = rgb(0.07f, 0.10f, 0.10f);
    L.shadows = 0.0f;
    L.haze = rgb8(206, 220, 234);
    L.haze_distance = 15000.0f;
    L.valley_haze = 0.8f;
    L.mist_top = 420.0f;
    L.zenith = rgb(0.58f, 0.63f, 0.71f);
    L.sky_horizon = rgb(0.82f, 0.87f, 0.92f);
    L.glow = rgb(0.06f, 0.06f, 0.05f);
    L.glow_width = 0.6f;
    L.cloud_cover = 0.9f;
    L.cloud_lit = rgb(0.86f, 0.89f, 0.93f);
    L.cloud_shade = rgb(0.56f, 0.61f, 0.69f);
    L.cloud_height = 1800.0f;
    L.cloud_base = 2100.0f;
    L.cloud_scale = 2200.0f;
    L.cirrus = 0.0f;
}

void park_sunset_scene(Landscape& L)
{
    L.eye = 1700.0f;
    L.near = 300.0f;
    L.range_count = 6;
    L.ranges[5] = {3500.0f, 900.0f, 1500.0f, 1500.0f, 676u}; // dark wooded foothills
    L.ranges[0] = {7000.0f, 2000.0f, 2400.0f, 2400.0f, 121u};
    L.ranges[1] = {13000.0f, 2500.0f, 3600.0f, 2800.0f, 232u};
    L.ranges[2] = {21000.0f, 3200.0f, 4500.0f, 3300.0f, 343u}; // sharp Valais horns
    L.ranges[3] = {34000.0f, 5000.0f, 4700.0f, 4800.0f, 454u};
    L.ranges[4] = {52000.0f, 8000.0f, 5000.0f, 6500.0f, 565u};
    L.treeline = 1000.0f;
    L.snow_slope = 0.55f;
    L.seed = 43u;
    set_sun(L, 1.7f, 0.1f);
    L.sun_azimuth = 0.62f;
    L.sun_elevation = 0.03f;
    L.sun_colour = rgb(1.55f, 0.86f, 0.62f);
    L.sky_light = rgb(0.26f, 0.25f, 0.44f);
    L.bounce = rgb(0.10f, 0.08f, 0.10f);
    L.rock = rgb(0.17f, 0.13f, 0.13f);
    L.forest = rgb(0.05f, 0.06f, 0.09f);
    L.shadows = 0.75f;
    L.haze = rgb(0.86f, 0.70f, 0.72f);
    L.haze_distance = 42000.0f;
    L.valley_haze = 0.85f;
    L.mist_top = 800.0f;
    L.zenith = rgb(0.16f, 0.17f, 0.40f);
    L.sky_horizon = rgb(0.99f, 0.70f, 0.52f);
    L.glow = rgb(0.75f, 0.42f, 0.16f);
    L.glow_width = 0.18f;
    L.cloud_cover = 0.28f;
    L.cloud_lit = rgb(1.0f, 0.62f, 0.45f);
    L.cloud_shade = rgb(0.40f, 0.30f, 0.45f);
    L.cloud_height = 4000.0f;
    L.cloud_scale = 3400.0f;
    L.cirrus = 0.7f;
}

// Paints one backdrop of w x h: the camera keeps the game's squeeze and horizon row.
static void paint_backdrop(void (*scene)(Landscape&), int w, int h, uint8_t* dest)
{
    Landscape L{};
    scene(L);
    L.width = w * 2;
    L.height = h;
    L.horizon = 0.353f;
    // 0.353 h of sky above the horizon spans 0.29 radians: enough for the highest peaks
    L.focal_y = 1.2f * (float)h;
    L.focal_x = 2.0f * L.focal_y / 0.76f;
    L.yaw = 0.0f;
    Canvas wide, out;
    paint_landscape(L, wide);
    halve_columns(wide, out);
    store_rgba(out, dest);
}

void paint_ghost_ridge(uint8_t* block0) { paint_backdrop(ghost_ridge_scene, 1983, 793, block0); }
void paint_timber_pass(uint8_t* block4) { paint_backdrop(timber_pass_scene, 1440, 576, block4); }
void paint_park_sunset(uint8_t* block5) { paint_backdrop(park_sunset_scene, 1440, 576, block5); }
