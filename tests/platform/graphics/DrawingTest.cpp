/*
 * Checks drawing into BitmapContext over byte buffers that the caller owns: image draws for each
 * layout, source-over blending, y-up rectangles, scaling, clipping, banded large draws, rectangle
 * fills and snapshots. Canvas holds a buffer with four bytes per pixel plus a context drawing into
 * it, and reads bytes back by memory row. The rgba8 and grey helpers build the packed RGBA8
 * sources. Expected bytes are traced from the layout: in kBitmapInfoNoneSkipFirst, byte 0 is the
 * skipped or alpha byte and bytes 1 to 3 are red, green and blue.
 */
#include "platform/graphics/Drawing.h"

#include "support/Rgba8Format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using namespace graphics;
using Bytes = std::vector<uint8_t>;
using Pixel = std::array<uint8_t, 4>;

namespace {

// Rows are packed, so rowBytes is width times 4.
ImagePtr rgba8(int width, int height, const Bytes& pixels) {
    return Image::copy(pixels.data(), width, height, size_t(width) * 4, kRGBA8);
}

// A grey image with one value a pixel, top row first.
ImagePtr grey(int width, int height, const Bytes& values) {
    Bytes pixels;
    for (uint8_t v : values)
        pixels.insert(pixels.end(), {v, v, v, 255});
    return rgba8(width, height, pixels);
}

// buffer is declared before ctx, so it is built first and ctx gets a valid pointer. Members are
// destroyed in reverse order, so ctx also goes before the memory it draws into.
struct Canvas {
    int width, height;
    uint32_t info;
    Bytes buffer;
    std::unique_ptr<BitmapContext> ctx;

    // fill sets every byte first; the compositing cases overwrite it directly.
    Canvas(int w, int h, uint32_t bitmapInfo = kBitmapInfoNoneSkipFirst, uint8_t fill = 0)
        : width(w), height(h), info(bitmapInfo), buffer(size_t(w) * size_t(h) * 4, fill),
          ctx(BitmapContext::create(buffer.data(), w, h, 8, size_t(w) * 4, bitmapInfo)) {}

