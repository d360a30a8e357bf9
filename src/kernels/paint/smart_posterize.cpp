#include "kernels/paint/smart_posterize.h"

#include "kernels/blur/fast_blur.h"
#include "kernels/regions/average_areas.h"

#include <algorithm>
#include <climits>

bool smart_posterize(const uint8_t* src, uint8_t* dst, int width, int height, int levels, int blur,
                     int contrast) {
    if (!src || !dst || width <= 0 || height <= 0 || width > INT_MAX / 4) return false;
    const int row_bytes = width * 4;
    const int step = std::max(1, levels);
    const int radius = std::max(0, blur - 1);
    if (!fast_blur_argb(src, dst, width, height, row_bytes, row_bytes, radius, radius)) return false;

    // Every byte maps through one table; the areas are told apart by their quantised colour alone.
    uint8_t quantised[256];
    for (int b = 0; b < 256; ++b) {
        // 64 bits: any gain a caller passes stays exact before the clamp.
        const int64_t v = ((int64_t(b) - 128) * contrast + 32768) >> 8;
        const int q = int(std::clamp<int64_t>(v, 0, 255));
        quantised[b] = uint8_t(q - q % step);
    }
    // Every area of one quantised colour takes the mean of the source colours under it.
    return average_areas(src, dst, width, height, 0, quantised);
}
