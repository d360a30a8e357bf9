#pragma once
// Derive a sketch look through SketchRows<Look> to have the run loop write its rows a chunk of pixels
// at a time: Look::chunk(y, first, n, r, g, b) gives the colours of the visited pixels first ..
// first + n - 1 of row y (column first x step_x on), each what the look's process_pixel_x gives
// there. What pixels of a row share (the edge blur's sums, where a texture is read) is then found
// once a chunk or run instead of once a pixel. The bytes, progress and cancellation stay the base
// loop's, the cancel flag looked at after each chunk.
#include "engine/PostProcess.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

template <class Look> class SketchRows : public PostProcess {
  protected:
    bool process_row(const foundation::Thread& thread, int32_t y, int32_t /*pass*/, uint8_t* dst) override {
        Look& self = static_cast<Look&>(*this);
        const size_t bpp = size_t(g_bpp_dv);
        const uint8_t* alpha = gp_data + size_t(y) * size_t(g_width) * bpp;
        const int32_t visited = (g_width + step_x - 1) / step_x;
        float r[kRowChunk], g[kRowChunk], b[kRowChunk];
        const std::atomic<bool>& flag = thread.cancelledFlag();
        for (int32_t first = 0; first < visited; first += kRowChunk) {
            const int32_t n = std::min(kRowChunk, visited - first);
            self.chunk(y, first, n, r, g, b);
            store_pixels(r, g, b, n, alpha + size_t(first) * size_t(step_x) * bpp, size_t(step_x) * bpp, dst);
            dst += size_t(n) * bpp;
            if (cancel_seen(flag)) return false;
        }
        return true;
    }
};
