// Trick labels built from rider records: the named examples, rounding of the spin,
// rodeo against cork, the grab change, switch and the snow-side rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rider/rider.h"
#include "game_test_support.h"
#include "rider/tricks.h"

namespace {

// Checks that compose_label turns a RiderState into the right words. Each LabelCase row starts
// from on_snow(), changes a few fields and gives the expected text; Composes puts that record into
// the global rider, because compose_label takes no arguments, and restores the saved rider
// afterwards. Two plain tests follow: one builds a label of many parts and holds it against
// LABEL_CAPACITY, the other gives the name lookups values they know and values they do not. PI
// serves the rows that set a spin angle in radians.
constexpr float PI = 3.14159265f;

// The setup lambdas capture nothing, so they convert to plain function pointers and the table can
// stay a constant array.
struct LabelCase {
    const char* name;
    void (*setup)(RiderState& r);
    const char* expected;
};

// A rider on snow after the last award; rail_index -1 as a reset leaves it.
RiderState on_snow()
{
    RiderState r;
    memset(&r, 0, sizeof(r));
    // 0 is a real rail index, as the boardslide row shows, so a record left all zero would be
    // labelled as riding that rail.
    r.rail_index = -1;
    return r;
}

const LabelCase LABEL_CASES[] = {
    {"short straight air", [](RiderState& r) { r.label_kind = TRICK_SHORT_AIR; }, "OLLIE"},
    {"long straight air", [](RiderState& r) { r.label_kind = TRICK_AIR; }, "STRAIGHT AIR"},
    {"switch bs 540 melon",
     [](RiderState& r) {
         r.label_kind = TRICK_SPIN;
         // Counted in half-turns of 180 degrees: 3 gives 540. A positive count reads BS while
         // takeoff_right_lead is 0; a negative count, or the right foot leading, turns it into FS.
         r.label_halfturns = 3;
         r.takeoff_switch = 1;
         r.takeoff_right_lead = 0;
         r.label_grab = GRAB_MELON;
     },
     "SWITCH BS 540 + MELON"},
    {"fs 360 nollie method to indy",
     [](RiderState& r) {
         r.label_kind = TRICK_SPIN;
         r.label_halfturns = 2;
         r.takeoff_right_lead = 1;
         r.butter_pop = 0.5f;
         // The sign of pop_butter picks the word once butter_pop is set: 0.3 reads NOLLIE here,
         // -0.2 reads TAIL POP further down.
         r.pop_butter = 0.3f;
         r.earlier_grab = GRAB_METHOD;
         r.label_grab = GRAB_INDY;
     },
     "FS 360 + NOLLIE + METHOD TO INDY"},
    {"backflip shifty",
     [](RiderState& r) {
         r.label_kind = TRICK_AIR;
         r.label_flip = 1;
         r.flip_dir = 1;
         r.shifty_count = 1;
     },
     "BACKFLIP + SHIFTY"},
    {"cork with a flip",
     [](RiderState& r) {
         r.label_kind = TRICK_AIR;
         // label_flips gives the CORK word and label_flip the BACKFLIP part. They are separate
         // fields, so one label can hold both.
         r.label_flips = 1;
         r.label_flip = 1;
         r.flip_dir = 1;
     },
     "CORK + BACKFLIP"},
    {"frontflip tail pop double shifty",
     [](RiderState& r) {
         r.label_kind = TRICK_AIR;
         r.butter_pop = 0.3f;
         r.pop_butter = -0.2f;
         r.label_flip = 1;
         r.flip_dir = -1;
         r.shifty_count = 2;
     },
     "TAIL POP + FRONTFLIP + DOUBLE SHIFTY"},
    {"right foot leading turns the same spin frontside",
     [](RiderState& r) {
         r.label_kind = TRICK_SPIN;
         r.label_halfturns = 6;
         r.label_flips = 2;
         r.takeoff_switch = 1;
         r.takeoff_right_lead = 1;
         r.label_grab = GRAB_MELON;
     },
     "SWITCH FS DOUBLE CORK 1080 + MELON"},
    {"rodeo needs the bias",
     [](RiderState& r) {
         r.label_kind = TRICK_SPIN;
         r.label_halfturns = -5;
         r.label_flips = 2;
         // 0.66 is just past the limit, while 0.65 in the next row still reads as a cork, so the
         // limit itself belongs to the cork side.
         r.rodeo_bias = 0.66f;
     },
     "FS DOUBLE RODEO 900"},
    {"the same rotation below the bias is a cork",
     [](RiderState& r) {
         r.label_kind = TRICK_SPIN;
         r.label_halfturns = -5;
         r.label_flips = 2;
         r.rodeo_bias = 0.65f;
     },
     "FS DOUBLE CORK 900"},
    {"four flips read triple",
     [](RiderState& r) {
         r.label_kind = TRICK_SPIN;
         r.label_halfturns = 9;
         // The count word stops at TRIPLE: 4 flips read the same as 3.
         r.label_flips = 4;
     },
     "BS TRIPLE CORK 1620"},
    {"landing switch adds nothing",
     [](RiderState& r) {
         r.label_kind = TRICK_SPIN;
         r.label_halfturns = 1;
         r.facing = 1;
     },
     "BS 180"},
    {"wipeout beats the last award",
     [](RiderState& r) {
         r.label_kind = TRICK_SPIN;
         r.label_halfturns = 4;
         r.wipeout_timer = 0.5f;
     },
     "WIPEOUT"},
    {"rail award", [](RiderState& r) { r.label_kind = TRICK_RAIL; r.label_rail_trick = RAIL_TAIL_PRESS; }, "TAIL PRESS"},
    {"on a rail names the rail trick",
     [](RiderState& r) {
         r.rail_index = 0;
         r.rail_trick = RAIL_BOARDSLIDE;
     },
     "BOARDSLIDE"},
    {"unknown rail trick is a 50-50", [](RiderState& r) { r.rail_index = 2; r.rail_trick = 9; }, "50-50"},
    {"butter 180 from the ground",
     [](RiderState& r) {
         r.label_kind = TRICK_BUTTER;
         r.butter_side = 1;
     },
     "NOSE BUTTER 180"},
    {"butter 180 from a landing",
     [](RiderState& r) {
         r.label_kind = TRICK_BUTTER;
         r.butter_side = -1;
         r.butter_from_air = 1;
     },
     "INTO TAIL BUTTER 180"},
    {"butter 180 then wiped out",
     [](RiderState& r) {
         r.label_kind = TRICK_BUTTER;
         r.butter_from_air = 1;
         r.wipeout_timer = 1.0f;
     },
     "WIPEOUT"},
    {"butter running after another award",
     [](RiderState& r) {
         r.label_kind = TRICK_SPIN;
         r.label_halfturns = 2;
         // A nonzero butter_dir means the butter is still running. It takes the label over from
         // the stored 360 and carries no 180 yet.
         r.butter_dir = 1;
         r.butter_side = -1;
     },
     "TAIL BUTTER"},
    {"air: spin rounded from the angle",
     [](RiderState& r) {
         r.air_time = 0.4f;
         // 2.6 half-turns round to 3, hence 540; cutting off the fraction would give 360.
         r.spin_angle = 2.6f * PI;
     },
     "BS 540"},
    {"air: a weak grab is not named",
     [](RiderState& r) {
         r.air_time = 0.4f;
         r.grab_id = GRAB_INDY;
         r.grab = 0.19f;
     },
     "AIR"},
    {"air: a grab change shows once the later grab is firm",
     [](RiderState& r) {
         r.air_time = 0.9f;
         r.grab_id = GRAB_INDY;
         r.grab = 0.8f;
         r.earlier_grab = GRAB_NOSE;
         // A hold of 0.12 s is enough to show the change; with 0.11 s in the next row only INDY
         // appears.
         r.grab_hold = 0.12f;
     },
     "NOSE GRAB TO INDY"},
    {"air: a fresh grab hides the earlier one",
     [](RiderState& r) {
         r.air_time = 0.9f;
         r.grab_id = GRAB_INDY;
         r.grab = 0.8f;
         r.earlier_grab = GRAB_NOSE;
         r.grab_hold = 0.11f;
     },
     "INDY"},
    {"air: pressed nose", [](RiderState& r) { r.air_time = 0.3f; r.air_press = 0.37f; r.spin_angle = PI; }, "SET NOSE"},
    {"air: shifty by the board angle",
     [](RiderState& r) {
         r.air_time = 0.3f;
         r.shifty = -0.39f;
         r.label_kind = TRICK_SPIN; // the last award does not leak into the air
         r.label_halfturns = 4;
     },
     "SHIFTY"},
};

class LabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelTest, Composes)
{
    const LabelCase& c = GetParam();
    RiderState saved = rider;
    rider = on_snow();
    c.setup(rider);
    // The text is copied into a std::string before rider is restored, so the check no longer
    // depends on the returned pointer or the test's record.
    std::string label = compose_label();
    rider = saved;
    EXPECT_EQ(label, c.expected) << c.name;
}

