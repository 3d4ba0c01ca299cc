// Rider meshes the asset file accepts however odd their numbers: each loads through the
// validator beside the baked blocks and is drawn in scenes ridden on a built course, at the
// smallest and largest render sizes from every camera. Under the sanitizers any access outside
// a buffer or table, or a float converted out of range, fails the run; here every depth left
// in the buffer must be a number and the rider's box must lie on the screen.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "app/assets.h"
#include "baked_files.h"
#include "baked_scene.h"
#include "body/body.h"
#include "game/game.h"
#include "render/effects.h"
#include "render/shadow_hull.h"
#include "rider/rider.h"
#include "world/course.h"

namespace {

// The mesh section of an asset file as records, and back.
struct Tail {
    uint32_t vertices = 0, triangles = 0;
    std::vector<MeshVertex> v;
    std::vector<MeshTriangle> t;
};

Tail read_tail(const std::vector<uint8_t>& file)
{
    Tail m;
    const uint8_t* p = file.data() + ASSET_BLOCKS_TOTAL;
    memcpy(&m.vertices, p, 4);
    memcpy(&m.triangles, p + 4, 4);
    m.v.resize(m.vertices);
    m.t.resize(m.triangles);
    memcpy(m.v.data(), p + 8, 32 * (size_t)m.vertices);
    memcpy(m.t.data(), p + 8 + 32 * (size_t)m.vertices, 12 * (size_t)m.triangles);
    return m;
}

std::vector<uint8_t> with_tail(const std::vector<uint8_t>& file, const Tail& m)
{
    std::vector<uint8_t> out(file.begin(), file.begin() + ASSET_BLOCKS_TOTAL);
    out.resize(ASSET_BLOCKS_TOTAL + 8 + 32 * (size_t)m.v.size() + 12 * (size_t)m.t.size());
    uint8_t* p = out.data() + ASSET_BLOCKS_TOTAL;
    uint32_t counts[2] = {(uint32_t)m.v.size(), (uint32_t)m.t.size()};
    memcpy(p, counts, 8);
    memcpy(p + 8, m.v.data(), 32 * m.v.size());
    memcpy(p + 8 + 32 * m.v.size(), m.t.data(), 12 * m.t.size());
    return out;
}

// The vertices an edit touches: every shadow hull vertex (the contact shadow reads their
// skinned positions) and every seventh one besides, so each bone gets some.
template <typename F>
void each_edited(Tail& m, F edit)
{
    std::vector<bool> hull(m.v.size(), false);
    if (m.v.size() == SHADOW_HULL_MESH_VERTICES)
        for (uint32_t i : shadow_hull_vertices)
            hull[i] = true;
    for (size_t i = 0; i < m.v.size(); i++)
        if (hull[i] || i % 7 == 0)
            edit(m.v[i], i);
}

struct OddMesh {
    const char* what;
    std::function<void(Tail&)> make;
};

const OddMesh ODD_MESHES[] = {
    {"16384 all-zero vertices and 32000 all-zero triangles",
     [](Tail& m) {
         m.v.assign(MAX_MESH_VERTICES, MeshVertex{});
         m.t.assign(MAX_MESH_TRIANGLES, MeshTriangle{});
     }},
    {"zero-length normals", [](Tail& m) { each_edited(m, [](MeshVertex& v, size_t) { v.normal = {0.0f, 0.0f, 0.0f}; }); }},
    {"normals of length 0.005 and 150",
     [](Tail& m) { each_edited(m, [](MeshVertex& v, size_t i) { v.normal = v.normal * (i % 2 ? 0.005f : 150.0f); }); }},
    {"vertices 2.5 m from their bones",
     [](Tail& m) {
         each_edited(m, [](MeshVertex& v, size_t i) {
             float s = i % 2 ? 2.5f : -2.5f;
             v.position = i % 3 == 0 ? Vec3{s, v.position.y, v.position.z}
                        : i % 3 == 1 ? Vec3{v.position.x, s, v.position.z} : Vec3{v.position.x, v.position.y, s};
         });
     }},
    {"positions of 1e30, -1e30 and 1e-30",
     [](Tail& m) {
         const float odd[] = {1e30f, -1e30f, 1e-30f};
         each_edited(m, [&](MeshVertex& v, size_t i) {
             float s = odd[i % 3];
             v.position = (i / 3) % 3 == 0 ? Vec3{s, v.position.y, v.position.z}
                        : (i / 3) % 3 == 1 ? Vec3{v.position.x, s, v.position.z} : Vec3{s, s, s};
         });
     }},
    {"the largest and smallest floats in positions and normals",
     [](Tail& m) {
         const float odd[] = {FLT_MAX, -FLT_MAX, FLT_MIN, FLT_TRUE_MIN, -0.0f};
         each_edited(m, [&](MeshVertex& v, size_t i) {
             float s = odd[i % 5];
             v.position = {s, i % 2 ? s : v.position.y, v.position.z};
             v.normal = {v.normal.x, s, i % 3 ? s : v.normal.z};
         });
     }},
};

class OddMeshes : public BakedScene {
protected:
    void TearDown() override
    {
        // the baked mesh back for the tests after this one
        std::vector<uint8_t> baked = read_baked_file("Quelvarin.dat");
        EXPECT_TRUE(unpack_assets(baked.data(), (int32_t)baked.size()));
        BakedScene::TearDown();
    }
};

// Riders as the simulation leaves them on the park: a deep carve, then in the air off a pop.
std::vector<RiderState> ridden_states()
{
    generate_course(2);
    reset_run(false);
    std::vector<RiderState> out;
    for (int i = 0; i < 240; i++)
        physics_step(BIT_RIGHT | BIT_SHIFT, SIM_DT);
    out.push_back(rider);
    for (int i = 0; i < 40; i++)
        physics_step(BIT_SPACE, SIM_DT);
    for (int i = 0; i < 200 && rider.air_time <= 0.1f; i++)
        physics_step(0, SIM_DT);
    out.push_back(rider);
    return out;
}

} // namespace

