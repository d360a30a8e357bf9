/*
 * Checks the pixel allocators: buffers from one byte to just over 64 MiB come back writable at
 * both ends, allocateClearedPixels' buffers read all zero, and both kinds are released with
 * std::free. A second test finds a 32 MiB buffer's mapping in /proc/self/smaps and expects its
 * VmFlags to include hg, the kernel's mark for memory advised to use huge pages.
 */
#include "platform/graphics/PixelMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The VmFlags of the mapping that holds address a, from /proc/self/smaps; empty when not found.
std::string vmFlagsAt(const void* a) {
    // Each mapping header line sets inside for the field lines that follow it, so the first
    // VmFlags line after the header whose range holds the address is returned.
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<uintptr_t>(a);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first == "VmFlags:") {
            if (inside) return line;
            continue;
        }
        // A mapping's own line starts with its range, "begin-end" in hexadecimal.
        const size_t dash = first.find('-');
        // Field lines such as "Size:" end in a colon and carry no range, so they are skipped.
        if (first.empty() || first.back() == ':' || dash == std::string::npos) continue;
        const uintptr_t begin = std::stoull(first.substr(0, dash), nullptr, 16);
        const uintptr_t end = std::stoull(first.substr(dash + 1), nullptr, 16);
        inside = at >= begin && at < end;
    }
    return {};
}

} // namespace

TEST(PixelMemory, BuffersOfEverySizeAreWholeAndFreedWithFree) {
    for (size_t bytes : {size_t(1), size_t(4096), size_t(4) << 20, (size_t(64) << 20) + 12}) {
        SCOPED_TRACE(bytes);
        uint8_t* p = graphics::allocatePixels(bytes);
        ASSERT_NE(p, nullptr);
        // The last byte is written before the first, so a one-byte buffer keeps the second write
        // and reads 1.
        p[bytes - 1] = 2;
        p[0] = 1;
        EXPECT_EQ(p[bytes - 1], bytes > 1 ? 2 : 1);
        std::free(p);

        uint8_t* cleared = graphics::allocateClearedPixels(bytes);
        ASSERT_NE(cleared, nullptr);
        size_t nonZero = 0;
        for (size_t i = 0; i < bytes; ++i)
            nonZero += cleared[i] != 0;
        EXPECT_EQ(nonZero, 0u);
        std::free(cleared);
    }
}

TEST(PixelMemory, LargeBuffersAskForHugePages) {
    if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "this kernel has no transparent huge pages";
    const size_t bytes = size_t(32) << 20;
    uint8_t* p = graphics::allocatePixels(bytes);
    ASSERT_NE(p, nullptr);
    const std::string flags = vmFlagsAt(p + bytes / 2);
    std::free(p);
    ASSERT_FALSE(flags.empty()) << "no mapping found in /proc/self/smaps";
    EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
}
