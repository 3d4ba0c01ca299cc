// Score helpers: beats to samples, the one-line melody notation and the sixteen-step drum patterns.
#include <cmath>

#include "music.h"

namespace music {

int at_beat(const Clock& c, float beat)
{
    float q = beat * 4.0f;
    float step = floorf(q + 0.001f);
    if (c.swing != 0.0f && q - step < 0.002f && ((int)step & 1))
        beat += c.swing * 0.25f; // a late off-beat sixteenth is what makes it lilt
    if (c.slow_by > 0.0f && beat > c.slow_from) {
        float d = beat - c.slow_from;
        beat += 0.5f * c.slow_by * d * d; // the integral of a beat that lengthens steadily
    }
    return (int)(beat * (60.0f / c.bpm) * (float)MUSIC_RATE + 0.5f);
}

int beat_span(const Clock& c, float beats) { return (int)(beats * (60.0f / c.bpm) * (float)MUSIC_RATE); }

// Reads "F#4" or "Bb3" at text; returns the note number or -1, and moves text past it.
static float parse_pitch(const char*& text)
{
    static constexpr int LETTER[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    char c = *text;
    if (c < 'A' || c > 'G')
        return -1.0f;
    int pc = LETTER[c - 'A'];
    text++;
    if (*text == '#') {
        pc++;
        text++;
    } else if (*text == 'b') {
        pc--;
        text++;
    }
    int octave = 0;
    while (*text >= '0' && *text <= '9')
        octave = octave * 10 + (*text++ - '0');
    return (float)(12 * (octave + 1) + pc);
}

bool parse_line(const char* text, float& beat, std::vector<Note>& out)
{
    float chord[6];
    while (*text) {
        while (*text == ' ' || *text == '|')
            text++;
        if (!*text)
            break;
        int count = 0;
        bool rest = false;
        if (*text == '_') {
            rest = true;
            text++;
        } else {
            for (;;) {
                float n = parse_pitch(text);
                if (n < 0.0f)
                    return false; // a typo stops the line rather than playing noise
                if (count < 6)
                    chord[count++] = n;
                if (*text != '+')
                    break;
                text++;
            }
        }
        float sixteenths = 1.0f;
        if (*text == ':') {
            text++;
            sixteenths = 0.0f;
            while (*text >= '0' && *text <= '9')
                sixteenths = sixteenths * 10.0f + (float)(*text++ - '0');
        }
        float velocity = 0.8f;
        if (*text == '!') {
            velocity = 1.0f;
            text++;
        } else if (*text == '?') {
            velocity = 0.55f;
            text++;
        }
        float beats = sixteenths * 0.25f;
        if (!rest)
            for (int k = 0; k < count; k++)
                out.push_back({beat, beats, chord[k], velocity});
        beat += beats;
    }
    return true;
}

bool fill_line(const char* text, float from, float to, std::vector<Note>& out)
{
    size_t first = out.size();
    for (float beat = from; beat < to - 0.01f;) {
        float start = beat;
        if (!parse_line(text, beat, out))
            return false;
        if (beat <= start)
            break; // an empty line would never fill anything
    }
    size_t kept = first;
    for (size_t i = first; i < out.size(); i++)
        if (out[i].beat < to - 0.01f)
            out[kept++] = out[i];
    out.resize(kept);
    return true;
}

float step_velocity(const char* pattern, int step)
{
    switch (pattern[step & 15]) {
    case 'x': return 1.0f;
    case 'o': return 0.7f;
    case 'g': return 0.35f;
    default: return 0.0f;
    }
}

float chord_root(const char* name)
{
    char spelled[4] = {name[0], 0, 0, 0};
    int k = 1;
    if (name[0] && (name[1] == '#' || name[1] == 'b'))
        spelled[k++] = name[1];
    spelled[k] = '2';
    const char* q = spelled;
    float n = parse_pitch(q);
    return n < 0.0f ? 36.0f : n;
}

} // namespace music
