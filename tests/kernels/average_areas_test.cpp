#include "kernels/regions/average_areas.h"
#include "kernels/regions/flood_fill.h"
#include "platform/graphics/ParallelRows.h"
#include "support/PixelWord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Areas of a picture drawn by a function of the position: the value names the area colour (alpha
// 0, as posterize leaves it); the source under it is pseudo-random, so two parts of one area
// almost never share a mean.
struct AreaPicture {
    std::string name;
    int width, height;
    std::function<int(int, int)> value;
};

std::vector<uint8_t> areas_of(const AreaPicture& p) {
    std::vector<uint8_t> px(size_t(p.width) * size_t(p.height) * 4);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const int v = p.value(x, y);
            const uint32_t word = pixel(0, uint8_t(v * 40), uint8_t(v * 90), uint8_t(v * 7));
            std::memcpy(&px[(size_t(y) * size_t(p.width) + size_t(x)) * 4], &word, 4);
        }
    return px;
}

std::vector<uint8_t> noise(int width, int height, uint32_t seed) {
    std::vector<uint8_t> px(size_t(width) * size_t(height) * 4);
    for (uint8_t& b : px) {
        seed = seed * 1664525u + 1013904223u;
        b = uint8_t(seed >> 24);
    }
    return px;
}

// The one-thread answer: one averaging fill seeded at every unclaimed pixel in scan order.
std::vector<uint8_t> filled_one_by_one(const std::vector<uint8_t>& src, std::vector<uint8_t> dst, int w,
                                       int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (dst[(size_t(y) * size_t(w) + size_t(x)) * 4] == 0)
                EXPECT_TRUE(flood_fill_average(src.data(), dst.data(), w, h, w * 4, w * 4, x, y));
    return dst;
}

// A square spiral corridor one pixel wide (value 1) winding inward, walls (0) one pixel thick.
std::function<int(int, int)> spiral(int n) {
    auto path = std::make_shared<std::vector<int>>(size_t(n) * size_t(n), 0);
    int x = 0, y = 0, dir = 0, len = n - 1;
    const int dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
    (*path)[0] = 1;
    for (int leg = 0; len > 0; ++leg) {
        for (int k = 0; k < len; ++k) {
            x += dx[dir];
            y += dy[dir];
            (*path)[size_t(y) * size_t(n) + size_t(x)] = 1;
        }
        dir = (dir + 1) % 4;
        if (leg >= 1 && leg % 2 == 1) len -= 2;
    }
    return [path, n](int px, int py) { return (*path)[size_t(py) * size_t(n) + size_t(px)]; };
}

TEST(AverageAreas, BandsGiveTheOneThreadAreas) {
    const AreaPicture pictures[] = {
        {"one colour", 37, 23, [](int, int) { return 0; }},
        {"spiral", 41, 41, spiral(41)},
        {"small spiral", 12, 12, spiral(12)},
        // Teeth that meet only at the bottom row: every band above sees them apart.
        {"comb", 30, 29, [](int x, int y) { return y == 28 || x % 3 == 0 ? 1 : 0; }},
        // A corridor that turns at the top and the bottom in turn, through every band.
        {"serpentine", 31, 25,
         [](int x, int y) {
             if (x % 2 == 0) return 1;
             return (x % 4 == 1 ? y == 0 : y == 24) ? 1 : 0;
         }},
        {"one-pixel columns", 17, 19, [](int x, int) { return x % 2; }},
        {"one-pixel rows", 19, 17, [](int, int y) { return y % 2; }},
        {"diagonal staircase", 26, 26, [](int x, int y) { return (x + y) / 2 % 2; }},
        {"checkerboard (corners do not join)", 13, 11, [](int x, int y) { return (x + y) % 2; }},
        {"blobs", 45, 33, [](int x, int y) { return (x * x + 3 * y * y + x * y) / 37 % 3; }},
        {"1x1", 1, 1, [](int, int) { return 0; }},
        {"1xN", 1, 29, [](int, int y) { return y / 5 % 2; }},
        {"Nx1", 29, 1, [](int x, int) { return x / 5 % 2; }},
        {"1xN one colour", 1, 31, [](int, int) { return 2; }},
    };
    // Rows per band, 0 for the threads' own bands; band heights that do not divide the pictures.
    const int band_rows[] = {0, 1, 2, 3, 5, 7, 64};
    const unsigned threads[] = {1, 3};
    // A colour map that joins the colours of values 0 and 1 and keeps 2 apart.
    uint8_t map[256];
    for (int b = 0; b < 256; ++b)
        map[b] = b < 100 ? 0 : 200;
    for (const AreaPicture& p : pictures)
        for (const bool mapped : {false, true}) {
            const std::vector<uint8_t> src = noise(p.width, p.height, uint32_t(p.width * 131 + p.height));
            const std::vector<uint8_t> areas = areas_of(p);
            std::vector<uint8_t> seen = areas;
            for (size_t i = 0; mapped && i < seen.size(); ++i)
                seen[i] = i % 4 ? map[seen[i]] : 0;
            const std::vector<uint8_t> expected = filled_one_by_one(src, seen, p.width, p.height);
            for (const unsigned t : threads)
                for (const int rows : band_rows) {
                    graphics::setParallelThreads(t);
                    std::vector<uint8_t> dst = areas;
                    EXPECT_TRUE(average_areas(src.data(), dst.data(), p.width, p.height, rows,
                                              mapped ? map : nullptr));
                    graphics::setParallelThreads(0);
                    EXPECT_EQ(dst, expected) << p.name << (mapped ? " mapped, " : ", ") << t
                                             << " threads, bands of " << rows << " rows";
                }
        }
}

TEST(AverageAreas, NoPictureIsRefused) {
    std::vector<uint8_t> px(16);
    EXPECT_FALSE(average_areas(nullptr, px.data(), 2, 2));
    EXPECT_FALSE(average_areas(px.data(), nullptr, 2, 2));
    EXPECT_FALSE(average_areas(px.data(), px.data(), 0, 2));
    EXPECT_FALSE(average_areas(px.data(), px.data(), 2, 0));
}

} // namespace
