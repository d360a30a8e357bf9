// Writing with ImageDestination and reading back with ImageSource, format by format.
#include "platform/imageio/Fixtures.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/TypeIdentifiers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace imageio;
using foundation::Dictionary;

namespace {

struct RoundTrip {
    const char* name;
    const char* type;
    int bits; // of the image written
    bool alpha;
    Dictionary options;
    double tolerance; // largest difference of a component, 0-1
    // This is the depth of the image read back, which can differ from bits. Radiance is written
    // from 8 bits and read back as 32.
    int decodedBits;
    int tiffCompression; // expected in "{TIFF}" of the file read back; 0: not checked
    // Each case is 48 by 32 unless it names its own size, as TIFFTall does with 37 by 150.
    int width = 48, height = 32;
};

// The TIFFDeflate case requests 32946 and expects 8 back, so the compression read back need not
// equal the one requested.
std::vector<RoundTrip> roundTrips() {
    return {
        {"JPEG", "public.jpeg", 8, false, {{kLossyCompressionQuality, 0.95}}, 0.05, 8, 0},
        {"PNG8", "public.png", 8, true, {}, 0.0, 8, 0},
        {"PNG16", "public.png", 16, true, {{"Depth", 16}}, 0.0, 16, 0},
        {"TIFFNone", "public.tiff", 8, false, {{"{TIFF}", Dictionary{{"Compression", 1}}}}, 0.0, 8, 1},
        {"TIFFLZW16",
         "public.tiff",
         16,
         true,
         {{"Depth", 16}, {"{TIFF}", Dictionary{{"Compression", 5}}}},
         0.0,
         16,
         5},
        // Rows of 8-bit colour are written in bands: a height that is no multiple of one.
        {"TIFFTall",
         "public.tiff",
         8,
         false,
         {{"{TIFF}", Dictionary{{"Compression", 1}}}},
         0.0,
         8,
         1,
         37,
         150},
        {"TIFFDeflate", "public.tiff", 8, false, {{"{TIFF}", Dictionary{{"Compression", 32946}}}}, 0.0, 8, 8},
        {"TIFFPackBits",
         "public.tiff",
         8,
         true,
         {{"{TIFF}", Dictionary{{"Compression", 32773}}}},
         0.0,
         8,
         32773},
        {"JPEG2000", "public.jpeg-2000", 8, false, {}, 1.5 / 255, 8, 0},
        {"OpenEXR", "com.ilm.openexr-image", 32, true, {}, 0.003, 32, 0},
        {"WebP", "org.webmproject.webp", 8, false, {{kLossyCompressionQuality, 1.0}}, 0.08, 8, 0},
        // One shared exponent: a dark component beside a bright one keeps few bits.
        {"Radiance", "public.radiance", 8, false, {}, 0.07, 32, 0},
        {"HEIF", "public.heic", 8, false, {{kLossyCompressionQuality, 0.95}}, 0.1, 8, 0},
    };
}

class RoundTripTest : public testing::TestWithParam<RoundTrip> {};

} // namespace

TEST_P(RoundTripTest, SizeDepthAndPixelsSurvive) {
    const RoundTrip& c = GetParam();
    const auto& writable = destinationTypeIdentifiers();
    // A type missing from the writable list has no encoder in this build, so the case is skipped
    // rather than failed.
    if (std::find(writable.begin(), writable.end(), c.type) == writable.end()) GTEST_SKIP() << "no encoder";
    test::TempFolder folder;
    // The first extension is used, for example "jpg" for public.jpeg.
    const std::string path = folder.file("image." + extensionsForType(c.type).front());
    const int w = c.width, h = c.height;
    graphics::ImagePtr image = test::patternImage(w, h, c.bits, c.alpha);

    auto destination = ImageDestination::createWithPath(path, c.type);
    ASSERT_TRUE(destination);
    destination->addImage(image, c.options);
    // finalize writes the file after addImage. If it fails, there is nothing to read back.
    ASSERT_TRUE(destination->finalize());

    auto source = ImageSource::createWithPath(path);
    ASSERT_TRUE(source);
    // The reader must detect the same type that was written.
    EXPECT_EQ(source->type(), c.type);
    graphics::ImagePtr back = source->createImage();
    ASSERT_TRUE(back) << source->failureReason();
    ASSERT_EQ(back->width(), w);
    ASSERT_EQ(back->height(), h);
    EXPECT_EQ(back->format().bitsPerComponent, c.decodedBits);
    EXPECT_EQ(back->format().hasAlpha(), c.alpha);
    // Images read back are expected unpremultiplied, with or without alpha.
    EXPECT_FALSE(back->format().premultiplied);
    const Dictionary& props = source->copyProperties();
    EXPECT_EQ(props.at("PixelWidth").getInt64(), w);
    EXPECT_EQ(props.at("HasAlpha").getBool(), c.alpha);
    // A tiffCompression of 0 skips this check.
    if (c.tiffCompression) {
        EXPECT_EQ(props.at("{TIFF}").find("Compression")->getInt64(), c.tiffCompression);
    }

    // The largest absolute difference is taken over the colour components and, when present,
    // alpha, each scaled to 0-1 by test::component.
    double worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int ch = 0; ch < (c.alpha ? 4 : 3); ++ch)
                worst = std::max(
                    worst, std::fabs(test::component(*back, x, y, ch) - test::component(*image, x, y, ch)));
    // The 1e-6 allowance keeps floating-point rounding from failing the lossless cases, whose
    // tolerance is 0.
    EXPECT_LE(worst, c.tolerance + 1e-6);
}

