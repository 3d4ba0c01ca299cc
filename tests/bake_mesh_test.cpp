// The baked rider mesh and the shadow hull that belongs to it, read back from build/Quelvarin.dat.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/assets.h"
#include "body/body.h"
#include "body_test_support.h"
#include "render/shadow_hull.h"
#include "render/targets.h"
#include "rider/rider.h"

namespace {

struct Mesh {
    bool loaded = false;
    std::vector<MeshVertex> vertices;
    std::vector<MeshTriangle> triangles;
};

const Mesh& baked_mesh()
{
    static Mesh mesh;
    static bool tried = false;
    if (tried)
        return mesh;
    tried = true;
    std::string path = std::string(QUELV_ASSET_DIR) + "/Quelvarin.dat";
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return mesh;
    std::vector<uint8_t> file(MAX_ASSET_FILE);
    size_t length = fread(file.data(), 1, file.size(), f);
    fclose(f);
    if (!unpack_assets(file.data(), (int32_t)length))
        return mesh;
    const uint8_t* area = asset_block(4);
    uint32_t counts[2];
    memcpy(counts, area, 8);
    mesh.vertices.resize(counts[0]);
    mesh.triangles.resize(counts[1]);
    memcpy(mesh.vertices.data(), area + 8, sizeof(MeshVertex) * counts[0]);
    memcpy(mesh.triangles.data(), area + 8 + sizeof(MeshVertex) * counts[0], sizeof(MeshTriangle) * counts[1]);
    mesh.loaded = true;
    return mesh;
}

// Outward (as the game winds it: the cross product points into the body) and twice the area.
Vec3 outward(const Mesh& m, const uint32_t* t)
{
    Vec3 a = m.vertices[t[0]].position, b = m.vertices[t[1]].position, c = m.vertices[t[2]].position;
    return cross(b - a, c - a) * -1.0f;
}

// Splits triangles into edge-connected parts and checks each is a closed surface wound one way:
// every directed edge appears once and its reverse once. Returns the parts' triangle lists.
std::vector<std::vector<const uint32_t*>> closed_parts(const std::vector<const uint32_t*>& tris, std::string& fault)
{
    std::map<std::pair<uint32_t, uint32_t>, int> directed;
    std::map<uint32_t, uint32_t> parent;
    auto find = [&](uint32_t v) {
        while (parent[v] != v)
            v = parent[v] = parent[parent[v]];
        return v;
    };
    for (const uint32_t* t : tris)
        for (int e = 0; e < 3; e++) {
            if (!parent.count(t[e]))
                parent[t[e]] = t[e];
            directed[{t[e], t[(e + 1) % 3]}]++;
        }
    for (const uint32_t* t : tris)
        for (int e = 0; e < 3; e++)
            parent[find(t[e])] = find(t[(e + 1) % 3]);
    for (const auto& [edge, count] : directed) {
        auto back = directed.find({edge.second, edge.first});
        if (count != 1 || back == directed.end() || back->second != 1) {
            fault = "edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) + " is open or doubled";
            break;
        }
    }
    std::map<uint32_t, std::vector<const uint32_t*>> parts;
    for (const uint32_t* t : tris)
        parts[find(t[0])].push_back(t);
    std::vector<std::vector<const uint32_t*>> out;
    for (auto& [root, list] : parts)
        out.push_back(list);
    return out;
}

double volume(const Mesh& m, const std::vector<const uint32_t*>& part)
{
    double v = 0.0;
    for (const uint32_t* t : part)
        v += dot(m.vertices[t[0]].position, outward(m, t)) / 6.0;
    return v;
}

std::vector<const uint32_t*> mesh_triangle_list(const Mesh& m)
{
    std::vector<const uint32_t*> list;
    for (const MeshTriangle& t : m.triangles)
        list.push_back(t.index);
    return list;
}

// Winding number of a closed part about a point: about 1 inside, 0 outside.
double winding(const Vec3* positions, const std::vector<const uint32_t*>& part, Vec3 p)
{
    double total = 0.0;
    for (const uint32_t* t : part) {
        Vec3 a = positions[t[0]] - p, b = positions[t[1]] - p, c = positions[t[2]] - p;
        double la = sqrt(dot(a, a)), lb = sqrt(dot(b, b)), lc = sqrt(dot(c, c));
        double num = dot(a, cross(b, c));
        double den = la * lb * lc + dot(a, b) * lc + dot(a, c) * lb + dot(b, c) * la;
        total += 2.0 * atan2(num, den);
    }
    return fabs(total) / (4.0 * 3.14159265358979);
}

std::vector<Vec3> local_positions(const Mesh& m)
{
    std::vector<Vec3> positions;
    for (const MeshVertex& v : m.vertices)
        positions.push_back(v.position);
    return positions;
}

} // namespace

