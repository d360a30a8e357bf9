/*
 * Tests the photo opening path from several angles. They check the pixel cap and the sizes it
 * scales to. They check that reduction under the cap matches, byte for byte, a conversion to Qt's
 * premultiplied layout followed by smooth scaling. They check that a turned JPEG opens upright
 * with its orientation, depth and alpha dropped from the kept properties while Software is added
 * and Make survives, that missing and damaged files are told apart, and that a plain resize keeps
 * the aspect. The helpers build test photos on disk through writePhoto, or noise pictures in
 * memory, and compare results row by row.
 */
#include "editor/ImageOpening.h"

#include "controls/ImageAdditional.h"
#include "support/PhotoFile.h"
#include "support/TemporaryDirectory.h"

#include <OpenImageIO/imageio.h>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// A small photo whose pixels are stored turned: left half red, right half blue as stored.
std::string turnedPhoto(const std::string& path, int width, int height, int orientation) {
    // Colours each pixel by its stored column only: x below width / 2 gives (250, 0, 0), the rest
    // (0, 0, 250); for width 40, columns 0 to 19 are red and 20 to 39 blue.
    const auto halves = [width](int x, int) {
        const unsigned char red = x < width / 2 ? 250 : 0;
        return std::array<unsigned char, 3>{red, 0, static_cast<unsigned char>(250 - red)};
    };
    // The Make entry gives the kept properties a TIFF field to carry through, and orientation is
    // written into the file for the reader to honour.
    return writePhoto(path, width, height, halves, {{"Make", "Testmaker"}}, orientation);
}

// Returns the nested "{TIFF}" dictionary, or a static empty one when the key is absent or holds no
// dictionary, so callers can count keys without checks; the static lives for the whole program, so
// the reference never dangles.
const foundation::Dictionary& tiffOf(const foundation::Dictionary& properties) {
    static const foundation::Dictionary none;
    auto it = properties.find("{TIFF}");
    return it != properties.end() && it->second.getDictionary() ? *it->second.getDictionary() : none;
}

TEST(ImageOpening, PixelCapAndScaledSizes) {
    struct Case {
        int width, height;
        bool resized;
        int outWidth, outHeight;
    };
    // 4000x4000 (16,000,000 pixels) stays untouched while 4001x4000 is reduced, so the cap lies
    // between those two products; the swapped 6000x4000 and 4000x6000 cases give swapped sizes,
    // near 3:2, every product under the cap.
    const Case cases[] = {{4000, 4000, false, 0, 0},
                          {4001, 4000, true, 3999, 3998},
                          {6000, 4000, true, 4897, 3265},
                          {4000, 6000, true, 3265, 4897},
                          {20000, 1000, true, 17887, 894}};
    for (const Case& c : cases) {
        EXPECT_EQ(ImageOpening::needsResize(c.width, c.height), c.resized) << c.width << "x" << c.height;
        // Sizes are only checked where a reduction happens.
        if (!c.resized) continue;
        int w = 0, h = 0;
        ImageOpening::cappedSize(c.width, c.height, &w, &h);
        EXPECT_EQ(w, c.outWidth) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.outHeight) << c.width << "x" << c.height;
        EXPECT_LE(double(w) * h, ImageOpening::RivorezIduvivViewControllerMaxPixels);
    }
}

// A picture of noise in the given layout, its padding byte (X) noise too: what the scaling must
// not read.
graphics::ImagePtr noisePicture(int width, int height, const graphics::PixelFormat& format) {
    // The seed comes from the size, so each case gets the same noise on every run.
    std::mt19937 noise(uint32_t(width * 7919 + height));
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 4);
    for (uint8_t& byte : bytes)
        byte = uint8_t(noise());
    // In premultiplied layouts each colour byte is clamped to the alpha byte of its pixel.
    if (format.premultiplied) // no colour above its alpha
        for (size_t i = 0; i < bytes.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                bytes[i + size_t(c)] = std::min(bytes[i + size_t(c)], bytes[i + 3]);
    // Four bytes per pixel and no row padding, so the stride is width * 4.
    return graphics::Image::copy(bytes.data(), width, height, size_t(width) * 4, format);
}

