/*
 * Checks convertPixels, which rewrites rows of 8-bit, four-byte pixels from one channel order and
 * alpha convention into another. Its arguments are a source, its row stride and format, then a
 * destination, its stride and format, then width and height. A table of two-pixel rows pins the
 * byte results of filling, dropping, premultiplying and unpremultiplying alpha. The rows test
 * converts in place past row padding and checks that bad arguments are refused without writing.
 * The last test sends a long image through every pair of six layouts.
 */
#include "platform/graphics/PixelConversion.h"

#include <gtest/gtest.h>

#include <vector>

using namespace graphics;
using Bytes = std::vector<uint8_t>;

TEST(PixelConversion, Table) {
    using enum Channel;
    // The braces give the bits per component, the byte order of the four channels, and whether
    // colour is premultiplied by alpha.
    const PixelFormat xrgb{8, {X, R, G, B}, false};   // the working image
    const PixelFormat argbPre{8, {A, R, G, B}, true}; // premultiplied first
    const PixelFormat bgra{8, {B, G, R, A}, false};   // a toolkit's 32-bit ARGB on little-endian
    const PixelFormat bgrx{8, {B, G, R, X}, false};   // its opaque variant
    const PixelFormat rgba{8, {R, G, B, A}, false};
    struct Case {
        const char* name;
        PixelFormat from;
        Bytes in;
        PixelFormat to;
        Bytes out;
    };
    // Each case is one row of two pixels. An X destination byte becomes 255 whatever its source
    // held, so the 0 and 7 of the first case vanish. Going from straight rgba to xrgb multiplies
    // colour by alpha, so 200 at alpha 128 becomes 100.
    const Case cases[] = {
        {"working image to opaque toolkit",
         xrgb,
         {0, 10, 20, 30, 7, 40, 50, 60},
         bgrx,
         {30, 20, 10, 255, 60, 50, 40, 255}},
        {"opaque toolkit to working image",
         bgrx,
         {30, 20, 10, 0, 60, 50, 40, 0},
         xrgb,
         {255, 10, 20, 30, 255, 40, 50, 60}},
        {"straight to straight keeps hidden colour",
         bgra,
         {30, 20, 10, 0, 1, 2, 3, 4},
         rgba,
         {10, 20, 30, 0, 3, 2, 1, 4}},
        // (200 x 128 + 127) / 255 = 100, (100 x 128 + 127) / 255 = 50, (50 x 128 + 127) / 255 = 25
        {"premultiply", rgba, {200, 100, 50, 128, 9, 9, 9, 0}, argbPre, {128, 100, 50, 25, 0, 0, 0, 0}},
        // (100 x 255 + 64) / 128 = 199; a zero alpha gives black; a bad colour above alpha is capped
        {"unpremultiply", argbPre, {128, 100, 50, 25, 0, 9, 9, 9}, rgba, {199, 100, 50, 128, 0, 0, 0, 0}},
        {"capped", argbPre, {10, 200, 0, 0, 255, 1, 2, 3}, rgba, {255, 0, 0, 10, 1, 2, 3, 255}},
        {"alpha dropped onto black",
         rgba,
         {200, 100, 50, 128, 1, 2, 3, 255},
         xrgb,
         {255, 100, 50, 25, 255, 1, 2, 3}},
        {"no alpha becomes opaque", xrgb, {0, 1, 2, 3, 0, 4, 5, 6}, argbPre, {255, 1, 2, 3, 255, 4, 5, 6}},
        {"premultiplied to premultiplied keeps colour and alpha",
         argbPre,
         {128, 100, 50, 25, 0, 0, 0, 0},
         PixelFormat{8, {B, G, R, A}, true},
         {25, 50, 100, 128, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 0xEE marks bytes the conversion never wrote, so a skipped byte fails the comparison.
        Bytes out(c.out.size(), 0xEE);
        // With a height of one, each buffer's size doubles as its row stride.
        ASSERT_TRUE(convertPixels(c.in.data(), c.in.size(), c.from, out.data(), out.size(), c.to, 2, 1));
        EXPECT_EQ(out, c.out);
    }
}

TEST(PixelConversion, RowsInPlaceAndRefusals) {
    using enum Channel;
    const PixelFormat xrgb{8, {X, R, G, B}, false};
    const PixelFormat bgrx{8, {B, G, R, X}, false};
    // Two rows of one pixel with 8-byte rows: the padding stays as it was.
    Bytes buffer = {0, 1, 2, 3, 99, 99, 99, 99, 0, 4, 5, 6, 99, 99, 99, 99};
    // Source and destination are the same buffer; with 8-byte rows and one 4-byte pixel per row,
    // bytes 4 to 7 of each row are padding.
    ASSERT_TRUE(convertPixels(buffer.data(), 8, xrgb, buffer.data(), 8, bgrx, 1, 2));
    EXPECT_EQ(buffer, (Bytes{3, 2, 1, 255, 99, 99, 99, 99, 6, 5, 4, 255, 99, 99, 99, 99}));

    Bytes out(16, 0);
    const Bytes before = out;
    EXPECT_FALSE(
        convertPixels(buffer.data(), 8, PixelFormat{16, {R, G, B, A}, false}, out.data(), 8, bgrx, 1, 2));
    EXPECT_FALSE(convertPixels(buffer.data(), 3, xrgb, out.data(), 8, bgrx, 1, 2));
    EXPECT_FALSE(convertPixels(buffer.data(), 8, xrgb, out.data(), 8, bgrx, 0, 2));
    EXPECT_FALSE(convertPixels(nullptr, 8, xrgb, out.data(), 8, bgrx, 1, 2));
    // The refused calls wrote nothing: the destination still holds its zeros.
    EXPECT_EQ(out, before);
}

// Long rows go through the conversion in whole runs of pixels: every pixel of a row whose length
// is no multiple of a run, in every layout pair that only moves bytes, lands where it belongs.
TEST(PixelConversion, LongRowsMoveEveryPixel) {
    using enum Channel;
    const PixelFormat formats[] = {{8, {X, R, G, B}, false}, {8, {B, G, R, X}, false},
                                   {8, {R, G, B, X}, false}, {8, {A, R, G, B}, true},
                                   {8, {B, G, R, A}, true},  {8, {R, G, B, A}, true}};
    // 67 is prime, so it is no multiple of any run longer than one pixel.
    constexpr int kWidth = 67, kHeight = 3;
    Bytes in(size_t(kWidth) * kHeight * 4);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = uint8_t(i * 37 + i / 4);
    for (const PixelFormat& from : formats)
        for (const PixelFormat& to : formats) {
            Bytes out(in.size(), 0xEE);
            ASSERT_TRUE(
                convertPixels(in.data(), kWidth * 4, from, out.data(), kWidth * 4, to, kWidth, kHeight));
            for (size_t p = 0; p < in.size(); p += 4)
                for (int i = 0; i < 4; ++i) {
                    // The destination byte's channel is looked up in the source. X, or a channel
                    // the source lacks (indexOf below zero), expects 255, so alpha written from an
                    // X layout is opaque.
                    const int source = to.order[size_t(i)] == X ? -1 : from.indexOf(to.order[size_t(i)]);
                    const uint8_t expected = source < 0 ? 255 : in[p + size_t(source)];
                    ASSERT_EQ(out[p + size_t(i)], expected) << "pixel " << p / 4 << " byte " << i;
                }
        }
}
