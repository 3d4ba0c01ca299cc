// Fuzzes every reader of the image blocks (backdrops, tree atlas, rock, snow noise, title
// images, font): each input overwrites windows of the real blocks, then the three title
// screens, a scene of each mountain (the park by day and at sunset) and the controls overlay
// are drawn at the smallest render size. Every byte value is valid in these blocks, so
// whatever they hold must keep the drawing inside its buffers and every depth finite.
//
// An input is a list of windows, each six bytes and what follows them:
//   byte 0       block (low three bits); bit 3 set: fill with a four-byte pattern
//   bytes 1-3    where the window starts, as a fraction of the block (little-endian, / 2^24)
//   bytes 4-5    length: bytes copied from the input, or (n + 1) x 64 bytes of the pattern
// The park's tree shadows stay as cast from the baked atlas: the atlas gives them no more than
// how dark each one is, and casting them again would cost more than all the frames together.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/assets.h"
#include "baked_files.h"
#include "game/game.h"
#include "render/render.h"
#include "render/tree_shadow.h"
#include "rider/rider.h"
#include "ui/ui.h"
#include "world/world.h"

static constexpr int WIDTH = 320, HEIGHT = 180, PIXELS = WIDTH * HEIGHT;
static constexpr int MAX_WINDOWS = 16;
// Rows of the largest frame past the end of this one that must stay as they were set.
static constexpr int GUARD_PIXELS = 64 * MAX_RENDER_WIDTH;
static uint32_t guard_colour[GUARD_PIXELS];
static float guard_depth[GUARD_PIXELS];

static std::vector<uint8_t> baked; // the file as baked, to put every window back from

// A ridden moment of one mountain, kept whole so that no input rebuilds a course.
struct Scene {
    int32_t course; // -1: the rail practice
    float z, dx;    // with dx NEAR_TREE: just behind the first tree found beyond z
    bool sunset, paused;
    InputMask keys;
    int32_t frames;
};

static constexpr float NEAR_TREE = 1000.0f;

static constexpr Scene SCENES[] = {
    {0, 420.0f, NEAR_TREE, false, false, 0, 1}, // GHOST RIDGE a stride from a tree, drawn at full detail
    {1, 700.0f, 0.0f, false, true, BIT_W, 60}, // TIMBER PASS in falling snow, paused, with the overlay
    {2, 30.0f, 2.0f, false, false, 0, 20},     // the park by day under the lift
    {-1, 0.0f, 0.0f, true, false, 0, 600},     // the park at sunset, on its first rail
};
static constexpr int SCENE_COUNT = sizeof(SCENES) / sizeof(SCENES[0]);

struct World {
    std::vector<float> height;
    std::vector<uint8_t> paint, shadow, shade;
    std::vector<SceneObject> objects;
    Rail rails[MAX_RAILS];
    Jump jumps[MAX_JUMPS];
    int32_t object_count, rail_count, jump_count, course_index;
    MountainInfo course;
    RiderState rider;
    // the park's tree shadows, which are rebuilt whenever the time of day changes
    std::vector<uint8_t> tree_shadow, tree_tiles;
    uint8_t tree_key;
};
static World worlds[SCENE_COUNT];

static void save_world(World& w)
{
    w.height.assign(height_grid, height_grid + GRID_CELLS);
    w.paint.assign(paint_grid, paint_grid + GRID_CELLS);
    w.shadow.assign(shadow_grid, shadow_grid + GRID_CELLS);
    w.shade.assign(shade_grid, shade_grid + GRID_CELLS);
    w.objects.assign(objects, objects + object_count);
    memcpy(w.rails, rails, sizeof rails);
    memcpy(w.jumps, jumps, sizeof jumps);
    w.object_count = object_count;
    w.rail_count = rail_count;
    w.jump_count = jump_count;
    w.course_index = course_index;
    w.course = course;
    w.rider = rider;
    build_tree_shadow_map();
    w.tree_shadow.assign(tree_shadow_map, tree_shadow_map + sizeof tree_shadow_map);
    w.tree_tiles.assign(tree_shadow_tiles, tree_shadow_tiles + sizeof tree_shadow_tiles);
    w.tree_key = tree_shadow_key;
}

static void restore_world(const World& w)
{
    if (w.course_index == 2 && tree_shadow_key != w.tree_key) {
        memcpy(tree_shadow_map, w.tree_shadow.data(), sizeof tree_shadow_map);
        memcpy(tree_shadow_tiles, w.tree_tiles.data(), sizeof tree_shadow_tiles);
        tree_shadow_key = w.tree_key;
    }
    // drawing only reads the grids, so a course's grids stay valid for its next scene
    static int32_t grids_of = -1;
    if (grids_of != w.course_index) {
        memcpy(height_grid, w.height.data(), sizeof height_grid);
        memcpy(paint_grid, w.paint.data(), sizeof paint_grid);
        memcpy(shadow_grid, w.shadow.data(), sizeof shadow_grid);
        memcpy(shade_grid, w.shade.data(), sizeof shade_grid);
        grids_of = w.course_index;
    }
    memcpy(objects, w.objects.data(), w.objects.size() * sizeof(SceneObject));
    memcpy(rails, w.rails, sizeof rails);
    memcpy(jumps, w.jumps, sizeof jumps);
    object_count = w.object_count;
    rail_count = w.rail_count;
    jump_count = w.jump_count;
    course_index = w.course_index;
    course = w.course;
    rider = w.rider;
}

