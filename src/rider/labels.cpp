// Trick name tables and the composed trick label, a pure function of the rider record
// so that a replay frame labels itself.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "rider/rider.h"
#include "rider/tricks.h"

// Turns trick ids into words and composes one line of text for the trick in progress or the last
// one landed. Rails, presses, butters and wipeouts return a fixed name early. Other tricks take
// their values from the live air fields or from the label_ fields kept for the ground, then both
// share the code that joins rotation, pop, flip, shifty and grab.
static constexpr float ROUND_HALF_TURN = 3.14159265f;
static constexpr float SET_PRESS = 0.36f;      // air press that reads as a set nose or tail
static constexpr float AIR_GRAB_SHOWN = 0.19f; // grab amount that names the grab in the air
static constexpr float RODEO_BIAS = 0.65f;
static constexpr float BUTTER_POP_NAMED = 0.23f;
static constexpr float AIR_SHIFTY_SHOWN = 0.38f;
static constexpr float EARLIER_GRAB_HOLD = 0.12f; // the later grab must be firm before " TO " shows

struct GrabName {
    int32_t id;
    const char* name;
};

// Ids run negative as well as positive, so grab_name() searches this table instead of indexing it.
static constexpr GrabName GRAB_NAMES[] = {
    {GRAB_INDY, "INDY"},             // 1
    {GRAB_TAIL, "TAIL GRAB"},        // 2
    {GRAB_TUCK_KNEE, "TUCK KNEE"},   // 3
    {GRAB_TAIL_POKE, "TAIL POKE"},   // 4
    {GRAB_WEDDLE, "WEDDLE"},         // 5
    {GRAB_MELON, "MELON"},           // -1
    {GRAB_NOSE, "NOSE GRAB"},        // -2
    {GRAB_METHOD, "METHOD"},         // -3
    {GRAB_NOSE_POKE, "NOSE POKE"},   // -4
    {GRAB_ROCKET_AIR, "ROCKET AIR"}, // -5
};
static_assert(sizeof(GRAB_NAMES) / sizeof(GRAB_NAMES[0]) == 10);

// Indexed directly by trick value, so the order must match the RAIL_ constants; the zone and edge
// call tables follow the same rule.
static constexpr const char* RAIL_TRICK_NAMES[4] = {
    "50-50",      // RAIL_FIFTY_FIFTY
    "BOARDSLIDE", // RAIL_BOARDSLIDE
    "NOSE PRESS", // RAIL_NOSE_PRESS
    "TAIL PRESS", // RAIL_TAIL_PRESS
};

static constexpr const char* ZONE_NAMES[5] = {
    "",             // ZONE_NONE
    "ON DECK",      // ZONE_ON_DECK
    "KNUCKLE",      // ZONE_KNUCKLE
    "LANDING FACE", // ZONE_LANDING_FACE
    "DEEP",         // ZONE_DEEP
};

static constexpr const char* EDGE_CALL_NAMES[4] = {
    "",              // EDGE_CALL_NONE
    "LIGHT EDGE",    // EDGE_CALL_LIGHT
    "OFF LINE",      // EDGE_CALL_OFF_LINE
    "OPPOSITE EDGE", // EDGE_CALL_OPPOSITE
};

// Rotation words by the count of off-axis rotations (capped at three), rodeo or cork.
static constexpr const char* RODEO_WORDS[4] = {"", "RODEO ", "DOUBLE RODEO ", "TRIPLE RODEO "};
static constexpr const char* CORK_WORDS[4] = {"", "CORK ", "DOUBLE CORK ", "TRIPLE CORK "};

// Shared by every composed label: the next composition overwrites the text, so a caller that keeps
// it must copy it.
static char label[LABEL_CAPACITY];

const char* grab_name(int32_t grab)
{
    for (const GrabName& g : GRAB_NAMES)
        if (g.id == grab)
            return g.name;
    return "";
}

// An out-of-range trick falls back to a real name, while the zone and edge call lookups fall back
// to empty text.
const char* rail_trick_name(int32_t trick) { return trick >= 0 && trick < 4 ? RAIL_TRICK_NAMES[trick] : "50-50"; }

const char* zone_name(int32_t zone) { return zone >= 0 && zone < 5 ? ZONE_NAMES[zone] : ""; }

const char* edge_call_name(int32_t call) { return call >= 0 && call < 4 ? EDGE_CALL_NAMES[call] : ""; }

// Appends a part, joined by " + " to what is already there.
static void add_part(size_t& len, const char* part)
{
    if (len > 0)
        len += (size_t)snprintf(label + len, sizeof(label) - len, " + ");
    // snprintf returns the length it wanted to write, so after a cut-off separator len may be past
    // the end, and sizeof(label) - len would wrap to a huge size.
    if (len < sizeof(label))
        len += (size_t)snprintf(label + len, sizeof(label) - len, "%s", part);
    // Pulls len back onto the terminator, so a later part still gets a valid position and is
    // simply cut off.
    if (len >= sizeof(label))
        len = sizeof(label) - 1;
}