TEST_F(OddMeshes, LoadAndDrawInsideTheBuffers)
{
    std::vector<uint8_t> baked = read_baked_file("Quelvarin.dat");
    ASSERT_GT(baked.size(), (size_t)ASSET_BLOCKS_TOTAL);
    std::vector<RiderState> states = ridden_states();
    ASSERT_GT(states[1].air_time, 0.1f); // the pop left the snow
    const int32_t sizes[][2] = {{640, 360}, {1920, 1080}};
    for (const OddMesh& c : ODD_MESHES) {
        Tail m = read_tail(baked);
        c.make(m);
        std::vector<uint8_t> file = with_tail(baked, m);
        uint32_t generation = mesh_generation;
        ASSERT_TRUE(unpack_assets(file.data(), (int32_t)file.size())) << c.what;
        EXPECT_EQ(mesh_generation, generation + 1) << c.what;
        EXPECT_EQ(rider_vertex_count(), (uint32_t)m.v.size()) << c.what;
        for (const RiderState& s : states)
            for (const auto& size : sizes)
                for (int32_t mode = 0; mode < 3; mode++) {
                    rider = s;
                    replay_count = 0;
                    compose_scene(size[0], size[1], mode, 0);
                    int32_t pixels = render_width * render_height, odd_depths = 0;
                    for (int32_t i = 0; i < pixels; i++)
                        odd_depths += !std::isfinite(depth_buffer[i]);
                    EXPECT_EQ(odd_depths, 0) << c.what << " at " << size[0] << " mode " << mode;
                    EXPECT_GE(rider_bbox.min_x, 0) << c.what;
                    EXPECT_LE(rider_bbox.max_x, render_width - 1) << c.what;
                    EXPECT_GE(rider_bbox.min_y, 0) << c.what;
                    EXPECT_LE(rider_bbox.max_y, render_height - 1) << c.what;
                }
    }
}
