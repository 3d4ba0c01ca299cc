// TODO: temporary bodies so the header links; replaced by the real step files.
#include "rider/rider.h"

void physics_step(InputMask, float) {}
void take_off(float, bool) {}
float predict_flight(float) { return 0.0f; }
void track_setup(float, float) {}
void spin_takeoff_call(int) {}
float pop_reach() { return 8.5f; }
float foot_check() { return 0.0f; }
void land(const Rail*) {}
void wipe_out() {}
void rail_exit(InputMask, bool) {}
void butter_controls(InputMask, float, float) {}
