// The panorama painter: each canvas column is a ray marched outwards over a noise terrain,
// front to back, filling rows upwards; what stays above the last ridge is sky and cloud.
#include "paint_landscape.h"

#include <vector>

static constexpr float EARTH_DIAMETER = 12742000.0f; // the far ranges sink by t^2 / (2 R)
static constexpr float FAR_LIMIT = 90000.0f;

// Peaks as cones around jittered cell points, each with its own height and spread; their
// maximum gives pyramids with straight arêtes and V-shaped cols between them.
static float peaks(float x, float z, uint32_t seed)
{
    float x0 = floorf_(x), z0 = floorf_(z);
    int32_t ix = (int32_t)x0, iz = (int32_t)z0;
    float best = 0.0f;
    for (int j = -1; j <= 1; j++)
        for (int i = -1; i <= 1; i++) {
            int32_t cx = ix + i, cz = iz + j;
            // one hash gives the cell's four bytes: position, height and spread
            uint32_t hsh = hash2(cx, cz, seed);
            float px = (float)cx + 0.15f + 0.7f / 255.0f * (float)(hsh & 255) - x;
            float pz = (float)cz + 0.15f + 0.7f / 255.0f * (float)(hsh >> 8 & 255) - z;
            float hgt = 0.45f + 0.55f / 255.0f * (float)(hsh >> 16 & 255);
            float spread = 0.75f + 0.55f / 255.0f * (float)(hsh >> 24);
            float d = psqrt(px * px + pz * pz) / spread;
            float v = hgt * (1.0f - d);
            best = v > best ? v : best;
        }
    return best;
}

float landscape_height(const Landscape& land, float x, float z, int octaves)
{
    // a slow warp bends the ranges so no crest runs straight across the view
    float wx = x + 1400.0f * fbm(x * 0.00011f, z * 0.00011f, land.seed + 11u, 2);
    float wz = z + 1400.0f * fbm(x * 0.00011f, z * 0.00011f, land.seed + 23u, 2);
    float h = 0.0f;
    for (int k = 0; k < land.range_count; k++) {
        const Range& r = land.ranges[k];
        float d = (wz - r.distance) / r.depth;
        if (d > 2.2f || d < -2.2f) // the band is below 1 % there
            continue;
        float band = pexp(-d * d);
        float cone = peaks(wx / r.scale, wz / r.scale, r.seed);
        // gullies and ribs carved into the flanks, stronger low down; none asked: the bound
        float s = octaves > 0 ? ridged(wx / (0.45f * r.scale), wz / (0.45f * r.scale), r.seed + 7u, octaves) : 1.0f;
        float m = cone * cone * (1.5f - 0.5f * cone);
        float carve = 0.62f + 0.38f * s - 0.1f * (1.0f - cone);
        h += r.height * band * (0.1f + 0.9f * m * carve);
    }
    return h;
}

