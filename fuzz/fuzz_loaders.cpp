// Fuzzes the file loaders as the game runs them: each input becomes Quelvarin.fm and
// Quelvarin.dat in a folder of their own (or something else under those names: nothing, a
// folder, a pipe, a link), and load_assets reads them. The asset file is either the input
// part alone or the real image blocks with the input part as the mesh section, so the whole
// file reaches the mesh validator. What was loaded must be exactly what the files hold.
//
// An input: byte 0 the kinds (low three bits the asset file's, the next three the radio
// file's), bytes 1-2 the radio part's length (little-endian), the radio part, then the
// asset part.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/assets.h"
#include "baked_files.h"

enum AssetKind {
    ASSET_WITH_BLOCKS, // the real blocks, then the asset part
    ASSET_PART_ONLY,   // the asset part as the whole file
    ASSET_MISSING,
    ASSET_FOLDER,
    ASSET_PIPE,
    ASSET_LINK,          // a link to the first kind's file
    ASSET_DANGLING_LINK,
    ASSET_AT_LIMIT, // a hole of one byte short of, at, or one past the longest file
};

enum RadioKind { RADIO_FILE, RADIO_MISSING, RADIO_FOLDER, RADIO_PIPE, RADIO_LINK, RADIO_DANGLING_LINK };

static std::string folder;
static int fuzzer_folder = -1;

static void leave_folder()
{
    if (fchdir(fuzzer_folder) != 0)
        abort();
}
static const char* const BLOCKS = "blocks"; // the real blocks, and the mesh part after them
static const char* const RADIO_PART = "radio";

static uint32_t get_u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

static bool write_whole(const char* name, const uint8_t* data, size_t size)
{
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = size == 0 || write(fd, data, size) == (ssize_t)size;
    return close(fd) == 0 && ok;
}

static void fail(const char* what)
{
    perror(what);
    abort();
}

// Clears whatever an earlier input left under the name.
static void clear_name(const char* name)
{
    if (unlink(name) != 0 && rmdir(name) != 0 && errno != ENOENT)
        fail(name);
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::vector<uint8_t> baked = read_baked_file("Quelvarin.dat");
    if (baked.size() < ASSET_BLOCKS_TOTAL) {
        fprintf(stderr, "fuzz_loaders: no Quelvarin.dat in %s\n", QUELV_ASSET_DIR);
        exit(1);
    }
    char name[] = "/tmp/fuzz_loaders.XXXXXX";
    if (!mkdtemp(name))
        fail("fuzz_loaders: folder");
    folder = name;
    // the fuzzer's own files stay where it was started; only each load runs in the folder
    fuzzer_folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fuzzer_folder < 0 || chdir(name) != 0)
        fail("fuzz_loaders: folder");
    if (!write_whole(BLOCKS, baked.data(), ASSET_BLOCKS_TOTAL))
        fail("fuzz_loaders: blocks");
    leave_folder();
    atexit([] {
        for (const char* n : {"Quelvarin.dat", "Quelvarin.fm", BLOCKS, RADIO_PART})
            if (unlinkat(AT_FDCWD, (folder + "/" + n).c_str(), 0) != 0)
                rmdir((folder + "/" + n).c_str());
        rmdir(folder.c_str());
    });
    return 0;
}

