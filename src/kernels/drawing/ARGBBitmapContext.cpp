/*
 * Creates 4-byte-per-pixel bitmap contexts over freshly allocated buffers, zero-filled or not. All
 * three public factories go through createContext, which checks sizes, allocates, and frees the
 * buffer again if the context cannot be made.
 */
#include "kernels/drawing/ARGBBitmapContext.h"

#include "platform/graphics/PixelMemory.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

std::unique_ptr<graphics::BitmapContext> createContext(size_t width, size_t height, uint8_t alpha_skip,
                                                       bool cleared) {
    // The colour space is a fixed tag here (device RGB is sRGB), so making it cannot fail.
    const uint32_t info = uint32_t(alpha_skip) * 4 + 2;
    // Guards width·4 and width·4·height against size_t overflow. A size that does not fit leaves
    // data null and is reported as a memory failure.
    const bool fits = width <= std::numeric_limits<size_t>::max() / 4 &&
                      (height == 0 || width * 4 <= std::numeric_limits<size_t>::max() / height);
    const size_t rowBytes = fits ? width * 4 : 0;
    // At least one byte, so a zero side reaches context creation and is reported there.
    const size_t bytes = fits ? rowBytes * height : 0;
    const size_t size = bytes > 0 ? bytes : 1;
    void* data = !fits     ? nullptr
                 : cleared ? graphics::allocateClearedPixels(size)
                           : graphics::allocatePixels(size);
    if (!data) {
        std::fputs("Memory not allocated!", stderr);
        return nullptr;
    }
    std::unique_ptr<graphics::BitmapContext> ctx;
    // Context sides are int, so larger sides fail here and the buffer is freed.
    if (width <= size_t(INT_MAX) && height <= size_t(INT_MAX))
        ctx = graphics::BitmapContext::create(static_cast<uint8_t*>(data), int(width), int(height), 8,
                                              rowBytes, info);
    if (!ctx) {
        std::free(data);
        std::fputs("Context not created!", stderr);
        return nullptr;
    }
    return ctx;
}

} // namespace

std::unique_ptr<graphics::BitmapContext> CreateARGBBitmapContextAlphaSkip(size_t width, size_t height,
                                                                          uint8_t alpha_skip) {
    return createContext(width, height, alpha_skip, true);
}

std::unique_ptr<graphics::BitmapContext> CreateARGBBitmapContext(size_t width, size_t height) {
    return createContext(width, height, 1, true);
}

std::unique_ptr<graphics::BitmapContext> CreateUnclearedARGBBitmapContext(size_t width, size_t height) {
    return createContext(width, height, 1, false);
}
