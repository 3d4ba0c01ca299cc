// The sky pass: the backdrop of the course, hazed once per row and lighting, above the terrain.
#include "render/render.h"

uint32_t sky_rows[SKY_MAX_WIDTH * SKY_MAX_ROWS];
uint8_t sky_row_done[SKY_MAX_ROWS];
int32_t sky_key = -1;
int32_t sky_column[MAX_RENDER_WIDTH];

void draw_sky() {}
