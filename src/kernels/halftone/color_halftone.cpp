#include "kernels/halftone/color_halftone.h"

#include "kernels/halftone/ColorHalftoneScreen.h"
#include "platform/graphics/ParallelRows.h"

#include <atomic>

bool color_halftone(const uint8_t* src, uint8_t* dst, int width, int height, float size, float rim) {
    ColorHalftoneScreen screen;
    if (!src || !dst || !screen.lay_out(width, height, size, rim)) return false;
    // src stays as it is, so each band reads its dots' means from it as they print.
    std::atomic<bool> whole{true};
    graphics::parallelRows(height, size_t(width), [&](int first, int end) {
        if (!screen.print(dst + size_t(first) * size_t(width) * 4, first, end, src)) whole = false;
    });
    return whole;
}
