/*
 * Tests the image helpers that fit and cover sizes, place and crop cover images, apply
 * orientations 1 to 8, test for black, and trim transparent or black borders. They also convert
 * between engine images and QImage in several depths and channel orders, and write JPEG, PNG and
 * TIFF files. Text measurement and the list shuffle are tested too. Each helper is called directly
 * on small images whose expected pixels are worked out by hand. coverOrigin results are y-up
 * origins.
 */
#include "controls/ImageAdditional.h"
#include "controls/Shuffle.h"
#include "controls/TextGeometrics.h"
#include "platform/imageio/ImageSource.h"
#include "support/FilledImage.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

using namespace ImageAdditional;

// Fit scales by the smaller of the two ratios and cover by the larger. For 400 x 200 into 100 x
// 100 the ratios are 0.25 and 0.5, giving 100 x 50 and 200 x 100. For 4000 x 3000 into 1600 x 1000
// they are 0.4 and 1/3, giving 1333.33 x 1000 and 1600 x 1200.
TEST(ImageAdditional, FitAndCoverSizes) {
    struct Case {
        QSizeF source, target, fit, cover;
    };
    const Case cases[] = {
        {{400, 200}, {100, 100}, {100, 50}, {200, 100}},
        {{300, 300}, {80, 120}, {80, 80}, {120, 120}},
        {{200, 400}, {100, 100}, {50, 100}, {100, 200}},
        {{4000, 3000}, {1600, 1000}, {1333.3333333333333 * 1.0, 1000}, {1600, 1200}},
    };
    for (const Case& c : cases) {
        const QSizeF fit = scaledSizeToFit(c.source, c.target), cover = scaledSizeToCover(c.source, c.target);
        EXPECT_NEAR(fit.width(), c.fit.width(), 1e-3) << c.source.width() << "x" << c.source.height();
        EXPECT_NEAR(fit.height(), c.fit.height(), 1e-3);
        EXPECT_NEAR(cover.width(), c.cover.width(), 1e-3);
        EXPECT_NEAR(cover.height(), c.cover.height(), 1e-3);
    }
    // A centred 200-wide cover on a 100-wide target is shifted left by half the 100-point excess;
    // kRight shifts it by the whole excess. An alignment the code does not know, 42, leaves the
    // origin at 0,0.
    EXPECT_EQ(coverOrigin({200, 100}, {100, 100}, kCenter), QPointF(-50, 0));
    EXPECT_EQ(coverOrigin({200, 100}, {100, 100}, kRight), QPointF(-100, 0));
    // The origins are y-up, so showing the top of a cover 100 points too high puts its origin the
    // full 100 below.
    EXPECT_EQ(coverOrigin({100, 200}, {100, 100}, kTop), QPointF(0, -100));
    EXPECT_EQ(coverOrigin({100, 200}, {100, 100}, 42), QPointF(0, 0));
}

TEST(ImageAdditional, CoverImageKeepsTheMiddleWhenCentred) {
    uiApplication();
    // Left third red, middle green, right third blue: covering a square keeps the green middle.
    QImage source(300, 100, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 100; ++y)
            source.setPixelColor(x, y, x < 100 ? Qt::red : x < 200 ? Qt::green : Qt::blue);
    // The 300 x 100 source covers 50 x 50 as 150 x 50, and centring crops scaled columns 50 to 99.
    // Crop pixel (2,2) lies at scaled column 52, source column about 104, still green.
    const QImage centred = scaledImageToCover(source, {50, 50});
    ASSERT_EQ(centred.size(), QSize(50, 50));
    EXPECT_EQ(centred.pixelColor(25, 25), QColor(Qt::green));
    EXPECT_EQ(centred.pixelColor(2, 2), QColor(Qt::green));
    // Aligned left, the crop keeps the first 50 scaled columns, all of them from the red third.
    EXPECT_EQ(scaledImageToCover(source, {50, 50}, kLeft).pixelColor(25, 25), QColor(Qt::red));
    // Fitting 300 x 100 into 60 x 60 gives a 60 x 20 band centred on rows 20 to 39. Row 30 falls
    // inside it and row 20 on its edge.
    const QImage fitted = scaledImageToFit(source, {60, 60}, true);
    EXPECT_EQ(fitted.pixelColor(30, 2).alpha(), 0); // above the fitted 60 x 20 band
    EXPECT_EQ(fitted.pixelColor(30, 30), QColor(Qt::green));
    EXPECT_EQ(fitted.pixelColor(30, 20), QColor(Qt::black)); // the frame
}

