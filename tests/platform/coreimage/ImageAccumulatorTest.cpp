/*
 * Tests an accumulator that holds a fixed pixel extent in a chosen format and hands out snapshots
 * of it. Each test creates one with imageAccumulatorWithExtent. It then writes whole images, or
 * images limited to a dirty rectangle, with setImage, or writes raw bytes in place through
 * updatePixels. Results are read back through the pixels and pixelAt helpers. Snapshots taken
 * before a later write, clear or in-place update are checked to keep their pixels. A counting
 * kernel checks that a write evaluates only its dirty rectangle, and storedPixels is checked
 * against the accumulator's 64-pixel-wide block layout.
 */
#include "Pixels.h"

#include "platform/coreimage/BitmapImage.h"
#include "platform/coreimage/ImageAccumulator.h"
#include "platform/coreimage/Kernel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace coreimage;
using namespace coreimage::test;
using graphics::Channel;
using graphics::Color;
using graphics::PixelFormat;
using graphics::Rect;

namespace {

using Bytes = std::vector<uint8_t>;

// Sixteen bits per component in RGBA order, premultiplied, so each pixel takes 8 bytes; the
// storedPixels test steps through memory by that size.
const PixelFormat kRGBA16{16, {Channel::R, Channel::G, Channel::B, Channel::A}, true};

// Repeats one pixel's bytes count times to build the expected contents of a uniformly coloured
// extent; filled(2, {0, 0, 0, 255}) gives eight bytes.
Bytes filled(size_t count, Bytes pixel) {
    Bytes out;
    for (size_t i = 0; i < count; ++i)
        out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
}

// A constant-colour image whose R, G and B all equal level; alpha defaults to opaque.
ImagePtr grey(double level, double alpha = 1) {
    return Image::imageWithColor(Color{level, level, level, alpha});
}

// Shared by every use of countingWhiteRow; the test that reads it resets it just before the write
// it measures, so work done while building the image is not counted.
long evaluated = 0; // pixels asked of countingWhiteRow

// Sets all four float components of each pixel in the row to 1, opaque white, and adds the row's
// pixel count to evaluated.
void countingWhiteRow(const KernelRow& row) {
    evaluated += row.count;
    for (int i = 0; i < row.count * 4; ++i)
        row.out[i] = 1.0f;
}

} // namespace

TEST(CoreImageAccumulator, SnapshotsDoNotChangeAfterLaterWrites) {
    auto acc = ImageAccumulator::imageAccumulatorWithExtent(Rect(10, 20, 100, 70), kRGBA8Premultiplied);
    ASSERT_NE(acc, nullptr);
    EXPECT_EQ(acc->image()->extent(), Rect(10, 20, 100, 70));
    // A fresh accumulator is zeroed, which in 8-bit premultiplied RGBA is transparent black.
    EXPECT_EQ(pixelAt(acc->image(), 50, 50), (Bytes{0, 0, 0, 0})) << "starts transparent";

    ASSERT_TRUE(acc->setImage(grey(0)));
    const ImagePtr black = acc->image();
    // Reading image() twice with no write in between gives the same object, not a fresh snapshot.
    EXPECT_EQ(acc->image().get(), black.get()) << "the same image until the next write";

    // Only the square from (40, 40) to (50, 50) is written, so (39, 45), just left of it, must
    // stay black.
    ASSERT_TRUE(acc->setImage(grey(1), Rect(40, 40, 10, 10)));
    const ImagePtr dab = acc->image();
    EXPECT_NE(dab.get(), black.get());
    acc->clear();
    const ImagePtr cleared = acc->image();
    // The rectangle reaches past the extent on every side, and the write still succeeds.
    ASSERT_TRUE(acc->setImage(grey(0.5), Rect(0, 0, 200, 200)));

    // Each snapshot is checked only after all the later writes, showing that none of them reached
    // back into it.
    EXPECT_EQ(pixels(black, black->extent()), filled(100 * 70, {0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(dab, 45, 45), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(dab, 39, 45), (Bytes{0, 0, 0, 255})) << "outside the dirty rectangle nothing changed";
    EXPECT_EQ(pixels(cleared, cleared->extent()), filled(100 * 70, {0, 0, 0, 0}));
    // Half of 255 is 127.5, which is expected to be stored as 128.
    EXPECT_EQ(pixelAt(acc->image(), 10, 20), (Bytes{128, 128, 128, 255}));
}

TEST(CoreImageAccumulator, WritingOnlyEvaluatesTheDirtyRectangle) {
    // A 200 x 200 dab on a 2-megapixel canvas, composed over what the canvas holds.
    auto acc = ImageAccumulator::imageAccumulatorWithExtent(Rect(0, 0, 1632, 1224), kRGBA8Premultiplied);
    ASSERT_TRUE(acc->setImage(grey(0)));
    const Kernel white("TestCountingWhite", countingWhiteRow);
    const Rect square(301, 517, 200, 200);
    // The kernel's image covers only the 200 x 200 square.
    const ImagePtr dab = white.apply(square, {});
    const ImagePtr composed = output(
        filter("CISourceOverCompositing", {{"inputImage", dab}, {"inputBackgroundImage", acc->image()}}));

    // Reset after the composed image is built, so only the evaluation that setImage triggers is
    // counted.
    evaluated = 0;
    ASSERT_TRUE(acc->setImage(composed, square));
    // Exactly 40,000 pixels, the dirty square, rather than the 1632 x 1224 canvas.
    EXPECT_EQ(evaluated, 200 * 200);
    // The square spans x 301 to 500 and y 517 to 716, so (300, 517) lies just left of it and (501,
    // 716) just right of its last row.
    EXPECT_EQ(pixelAt(acc->image(), 301, 517), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(acc->image(), 300, 517), (Bytes{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(acc->image(), 501, 716), (Bytes{0, 0, 0, 255}));
}

TEST(CoreImageAccumulator, SixteenBitsKeepEveryLevel) {
    auto acc = ImageAccumulator::imageAccumulatorWithExtent(Rect(0, 0, 70, 3), kRGBA16);
    ASSERT_NE(acc, nullptr);
    // 12345 / 65535 times 255 is not a whole number, so no 8-bit level holds it exactly; only a
    // 16-bit store keeps it.
    ASSERT_TRUE(acc->setImage(grey(12345.0 / 65535)));
    // Composed with itself many times, as strokes are, the level must not drift.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(acc->setImage(
            output(filter("CISourceOverCompositing",
                          {{"inputImage", grey(0, 0)}, {"inputBackgroundImage", acc->image()}}))));
    // Renders the whole extent back into the 16-bit format so the stored components can be read
    // directly.
    const graphics::ImagePtr out = Context().createCGImage(acc->image(), acc->extent(), kRGBA16);
    ASSERT_NE(out, nullptr);
    // In kRGBA16's order, components 0 and 3 of the first pixel are red and alpha.
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(out->data())[0], 12345);
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(out->data())[3], 65535);
}

