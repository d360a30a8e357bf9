/*
 * Checks flood_fill and flood_fill_average on 32-bit pixel images. flood_fill is compared with
 * bfs_fill, a breadth-first fill over 4-neighbours that copies its input and returns the filled
 * copy. FloodImage gives every row two padding pixels, and pattern sets them to 0xEEEEEEEE.
 * Because the reference never writes padding, comparing whole buffers also catches any write past
 * the row. Every call shown, including calls with seeds outside the image, is expected to return
 * true.
 */
#include "kernels/drawing/lines.h"
#include "kernels/regions/flood_fill.h"
#include "support/PixelWord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// 32-bit pixels in rows of width + 2 (the two extra columns are padding that must not change).
struct FloodImage {
    // Stride is counted in pixels (width + 2), while row_bytes() converts it to bytes for the
    // kernels.
    int width, height, stride;
    std::vector<uint32_t> px;
    FloodImage(int w, int h, uint32_t fill = 0)
        : width(w), height(h), stride(w + 2), px(size_t(stride) * h, fill) {}
    uint32_t& at(int x, int y) { return px[size_t(y) * stride + x]; }
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(px.data()); }
    int row_bytes() const { return stride * 4; }
};

// The expected fill: a breadth-first search over 4-neighbours of equal value.
FloodImage bfs_fill(FloodImage img, int sx, int sy, uint32_t value) {
    if (sx < 0 || sy < 0 || sx >= img.width || sy >= img.height) return img;
    const uint32_t old = img.at(sx, sy);
    // Besides being the expected result, returning here is required. If the new value equalled the
    // old one, filled pixels would still match `old` and would be queued again without end.
    if (old == value) return img;
    std::vector<std::pair<int, int>> queue{{sx, sy}};
    // Pixels are written when queued rather than when visited, so each pixel enters the queue
    // once.
    img.at(sx, sy) = value;
    // The queue is walked by index and never popped. The structured binding below copies the pair,
    // so push_back reallocating the vector cannot invalidate it.
    for (size_t i = 0; i < queue.size(); ++i) {
        const auto [x, y] = queue[i];
        const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
        for (int k = 0; k < 4; ++k) {
            if (nx[k] < 0 || ny[k] < 0 || nx[k] >= img.width || ny[k] >= img.height) continue;
            if (img.at(nx[k], ny[k]) != old) continue;
            img.at(nx[k], ny[k]) = value;
            queue.push_back({nx[k], ny[k]});
        }
    }
    return img;
}

// Open pixels are 0x10, walls are 0x20, and the padding keeps 0xEEEEEEEE.
FloodImage pattern(int w, int h, const std::function<bool(int, int)>& open) {
    FloodImage img(w, h, 0xEEEEEEEE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.at(x, y) = open(x, y) ? 0x10 : 0x20;
    return img;
}

// A square spiral corridor one pixel wide, walls one pixel thick.
FloodImage spiral(int n) {
    FloodImage img = pattern(n, n, [](int, int) { return false; });
    int x = 0, y = 0, dir = 0, len = n - 1;
    const int dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
    img.at(0, 0) = 0x10;
    // Legs run n-1, n-1, n-3, n-3, n-5, and so on, turning clockwise, so each ring of corridor
    // keeps a one-pixel wall from the next. For n = 5, the path goes right to (4,0), down to
    // (4,4), left to (2,4), up to (2,2), and then stops with len 0.
    for (int leg = 0; len > 0; ++leg) {
        for (int k = 0; k < len; ++k) {
            x += dx[dir];
            y += dy[dir];
            img.at(x, y) = 0x10;
        }
        dir = (dir + 1) % 4;
        if (leg >= 1 && leg % 2 == 1) len -= 2;
    }
    return img;
}

TEST(FloodFill, FillsExactlyTheConnectedRegion) {
    struct Case {
        std::string name;
        FloodImage image;
        int x, y;
    };
    const Case cases[] = {
        {"open 500x500", pattern(500, 500, [](int, int) { return true; }), 250, 250},
        {"spiral", spiral(61), 0, 0},
        {"checkerboard", pattern(9, 7, [](int x, int y) { return (x + y) % 2 == 0; }), 4, 2},
        // Every odd row splits into a thousand runs that wait on the stack: about a million
        // segments are pending at once.
        {"mesh 2000x2000", pattern(2000, 2000, [](int x, int y) { return x % 2 == 0 || y % 2 == 0; }), 0, 0},
        // Columns past 32767.
        {"wide strip", pattern(40000, 3, [](int x, int y) { return y != 1 || x % 5000 == 4999; }), 39999, 2},
    };
    for (const Case& c : cases) {
        // The cases are const, so the fill runs on a copy, and the reference below starts from the
        // untouched case image.
        FloodImage img = c.image;
        EXPECT_TRUE(flood_fill(img.bytes(), img.width, img.height, img.row_bytes(), c.x, c.y, 0x33));
        const FloodImage expected = bfs_fill(c.image, c.x, c.y, 0x33);
        EXPECT_TRUE(img.px == expected.px) << c.name;
    }
}

TEST(FloodFill, RandomImagesMatchBreadthFirstSearch) {
    std::mt19937 rng(11);
    for (int n = 0; n < 300; ++n) {
        // Sides run from 1 to 24, with two or three values drawn from 0x100, 0x200 and 0x300,
        // giving many small regions and single-pixel runs.
        const int w = 1 + int(rng() % 24), h = 1 + int(rng() % 24), values = 2 + int(rng() % 2);
        FloodImage img(w, h, 0xEEEEEEEE);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.at(x, y) = 0x100 * (1 + rng() % values);
        // Some seeds fall outside the image and must fill nothing.
        const int sx = int(rng() % (w + 4)) - 2, sy = int(rng() % (h + 4)) - 2;
        // The reference is computed before flood_fill rewrites `img`.
        const FloodImage expected = bfs_fill(img, sx, sy, 7);
        EXPECT_TRUE(flood_fill(img.bytes(), w, h, img.row_bytes(), sx, sy, 7));
        ASSERT_TRUE(img.px == expected.px) << "image " << n << " seed " << sx << "," << sy;
    }
}

// The line sets the pixels on x == y to 255. Neighbouring line pixels touch only at corners, yet a
// 4-connected fill still cannot cross them, so only the cells below the diagonal (x < y) change.
TEST(FloodFill, DiagonalLineIsAClosedWall) {
    const int n = 20;
    FloodImage img(n, n, 0);
    draw_line_alpha(img.bytes(), n, n, img.row_bytes(), 0, 0, n - 1, n - 1, 255);
    EXPECT_TRUE(flood_fill(img.bytes(), n, n, img.row_bytes(), 0, n - 1, 0x44));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const uint32_t expected = x == y ? 255u : x < y ? 0x44u : 0u;
            ASSERT_EQ(img.at(x, y), expected) << x << "," << y;
        }
}

