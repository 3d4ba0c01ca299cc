// Run set-up: a fresh start at the top of the course or a retry from the marker.
#include "game/game.h"

bool marker_valid = false;

void reset_run(bool from_marker) { (void)from_marker; }

void start_course(int32_t index)
{
    (void)index;
    reset_run(false);
}

bool set_marker() { return false; }

void retry(int32_t from_marker) { reset_run(from_marker != 0); }