TEST(ImageAdditional, OrientationsPutTheMarkedCornerUpright) {
    uiApplication();
    // Stored 3 x 2: red at the top-left pixel, green just right of it.
    QImage stored = filled(3, 2, Qt::white);
    stored.setPixelColor(0, 0, Qt::red);
    stored.setPixelColor(1, 0, Qt::green);
    struct Case {
        int orientation;
        QSize size;
        QPoint red, green;
    };
    // Orientations 2 to 4 keep 3 x 2 and mirror or turn half around. Orientations 5 to 8 swap the
    // axes to 2 x 3. For example, 6 is a clockwise quarter turn, moving red to the top-right with
    // green below it. The out-of-range 9 leaves the image as stored, like 1.
    const Case cases[] = {
        {1, {3, 2}, {0, 0}, {1, 0}}, {2, {3, 2}, {2, 0}, {1, 0}}, {3, {3, 2}, {2, 1}, {1, 1}},
        {4, {3, 2}, {0, 1}, {1, 1}}, {5, {2, 3}, {0, 0}, {0, 1}}, {6, {2, 3}, {1, 0}, {1, 1}},
        {7, {2, 3}, {1, 2}, {1, 1}}, {8, {2, 3}, {0, 2}, {0, 1}}, {9, {3, 2}, {0, 0}, {1, 0}},
    };
    for (const Case& c : cases) {
        const QImage upright = imageWithOrientation(stored, c.orientation);
        ASSERT_EQ(upright.size(), c.size) << c.orientation;
        EXPECT_EQ(upright.pixelColor(c.red), QColor(Qt::red)) << c.orientation;
        EXPECT_EQ(upright.pixelColor(c.green), QColor(Qt::green)) << c.orientation;
    }
}

// Fully transparent pixels still count as black because alpha is ignored. A single blue value of 1
// is enough to fail the test, and a null image is not black.
TEST(ImageAdditional, BlackTestIgnoresAlpha) {
    uiApplication();
    EXPECT_TRUE(isBlackColorImage(filled(8, 8, Qt::black)));
    EXPECT_TRUE(isBlackColorImage(filled(8, 8, Qt::transparent)));
    QImage speck = filled(8, 8, Qt::black);
    speck.setPixelColor(7, 7, QColor(0, 0, 1));
    EXPECT_FALSE(isBlackColorImage(speck));
    EXPECT_FALSE(isBlackColorImage(QImage()));
}

TEST(ImageAdditional, TrimmingKeepsTheRectangleThatHoldsPixels) {
    uiApplication();
    QImage image = filled(10, 8, Qt::transparent);
    for (int x = 2; x < 6; ++x)
        for (int y = 1; y < 4; ++y)
            image.setPixelColor(x, y, Qt::red);
    QRect kept;
    // The red block covers columns 2 to 5 and rows 1 to 3, so only a 4 x 3 image is kept.
    const QImage trimmed = imageByRemovingTransparentAreas(image, &kept);
    EXPECT_EQ(trimmed.size(), QSize(4, 3));
    EXPECT_EQ(kept, QRect(2, 4, 4, 3)); // y-up: four empty rows below the red block
    // A lone white pixel inside black trims to 1 x 1. An all-black image trims to a null image
    // with an empty kept rectangle.
    QImage framed = filled(6, 6, Qt::black);
    framed.setPixelColor(3, 3, Qt::white);
    EXPECT_EQ(imageByRemovingBlackAreas(framed, &kept).size(), QSize(1, 1));
    EXPECT_TRUE(imageByRemovingBlackAreas(filled(3, 3, Qt::black), &kept).isNull());
    EXPECT_EQ(kept.size(), QSize(0, 0));
}

