// Block 6: the three title posters, one per mountain, 960 x 540: the mountain's own sky and
// ranges, a foreground of snow and the game's own rider in action in the right two thirds,
// with its shadow and spray. The left third stays quiet, because the title screen darkens it
// and writes the menu there; the rider also keeps above the radio line at the bottom right.
#include <vector>

#include "images.h"
#include "paint_landscape.h"
#include "poster_rider.h"

static constexpr int TITLE_SUPERSAMPLE = 2;
static constexpr int CW = TITLE_W * TITLE_SUPERSAMPLE, CH = TITLE_H * TITLE_SUPERSAMPLE;

// A soft round puff of snow (spray, powder) of radius r, densest in its middle.
static void puff(Canvas& C, float x, float y, float r, Rgb colour, float alpha)
{
    int x0 = (int)(x - r - 1), x1 = (int)(x + r + 1), y0 = (int)(y - r - 1), y1 = (int)(y + r + 1);
    for (int j = y0 < 0 ? 0 : y0; j <= y1 && j < C.height; j++)
        for (int i = x0 < 0 ? 0 : x0; i <= x1 && i < C.width; i++) {
            float dx = ((float)i + 0.5f - x) / r, dy = ((float)j + 0.5f - y) / r;
            float d2 = dx * dx + dy * dy;
            if (d2 >= 1.0f)
                continue;
            float a = (1.0f - d2) * (1.0f - d2) * alpha;
            // lit from +x and above
            float lit = sat(0.93f + 0.12f * dx - 0.12f * dy);
            C.over(i, j, colour * lit, a);
        }
}

// A cloud of powder: an ellipse frayed by noise, lit on its upper +x side, grey-blue beneath.
static void powder(Canvas& C, float cx, float cy, float rx, float ry, float density, uint32_t seed)
{
    for (int j = (int)(cy - ry * 1.3f); j < (int)(cy + ry * 1.3f); j++)
        for (int i = (int)(cx - rx * 1.3f); i < (int)(cx + rx * 1.3f); i++) {
            if (i < 0 || j < 0 || i >= C.width || j >= C.height)
                continue;
            float u = ((float)i + 0.5f - cx) / rx, v = ((float)j + 0.5f - cy) / ry;
            float n = fbm(u * 2.5f, v * 2.5f, seed, 5);
            float d = psqrt(u * u + v * v) + 0.45f * n;
            float a = smooth(1.0f, 0.45f, d) * density;
            if (a <= 0.0f)
                continue;
            float lit = sat(0.6f + 0.35f * u - 0.5f * v + 0.3f * n);
            C.over(i, j, mix(rgb(0.58f, 0.66f, 0.82f), rgb(1.0f, 1.0f, 1.0f), lit), a);
        }
}

// A spray of n grains and puffs thrown along a curve from (x0, y0) with velocity (vx, vy).
static void spray(Canvas& C, float x0, float y0, float vx, float vy, float spread, int n, float size, uint32_t seed, Rgb colour)
{
    for (int i = 0; i < n; i++) {
        float t = hash01(i, 0, seed);
        float jx = (hash01(i, 1, seed) - 0.5f) * spread, jy = (hash01(i, 2, seed) - 0.5f) * spread;
        float x = x0 + (vx + jx) * t;
        float y = y0 + (vy + jy) * t + 0.5f * 900.0f * t * t; // falls back under gravity
        float big = hash01(i, 3, seed);
        float r = size * (0.4f + 1.6f * big * big) * (0.5f + 0.9f * t);
        // large puffs are thin powder, small ones dense grains
        puff(C, x, y, r, colour, (0.3f + 0.6f * (1.0f - big)) * (1.0f - 0.5f * t));
    }
}

