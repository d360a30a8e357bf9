#pragma once
// Stamps a solid colour through a brush mask into an ARGB destination (the oil paint filter's
// strokes). The brush's byte 1 is its coverage: 0 paints fully, 255 not at all. The destination's
// byte 0 is never written; pixels of the stamp outside the destination are skipped.
#include <cstdint>

// One stamped pixel: the colour bytes at d under brush coverage a, as draw_image stores them.
inline void draw_image_pixel(uint8_t* d, int a, const int colour[3]) {
    const int inverse = 255 - a;
    if (inverse < 11) return;
    for (int c = 0; c < 3; ++c)
        d[c] = uint8_t(inverse > 244 ? colour[c] : (d[c] * a + colour[c] * inverse) >> 8);
}

void draw_image(const uint8_t* brush, uint8_t* dest, int brush_width, int brush_height, int dest_width,
                int dest_height, int brush_row_bytes, int dest_row_bytes, int x, int y, int red, int green,
                int blue);
