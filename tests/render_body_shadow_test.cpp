// The contact shadow under the baked rider against a plain reference: the blobs, then the hull
// cast along the sun, covered, blurred and composited one cell and one pixel at a time, with
// the rider framed so that the shadow crosses each edge of odd and full-size frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "baked_scene.h"
#include "body/body.h"
#include "game/game.h"
#include "render/effects.h"
#include "render/shadow_hull.h"
#include "render_fixture.h"
#include "rider/rider.h"
#include "world/course.h"

namespace {

// draw_board_shadow written plainly after it ran: every cell of the box, every pixel of its blocks.
void reference_shadow(const RiderState& p)
{
    float h = fmaxf(p.pos_y - terrain_height(p.pos_x, p.pos_z), 0.0f);
    if (h > 4.1f)
        return;
    float m = clamp01(1.0f - 2.0f * h) * 76.0f;
    const BoneFrame& board = bone_frames[BONE_BOARD];
    for (int i = -3; i <= 3 && m > 0.0f; i++) {
        float along = 0.19f * (float)i;
        float z = board.origin.z + along * board.x_axis.z, x = board.origin.x + along * board.x_axis.x;
        float y = terrain_height(x, z), d = z - camera.cam_z;
        if (d > 0.0f)
            tint_disc(0xFF775334, project_x(x, d), project_y(y, d), 0.24f * camera.focal / d, 0.096f * camera.focal / d, m);
    }
    // the hull's points as the shadow projected them (shadow_points), boxed here with the C library
    bool sunset = course_index == 2 && park_sunset;
    int32_t gw = (render_width + 3) / 4, gh = (render_height + 3) / 4;
    const float* pts = shadow_points;
    int32_t min_x = gw - 1, max_x = 0, min_y = gh - 1, max_y = 0;
    for (int i = 0; i < SHADOW_HULL_VERTICES; i++) {
        float px = pts[shadow_hull_vertices[i] * 2], py = pts[shadow_hull_vertices[i] * 2 + 1];
        min_x = (int32_t)clamp_safe(fminf((float)min_x, px), -1e9f, 1e9f);
        max_x = (int32_t)clamp_safe(fmaxf((float)max_x, px + 1.0f), -1e9f, 1e9f);
        min_y = (int32_t)clamp_safe(fminf((float)min_y, py), -1e9f, 1e9f);
        max_y = (int32_t)clamp_safe(fmaxf((float)max_y, py + 1.0f), -1e9f, 1e9f);
    }
    int32_t c0 = (int32_t)clamp_safe((float)(min_x - 4), 0.0f, (float)(gw - 1));
    int32_t c1 = (int32_t)clamp_safe((float)(max_x + 4), 0.0f, (float)(gw - 1));
    int32_t r0 = (int32_t)clamp_safe((float)(min_y - 4), 0.0f, (float)(gh - 1));
    int32_t r1 = (int32_t)clamp_safe((float)(max_y + 4), 0.0f, (float)(gh - 1));
    if (!(c0 < c1 && r0 < r1))
        return;
    std::vector<uint8_t> mask((size_t)(gw * gh), 0), blur((size_t)(gw * gh), 0);
    for (int t = 0; t < SHADOW_HULL_TRIANGLES; t++) {
        const float* p0 = pts + shadow_hull_triangles[t][0] * 2;
        const float* p1 = pts + shadow_hull_triangles[t][1] * 2;
        const float* p2 = pts + shadow_hull_triangles[t][2] * 2;
        float x0 = p0[0], y0 = p0[1], x1 = p1[0], y1 = p1[1], x2 = p2[0], y2 = p2[1];
        float area = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0);
        if (fabsf(area) < 0.01f)
            continue;
        for (int32_t j = r0; j <= r1; j++)
            for (int32_t i = c0; i <= c1; i++) {
                float cx = (float)i + 0.5f, cy = (float)j + 0.5f;
                float b1 = ((cx - x0) * (y2 - y0) - (cy - y0) * (x2 - x0)) / area;
                float b2 = ((cy - y0) * (x1 - x0) - (cx - x0) * (y1 - y0)) / area;
                if (b1 >= 0.0f && b2 >= 0.0f && b1 + b2 <= 1.0f)
                    mask[j * gw + i] = 1;
            }
    }
    float pos[3] = {p.pos_x, p.pos_z, p.pos_y};
    float scale = 0.0625f * clamp01(1.0f - 0.244f * h) * (0.77f * terrain_light(pos) + 0.23f) *
                  (course_index == 1 ? 65.0f : 137.0f);
    for (int32_t r = r0 + 1; r < r1; r++)
        for (int32_t c = c0 + 1; c < c1; c++) {
            const uint8_t* q = &mask[r * gw + c];
            int32_t sum = q[-gw - 1] + 2 * q[-gw] + q[-gw + 1] + 2 * q[-1] + 4 * q[0] + 2 * q[1] + q[gw - 1] + 2 * q[gw] + q[gw + 1];
            blur[r * gw + c] = (uint8_t)((float)sum * scale);
        }
    uint32_t colour = sunset ? 0xFF8F5734 : 0xFF9E6436;
    float far = p.pos_z - camera.cam_z + 3.1f;
    for (int32_t t = r0; t < r1; t++)
        for (int32_t u = c0; u < c1; u++)
            for (int32_t fy = 0; fy < 4; fy++)
                for (int32_t fx = 0; fx < 4; fx++) {
                    const uint8_t* b = &blur[t * gw + u];
                    int32_t w = ((b[0] * (4 - fx) + b[1] * fx) * (4 - fy) + (b[gw] * (4 - fx) + b[gw + 1] * fx) * fy) >> 4;
                    int32_t at = (4 * t + fy) * render_width + 4 * u + fx;
                    if (w > 0 && depth_buffer[at] < far)
                        frame_buffer[at] = blend_rgb(frame_buffer[at], colour, (uint32_t)w);
                }
}