// Sky colour of a direction: gradient, the sun's glow, clouds and cirrus.
static Rgb sky_colour(const Landscape& L, float azimuth, float elevation, float dx, float dz)
{
    float e = elevation < 0.0f ? 0.0f : elevation;
    float g = ppow(sat(e / 1.1f), 0.55f);
    Rgb c = mix(L.sky_horizon, L.zenith, g);
    float da = azimuth - L.sun_azimuth, de = elevation - L.sun_elevation;
    float ang = psqrt(da * da + de * de);
    c = c + L.glow * (pexp(-ang / L.glow_width) + 0.35f * pexp(-ang / (4.0f * L.glow_width)));
    if (L.cloud_cover <= 0.0f && L.cirrus <= 0.0f)
        return c;
    float dist = L.cloud_height / (e + 0.035f);
    float cx = dist * dx, cz = dist * dz;
    float far = sat(dist / 140000.0f);
    if (L.cirrus > 0.0f) {
        float s = fbm(cx / (L.cloud_scale * 5.0f), cz / (L.cloud_scale * 0.6f), L.seed + 71u, 5);
        float w = smooth(0.05f, 0.55f, s) * L.cirrus * (1.0f - far);
        c = mix(c, L.cloud_lit, w * 0.7f);
    }
    if (L.cloud_cover >= 0.8f) {
        // overcast: soft banks layered along the horizon, darker where they hang thick
        float n = fbm(azimuth * 2.2f, elevation * 11.0f + 0.6f * fbm(azimuth * 1.1f, elevation * 3.0f, L.seed + 97u, 2), L.seed + 95u, 5);
        float fine = fbm(azimuth * 9.0f, elevation * 40.0f, L.seed + 99u, 3);
        float k = sat(0.5f + 0.9f * n + 0.15f * fine);
        Rgb cc = mix(L.cloud_lit, L.cloud_shade, k * sat(0.4f + 2.5f * e));
        return mix(c, cc, L.cloud_cover * sat(0.35f + 6.0f * e));
    }
    if (L.cloud_cover > 0.0f) {
        float sx = cx / L.cloud_scale, sz = cz / L.cloud_scale;
        float warp = fbm(sx * 0.5f, sz * 0.5f, L.seed + 91u, 3);
        float n = fbm(sx + warp, sz - warp, L.seed + 93u, 6) * 0.5f + 0.5f;
        float t = 1.0f - L.cloud_cover;
        float a = smooth(t - 0.08f, t + 0.22f, n);
        if (a > 0.0f) {
            // denser toward the sun means this side lies in the cloud's own shadow
            float n2 = fbm(sx + warp + 0.12f * L.sun[0], sz - warp + 0.12f * L.sun[2], L.seed + 93u, 6) * 0.5f + 0.5f;
            float lit = sat(0.55f + (n - n2) * 5.0f - (a - 0.5f) * 0.4f);
            Rgb cc = mix(L.cloud_shade, L.cloud_lit, lit);
            cc = mix(cc, L.sky_horizon, far * 0.8f);
            c = mix(c, cc, a * (1.0f - far * far));
        }
    }
    return c;
}

// Fraction of sunlight reaching a terrain point: marches toward the sun for a blocking ridge.
static float sunlight(const Landscape& L, float x, float z, float h)
{
    float lit = 1.0f;
    float s = 50.0f;
    float hx = L.sun[0], hy = L.sun[1], hz = L.sun[2];
    float flat = psqrt(hx * hx + hz * hz) + 1e-6f;
    for (int i = 0; i < 7; i++) {
        float px = x + hx / flat * s, pz = z + hz / flat * s;
        float ray = h + hy / flat * s;
        float ground = landscape_height(L, px, pz, 2);
        // soft edge: the closer the ray grazes, the darker
        float m = (ray - ground) / (0.06f * s);
        lit = lit < m ? lit : m;
        if (lit <= 0.0f)
            return 0.0f;
        s *= 2.0f;
    }
    return sat(lit);
}