TEST(ImageAdditional, EngineImagesRoundTripByteForByte) {
    uiApplication();
    // R,G,B,A straight alpha with a translucent pixel; premultiplied on the way into Qt.
    const uint8_t rgba[] = {255, 0, 0, 255, 0, 128, 0, 255, 10, 20, 30, 255, 200, 100, 50, 128};
    // Two pixels a row, eight bytes a row. Row 0 holds red and green, row 1 holds 10,20,30 and the
    // half-transparent pixel at 1,1.
    const graphics::ImagePtr image = graphics::Image::copy(rgba, 2, 2, 8, graphics::PixelFormat{});
    const QImage qt = toQImage(image);
    ASSERT_EQ(qt.size(), QSize(2, 2));
    EXPECT_EQ(qt.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(qt.pixelColor(0, 1), QColor(10, 20, 30));
    EXPECT_EQ(qAlpha(qt.pixel(1, 1)), 128);
    const graphics::ImagePtr back = fromQImage(qt);
    ASSERT_TRUE(back);
    const QImage again = toQImage(back);
    // Converting back to the engine and out again must reproduce the first QImage exactly.
    EXPECT_EQ(again, qt);
    // 16 bits per component come through the 8-bit drawing.
    const uint16_t deep[] = {65535, 0, 0, 65535};
    graphics::PixelFormat format;
    format.bitsPerComponent = 16;
    // Full-scale 65535 in 16 bits comes out as 255 in 8 bits. Null input gives a null result both
    // ways.
    const QImage fromDeep = toQImage(graphics::Image::copy(deep, 1, 1, 8, format));
    EXPECT_EQ(fromDeep.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_TRUE(toQImage(nullptr).isNull());
    EXPECT_EQ(fromQImage(QImage()), nullptr);
}

TEST(ImageAdditional, WritersProduceReadableFiles) {
    uiApplication();
    TemporaryDirectory dir;
    const QImage picture = filled(12, 9, QColor(40, 90, 200));
    for (auto [writer, name] :
         {std::pair{&saveJPEGPath, "a.jpg"}, {&savePNGPath, "a.png"}, {&saveTIFFPath, "a.tiff"}}) {
        // Each file is read back through ImageSource, not Qt, and must report the 12 x 9 size.
        // Writing into a missing folder returns false.
        ASSERT_TRUE(writer(picture, dir.file(name))) << name;
        auto source = imageio::ImageSource::createWithPath(dir.file(name));
        ASSERT_TRUE(source) << name;
        const graphics::ImagePtr read = source->createImage();
        ASSERT_TRUE(read) << name;
        EXPECT_EQ(read->width(), 12);
        EXPECT_EQ(read->height(), 9);
    }
    EXPECT_FALSE(savePNGPath(picture, dir.file("no/such/folder/a.png")));
}

TEST(TextGeometrics, TrailingNewlineAddsNoLineAndEmptyTextIsZero) {
    uiApplication();
    const QFont font("Helvetica", 13);
    // Heights are compared against one line at width 400. Two lines are about twice that, within a
    // point. At width 40 the sentence wraps past two lines.
    const double one = TextGeometrics::heightForWidth("One line", font, 400);
    EXPECT_GT(one, 0);
    EXPECT_DOUBLE_EQ(TextGeometrics::heightForWidth("One line\n", font, 400), one);
    EXPECT_NEAR(TextGeometrics::heightForWidth("One\nTwo", font, 400), 2 * one, 1.0);
    EXPECT_GT(TextGeometrics::heightForWidth("many words that will wrap over lines", font, 40), 2 * one);
    EXPECT_EQ(TextGeometrics::sizeForWidth("", font, 100, 100), QSizeF(0, 0));
    EXPECT_GT(TextGeometrics::widthForHeight("Wide text", font, 100),
              TextGeometrics::widthForHeight("W", font, 100));
}

// Lists of one or no elements stay as they are. For 50 values, sorting the shuffled copy must give
// 0 to 49 back, proving none were lost or duplicated, and is_sorted shows that the order changed.
TEST(Shuffle, KeepsEveryElementAndLeavesTinyListsAlone) {
    std::vector<int> one{7};
    shuffle(one);
    EXPECT_EQ(one, std::vector<int>{7});
    std::vector<int> none;
    shuffle(none);
    EXPECT_TRUE(none.empty());
    std::vector<int> many(50);
    for (int i = 0; i < 50; ++i)
        many[i] = i;
    Random::seed(1);
    shuffle(many);
    std::vector<int> sorted = many;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(sorted[i], i);
    EXPECT_FALSE(std::is_sorted(many.begin(), many.end()));
}

TEST(ImageAdditional, SourcesWithoutAreaFitAndCoverNothing) {
    // A source with zero, negative, NaN or infinite width or height has no area, so both fit and
    // cover return 0 x 0.
    const QSizeF empty[] = {{0, 100}, {100, 0}, {0, 0}, {-5, 10}, {std::nan(""), 10}, {INFINITY, 10}};
    for (const QSizeF& source : empty) {
        EXPECT_EQ(scaledSizeToFit(source, {80, 120}), QSizeF(0, 0))
            << source.width() << "x" << source.height();
        EXPECT_EQ(scaledSizeToCover(source, {80, 120}), QSizeF(0, 0))
            << source.width() << "x" << source.height();
    }
}

TEST(ImageAdditional, EveryAlignmentPlacesTheCoverImage) {
    // A 300 x 200 cover of a 100 x 100 target: 200 points too wide, 100 too high; y-up origins.
    const QPointF expected[] = {{-100, -50}, {-100, -100}, {0, -100}, {-200, -100}, {0, -50},
                                {-100, 0},   {0, 0},       {-200, 0}, {-200, -50}};
    // expected is indexed by the alignment value itself, so its entries follow the constants in
    // numeric order from kCenter through kRight.
    for (int alignment = kCenter; alignment <= kRight; ++alignment)
        EXPECT_EQ(coverOrigin({300, 200}, {100, 100}, alignment), expected[alignment]) << alignment;
    // A negative alignment is treated like an unknown one and gives 0,0.
    EXPECT_EQ(coverOrigin({300, 200}, {100, 100}, -1), QPointF(0, 0));
}

TEST(ImageAdditional, BlackTestScansEveryPixelOfAHighDensityPicture) {
    uiApplication();
    // Half as many points as pixels: a scan sized in points would stop at the top-left quarter.
    QImage picture = filled(8, 8, Qt::black);
    picture.setDevicePixelRatio(2);
    EXPECT_TRUE(isBlackColorImage(picture));
    picture.setPixelColor(7, 7, Qt::white);
    EXPECT_FALSE(isBlackColorImage(picture));
}

// One pattern, straight R,G,B,A in 8 bits: opaque primaries, a dark grey, a half-transparent
// orange and a clear pixel.
struct PatternPixel {
    int r, g, b, a;
};
constexpr PatternPixel kPattern[] = {
    {255, 0, 0, 255}, {0, 128, 0, 255}, {10, 20, 30, 255}, {200, 100, 50, 128}, {0, 0, 0, 0}};
// kPatternWidth must equal the number of kPattern entries; it is both the row's pixel count and
// the loop bound.
constexpr int kPatternWidth = 5;

// Rounds c × a / 255. At alpha 128, 200 becomes 100, 100 becomes 50 and 50 becomes 25.
int premultipliedComponent(int c, int a) {
    return int(std::lround(c * a / 255.0));
}

// The pattern laid out in a format: components in the format's order, scaled to its depth,
// premultiplied when it is.
graphics::ImagePtr patternIn(const graphics::PixelFormat& format) {
    // Only depths of 8, 16 and 32 bits produce 1, 2 or 4 bytes a component that the writes below
    // handle.
    const int bytes = format.bitsPerComponent / 8;
    std::vector<uint8_t> row(size_t(kPatternWidth) * 4 * size_t(bytes));
    for (int x = 0; x < kPatternWidth; ++x) {
        const PatternPixel& p = kPattern[x];
        for (int i = 0; i < 4; ++i) {
            // format.order names the channel held in each of the four slots, so ARGB puts alpha in
            // slot 0.
            const graphics::Channel channel = format.order[size_t(i)];
            int value = channel == graphics::Channel::R   ? p.r
                        : channel == graphics::Channel::G ? p.g
                        : channel == graphics::Channel::B ? p.b
                                                          : p.a;
            // Premultiplying in 8 bits before widening gives the 16-bit and float layouts the same
            // rounded values as the 8-bit ones.
            if (format.premultiplied && channel != graphics::Channel::A)
                value = premultipliedComponent(value, p.a);
            uint8_t* at = row.data() + (size_t(x) * 4 + size_t(i)) * size_t(bytes);
            if (bytes == 1) *at = uint8_t(value);
            if (bytes == 2) {
                // Multiplying by 257 maps 0 to 0 and 255 to 65535 exactly. memcpy stores the value
                // in native byte order without an unaligned write.
                const uint16_t wide = uint16_t(value * 257);
                std::memcpy(at, &wide, 2);
            }
            if (bytes == 4) {
                // Float components are normalised so that 255 becomes 1.0.
                const float real = float(value) / 255.0f;
                std::memcpy(at, &real, 4);
            }
        }
    }
    // One row of five pixels; the row's byte count is 5 × 4 × bytes, for example 80 in float.
    return graphics::Image::copy(row.data(), kPatternWidth, 1, row.size(), format);
}

TEST(ImageAdditional, APixelPatternSurvivesConversionInEveryDepthAndLayout) {
    uiApplication();
    using graphics::Channel;
    struct Case {
        const char* name;
        int bits;
        std::array<Channel, 4> order;
        bool premultiplied;
    };
    const Case cases[] = {
        {"8-bit RGBA straight", 8, {Channel::R, Channel::G, Channel::B, Channel::A}, false},
        {"8-bit RGBA premultiplied", 8, {Channel::R, Channel::G, Channel::B, Channel::A}, true},
        {"8-bit ARGB straight", 8, {Channel::A, Channel::R, Channel::G, Channel::B}, false},
        {"8-bit BGRA premultiplied", 8, {Channel::B, Channel::G, Channel::R, Channel::A}, true},
        {"16-bit RGBA straight", 16, {Channel::R, Channel::G, Channel::B, Channel::A}, false},
        {"16-bit RGBA premultiplied", 16, {Channel::R, Channel::G, Channel::B, Channel::A}, true},
        {"32-bit float RGBA straight", 32, {Channel::R, Channel::G, Channel::B, Channel::A}, false},
        {"32-bit float RGBA premultiplied", 32, {Channel::R, Channel::G, Channel::B, Channel::A}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graphics::PixelFormat format;
        format.bitsPerComponent = c.bits;
        format.order = c.order;
        format.premultiplied = c.premultiplied;
        const graphics::ImagePtr source = patternIn(format);
        ASSERT_TRUE(source);
        const QImage qt = toQImage(source);
        ASSERT_EQ(qt.size(), QSize(kPatternWidth, 1));
        // Every depth and channel order comes out in the same premultiplied ARGB32 format.
        ASSERT_EQ(qt.format(), QImage::Format_ARGB32_Premultiplied);
        for (int x = 0; x < kPatternWidth; ++x) {
            const PatternPixel& p = kPattern[x];
            const QRgb pixel = qt.pixel(x, 0); // premultiplied, as stored
            EXPECT_EQ(qAlpha(pixel), p.a) << x;
            // A tolerance of 1 allows for rounding on the way through, while opaque pixels must
            // match exactly. The clear pixel must come out as all zeros.
            EXPECT_NEAR(qRed(pixel), premultipliedComponent(p.r, p.a), 1) << x;
            EXPECT_NEAR(qGreen(pixel), premultipliedComponent(p.g, p.a), 1) << x;
            EXPECT_NEAR(qBlue(pixel), premultipliedComponent(p.b, p.a), 1) << x;
            if (p.a == 255) EXPECT_EQ(qt.pixelColor(x, 0), QColor(p.r, p.g, p.b)) << x; // opaque: exact
        }
        // Back into the engine and out again changes nothing.
        const graphics::ImagePtr back = fromQImage(qt);
        ASSERT_TRUE(back);
        EXPECT_EQ(toQImage(back), qt);
    }
}
