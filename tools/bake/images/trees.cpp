// Block 1: three snow-laden conifers of 512 x 1024 side by side, trunk foot at the bottom centre,
// lit from +x. Each is a stack of drooping branch tiers with snow on their tops, painted bottom up.
#include <vector>

#include "images.h"
#include "paint.h"

static constexpr int TREE_W = 512, TREE_H = 1024;
static constexpr int TREE_SUPERSAMPLE = 2;
static constexpr int MAX_TIERS = 24;

struct TreeStyle {
    int tiers;
    float base, top;   // height of the lowest branches and of the tip, fractions of the height
    float width;       // half-width of the lowest tier, fractions of the height (the image is 0.25)
    float droop;       // tip drop as a fraction of a branch's length
    float snow;        // snow load 0..1.2
    float gaps;        // 0 dense .. 1 irregular, open pine
    float lean;        // tip offset toward +x
    Rgb needles;
    uint32_t seed;
};

static constexpr TreeStyle STYLES[3] = {
    {17, 0.075f, 0.985f, 0.215f, 0.42f, 1.45f, 0.0f, 0.0f, {0.12f, 0.25f, 0.19f}, 7u},   // spruce, heavy snow
    {12, 0.10f, 0.975f, 0.24f, 0.30f, 0.75f, 0.2f, 0.004f, {0.13f, 0.27f, 0.17f}, 19u}, // fir, open tiers
    {9, 0.20f, 0.965f, 0.22f, 0.22f, 0.9f, 0.85f, -0.01f, {0.16f, 0.25f, 0.15f}, 31u},  // pine, clumped
};
static_assert(sizeof(STYLES) / sizeof(STYLES[0]) == 3, "three variants in the atlas");

struct Tier {
    float attach;      // height where it leaves the trunk
    float length[2];   // left and right reach
    float drop;        // fall of the tips
    float thick;       // depth of the needle layer at the trunk
    float snow;        // snow depth at the trunk
};

// Per tier and canvas column, the noises that depend only on the distance from the trunk.
struct TierEdge {
    float fray, lobe, clump;
};

struct TreeJob {
    const TreeStyle* style;
    Tier tiers[MAX_TIERS];
    std::vector<TierEdge> edges; // [tier][2 x canvas width], indexed by offset from the trunk
    Canvas* canvas;
};

static void plan_tiers(TreeJob& job)
{
    const TreeStyle& s = *job.style;
    float span = s.top - s.base;
    for (int i = 0; i < s.tiers; i++) {
        float f = (float)i / (float)s.tiers;
        // tiers crowd together toward the tip, as whorls do
        float a = s.base + span * (1.0f - (1.0f - f) * (1.0f - f * 0.35f));
        float taper = (s.top - a) / span;
        Tier& t = job.tiers[i];
        t.attach = a;
        for (int side = 0; side < 2; side++) {
            float jitter = hash01(i, side, s.seed) - 0.5f;
            float l = s.width * ppow(taper, 0.92f) * (1.0f + (0.16f + 0.5f * s.gaps) * jitter) + 0.012f;
            t.length[side] = l < 0.232f ? l : 0.232f; // the band is 0.25 each side of the trunk
        }
        float spacing = span / (float)s.tiers;
        t.drop = s.droop * 0.5f * (t.length[0] + t.length[1]);
        t.thick = spacing * (1.55f - 0.6f * s.gaps) * (0.8f + 0.4f * hash01(i, 5, s.seed));
        t.snow = s.snow * spacing * (0.55f + 0.25f * hash01(i, 7, s.seed));
    }
    int w = job.canvas->width;
    float scale = 1.0f / (float)job.canvas->height;
    job.edges.resize((size_t)s.tiers * 2 * w);
    for (int i = 0; i < s.tiers; i++)
        for (int k = 0; k < 2 * w; k++) {
            float off = (float)(k - w) * scale;
            TierEdge& e = job.edges[(size_t)i * 2 * w + k];
            // hanging twigs fray the underside into spikes, and the branch ends hang as lobes
            e.fray = absf(gnoise(off * 260.0f, (float)i * 3.1f, s.seed + 13u));
            e.lobe = sat(0.5f + 0.9f * gnoise(off * 48.0f + (float)i * 13.0f, (float)i, s.seed + 15u));
            e.clump = fbm(off * 70.0f, (float)i * 1.7f, s.seed + 19u, 3);
        }
}