// Snow below the curve top(x) (canvas rows): lit by its slope, rippled, brighter at the crest.
static void snow_ground(Canvas& C, float (*top)(float), Rgb lit, Rgb shade, uint32_t seed)
{
    for (int x = 0; x < C.width; x++) {
        float fx = ((float)x + 0.5f) / (float)C.width;
        float y_top = top(fx) * (float)C.height;
        float slope = (top(fx + 0.002f) - top(fx - 0.002f)) * (float)C.height / (0.004f * (float)C.width);
        for (int y = (int)y_top; y < C.height; y++) {
            if (y < 0)
                continue;
            float a = sat((float)y + 1.0f - y_top);
            float depth = ((float)y - y_top) / (float)C.height;
            float ripple = fbm(fx * 14.0f, depth * 60.0f + fx * 3.0f, seed, 4);
            // faces tilting toward +x (rising to the right: slope < 0) face the sun
            float sun = sat(0.62f - 0.45f * slope + 0.18f * ripple - 1.2f * depth + 0.25f * smooth(0.03f, 0.0f, depth));
            C.over(x, y, mix(shade, lit, sun), a);
        }
    }
}

// Copies tree variant v of the atlas, w pixels wide with its foot at (x, y), hazed by k; each
// pixel averages a 4 x 4 grid over its footprint in the atlas, so the small trees keep soft edges.
static void tree_sprite(Canvas& C, const uint8_t* atlas, int v, float x, float y, float w, Rgb haze, float k)
{
    float h = 2.0f * w;
    float step = 512.0f / w; // atlas pixels per canvas pixel
    for (int j = (int)(y - h); j < (int)y; j++)
        for (int i = (int)(x - 0.5f * w); i < (int)(x + 0.5f * w); i++) {
            if (i < 0 || j < 0 || i >= C.width || j >= C.height)
                continue;
            float u0 = ((float)i - (x - 0.5f * w)) * step, v0 = ((float)j - (y - h)) * step;
            float sum[4] = {0, 0, 0, 0};
            for (int b = 0; b < 4; b++)
                for (int a = 0; a < 4; a++) {
                    int sx = (int)(u0 + ((float)a + 0.5f) * 0.25f * step), sy = (int)(v0 + ((float)b + 0.5f) * 0.25f * step);
                    sx = sx < 0 ? 0 : (sx > 511 ? 511 : sx);
                    sy = sy < 0 ? 0 : (sy > 1023 ? 1023 : sy);
                    const uint8_t* p = atlas + 4 * ((size_t)sy * 1536 + (size_t)v * 512 + (size_t)sx);
                    float al = (float)p[3];
                    sum[0] += (float)p[0] * al;
                    sum[1] += (float)p[1] * al;
                    sum[2] += (float)p[2] * al;
                    sum[3] += al;
                }
            if (sum[3] <= 0.0f)
                continue;
            Rgb c = rgb(sum[0] / sum[3] / 255.0f, sum[1] / sum[3] / 255.0f, sum[2] / sum[3] / 255.0f);
            C.over(i, j, mix(c, haze, k), sum[3] / (16.0f * 255.0f));
        }
}

static void falling_snow(Canvas& C, int n, uint32_t seed)
{
    for (int i = 0; i < n; i++) {
        float x = hash01(i, 0, seed) * (float)C.width, y = hash01(i, 1, seed) * (float)C.height;
        float near = hash01(i, 2, seed);
        // the left third, under the menu, gets fewer and fainter flakes
        float fade = x < 0.33f * (float)C.width ? 0.35f : 1.0f;
        puff(C, x, y, 1.5f + 5.0f * near * near, rgb(0.97f, 0.98f, 1.0f), (0.35f + 0.5f * near) * fade);
    }
}

static float ghost_top(float x)
{
    // a cornice rising to the right: low and out of the way under the menu
    return 0.66f + 0.42f * smooth(0.62f, 0.1f, x) + 0.012f * psin(x * 17.0f);
}
static float timber_top(float x) { return 0.74f - 0.16f * x + 0.02f * psin(x * 7.0f + 1.0f); }
static float park_top(float x) { return 0.86f - 0.03f * x; }