// Each test is named after its case, for example .../PNG8.
INSTANTIATE_TEST_SUITE_P(Formats, RoundTripTest, testing::ValuesIn(roundTrips()),
                         [](const testing::TestParamInfo<RoundTrip>& info) {
                             return std::string(info.param.name);
                         });

// Alpha is written where the format holds it and the picture needs it: a picture whose alpha is
// opaque throughout is saved as colour alone, and formats without alpha take a translucent
// picture's colour.
TEST(AlphaChannel, WrittenOnlyWhereHeldAndNeeded) {
    struct Case {
        const char* type;
        bool translucent;
        int channels; // in the file
        double tolerance;
    };
    constexpr int w = 24, h = 16;
    for (const Case& c :
         {Case{"public.png", false, 3, 0}, Case{"public.png", true, 4, 0}, Case{"public.tiff", false, 3, 0},
          Case{"org.webmproject.webp", false, 3, 0.08}, Case{"public.pbm", true, 3, 0},
          Case{"public.radiance", true, 3, 0.07}, Case{"public.jpeg", true, 3, 0.08}}) {
        SCOPED_TRACE(std::string(c.type) + (c.translucent ? " translucent" : " opaque"));
        graphics::ImagePtr image = test::patternImage(w, h, 8, true);
        // The opaque variant sets every alpha byte to 255. The step of 4 treats the bytes as 8-bit
        // four-component pixels, with the alpha at offset a.
        if (!c.translucent) {
            const size_t rowBytes = image->rowBytes();
            std::vector<uint8_t> opaque(image->data(), image->data() + rowBytes * h);
            const int a = image->format().indexOf(graphics::Channel::A);
            for (size_t i = 0; i < opaque.size(); i += 4)
                opaque[i + size_t(a)] = 255;
            // The edited bytes become a new image with the same row stride and format.
            image = graphics::Image::copy(opaque.data(), w, h, rowBytes, image->format());
        }
        test::TempFolder folder;
        const std::string path = folder.file("alpha." + extensionsForType(c.type).front());
        auto destination = ImageDestination::createWithPath(path, c.type);
        ASSERT_TRUE(destination);
        // Every case uses the highest lossy quality, so the colour tolerances below apply at that
        // setting.
        destination->addImage(image, {{kLossyCompressionQuality, 1.0}});
        ASSERT_TRUE(destination->finalize()) << destination->failureReason();

        // The channel count comes from OpenImageIO directly, because it describes the file itself
        // rather than what ImageSource makes of it.
        auto in = OIIO::ImageInput::open(path);
        ASSERT_TRUE(in);
        EXPECT_EQ(in->spec().nchannels, c.channels);
        auto back = ImageSource::createWithPath(path)->createImage();
        ASSERT_TRUE(back);
        // Only colour is compared. A translucent picture saved to a format without alpha should
        // keep its colour within the tolerance.
        double worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    worst = std::max(worst, std::fabs(test::component(*back, x, y, ch) -
                                                      test::component(*image, x, y, ch)));
        EXPECT_LE(worst, c.tolerance + 1e-6);
    }
}
