#include "platform/graphics/PixelMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

namespace graphics {

namespace {

constexpr size_t kPage = 4096;
constexpr size_t kHugePage = size_t(2) << 20;
// Below two huge pages the rounding would cost more than the faults it saves.
constexpr size_t kHugeFrom = 2 * kHugePage;

} // namespace

uint8_t* allocatePixels(size_t bytes) {
    auto* p = static_cast<uint8_t*>(std::malloc(bytes));
    // Advice only, over the whole pages inside the block: without huge pages the buffer is as
    // good, only slower to touch. Not aligned to them, so that the block costs no more than asked.
    if (p && bytes >= kHugeFrom) {
        const uintptr_t first = (reinterpret_cast<uintptr_t>(p) + kPage - 1) / kPage * kPage;
        const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) / kPage * kPage;
        if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
    return p;
}

uint8_t* allocateClearedPixels(size_t bytes) {
    if (bytes < kHugeFrom) return static_cast<uint8_t*>(std::calloc(bytes, 1));
    uint8_t* p = allocatePixels(bytes);
    if (p) std::memset(p, 0, bytes);
    return p;
}

} // namespace graphics
