#pragma once
// Paints every 4-connected area of equal 32-bit pixels (memory byte order, alpha byte included)
// of a picture with the mean of another picture's colours under it: the result of seeding
// flood_fill_average at every pixel in scan order, found by labelling bands of rows on several
// threads and joining the labels that meet across the bands' seams.
#include <cstdint>

// src and dst: separate width x height buffers of 4-byte pixels, rows of exactly 4 x width bytes.
// Every dst pixel becomes alpha 2 with bytes 1, 2, 3 the truncated means of the src bytes 1, 2, 3
// under its area. band_rows: rows each band labels on its own; 0 chooses bands by the threads a
// pass may use (the result is the same for any band height). colour_map, when given, 256 bytes:
// the areas are those of the pixels (0, map[byte 1], map[byte 2], map[byte 3]) instead of dst's own.
// False, dst incomplete, for no picture, for more than 2^32 - 1 pixels, when memory for the areas
// runs out or when the work was cancelled.
[[nodiscard]] bool average_areas(const uint8_t* src, uint8_t* dst, int width, int height, int band_rows = 0,
                                 const uint8_t* colour_map = nullptr);
