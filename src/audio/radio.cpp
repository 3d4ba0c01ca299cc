// The radio: plays the tracks of the radio file in turn, each from its start.
#include "audio/audio.h"

#include "app/assets.h"
#include "game/game.h"

int32_t radio_last_track = -1;
uint32_t radio_pos = 0;

float radio_sample()
{
    if (!sound_on || !music_on || radio_length[radio_track] == 0)
        return 0.0f;
    if (radio_track != radio_last_track) {
        radio_last_track = radio_track;
        radio_pos = 0;
    }
    uint8_t byte = radio_data[radio_track][radio_pos];
    radio_pos++;
    if (radio_pos >= radio_length[radio_track]) {
        radio_pos = 0;
        radio_track = (radio_track + 1) % 3;
    }
    float v = (float)((int)byte - 128) * 0.007874016f; // 1/127
    // the signed square makes quiet passages quieter
    return (v < 0.0f ? -v : v) * v * (game_state == STATE_RIDING ? 0.63f : 0.44f);
}