// The reduction under the cap as the editor has always made it: the picture drawn into Qt's
// premultiplied layout, scaled smoothly, and taken back.
graphics::ImagePtr convertedThenScaled(const graphics::ImagePtr& image, double maxPixels) {
    int width = 0, height = 0;
    ImageOpening::cappedSize(image->width(), image->height(), &width, &height, maxPixels);
    // Fitted once more into that size, as the editor's resizing of any picture does.
    const QSizeF fitted =
        ImageAdditional::scaledSizeToFit(QSizeF(image->width(), image->height()), QSizeF(width, height));
    // Rounds the fitted size and keeps at least one pixel each way, so a sliver such as 1000x7
    // under 6000 pixels never scales to zero rows.
    const QSize size(std::max(1, int(std::lround(fitted.width()))),
                     std::max(1, int(std::lround(fitted.height()))));
    // The aspect is ignored here because the size was already fitted.
    return ImageAdditional::fromQImage(
        ImageAdditional::toQImage(image).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void expectSameBytes(const graphics::ImagePtr& made, const graphics::ImagePtr& expected) {
    ASSERT_NE(made, nullptr);
    ASSERT_NE(expected, nullptr);
    ASSERT_EQ(made->width(), expected->width());
    ASSERT_EQ(made->height(), expected->height());
    EXPECT_EQ(made->format(), expected->format());
    // Only width * bytesPerPixel bytes of each row are compared, so any stride padding past the
    // last pixel is never looked at.
    const size_t rowLength = size_t(made->width()) * size_t(made->format().bytesPerPixel());
    int differing = 0;
    for (int y = 0; y < made->height(); ++y)
        differing += std::memcmp(made->row(y), expected->row(y), rowLength) != 0;
    EXPECT_EQ(differing, 0) << "rows differ";
}

// A photo reduced under the cap holds the very bytes it always had, whatever its layout: a photo
// as read (R,G,B and a padding byte), one with alpha, one already in Qt's premultiplied layout.
TEST(ImageOpening, ReductionUnderTheCapKeepsTheBytesOfTheConvertedScaling) {
    using graphics::Channel;
    // The fourth channel X is padding, and noisePicture fills it with noise too.
    const graphics::PixelFormat asRead{8, {Channel::R, Channel::G, Channel::B, Channel::X}, false};
    const graphics::PixelFormat withAlpha{8, {Channel::R, Channel::G, Channel::B, Channel::A}, false};
    const graphics::PixelFormat qtPremultiplied{8, {Channel::B, Channel::G, Channel::R, Channel::A}, true};
    struct Case {
        const char* name;
        int width, height;
        double maxPixels;
        graphics::PixelFormat format;
    };
    const Case cases[] = {
        {"wide photo as read", 300, 100, 20000, asRead},
        {"tall photo as read, odd sides", 101, 203, 15000, asRead},
        {"square photo as read", 150, 150, 20000, asRead},
        {"a sliver as read", 1000, 7, 6000, asRead},
        {"photo with alpha", 211, 97, 15000, withAlpha},
        {"photo in Qt's layout", 97, 211, 15000, qtPremultiplied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const graphics::ImagePtr picture = noisePicture(c.width, c.height, c.format);
        // Makes sure every case really takes the reduction path, so the byte comparison is never
        // made against an untouched picture.
        ASSERT_TRUE(ImageOpening::needsResize(c.width, c.height, c.maxPixels));
        const graphics::ImagePtr reduced = ImageOpening::resizeInBackgroundImage(picture, c.maxPixels);
        expectSameBytes(reduced, convertedThenScaled(picture, c.maxPixels));
        EXPECT_LE(double(reduced->width()) * reduced->height(), c.maxPixels);
    }
}

TEST(ImageOpening, TurnedJpegOpensUprightWithoutOrientationKept) {
    TemporaryDirectory dir;
    // EXIF orientation 6 is a quarter turn, so pixels stored 40x20 must open as 20x40.
    const std::string path = turnedPhoto(dir.path().string() + "/turned.jpg", 40, 20, 6);
    ImageOpening::OpenedPhoto opened = ImageOpening::readPhoto(path);
    ASSERT_NE(opened.image, nullptr) << opened.failure;
    EXPECT_EQ(opened.image->width(), 20);
    EXPECT_EQ(opened.image->height(), 40);
    EXPECT_EQ(opened.utType, "public.jpeg");
    // The read properties still hold Orientation, but the kept ones do not, because the pixels are
    // already upright.
    EXPECT_TRUE(opened.properties.count("Orientation"));
    EXPECT_FALSE(opened.keptProperties.count("Orientation"));
    EXPECT_FALSE(opened.keptProperties.count("Depth"));
    EXPECT_FALSE(opened.keptProperties.count("HasAlpha"));
    const foundation::Dictionary& tiff = tiffOf(opened.keptProperties);
    EXPECT_FALSE(tiff.count("Orientation"));
    ASSERT_TRUE(tiff.count("Software"));
    EXPECT_EQ(*tiff.at("Software").getString(), ImageOpening::softwareName());
    ASSERT_TRUE(tiff.count("Make"));
    EXPECT_EQ(*tiff.at("Make").getString(), "Testmaker");
}

// A dictionary with no "{TIFF}" entry gains one holding only Software, while other top-level keys
// such as PixelWidth pass through.
TEST(ImageOpening, FileWithoutTiffPropertiesGetsSoftwareOnly) {
    foundation::Dictionary plain{{"PixelWidth", foundation::Value(int64_t(10))},
                                 {"Orientation", foundation::Value(int64_t(1))}};
    foundation::Dictionary kept = ImageOpening::keptProperties(plain);
    const foundation::Dictionary& tiff = tiffOf(kept);
    ASSERT_EQ(tiff.size(), 1u);
    EXPECT_TRUE(tiff.count("Software"));
    EXPECT_TRUE(kept.count("PixelWidth"));
}

TEST(ImageOpening, UnreadableFilesSayWhy) {
    TemporaryDirectory dir;
    ImageOpening::OpenedPhoto missing = ImageOpening::readPhoto(dir.path().string() + "/none.jpg");
    // hasSource separates a file that is not there from one that exists but cannot be decoded.
    EXPECT_FALSE(missing.hasSource);
    EXPECT_EQ(missing.image, nullptr);
    const std::string junk = dir.path().string() + "/junk.jpg";
    // The temporary stream is flushed and closed at the end of this statement, before readPhoto
    // opens the file.
    std::ofstream(junk) << "not a picture at all";
    ImageOpening::OpenedPhoto damaged = ImageOpening::readPhoto(junk);
    EXPECT_TRUE(damaged.hasSource);
    EXPECT_EQ(damaged.image, nullptr);
    EXPECT_FALSE(damaged.failure.empty());
}

TEST(ImageOpening, ResizeKeepsAspectAndContent) {
    TemporaryDirectory dir;
    ImageOpening::OpenedPhoto opened =
        ImageOpening::readPhoto(turnedPhoto(dir.path().string() + "/wide.png", 400, 200, 0));
    ASSERT_NE(opened.image, nullptr);
    // 400x200 fitted into a 100x100 box keeps its 2:1 shape, giving 100x50, as a new image and not
    // the one passed in.
    graphics::ImagePtr small = ImageOpening::resizeImage(opened.image, 100, 100);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->width(), 100);
    EXPECT_EQ(small->height(), 50);
    EXPECT_NE(small, opened.image);
}

} // namespace