TEST(CoreImageAccumulator, RefusesExtentsAndFormatsItCannotHold) {
    using enum Channel;
    // An infinite extent and one of zero width are both refused.
    EXPECT_EQ(ImageAccumulator::imageAccumulatorWithExtent(Rect::infinite(), kRGBA8Premultiplied), nullptr);
    EXPECT_EQ(ImageAccumulator::imageAccumulatorWithExtent(Rect(0, 0, 0, 5), kRGBA8Premultiplied), nullptr);
    // A 32-bit component size, and an 8-bit layout with an X channel, are formats the accumulator
    // is expected to refuse.
    EXPECT_EQ(
        ImageAccumulator::imageAccumulatorWithExtent(Rect(0, 0, 5, 5), PixelFormat{32, {R, G, B, A}, true}),
        nullptr);
    EXPECT_EQ(
        ImageAccumulator::imageAccumulatorWithExtent(Rect(0, 0, 5, 5), PixelFormat{8, {X, R, G, B}, false}),
        nullptr);
    // The rectangle runs from x 0.5 to 4.5 and from y 0 to 4.2; widened to whole pixels, it
    // becomes 0 to 5 on both axes.
    auto acc = ImageAccumulator::imageAccumulatorWithExtent(Rect(0.5, 0, 4, 4.2),
                                                            PixelFormat{8, {A, R, G, B}, true});
    ASSERT_NE(acc, nullptr);
    EXPECT_EQ(acc->extent(), Rect(0, 0, 5, 5)) << "whole pixels, outward";
    // Writing a null image fails.
    EXPECT_FALSE(acc->setImage(nullptr));
}

