// Stance: the goofy setting, `facing` and the stance sign agree from a fresh start through
// a trick and a switch landing.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "game/game.h"
#include "rider/tricks.h"
#include "rider_world.h"

TEST(RiderStance, GoofyStartRidesItsNaturalStance)
{
    struct Case {
        bool goofy;
        float stance;
    } cases[] = {{false, 1.0f}, {true, -1.0f}};
    for (const Case& c : cases) {
        goofy = c.goofy;
        plane_world(0.2f);
        reset_run(false);
        EXPECT_EQ(c.stance, rider.stance_target);
        EXPECT_EQ(c.stance, rider.stance_blend);
        // A 180 off a pop: taken from the natural stance, it lands switch.
        take_off(7.0f, false);
        for (int i = 0; i < 400 && rider.air_time != 0.0f; i++)
            physics_step(std::fabs(rider.spin_angle) < 2.3f ? InputMask(BIT_RIGHT) : InputMask(0), SIM_DT);
        ASSERT_EQ(EVENT_LANDING, sim_event);
        EXPECT_EQ(0, rider.takeoff_switch);
        EXPECT_EQ(nullptr, std::strstr(compose_label(), "SWITCH")) << compose_label();
        EXPECT_EQ(1, std::abs(rider.label_halfturns));
        EXPECT_EQ(1, rider.facing);
        // The body turns round to the new stance.
        steps(0, 240);
        EXPECT_NEAR(-c.stance, rider.stance_blend, 0.05f);
    }
    goofy = false;
}
