#include "imageview/DabStamp.h"
#include "imageview/CICustomFilterTwoImages.h"
#include "imageview/CIFilterRadialBrush.h"
#include "imageview/MaskCompositing.h"
#include "platform/coreimage/Context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Every stored byte of the buffer over its extent, top row first.
std::vector<uint8_t> bytesOf(const coreimage::ImageAccumulator& buffer) {
    const graphics::Rect e = buffer.extent();
    const size_t rowBytes = size_t(e.width()) * size_t(buffer.format().bytesPerPixel());
    std::vector<uint8_t> bytes(rowBytes * size_t(e.height()));
    EXPECT_TRUE(coreimage::Context().render(buffer.image(), bytes.data(), rowBytes, e, buffer.format()));
    return bytes;
}

// A buffer of 150 x 110 pixels holding grey levels that change across and up, so that both the
// larger-of and the erase rule meet every kind of value.
std::unique_ptr<coreimage::ImageAccumulator> patterned(const graphics::PixelFormat& format) {
    const int w = 150, h = 110;
    auto* rgba = new uint8_t[size_t(w) * h * 4];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            p[0] = p[1] = p[2] = uint8_t((x * 7 + y * 13) % 256);
            p[3] = 255;
        }
    const graphics::ImagePtr bitmap =
        graphics::Image::adopt(rgba, w, h, size_t(w) * 4, coreimage::kRGBA8Premultiplied,
                               [](void* p) { delete[] static_cast<uint8_t*>(p); });
    auto buffer = coreimage::ImageAccumulator::imageAccumulatorWithExtent(graphics::Rect(0, 0, w, h), format);
    buffer->setImage(coreimage::Image::imageWithCGImage(bitmap));
    return buffer;
}

struct Case {
    const char* name;
    bool erase;
    double x, y, inner, outer, opacity;
    graphics::Color colour0{1, 1, 1, 1}, colour1{1, 1, 1, 0};
};

} // namespace

// The direct stamp writes what the brush filter combined with the buffer writes there, byte for
// byte: hard, soft and partly soft brushes, whole and fractional centres, opacities, dabs over
// the buffer's edges, and an outer radius whose single-precision square leaves out a column of the
// dab's pixels (written transparent by the filters).
TEST(DabStamp, WritesTheBytesOfTheBrushFilterCombinedWithTheBuffer) {
    CIFilterRadialBrush::registerFilter();
    CICustomFilterTwoImages::registerFilter("EraseFilter");
    CICustomFilterTwoImages::registerFilter("ComposeTwoMasks");
    const Case cases[] = {
        {"paint soft", false, 70.3, 40.8, 0, 24.6, 1},
        {"paint hard", false, 20, 30, 12, 12, 1},
        {"paint half soft", false, 75.5, 55.5, 9.25, 27.75, 1},
        {"paint over the corner", false, 3.2, 104.1, 0, 18, 1},
        {"paint past the right edge", false, 147.9, 60, 5, 15, 1},
        {"paint tiny", false, 40.5, 40.5, 0, 0.6, 1},
        {"paint float square", false, 50.5, 50.5, 0, 10.000000001, 1},
        {"erase soft", true, 70.3, 40.8, 0, 24.6, 0.25},
        {"erase hard", true, 20, 30, 12, 12, 0.81},
        {"erase half soft", true, 75.5, 55.5, 9.25, 27.75, 1},
        {"erase over the corner", true, 148.6, 1.4, 0, 30, 0.5},
        {"erase float square", true, 50.5, 50.5, 0, 10.000000001, 0.36},
        // Larger than the buffer: rows whose every pixel lies beyond the outer radius, and rows
        // crossing the circle near its edge.
        {"paint wide soft", false, 60.25, 50.75, 0, 140.4, 1},
        {"paint wide hard", false, 90.5, 20.2, 70.3, 70.3, 1},
        {"erase wide soft", true, 60.25, 50.75, 0, 140.4, 0.49},
        // Brushes of other colours: channels apart, and an outer colour that is not transparent,
        // so the pixels beyond the radius change too.
        {"paint coloured", false, 70.3, 40.8, 4, 36.2, 0.8, {0.9, 0.4, 0.1, 1}, {0.2, 0.6, 1, 0.5}},
        {"paint coloured edge", false, 5.5, 5.5, 0, 30, 1, {1, 1, 1, 1}, {0.7, 0.7, 0.7, 0.9}},
        {"erase coloured", true, 70.3, 40.8, 4, 36.2, 0.8, {0.9, 0.4, 0.1, 1}, {0.2, 0.6, 1, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const graphics::PixelFormat format =
            c.erase ? MaskCompositing::kRGBA16 : coreimage::kRGBA8Premultiplied;
        auto direct = patterned(format), filtered = patterned(format);
        const graphics::Color colour0 = c.colour0, colour1 = c.colour1;

        ASSERT_TRUE((DabStamp{{c.x, c.y}, colour0, colour1, c.inner, c.outer, c.opacity}.stamp(
            *direct, c.erase, c.outer)));

        auto brush = CIFilterRadialBrush::filterWithName("CIFilterRadialBrush");
        brush->setValue("inputCenter", coreimage::Vector(c.x, c.y));
        brush->setValue("inputColor0", colour0);
        brush->setValue("inputColor1", colour1);
        brush->setValue("inputRadius0", c.inner);
        brush->setValue("inputRadius1", c.outer);
        brush->setValue("inputSoftness", 1.0);
        brush->setValue("inputOpacity", c.opacity);
        auto combine = CICustomFilterTwoImages::filterWithName(c.erase ? "EraseFilter" : "ComposeTwoMasks");
        ASSERT_TRUE(combine);
        combine->setValue("inputImage", brush->outputImage());
        combine->setValue("inputImageSecond", filtered->image());
        const coreimage::PixelRect covered =
            coreimage::pixelsInside(graphics::Rect(c.x - c.outer, c.y - c.outer, 2 * c.outer, 2 * c.outer));
        ASSERT_TRUE(filtered->setImage(combine->outputImage(),
                                       graphics::Rect(covered.x, covered.y, covered.width, covered.height)));

        const std::vector<uint8_t> want = bytesOf(*filtered), got = bytesOf(*direct);
        ASSERT_EQ(got.size(), want.size());
        size_t differing = 0;
        for (size_t i = 0; i < got.size(); ++i)
            differing += got[i] != want[i];
        EXPECT_EQ(differing, 0u);
        // The dab changed something, so the comparison is not of two untouched buffers.
        EXPECT_NE(got, bytesOf(*patterned(format)));
    }
}

// A buffer of a format the mode does not write is refused and left as it was.
TEST(DabStamp, RefusesABufferOfTheOtherModesFormat) {
    for (const bool erase : {false, true}) {
        const graphics::PixelFormat other = erase ? coreimage::kRGBA8Premultiplied : MaskCompositing::kRGBA16;
        auto buffer = patterned(other);
        const std::vector<uint8_t> before = bytesOf(*buffer);
        EXPECT_FALSE((DabStamp{{40, 40}, {1, 1, 1, 1}, {1, 1, 1, 0}, 0, 20, 1}.stamp(*buffer, erase, 20)));
        EXPECT_EQ(bytesOf(*buffer), before);
    }
}
