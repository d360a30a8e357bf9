/*
 * Tests GaussianBlur's separable blur against direct passes written here. A vertical first pass
 * sums channels 1-3 of source bytes into one texel of a scratch texture, and a horizontal second
 * pass sums those texels along a row into a float colour. The per-texel passes run over a grid of
 * every step-th row and column. The whole-grid methods gaussianBlurBothPasses and gaussianBlurGrid
 * must match them byte for byte at one and three threads. Texels off the grid and channel 0 must
 * keep the texture's fill byte, which is how the tests see that nothing outside the grid is
 * written.
 */
#include "kernels/blur/GaussianBlur.h"
#include "kernels/blur/gaussian_blur.h"

#include "kernels/blur_reference.h"
#include "platform/graphics/ParallelRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace blur_reference;

namespace {

// Owns a texture with four bytes per texel and frees it on destruction; the fill byte (0xAB in
// most tests) marks texels that no pass should touch.
struct Texture {
    explicit Texture(int w, int h, uint8_t fill) : t(tex_create_empty(w, h, 4)) {
        std::fill(t->data, t->data + size_t(w) * h * 4, fill);
    }
    ~Texture() { tex_free(t); }
    texture_t* t;
};

// Direct forms of the two passes: single-precision sums, rows past the bottom read height - step,
// columns past the right read the last visited column.
void first_pass(const uint8_t* data, texture_t* tex, int r, int step, int X, int Y) {
    r = std::clamp(r, 1, 100);
    std::unique_ptr<float, decltype(&std::free)> table(gaussianMatrixForRadius(r), &std::free);
    // A table built up to radius r has r rows of 2r+1 weights, and the row for radius n starts at
    // (n-1)(2r+1), so this is r's own kernel: for r = 3 it starts at offset 14 and holds 7
    // weights.
    const float* k = table.get() + (r - 1) * (2 * r + 1);
    // Channel 0 is never read or written, so it keeps the texture's fill byte.
    for (int c = 1; c <= 3; ++c) {
        float sum = 0;
        for (int j = 0; j <= 2 * r; ++j) {
            int row = Y + (j - r) * step;
            if (row < 0) row = 0;
            // Past the bottom it reads row height - step of the source data: height 8 with step 5
            // reads row 3.
            if (row >= tex->height) row = tex->height - step;
            sum += data[(row * tex->width + X) * 4 + c] * k[j];
        }
        // int() truncates, so a sum a hair under a whole level drops to the level below, and the
        // uint8_t conversion keeps the low eight bits.
        tex->data[(Y * tex->width + X) * 4 + c] = uint8_t(int(sum));
    }
}

GaussianBlurColor second_pass(const texture_t* tex, int r, int step, int X, int Y) {
    r = std::clamp(r, 1, 100);
    std::unique_ptr<float, decltype(&std::free)> table(gaussianMatrixForRadius(r), &std::free);
    const float* k = table.get() + (r - 1) * (2 * r + 1);
    float out[3];
    for (int c = 1; c <= 3; ++c) {
        float sum = 0;
        for (int j = 0; j <= 2 * r; ++j) {
            int col = X + (j - r) * step;
            if (col < 0) col = 0;
            // Past the right edge it reads the last grid column, (width - 1) / step * step: width
            // 11 with step 5 reads column 10, which the first pass wrote.
            if (col >= tex->width) col = (tex->width - 1) / step * step;
            sum += tex->data[(Y * tex->width + col) * 4 + c] * k[j];
        }
        // The division is done in double and then cast to float, and the expected values below are
        // built the same way so exact comparison holds.
        out[c - 1] = float((int(sum) & 0xFF) / 255.0);
    }
    return {out[0], out[1], out[2]};
}

bool same(const GaussianBlurColor& a, const GaussianBlurColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

TEST(GaussianBlurShared, IsOneInstanceHoldingTheTableToRadiusHundred) {
    GaussianBlur* shared = GaussianBlur::sharedGaussianBlur();
    EXPECT_EQ(shared, GaussianBlur::sharedGaussianBlur());
    std::unique_ptr<float, decltype(&std::free)> table(gaussianMatrixForRadius(100), &std::free);
    const float* row1 = shared->gaussianMatrixForRadius(1);
    const float* row100 = shared->gaussianMatrixForRadius(100);
    // Row 100 lies 99 rows of 201 weights past row 1, so both radii are read from the one table
    // built to radius 100.
    EXPECT_EQ(row100, row1 + 99 * 201); // one table, no rebuild
    EXPECT_TRUE(std::equal(row100, row100 + 201, table.get() + 99 * 201));
}

struct PassCase {
    int width, height, radius, step;
};

// Covers step 1, steps that do and do not divide the size, and radius 12 on a 5 by 5 image, where
// every window runs past both edges.
const PassCase kPassCases[] = {{9, 8, 1, 1},  {9, 8, 3, 1},   {13, 10, 2, 2},
                               {11, 7, 2, 5}, {16, 12, 4, 3}, {5, 5, 12, 1}};

class GaussianBlurPasses : public ::testing::TestWithParam<PassCase> {};

TEST_P(GaussianBlurPasses, MatchTheDirectPassesOverTheVisitedGrid) {
    const auto [w, h, r, step] = GetParam();
    const auto data = random_bytes(size_t(w) * h * 4, 51);
    Texture got(w, h, 0xAB), want(w, h, 0xAB);
    GaussianBlur blur;
    for (int y = 0; y < h; y += step)
        for (int x = 0; x < w; x += step) {
            blur.gaussianBlurFirstPassForData(data.data(), got.t, r, step, x, y);
            first_pass(data.data(), want.t, r, step, x, y);
        }
    // Comparing the whole texture, not just the grid texels, also proves that unvisited texels and
    // channel 0 keep the 0xAB fill.
    ASSERT_TRUE(std::equal(got.t->data, got.t->data + w * h * 4, want.t->data));
    for (int y = 0; y < h; y += step)
        for (int x = 0; x < w; x += step)
            ASSERT_TRUE(same(blur.gaussianBlurSecondPassForTexture(got.t, r, step, x, y),
                             second_pass(want.t, r, step, x, y)))
                << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Shapes, GaussianBlurPasses, ::testing::ValuesIn(kPassCases), [](const auto& info) {
    const PassCase& c = info.param;
    return std::to_string(c.width) + "x" + std::to_string(c.height) + "_r" + std::to_string(c.radius) +
           "_step" + std::to_string(c.step);
});

TEST(GaussianBlurPassValues, RadiiAreClampedToOneAndHundred) {
    const int w = 7, h = 6;
    const auto data = random_bytes(size_t(w) * h * 4, 52);
    GaussianBlur* blur = GaussianBlur::sharedGaussianBlur();
    // Out-of-range radii must act exactly as the nearest limit: 0 and -3 as 1, and 500 as 100.
    for (const auto& [asked, meant] : {std::pair{0, 1}, std::pair{-3, 1}, std::pair{500, 100}}) {
        Texture a(w, h, 0), b(w, h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                blur->gaussianBlurFirstPassForData(data.data(), a.t, asked, 1, x, y);
                blur->gaussianBlurFirstPassForData(data.data(), b.t, meant, 1, x, y);
            }
        ASSERT_TRUE(std::equal(a.t->data, a.t->data + w * h * 4, b.t->data)) << asked;
        for (int x = 0; x < w; ++x)
            EXPECT_TRUE(same(blur->gaussianBlurSecondPassForTexture(a.t, asked, 1, x, 2),
                             blur->gaussianBlurSecondPassForTexture(a.t, meant, 1, x, 2)));
    }
}

TEST(GaussianBlurPassValues, PreviewStepNeverReadsTexelsTheFirstPassSkipped) {
    // 11 wide with step 5 visits columns 0, 5 and 10; a black image must stay black, whatever the
    // unvisited texels hold.
    const int w = 11, h = 6, step = 5;
    const std::vector<uint8_t> black(size_t(w) * h * 4, 0);
    Texture tex(w, h, 0xAB);
    GaussianBlur* blur = GaussianBlur::sharedGaussianBlur();
    for (int y = 0; y < h; y += step)
        for (int x = 0; x < w; x += step)
            blur->gaussianBlurFirstPassForData(black.data(), tex.t, 2, step, x, y);
    // At column 10 with radius 2 the second pass reads columns 0, 5, 10, 15 and 20, the last two
    // clamped to 10; all are first-pass outputs, so reading any 0xAB texel would show as non-zero.
    const GaussianBlurColor c = blur->gaussianBlurSecondPassForTexture(tex.t, 2, step, 10, 0);
    EXPECT_EQ(c.red, 0.0f);
    EXPECT_EQ(c.green, 0.0f);
    EXPECT_EQ(c.blue, 0.0f);
}

TEST(GaussianBlurPassValues, FlatGreyLosesLevelsAtSomeRadii) {
    const int w = 120, h = 110;
    const std::vector<uint8_t> grey(size_t(w) * h * 4, 200);
    GaussianBlur* blur = GaussianBlur::sharedGaussianBlur();
    struct Case {
        int radius;
        float expected;
    };
    // Every texel is 200, and row 50 and column 60 lie at least 49 texels inside every edge, so no
    // window is clamped; a drop to 198 comes from truncation in each pass turning a sum just under
    // a whole level into the level below.
    for (const Case c : {Case{1, 198}, Case{8, 200}, Case{12, 198}, Case{30, 200}, Case{49, 198}}) {
        Texture tex(w, h, 0);
        for (int x = 0; x < w; ++x)
            blur->gaussianBlurFirstPassForData(grey.data(), tex.t, c.radius, 1, x, 50);
        // Only row 50 was filled by the first pass, and it is the only row the second pass at (60,
        // 50) reads; float(expected / 255.0) repeats the second pass's double division and cast.
        EXPECT_EQ(blur->gaussianBlurSecondPassForTexture(tex.t, c.radius, 1, 60, 50).red,
                  float(c.expected / 255.0))
            << "radius " << c.radius;
    }
}

} // namespace

class GaussianBlurBothPasses : public ::testing::TestWithParam<PassCase> {};

namespace {

// The per-texel passes over the grid, then the whole-grid form on 1 and 3 threads: the same colour
// at every grid texel, and texels off the grid left alone.
void expectBothPassesGiveThePerTexelColours(const std::vector<uint8_t>& data, int w, int h, int r, int step) {
    Texture perTexel(w, h, 0xAB);
    GaussianBlur* blur = GaussianBlur::sharedGaussianBlur();
    for (int y = 0; y < h; y += step)
        for (int x = 0; x < w; x += step)
            blur->gaussianBlurFirstPassForData(data.data(), perTexel.t, r, step, x, y);
    // One and three threads must give identical bytes, so splitting the work cannot change any
    // result.
    for (unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(threads);
        graphics::setParallelThreads(threads);
        Texture whole(w, h, 0xAB);
        ASSERT_TRUE(blur->gaussianBlurBothPasses(data.data(), whole.t, r, step, step));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* t = whole.t->data + (y * w + x) * 4;
                // Off-grid texels must keep all four fill bytes.
                if (x % step || y % step) {
                    ASSERT_TRUE(t[0] == 0xAB && t[1] == 0xAB && t[2] == 0xAB && t[3] == 0xAB)
                        << x << "," << y;
                    continue;
                }
                // The whole-grid form stores byte levels, and secondPassChannel turns each into
                // the float that the per-texel second pass returns; channel 0 must still hold the
                // fill byte.
                const GaussianBlurColor got{GaussianBlur::secondPassChannel(t[1]),
                                            GaussianBlur::secondPassChannel(t[2]),
                                            GaussianBlur::secondPassChannel(t[3])};
                ASSERT_TRUE(same(got, blur->gaussianBlurSecondPassForTexture(perTexel.t, r, step, x, y)))
                    << x << "," << y;
                ASSERT_EQ(t[0], 0xAB);
            }
        // The grid kept together: the same four bytes as the whole texture's grid texels.
        const int gw = (w - 1) / step + 1, gh = (h - 1) / step + 1;
        // (w - 1) / step + 1 counts grid columns: width 11 with step 5 gives 3, for columns 0, 5
        // and 10.
        Texture grid(gw, gh, 0xAB);
        ASSERT_TRUE(blur->gaussianBlurGrid(data.data(), w, h, r, step, step, grid.t));
        for (int j = 0; j < gh; ++j)
            for (int i = 0; i < gw; ++i)
                ASSERT_EQ(0, std::memcmp(grid.t->data + (j * gw + i) * 4,
                                         whole.t->data + (j * step * w + i * step) * 4, 4))
                    << "grid texel " << i << "," << j;
    }
    // Puts the thread setting back to 0 so later tests do not run with 3 threads.
    graphics::setParallelThreads(0);
}

} // namespace

