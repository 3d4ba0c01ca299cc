// Renders a contact sheet of rider poses under a chase camera like the game's, on flat snow,
// into a PPM: body_sheet [asset file] [out.ppm]. Without a baked mesh it draws boxes per bone.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/assets.h"
#include "body/body.h"
#include "game/game.h"
#include "render/render.h"
#include "rider/rider.h"
#include "world/world.h"

namespace {

// Draws each entry of a pose table into its own tile and joins the tiles into one image. A pose
// starts from a resting rider state, is altered by its setter, then built, framed and drawn by the
// game's own code into the global frame buffer, from which the tile is copied. The render size,
// camera, snow brightness, rail and goofy flag are globals too, so main sets them before the
// drawing that reads them. The mesh comes from the asset file, or from boxes packed in the same
// layout.
constexpr int TILE_W = 640, TILE_H = 360, COLUMNS = 5;

struct Pose {
    const char* name;
    void (*set)(RiderState&);
};

// Zeroes the whole state, then sets the fields whose resting value is not zero. rail_index must be
// -1 because 0 is a real rail, the one the boardslide and nose press use.
RiderState rest_state()
{
    RiderState r;
    memset(&r, 0, sizeof r);
    r.speed = 8.0f;
    r.rail_index = -1;
    r.ground_time = 2.0f;
    r.stance_blend = r.stance_target = 1.0f;
    r.next_jump = 100.0f;
    return r;
}

// Puts the rider t seconds into a flight of the given length: air(r, 0.6f, 1.4f) leaves 0.8 s to
// land. The nonzero air_time is also what makes frame_rider shift the view.
void air(RiderState& r, float t, float flight)
{
    r.air_time = t;
    r.flight_time = flight;
    r.time_to_land = flight - t;
    r.pos_y = 1.5f;
}

// Setters write only what differs from rest_state, so a new pose needs no clean-up of RiderState
// fields. The order here gives the tile order and the printed numbers.
const Pose POSES[] = {
    {"rest", [](RiderState&) {}},
    {"carve toes", [](RiderState& r) { r.edge = r.edge_s1 = r.edge_s2 = r.edge_s3 = -0.9f; r.lean = -0.9f; r.carve_depth = 0.8f; r.carve_load = 0.8f; r.deep_carve = -0.9f; r.crouch_smooth = 0.3f; }},
    {"carve heels", [](RiderState& r) { r.edge = r.edge_s1 = r.edge_s2 = r.edge_s3 = 0.9f; r.lean = 0.9f; r.carve_depth = 0.8f; r.carve_load = 0.8f; r.deep_carve = 0.9f; r.crouch_smooth = 0.3f; }},
    {"tuck", [](RiderState& r) { r.tuck = 1.0f; r.crouch_smooth = r.crouch = 0.6f; }},
    {"charge", [](RiderState& r) { r.charge = 1.0f; r.charge_crouch = 1.0f; r.crouch_smooth = r.crouch = 1.0f; }},
    {"indy", [](RiderState& r) { air(r, 0.6f, 1.4f); r.grab_id = GRAB_INDY; r.grab_smooth = 1.0f; r.grab_reach = 1.0f; r.grab_blend = 1.0f; r.grab_target = 1.0f; }},
    {"melon", [](RiderState& r) { air(r, 0.6f, 1.4f); r.grab_id = GRAB_MELON; r.grab_smooth = -1.0f; r.grab_reach = 1.0f; r.grab_blend = 1.0f; r.grab_target = 1.0f; }},
    {"method", [](RiderState& r) { air(r, 0.6f, 1.4f); r.grab_id = GRAB_METHOD; r.grab_smooth = -1.0f; r.grab_reach = 1.0f; r.grab_blend = 1.0f; r.grab_target = 1.0f; r.grab_twist = 0.6f; }},
    {"nose", [](RiderState& r) { air(r, 0.6f, 1.4f); r.grab_id = GRAB_NOSE; r.grab_smooth = -1.0f; r.grab_reach = 1.0f; r.grab_blend = 1.0f; r.grab_target = 1.0f; }},
    {"tail", [](RiderState& r) { air(r, 0.6f, 1.4f); r.grab_id = GRAB_TAIL; r.grab_smooth = 1.0f; r.grab_reach = 1.0f; r.grab_blend = 1.0f; r.grab_target = 1.0f; }},
    {"tuck knee", [](RiderState& r) { air(r, 0.6f, 1.4f); r.grab_id = GRAB_TUCK_KNEE; r.grab_smooth = 1.0f; r.grab_reach = 1.0f; r.grab_blend = 1.0f; r.grab_target = 1.0f; }},
    {"rocket", [](RiderState& r) { air(r, 0.6f, 1.4f); r.grab_id = GRAB_ROCKET_AIR; r.grab_smooth = -1.0f; r.grab_reach = 1.0f; r.grab_blend = 1.0f; r.grab_target = 1.0f; }},
    {"cork 0.2", [](RiderState& r) { air(r, 0.3f, 1.6f); r.jump_practice = 1; r.flips = 1; r.rot_spin_dir = 1.0f; r.spin_dir = 1; r.flip_dir = 1; r.spin_angle = 1.2f; }},
    {"cork 0.5", [](RiderState& r) { air(r, 0.8f, 1.6f); r.jump_practice = 1; r.flips = 1; r.rot_spin_dir = 1.0f; r.spin_dir = 1; r.flip_dir = 1; r.spin_angle = 3.1f; }},
    {"cork 0.8", [](RiderState& r) { air(r, 1.3f, 1.6f); r.jump_practice = 1; r.flips = 1; r.rot_spin_dir = 1.0f; r.spin_dir = 1; r.flip_dir = 1; r.spin_angle = 5.0f; r.flip_settle = 0.6f; }},
    {"wipe 0.1", [](RiderState& r) { r.wipeout_timer = 1.26f; r.tumble_dir = 1.0f; r.tumble_severity = 0.6f; r.tumble_angle = 0.3f; }},
    {"wipe 0.5", [](RiderState& r) { r.wipeout_timer = 0.86f; r.tumble_dir = 1.0f; r.tumble_severity = 0.6f; r.tumble_angle = 1.2f; }},
    {"wipe 1.0", [](RiderState& r) { r.wipeout_timer = 0.36f; r.tumble_dir = 1.0f; r.tumble_severity = 0.6f; r.tumble_angle = 1.6f; }},
    {"boardslide", [](RiderState& r) { r.rail_index = 0; r.rail_near = 1.0f; r.slide = 1.0f; r.rail_lean = 0.3f; r.pos_y = 0.57f; }},
    {"butter", [](RiderState& r) { r.butter = 1.0f; r.butter_lean = 0.5f; }},
    {"switch", [](RiderState& r) { r.facing = 1; }},
    {"switch carve", [](RiderState& r) { r.facing = 1; r.edge = r.edge_s1 = r.edge_s2 = r.edge_s3 = 0.7f; r.lean = 0.7f; r.carve_depth = 0.6f; }},
    {"nose poke", [](RiderState& r) { air(r, 0.6f, 1.4f); r.grab_id = GRAB_NOSE_POKE; r.grab_smooth = -1.0f; r.grab_reach = 1.0f; r.grab_blend = 1.0f; r.grab_target = 1.0f; r.poke = 1.0f; r.poke_active = 1; }},
    {"rodeo", [](RiderState& r) { air(r, 0.7f, 1.5f); r.rot_offaxis = 1; r.rot_spin_dir = -1.0f; r.flip_dir = -1; r.rot2_angle = 2.4f; r.spin_angle = -1.5f; }},
    {"nose press", [](RiderState& r) { r.rail_index = 0; r.rail_near = 1.0f; r.press = 1.0f; r.pos_y = 0.57f; }},
    {"landing", [](RiderState& r) { r.ground_time = 0.05f; r.land_squash = 1.0f; r.compress = 0.8f; r.absorb_used = 0.6f; r.land_shock = 1.0f; }},
    {"shifty", [](RiderState& r) { air(r, 0.6f, 1.4f); r.shifty = 0.9f; }},
    {"backflip", [](RiderState& r) { air(r, 0.7f, 1.5f); r.flip_dir = -1; r.flip_angle = 2.0f; r.flips = 1; r.crouch_smooth = 0.6f; }},
    {"brake", [](RiderState& r) { r.brake = 1.0f; r.board_yaw = 0.9f; r.crouch_smooth = 0.3f; }},
    {"goofy", [](RiderState& r) { r.facing = 1; goofy = true; }},
};
constexpr int POSE_COUNT = sizeof(POSES) / sizeof(POSES[0]);

// The game's chase camera; airs are framed a little lower so the whole rider shows.
void frame_rider(const RiderState& r)
{
    // The camera is placed first, so the shift below is applied to the centre it leaves: 0.14 of a
    // 360-pixel tile is 50.4 pixels.
    place_camera(r, 0, (float)render_width, (float)render_height);
    if (r.air_time != 0.0f)
        camera.centre_y -= 0.14f * (float)render_height;
}

// Refills colour and depth for the whole tile, or the previous pose's pixels and depths would
// carry over into this one. With 360 rows, rows 0 to 89 get the sky colour and the rest the snow
// colour.
void clear_scene()
{
    for (int y = 0; y < render_height; y++) {
        for (int x = 0; x < render_width; x++) {
            int i = y * render_width + x;
            frame_buffer[i] = y < render_height / 4 ? 0xFFE0B890u : 0xFFF4EEE8u;
            depth_buffer[i] = 500.0f;
        }
    }
}

// A stand-in rider of boxes, one per bone, used when the asset file has no mesh.
struct BoxMesh {
    std::vector<MeshVertex> vertices;
    std::vector<MeshTriangle> triangles;
};

// Adds one axis-aligned box in the bone's own space. Corners are not shared between faces, because
// each face needs its own flat normal and colour, so a box costs 24 vertices and 12 triangles.
void add_box(BoxMesh& m, uint32_t bone, Vec3 lo, Vec3 hi, uint32_t colour, uint32_t front_colour)
{
    Vec3 c = (lo + hi) * 0.5f, h = (hi - lo) * 0.5f;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; a++) {
        for (int sgn = -1; sgn <= 1; sgn += 2) {
            Vec3 n = axes[a] * (float)sgn;
            // Flipping u along with the sign keeps u x v equal to the outward normal, so one index
            // order winds both opposite faces the same way. For the -x face, u is -y and v is z,
            // which gives -x.
            Vec3 u = axes[(a + 1) % 3] * (sgn > 0 ? 1.0f : -1.0f), v = axes[(a + 2) % 3]; // u x v = n
            Vec3 hu = {u.x * h.x, u.y * h.y, u.z * h.z}, hv = {v.x * h.x, v.y * h.y, v.z * h.z};
            Vec3 centre = c + Vec3{n.x * h.x, n.y * h.y, n.z * h.z};
            // Taken before the corners are added, so the indices below count from this face's
            // first corner.
            uint32_t base = (uint32_t)m.vertices.size();
            // Only the +z face takes front_colour; on the head this paints the lens.
            uint32_t col = (a == 2 && sgn > 0) ? front_colour : colour;
            Vec3 corners[4] = {centre - hu - hv, centre + hu - hv, centre + hu + hv, centre - hu + hv};
            for (Vec3 q : corners)
                m.vertices.push_back({q, n, bone, col});
            // Front faces wind so that cross(b - a, c - a) points inward.
            m.triangles.push_back({{base, base + 2, base + 1}});
            m.triangles.push_back({{base, base + 3, base + 2}});
        }
    }
}

