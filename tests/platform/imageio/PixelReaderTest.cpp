// Files whose pixels are not read in their own layout (colour without alpha, types the image
// does not keep) are read a band of rows at a time: every band, the last one short, and a
// picture whose rows do not start at 0 must give what OpenImageIO reads in one go.
#include "platform/imageio/Fixtures.h"
#include "platform/imageio/ImageSource.h"

#include <gtest/gtest.h>

#include <vector>

using namespace imageio;

namespace {

struct BandedRead {
    const char* name;
    const char* extension;
    int width, height, channels;
    OIIO::TypeDesc fileType;
    OIIO::TypeDesc decodedType;
    int originY = 0;
};

// The component c of the n-th value of `values`, laid out as `type`, scaled as test::component.
double value(const std::vector<uint8_t>& values, OIIO::TypeDesc type, size_t n) {
    if (type == OIIO::TypeDesc::UINT8) return values[n] / 255.0;
    if (type == OIIO::TypeDesc::UINT16) return reinterpret_cast<const uint16_t*>(values.data())[n] / 65535.0;
    return reinterpret_cast<const float*>(values.data())[n];
}

class BandedReadTest : public testing::TestWithParam<BandedRead> {};

} // namespace

TEST_P(BandedReadTest, GivesWhatOIIOReadsWhole) {
    const BandedRead& c = GetParam();
    test::TempFolder folder;
    const std::string path = folder.file(std::string("image.") + c.extension);
    test::writeWithOIIO(path, test::pattern(c.width, c.height, c.channels), c.width, c.height, c.channels,
                        c.fileType, nullptr, c.originY);

    auto in = OIIO::ImageInput::open(path);
    ASSERT_TRUE(in) << OIIO::geterror();
    ASSERT_EQ(in->spec().y, c.originY);
    ASSERT_EQ(in->spec().format, c.fileType);
    std::vector<uint8_t> whole(size_t(c.width) * c.height * c.channels * c.decodedType.size());
    ASSERT_TRUE(in->read_image(0, 0, 0, c.channels, c.decodedType, whole.data())) << in->geterror();

    auto source = ImageSource::createWithPath(path);
    ASSERT_TRUE(source);
    const graphics::ImagePtr image = source->createImage();
    ASSERT_TRUE(image) << source->failureReason();
    ASSERT_EQ(image->format().bitsPerComponent, int(c.decodedType.size() * 8));
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                const size_t n = (size_t(y) * c.width + x) * c.channels + (c.channels == 1 ? 0 : ch);
                if (test::component(*image, x, y, ch) != value(whole, c.decodedType, n) && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " component " << ch;
            }
    EXPECT_EQ(wrong, 0);
}

// Bands hold 1 MB of the file's rows.
INSTANTIATE_TEST_SUITE_P(
    Files, BandedReadTest,
    testing::Values(
        BandedRead{"PngRgb8", "png", 700, 600, 3, OIIO::TypeDesc::UINT8, OIIO::TypeDesc::UINT8},
        BandedRead{"PngRgb16", "png", 400, 900, 3, OIIO::TypeDesc::UINT16, OIIO::TypeDesc::UINT16},
        BandedRead{"TiffSigned16", "tif", 300, 1300, 3, OIIO::TypeDesc::INT16, OIIO::TypeDesc::UINT16},
        BandedRead{"TiffGreySigned8", "tif", 1100, 1000, 1, OIIO::TypeDesc::INT8, OIIO::TypeDesc::UINT8},
        BandedRead{"TiffRgb32", "tif", 120, 3000, 3, OIIO::TypeDesc::UINT32, OIIO::TypeDesc::FLOAT},
        BandedRead{"TiffRowsFrom7", "tif", 700, 600, 3, OIIO::TypeDesc::UINT8, OIIO::TypeDesc::UINT8, 7}),
    [](const testing::TestParamInfo<BandedRead>& info) { return std::string(info.param.name); });
