/*
 * Tests the watercolour filter. It joins connected pixels of close grey into regions, paints each
 * region with the truncated mean of its colours, and writes alpha 1. ArgbImage holds byte 0 as
 * alpha and bytes 1 to 3 as red, green and blue. run prefills the destination with 0xEE, so any
 * unwritten byte shows. Cases cover threshold zero, diagonal joining, a region size cap, and
 * rejected arguments.
 */
#include "kernels/paint/watercolor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Colour {
    uint8_t r, g, b;
};

struct ArgbImage {
    int w, h;
    std::vector<uint8_t> px;

    ArgbImage(int width, int height) : w(width), h(height), px(size_t(width) * height * 4, 0) {}
    void set(int x, int y, Colour c) {
        uint8_t* p = &px[(size_t(y) * w + x) * 4];
        p[1] = c.r;
        p[2] = c.g;
        p[3] = c.b;
    }
    Colour at(int x, int y) const {
        const uint8_t* p = &px[(size_t(y) * w + x) * 4];
        return {p[1], p[2], p[3]};
    }
    uint8_t alpha(int x, int y) const { return px[(size_t(y) * w + x) * 4]; }
};

bool operator==(Colour a, Colour b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}
std::ostream& operator<<(std::ostream& os, Colour c) {
    return os << '(' << int(c.r) << ',' << int(c.g) << ',' << int(c.b) << ')';
}

// Runs the filter on a fresh destination of the source's size and returns it for inspection.
ArgbImage run(const ArgbImage& src, int threshold) {
    ArgbImage dst(src.w, src.h);
    for (auto& b : dst.px)
        b = 0xEE;
    watercolor(src.px.data(), dst.px.data(), src.w, src.h, threshold);
    return dst;
}

TEST(Watercolor, ThresholdZeroKeepsTwoGreyCheckerboard) {
    ArgbImage src(9, 6);
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x)
            src.set(x, y, (x / 2 + y / 2) % 2 ? Colour{90, 60, 30} : Colour{200, 210, 220});
    const ArgbImage dst = run(src, 0);
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) {
            EXPECT_EQ(dst.at(x, y), src.at(x, y)) << x << "," << y;
            EXPECT_EQ(dst.alpha(x, y), 1) << x << "," << y;
        }
}

TEST(Watercolor, GroupsConnectedPixelsByGreyNotByColour) {
    ArgbImage src(5, 3); // black, with pixels of grey 10 in three colours
    src.set(0, 0, {30, 0, 0});
    src.set(1, 1, {0, 30, 0}); // diagonal neighbour: same region
    src.set(2, 1, {0, 0, 29}); // grey 9: within threshold 1 of the seed's 10
    src.set(4, 2, {30, 0, 0}); // cut off by black: a region of its own
    const ArgbImage dst = run(src, 1);
    // The channels summed over the three joined pixels, 30, 30 and 29, divided by three with
    // truncation give 10, 10 and 9.
    const Colour mean = {10, 10, 9}; // (30 / 3, 30 / 3, 29 / 3)
    EXPECT_EQ(dst.at(0, 0), mean);
    EXPECT_EQ(dst.at(1, 1), mean);
    EXPECT_EQ(dst.at(2, 1), mean);
    EXPECT_EQ(dst.at(4, 2), (Colour{30, 0, 0}));
    // A black pixel lies in a black region, whose mean stays black.
    EXPECT_EQ(dst.at(3, 0), (Colour{0, 0, 0}));
}

TEST(Watercolor, RegionStopsAfterTheRoundReachingAThousandPixels) {
    // Every grey qualifies; each round adds a ring, so the first region grows as a square
    // from the corner and stops at 32 x 32 = 1024 pixels.
    ArgbImage src(50, 40);
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x)
            src.set(x, y, {uint8_t(x), uint8_t(y), 100});
    const ArgbImage dst = run(src, 255);
    // Red runs 0 to 31 across the square, summing to 496, and 496 / 32 = 15.5 truncates to 15;
    // green likewise.
    const Colour first = {15, 15, 100}; // sum of 0..31 over 32, in integers
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(dst.at(x, y), first) << x << "," << y;
    // Pixels just outside the square fall to later regions with other means.
    EXPECT_NE(dst.at(32, 0), first);
    EXPECT_NE(dst.at(0, 32), first);
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x)
            ASSERT_EQ(dst.alpha(x, y), 1);
}

TEST(Watercolor, InvalidArgumentsLeaveDestinationAlone) {
    std::vector<uint8_t> src(16, 5), dst(16, 7);
    // watercolor returns nothing, so only the untouched destination shows that each call was
    // refused.
    watercolor(nullptr, dst.data(), 2, 2, 10);
    watercolor(src.data(), nullptr, 2, 2, 10);
    watercolor(src.data(), dst.data(), 0, 2, 10);
    watercolor(src.data(), dst.data(), 2, -1, 10);
    EXPECT_EQ(dst, std::vector<uint8_t>(16, 7));
}

} // namespace
