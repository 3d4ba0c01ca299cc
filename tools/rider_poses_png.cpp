// rider_poses_png DAT OUT.ppm [POSE [HEIGHT ZOOM [EYE [COURSE]]]]: the baked rider drawn by the
// game's own pose, skinning and shading in a few poses (rows), seen from behind, the side and the
// front, the side again under the shadow hull, and the sun shadows of mesh and hull (columns), lit
// as on the chosen course.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/assets.h"
#include "body/body.h"
#include "game/game.h"
#include "render/shadow_hull.h"
#include "render/targets.h"
#include "rider/rider.h"
#include "world/course.h"

namespace {

struct Pose {
    const char* name;
    float crouch, lean, air_time, grab;
    int32_t grab_id;
    float press, wipeout_timer;
};

const Pose POSES[] = {
    {"standing", 0.0f, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f},   // rest
    {"crouched", 1.0f, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f},   // deep crouch: knees bend hard
    {"toe carve", 0.3f, 0.9f, 0.0f, 0.0f, 0, 0.0f, 0.0f},  // leaning toward the toes
    {"heel carve", 0.3f, -0.9f, 0.0f, 0.0f, 0, 0.0f, 0.0f}, // leaning back over the heels
    {"indy grab", 0.0f, 0.0f, 0.5f, 1.0f, 1, 0.0f, 0.0f},  // airborne, hand at the toe edge
    {"nose grab", 0.0f, 0.0f, 0.5f, 1.0f, -2, 0.0f, 0.0f}, // airborne, reaching for the nose
    {"tail press", 0.2f, 0.0f, 0.0f, 0.0f, 0, -1.0f, 0.0f}, // weight on the tail, nose up
    {"wipeout", 0.0f, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0.7f},    // lying in the snow
};

// Marks in mask (render size) every pixel that the triangles cover once `place` has put their
// vertices on the screen; either winding counts, as for the body shadow.
template <class Place>
void cover(const uint32_t* triangles, uint32_t count, Place place, uint8_t* mask, uint8_t bit)
{
    for (uint32_t t = 0; t < count; t++) {
        float x[3], y[3];
        for (int k = 0; k < 3; k++)
            place(skinned_positions[triangles[3 * t + k]], x[k], y[k]);
        float a = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
        if (fabsf(a) < 0.01f)
            continue;
        int x0 = (int)fmaxf(0, fminf(x[0], fminf(x[1], x[2])));
        int x1 = (int)fminf(render_width - 1, fmaxf(x[0], fmaxf(x[1], x[2])));
        int y0 = (int)fmaxf(0, fminf(y[0], fminf(y[1], y[2])));
        int y1 = (int)fminf(render_height - 1, fmaxf(y[0], fmaxf(y[1], y[2])));
        for (int j = y0; j <= y1; j++)
            for (int i = x0; i <= x1; i++) {
                float px = i + 0.5f, py = j + 0.5f;
                float b1 = ((px - x[0]) * (y[2] - y[0]) - (py - y[0]) * (x[2] - x[0])) / a;
                float b2 = ((py - y[0]) * (x[1] - x[0]) - (px - x[0]) * (y[1] - y[0])) / a;
                if (b1 >= 0 && b2 >= 0 && b1 + b2 <= 1)
                    mask[j * render_width + i] |= bit;
            }
    }
}

uint8_t mask[MAX_RENDER_PIXELS];

// Darkens every pixel that the shadow hull covers, seen from the camera (no depth test), to
// show how well the hull follows the posed body.
void overlay_hull()
{
    memset(mask, 0, sizeof mask);
    cover(&shadow_hull_triangles[0][0], SHADOW_HULL_TRIANGLES, [](Vec3 p, float& x, float& y) {
        float d = p.z - camera.cam_z;
        x = project_x(p.x, d);
        y = project_y(p.y, d);
    }, mask, 1);
    for (int i = 0; i < render_width * render_height; i++)
        if (mask[i])
            frame_buffer[i] = blend_rgb(frame_buffer[i], 0xFF402010u, 150);
}

// The shadows that the mesh and the hull cast along the afternoon sun onto flat snow, seen from
// above (x across, z down the panel): grey where both fall, red where only the mesh's does.
void sun_shadows(const RiderState& r)
{
    memset(mask, 0, sizeof mask);
    float scale = (float)render_width / 3.2f;
    auto place = [&](Vec3 p, float& x, float& y) {
        float a = fmaxf(p.y - r.pos_y, 0.0f); // height over the snow, cast 1.04 m toward -x and 0.52 m toward -z per metre
        x = (float)render_width * 0.5f + (p.x - a * 1.04f - r.pos_x + 0.7f) * scale;
        y = (float)render_height * 0.5f + (p.z - a * 0.52f - r.pos_z + 0.35f) * scale;
    };
    cover(&rider_triangles()[0].index[0], rider_triangle_count(), place, mask, 1);
    cover(&shadow_hull_triangles[0][0], SHADOW_HULL_TRIANGLES, place, mask, 2);
    const uint32_t colours[4] = {0xFFF4F0EEu, 0xFF3030D0u, 0xFFD08040u, 0xFF807878u};
    for (int i = 0; i < render_width * render_height; i++)
        frame_buffer[i] = colours[mask[i]];
}

} // namespace