// Writing in place hands out every pixel of the area inside the extent once, across blocks, with
// rows running down from each piece's top; what is written is read back at those pixels, the
// rest stays, and a snapshot taken before keeps its pixels.
TEST(CoreImageAccumulator, UpdatingPixelsInPlaceWritesExactlyTheAreaAndSparesSnapshots) {
    const Rect extent(10, 20, 150, 100);
    auto acc = ImageAccumulator::imageAccumulatorWithExtent(extent, kRGBA8Premultiplied);
    ASSERT_NE(acc, nullptr);
    ASSERT_TRUE(acc->setImage(grey(0)));
    const ImagePtr before = acc->image();
    // The value varies with both x and y, so a pixel written at the wrong place or in flipped row
    // order is caught; taking it modulo 251 keeps it within a byte.
    const auto value = [](int x, int y) { return uint8_t((x * 3 + y * 5) % 251); };
    // Over the left edge and up to the top, across blocks.
    const PixelRect area{-5, 50, 100, 90};
    // One counter for each pixel of the extent, indexed from its origin (10, 20), to catch pixels
    // handed out twice or not at all.
    std::vector<int> visits(size_t(extent.width() * extent.height()), 0);
    // The callback gets a piece, a pointer to the piece's top row and the row stride; the loop
    // walks rows from maxY - 1 downward as row advances.
    acc->updatePixels(area, [&](const PixelRect& piece, uint8_t* row, size_t rowBytes) {
        for (int y = piece.maxY() - 1; y >= piece.y; --y, row += rowBytes)
            for (int x = piece.x; x < piece.maxX(); ++x) {
                ++visits[size_t((y - 20) * 150 + (x - 10))];
                uint8_t* p = row + size_t(x - piece.x) * 4;
                p[0] = p[1] = p[2] = value(x, y);
                p[3] = 255;
            }
    });
    for (int y = 20; y < 120; ++y)
        for (int x = 10; x < 160; ++x) {
            // The area runs x -5 to 94 and y 50 to 139. Clipped to the extent (x 10 to 159, y 20
            // to 119), it leaves x below 95 and y from 50 upward.
            const bool inside = x < 95 && y >= 50;
            ASSERT_EQ(visits[size_t((y - 20) * 150 + (x - 10))], inside ? 1 : 0) << x << ", " << y;
            const uint8_t v = inside ? value(x, y) : 0;
            ASSERT_EQ(pixelAt(acc->image(), x, y), (Bytes{v, v, v, 255})) << x << ", " << y;
        }
    // The snapshot taken before the update still holds opaque black everywhere.
    EXPECT_EQ(pixels(before, extent), filled(150 * 100, {0, 0, 0, 255}));
}

// A snapshot hands out its stored bytes: each pixel's own (y up) with the pixels left in its
// block's row, and nothing outside.
TEST(CoreImageAccumulator, ASnapshotsStoredPixelsAreItsBytesBlockByBlock) {
    // An origin at x = -3 puts block boundaries 64 pixels from there.
    const Rect extent(-3, 5, 150, 70);
    auto acc = ImageAccumulator::imageAccumulatorWithExtent(extent, kRGBA16);
    ASSERT_NE(acc, nullptr);
    ASSERT_TRUE(acc->setImage(grey(0)));
    acc->updatePixels(PixelRect{-3, 5, 150, 70}, [](const PixelRect& piece, uint8_t* row, size_t rowBytes) {
        for (int y = piece.maxY() - 1; y >= piece.y; --y, row += rowBytes)
            for (int x = piece.x; x < piece.maxX(); ++x) {
                // Red encodes x and green encodes y, so reading the wrong pixel shows up; red's
                // largest value, 149 * 400 = 59600, fits in 16 bits.
                const uint16_t v[4] = {uint16_t((x + 3) * 400), uint16_t(y * 900), 7, 65535};
                std::memcpy(row + size_t(x - piece.x) * 8, v, 8);
            }
    });
    const ImagePtr snapshot = acc->image();
    // storedPixels belongs to BitmapImage, so the snapshot must be one.
    const auto* bitmap = dynamic_cast<const BitmapImage*>(snapshot.get());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->format(), kRGBA16);
    struct Case {
        int x, y, run;
    };
    // Blocks are 64 pixels wide from the left edge: runs end at x = 61 and 125, and at the right edge.
    const Case cases[] = {{-3, 5, 64}, {60, 74, 1}, {61, 40, 64}, {100, 20, 25}, {146, 74, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        int run = -1;
        // run is an out-parameter set to the number of stored pixels from this one to the end of
        // its block row.
        const uint8_t* p = bitmap->storedPixels(c.x, c.y, run);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(run, c.run);
        uint16_t v[4];
        std::memcpy(v, p, 8);
        EXPECT_EQ(v[0], uint16_t((c.x + 3) * 400));
        EXPECT_EQ(v[1], uint16_t(c.y * 900));
        // The last pixel of the run is still this row's.
        std::memcpy(v, p + size_t(c.run - 1) * 8, 8);
        EXPECT_EQ(v[0], uint16_t((c.x + c.run - 1 + 3) * 400));
    }
    // Each of these pixels lies one step outside a side of the extent (x -4 or 147, y 4 or 75);
    // storedPixels answers null with run 0.
    for (const Case& outside : {Case{-4, 10, 0}, Case{147, 10, 0}, Case{0, 4, 0}, Case{0, 75, 0}}) {
        int run = -1;
        EXPECT_EQ(bitmap->storedPixels(outside.x, outside.y, run), nullptr);
        EXPECT_EQ(run, 0);
    }
}