// Calms the left side, where the title screen writes its menu: a soft veil of the air's colour.
static void calm_left(Canvas& C, Rgb veil, float strength)
{
    for (int y = 0; y < C.height; y++)
        for (int x = 0; x < (int)(0.5f * (float)C.width); x++) {
            float u = ((float)x + 0.5f) / (float)C.width;
            C.over(x, y, veil, strength * smooth(0.48f, 0.05f, u));
        }
}

// Faint arcs around a spinning rider, bright on their leading ends.
static void spin_arcs(Canvas& C, float cx, float cy, float r, float from, float to, float tilt, uint32_t seed)
{
    for (int k = 0; k < 3; k++) {
        float rr = r * (0.85f + 0.18f * (float)k), width = 0.012f * r * (3.0f - (float)k);
        float a0 = from + 0.25f * hash01(k, 0, seed), a1 = to - 0.2f * hash01(k, 1, seed);
        int steps = (int)(absf(a1 - a0) * rr);
        for (int i = 0; i < steps; i++) {
            float q = (float)i / (float)steps;
            float a = a0 + (a1 - a0) * q;
            float ex = rr * pcos(a), ey = 0.42f * rr * psin(a);
            float x = cx + ex * pcos(tilt) - ey * psin(tilt), y = cy + ex * psin(tilt) + ey * pcos(tilt);
            puff(C, x, y, width, rgb(1.0f, 1.0f, 1.0f), 0.5f * q * q);
        }
    }
}

// The mountain's sky and ranges seen from a poster's camera, painted into big (canvas pixels).
static void poster_backdrop(void (*scene)(Landscape&), float horizon, float zoom, float yaw, float eye, Canvas& big)
{
    Landscape L{};
    scene(L);
    L.width = CW;
    L.height = TITLE_H;
    L.horizon = horizon;
    L.focal_x = zoom * (float)CH;
    L.focal_y = zoom * (float)TITLE_H;
    L.yaw = yaw;
    if (eye > 0.0f)
        L.eye = eye;
    Canvas sky;
    paint_landscape(L, sky);
    double_rows(sky, big);
}

// The rider's cast shadow: its coverage, softened by two box blurs of radius r (canvas
// pixels), darkens the snow below top(x) toward colour.
static void rider_shadow(Canvas& C, std::vector<float>& mask, float (*top)(float), int r, float strength, Rgb colour)
{
    std::vector<float> line((size_t)(C.width > C.height ? C.width : C.height));
    for (int pass = 0; pass < 4; pass++) {
        bool rows = pass % 2 == 0;
        int lines = rows ? C.height : C.width, len = rows ? C.width : C.height;
        size_t step = rows ? 1 : (size_t)C.width;
        for (int l = 0; l < lines; l++) {
            float* m = &mask[rows ? (size_t)l * C.width : (size_t)l];
            float sum = 0.0f;
            for (int i = -r; i < len + r; i++) {
                int in = i + r, out = i - r - 1;
                sum += in < len ? m[in * step] : 0.0f;
                sum -= out >= 0 ? m[out * step] : 0.0f;
                if (i >= 0 && i < len)
                    line[i] = sum / (float)(2 * r + 1);
            }
            for (int i = 0; i < len; i++)
                m[i * step] = line[i];
        }
    }
    for (int y = 0; y < C.height; y++)
        for (int x = 0; x < C.width; x++) {
            float a = mask[(size_t)y * C.width + x];
            if (a <= 0.001f)
                continue;
            float snow = sat((float)y + 1.0f - top(((float)x + 0.5f) / (float)C.width) * (float)C.height);
            C.over(x, y, colour, strength * a * snow);
        }
}

// Where a flying rider's shadow lands: the painted snow is no plane of the rider's camera, so
// the shadow cast a metre under the board is moved to (x, y) and flattened by squash.
struct ShadowPlace {
    float x, y;          // canvas fractions
    float narrow, squash; // scale across and up; squash 0 leaves the cast shadow where it fell
};