int main(int argc, char** argv)
{
    const char* dat = argc > 1 ? argv[1] : "Quelvarin.dat";
    const char* out = argc > 2 ? argv[2] : "poses.ppm";
    FILE* f = fopen(dat, "rb");
    if (!f)
        return 1;
    std::vector<uint8_t> file(MAX_ASSET_FILE);
    size_t length = fread(file.data(), 1, file.size(), f);
    fclose(f);
    if (!unpack_assets(file.data(), (int32_t)length)) {
        fprintf(stderr, "rider_poses_png: %s does not validate\n", dat);
        return 1;
    }
    // a seventh picks the course (3: the park at sunset)
    int course_choice = argc > 7 ? atoi(argv[7]) : 0;
    park_sunset = course_choice == 3;
    start_course(course_choice > 2 ? 2 : course_choice);
    RiderState start = rider;

    // an optional third argument draws one pose only, larger; a fourth and fifth zoom in on a
    // height above the board (metres) by a factor, seen from a sixth, the eye's height
    int only = argc > 3 ? atoi(argv[3]) : -1;
    float look_at = argc > 4 ? (float)atof(argv[4]) : 0.9f, zoom = argc > 5 ? (float)atof(argv[5]) : 1.0f;
    float eye = argc > 6 ? (float)atof(argv[6]) : look_at; // the camera's height; it always looks along +z
    const int cell = only >= 0 ? 900 : 360, columns = 5, rows = only >= 0 ? 1 : (int)(sizeof POSES / sizeof POSES[0]);
    std::vector<uint32_t> sheet((size_t)cell * columns * cell * rows);
    render_width = cell;
    render_height = cell;
    for (int row = 0; row < rows; row++)
        for (int col = 0; col < columns; col++) {
            const Pose& p = POSES[only >= 0 ? only : row];
            rider = start;
            rider.crouch = rider.crouch_smooth = p.crouch;
            rider.lean = p.lean;
            rider.heading = (float)(col >= 3 ? 1 : col) * 1.5707963f; // behind, side, front; the hull from the side
            rider.press = p.press;
            rider.wipeout_timer = p.wipeout_timer;
            rider.tumble_severity = 0.5f;
            if (p.air_time > 0.0f) {
                rider.air_time = p.air_time;
                rider.time_to_land = 1.0f;
                rider.flight_time = 1.5f;
                rider.pos_y += 1.2f;
                rider.grab_id = p.grab_id;
                rider.grab_smooth = rider.grab_target = rider.grab_blend = rider.grab_reach = p.grab;
                rider.grab = p.grab;
            }
            for (int i = 0; i < cell * cell; i++) {
                frame_buffer[i] = 0xFFE8E0D8u;
                depth_buffer[i] = 500.0f;
            }
            float focal = cell * 1.9f * zoom;
            camera = {rider.pos_x, rider.pos_z - 4.0f, rider.pos_y + eye, cell * 0.5f, focal,
                      cell * 0.42f - (eye - look_at) * focal / 4.0f};
            build_pose(rider);
            draw_rider(rider);
            draw_rider_triangles();
            if (col == 3)
                overlay_hull();
            if (col == 4)
                sun_shadows(rider);
            for (int y = 0; y < cell; y++)
                memcpy(&sheet[((size_t)(row * cell + y) * columns + col) * cell], &frame_buffer[y * cell],
                       (size_t)cell * 4);
        }
    FILE* o = fopen(out, "wb");
    if (!o)
        return 1;
    fprintf(o, "P6\n%d %d\n255\n", cell * columns, cell * rows);
    for (uint32_t px : sheet) {
        uint8_t b[3] = {(uint8_t)channel_r(px), (uint8_t)channel_g(px), (uint8_t)channel_b(px)};
        fwrite(b, 1, 3, o);
    }
    fclose(o);
    printf("rider_poses_png: %d poses -> %s\n", rows, out);
    return 0;
}