// Packs the boxes as a mesh section: two 32-bit counts, 32 bytes per vertex, then 12 per triangle.
// Eleven boxes give 264 vertices and 132 triangles, so 8 + 8448 + 1584 = 10040 bytes. The copies
// rely on MeshVertex and MeshTriangle having exactly those sizes.
std::vector<uint8_t> box_mesh_section()
{
    BoxMesh m;
    const uint32_t jacket = 0xD04020, trousers = 0x303848, skin = 0xE0B090, board = 0x2060C0;
    add_box(m, BONE_BOARD, {-0.8f, 0.0f, -0.14f}, {0.8f, 0.03f, 0.14f}, board, board);
    add_box(m, BONE_TORSO, {-0.17f, -0.05f, -0.11f}, {0.17f, 0.6f, 0.11f}, jacket, jacket);
    add_box(m, BONE_HEAD, {-0.1f, 0.0f, -0.1f}, {0.1f, 0.24f, 0.11f}, skin, LENS_COLOUR);
    // Limb bones come in left and right pairs: 3-4 thighs, 5-6 shins, 7-8 upper arms, 9-10
    // forearms. Each box hangs from its joint at the origin down to minus the bone's length.
    for (uint32_t b = 3; b <= 10; b++) {
        float len = b <= 4 ? REST_THIGH : b <= 6 ? REST_SHIN : b <= 8 ? REST_UPPER_ARM : REST_FOREARM;
        float w = b <= 4 ? 0.075f : b <= 6 ? 0.06f : 0.045f;
        uint32_t col = b <= 6 ? trousers : jacket;
        add_box(m, b, {-w, -len, -w}, {w, 0.0f, w}, col, col);
    }
    std::vector<uint8_t> out(8 + 32 * m.vertices.size() + 12 * m.triangles.size());
    uint32_t counts[2] = {(uint32_t)m.vertices.size(), (uint32_t)m.triangles.size()};
    memcpy(out.data(), counts, 8);
    memcpy(out.data() + 8, m.vertices.data(), 32 * m.vertices.size());
    memcpy(out.data() + 8 + 32 * m.vertices.size(), m.triangles.data(), 12 * m.triangles.size());
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const char* asset_path = argc > 1 ? argv[1] : "build/Quelvarin.dat";
    const char* out_path = argc > 2 ? argv[2] : "body_sheet.ppm";
    bool mesh = false;
    if (FILE* f = fopen(asset_path, "rb")) {
        std::vector<uint8_t> data(MAX_ASSET_FILE);
        size_t n = fread(data.data(), 1, data.size(), f);
        fclose(f);
        // A file that is missing, fails to unpack or holds an empty rider mesh leaves mesh false,
        // and the boxes are used.
        mesh = unpack_assets(data.data(), (int32_t)n) && rider_vertex_count() > 0;
    }
    // Declared outside the if so that the bytes outlive the drawing loop, as set_rider_mesh is
    // given a bare pointer.
    std::vector<uint8_t> boxes = box_mesh_section();
    if (!mesh)
        set_rider_mesh(boxes.data());
    memset(shade_grid, 230, sizeof shade_grid); // sunlit snow
    // The boardslide and nose press set rail_index to 0, so one rail has to exist.
    rail_count = 1;
    rails[0] = {-50.0f, 0.0f, 100.0f, 0.0f, 0.0f};
    // Rounds up so that a partly filled last row still gets space: 30 poses in 5 columns make (30
    // + 4) / 5 = 6 rows.
    int rows = (POSE_COUNT + COLUMNS - 1) / COLUMNS;
    int sheet_w = TILE_W * COLUMNS, sheet_h = TILE_H * rows;
    std::vector<uint32_t> sheet((size_t)sheet_w * sheet_h, 0xFF000000u);
    render_width = TILE_W;
    render_height = TILE_H;
    for (int p = 0; p < POSE_COUNT; p++) {
        // goofy lies outside RiderState, so rest_state cannot clear it; without this, a pose
        // listed after one that sets it would inherit it.
        goofy = false;
        RiderState r = rest_state();
        snapshot_pose(r); // the pose a crash starts from
        POSES[p].set(r);
        build_pose(r);
        frame_rider(r);
        clear_scene();
        draw_rider(r);
        draw_rider_triangles();
        // Pose 7 falls in column 2 of row 1, so its tile starts at pixel (1280, 360).
        int ox = (p % COLUMNS) * TILE_W, oy = (p / COLUMNS) * TILE_H;
        // Copied row by row because a sheet row is 3200 pixels long and a tile row 640.
        for (int y = 0; y < TILE_H; y++)
            memcpy(&sheet[(size_t)(oy + y) * sheet_w + ox], &frame_buffer[y * TILE_W], TILE_W * 4);
        printf("%2d %s\n", p, POSES[p].name);
    }
    FILE* out = fopen(out_path, "wb");
    if (!out)
        return 1;
    fprintf(out, "P6\n%d %d\n255\n", sheet_w, sheet_h);
    for (uint32_t px : sheet) {
        uint8_t rgb[3] = {(uint8_t)channel_r(px), (uint8_t)channel_g(px), (uint8_t)channel_b(px)};
        fwrite(rgb, 1, 3, out);
    }
    fclose(out);
    return 0;
}
