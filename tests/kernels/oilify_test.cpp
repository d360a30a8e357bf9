/*
 * Checks the oil-paint filter against a slow per-pixel reference: across sizes, across thread
 * counts, on flat and two-tone images, and with bad arguments. The reference sorts each pixel's
 * disc into 64 luminance classes. It weighs each class's mean colour by the class's count over the
 * largest count, raised to the eighth power, then divides by the summed weights. The kernel must
 * match it byte for byte. The thread count is a process-wide setting, so the threads test passes 0
 * to it before it ends.
 */
#include "kernels/paint/oilify.h"
#include "platform/graphics/ParallelRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using Pixels = std::vector<uint8_t>;

// The filter computed directly: all 64 classes gathered afresh for every pixel.
Pixels reference_oilify(const Pixels& src, int w, int h, float size) {
    // The radius is half the size in whole pixels, so sizes 0 and 1.9 both give radius 0, the
    // pixel alone, and size 10 gives radius 5.
    const int r = std::max(int(size) / 2, 0);
    Pixels dst(src.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Class counts and per-channel sums are zeroed afresh for every output pixel and
            // indexed by class.
            int count[64] = {};
            int sum[64][4] = {};
            for (int v = std::max(y - r, 0); v <= std::min(y + r, h - 1); ++v)
                for (int u = std::max(x - r, 0); u <= std::min(x + r, w - 1); ++u) {
                    // Only pixels within Euclidean distance r count, so the window is a disc,
                    // clipped at the image border by the loop bounds.
                    if ((u - x) * (u - x) + (v - y) * (v - y) > r * r) continue;
                    const uint8_t* p = &src[(size_t(v) * w + u) * 4];
                    // Bytes 1 to 3 are weighted as red, green and blue, while byte 0 only rides
                    // along in the sums. Luminance tops out at 255, so shifting right by two
                    // yields classes 0 to 63.
                    const int bin = int(0.2126 * p[1] + 0.7152 * p[2] + 0.0722 * p[3]) >> 2;
                    ++count[bin];
                    for (int c = 0; c < 4; ++c)
                        sum[bin][c] += p[c];
                }
            // The centre pixel is always in its own disc, so the largest count is at least 1 here;
            // the max keeps the division defined regardless.
            const int most = std::max(*std::max_element(count, count + 64), 1);
            // Starting just above zero, a flat image divides by 1.000001, and truncation lowers
            // each nonzero channel by one: 255 becomes 254, 128 becomes 127, 1 becomes 0.
            float total = 0.000001f;
            float acc[4] = {};
            for (int k = 0; k < 64; ++k) {
                // With the eighth power, a class holding half the largest count weighs 1/256.
                // Empty classes weigh 0 and are skipped below, which avoids dividing by a zero
                // count.
                const float weight = powf(float(count[k]) / float(most), 8.0f);
                total += weight;
                if (count[k] > 0)
                    for (int c = 0; c < 4; ++c)
                        acc[c] += float(sum[k][c]) * weight / float(count[k]);
            }
            for (int c = 0; c < 4; ++c)
                dst[(size_t(y) * w + x) * 4 + c] =
                    uint8_t(std::clamp(std::trunc(acc[c] / total), 0.0f, 255.0f));
        }
    return dst;
}

// Fills every byte, alpha included, with one of six multiples of 50 from a seeded generator, so a
// failure repeats on every run.
Pixels random_image(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    Pixels img(size_t(w) * h * 4);
    // Few distinct levels, so that discs hold classes of several pixels.
    for (auto& b : img)
        b = uint8_t((rng() % 6) * 50);
    return img;
}

TEST(Oilify, MatchesDirectComputation) {
    const int w = 23, h = 17;
    const Pixels src = random_image(w, h, 7);
    // Sizes cover radius 0, fractional sizes, and radii larger than the 23 by 17 image.
    for (float size : {0.0f, 1.9f, 3.0f, 4.0f, 7.5f, 10.0f, 25.0f, 100.0f}) {
        const Pixels before = src;
        // Prefilling with 0xAB makes any byte the kernel fails to write show up as a mismatch.
        Pixels dst(src.size(), 0xAB);
        EXPECT_TRUE(oilify(src.data(), dst.data(), w, h, size));
        ASSERT_EQ(dst, reference_oilify(src, w, h, size)) << "size " << size;
        // The source must come through unchanged.
        EXPECT_EQ(src, before);
    }
}

