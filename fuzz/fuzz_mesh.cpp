// Fuzzes what the game does with a mesh section it accepts: the section is validated beside
// the real image blocks (loaded once), then every accepted mesh is posed, skinned, lit,
// rasterised and cast as the contact shadow for a few poses at the smallest render size.
// A mesh-shaped input is mutated in place (vertices, normals, bones, colours, triangle
// indices, with its counts and length kept), so the shipped mesh stays full size and keeps
// reaching the body shadow, which only runs for its exact vertex count; small meshes grow and
// shrink a record at a time, and anything else gets libFuzzer's own mutations.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "app/assets.h"
#include "baked_files.h"
#include "body/body.h"
#include "render/effects.h"
#include "render/shadow_hull.h"
#include "render_fixture.h"

static constexpr int POSES = 4;
static constexpr int PIXELS = 320 * 180;
// Snow-coloured sky at the far depth, copied in whole before each pose (one check, not 57,600).
static uint32_t clear_frame[PIXELS];
static float clear_depth[PIXELS];
static RiderState poses[POSES];
static Camera cameras[POSES];

static void load_baked_assets()
{
    std::vector<uint8_t> bytes = read_baked_file("Quelvarin.dat");
    if (!unpack_assets(bytes.data(), (int32_t)bytes.size())) {
        fprintf(stderr, "fuzz_mesh: no valid Quelvarin.dat in %s\n", QUELV_ASSET_DIR);
        exit(1);
    }
}

// Riding, carving low, spinning and flipping with a grab, and tumbling in a wipeout.
static void build_poses()
{
    for (int k = 0; k < POSES; k++) {
        poses[k] = fixture_rider(-1.5f + 1.0f * (float)k, 120.0f + 7.0f * (float)k);
        poses[k].speed += 3.0f * (float)k;
    }
    poses[1].edge = 0.8f;
    poses[1].crouch = 0.7f;
    poses[1].heading = 0.4f;
    poses[2].air_time = 0.6f;
    poses[2].pos_y += 2.5f;
    poses[2].spin_angle = 2.3f;
    poses[2].flip_angle = -1.1f;
    poses[2].grab = 1.0f;
    poses[2].grab_id = 1;
    poses[3].wipeout_timer = 0.8f;
    poses[3].tumble_angle = 1.7f;
    poses[3].tumble_severity = 1.0f;
    for (int k = 0; k < POSES; k++) {
        const RiderState& r = poses[k];
        float dist = 2.6f + 0.8f * (float)(k & 1);
        cameras[k] = {r.pos_x + 0.3f, r.pos_z - dist, r.pos_y + 1.4f, 160.0f, 230.0f, 70.0f};
    }
}

// How many inputs the validator took, and how many of those were full size, printed at the
// end: a mutator that stops reaching the whole mesh shows here first.
static uint64_t runs, accepted, full_size;