TEST(BakedMesh, RecordsAreInRange)
{
    const Mesh& m = baked_mesh();
    ASSERT_TRUE(m.loaded) << "Quelvarin.dat missing or rejected by unpack_assets";
    EXPECT_EQ(m.vertices.size(), (size_t)SHADOW_HULL_MESH_VERTICES); // the body shadow needs this exact mesh
    EXPECT_LE(m.triangles.size(), (size_t)RIDER_MAX_TRIANGLES);
    int per_bone[BONE_COUNT] = {};
    for (const MeshVertex& v : m.vertices) {
        ASSERT_LT(v.bone, (uint32_t)BONE_COUNT);
        per_bone[v.bone]++;
    }
    for (int b = 0; b < BONE_COUNT; b++)
        EXPECT_GT(per_bone[b], 100) << "bone " << b << " has hardly any mesh";
    int across = 0, degenerate = 0;
    for (const MeshTriangle& t : m.triangles) {
        for (uint32_t i : t.index)
            ASSERT_LT(i, m.vertices.size());
        // every part is modelled in one bone's space; a triangle spanning two would stretch between them
        across += m.vertices[t.index[0]].bone != m.vertices[t.index[1]].bone ||
                  m.vertices[t.index[0]].bone != m.vertices[t.index[2]].bone;
        Vec3 n = outward(m, t.index);
        degenerate += dot(n, n) <= 1e-14f;
    }
    EXPECT_EQ(across, 0);
    EXPECT_EQ(degenerate, 0);
}

TEST(BakedMesh, PartsAreClosedAndFaceOutward)
{
    const Mesh& m = baked_mesh();
    ASSERT_TRUE(m.loaded);
    std::string fault;
    auto parts = closed_parts(mesh_triangle_list(m), fault);
    EXPECT_EQ(fault, "");
    EXPECT_GE(parts.size(), 13u);
    for (const auto& part : parts)
        EXPECT_GT(volume(m, part), 1e-7) << "a part is inside out (bone " << m.vertices[part[0][0]].bone << ")";
    // every stored normal points out of the surface: to the side its faces face, taken together
    std::vector<Vec3> faces(m.vertices.size(), Vec3{0, 0, 0});
    for (const MeshTriangle& t : m.triangles)
        for (uint32_t i : t.index)
            faces[i] = faces[i] + outward(m, t.index);
    int against = 0;
    for (size_t i = 0; i < m.vertices.size(); i++)
        against += dot(normalise(faces[i]), normalise(m.vertices[i].normal)) < 0.5f;
    EXPECT_EQ(against, 0);
}

TEST(BakedMesh, Materials)
{
    const Mesh& m = baked_mesh();
    ASSERT_TRUE(m.loaded);
    int lens = 0, jacket = 0, cloth = 0, deck_low = 0, base_high = 0;
    Vec3 lens_centre = {0, 0, 0};
    for (const MeshVertex& v : m.vertices) {
        if (v.colour == LENS_COLOUR) {
            EXPECT_EQ(v.bone, (uint32_t)BONE_HEAD) << "lens colour off the head";
            lens++;
            lens_centre = lens_centre + v.position;
        }
        bool jacket_bone = v.bone == BONE_TORSO || v.bone >= BONE_UPPER_ARM_REAR;
        if (jacket_bone) {
            cloth++;
            jacket += (v.colour >> 16 & 0xFF) > JACKET_MIN_RED && (v.colour & 0xFF) < JACKET_MAX_BLUE;
        }
        // the board's shell, tip to tip, is lit as the deck where it faces up and as the base
        // where it faces down; only the sidewall, within 15 degrees of level, may be either
        // (the bindings' plates sit on the deck from 0.018 up)
        if (v.bone == BONE_BOARD && v.position.y < 0.0175f) {
            deck_low += v.normal.y > 0.26f && v.position.y < BOARD_DECK_Y;
            base_high += v.normal.y < -0.26f && v.position.y >= BOARD_DECK_Y;
        }
    }
    EXPECT_GT(lens, 100);
    lens_centre = lens_centre * (1.0f / (float)(lens > 0 ? lens : 1));
    EXPECT_GT(lens_centre.z, 0.09f) << "the lens must sit in front of the face (+z)";
    EXPECT_LT(fabsf(lens_centre.x), 0.01f);
    EXPECT_GT(jacket, cloth / 3) << "too little of the torso and sleeves is jacket";
    EXPECT_EQ(deck_low, 0);
    EXPECT_EQ(base_high, 0);
}

