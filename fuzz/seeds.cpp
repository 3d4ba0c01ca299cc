// Writes the fuzzers' seed corpora from the baked files: meshes cut from the shipped rider
// (each bone's part, growing prefixes, the whole mesh), short radio files from its tracks,
// windows over each image block, and pairs of data files for the loaders.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/assets.h"
#include "baked_files.h"

using Bytes = std::vector<uint8_t>;

static bool write_file(const std::string& path, const Bytes& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

static void put_u32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back((uint8_t)(v >> (8 * i)));
}

static uint32_t get_u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

// The vertices for which keep() holds, at most limit of them, and the triangles among them.
template <class Keep>
static Bytes cut_mesh(const uint8_t* mesh, uint32_t limit, Keep keep)
{
    uint32_t vertices = get_u32(mesh), triangles = get_u32(mesh + 4);
    const uint8_t* vert = mesh + 8;
    const uint8_t* tri = vert + 32 * (size_t)vertices;
    std::vector<int64_t> remap(vertices, -1);
    Bytes v_out, t_out;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < vertices && kept < limit; i++)
        if (keep(i, get_u32(vert + 32 * i + 24))) {
            remap[i] = kept++;
            v_out.insert(v_out.end(), vert + 32 * i, vert + 32 * i + 32);
        }
    uint32_t t_kept = 0;
    for (uint32_t t = 0; t < triangles; t++) {
        const uint8_t* p = tri + 12 * t;
        int64_t a = remap[get_u32(p)], b = remap[get_u32(p + 4)], c = remap[get_u32(p + 8)];
        if (a < 0 || b < 0 || c < 0)
            continue;
        put_u32(t_out, (uint32_t)a);
        put_u32(t_out, (uint32_t)b);
        put_u32(t_out, (uint32_t)c);
        t_kept++;
    }
    Bytes out;
    put_u32(out, kept);
    put_u32(out, t_kept);
    out.insert(out.end(), v_out.begin(), v_out.end());
    out.insert(out.end(), t_out.begin(), t_out.end());
    return out;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    std::string out = argv[1];
    Bytes dat = read_baked_file("Quelvarin.dat");
    Bytes fm = read_baked_file("Quelvarin.fm");
    if (dat.size() <= ASSET_BLOCKS_TOTAL + 8 || fm.size() < 4) {
        fprintf(stderr, "seeds: the baked files are missing in %s\n", QUELV_ASSET_DIR);
        return 1;
    }
    const uint8_t* mesh = dat.data() + ASSET_BLOCKS_TOTAL;
    int written = 0;
    for (const char* dir : {"", "/mesh", "/mesh-whole", "/radio", "/images", "/loaders"})
        mkdir((out + dir).c_str(), 0755);
    auto emit = [&](const std::string& name, const Bytes& bytes) {
        if (!write_file(out + "/" + name, bytes)) {
            fprintf(stderr, "seeds: cannot write %s/%s\n", out.c_str(), name.c_str());
            exit(1);
        }
        written++;
    };

    // Small meshes keep each run short; the whole mesh goes only to the long offline runs.
    for (uint32_t bone = 0; bone <= 10; bone++)
        emit("mesh/bone" + std::to_string(bone), cut_mesh(mesh, 48, [bone](uint32_t, uint32_t b) { return b == bone; }));
    for (uint32_t n : {1u, 3u, 12u, 40u, 120u})
        emit("mesh/first" + std::to_string(n), cut_mesh(mesh, n, [](uint32_t, uint32_t) { return true; }));
    emit("mesh/every-97th", cut_mesh(mesh, 400, [](uint32_t i, uint32_t) { return i % 97 < 3; }));
    emit("mesh/empty", cut_mesh(mesh, 0, [](uint32_t, uint32_t) { return true; }));
    Bytes whole(dat.begin() + ASSET_BLOCKS_TOTAL, dat.end());
    emit("mesh-whole/baked", whole);

    // Radio: three short tracks cut from the baked ones, a cut-off file, and trailing bytes.
    std::vector<Bytes> tracks;
    size_t at = 0;
    for (int i = 0; i < RADIO_TRACKS && at + 4 <= fm.size(); i++) {
        uint32_t length = get_u32(fm.data() + at);
        if (length < 1 || at + 4 + length > fm.size())
            break;
        tracks.emplace_back(fm.begin() + (long)at + 4, fm.begin() + (long)at + 4 + 300);
        at += 4 + length;
    }
    Bytes three, cut, extra;
    for (const Bytes& t : tracks) {
        put_u32(three, (uint32_t)t.size());
        three.insert(three.end(), t.begin(), t.end());
    }
    cut.assign(three.begin(), three.begin() + (long)three.size() / 2);
    extra = three;
    extra.insert(extra.end(), 40, 0x80);
    emit("radio/three", three);
    emit("radio/cut", cut);
    emit("radio/extra", extra);
    emit("radio/head", Bytes(fm.begin(), fm.begin() + 4 + 64));

    // Image windows: nothing changed; 256 changed bytes amid each block; each block's first
    // 4 MB (or all of it) black and transparent, and white and opaque.
    emit("images/none", Bytes());
    for (uint8_t b = 0; b < 8; b++) {
        Bytes copy = {b, 0x00, 0x00, 0x80, 0x00, 0x01};
        for (int i = 0; i < 256; i++)
            copy.push_back((uint8_t)(i * 37));
        emit("images/copy" + std::to_string(b), copy);
        for (uint8_t v : {0x00, 0xFF})
            emit("images/fill" + std::to_string(b) + (v ? "-white" : "-black"),
                 Bytes{(uint8_t)(b | 8), 0, 0, 0, 0xFF, 0xFF, v, v, v, v});
    }

    // Loaders: a byte of kinds, the radio part's length, the radio part, the asset part (a
    // mesh section after the real blocks for kinds 0 and 5).
    auto loader_input = [](uint8_t kinds, const Bytes& radio, const Bytes& asset) {
        Bytes in = {kinds, (uint8_t)radio.size(), (uint8_t)(radio.size() >> 8)};
        in.insert(in.end(), radio.begin(), radio.end());
        in.insert(in.end(), asset.begin(), asset.end());
        return in;
    };
    Bytes twelve = cut_mesh(mesh, 12, [](uint32_t, uint32_t) { return true; });
    Bytes empty_mesh = cut_mesh(mesh, 0, [](uint32_t, uint32_t) { return true; });
    emit("loaders/blocks-twelve-three", loader_input(0 | 0 << 3, three, twelve));
    emit("loaders/blocks-empty-no-radio", loader_input(0 | 1 << 3, Bytes(), empty_mesh));
    emit("loaders/part-only-cut", loader_input(1 | 0 << 3, cut, twelve));
    emit("loaders/missing-folder", loader_input(2 | 2 << 3, extra, Bytes()));
    emit("loaders/folder-pipe", loader_input(3 | 3 << 3, three, twelve));
    emit("loaders/pipe-link", loader_input(4 | 4 << 3, three, twelve));
    emit("loaders/link-dangling", loader_input(5 | 5 << 3, three, twelve));
    emit("loaders/dangling-file", loader_input(6 | 0 << 3, three, twelve));
    for (uint8_t k = 0; k < 3; k++)
        emit("loaders/at-limit" + std::to_string(k), loader_input(7, Bytes(), Bytes{k}));
    printf("seeds: %d files in %s\n", written, out.c_str());
    return 0;
}
