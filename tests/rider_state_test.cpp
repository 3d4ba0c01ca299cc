// The rider record: copies are byte copies and the value sets keep their numbers.
#include <cstring>

#include <gtest/gtest.h>

#include "rider/rider.h"

TEST(RiderState, WholeRecordCopyKeepsEveryByte)
{
    RiderState a{};
    a.pos_x = 1.5f;
    a.pose_cache[23] = -2.0f;
    a.land_squash = 0.25f;
    a.rail_index = -1;
    RiderState b;
    std::memcpy(&b, &a, sizeof a);
    EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a));
    EXPECT_EQ(-2.0f, b.pose_cache[23]);
}

TEST(RiderState, ValueSetsKeepTheirNumbers)
{
    EXPECT_EQ(-5, GRAB_ROCKET_AIR);
    EXPECT_EQ(GRAB_INDY + 2, GRAB_TUCK_KNEE);
    EXPECT_EQ(GRAB_MELON - 2, GRAB_METHOD);
    EXPECT_EQ(3, RAIL_TAIL_PRESS);
    EXPECT_EQ(4, ZONE_DEEP);
    EXPECT_EQ(3, EDGE_CALL_OPPOSITE);
    EXPECT_EQ(6, TRICK_BUTTER);
}