    // row is a memory row: row 0 is the first bytes of the buffer, where drawImage puts the
    // image's top row.
    Pixel at(int x, int row) const {
        const uint8_t* p = buffer.data() + (size_t(row) * size_t(width) + size_t(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // Byte 1 (red in the working layout) of every pixel, memory order.
    Bytes reds() const {
        Bytes out;
        for (size_t i = 1; i < buffer.size(); i += 4)
            out.push_back(buffer[i]);
        return out;
    }
};

} // namespace

// Refused: a null buffer, zero sides, 16 bits per component, rowBytes 7 (below 2 x 4), and bitmap
// info 0, 1 and 8194.
TEST(BitmapContext, CreationFails) {
    Bytes buffer(64);
    struct Case {
        const char* name;
        uint8_t* data;
        int width, height, bits;
        size_t rowBytes;
        uint32_t info;
    };
    const Case cases[] = {
        {"no buffer", nullptr, 2, 2, 8, 8, kBitmapInfoNoneSkipFirst},
        {"zero width", buffer.data(), 0, 2, 8, 8, kBitmapInfoNoneSkipFirst},
        {"zero height", buffer.data(), 2, 0, 8, 8, kBitmapInfoNoneSkipFirst},
        {"16 bits", buffer.data(), 2, 2, 16, 16, kBitmapInfoNoneSkipFirst},
        {"short rows", buffer.data(), 2, 2, 8, 7, kBitmapInfoNoneSkipFirst},
        {"info 0", buffer.data(), 2, 2, 8, 8, 0},
        {"info 1 (alpha last, not premultiplied)", buffer.data(), 2, 2, 8, 8, 1},
        {"info 8194", buffer.data(), 2, 2, 8, 8, 8194},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(BitmapContext::create(c.data, c.width, c.height, c.bits, c.rowBytes, c.info));
    }
    // rowBytes 12 exceeds the 8 needed, so padding is allowed. The context uses the caller's
    // buffer directly rather than a copy.
    const auto ctx = BitmapContext::create(buffer.data(), 2, 2, 8, 12, kBitmapInfoPremultipliedFirst);
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->data(), buffer.data());
    EXPECT_EQ(ctx->rowBytes(), 12u);
    // kBitmapInfoPremultipliedFirst reads back as the value 2.
    EXPECT_EQ(ctx->bitmapInfo(), 2u);
}

TEST(Drawing, EachLayoutPutsAnOpaqueColourInItsBytes) {
    using enum Channel;
    // The same opaque colour (10, 20, 30) from sources of each depth and order.
    const uint16_t wide[] = {30 * 257, 20 * 257, 10 * 257, 0};
    // Wide values are the 8-bit value times 257 (10 x 257 = 2570 maps back to exactly 10), and
    // floats are value / 255. The 16-bit source has X where alpha would be, so its 0 must not make
    // the pixel clear.
    const float floats[] = {10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1.0f};
    const uint8_t argbPremultiplied[] = {255, 10, 20, 30};
    // sizeof wide is 8 bytes, one row of one 16-bit pixel.
    const ImagePtr sources[] = {
        rgba8(1, 1, {10, 20, 30, 255}),
        Image::copy(wide, 1, 1, sizeof wide, PixelFormat{16, {B, G, R, X}, false}),
        Image::copy(floats, 1, 1, sizeof floats, PixelFormat{32, {R, G, B, A}, false}),
        Image::copy(argbPremultiplied, 1, 1, 4, PixelFormat{8, {A, R, G, B}, true}),
    };
    struct Case {
        uint32_t info;
        Pixel expected;
    };
    // Every layout writes the skip byte as 255. LittleEndianSkipFirst reverses memory order to B,
    // G, R, skip, and BigEndianSkipLast puts the skip byte last.
    const Case cases[] = {
        {kBitmapInfoNoneSkipFirst, {255, 10, 20, 30}},
        {kBitmapInfoPremultipliedFirst, {255, 10, 20, 30}},
        {kBitmapInfoLittleEndianSkipFirst, {30, 20, 10, 255}},
        {kBitmapInfoBigEndianSkipLast, {10, 20, 30, 255}},
    };
    for (const Case& c : cases) {
        for (size_t s = 0; s < std::size(sources); ++s) {
            SCOPED_TRACE(testing::Message() << "info " << c.info << ", source " << s);
            ASSERT_TRUE(sources[s]);
            Canvas canvas(2, 2, c.info);
            drawImage(*canvas.ctx, Rect(0, 0, 2, 2), sources[s]);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    EXPECT_EQ(canvas.at(x, y), c.expected);
        }
    }
}

// Red at alpha 128 contributes 255 x 128/255 = 128 red. Onto zeros the premultiplied layout stores
// alpha 128. Onto ones, each channel keeps 1 x 127/255, which is about 0.5 and rounds to 0. Onto
// opaque blue, alpha is 128 + 255 x 127/255 = 255.
TEST(Drawing, HalfTransparentPixelsCompositeSourceOver) {
    const ImagePtr red = rgba8(1, 1, {255, 0, 0, 128});
    struct Case {
        const char* name;
        uint32_t info;
        Pixel before, after;
    };
    const Case cases[] = {
        // Onto black, premultiplied by 128/255.
        {"skip first onto zeros", kBitmapInfoNoneSkipFirst, {0, 0, 0, 0}, {255, 128, 0, 0}},
        {"premultiplied onto zeros", kBitmapInfoPremultipliedFirst, {0, 0, 0, 0}, {128, 128, 0, 0}},
        {"skip last onto ones", kBitmapInfoBigEndianSkipLast, {1, 1, 1, 1}, {128, 0, 0, 255}},
        // 200 x (1 - 128/255) = 99.6 kept from below.
        {"skip first onto blue", kBitmapInfoNoneSkipFirst, {0, 0, 0, 200}, {255, 128, 0, 100}},
        // Opaque blue below stays opaque.
        {"premultiplied onto opaque blue",
         kBitmapInfoPremultipliedFirst,
         {255, 0, 0, 200},
         {255, 128, 0, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(1, 1, c.info);
        // The before bytes go straight into memory under the context, bypassing drawing.
        std::memcpy(canvas.buffer.data(), c.before.data(), 4);
        drawImage(*canvas.ctx, Rect(0, 0, 1, 1), red);
        EXPECT_EQ(canvas.at(0, 0), c.after);
    }

    // The same colour from a premultiplied source, and from a wide one (the float path).
    using enum Channel;
    // The premultiplied source already holds red scaled to 128. The 16-bit alpha 128 x 257 maps to
    // exactly 128/255, so both sources must match the 8-bit result.
    const uint8_t premultiplied[] = {128, 128, 0, 0};
    const uint16_t wide[] = {65535, 0, 0, 128 * 257};
    for (const ImagePtr& source : {Image::copy(premultiplied, 1, 1, 4, PixelFormat{8, {A, R, G, B}, true}),
                                   Image::copy(wide, 1, 1, 8, PixelFormat{16, {R, G, B, A}, false})}) {
        Canvas canvas(1, 1, kBitmapInfoNoneSkipFirst);
        drawImage(*canvas.ctx, Rect(0, 0, 1, 1), source);
        EXPECT_EQ(canvas.at(0, 0), (Pixel{255, 128, 0, 0}));
    }
}

TEST(Drawing, TopRowLandsInMemoryRowZero) {
    const ImagePtr image = grey(1, 2, {10, 20}); // top 10, bottom 20
    Canvas whole(1, 2);
    drawImage(*whole.ctx, Rect(0, 0, 1, 2), image);
    EXPECT_EQ(whole.reds(), (Bytes{10, 20}));

    // The lower half in y-up coordinates is the last memory rows; the rest is untouched.
    Canvas lower(1, 4);
    drawImage(*lower.ctx, Rect(0, 0, 1, 2), image);
    // In 1 x 4, the y-up rect (0, 0, 1, 2) covers memory rows 2 and 3. Each grey pixel lands as
    // 255 followed by the value three times.
    EXPECT_EQ(lower.buffer, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 255, 10, 10, 10, 255, 20, 20, 20}));

    // A negative height is the same rectangle, not a flip.
    Canvas negative(1, 2);
    // The rect is normalised to origin y 0 and height 2, covering the same pixels.
    drawImage(*negative.ctx, Rect(0, 2, 1, -2), image);
    EXPECT_EQ(negative.reds(), (Bytes{10, 20}));
}

TEST(Drawing, Scaling) {
    struct Case {
        const char* name;
        ImagePtr image;
        int width, height;
        Bytes expected;
    };
    // Downscaling averages the area: each checker block is two 0s and two 255s, so 127.5 rounds to
    // 128. For two thirds, output 0 covers source 0 to 1.5: (0 x 1 + 90 x 0.5) / 1.5 = 30; output
    // 1 gives (90 x 0.5 + 180) / 1.5 = 150. Doubling samples at 0.25 and 0.75 between the two
    // centres: 63.75 rounds to 64 and 191.25 to 191.
    const Case cases[] = {
        {"checker 4x4 to 2x2 averages",
         grey(4, 4, {0, 255, 0, 255, 255, 0, 255, 0, 0, 255, 0, 255, 255, 0, 255, 0}),
         2,
         2,
         {128, 128, 128, 128}},
        {"blocks 4x4 to 2x2",
         grey(4, 4, {10, 10, 50, 50, 10, 10, 50, 50, 90, 90, 0, 0, 90, 90, 0, 0}),
         2,
         2,
         {10, 50, 90, 0}},
        {"row halved", grey(4, 1, {0, 100, 200, 250}), 2, 1, {50, 225}},
        {"row by two thirds", grey(3, 1, {0, 90, 180}), 2, 1, {30, 150}},
        // Source centres at -0.25, 0.25, 0.75, 1.25: edges extend, the middle interpolates.
        {"row doubled", grey(2, 1, {0, 255}), 4, 1, {0, 64, 191, 255}},
        {"column doubled", grey(1, 2, {0, 255}), 1, 4, {0, 64, 191, 255}},
        {"one pixel stretched", grey(1, 1, {77}), 3, 2, {77, 77, 77, 77, 77, 77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(c.width, c.height);
        drawImage(*canvas.ctx, Rect(0, 0, c.width, c.height), c.image);
        EXPECT_EQ(canvas.reds(), c.expected);
    }
}

TEST(Drawing, ClipsToTheContextAndIgnoresNothingToDraw) {
    const ImagePtr image = grey(4, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    Canvas canvas(2, 2);
    // Same scale, one pixel off to the left and one up (y-up: the top overhangs).
    drawImage(*canvas.ctx, Rect(-1, -1, 4, 4), image);
    // Canvas columns 0 and 1 hit image columns 1 and 2. The image top sits at y 3, so memory row 0
    // (y 1 to 2) reads image row 1 (6, 7) and memory row 1 reads image row 2 (10, 11).
    EXPECT_EQ(canvas.reds(), (Bytes{6, 7, 10, 11}));

    Canvas untouched(2, 2);
    drawImage(*untouched.ctx, Rect(5, 5, 4, 4), image);
    drawImage(*untouched.ctx, Rect::null(), image);
    drawImage(*untouched.ctx, Rect(0, 0, 0, 2), image);
    drawImage(*untouched.ctx, Rect(0, 0, 2, 2), nullptr);
    // A width of 1e-310 is subnormal and covers no pixel centre, so nothing is drawn.
    drawImage(*untouched.ctx, Rect(0.4, 0, 1e-310, 1), image);
    // Each draw above left the buffer untouched: a rect wholly outside, the null rect, zero width,
    // a null image, and the hair-thin rect.
    EXPECT_EQ(untouched.buffer, Bytes(16, 0));

    // A sliver over one pixel centre squeezes the whole width into it.
    Canvas sliver(2, 1);
    // Pixel 0's centre (0.5) lies inside 0.4 to 0.6, so it gets the average of all four: (0 + 100
    // + 200 + 100) / 4 = 100. Pixel 1's centre at 1.5 is outside and stays 0.
    drawImage(*sliver.ctx, Rect(0.4, 0, 0.2, 1), grey(4, 1, {0, 100, 200, 100}));
    EXPECT_EQ(sliver.reds(), (Bytes{100, 0}));
}

TEST(Drawing, LargeDrawsMatchRowByRow) {
    // Big enough to be split over threads: every band must land on its own rows.
    const int w = 600, h = 400;
    Bytes pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The red value is the same across each 2 x 2 block, so halving, which averages each
            // block, must return it exactly. Green and blue carry the low bytes of x and y, which
            // tags every position.
            const uint8_t v = uint8_t((x / 2) * 7 + (y / 2) * 3);
            pixels.insert(pixels.end(), {v, uint8_t(x), uint8_t(y), 255});
        }
    const ImagePtr image = rgba8(w, h, pixels);

    Canvas same(w, h);
    drawImage(*same.ctx, Rect(0, 0, w, h), image);
    Canvas half(w / 2, h / 2);
    drawImage(*half.ctx, Rect(0, 0, w / 2, h / 2), image);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* src = pixels.data() + (size_t(y) * w + size_t(x)) * 4;
            ASSERT_EQ(same.at(x, y), (Pixel{255, src[0], src[1], src[2]})) << x << "," << y;
            if (x % 2 == 0 && y % 2 == 0) {
                // Byte 1 is red in this layout.
                ASSERT_EQ(half.at(x / 2, y / 2)[1], src[0]) << x << "," << y;
            }
        }
}

TEST(Drawing, FillRect) {
    Canvas canvas(3, 2, kBitmapInfoNoneSkipFirst);
    // In y-up terms, row 0 is the bottom, so this fill touches memory row 1 only, at x 1 and 2.
    fillRect(*canvas.ctx, Rect(1, 0, 2, 1), Color{1, 0, 0, 1}); // lower row, right two pixels
    // Half-alpha blue gives 127.5, stored as 128, and leaves 255 x 0.5 = 127.5, stored as 128, of
    // the red below. The skip byte stays 255.
    fillRect(*canvas.ctx, Rect(0, 0, 3, 2), Color{0, 0, 1, 0.5});
    EXPECT_EQ(canvas.at(0, 0), (Pixel{255, 0, 0, 128}));
    EXPECT_EQ(canvas.at(0, 1), (Pixel{255, 0, 0, 128}));
    EXPECT_EQ(canvas.at(1, 1), (Pixel{255, 128, 0, 128}));
    EXPECT_EQ(canvas.at(2, 1), (Pixel{255, 128, 0, 128}));

    Canvas everything(2, 2, kBitmapInfoPremultipliedFirst);
    // The infinite rect fills the whole context; opaque green is stored as alpha 255, then 0, 255,
    // 0.
    fillRect(*everything.ctx, Rect::infinite(), Color{0, 1, 0, 1});
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(everything.at(i % 2, i / 2), (Pixel{255, 0, 255, 0}));
}

// LittleEndianSkipFirst stores B, G, R, skip, so red is 0, 0, 255, 255. Filling the buffer with 9s
// afterwards shows the image holds its own copy.
TEST(Drawing, CreateImageCopiesThePixelsOfThatMoment) {
    Canvas canvas(2, 1, kBitmapInfoLittleEndianSkipFirst);
    fillRect(*canvas.ctx, Rect(0, 0, 2, 1), Color{1, 0, 0, 1});
    const ImagePtr image = createImage(*canvas.ctx);
    ASSERT_TRUE(image);
    std::fill(canvas.buffer.begin(), canvas.buffer.end(), 9);
    EXPECT_EQ(image->width(), 2);
    EXPECT_EQ(image->height(), 1);
    EXPECT_EQ(image->format(), *pixelFormatForBitmapInfo(kBitmapInfoLittleEndianSkipFirst));
    EXPECT_EQ(Bytes(image->data(), image->data() + 8), (Bytes{0, 0, 255, 255, 0, 0, 255, 255}));

    // Drawn back through another layout it keeps its colour.
    Canvas back(2, 1);
    drawImage(*back.ctx, Rect(0, 0, 2, 1), image);
    // Drawn into NoneSkipFirst, the same red becomes 255, 255, 0, 0.
    EXPECT_EQ(back.buffer, (Bytes{255, 255, 0, 0, 255, 255, 0, 0}));
}
