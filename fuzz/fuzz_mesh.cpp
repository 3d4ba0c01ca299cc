// Fuzzes what the game does with a mesh section it accepts: the section is validated beside
// the real image blocks (loaded once), then every accepted mesh is posed, skinned, lit,
// rasterised and cast as the contact shadow for a few poses at the smallest render size.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/assets.h"
#include "baked_files.h"
#include "body/body.h"
#include "render/effects.h"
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

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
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
    if (size > MESH_AREA_SIZE || !unpack_mesh(data, (uint32_t)size))
        return 0;
    uint32_t n = rider_vertex_count();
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
