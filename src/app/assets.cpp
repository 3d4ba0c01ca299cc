// Loading and strict validation of Quelvarin.dat, and the tolerant reader of Quelvarin.fm.
#include "app/assets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

uint32_t mesh_generation = 1;
uint32_t title_generation = 1;
uint8_t* radio_data[RADIO_TRACKS];
uint32_t radio_length[RADIO_TRACKS];

// Static destinations, each exactly its block's size.
static uint8_t block0[6290076];
static uint8_t block1[6291456];
static uint8_t block2[2784800];
static uint8_t block3[4194304];
static uint8_t block4[3317760];
static uint8_t block5[3317760];
static uint8_t block6[6220800];
static uint8_t block7[132160];
alignas(16) static uint8_t mesh_area[MESH_AREA_SIZE];

static uint8_t* const block_dest[8] = {block0, block1, block2, block3, block4, block5, block6, block7};

static uint32_t read_u32(const uint8_t* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static float read_f32(const uint8_t* p)
{
    float v;
    memcpy(&v, p, 4);
    return v;
}

// Any number is drawable; only a position or normal that is not a number (NaN, an infinity)
// is refused, and a bone beyond the skeleton.
static bool mesh_vertex_ok(const uint8_t* v)
{
    for (int i = 0; i < 6; i++)
        if (!std::isfinite(read_f32(v + 4 * i)))
            return false;
    return read_u32(v + 24) <= 10;
}

bool unpack_mesh(const uint8_t* section, uint32_t length)
{
    if (length < 1 || length > MESH_AREA_SIZE)
        return false;
    memcpy(mesh_area, section, length);
    // an empty tail shorter than the two counts cannot match any length below
    if (length < 8)
        return false;
    uint32_t vertices = read_u32(mesh_area);
    uint32_t triangles = read_u32(mesh_area + 4);
    if (vertices > MAX_MESH_VERTICES || triangles > MAX_MESH_TRIANGLES)
        return false;
    if (32u * vertices + 12u * triangles + 8u != length)
        return false;
    for (uint32_t v = 0; v < vertices; v++)
        if (!mesh_vertex_ok(mesh_area + 8 + 32 * v))
            return false;
    mesh_generation++;
    return true;
}

bool unpack_assets(const uint8_t* data, int32_t length)
{
    if (length < 0)
        return false;
    uint32_t remain = (uint32_t)length;
    for (int i = 0; i < 8; i++) {
        if (ASSET_BLOCK_SIZES[i] > remain)
            return false;
        memcpy(block_dest[i], data, ASSET_BLOCK_SIZES[i]);
        if (i >= 6) // the title images and the font stay copied even if the mesh is refused
            title_generation++;
        data += ASSET_BLOCK_SIZES[i];
        remain -= ASSET_BLOCK_SIZES[i];
    }
    return unpack_mesh(data, remain);
}

// Opens a data file for reading only if it is a regular file. The open does not block, so a
// pipe or a device put in its place is refused instead of waited on.
static FILE* open_regular_file(const char* name)
{
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    FILE* f = fdopen(fd, "rb");
    if (!f)
        close(fd);
    return f;
}

// Moves to the executable's directory so the data files are found beside it.
bool enter_program_directory()
{
    char path[4096]; // 4095 characters and the terminator
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return true;
    path[n] = 0;
    char* slash = strrchr(path, '/');
    if (!slash)
        return true;
    *slash = 0;
    return chdir(path) == 0;
}

bool load_assets()
{
    load_radio();
    FILE* f = open_regular_file("Quelvarin.dat");
    if (!f)
        return false;
    bool ok = false;
    long end = fseek(f, 0, SEEK_END) == 0 ? ftell(f) : -1;
    // compared unsigned so that an error result (-1) fails too
    if ((unsigned long)end <= MAX_ASSET_FILE) {
        rewind(f);
        uint8_t* buffer = (uint8_t*)malloc(end > 0 ? (size_t)end : 1);
        if (buffer && fread(buffer, 1, (size_t)end, f) == (size_t)end)
            ok = unpack_assets(buffer, (int32_t)end);
        free(buffer);
    }
    fclose(f);
    return ok;
}

void read_radio_tracks(FILE* f)
{
    for (int i = 0; i < RADIO_TRACKS; i++) {
        uint8_t head[4];
        if (fread(head, 1, 4, f) != 4)
            return;
        uint32_t length = read_u32(head);
        if (length < 1 || length > MAX_RADIO_TRACK)
            return;
        free(radio_data[i]); // a reload replaces an earlier buffer
        radio_data[i] = (uint8_t*)malloc(length);
        radio_length[i] = 0;
        if (!radio_data[i])
            return;
        if (fread(radio_data[i], 1, length, f) != length)
            return;
        radio_length[i] = length;
    }
}

void load_radio()
{
    FILE* f = open_regular_file("Quelvarin.fm");
    if (!f)
        return;
    read_radio_tracks(f);
    fclose(f);
}

uint8_t* asset_block(uint32_t id)
{
    switch (id) {
    case 1: return block1;
    case 2: return block2;
    case 3: return block3;
    case 4: mesh_generation++; return mesh_area;
    case 5: return block4;
    case 6: return block5;
    default: return block0;
    }
}

const uint8_t* title_images() { return block6; }
const uint8_t* font_glyphs() { return block7; }
uint8_t* rewrite_title_images()
{
    title_generation++;
    return block6;
}
uint8_t* rewrite_font_glyphs()
{
    title_generation++;
    return block7;
}