// The whole-grid form must give the per-texel passes' colours byte for byte, at any thread count,
// and leave texels off the grid alone.
TEST_P(GaussianBlurBothPasses, GiveThePerTexelColoursAtAnyThreadCount) {
    const auto [w, h, r, step] = GetParam();
    expectBothPassesGiveThePerTexelColours(random_bytes(size_t(w) * h * 4, 53), w, h, r, step);
}

// Flat tiles of every kind of level (their sums lie a hair off whole levels, where the fast sums
// cannot decide and the formula's own order must) beside noise and hard edges, at the radii of
// small and large pictures, over pictures cut into several strips and row items.
TEST(GaussianBlurBothPassesValues, FlatTilesAndEdgesGiveThePerTexelColours) {
    struct Case {
        int width, height, radius, step;
    };
    for (const Case c : {Case{300, 290, 49, 1}, Case{210, 170, 12, 1}, Case{157, 203, 30, 2},
                         Case{90, 140, 100, 1}, Case{333, 150, 8, 3}}) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " r" << c.radius << " step " << c.step);
        std::vector<uint8_t> data = random_bytes(size_t(c.width) * c.height * 4, 54);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                // Tiles are 70 by 60, numbered across and then down with five per band of tiles,
                // and every fourth tile keeps its random bytes.
                const int tile = (x / 70) + 5 * (y / 60);
                if (tile % 4 == 3) continue; // noise
                // Odd tiles are 255 and even ones (tile * 37 + 200) % 256, so tile 2 gives 18;
                // green is lowered by tile % 3 so the channels differ.
                const uint8_t level = uint8_t(tile % 2 ? 255 : (tile * 37 + 200) % 256);
                for (int ch = 1; ch <= 3; ++ch)
                    data[(size_t(y) * c.width + x) * 4 + ch] = uint8_t(level - (ch == 2 ? tile % 3 : 0));
            }
        expectBothPassesGiveThePerTexelColours(data, c.width, c.height, c.radius, c.step);
    }
}