// Every limb segment reaches past its joint into its neighbour, so a bent knee or elbow shows no
// gap, but no further than the blend zone across the joint: beyond it a vertex would keep its own
// segment's frame and stick out straight past the bend.
TEST(BakedMesh, LimbsOverlapAtJoints)
{
    const Mesh& m = baked_mesh();
    ASSERT_TRUE(m.loaded);
    const float LEG_ZONE = 0.118f, ARM_ZONE = 0.095f, NO_ZONE = 1.0f;
    struct Case {
        uint32_t bone;
        float joint; // local y of the joint the segment must reach past
        bool below;  // the segment must reach below the joint (upper segments) or above it
        float zone;  // the farthest it may reach
    } cases[] = {
        {BONE_THIGH_REAR, -REST_THIGH, true, LEG_ZONE},         {BONE_THIGH_FRONT, -REST_THIGH, true, LEG_ZONE},
        {BONE_SHIN_REAR, 0.0f, false, LEG_ZONE},                {BONE_SHIN_FRONT, 0.0f, false, LEG_ZONE},
        {BONE_UPPER_ARM_REAR, -REST_UPPER_ARM, true, ARM_ZONE}, {BONE_UPPER_ARM_FRONT, -REST_UPPER_ARM, true, ARM_ZONE},
        {BONE_FOREARM_REAR, 0.0f, false, ARM_ZONE},             {BONE_FOREARM_FRONT, 0.0f, false, ARM_ZONE},
        {BONE_THIGH_REAR, 0.0f, false, NO_ZONE},                {BONE_UPPER_ARM_FRONT, 0.0f, false, NO_ZONE},
    };
    for (const Case& c : cases) {
        float reach = -1.0f;
        for (const MeshVertex& v : m.vertices)
            if (v.bone == c.bone)
                reach = fmaxf(reach, c.below ? c.joint - v.position.y : v.position.y - c.joint);
        EXPECT_GT(reach, 0.05f) << "bone " << c.bone << " stops short of its joint";
        EXPECT_LT(reach, c.zone) << "bone " << c.bone << " reaches past the blend across its joint";
    }
}

// The joints lie inside the parts that meet there, so the skeleton's ends never show.
TEST(BakedMesh, JointsSitInsideTheirParts)
{
    const Mesh& m = baked_mesh();
    ASSERT_TRUE(m.loaded);
    std::string fault;
    auto parts = closed_parts(mesh_triangle_list(m), fault);
    std::vector<Vec3> local = local_positions(m);
    struct Case {
        const char* joint;
        uint32_t bone;
        Vec3 point; // in the bone's local space
    } cases[] = {
        {"rear ankle in its boot", BONE_BOARD, ANKLE_REAR},
        {"front ankle in its boot", BONE_BOARD, ANKLE_FRONT},
        {"rear hip in the hips", BONE_TORSO, HIP_OFFSET_REAR},
        {"front hip in the hips", BONE_TORSO, HIP_OFFSET_FRONT},
        {"neck in the collar", BONE_TORSO, {0.0f, HEAD_BASE_HEIGHT, HEAD_BASE_FORWARD}},
        {"head base in the neck", BONE_HEAD, {0.0f, 0.0f, 0.0f}},
        {"hip in the thigh", BONE_THIGH_REAR, {0.0f, 0.0f, 0.0f}},
        {"knee in the thigh", BONE_THIGH_FRONT, {0.0f, -REST_THIGH, 0.0f}},
        {"knee in the shin", BONE_SHIN_REAR, {0.0f, 0.0f, 0.0f}},
        {"ankle in the trousers", BONE_SHIN_FRONT, {0.0f, -REST_SHIN, 0.0f}},
        {"shoulder in the sleeve", BONE_UPPER_ARM_REAR, {0.0f, 0.0f, 0.0f}},
        {"elbow in the upper sleeve", BONE_UPPER_ARM_FRONT, {0.0f, -REST_UPPER_ARM, 0.0f}},
        {"elbow in the lower sleeve", BONE_FOREARM_REAR, {0.0f, 0.0f, 0.0f}},
        {"hand point in the glove", BONE_FOREARM_FRONT, {0.0f, -REST_FOREARM, 0.0f}},
    };
    for (const Case& c : cases) {
        bool inside = false;
        for (const auto& part : parts)
            if (m.vertices[part[0][0]].bone == c.bone)
                inside = inside || winding(local.data(), part, c.point) > 0.5;
        EXPECT_TRUE(inside) << c.joint;
    }
}