// A fill value equal to the seed's value returns true and leaves every pixel as it was.
TEST(FloodFill, ValueEqualToTheSeedsReturnsUnchanged) {
    FloodImage img = pattern(30, 30, [](int x, int) { return x < 20; });
    const FloodImage original = img;
    EXPECT_TRUE(flood_fill(img.bytes(), 30, 30, img.row_bytes(), 3, 3, 0x10));
    EXPECT_TRUE(img.px == original.px);
}

TEST(FloodFillAverage, PaintsTheRegionWithTheTruncatedSourceMean) {
    // dst: a 1-pixel-high region of three equal values at x = 1..3, a pixel differing only in
    // alpha at x = 4, another value at x = 0.
    const uint32_t region = pixel(0, 50, 50, 50);
    FloodImage dst(6, 1);
    dst.at(0, 0) = pixel(0, 60, 50, 50);
    dst.at(1, 0) = dst.at(2, 0) = dst.at(3, 0) = region;
    dst.at(4, 0) = pixel(9, 50, 50, 50);
    dst.at(5, 0) = region; // equal but not connected
    FloodImage src(6, 1);
    src.at(0, 0) = pixel(0, 200, 200, 200);
    src.at(1, 0) = pixel(0, 10, 0, 255);
    src.at(2, 0) = pixel(0, 11, 1, 254);
    src.at(3, 0) = pixel(0, 11, 1, 254);
    src.at(4, 0) = src.at(5, 0) = pixel(0, 90, 90, 90);

    FloodImage expected = dst;
    // Each channel gets the truncated mean of the three source pixels under the region. For
    // example, (10 + 11 + 11) / 3 = 10.67 becomes 10, 2 / 3 becomes 0, and 763 / 3 = 254.33
    // becomes 254. Pixels 0, 4 and 5 stay as they were.
    expected.at(1, 0) = expected.at(2, 0) = expected.at(3, 0) = pixel(2, 10, 0, 254);
    EXPECT_TRUE(flood_fill_average(src.bytes(), dst.bytes(), 6, 1, src.row_bytes(), dst.row_bytes(), 2, 0));
    EXPECT_TRUE(dst.px == expected.px);
}

TEST(FloodFillAverage, AlreadyCollectedOrOutsideSeedsChangeNothing) {
    FloodImage src(3, 3, pixel(0, 9, 9, 9));
    // For each of the two values filling all of dst, one seed lies inside and two lie outside (x =
    // -1, and y = 3, which equals the height). All three calls must return true and leave dst
    // unchanged.
    for (uint32_t seed_value : {pixel(1, 5, 5, 5), pixel(2, 9, 9, 9)}) {
        FloodImage dst(3, 3, seed_value);
        const FloodImage original = dst;
        EXPECT_TRUE(
            flood_fill_average(src.bytes(), dst.bytes(), 3, 3, src.row_bytes(), dst.row_bytes(), 1, 1));
        EXPECT_TRUE(
            flood_fill_average(src.bytes(), dst.bytes(), 3, 3, src.row_bytes(), dst.row_bytes(), -1, 1));
        EXPECT_TRUE(
            flood_fill_average(src.bytes(), dst.bytes(), 3, 3, src.row_bytes(), dst.row_bytes(), 1, 3));
        EXPECT_TRUE(dst.px == original.px);
    }
}

} // namespace