// Every level as a window of that level alone: each column one level for the vertical pass, each
// row one level for the horizontal pass, with a picture wide enough for whole blocks of columns.
TEST(GaussianBlurBothPassesValues, WindowsOfOneLevelGiveThePerTexelColoursAtEveryLevel) {
    struct Case {
        bool levelByColumn;
        int radius, step;
    };
    for (const Case c : {Case{true, 5, 1}, Case{true, 40, 1}, Case{true, 100, 1}, Case{false, 5, 1},
                         Case{false, 40, 1}, Case{false, 100, 1}, Case{true, 12, 2}, Case{false, 12, 3}}) {
        SCOPED_TRACE(testing::Message()
                     << (c.levelByColumn ? "columns" : "rows") << " r" << c.radius << " step " << c.step);
        // Each of the 256 levels spans step columns (or rows), so the grid visits one column per
        // level; 85 * ch spreads the channels with uint8_t wrap, so level 1 gives channels 1-3 the
        // bytes 86, 171 and 0.
        const int w = c.levelByColumn ? 256 * c.step : 40, h = c.levelByColumn ? 40 : 256 * c.step;
        std::vector<uint8_t> data(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int ch = 0; ch < 4; ++ch)
                    data[(size_t(y) * w + x) * 4 + ch] =
                        uint8_t((c.levelByColumn ? x : y) / c.step + 85 * ch);
        expectBothPassesGiveThePerTexelColours(data, w, h, c.radius, c.step);
    }
}