namespace {

// Poses for the game's own skeleton and skinning, among those that bend the rider most.
struct Pose {
    const char* name;
    float crouch, air_time, grab;
    int32_t grab_id;
    float wipeout_timer;
};
const Pose POSES[] = {
    {"standing", 0.0f, 0.0f, 0.0f, 0, 0.0f},
    {"deep crouch", 1.0f, 0.0f, 0.0f, 0, 0.0f},
    {"indy grab", 0.0f, 0.5f, 1.0f, 1, 0.0f},
    {"nose grab", 0.0f, 0.5f, 1.0f, -2, 0.0f},
    {"sitting after a fall", 0.0f, 0.0f, 0.0f, 0, 0.7f},
};

// A mesh section holding the baked mesh, handed to the rider passes.
struct PosedMesh {
    std::vector<uint8_t> section;
    explicit PosedMesh(const Mesh& m) { install_mesh_section(m.vertices, m.triangles, section); }
    ~PosedMesh() { set_rider_mesh(asset_block(4)); }
    // Poses the rider at the origin and skins the mesh into skinned_positions.
    void pose(const Pose& pose)
    {
        RiderState r;
        memset(&r, 0, sizeof r);
        r.speed = 6.0f;
        r.rail_index = -1;
        r.next_jump = 100.0f;
        r.ground_time = 2.0f;
        r.stance_target = r.stance_blend = 1.0f;
        r.crouch = r.crouch_smooth = pose.crouch;
        r.wipeout_timer = pose.wipeout_timer;
        if (pose.air_time > 0.0f) {
            r.air_time = pose.air_time;
            r.time_to_land = 1.0f;
            r.flight_time = 1.5f;
            r.pos_y = 1.2f;
            r.grab_id = pose.grab_id;
            r.grab = r.grab_smooth = r.grab_target = r.grab_blend = r.grab_reach = pose.grab;
        }
        camera = {0.0f, -4.0f, 1.0f, 320.0f, 600.0f, 180.0f};
        build_pose(r);
        draw_rider(r);
    }
};

// Cells of a ground grid (1 cm, 4 m x 2 m around the rider) covered by triangles of posed points
// cast along the afternoon sun onto level snow under the rider's lowest point, either winding.
std::vector<uint8_t> sun_shadow(const uint32_t* triangles, size_t count)
{
    float ground = skinned_positions[0].y;
    for (uint32_t i = 0; i < SHADOW_HULL_MESH_VERTICES; i++)
        ground = fminf(ground, skinned_positions[i].y);
    const int W = 400, H = 200;
    std::vector<uint8_t> cells(W * H, 0);
    auto cast = [&](Vec3 p, float& x, float& y) {
        float a = p.y - ground; // 1.04 m toward -x and 0.52 m toward -z per metre of height
        x = (p.x - bone_frames[BONE_BOARD].origin.x - a * 1.04f + 3.0f) * 100.0f;
        y = (p.z - bone_frames[BONE_BOARD].origin.z - a * 0.52f + 1.2f) * 100.0f;
    };
    for (size_t t = 0; t < count; t++) {
        float x[3], y[3];
        for (int k = 0; k < 3; k++)
            cast(skinned_positions[triangles[3 * t + k]], x[k], y[k]);
        float a = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
        if (fabsf(a) < 1e-6f)
            continue;
        int x0 = (int)fmaxf(0, floorf(fminf(x[0], fminf(x[1], x[2]))));
        int x1 = (int)fminf(W - 1, ceilf(fmaxf(x[0], fmaxf(x[1], x[2]))));
        int y0 = (int)fmaxf(0, floorf(fminf(y[0], fminf(y[1], y[2]))));
        int y1 = (int)fminf(H - 1, ceilf(fmaxf(y[0], fmaxf(y[1], y[2]))));
        for (int j = y0; j <= y1; j++)
            for (int i = x0; i <= x1; i++) {
                float px = i + 0.5f, py = j + 0.5f;
                float b1 = ((px - x[0]) * (y[2] - y[0]) - (py - y[0]) * (x[2] - x[0])) / a;
                float b2 = ((py - y[0]) * (x[1] - x[0]) - (px - x[0]) * (y[1] - y[0])) / a;
                if (b1 >= 0 && b2 >= 0 && b1 + b2 <= 1)
                    cells[j * W + i] = 1;
            }
    }
    return cells;
}

} // namespace