// Moves the coverage's centre to (x, y) canvas pixels, scaled toward it by narrow and squash.
static void move_shadow(std::vector<float>& mask, int w, int h, float x, float y, float narrow, float squash)
{
    double sx = 0.0, sy = 0.0, sum = 0.0;
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            float a = mask[(size_t)j * w + i];
            sx += a * i;
            sy += a * j;
            sum += a;
        }
    if (sum <= 0.0)
        return;
    float cx = (float)(sx / sum), cy = (float)(sy / sum);
    std::vector<float> moved((size_t)w * h, 0.0f);
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            int u = (int)(cx + ((float)i - x) / narrow), v = (int)(cy + ((float)j - y) / squash);
            if (u >= 0 && v >= 0 && u < w && v < h)
                moved[(size_t)j * w + i] = mask[(size_t)v * w + u];
        }
    mask.swap(moved);
}

// Poses poster n's rider and casts its shadow onto the snow under top(x).
static PosterRider place_rider(Canvas& C, int n, const uint8_t* mesh, float (*top)(float), ShadowPlace at, int blur,
                               float strength, Rgb colour)
{
    PosterRider rider;
    std::vector<float> mask((size_t)C.width * C.height, 0.0f);
    pose_poster_rider(n, mesh, C.width, C.height, rider, mask.data());
    if (at.squash > 0.0f)
        move_shadow(mask, C.width, C.height, at.x * (float)C.width, at.y * (float)C.height, at.narrow, at.squash);
    rider_shadow(C, mask, top, blur, strength, colour);
    return rider;
}

static void title_ghost_ridge(uint8_t* dest, const uint8_t* mesh)
{
    Canvas big, out;
    poster_backdrop(ghost_ridge_scene, 0.62f, 1.15f, 0.12f, 1700.0f, big);
    snow_ground(big, ghost_top, rgb(1.0f, 0.99f, 0.97f), rgb(0.55f, 0.66f, 0.84f), 501u);
    PosterRider rider = place_rider(big, 0, mesh, ghost_top, {0.66f, 0.8f, 0.4f, 0.4f}, 4 * TITLE_SUPERSAMPLE, 0.55f,
                                     rgb(0.32f, 0.40f, 0.58f)); // on the cornice's face, down from the sun
    // the take-off lip on the right, and the powder the rider threw leaving it, thinning toward the board
    float lip_x = 0.9f * CW, lip_y = ghost_top(0.9f) * CH;
    float bx = rider.tail[0], by = rider.tail[1];
    for (int i = 0; i < 7; i++) {
        float q = (float)i / 6.0f;
        float px = lip_x + (bx - lip_x) * q * 0.8f, py = lip_y + (by - lip_y) * q * 0.8f - 90.0f * q * (1.0f - q) * 4.0f;
        powder(big, px, py, (150.0f - 70.0f * q), (80.0f - 35.0f * q), 0.85f - 0.6f * q, 502u + (uint32_t)i);
    }
    spray(big, lip_x, lip_y, -300.0f, -560.0f, 380.0f, 400, 12.0f, 503u, rgb(1.0f, 1.0f, 1.0f));
    calm_left(big, rgb(0.74f, 0.85f, 0.95f), 0.35f);
    draw_poster_rider(big.px.data(), CW, CH);
    // loose snow still falling off the base
    spray(big, rider.board[0], rider.board[1] + 10.0f, 60.0f, 80.0f, 260.0f, 60, 4.0f, 504u, rgb(1.0f, 1.0f, 1.0f));
    downsample(big, TITLE_SUPERSAMPLE, out);
    store_rgba(out, dest);
}

static float timber_snow_top(float x) { return timber_top(x) + 0.06f + 0.1f * x * x; }

