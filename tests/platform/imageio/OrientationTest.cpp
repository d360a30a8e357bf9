// Thumbnails come out upright and bounded; the full image keeps the stored orientation.
#include "platform/imageio/Fixtures.h"
#include "platform/imageio/ImageSource.h"

#include <OpenImageIO/imagebufalgo.h>
#include <gtest/gtest.h>

using namespace imageio;

namespace {

// The stored picture is landscape, 6 by 4. Orientations 5 to 8 turn it a quarter turn, to 4 by 6,
// so a reader that skips the swap fails the size checks.
constexpr int kStoredWidth = 6, kStoredHeight = 4;

// Writes an 8-bit, three-channel pattern TIFF with the given Orientation attribute. The file is
// named after the orientation, so two calls with the same value in one folder write the same file.
std::string storedWithOrientation(const test::TempFolder& folder, int orientation, int w = kStoredWidth,
                                  int h = kStoredHeight) {
    OIIO::ImageSpec extra;
    extra.attribute("Orientation", orientation);
    const std::string path = folder.file("o" + std::to_string(orientation) + ".tif");
    test::writeWithOIIO(path, test::pattern(w, h, 3), w, h, 3, OIIO::TypeDesc::UINT8, &extra);
    return path;
}

// The upright picture by the Exif description of each value ("mirror horizontal and rotate
// 270 CW" for 5). OpenImageIO's reorient() is no reference: it swaps 5 and 7.
OIIO::ImageBuf uprightByDefinition(const OIIO::ImageBuf& stored, int orientation) {
    namespace algo = OIIO::ImageBufAlgo;
    // Value 1, and any value outside 2 to 8, falls through to the stored picture unchanged.
    switch (orientation) {
    case 2:
        return algo::flop(stored);
    case 3:
        return algo::rotate180(stored);
    case 4:
        return algo::flip(stored);
    case 5:
        return algo::rotate270(algo::flop(stored));
    case 6:
        return algo::rotate90(stored);
    case 7:
        return algo::rotate90(algo::flop(stored));
    case 8:
        return algo::rotate270(stored);
    }
    return stored;
}

class OrientationTest : public testing::TestWithParam<int> {};

} // namespace

// One picture is checked two ways: createImage keeps the stored 6 by 4 layout, and createThumbnail
// turns it upright.
TEST_P(OrientationTest, ThumbnailIsUprightAndFullImageIsNot) {
    test::TempFolder folder;
    const int orientation = GetParam();
    const std::string path = storedWithOrientation(folder, orientation);
    // The reference is the file's stored pixels as OpenImageIO reads them, turned by the table
    // above.
    OIIO::ImageBuf upright = uprightByDefinition(OIIO::ImageBuf(path), orientation);
    ASSERT_FALSE(upright.has_error());

    auto source = ImageSource::createWithPath(path);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->copyProperties().at("Orientation"), foundation::Value(orientation));
    graphics::ImagePtr full = source->createImage();
    ASSERT_TRUE(full);
    EXPECT_EQ(full->width(), kStoredWidth);
    EXPECT_EQ(full->height(), kStoredHeight);

    // 100 is larger than either side, and thumbnails are never enlarged, so each thumbnail pixel
    // should match a reference pixel one to one.
    graphics::ImagePtr thumb = source->createThumbnail(100);
    ASSERT_TRUE(thumb);
    ASSERT_EQ(thumb->width(), upright.spec().width);
    ASSERT_EQ(thumb->height(), upright.spec().height);
    // The tolerance is half of one 8-bit step, so only rounding may differ.
    for (int y = 0; y < thumb->height(); ++y)
        for (int x = 0; x < thumb->width(); ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(test::component(*thumb, x, y, c), upright.getchannel(x, y, 0, c), 0.5 / 255)
                    << "pixel " << x << "," << y;
}

// Range is half-open, so the parameters are 1 to 8.
INSTANTIATE_TEST_SUITE_P(AllEight, OrientationTest, testing::Range(1, 9));

TEST(Thumbnail, LongerSideIsBoundedAndNeverEnlarged) {
    test::TempFolder folder;
    // Every case stores 60 by 40. {1,30} scales the longer side to 30, giving 30x20. {6,30} is
    // upright 40x60, giving 20x30. {1,100} keeps 60x40. {8,0} expects the whole upright 40x60.
    // {1,1} expects 1x1, so the shorter side (40/60 of a pixel) is not rounded to zero.
    struct Case {
        int orientation, maxPixelSize, width, height;
    } cases[] = {{1, 30, 30, 20}, {6, 30, 20, 30}, {1, 100, 60, 40}, {8, 0, 40, 60}, {1, 1, 1, 1}};
    for (const Case& c : cases) {
        auto source = ImageSource::createWithPath(storedWithOrientation(folder, c.orientation, 60, 40));
        graphics::ImagePtr thumb = source->createThumbnail(c.maxPixelSize);
        ASSERT_TRUE(thumb);
        EXPECT_EQ(thumb->width(), c.width) << c.orientation << " " << c.maxPixelSize;
        EXPECT_EQ(thumb->height(), c.height) << c.orientation << " " << c.maxPixelSize;
    }
}