// Bent knees and elbows stay covered: each joint lies inside both segments that meet there, the
// hips inside the torso, the ankles in the boots.
TEST(BakedMesh, BentJointsStayCovered)
{
    const Mesh& m = baked_mesh();
    ASSERT_TRUE(m.loaded);
    std::string fault;
    auto parts = closed_parts(mesh_triangle_list(m), fault);
    PosedMesh posed(m);
    struct Joint {
        const char* name;
        uint32_t bone;    // whose origin, or point at `along` on its y axis, is the joint
        float along;
        uint32_t inside[2]; // the bones whose parts must hold it
    } joints[] = {
        {"rear hip", BONE_THIGH_REAR, 0.0f, {BONE_TORSO, BONE_THIGH_REAR}},
        {"front hip", BONE_THIGH_FRONT, 0.0f, {BONE_TORSO, BONE_THIGH_FRONT}},
        {"rear knee", BONE_SHIN_REAR, 0.0f, {BONE_THIGH_REAR, BONE_SHIN_REAR}},
        {"front knee", BONE_SHIN_FRONT, 0.0f, {BONE_THIGH_FRONT, BONE_SHIN_FRONT}},
        {"rear ankle", BONE_SHIN_REAR, -REST_SHIN, {BONE_BOARD, BONE_SHIN_REAR}},
        {"front ankle", BONE_SHIN_FRONT, -REST_SHIN, {BONE_BOARD, BONE_SHIN_FRONT}},
        {"rear elbow", BONE_FOREARM_REAR, 0.0f, {BONE_UPPER_ARM_REAR, BONE_FOREARM_REAR}},
        {"front elbow", BONE_FOREARM_FRONT, 0.0f, {BONE_UPPER_ARM_FRONT, BONE_FOREARM_FRONT}},
        {"neck", BONE_HEAD, 0.0f, {BONE_TORSO, BONE_HEAD}},
    };
    for (const Pose& pose : POSES) {
        posed.pose(pose);
        for (const Joint& j : joints) {
            Vec3 at = frame_point(bone_frames[j.bone], {0.0f, j.along, 0.0f});
            for (uint32_t bone : j.inside) {
                bool inside = false;
                for (const auto& part : parts)
                    if (m.vertices[part[0][0]].bone == bone)
                        inside = inside || winding(skinned_positions, part, at) > 0.5;
                EXPECT_TRUE(inside) << pose.name << ": " << j.name << " shows outside the parts of bone " << bone;
            }
        }
    }
}