// Lit and hazed colour of the terrain at distance t along a ray of direction (dx, dz); slope is
// the height's change per metre along the ray, known from the march.
static Rgb terrain_colour(const Landscape& L, float x, float z, float h, float t, int oct, float dx, float dz, float slope)
{
    // one more sample across the ray gives the other half of the gradient
    float e = 1.5f + t * 0.0012f;
    float across = (landscape_height(L, x + dz * e, z - dx * e, oct) - h) / e;
    float gx = slope * dx + across * dz, gz = slope * dz - across * dx;
    float nx = -gx, nz = -gz;
    float inv = 1.0f / psqrt(nx * nx + 1.0f + nz * nz);
    nx *= inv;
    float ny = inv;
    nz *= inv;

    float detail = fbm(x * 0.003f, z * 0.003f, L.seed + 41u, 4);
    // couloirs run down the fall line, so stretch the noise along height
    float streak = fbm(x * 0.012f, z * 0.012f + h * 0.008f, L.seed + 43u, 3);
    // snow clings where the slope lets it; gullies and the high flanks hold more
    float snow = smooth(L.snow_slope - 0.16f, L.snow_slope + 0.06f, ny + 0.16f * detail + 0.08f * streak);
    float forest = 0.0f;
    if (h < L.treeline + 500.0f) {
        float edge = L.treeline + 380.0f * fbm(x * 0.0009f, z * 0.0009f, L.seed + 47u, 3);
        forest = smooth(edge + 60.0f, edge - 120.0f, h) * smooth(0.55f, 0.8f, ny);
        forest *= 0.55f + 0.45f * smooth(-0.3f, 0.3f, fbm(x * 0.004f, z * 0.004f, L.seed + 53u, 3));
    }
    Rgb snow_albedo = rgb(0.97f, 0.975f, 0.985f);
    Rgb ground = mix(L.rock * (0.85f + 0.25f * streak), snow_albedo, snow);
    ground = mix(ground, mix(L.forest, snow_albedo, 0.22f), forest);

    float fog = 1.0f - pexp(-t / L.haze_distance);
    // a layer of mist fills the valleys up to about mist_top
    float mist = smooth(L.mist_top + 250.0f, L.mist_top - 350.0f, h + 120.0f * detail);
    fog += (1.0f - fog) * L.valley_haze * mist;

    float ndl = nx * L.sun[0] + ny * L.sun[1] + nz * L.sun[2];
    ndl = ndl < 0.0f ? 0.0f : ndl;
    // cast shadows only where the haze leaves them visible
    if (ndl > 0.0f && L.shadows > 0.0f && fog < 0.9f)
        ndl *= 1.0f - L.shadows * (1.0f - sunlight(L, x, z, h + 2.0f));
    Rgb light = L.sun_colour * ndl + L.sky_light * (0.55f + 0.45f * ny) + L.bounce * (0.5f - 0.5f * ny);
    Rgb c = ground * light;

    // the mist's top billows: brighter crowns, greyer hollows, fading out with distance
    Rgb air = L.haze;
    if (mist > 0.02f) {
        float billow = fbm(x * 0.0011f, z * 0.0022f, L.seed + 61u, 4);
        float k = mist * (1.0f - sat(t / 45000.0f));
        air = air * (1.0f + k * (0.07f * billow - 0.02f));
    }
    c = mix(c, air, sat(fog));
    // under a low deck the summits vanish into cloud
    if (L.cloud_base > 0.0f) {
        float veil = smooth(L.cloud_base - 250.0f, L.cloud_base + 350.0f, h + 200.0f * detail + 120.0f * streak);
        c = mix(c, L.cloud_lit, 0.9f * veil);
    }
    return c;
}

struct ColumnJob {
    const Landscape* land;
    Canvas* canvas;
    std::vector<float> top; // per column, the highest row the terrain covers (fractional)
};

// Adds colour c over the part of row r that [lo, hi) covers (rows filled front to back never overlap).
static inline void add_span_part(Canvas& C, int column, int r, float lo, float hi, Rgb c)
{
    float a = (hi < (float)r + 1.0f ? hi : (float)r + 1.0f) - (lo > (float)r ? lo : (float)r);
    if (a <= 0.0f)
        return;
    float* p = C.at(column, r);
    p[0] += c.r * a;
    p[1] += c.g * a;
    p[2] += c.b * a;
    p[3] += a;
}