// GoogleTest accepts only letters, digits and underscores in parameter names and wants them
// unique. The row names hold spaces and punctuation, so they pass through case_name and must still
// differ afterwards.
INSTANTIATE_TEST_SUITE_P(Examples, LabelTest, ::testing::ValuesIn(LABEL_CASES),
                         [](const auto& info) { return case_name(info.param.name); });

// Fills the spin, pop, flip, shifty and grab parts together. pop_butter and flip_dir stay 0 from
// on_snow(), which reads as TAIL POP and BACKFLIP, so those two words also pin the choice made at
// zero.
TEST(LabelTest, LongestLabelFitsItsBuffer)
{
    RiderState saved = rider;
    rider = on_snow();
    rider.label_kind = TRICK_SPIN;
    rider.label_halfturns = -9;
    rider.label_flips = 3;
    rider.rodeo_bias = 1.0f;
    rider.takeoff_switch = 1;
    rider.butter_pop = 1.0f;
    rider.label_flip = 1;
    rider.shifty_count = 2;
    rider.earlier_grab = GRAB_ROCKET_AIR;
    rider.label_grab = GRAB_NOSE_POKE;
    std::string label = compose_label();
    rider = saved;
    EXPECT_EQ(label, "SWITCH FS TRIPLE RODEO 1620 + TAIL POP + BACKFLIP + DOUBLE SHIFTY + ROCKET AIR TO NOSE POKE");
    // size() leaves out the terminating null, so the strict comparison keeps one byte free for it.
    EXPECT_LT(label.size(), (size_t)LABEL_CAPACITY);
}

// EXPECT_STREQ tells a null pointer from an empty string, so the grab, zone and edge lookups must
// return "" for an unknown value. The rail lookup differs: it falls back to 50-50, which keeps a
// rail label from being blank.
TEST(NameTables, UnknownValuesHaveNoName)
{
    EXPECT_STREQ(grab_name(GRAB_WEDDLE), "WEDDLE");
    EXPECT_STREQ(grab_name(GRAB_ROCKET_AIR), "ROCKET AIR");
    EXPECT_STREQ(grab_name(6), "");
    EXPECT_STREQ(grab_name(0), "");
    EXPECT_STREQ(zone_name(ZONE_DEEP), "DEEP");
    EXPECT_STREQ(zone_name(-1), "");
    EXPECT_STREQ(edge_call_name(EDGE_CALL_OPPOSITE), "OPPOSITE EDGE");
    EXPECT_STREQ(edge_call_name(4), "");
    EXPECT_STREQ(rail_trick_name(-3), "50-50");
}

} // namespace