static void title_timber_pass(uint8_t* dest, const uint8_t* atlas, const uint8_t* mesh)
{
    Canvas big, out;
    poster_backdrop(timber_pass_scene, 0.5f, 1.0f, -0.1f, 0.0f, big);
    // a forest on the slope behind the rider, far trees paler
    for (int i = 0; i < 26; i++) {
        float u = 0.3f + 0.72f * hash01(i, 0, 601u);
        float depth = hash01(i, 1, 601u);
        float w = (40.0f + 150.0f * depth * depth) * TITLE_SUPERSAMPLE;
        float foot = (timber_top(u) - 0.02f + 0.12f * depth * depth) * CH;
        if (u * CW - 0.5f * w < 0.3f * CW)
            continue;
        tree_sprite(big, atlas, i % 3, u * CW, foot, w, rgb8(206, 220, 234), 0.6f * (1.0f - depth));
    }
    snow_ground(big, timber_snow_top, rgb(0.93f, 0.95f, 0.98f), rgb(0.62f, 0.70f, 0.82f), 603u);
    calm_left(big, rgb(0.82f, 0.87f, 0.92f), 0.4f);
    // under cloud the shadow is a soft pool
    PosterRider rider = place_rider(big, 1, mesh, timber_snow_top, {0.0f, 0.0f, 0.0f, 0.0f}, 10 * TITLE_SUPERSAMPLE, 0.45f,
                                     rgb(0.42f, 0.50f, 0.66f));
    // the wall of powder the heel edge throws up behind the rider, from the tail up over the
    // rider's back, thinning before it reaches the menu
    float bx = rider.board[0], by = rider.board[1];
    float w = rider.box[2] - rider.box[0];
    for (int i = 0; i < 7; i++) {
        float q = (float)i / 6.0f;
        powder(big, bx - (0.1f + 0.45f * q) * w, by - (0.05f + 0.85f * q) * w, (0.3f + 0.25f * q) * w, (0.22f + 0.3f * q) * w,
               1.0f - 0.3f * q, 604u + (uint32_t)i);
    }
    spray(big, bx - 0.15f * w, by, -450.0f, -1000.0f, 600.0f, 500, 14.0f, 605u, rgb(0.95f, 0.97f, 1.0f));
    // the tail's rooster tail of powder
    spray(big, rider.tail[0], rider.tail[1], -350.0f, -950.0f, 450.0f, 300, 12.0f, 608u, rgb(0.95f, 0.97f, 1.0f));
    draw_poster_rider(big.px.data(), CW, CH);
    // deep snow over the board's edge and the dragging hand's own spray
    const float* low = rider.nose[1] > rider.tail[1] ? rider.nose : rider.tail; // the buried tip
    powder(big, low[0], low[1] + 0.02f * w, 0.35f * w, 0.07f * w, 0.9f, 606u);
    spray(big, rider.drag[0], rider.drag[1], 300.0f, -600.0f, 300.0f, 160, 9.0f, 607u, rgb(0.95f, 0.97f, 1.0f));
    falling_snow(big, 900, 609u);
    downsample(big, TITLE_SUPERSAMPLE, out);
    store_rgba(out, dest);
}

// The park's kicker seen side-on: a wedge of packed snow with an orange-striped side wall,
// a curved transition up to the lip and a rounded knuckle down the back. x0 and x1 are the
// foot of the transition and the lip (canvas columns), back the knuckle's run past the lip.
struct Kicker {
    float x0, x1, back;
    float base_y, lip_h; // canvas rows: the ground line, and the lip's height over it
};

// Height of the kicker's top over its ground line at column x; 0 outside it.
static float kicker_height(const Kicker& k, float x)
{
    float u = (x - k.x0) / (k.x1 - k.x0);
    if (u <= 0.0f)
        return 0.0f;
    if (u <= 1.0f)
        return k.lip_h * u * u * (1.3f - 0.3f * u);
    float t = (x - k.x1) / k.back;
    return t >= 1.0f ? 0.0f : k.lip_h * (1.0f - t) * (1.0f + 0.6f * t);
}

// The lip just under the rider, the knuckle ending short of the radio lines at the bottom right.
static constexpr Kicker PARK_KICKER = {0.45f * CW, 0.665f * CW, 0.035f * CW, 0.9f * CH, 0.2f * CH};