static void paint_column(void* ctx, int column)
{
    ColumnJob& job = *(ColumnJob*)ctx;
    const Landscape& L = *job.land;
    Canvas& C = *job.canvas;
    float theta = ((float)column + 0.5f - 0.5f * (float)L.width) / L.focal_x + L.yaw;
    float dx = psin(theta), dz = pcos(theta);
    float horizon = L.horizon * (float)L.height;

    // rows are covered from the bottom up with exact fractions, so ridgelines come out smooth
    float top = (float)L.height;
    bool prev_visible = false;
    Rgb prev = {0, 0, 0};
    float prev_row = top;
    float t = L.near;
    float last_t = t * 0.99f; // the sample before, for the slope along the ray
    float last_h = landscape_height(L, dx * last_t, dz * last_t, 8);
    bool last_exact = true;
    float fine_end = -1.0f, fine_step = 0.0f; // a steep face re-marched in small steps
    while (t < FAR_LIMIT && top > 0.0f) {
        float x = dx * t, z = dz * t;
        // finer ridges than a pixel would only alias
        int oct = t < 3000.0f ? 8 : (t < 9000.0f ? 7 : (t < 25000.0f ? 6 : 5));
        float drop = t * t / EARTH_DIAMETER;
        // the carving only lowers the terrain: when even its bound stays hidden, skip the detail
        float h = landscape_height(L, x, z, 0);
        float row = horizon - (h - drop - L.eye) / t * L.focal_y;
        bool exact = !(row >= top - 0.35f && (top < (float)L.height || row >= top));
        if (exact) {
            h = landscape_height(L, x, z, oct);
            row = horizon - (h - drop - L.eye) / t * L.focal_y;
        }
        // a rise of a fraction of a row is left to the next sample: shading is the costly part
        bool visible = exact && (row < top - 0.35f || (row < top && top >= (float)L.height));
        // a face rising many rows in one step would be smeared up the column: step back and
        // walk it again finely, so each sample's colour covers a row or two
        if (visible && fine_end < 0.0f && top < (float)L.height && top - row > 3.0f) {
            int n = (int)((top - row) * 0.5f) + 1;
            n = n > 24 ? 24 : n;
            fine_end = t;
            fine_step = (t - last_t) / (float)n;
            t = last_t + fine_step;
            continue;
        }
        if (visible) {
            if (!last_exact)
                last_h = landscape_height(L, dx * last_t, dz * last_t, oct);
            Rgb c = terrain_colour(L, x, z, h, t, oct, dx, dz, (h - last_h) / (t - last_t));
            float lo = row < 0.0f ? 0.0f : row;
            for (int r = (int)lo; (float)r < top; r++) {
                // blend toward the previous sample across its span so steep faces show no bands
                float q = prev_visible ? sat(((float)r + 0.5f - row) / (prev_row - row + 1e-3f)) : 0.0f;
                add_span_part(C, column, r, lo, top, mix(c, prev, q));
            }
            top = lo;
            prev = c;
            prev_row = row;
            prev_visible = true;
        } else
            prev_visible = false;
        last_h = h;
        last_t = t;
        last_exact = exact;
        // far below the covered rows the terrain would need a cliff to show: stride longer there
        float gap = row - top;
        gap = gap < 0.0f ? 0.0f : (gap > 40.0f ? 40.0f : gap);
        if (fine_end > 0.0f) {
            if (t >= fine_end * 0.99999f)
                fine_end = -1.0f; // the interval is done; the coarse march goes on from here
            else {
                t = t + fine_step > fine_end ? fine_end : t + fine_step;
                continue;
            }
        }
        t *= 1.005f + 0.00042f * gap;
        t += 0.6f;
    }
    job.top[column] = top;
}

// The sky above each column's terrain, one colour per pair of columns (a final pixel's two halves).
static void paint_sky_row(void* ctx, int r)
{
    const ColumnJob& job = *(const ColumnJob*)ctx;
    const Landscape& L = *job.land;
    Canvas& C = *job.canvas;
    float horizon = L.horizon * (float)L.height;
    float elevation = (horizon - ((float)r + 0.5f)) / L.focal_y;
    for (int c = 0; c < L.width; c += 2) {
        int pair = c + 1 < L.width ? 2 : 1;
        if ((float)r >= job.top[c] && (pair == 1 || (float)r >= job.top[c + 1]))
            continue;
        float theta = ((float)c + 0.5f * (float)pair - 0.5f * (float)L.width) / L.focal_x + L.yaw;
        Rgb sky = sky_colour(L, theta, elevation, psin(theta), pcos(theta));
        for (int k = c; k < c + pair; k++) {
            float* p = C.at(k, r);
            float rest = 1.0f - p[3];
            if (rest <= 0.0f)
                continue;
            p[0] += sky.r * rest;
            p[1] += sky.g * rest;
            p[2] += sky.b * rest;
            p[3] = 1.0f;
        }
    }
}

void paint_landscape(const Landscape& land, Canvas& canvas)
{
    canvas.init(land.width, land.height);
    ColumnJob job{&land, &canvas, std::vector<float>((size_t)land.width)};
    parallel_rows(land.width, paint_column, &job);
    parallel_rows(land.height, paint_sky_row, &job);
}
