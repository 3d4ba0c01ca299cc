// Trick name tables and the composed trick label.
#include "rider/tricks.h"

const char* compose_label() { return ""; }
const char* grab_name(int32_t grab) { (void)grab; return ""; }
const char* rail_trick_name(int32_t trick) { (void)trick; return "50-50"; }
const char* zone_name(int32_t zone) { (void)zone; return ""; }
const char* edge_call_name(int32_t call) { (void)call; return ""; }