static void ride_to(const Scene& s)
{
    if (s.course < 0) {
        start_rail_practice();
    } else {
        start_course(s.course);
        rider.pos_z = s.z;
        rider.pos_x = course_centre_x(s.z) + s.dx;
        for (int32_t i = 0; s.dx == NEAR_TREE && i < object_count; i++)
            if (objects[i].kind == OBJ_TREE && objects[i].z > s.z) {
                // just past the trunk, so the camera a few metres behind sees the tree close
                rider.pos_x = objects[i].x + 1.5f;
                rider.pos_z = objects[i].z + 0.3f;
                break;
            }
        rider.pos_y = terrain_height(rider.pos_x, rider.pos_z);
        rider.next_jump = nearest_jump_ahead(rider.pos_x, rider.pos_z);
    }
    game_state = STATE_RIDING;
    for (int32_t f = 0; f < s.frames; f++) {
        sim_advance(s.keys, 1.0f / 60.0f);
        if (s.course < 0 && rider.rail_index >= 0 && rider.rail_dist >= 0.3f * rider.speed)
            break;
    }
}

static uint8_t* block_start(int b)
{
    switch (b) {
    case 0: return asset_block(0);
    case 1: return asset_block(1);
    case 2: return asset_block(2);
    case 3: return asset_block(3);
    case 4: return asset_block(5);
    case 5: return asset_block(6);
    case 6: return rewrite_title_images(); // which also tells the title cache
    default: return rewrite_font_glyphs();
    }
}

// Forgets what was derived from the blocks touched, so the next frame reads them afresh.
static void forget_derived(uint8_t touched)
{
    if (touched & (1 << 0 | 1 << 4 | 1 << 5))
        sky_key = -1;
    if (touched & 1 << 1)
        sprite_levels_ready = false;
    if (touched & 1 << 3)
        snow_textures_ready = false;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    baked = read_baked_file("Quelvarin.dat");
    if (!unpack_assets(baked.data(), (int32_t)baked.size())) {
        fprintf(stderr, "fuzz_images: no valid Quelvarin.dat in %s\n", QUELV_ASSET_DIR);
        exit(1);
    }
    for (int k = 0; k < SCENE_COUNT; k++) {
        park_sunset = SCENES[k].sunset;
        ride_to(SCENES[k]);
        save_world(worlds[k]);
    }
    for (int i = 0; i < GUARD_PIXELS; i++) {
        guard_colour[i] = 0x5A5A5A5Au;
        guard_depth[i] = -12345.0f;
    }
    return 0;
}

// The checks over every pixel take no coverage: they would only slow each run.
__attribute__((no_sanitize("coverage"))) static bool depths_finite()
{
    for (int i = 0; i < PIXELS; i++)
        if (!std::isfinite(depth_buffer[i]))
            return false;
    return true;
}

// Draws one frame with guard rows after it and checks what it left.
static void draw_checked()
{
    memcpy(frame_buffer + PIXELS, guard_colour, sizeof guard_colour);
    memcpy(depth_buffer + PIXELS, guard_depth, sizeof guard_depth);
    render_frame(WIDTH, HEIGHT);
    if (render_width != WIDTH || render_height != HEIGHT || !depths_finite())
        abort();
    if (memcmp(frame_buffer + PIXELS, guard_colour, sizeof guard_colour) != 0 ||
        memcmp(depth_buffer + PIXELS, guard_depth, sizeof guard_depth) != 0)
        abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    struct Window {
        int block;
        uint32_t start, length;
    } windows[MAX_WINDOWS];
    int count = 0;
    uint8_t touched = 0;
    size_t at = 0;
    while (count < MAX_WINDOWS && at + 6 <= size) {
        int b = data[at] & 7;
        bool fill = (data[at] & 8) != 0;
        uint32_t fraction = data[at + 1] | data[at + 2] << 8 | data[at + 3] << 16;
        uint32_t n = data[at + 4] | data[at + 5] << 8;
        at += 6;
        uint32_t block_size = ASSET_BLOCK_SIZES[b];
        uint32_t start = (uint32_t)((uint64_t)fraction * block_size >> 24);
        uint8_t* dest = block_start(b) + start;
        uint32_t room = block_size - start;
        if (fill) {
            if (at + 4 > size)
                break;
            n = (n + 1) * 64 < room ? (n + 1) * 64 : room;
            for (uint32_t i = 0; i < n; i++)
                dest[i] = data[at + (i & 3)];
            at += 4;
        } else {
            n = n < room ? n : room;
            n = n < size - at ? n : (uint32_t)(size - at);
            memcpy(dest, data + at, n);
            at += n;
        }
        windows[count++] = {b, start, n};
        touched |= (uint8_t)(1 << b);
    }
    forget_derived(touched);

    help_shown = false;
    toast_timer = 0.0f;
    game_state = STATE_TITLE;
    for (int m = 0; m < MOUNTAIN_COUNT; m++) {
        selected_mountain = m;
        draw_checked();
    }
    for (int k = 0; k < SCENE_COUNT; k++) {
        const Scene& s = SCENES[k];
        restore_world(worlds[k]);
        park_sunset = s.sunset;
        game_state = s.paused ? STATE_PAUSED : STATE_RIDING;
        help_shown = s.paused;
        draw_checked();
    }

    for (int i = 0; i < count; i++) {
        const Window& w = windows[i];
        memcpy(block_start(w.block) + w.start, baked.data() + asset_block_offset(w.block) + w.start, w.length);
    }
    forget_derived(touched);
    return 0;
}
