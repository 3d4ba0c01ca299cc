// PNG files from raw pixels: signature, IHDR, one IDAT of stored deflate blocks, IEND.
#include "png.h"

#include <cstdio>
#include <vector>

// Builds a PNG in memory and writes it to disk in one call. Both public writers lay their pixels
// out as rows led by a filter byte, and write_raw wraps those in a header, an uncompressed zlib
// stream and an end marker. Each of these passes through chunk, which adds the length and
// checksum. The checksum table is shared and filled on first use.
static uint32_t crc_table[256];

static uint32_t crc(const uint8_t* p, size_t n, uint32_t c = 0xFFFFFFFFu)
{
    // Entry 0 of the finished table is 0 as well, so entry 1 is what tells a filled table from an
    // empty one.
    if (!crc_table[1])
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t v = i;
            for (int k = 0; k < 8; k++)
                v = v & 1 ? 0xEDB88320u ^ (v >> 1) : v >> 1;
            crc_table[i] = v;
        }
    for (size_t i = 0; i < n; i++)
        c = crc_table[(c ^ p[i]) & 255] ^ (c >> 8);
    return c;
}

static void put_be(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 3; i >= 0; i--)
        out.push_back((uint8_t)(v >> (8 * i)));
}

static void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    put_be(out, (uint32_t)data.size());
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The checksum covers the type and the data but not the length, hence start. crc leaves out
    // the final inversion, so it is done here.
    put_be(out, crc(&out[start], out.size() - start) ^ 0xFFFFFFFFu);
}

static bool write_raw(const std::string& path, const std::vector<uint8_t>& rows, int w, int h, int colour_type)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> head;
    put_be(head, (uint32_t)w);
    put_be(head, (uint32_t)h);
    head.insert(head.end(), {8, (uint8_t)colour_type, 0, 0, 0});
    chunk(png, "IHDR", head);

    // zlib stream of stored blocks of at most 65535 bytes
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t pos = 0;
    // 70000 bytes become a block of 65535 flagged 0 and one of 4465 flagged 1. Empty rows still
    // yield one final block, since the stream must end with one.
    do {
        size_t n = rows.size() - pos < 65535 ? rows.size() - pos : 65535;
        z.push_back(pos + n == rows.size() ? 1 : 0);
        z.push_back((uint8_t)n);
        z.push_back((uint8_t)(n >> 8));
        z.push_back((uint8_t)~n);
        z.push_back((uint8_t)(~n >> 8));
        z.insert(z.end(), rows.begin() + (long)pos, rows.begin() + (long)(pos + n));
        pos += n;
    } while (pos < rows.size());
    uint32_t a = 1, b = 0;
    for (uint8_t v : rows) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    put_be(z, b << 16 | a);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});

    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose comes first so that the file is closed even after a short write, and a failed flush
    // also counts as failure.
    return fclose(f) == 0 && ok;
}

bool write_png(const std::string& path, const uint8_t* rgba, int w, int h, bool keep_alpha)
{
    int channels = keep_alpha ? 4 : 3;
    std::vector<uint8_t> rows;
    rows.reserve((size_t)h * (1 + (size_t)w * channels));
    for (int y = 0; y < h; y++) {
        rows.push_back(0); // filter: none
        for (int x = 0; x < w; x++)
            rows.insert(rows.end(), rgba + 4 * ((size_t)y * w + x), rgba + 4 * ((size_t)y * w + x) + channels);
    }
    return write_raw(path, rows, w, h, keep_alpha ? 6 : 2);
}

bool write_png_grey(const std::string& path, const uint8_t* grey, int w, int h, int stride)
{
    std::vector<uint8_t> rows;
    for (int y = 0; y < h; y++) {
        rows.push_back(0);
        rows.insert(rows.end(), grey + (size_t)y * stride, grey + (size_t)y * stride + w);
    }
    return write_raw(path, rows, w, h, 0);
}