// Snow near the eye in stripes and far between them (beyond the shadow's far cut), in a colour
// pattern every blend changes.
void fill_frame()
{
    for (int i = 0; i < render_width * render_height; i++) {
        frame_buffer[i] = 0xFF000000u | (uint32_t)(i * 2654435761u >> 8);
        depth_buffer[i] = (i % render_width) % 97 < 60 ? 2.0f : 500.0f;
    }
}

} // namespace

class BodyShadow : public BakedScene {};

TEST_F(BodyShadow, EqualsThePlainReferenceAtTheFrameEdges)
{
    if (rider_vertex_count() != SHADOW_HULL_MESH_VERTICES)
        GTEST_SKIP() << "the baked mesh is not the one the hull belongs to";
    generate_course(0);
    const int32_t sizes[][2] = {{641, 361}, {1479, 832}, {1920, 1080}};
    // the projection centre moved so the shadow sits inside, or across the left, right and
    // bottom edges; and a rider a little above the snow, whose blobs are fainter
    const float shifts[][3] = {{0.0f, 0.0f, 0.0f}, {-0.4f, 0.0f, 0.0f}, {0.56f, 0.0f, 0.0f}, {0.0f, 0.2f, 0.0f}, {0.1f, 0.05f, 0.4f}};
    for (const auto& s : sizes)
        for (const auto& shift : shifts) {
            SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1] << " " << shift[0] << " " << shift[1]);
            render_width = s[0];
            render_height = s[1];
            RiderState r = fixture_rider(course_centre_x(40.0f), 40.0f);
            r.pos_y += shift[2];
            build_pose(r);
            place_camera(r, 0, (float)render_width, (float)render_height);
            camera.centre_x += shift[0] * (float)render_width;
            camera.centre_y += shift[1] * (float)render_height;
            draw_rider(r);
            fill_frame();
            draw_board_shadow(r);
            std::vector<uint32_t> got(frame_buffer, frame_buffer + render_width * render_height);
            fill_frame();
            reference_shadow(r);
            int differ = 0, changed = 0;
            for (int i = 0; i < render_width * render_height; i++) {
                differ += got[i] != frame_buffer[i];
                changed += frame_buffer[i] != (0xFF000000u | (uint32_t)(i * 2654435761u >> 8));
            }
            EXPECT_EQ(differ, 0);
            EXPECT_GT(changed, 100); // the shadow is on screen
        }
}