// Columns and rows visited at different steps: the grid kept together holds what the whole
// texture's grid texels hold.
TEST(GaussianBlurBothPassesValues, GridOfUnequalStepsHoldsTheWholeTexturesGridTexels) {
    struct Case {
        int width, height, radius, stepX, stepY;
    };
    // Includes a 1 by 1 picture and radius 100 on a 45 by 46 picture, where every window runs past
    // the edges.
    for (const Case c : {Case{37, 29, 3, 2, 3}, Case{64, 20, 1, 3, 1}, Case{21, 50, 6, 1, 4},
                         Case{1, 1, 2, 1, 1}, Case{45, 46, 100, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " r" << c.radius << " steps "
                                        << c.stepX << "," << c.stepY);
        const std::vector<uint8_t> data = random_bytes(size_t(c.width) * c.height * 4, 55);
        GaussianBlur* blur = GaussianBlur::sharedGaussianBlur();
        Texture whole(c.width, c.height, 0xAB);
        ASSERT_TRUE(blur->gaussianBlurBothPasses(data.data(), whole.t, c.radius, c.stepX, c.stepY));
        // Each axis uses its own step: width 37 with stepX 2 gives 19 columns, and height 29 with
        // stepY 3 gives 10 rows.
        const int gw = (c.width - 1) / c.stepX + 1, gh = (c.height - 1) / c.stepY + 1;
        Texture grid(gw, gh, 0xAB);
        ASSERT_TRUE(
            blur->gaussianBlurGrid(data.data(), c.width, c.height, c.radius, c.stepX, c.stepY, grid.t));
        for (int j = 0; j < gh; ++j)
            for (int i = 0; i < gw; ++i)
                ASSERT_EQ(0, std::memcmp(grid.t->data + (j * gw + i) * 4,
                                         whole.t->data + (j * c.stepY * c.width + i * c.stepX) * 4, 4))
                    << "grid texel " << i << "," << j;
    }
}

// Adds shapes much taller or wider than their radius, radius 100 on 130 by 101, and step 4, to the
// cases of the per-texel suite.
INSTANTIATE_TEST_SUITE_P(Shapes, GaussianBlurBothPasses,
                         ::testing::Values(PassCase{9, 8, 1, 1}, PassCase{13, 10, 2, 2},
                                           PassCase{11, 7, 2, 5}, PassCase{16, 12, 4, 3},
                                           PassCase{5, 5, 12, 1}, PassCase{40, 300, 7, 1},
                                           PassCase{301, 40, 7, 3}, PassCase{275, 290, 49, 1},
                                           PassCase{130, 101, 100, 1}, PassCase{97, 61, 5, 4}),
                         [](const auto& info) {
                             const PassCase& c = info.param;
                             return std::to_string(c.width) + "x" + std::to_string(c.height) + "_r" +
                                    std::to_string(c.radius) + "_step" + std::to_string(c.step);
                         });