static void kicker(Canvas& C, const Kicker& k)
{
    for (int y = (int)(k.base_y - k.lip_h) - 2; y <= (int)k.base_y; y++)
        for (int x = (int)k.x0; x <= (int)(k.x1 + k.back) + 1; x++) {
            if (x < 0 || y < 0 || x >= C.width || y >= C.height)
                continue;
            float ramp = k.base_y - kicker_height(k, (float)x + 0.5f);
            float a = sat(((float)y + 0.5f) - ramp + 0.5f) * sat(k.base_y - (float)y);
            if (a <= 0.0f)
                continue;
            float u = sat(((float)x + 0.5f - k.x0) / (k.x1 - k.x0));
            // past the lip the wall's bands run on level and the knuckle cuts them off
            float band_top = (float)x + 0.5f > k.x1 ? k.base_y - k.lip_h : ramp;
            float depth = ((float)y - band_top) / k.lip_h;
            float skin = ((float)y - ramp) / k.lip_h; // below the packed top itself
            // the packed top catches the low sun; the side wall toward us lies in violet shade
            float wall = sat(((float)y - ramp) / (k.base_y - ramp + 1.0f));
            Rgb c = rgb(0.66f, 0.60f, 0.80f) * (1.0f - 0.3f * wall) * (0.85f + 0.15f * u);
            if (depth > 0.12f && depth < 0.2f)
                c = rgb8(240, 75, 27) * (0.8f + 0.2f * u);
            if (skin >= 0.07f && skin < 0.085f && depth < 0.085f)
                c = rgb(0.3f, 0.26f, 0.4f); // the steel edge of the lip
            if (skin < 0.07f && depth < 0.07f)
                c = rgb(1.0f, 0.86f, 0.72f);
            C.over(x, y, c, a);
        }
}

// What grounds the kicker, under it: its long shadow thrown left along the snow by the low sun
// on the right, and the dark where the wall meets the snow.
static void kicker_shadow(Canvas& C, const Kicker& k, Rgb shade)
{
    const float reach = 2.0f, rise = 0.22f; // shadow run left and up the snow per unit of height
    for (int y = (int)(k.base_y - rise * k.lip_h) - 2; y < (int)(k.base_y + 0.1f * k.lip_h) + 1; y++)
        for (int x = (int)(k.x0 - reach * k.lip_h); x <= (int)(k.x1 + k.back) + 2; x++) {
            if (x < 0 || y < 0 || x >= C.width || y >= C.height)
                continue;
            float fx = (float)x + 0.5f, fy = (float)y + 0.5f;
            float cover = 0.0f;
            if (fy < k.base_y) {
                // a snow point in the shadow of the kicker's profile point that casts there
                float h = (k.base_y - fy) / rise;
                float above = kicker_height(k, fx + reach * h) - h;
                cover = 0.6f * smooth(-3.0f, 3.0f, above) * smooth(0.0f, 0.5f * k.lip_h, reach * k.lip_h + fx - k.x0);
            }
            // the wall's foot: dark right under it, fading down the snow toward the eye
            float foot = kicker_height(k, fx) > 1.0f ? smooth(0.1f * k.lip_h, 0.0f, absf(fy - k.base_y)) : 0.0f;
            float dark = sat(cover + 0.7f * foot);
            if (dark > 0.0f)
                C.over(x, y, shade, dark);
        }
}

// And over it: snow heaped raggedly against the wall's foot.
static void kicker_heap(Canvas& C, const Kicker& k, Rgb heap, uint32_t seed)
{
    for (int x = (int)k.x0; x <= (int)(k.x1 + k.back) + 1; x++) {
        float fx = (float)x + 0.5f;
        float h = kicker_height(k, fx);
        if (h <= 0.0f)
            continue;
        float top = k.base_y - (0.07f + 0.035f * fbm(fx * 0.02f, 0.5f, seed, 3) + 0.012f * gnoise(fx * 0.15f, 0.5f, seed + 1u)) * k.lip_h;
        top = top < k.base_y - h ? k.base_y - h : top; // no higher than the kicker itself
        for (int y = (int)top; y <= (int)k.base_y + 1; y++) {
            if (x < 0 || y < 0 || x >= C.width || y >= C.height)
                continue;
            float a = sat((float)y + 1.0f - top) * sat(k.base_y + 1.0f - (float)y);
            // its crest catches the sun, its foot is the snow's own shade
            float lit = 1.08f - 0.14f * sat(((float)y - top) / (k.base_y - top + 1.0f));
            C.over(x, y, heap * lit, a);
        }
    }
}

