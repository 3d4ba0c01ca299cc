// mesh_png DAT OUT.ppm [big]: draws the baked rider mesh posed at rest from five directions, with the
// body shadow's hull beside it, for looking at. Faces the game would cull are painted magenta.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/assets.h"
#include "render/shadow_hull.h"

namespace {

// Poses a baked mesh on a fixed skeleton and rasterises it in software into a row of tiles, one
// per view. rest_pose fills eleven bone frames, vertex_frame picks or blends one for each vertex,
// and draw projects the results without perspective into an image with a depth buffer. The shadow
// hull reuses the same posed vertices with its own triangle list, so posing has to finish before
// either is drawn.
struct V3 {
    float x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// The small term keeps a zero vector from dividing by zero; it comes back as zero.
V3 unit(V3 v) { return v * (1.0f / sqrtf(dot(v, v) + 1e-10f)); }
float clamp01(float x) { return x < 0 ? 0 : x > 1 ? 1 : x; }
float smoothstep(float x)
{
    float u = clamp01(x);
    return u * u * (3 - 2 * u);
}

// A bone's axes and origin. apply is for points; turn leaves out the origin and is for directions.
// The y axis may carry a stretch, so turned normals need not be of unit length, and draw
// normalises them.
struct Frame {
    V3 x, y, z, o;
    V3 apply(V3 p) const { return x * p.x + y * p.y + z * p.z + o; }
    V3 turn(V3 p) const { return x * p.x + y * p.y + z * p.z; }
};

// Finds the middle joint of a two-part limb by the law of cosines: a is the distance along the
// line from top to target, h the distance off it, and pole picks the side it bends to. For the
// legs, D is about 0.668, which gives a near 0.343 and h near 0.230. If the target is out of
// reach, a is clamped and h falls to a small floor, leaving the limb almost straight.
V3 solve_two_bone(V3 top, V3 target, V3 pole, float l1, float l2)
{
    V3 d = target - top;
    float D = sqrtf(dot(d, d) + 1e-4f);
    V3 dh = d * (1.0f / D);
    float a = (l1 * l1 - l2 * l2 + D * D) / (2 * D);
    a = a < -l1 ? -l1 : a > l1 ? l1 : a;
    V3 n = unit(pole - dh * dot(pole, dh));
    float h = sqrtf(fmaxf(8e-5f, l1 * l1 - a * a));
    return top + dh * a + n * h;
}

// Builds a limb's frame with y pointing from end back to top, scaled by actual over rest length.
// The mesh point (0, -rest, 0) therefore lands exactly on end, however long the limb is.
Frame limb_frame(V3 top, V3 end, float rest)
{
    V3 d = top - end, dh = unit(d);
    Frame f;
    f.y = d * (1.0f / rest);
    f.x = unit({dh.y, -dh.x, 0});
    f.z = unit(cross(f.x, dh));
    f.o = top;
    return f;
}

V3 rotate_y(V3 v, float a) { return {v.x * cosf(a) + v.z * sinf(a), v.y, -v.x * sinf(a) + v.z * cosf(a)}; }
V3 rotate_x(V3 v, float a) { return {v.x, v.y * cosf(a) - v.z * sinf(a), v.y * sinf(a) + v.z * cosf(a)}; }

// A relaxed riding stance in board-local space: knees over the toe edge, arms loose, looking at the nose.
void rest_pose(Frame bones[11])
{
    Frame board = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    bones[0] = board;
    V3 pelvis = {0.0f, 0.80f, -0.02f};
    Frame torso;
    torso.x = rotate_y({1, 0, 0}, 0.15f);
    torso.y = rotate_x({0, 1, 0}, 0.16f);
    // The two turned axes are not quite perpendicular, so z is taken from both and x is then
    // rebuilt from y and z.
    torso.z = unit(cross(torso.x, torso.y));
    torso.x = cross(torso.y, torso.z);
    torso.o = pelvis;
    bones[1] = torso;
    Frame head = {rotate_y({1, 0, 0}, 0.75f), {0, 1, 0}, rotate_y({0, 0, 1}, 0.75f), {}};
    head.o = pelvis + torso.y * 0.625f + torso.z * 0.016f;
    bones[2] = head;
    // Side 0 is -x and side 1 is +x; bones go in pairs from 3 thighs, 5 shins, 7 upper arms and 9
    // forearms. The poles bend knees towards +z and elbows towards -z.
    for (int side = 0; side < 2; side++) {
        float s = side == 0 ? -1.0f : 1.0f;
        V3 hip = pelvis + V3{0.134f * s, 0.014f, 0.04f};
        V3 ankle = {0.298f * s, 0.168f, -0.027f};
        V3 knee = solve_two_bone(hip, ankle, {0.1f * s, 0.05f, 1.0f}, 0.413f, 0.398f);
        bones[3 + side] = limb_frame(hip, knee, 0.413f);
        // The solver's shin is 0.398 long but the mesh's is 0.385, so the frame stretches it by
        // about 3 percent; both arm parts are treated likewise.
        bones[5 + side] = limb_frame(knee, ankle, 0.385f);
        V3 shoulder = pelvis + torso.y * 0.406f + torso.x * (0.2f * s);
        V3 hand = shoulder + V3{0.16f * s, -0.56f, 0.14f};
        V3 elbow = solve_two_bone(shoulder, hand, {0.4f * s, 0.0f, -1.0f}, 0.324f, 0.37f);
        bones[7 + side] = limb_frame(shoulder, elbow, 0.314f);
        bones[9 + side] = limb_frame(elbow, hand, 0.358f);
    }
}

// The frame a mesh vertex takes: its bone, or near a knee or elbow a blend across the joint.
Frame vertex_frame(const Frame bones[11], uint32_t bone, V3 p)
{
    // Board, torso and head move rigidly, and a bone number above 10 falls back to the board.
    if (bone < 3 || bone > 10)
        return bones[bone > 10 ? 0 : bone];
    bool upper = bone == 3 || bone == 4 || bone == 7 || bone == 8;
    bool leg = bone <= 6;
    int limb = leg ? (bone - 3) % 2 : 2 + (bone - 7) % 2;
    float rest = leg ? 0.413f : 0.314f, h = leg ? 0.118f : 0.095f;
    // e is the height above the knee or elbow. An upper bone has its origin at the far joint, so
    // its middle joint lies at -rest; a lower bone starts at the joint itself.
    float e = upper ? p.y + rest : p.y;
    if (fabsf(e) >= h)
        return bones[bone];
    // Turns the height into one of 25 steps, from 0 at the top of the blend zone to 24 at its
    // bottom. On a leg, e = 0.059 gives step 6, and smoothstep then gives the lower bone a weight
    // of about 0.16.
    int index = (int)(clamp01(0.5f - 0.5f * e / h) * 24 + 0.5f);
    const int ub[4] = {3, 4, 7, 8}, wb[4] = {5, 6, 9, 10};
    const Frame &U = bones[ub[limb]], &W = bones[wb[limb]];
    float J = sqrtf(dot(U.y, U.y)), M = sqrtf(dot(W.y, W.y));
    float s = smoothstep((float)index / 24.0f);
    V3 y = unit(U.y * (1 - s) + W.y * s);
    V3 xt = U.x * (1 - s) + W.x * s;
    V3 x = unit(xt - y * dot(xt, y));
    V3 z = cross(x, y);
    Frame f;
    f.x = x;
    f.z = z;
    if (upper) {
        // The stretch fades from the upper bone's own value to 1 across the zone. The origin is
        // set so that p.y = -rest maps to W.o, the same point the lower branch gives for p.y = 0,
        // so the two halves meet without a gap.
        float a = J + (1 - J) * s;
        f.y = y * a;
        f.o = W.o + y * (rest * a);
    } else {
        f.y = y * (1 + (M - 1) * s);
        f.o = W.o;
    }
    return f;
}

struct Image {
    int w, h;
    std::vector<uint32_t> rgb;
    std::vector<float> depth;
};

struct View {
    V3 right, up, forward;
};

// up_hint need not be perpendicular to forward, but it must not be parallel to it, or right
// becomes zero.
View view_along(V3 forward, V3 up_hint)
{
    View v;
    v.forward = unit(forward);
    v.right = unit(cross(up_hint, v.forward)); // right x up = forward, as the game's camera
    v.up = cross(v.forward, v.right);
    return v;
}

// Draws triangles into the square tile at (ox, oy), keeping the nearest surface at each pixel.
// With flat_hull set, colours, normals and facing are ignored.
void draw(Image& img, int ox, int oy, int size, const View& view, const std::vector<V3>& pos,
          const std::vector<V3>& nrm, const std::vector<uint32_t>& colour, const uint32_t* tris, size_t count,
          bool flat_hull)
{
    // A tile spans 2.2 units, about 191 pixels per unit at size 420. Height -0.05 sits 92 percent
    // of the way down, which leaves room for the board.
    float scale = size / 2.2f;
    auto screen = [&](V3 p, float& sx, float& sy, float& d) {
        sx = ox + size * 0.5f + dot(p, view.right) * scale;
        sy = oy + size * 0.92f - (dot(p, view.up) + 0.05f) * scale;
        d = dot(p, view.forward);
    };
    V3 light = unit({0.6f, 0.7f, 0.35f});
    for (size_t t = 0; t < count; t++) {
        const uint32_t* i = tris + 3 * t;
        float x[3], y[3], d[3];
        for (int k = 0; k < 3; k++)
            screen(pos[i[k]], x[k], y[k], d[k]);
        // Twice the signed area on screen, where y grows downward; front faces come out negative.
        // Near-zero areas are skipped because the weights below divide by it.
        float area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        bool front = area <= -0.006f;
        if (fabsf(area) < 1e-6f)
            continue;
        float c[3][3];
        for (int k = 0; k < 3; k++) {
            uint32_t base = flat_hull ? 0xB0B8C8 : colour[i[k]];
            // The hull's brightness is scrambled from the triangle number, in 16 steps from 0.55
            // to about 0.97, so that neighbouring facets can be told apart.
            float lit = flat_hull ? 0.55f + 0.45f * (float)((uint32_t)(t * 2654435761u) >> 28) / 16.0f
                                  : 0.45f + 0.6f * clamp01(dot(unit(nrm[i[k]]), light));
            if (!front && !flat_hull) {
                base = 0xFF00FF;
                lit = 1.0f;
            }
            c[k][0] = (float)((base >> 16) & 255) * lit;
            c[k][1] = (float)((base >> 8) & 255) * lit;
            c[k][2] = (float)(base & 255) * lit;
        }
        // The bounds are clipped to the tile, so a large triangle cannot spill into its neighbour
        // or outside the image.
        int x0 = (int)fmaxf(ox, floorf(fminf(x[0], fminf(x[1], x[2])))),
            x1 = (int)fminf(ox + size - 1, ceilf(fmaxf(x[0], fmaxf(x[1], x[2]))));
        int y0 = (int)fmaxf(oy, floorf(fminf(y[0], fminf(y[1], y[2])))),
            y1 = (int)fminf(oy + size - 1, ceilf(fmaxf(y[0], fmaxf(y[1], y[2]))));
        for (int py = y0; py <= y1; py++)
            for (int px = x0; px <= x1; px++) {
                float cx = px + 0.5f, cy = py + 0.5f;
                // b and g are the weights of corners 1 and 2, and corner 0 has the rest. Dividing
                // by the signed area makes them positive inside for either winding, so culled
                // faces can be filled too.
                float b = ((y[2] - y[0]) * (cx - x[0]) + (x[0] - x[2]) * (cy - y[0])) / area;
                float g = ((y[0] - y[1]) * (cx - x[0]) + (x[1] - x[0]) * (cy - y[0])) / area;
                if (b < 0 || g < 0 || b + g > 1)
                    continue;
                float z = d[0] + (d[1] - d[0]) * b + (d[2] - d[0]) * g;
                size_t at = (size_t)py * img.w + px;
                // Smaller depth is nearer, and on a tie the triangle drawn first stays.
                if (img.depth[at] <= z)
                    continue;
                img.depth[at] = z;
                uint32_t rgb = 0;
                for (int ch = 0; ch < 3; ch++) {
                    float v = c[0][ch] + (c[1][ch] - c[0][ch]) * b + (c[2][ch] - c[0][ch]) * g;
                    rgb = rgb << 8 | (uint32_t)fminf(255.0f, fmaxf(0.0f, v));
                }
                img.rgb[at] = rgb;
            }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const char* dat = argc > 1 ? argv[1] : "Quelvarin.dat";
    const char* out = argc > 2 ? argv[2] : "mesh.ppm";
    FILE* f = fopen(dat, "rb");
    if (!f) {
        fprintf(stderr, "mesh_png: cannot open %s\n", dat);
        return 1;
    }
    std::vector<uint8_t> file(MAX_ASSET_FILE);
    size_t length = fread(file.data(), 1, file.size(), f);
    fclose(f);
    if (!unpack_assets(file.data(), (int32_t)length)) {
        fprintf(stderr, "mesh_png: %s does not validate\n", dat);
        return 1;
    }
    const uint8_t* mesh = asset_block(4);
    uint32_t vertices, triangles;
    memcpy(&vertices, mesh, 4);
    memcpy(&triangles, mesh + 4, 4);

    Frame bones[11];
    rest_pose(bones);
    std::vector<V3> pos(vertices), nrm(vertices);
    std::vector<uint32_t> colour(vertices);
    // Each 32-byte record holds position and normal as six floats, the bone at byte 24 and the
    // colour at byte 28. memcpy reads them without relying on alignment.
    for (uint32_t i = 0; i < vertices; i++) {
        float r[6];
        uint32_t bone;
        memcpy(r, mesh + 8 + 32 * i, 24);
        memcpy(&bone, mesh + 8 + 32 * i + 24, 4);
        memcpy(&colour[i], mesh + 8 + 32 * i + 28, 4);
        Frame fr = vertex_frame(bones, bone, {r[0], r[1], r[2]});
        pos[i] = fr.apply({r[0], r[1], r[2]});
        nrm[i] = fr.turn({r[3], r[4], r[5]});
    }
    std::vector<uint32_t> tris(3 * (size_t)triangles);
    memcpy(tris.data(), mesh + 8 + 32 * (size_t)vertices, 12 * (size_t)triangles);

    // "big" draws only the mesh, larger, for looking at details
    bool big = argc > 3 && strcmp(argv[3], "big") == 0;
    const int size = big ? 900 : 420;
    const View views[5] = {
        view_along({0, -0.25f, -1}, {0, 1, 0}),     // from the toe side
        view_along({0, -0.25f, 1}, {0, 1, 0}),      // from the heel side
        view_along({-1, -0.3f, 0}, {0, 1, 0}),      // from the nose
        view_along({-0.6f, -0.5f, -0.7f}, {0, 1, 0}), // three-quarter, above
        view_along({1, -0.35f, 0.05f}, {0, 1, 0}),  // from behind, as the game camera follows
    };
    Image img{size * 5, big ? size : size * 2, {}, {}};
    img.rgb.assign((size_t)img.w * img.h, 0x8FA6BF);
    img.depth.assign((size_t)img.w * img.h, 1e9f);
    for (int v = 0; v < 5; v++) {
        draw(img, v * size, 0, size, views[v], pos, nrm, colour, tris.data(), triangles, false);
        // The hull's triangles index the mesh's vertices, so they fit only a mesh with the
        // expected count; otherwise the lower row stays background. The big image has no lower
        // row.
        if (!big && vertices == SHADOW_HULL_MESH_VERTICES)
            draw(img, v * size, size, size, views[v], pos, nrm, colour, &shadow_hull_triangles[0][0],
                 SHADOW_HULL_TRIANGLES, true);
    }
    FILE* o = fopen(out, "wb");
    if (!o)
        return 1;
    fprintf(o, "P6\n%d %d\n255\n", img.w, img.h);
    for (uint32_t p : img.rgb) {
        uint8_t b[3] = {(uint8_t)(p >> 16), (uint8_t)(p >> 8), (uint8_t)p};
        fwrite(b, 1, 3, o);
    }
    fclose(o);
    printf("mesh_png: %u vertices, %u triangles -> %s\n", vertices, triangles, out);
    return 0;
}