// Cast along the sun, the hull's shadow is the body's: it covers nearly all of the mesh's shadow
// and reaches hardly anywhere the mesh's does not.
TEST(ShadowHull, CastsTheBodysShadow)
{
    const Mesh& m = baked_mesh();
    ASSERT_TRUE(m.loaded);
    ASSERT_EQ(m.vertices.size(), (size_t)SHADOW_HULL_MESH_VERTICES);
    PosedMesh posed(m);
    for (const Pose& pose : POSES) {
        posed.pose(pose);
        auto body = sun_shadow(m.triangles[0].index, m.triangles.size());
        auto hull = sun_shadow(&shadow_hull_triangles[0][0], SHADOW_HULL_TRIANGLES);
        int both = 0, body_only = 0, hull_only = 0;
        for (size_t i = 0; i < body.size(); i++) {
            both += body[i] && hull[i];
            body_only += body[i] && !hull[i];
            hull_only += hull[i] && !body[i];
        }
        EXPECT_GT(both, 2000) << pose.name;
        EXPECT_LT(body_only, both / 10) << pose.name << ": the hull misses part of the body's shadow";
        EXPECT_LT(hull_only, both / 50) << pose.name << ": the hull casts shadow where the body does not";
    }
}

TEST(ShadowHull, IndexesTheBakedMesh)
{
    const Mesh& m = baked_mesh();
    ASSERT_TRUE(m.loaded);
    ASSERT_EQ(m.vertices.size(), (size_t)SHADOW_HULL_MESH_VERTICES);
    std::vector<int> listed(m.vertices.size(), 0), used(m.vertices.size(), 0);
    for (uint32_t v : shadow_hull_vertices) {
        ASSERT_LT(v, m.vertices.size());
        listed[v]++;
    }
    for (const auto& t : shadow_hull_triangles)
        for (uint32_t v : t) {
            ASSERT_LT(v, m.vertices.size());
            EXPECT_EQ(listed[v], 1) << "triangle vertex " << v << " missing from the vertex list";
            used[v]++;
        }
    for (uint32_t v : shadow_hull_vertices) {
        EXPECT_EQ(listed[v], 1) << "vertex " << v << " listed twice";
        EXPECT_GT(used[v], 0) << "vertex " << v << " listed but unused";
    }
}

TEST(ShadowHull, ClosedCoverOfRealFaces)
{
    const Mesh& m = baked_mesh();
    ASSERT_TRUE(m.loaded);
    ASSERT_EQ(m.vertices.size(), (size_t)SHADOW_HULL_MESH_VERTICES);
    std::vector<const uint32_t*> tris;
    for (const auto& t : shadow_hull_triangles) {
        // each hull triangle lies in one bone's space and is a real triangle there
        uint32_t bone = m.vertices[t[0]].bone;
        EXPECT_EQ(m.vertices[t[1]].bone, bone);
        EXPECT_EQ(m.vertices[t[2]].bone, bone);
        Vec3 n = outward(m, t);
        EXPECT_GT(sqrtf(dot(n, n)), 2e-6f) << "degenerate hull triangle " << t[0] << " " << t[1] << " " << t[2];
        tris.push_back(t);
    }
    std::string fault;
    auto parts = closed_parts(tris, fault);
    EXPECT_EQ(fault, "");
    EXPECT_EQ(parts.size(), 13u); // 660 vertices, 1268 triangles: 13 closed parts of sphere topology
    // each hull part fills most of the mesh parts its vertices come from, and not much more:
    // a sliver or a spike means the table points at the wrong vertices
    std::string mesh_fault;
    auto mesh_parts = closed_parts(mesh_triangle_list(m), mesh_fault);
    std::vector<int> part_of(m.vertices.size(), -1);
    for (size_t p = 0; p < mesh_parts.size(); p++)
        for (const uint32_t* t : mesh_parts[p])
            for (int e = 0; e < 3; e++)
                part_of[t[e]] = (int)p;
    bool bone_covered[BONE_COUNT] = {};
    for (const auto& part : parts) {
        std::map<int, bool> sources;
        for (const uint32_t* t : part)
            for (int e = 0; e < 3; e++)
                sources[part_of[t[e]]] = true;
        double source_volume = 0.0;
        for (const auto& [p, used] : sources)
            source_volume += volume(m, mesh_parts[(size_t)p]);
        uint32_t bone = m.vertices[part[0][0]].bone;
        double ratio = volume(m, part) / source_volume;
        EXPECT_GT(ratio, 0.5) << "hull part of bone " << bone;
        EXPECT_LT(ratio, 1.1) << "hull part of bone " << bone;
        bone_covered[bone] = true;
    }
    for (int b = 0; b < BONE_COUNT; b++)
        EXPECT_TRUE(bone_covered[b]) << "no shadow for bone " << b;
}
