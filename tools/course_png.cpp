// Exports views of a built course for looking at: the height field hill-shaded, the baked
// snow brightness and the paint, as binary PPM files (convert them with ImageMagick).
// Usage: course_png OUTDIR [top_metres]; writes <name>_{height,shade,paint}.ppm per mountain
// for z from -34 to top_metres, and park_jump0_{height,shade,paint}.ppm around the first jump.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "world/course.h"

namespace {

struct View {
    int first_column, columns; // grid columns shown
    int first_row, rows;       // grid rows shown
    int scale;                 // pixels per cell
};

void write_ppm(const std::string& path, const View& view, const std::vector<unsigned char>& rgb)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        return;
    }
    int w = view.columns * view.scale, h = view.rows * view.scale;
    fprintf(f, "P6\n%d %d\n255\n", w, h);
    std::vector<unsigned char> line((size_t)w * 3);
    for (int r = 0; r < view.rows; r++) {
        for (int c = 0; c < view.columns; c++)
            for (int s = 0; s < view.scale; s++)
                memcpy(&line[((size_t)c * view.scale + s) * 3], &rgb[((size_t)r * view.columns + c) * 3], 3);
        for (int s = 0; s < view.scale; s++)
            fwrite(line.data(), 1, line.size(), f);
    }
    fclose(f);
}

unsigned char byte(float v)
{
    return (unsigned char)(v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v));
}

// Height relative to the base profile, lit from +x, +z and above, tinted by how far it
// stands above (warm) or below (cool) the base.
void export_height(const std::string& path, const View& view)
{
    std::vector<unsigned char> rgb((size_t)view.columns * view.rows * 3);
    auto rel = [](int c, int r) {
        c = c < 0 ? 0 : (c > GRID_COLUMNS - 1 ? GRID_COLUMNS - 1 : c);
        r = r < 0 ? 0 : (r > GRID_ROWS - 1 ? GRID_ROWS - 1 : r);
        return height_grid[r * GRID_COLUMNS + c] - course_base_height((float)r / 2.0f - 34.0f);
    };
    for (int r = 0; r < view.rows; r++)
        for (int c = 0; c < view.columns; c++) {
            int gc = view.first_column + c, gr = view.first_row + r;
            float dx = rel(gc + 1, gr) - rel(gc - 1, gr);
            float dz = rel(gc, gr + 1) - rel(gc, gr - 1);
            float nx = -dx, ny = 1.0f, nz = -dz; // cell spacing 0.5 m, differences over 1 m
            float len = sqrtf(nx * nx + ny * ny + nz * nz);
            float light = (0.5f * nx + 0.8f * ny + 0.33f * nz) / len; // sun at +x, +z, high
            float e = rel(gc, gr);
            float warm = e > 0.0f ? (e > 8.0f ? 1.0f : e / 8.0f) : 0.0f;
            float cool = e < 0.0f ? (e < -4.0f ? 1.0f : -e / 4.0f) : 0.0f;
            float g = 40.0f + 200.0f * (light < 0.0f ? 0.0f : light);
            unsigned char* p = &rgb[((size_t)r * view.columns + c) * 3];
            p[0] = byte(g * (1.0f - 0.3f * cool) + 40.0f * warm);
            p[1] = byte(g * (1.0f - 0.1f * warm - 0.1f * cool));
            p[2] = byte(g * (1.0f - 0.35f * warm) + 40.0f * cool);
        }
    write_ppm(path, view, rgb);
}

void export_shade(const std::string& path, const View& view)
{
    std::vector<unsigned char> rgb((size_t)view.columns * view.rows * 3);
    for (int r = 0; r < view.rows; r++)
        for (int c = 0; c < view.columns; c++) {
            unsigned char v = shade_grid[(view.first_row + r) * GRID_COLUMNS + view.first_column + c];
            memset(&rgb[((size_t)r * view.columns + c) * 3], v, 3);
        }
    write_ppm(path, view, rgb);
}

// Paint codes over a dimmed brightness: code as the strength of the blue marking paint.
void export_paint(const std::string& path, const View& view)
{
    std::vector<unsigned char> rgb((size_t)view.columns * view.rows * 3);
    for (int r = 0; r < view.rows; r++)
        for (int c = 0; c < view.columns; c++) {
            int v = (view.first_row + r) * GRID_COLUMNS + view.first_column + c;
            float s = 0.5f * shade_grid[v];
            float u = paint_grid[v] / 255.0f;
            unsigned char* p = &rgb[((size_t)r * view.columns + c) * 3];
            p[0] = byte(s + (55.0f - s) * u);
            p[1] = byte(s + (137.0f - s) * u);
            p[2] = byte(s + (190.0f - s) * u + 60.0f * u);
        }
    write_ppm(path, view, rgb);
}

void export_all(const std::string& stem, const View& view)
{
    export_height(stem + "_height.ppm", view);
    export_shade(stem + "_shade.ppm", view);
    export_paint(stem + "_paint.ppm", view);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: course_png OUTDIR [top_metres]\n");
        return 1;
    }
    std::string dir = argv[1];
    float top = argc > 2 ? (float)atof(argv[2]) : 300.0f;
    const char* stems[3] = {"ghost_ridge", "timber_pass", "crown_park"};
    for (int index = 0; index < MOUNTAIN_COUNT; index++) {
        generate_course(index);
        int rows = (int)(2.0f * top + 68.0f);
        export_all(dir + "/" + stems[index], View{0, GRID_COLUMNS, 0, rows < GRID_ROWS ? rows : GRID_ROWS, 1});
        printf("%s: %d jumps, %d rails, %d objects\n", course.name, jump_count, rail_count, object_count);
    }
    // the park's first jump, from 25 m before the lip to 95 m past it, x -30..30, 4 pixels per cell
    generate_park();
    const Jump& j = jumps[0];
    View jump_view{(int)(2.0f * -30.0f + 192.0f), 120, (int)(2.0f * (j.z - 25.0f) + 68.0f), 240, 4};
    export_all(dir + "/park_jump0", jump_view);
    return 0;
}