// Rows are shared among threads in bands; the bytes must not depend on how many.
TEST(Oilify, SameBytesOnAnyNumberOfThreads) {
    const int w = 400, h = 300;
    const Pixels src = random_image(w, h, 11);
    for (float size : {3.0f, 10.0f}) {
        const Pixels expected = reference_oilify(src, w, h, size);
        for (const unsigned threads : {1u, 2u, 3u, 8u}) {
            // Each count reruns the same image, so a result that depends on how rows are split
            // into bands would differ from the single-thread expectation.
            graphics::setParallelThreads(threads);
            Pixels dst(src.size(), 0xAB);
            EXPECT_TRUE(oilify(src.data(), dst.data(), w, h, size));
            EXPECT_TRUE(dst == expected) << "size " << size << ", " << threads << " threads";
        }
    }
    // Leaves the shared setting at 0 rather than at the last count tried, for the tests that
    // follow.
    graphics::setParallelThreads(0);
}

TEST(Oilify, FlatImageComesOutOneLevelDarker) {
    const int w = 12, h = 9;
    const uint8_t colour[4] = {255, 0, 128, 1};
    // Each channel is its source value divided by 1.000001 and truncated.
    const uint8_t expected[4] = {254, 0, 127, 0};
    Pixels src(size_t(w) * h * 4);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = colour[i % 4];
    // Sizes below 2, negative or not a number use the pixel alone; huge ones the whole image.
    for (float size : {0.0f, 1.0f, -3.0f, NAN, 10.0f, 31.0f, 1e30f, INFINITY}) {
        Pixels dst(src.size());
        EXPECT_TRUE(oilify(src.data(), dst.data(), w, h, size));
        for (size_t i = 0; i < dst.size(); ++i)
            ASSERT_EQ(dst[i], expected[i % 4]) << "size " << size << " byte " << i;
    }
}

TEST(Oilify, EdgeBetweenTwoHalvesStaysSharp) {
    const int w = 30, h = 20, split = 15;
    Pixels src(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::fill_n(&src[(size_t(y) * w + x) * 4], 4, uint8_t(x < split ? 0 : 200));
    Pixels dst(src.size());
    EXPECT_TRUE(oilify(src.data(), dst.data(), w, h, 10.0f)); // radius 5
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t v = dst[(size_t(y) * w + x) * 4 + 1];
            // At x of 10 or less the disc crosses the edge by a single pixel, whose weight is far
            // too small to survive truncation.
            if (x <= split - 5) {
                EXPECT_EQ(v, 0) << x << "," << y;
            } else if (x >= split + 5) {
                // 199 rather than 200 for the same 1.000001 divisor as in the flat-image test.
                EXPECT_EQ(v, 199) << x << "," << y;
            } else if (x == split - 1) {
                // Beside the edge the minority weighs (n_min / n_max)^8, about a tenth here,
                // where a mean would be some 86 levels away.
                EXPECT_LT(v, 40) << x << "," << y;
            } else if (x == split) {
                EXPECT_GT(v, 160) << x << "," << y;
            }
        }
}

TEST(Oilify, InvalidArgumentsLeaveDestinationAlone) {
    // A 2 by 2 image takes 16 bytes; the destination is filled with 7 so any write shows.
    Pixels src(16, 100), dst(16, 7);
    EXPECT_FALSE(oilify(nullptr, dst.data(), 2, 2, 4.0f));
    EXPECT_FALSE(oilify(src.data(), nullptr, 2, 2, 4.0f));
    EXPECT_FALSE(oilify(src.data(), dst.data(), 0, 2, 4.0f));
    EXPECT_FALSE(oilify(src.data(), dst.data(), 2, -2, 4.0f));
    EXPECT_EQ(dst, Pixels(16, 7));
}

} // namespace
