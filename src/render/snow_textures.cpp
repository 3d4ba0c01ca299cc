// The snow detail textures: grain, the mountains' base texture and the park's groomed snow.
#include "render/render.h"

int8_t snow_grain[1024 * 1024];
int8_t snow_texture[1024 * 1024];
int8_t groomed_texture[1024 * 2048];
int8_t groomed_mip1[512 * 512];
int8_t groomed_mip2[128 * 256];
bool snow_textures_ready = false;

void build_snow_textures() { snow_textures_ready = true; }
