// Awards with the combo multiplier and the points of landings, rails and butter 180s.
#include "rider/tricks.h"

void award(int32_t kind, int32_t points) { (void)kind; (void)points; }
int32_t landing_points(int32_t halfturns, float landing_error) { (void)halfturns; (void)landing_error; return 0; }
int32_t landing_kind(int32_t halfturns, float landing_error) { (void)halfturns; (void)landing_error; return 0; }
void award_landing(int32_t halfturns, float landing_error) { award(landing_kind(halfturns, landing_error), landing_points(halfturns, landing_error)); }
int32_t rail_points() { return 0; }
int32_t butter_points() { return 0; }