static void print_counts()
{
    fprintf(stderr, "fuzz_mesh: %llu inputs, %llu accepted, %llu with the shipped vertex count\n",
            (unsigned long long)runs, (unsigned long long)accepted, (unsigned long long)full_size);
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    atexit(print_counts);
    load_baked_assets();
    fixture_field(0.0f, 0.4f, 190); // bumpy snow without features
    build_poses();
    render_width = 320;
    render_height = 180;
    for (int i = 0; i < PIXELS; i++) {
        clear_frame[i] = 0xFFE0C8B0u;
        clear_depth[i] = 500.0f;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    runs++;
    if (size > MESH_AREA_SIZE || !unpack_mesh(data, (uint32_t)size))
        return 0;
    uint32_t n = rider_vertex_count();
    accepted++;
    full_size += n == SHADOW_HULL_MESH_VERTICES;
    for (int k = 0; k < POSES; k++) {
        memcpy(frame_buffer, clear_frame, sizeof clear_frame);
        memcpy(depth_buffer, clear_depth, sizeof clear_depth);
        camera = cameras[k];
        build_pose(poses[k]);
        draw_rider(poses[k]);
        draw_board_shadow(poses[k]);
        draw_rider_triangles();
        // an accepted mesh on a finite pose must stay finite, lit within a byte per channel
        // and boxed on the screen
        for (uint32_t i = 0; i < n; i++) {
            const Vec3& p = skinned_positions[i];
            const ScreenVertex& s = screen_vertices[i];
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                abort();
            if (!(s.red >= 0.0f && s.red <= 255.0f && s.green >= 0.0f && s.green <= 255.0f && s.blue >= 0.0f &&
                  s.blue <= 255.0f))
                abort();
        }
        if (n > 0 && (rider_bbox.min_x < 0 || rider_bbox.max_x >= render_width || rider_bbox.min_y < 0 ||
                      rider_bbox.max_y >= render_height))
            abort();
    }
    return 0;
}

// --- the mutator -----------------------------------------------------------------------

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

static uint32_t get_word(const uint8_t* p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}
static float number(const uint8_t* p)
{
    float v;
    memcpy(&v, p, 4);
    return v;
}
static void put_word(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }
static void put_number(uint8_t* p, float v) { memcpy(p, &v, 4); }

// Counts of an input laid out as a mesh section (any vertex contents), or false.
static bool mesh_shaped(const uint8_t* data, size_t size, uint32_t& vertices, uint32_t& triangles)
{
    if (size < 8)
        return false;
    vertices = get_word(data);
    triangles = get_word(data + 4);
    return vertices <= MAX_MESH_VERTICES && triangles <= MAX_MESH_TRIANGLES &&
           size == 8 + 32 * (size_t)vertices + 12 * (size_t)triangles;
}

struct Mutation {
    std::minstd_rand rng;
    uint8_t* data;
    uint32_t vertices, triangles;

    static constexpr float REACH = 2.0f; // metres from the bone: the shipped mesh stays within 0.8

    uint32_t below(uint32_t n) { return n ? (uint32_t)(rng() % n) : 0; }
    float uniform(float lo, float hi) { return lo + (hi - lo) * (float)(rng() % 1000001) / 1000000.0f; }
    uint8_t* vertex(uint32_t i) { return data + 8 + 32 * (size_t)i; }
    uint8_t* triangle(uint32_t i) { return data + 8 + 32 * (size_t)vertices + 12 * (size_t)i; }

    // Mostly a place near the bone, as a rider mesh has; now and then any finite number.
    float coordinate(float old)
    {
        switch (below(8)) {
        case 0: return uniform(-REACH, REACH);
        case 1: return below(2) ? FLT_MAX : -FLT_MAX;
        case 2: return 0.0f;
        case 3: return std::ldexp(uniform(-1.0f, 1.0f), -(int)below(150)); // tiny, down to subnormals
        case 4: return std::ldexp(uniform(-1.0f, 1.0f), (int)below(128));  // huge
        default: return std::fmin(std::fmax(old + uniform(-0.05f, 0.05f), -REACH), REACH);
        }
    }

    void edit_vertex()
    {
        uint8_t* v = vertex(below(vertices));
        switch (below(7)) {
        case 0: // one coordinate
        case 1: {
            uint8_t* p = v + 4 * below(3);
            put_number(p, coordinate(number(p)));
            break;
        }
        case 2: { // a run of vertices moved together, like a limb out of place
            uint32_t first = below(vertices), n = 1 + below(64);
            float d[3] = {uniform(-0.3f, 0.3f), uniform(-0.3f, 0.3f), uniform(-0.3f, 0.3f)};
            for (uint32_t i = first; i < first + n && i < vertices; i++)
                for (int c = 0; c < 3; c++) {
                    uint8_t* p = vertex(i) + 4 * c;
                    put_number(p, std::fmin(std::fmax(number(p) + d[c], -REACH), REACH));
                }
            break;
        }
        case 3: { // the normal: a new direction, a new length, or none
            float scale = below(4) == 0 ? std::ldexp(1.0f, (int)below(256) - 140) : 1.0f;
            if (below(16) == 0)
                scale = 0.0f;
            float n[3] = {uniform(0.1f, 1.0f), uniform(-1.0f, 1.0f), uniform(-1.0f, 1.0f)};
            if (below(2))
                n[0] = -n[0];
            for (int c = 0; c < 3; c++)
                put_number(v + 12 + 4 * c, n[c] * scale);
            break;
        }
        case 4: // the bone, now and then one past the last
            put_word(v + 24, below(64) == 0 ? 11 + below(4) : below(11));
            break;
        case 5: // the colour, often another vertex's (the lens and the jacket are keyed by it)
            put_word(v + 28, below(2) ? get_word(vertex(below(vertices)) + 28) : (uint32_t)rng() & 0xFFFFFFu);
            break;
        default: // another vertex whole
            memcpy(v, vertex(below(vertices)), 32);
            break;
        }
    }

    void edit_triangle()
    {
        uint8_t* t = triangle(below(triangles));
        switch (below(4)) {
        case 0: { // a slot out of range now and then
            const uint32_t odd[] = {vertices, vertices - 1, 0xFFFFFFFFu, MAX_MESH_VERTICES, 0x80000000u};
            put_word(t + 4 * below(3), odd[below(5)]);
            break;
        }
        case 1: { // the winding turned
            uint8_t a[4];
            memcpy(a, t, 4);
            memcpy(t, t + 4, 4);
            memcpy(t + 4, a, 4);
            break;
        }
        default:
            put_word(t + 4 * below(3), below(vertices));
            break;
        }
    }

    // A record added or dropped at the end of either table, keeping the layout; 0 when it
    // would not fit.
    size_t resize(size_t size, size_t max_size)
    {
        bool grow = below(2) != 0;
        // a vertex more or less would end the body shadow, which needs the shipped count
        bool on_vertices = below(2) != 0 && vertices != SHADOW_HULL_MESH_VERTICES;
        uint8_t* tri = triangle(0);
        size_t tri_bytes = 12 * (size_t)triangles;
        if (grow && on_vertices) {
            if (vertices >= MAX_MESH_VERTICES || size + 32 > max_size)
                return 0;
            memmove(tri + 32, tri, tri_bytes);
            if (vertices)
                memcpy(tri, vertex(below(vertices)), 32);
            else
                memset(tri, 0, 32);
            put_number(tri, coordinate(number(tri)));
            put_word(data, vertices + 1);
            return size + 32;
        }
        if (grow) {
            if (triangles >= MAX_MESH_TRIANGLES || size + 12 > max_size)
                return 0;
            for (int c = 0; c < 3; c++)
                put_word(data + size + 4 * c, below(vertices));
            put_word(data + 4, triangles + 1);
            return size + 12;
        }
        if (on_vertices) {
            if (!vertices)
                return 0;
            memmove(tri - 32, tri, tri_bytes); // triangles of the last vertex now point past the end
            put_word(data, vertices - 1);
            return size - 32;
        }
        if (!triangles)
            return 0;
        put_word(data + 4, triangles - 1);
        return size - 12;
    }
};

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed)
{
    Mutation m{std::minstd_rand(seed), data, 0, 0};
    bool shaped = mesh_shaped(data, size, m.vertices, m.triangles);
    if (shaped && m.vertices == SHADOW_HULL_MESH_VERTICES && m.below(32) == 0) {
        // libFuzzer's own byte changes, inside one record's worth of the tables: the shipped
        // mesh must keep its length, or smaller inputs would take its place in the corpus
        uint8_t window[32];
        size_t at = 8 + m.below((uint32_t)(size - 8 - sizeof window));
        memcpy(window, data + at, sizeof window);
        size_t n = LLVMFuzzerMutate(window, sizeof window, sizeof window);
        memcpy(data + at, window, n);
        return size;
    }
    if (!shaped || m.below(32) == 0)
        return LLVMFuzzerMutate(data, size, max_size);
    if (m.below(8) == 0 || (m.vertices == 0 && m.triangles == 0)) {
        size_t resized = m.resize(size, max_size);
        if (resized)
            return resized;
        if (m.vertices == 0 && m.triangles == 0)
            return LLVMFuzzerMutate(data, size, max_size);
    }
    for (uint32_t k = 1 + m.below(4); k > 0; k--) {
        if (m.triangles && (m.vertices == 0 || m.below(4) == 0))
            m.edit_triangle();
        else if (m.vertices)
            m.edit_vertex();
    }
    return size;
}