// Grooming lines across the park's snow, closer together toward the horizon (canvas row h0), so
// the flat reads as ground rather than as the top of the fog; they fade out before they alias.
static void corduroy(Canvas& C, float (*top)(float), float h0, Rgb shade)
{
    for (int y = 0; y < C.height; y++) {
        float below = (float)y + 0.5f - h0;
        if (below <= 0.0f)
            continue;
        float rows_per_line = below * below / 16000.0f;
        float phase = 16000.0f / below;
        float f = fractf(phase);
        float line = smooth(0.0f, 0.15f, f) * smooth(0.5f, 0.3f, f);
        float strength = 0.12f * smooth(3.0f, 7.0f, rows_per_line) * line;
        if (strength <= 0.0f)
            continue;
        for (int x = 0; x < C.width; x++) {
            float snow = sat((float)y + 1.0f - top(((float)x + 0.5f) / (float)C.width) * (float)C.height);
            float wander = 0.6f + 0.4f * fbm((float)x * 0.004f, phase * 0.3f, 705u, 2);
            C.over(x, y, shade, strength * snow * wander);
        }
    }
}

static void title_park(uint8_t* dest, const uint8_t* mesh)
{
    Canvas big, out;
    poster_backdrop(park_sunset_scene, 0.6f, 1.2f, 0.05f, 0.0f, big);
    snow_ground(big, park_top, rgb(1.0f, 0.84f, 0.74f), rgb(0.52f, 0.50f, 0.70f), 701u);
    corduroy(big, park_top, 0.6f * CH, rgb(0.45f, 0.40f, 0.62f));
    const Kicker& k = PARK_KICKER;
    kicker_shadow(big, k, rgb(0.36f, 0.30f, 0.55f));
    kicker(big, k);
    kicker_heap(big, k, rgb(0.84f, 0.76f, 0.82f), 706u);
    PosterRider rider = place_rider(big, 2, mesh, park_top, {0.62f, 0.95f, 0.6f, 0.3f}, 4 * TITLE_SUPERSAMPLE, 0.55f,
                                     rgb(0.40f, 0.33f, 0.60f)); // on the flat before the kicker
    powder(big, k.x1 - 0.02f * CW, k.base_y - k.lip_h - 0.03f * CH, 90.0f, 60.0f, 0.7f, 702u); // snow thrown off the lip
    calm_left(big, rgb(0.95f, 0.72f, 0.62f), 0.3f);
    float cx = 0.5f * (rider.box[0] + rider.box[2]), cy = 0.5f * (rider.box[1] + rider.box[3]);
    spin_arcs(big, cx, cy, 0.95f * (rider.box[3] - rider.box[1]), 2.6f, 5.6f, -0.3f, 703u);
    draw_poster_rider(big.px.data(), CW, CH);
    // snow flung off the tail by the spin
    spray(big, rider.tail[0], rider.tail[1], -200.0f, 150.0f, 300.0f, 80, 5.0f, 704u, rgb(1.0f, 0.93f, 0.86f));
    downsample(big, TITLE_SUPERSAMPLE, out);
    store_rgba(out, dest);
}

void paint_titles(uint8_t* block6, const uint8_t* tree_atlas, const uint8_t* mesh)
{
    size_t one = (size_t)TITLE_W * TITLE_H * 4;
    title_ghost_ridge(block6, mesh);
    title_timber_pass(block6 + one, tree_atlas, mesh);
    title_park(block6 + 2 * one, mesh);
}
