// The radio file: the three tracks composed in this folder, rendered in parallel, mastered to
// unsigned 8-bit and written one after the other, each behind its 32-bit little-endian length.
#include <functional>
#include <thread>

#include "bake.h"
#include "music.h"

static void put_u32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back((uint8_t)(v >> (8 * i)));
}

struct RadioTrack {
    void (*compose)(music::Bus&);
    float loudness; // RMS as played; the closer sits a little lower than the punk
};
static constexpr RadioTrack RADIO_TRACKS_BAKED[3] = {
    {music::compose_cut_the_rope, 0.2f},    // CUT THE ROPE
    {music::compose_tracking_error, 0.19f}, // TRACKING ERROR
    {music::compose_long_way_home, 0.17f},  // LONG WAY HOME
};

static void render_track(int index, std::vector<uint8_t>& bytes)
{
    music::Bus mix;
    RADIO_TRACKS_BAKED[index].compose(mix);
    music::master_track(mix, RADIO_TRACKS_BAKED[index].loudness, bytes, 0x5EED0000u + (uint32_t)index);
}

void bake_radio(std::vector<uint8_t>& out)
{
    std::vector<uint8_t> tracks[3];
    std::thread workers[3];
    // each track owns its buffers and seeds, so running them side by side changes no byte
    for (int i = 0; i < 3; i++)
        workers[i] = std::thread(render_track, i, std::ref(tracks[i]));
    for (std::thread& t : workers)
        t.join();
    out.clear();
    for (const std::vector<uint8_t>& t : tracks) {
        put_u32(out, (uint32_t)t.size());
        out.insert(out.end(), t.begin(), t.end());
    }
}
