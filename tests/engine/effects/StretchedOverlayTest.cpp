#include "engine/effects/StretchedOverlay.h"

#include "engine/ImageEditable.h"
#include "platform/graphics/ParallelRows.h"

#include "support/StubEffects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Colours that differ from their neighbours and alpha that runs from clear to opaque, so that a
// misplaced texel or a wrong background under a translucent one shows.
graphics::ImagePtr translucentPicture(int width, int height) {
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = patternColour(x, y);
            uint8_t* p = &bytes[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = uint8_t((x * 37 + y * 11) % 256);
        }
    return graphics::Image::copy(bytes.data(), width, height, size_t(width) * 4, graphics::PixelFormat{});
}

void expectSame(pixel_t got, pixel_t want, const std::string& where) {
    EXPECT_EQ(got.r, want.r) << where;
    EXPECT_EQ(got.g, want.g) << where;
    EXPECT_EQ(got.b, want.b) << where;
}

} // namespace

// The whole stretched picture, as ImageEditable holds it, is the reference: every pixel of a run
// reads the same texel through a thread's line, drawn alone, and in its byte 3, upright or laid
// across, shrunk or enlarged.
TEST(StretchedOverlay, ReadsTheTexelsOfTheWholeStretchedPicture) {
    struct Case {
        int pictureW, pictureH; // the picture's own size
        int32_t w, h;           // stretched to
        int32_t runW, runH;     // the run's picture
    };
    const Case cases[] = {
        {23, 17, 41, 29, 41, 29}, // enlarged, same orientation
        {64, 40, 19, 13, 38, 26}, // shrunk, the run twice its size
        {23, 17, 41, 29, 29, 41}, // laid across: a portrait run over a landscape overlay
        {17, 23, 29, 41, 53, 37}, // laid across, the run larger
        {30, 30, 16, 16, 16, 9},  // square overlay under a wide run: upright
    };
    for (const bool opaque : {true, false})
        for (const Case& c : cases) {
            const std::string name = std::to_string(c.pictureW) + "x" + std::to_string(c.pictureH) + " to " +
                                     std::to_string(c.w) + "x" + std::to_string(c.h) + ", run " +
                                     std::to_string(c.runW) + "x" + std::to_string(c.runH) +
                                     (opaque ? "" : ", translucent");
            SCOPED_TRACE(name);
            const graphics::ImagePtr picture = opaque ? makeSourceImage(c.pictureW, c.pictureH, patternColour)
                                                      : translucentPicture(c.pictureW, c.pictureH);
            const ImageEditable whole(picture, c.w, c.h);
            StretchedOverlay overlay(picture, c.w, c.h);
            ASSERT_FALSE(overlay.empty());
            overlay.begin_run(c.runW, c.runH);
            const bool across = (c.runW > c.runH && c.w < c.h) || (c.runW < c.runH && c.w > c.h);
            EXPECT_EQ(overlay.transposed(), across);
            for (int32_t y = 0; y < c.runH; ++y) {
                const uint8_t* line = overlay.line_for_row(y);
                for (int32_t x = 0; x < c.runW; ++x) {
                    const std::string where = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                    const pixel_t want = across ? whole.get_pixel_relative_x(y, x, c.runH, c.runW)
                                                : whole.get_pixel_relative_x(x, y, c.runW, c.runH);
                    const float alpha = across ? whole.get_alpha_relative_x(y, x, c.runH, c.runW)
                                               : whole.get_alpha_relative_x(x, y, c.runW, c.runH);
                    expectSame(overlay.texel(line, x), want, "line " + where);
                    expectSame(overlay.texel_at(x, y), want, "alone " + where);
                    EXPECT_EQ(overlay.alpha(line, x), alpha) << where;
                    EXPECT_EQ(overlay.alpha_at(x, y), alpha) << where;
                    if (HasFailure()) return;
                }
            }
            overlay.end_run();
        }
}

// Threads of a pass take a line each, more threads than the run made lines for included, and read
// what one thread reads.
TEST(StretchedOverlay, ThreadsReadTheSameLines) {
    const graphics::ImagePtr picture = makeSourceImage(37, 21, patternColour);
    const int32_t runW = 90, runH = 61;
    StretchedOverlay overlay(picture, runW, runH);
    const auto read = [&](unsigned threads, unsigned prepared) {
        graphics::setParallelThreads(prepared);
        overlay.begin_run(runW, runH);
        graphics::setParallelThreads(threads);
        std::vector<float> out(size_t(runW) * size_t(runH));
        graphics::parallelFor(runH, 1, [&](int first, int end) {
            for (int y = first; y < end; ++y) {
                const uint8_t* line = overlay.line_for_row(y);
                for (int x = 0; x < runW; ++x)
                    out[size_t(y) * size_t(runW) + size_t(x)] = overlay.texel(line, x).g;
            }
        });
        graphics::setParallelThreads(0);
        overlay.end_run();
        return out;
    };
    const std::vector<float> one = read(1, 1);
    EXPECT_EQ(read(4, 4), one);
    EXPECT_EQ(read(6, 2), one) << "more threads than lines made";
}

TEST(StretchedOverlay, NoPictureDrawsNothing) {
    StretchedOverlay overlay(nullptr, 40, 30);
    EXPECT_TRUE(overlay.empty());
}
