// Fuzzes the radio file reader over an in-memory stream.
#include <cstdio>
#include <cstdlib>

#include "app/assets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FILE* f = fmemopen((void*)data, size, "rb");
    if (!f)
        return 0;
    read_radio_tracks(f);
    fclose(f);
    for (int i = 0; i < RADIO_TRACKS; i++) {
        // every kept track must lie wholly inside the input
        if (radio_length[i] && radio_length[i] > size)
            abort();
        free(radio_data[i]);
        radio_data[i] = nullptr;
        radio_length[i] = 0;
    }
    return 0;
}