static const char* butter_name(const RiderState& r, bool with_180)
{
    if (with_180)
        return r.butter_side > 0 ? "NOSE BUTTER 180" : "TAIL BUTTER 180";
    return r.butter_side > 0 ? "NOSE BUTTER" : "TAIL BUTTER";
}

const char* compose_label()
{
    const RiderState& r = rider;
    // Tested first, so being on a rail outranks the air, butter and wipeout names.
    if (r.rail_index >= 0)
        return rail_trick_name(r.rail_trick);
    // The exact comparison works because land() resets air_time to exactly zero.
    bool in_air = r.air_time != 0.0f;
    bool wiped = r.wipeout_timer > 0.0f;
    int32_t n, f, grab;
    bool flip;
    if (in_air) {
        if (fabsf(r.air_press) > SET_PRESS)
            return r.air_press > 0.0f ? "SET NOSE" : "SET TAIL";
        // Nearest half turn, as land() counts it: 5.0 rad / 3.14 = 1.59 gives 2, shown as 360.
        n = (int32_t)roundf(r.spin_angle / ROUND_HALF_TURN);
        f = r.flips;
        grab = fabsf(r.grab) > AIR_GRAB_SHOWN ? r.grab_id : 0;
        flip = r.air_flip != 0;
    } else {
        if (r.label_kind == TRICK_BUTTER) {
            if (r.butter_from_air && !wiped)
                return r.butter_side > 0 ? "INTO NOSE BUTTER 180" : "INTO TAIL BUTTER 180";
            // The name gains its 180 only after butter_dir is back to 0; until then this also
            // outranks a wipeout.
            if (r.butter_dir != 0)
                return butter_name(r, false);
            return wiped ? "WIPEOUT" : butter_name(r, true);
        }
        // A butter under way hides the label of an earlier trick of another kind.
        if (r.butter_dir != 0)
            return butter_name(r, false);
        if (wiped)
            return "WIPEOUT";
        if (r.label_kind == TRICK_RAIL)
            return rail_trick_name(r.label_rail_trick);
        // land() zeroes the spin, flips and grab of the air, so the ground label needs these kept
        // values.
        n = r.label_halfturns;
        f = r.label_flips;
        grab = r.label_grab;
        flip = r.label_flip != 0;
    }

    size_t len = 0;
    label[0] = 0;
    // Keeps the index inside the four-entry word tables: 5 flips still read as triple, and a
    // negative count gives no word.
    int32_t words = f < 0 ? 0 : (f > 3 ? 3 : f);
    if (n != 0) {
        const char* rotation = r.rodeo_bias > RODEO_BIAS ? RODEO_WORDS[words] : CORK_WORDS[words];
        int32_t degrees = (n < 0 ? -n : n) * 180;
        // The spin sign is read against the take-off lead. With n = -3, takeoff_right_lead 0,
        // takeoff_switch set, one flip and rodeo_bias 0.7 the text is "SWITCH FS RODEO 540".
        len = (size_t)snprintf(label, sizeof(label), "%s%s %s%d", r.takeoff_switch ? "SWITCH " : "",
                               (n > 0) == (r.takeoff_right_lead != 0) ? "FS" : "BS", rotation, degrees);
    } else if (f > 0) {
        add_part(len, "CORK");
    }
    if (r.butter_pop > BUTTER_POP_NAMED)
        add_part(len, r.pop_butter > 0.0f ? "NOLLIE" : "TAIL POP");
    if (flip)
        add_part(len, r.flip_dir < 0 ? "FRONTFLIP" : "BACKFLIP");
    // In the air the current amount decides; on the ground shifty has been zeroed by land(), so
    // the credited count does.
    if (in_air ? fabsf(r.shifty) > AIR_SHIFTY_SHOWN : r.shifty_count > 0)
        add_part(len, r.shifty_count == 2 ? "DOUBLE SHIFTY" : "SHIFTY");
    if (grab != 0) {
        // The hold time matters only in the air; once landed, two different grabs are enough to
        // show both.
        if (r.earlier_grab != 0 && r.earlier_grab != grab && (!in_air || r.grab_hold >= EARLIER_GRAB_HOLD)) {
            add_part(len, grab_name(r.earlier_grab));
            len += (size_t)snprintf(label + len, sizeof(label) - len, " TO %s", grab_name(grab));
        } else {
            add_part(len, grab_name(grab));
        }
    }
    if (len > 0)
        return label;
    // Nothing was added, so a plain air still gets a name.
    if (in_air)
        return "AIR";
    return r.label_kind != TRICK_SHORT_AIR ? "STRAIGHT AIR" : "OLLIE";
}