static void tree_row(void* ctx, int row)
{
    TreeJob& job = *(TreeJob*)ctx;
    const TreeStyle& s = *job.style;
    Canvas& C = *job.canvas;
    float scale = 1.0f / (float)C.height;
    float py = 1.0f - ((float)row + 0.5f) * scale; // height above the foot, fractions of the height
    // ragged tips: a tier's reach varies with height along its end
    float reach[MAX_TIERS];
    for (int i = 0; i < s.tiers; i++)
        reach[i] = 1.0f + 0.07f * gnoise(py * 60.0f, (float)i, s.seed + 11u);
    for (int col = 0; col < C.width; col++) {
        float px = ((float)col + 0.5f - 0.5f * (float)C.width) * scale;
        float lit = sat(0.5f + 2.0f * px);        // +x is the sunny side
        bool hit = false;
        Rgb colour = {0, 0, 0};

        // trunk, visible below and between the tiers
        float trunk_w = 0.016f * (1.0f - 0.7f * py) + 0.004f;
        float axis = s.lean * py * py;
        if (absf(px - axis) < trunk_w && py < s.top - 0.05f) {
            float across = (px - axis) / trunk_w;
            float bark = 0.8f + 0.2f * gnoise(px * 900.0f, py * 140.0f, s.seed + 3u);
            colour = rgb(0.22f, 0.15f, 0.11f) * ((0.55f + 0.45f * sat(0.5f + across)) * bark);
            hit = true;
        }
        // the highest tier holding the pixel is the one in front
        for (int i = s.tiers - 1; i >= 0; i--) {
            const Tier& t = job.tiers[i];
            if (py > t.attach + t.snow * 1.3f || py < t.attach - t.drop - t.thick - 0.03f)
                continue;
            float off = px - axis;
            int side = off >= 0.0f ? 1 : 0;
            float sv = absf(off) / (t.length[side] * reach[i]);
            if (sv > 1.0f)
                continue;
            int k = (int)(off * (float)C.height + (float)C.width);
            const TierEdge& e = job.edges[(size_t)i * 2 * C.width + (size_t)(k < 0 ? 0 : (k >= 2 * C.width ? 2 * C.width - 1 : k))];
            float droop = t.drop * ppow(sv, 1.5f);
            float top = t.attach - droop;
            float bottom = t.attach - droop - t.thick * ppow(1.0f - sv, 0.6f) * (0.75f + 0.45f * e.lobe) -
                           0.012f * e.fray * (1.0f - 0.5f * sv);
            float cap = t.snow * (0.3f + 0.55f * e.clump) * (1.0f - sv * sv);
            float depth = t.snow * (0.6f + 0.45f * e.clump) * (1.0f - 0.5f * sv);
            if (py < bottom || py > top + cap)
                continue;
            hit = true;
            // each tier is a cone: its +x flank turns to the sun
            float tier_lit = 0.5f * lit + 0.5f * sat(0.5f + 0.6f * off / t.length[side]);
            if (py > top - depth) {
                // snow: its top face catches the sun, its flank toward -x lies in blue shade
                float upper = sat((py - (top - depth)) / (depth + cap + 1e-4f));
                float sun = sat(0.12f + 0.8f * tier_lit + 0.35f * upper - 0.2f * (1.0f - sv));
                float grain = 0.96f + 0.04f * gnoise(off * 500.0f, py * 500.0f, s.seed + 23u);
                colour = mix(rgb(0.55f, 0.64f, 0.80f), rgb(0.99f, 0.98f, 0.97f), sun) * grain;
            } else {
                float q = sat((py - bottom) / (top - depth - bottom + 1e-4f));
                float needle = 0.8f + 0.35f * gnoise(off * 420.0f, py * 300.0f, s.seed + 29u);
                float light = (0.35f + 1.0f * tier_lit + 0.35f * q) * (0.6f + 0.4f * sv) * needle;
                colour = s.needles * light + rgb(0.03f, 0.05f, 0.08f);
            }
            break;
        }
        if (hit)
            C.set(col, row, colour);
    }
}

void paint_tree_atlas(uint8_t* block1)
{
    for (int v = 0; v < 3; v++) {
        TreeJob job{};
        job.style = &STYLES[v];
        Canvas big, out;
        big.init(TREE_W * TREE_SUPERSAMPLE, TREE_H * TREE_SUPERSAMPLE);
        job.canvas = &big;
        plan_tiers(job);
        parallel_rows(big.height, tree_row, &job);
        downsample(big, TREE_SUPERSAMPLE, out);
        store_rgba_band(out, block1, 3 * TREE_W, v * TREE_W);
    }
}