static void place_asset_file(int kind, const uint8_t* part, size_t size)
{
    const char* name = "Quelvarin.dat";
    switch (kind) {
    case ASSET_WITH_BLOCKS:
    case ASSET_LINK: {
        int fd = open(BLOCKS, O_WRONLY | O_CLOEXEC);
        if (fd < 0 || ftruncate(fd, ASSET_BLOCKS_TOTAL) != 0 ||
            (size && pwrite(fd, part, size, ASSET_BLOCKS_TOTAL) != (ssize_t)size) || close(fd) != 0)
            fail("fuzz_loaders: mesh part");
        if (kind == ASSET_LINK ? symlink(BLOCKS, name) != 0 : link(BLOCKS, name) != 0)
            fail("fuzz_loaders: asset file");
        break;
    }
    case ASSET_PART_ONLY:
        if (!write_whole(name, part, size))
            fail("fuzz_loaders: asset file");
        break;
    case ASSET_MISSING: break;
    case ASSET_FOLDER:
        if (mkdir(name, 0755) != 0)
            fail("fuzz_loaders: asset folder");
        break;
    case ASSET_PIPE:
        if (mkfifo(name, 0644) != 0)
            fail("fuzz_loaders: asset pipe");
        break;
    case ASSET_DANGLING_LINK:
        if (symlink("nowhere", name) != 0)
            fail("fuzz_loaders: asset link");
        break;
    default: {
        off_t length = (off_t)MAX_ASSET_FILE - 1 + (size ? part[0] % 3 : 0);
        int fd = open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 || ftruncate(fd, length) != 0 || close(fd) != 0)
            fail("fuzz_loaders: long asset file");
        break;
    }
    }
}

static void place_radio_file(int kind, const uint8_t* part, size_t size)
{
    const char* name = "Quelvarin.fm";
    switch (kind) {
    case RADIO_MISSING: break;
    case RADIO_FOLDER:
        if (mkdir(name, 0755) != 0)
            fail("fuzz_loaders: radio folder");
        break;
    case RADIO_PIPE:
        if (mkfifo(name, 0644) != 0)
            fail("fuzz_loaders: radio pipe");
        break;
    case RADIO_LINK:
        if (!write_whole(RADIO_PART, part, size) || symlink(RADIO_PART, name) != 0)
            fail("fuzz_loaders: radio link");
        break;
    case RADIO_DANGLING_LINK:
        if (symlink("nowhere", name) != 0)
            fail("fuzz_loaders: radio link");
        break;
    default:
        if (!write_whole(name, part, size))
            fail("fuzz_loaders: radio file");
        break;
    }
}

// The tracks the radio part holds by its rules, checked against what was loaded.
static void check_radio(bool readable, const uint8_t* part, size_t size)
{
    size_t at = 0;
    int i = 0;
    for (; readable && i < RADIO_TRACKS && at + 4 <= size; i++) {
        uint32_t length = get_u32(part + at);
        if (length < 1 || length > MAX_RADIO_TRACK || length > size - at - 4)
            break;
        if (radio_length[i] != length || memcmp(radio_data[i], part + at + 4, length) != 0)
            abort();
        at += 4 + length;
    }
    for (; i < RADIO_TRACKS; i++)
        if (radio_length[i] != 0)
            abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    int asset_kind = data[0] & 7, radio_kind = data[0] >> 3 & 7;
    size_t radio_size = data[1] | data[2] << 8;
    radio_size = radio_size < size - 3 ? radio_size : size - 3;
    const uint8_t* radio = data + 3;
    const uint8_t* part = radio + radio_size;
    size_t part_size = size - 3 - radio_size;

    if (chdir(folder.c_str()) != 0)
        fail("fuzz_loaders: folder");
    for (const char* n : {"Quelvarin.dat", "Quelvarin.fm", RADIO_PART})
        clear_name(n);
    place_asset_file(asset_kind, part, part_size);
    place_radio_file(radio_kind, radio, radio_size);

    uint32_t generation = mesh_generation;
    bool loaded = load_assets();
    leave_folder();
    bool with_blocks = asset_kind == ASSET_WITH_BLOCKS || asset_kind == ASSET_LINK;
    // only a file with the real blocks can pass, and then it holds its mesh part as it stands
    if (loaded && !with_blocks)
        abort();
    if (loaded && (part_size > MESH_AREA_SIZE || memcmp(asset_block(4), part, part_size) != 0))
        abort();
    if (!loaded && mesh_generation != generation)
        abort();
    bool radio_readable = radio_kind == RADIO_FILE || radio_kind == RADIO_LINK || radio_kind > RADIO_DANGLING_LINK;
    check_radio(radio_readable, radio, radio_size);

    for (int i = 0; i < RADIO_TRACKS; i++) {
        free(radio_data[i]);
        radio_data[i] = nullptr;
        radio_length[i] = 0;
    }
    return 0;
}
