// The JPEG header read without starting the decoder describes the file exactly as OpenImageIO's
// JPEG reader does, and opening a progressive file costs no decode of its scans.
#include "platform/imageio/JpegHeaderInput.h"
#include "platform/imageio/Fixtures.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/MetadataBlocks.h" // Exiv2, to add a camera's blocks

#include <gtest/gtest.h>
#include <lcms2.h>

#include <ostream>
#include <string>
#include <vector>

using namespace imageio;

namespace {

// Every file the suite writes has these sides, and the progressive test compares the reread
// PixelWidth against kWidth, so changing them changes no expectation.
constexpr int kWidth = 41, kHeight = 27;

// One parameter of the suite: name becomes both the fixture's file name and the test's name
// suffix, so it must stay a valid identifier with no spaces.
struct HeaderCase {
    const char* name;
    int channels;
    // write() converts each value by name: the two resolutions go in as float, jpeg:progressive as
    // int, and everything else as a string.
    std::vector<std::pair<const char*, std::string>> attributes; // given to OpenImageIO's writer
    bool profile = false;
    bool cameraBlocks = false; // Exif, IPTC and XMP added with Exiv2
    // When false, the test expects JpegHeaderInput::open to return nothing and stops there; in
    // cases() only GreyProfiled sets it false.
    bool taken = true;         // read here rather than by OpenImageIO
};

// Profile and GreyProfiled embed an ICC profile, Camera combines a progressive file with blocks
// added by Exiv2, and Grey and GreyProfiled are the two one-channel files.
std::vector<HeaderCase> cases() {
    return {
        {"Plain", 3, {}},
        {"Progressive", 3, {{"jpeg:progressive", "1"}}},
        {"FullChroma", 3, {{"jpeg:subsampling", "4:4:4"}}},
        {"Density", 3, {{"XResolution", "72"}, {"YResolution", "144"}, {"ResolutionUnit", "cm"}}},
        {"Comment", 3, {{"ImageDescription", "beach at noon"}}},
        {"Profile", 3, {}, true},
        {"Camera", 3, {{"jpeg:progressive", "1"}}, false, true},
        {"Grey", 1, {}},
        {"GreyProfiled", 1, {}, true, false, false},
    };
}

// Returns the path of <name>.jpg in the folder. Pixels and the OpenImageIO attributes are written
// first; the camera blocks are added afterwards by rewriting the finished file with Exiv2.
std::string write(const test::TempFolder& folder, const HeaderCase& c) {
    const std::string path = folder.file(std::string(c.name) + ".jpg");
    OIIO::ImageSpec extra;
    for (const auto& [name, value] : c.attributes) {
        // For example, the Density case gives XResolution "72" as 72.0f and YResolution "144" as
        // 144.0f, while ResolutionUnit stays the string "cm".
        if (name == std::string("XResolution") || name == std::string("YResolution"))
            extra.attribute(name, std::stof(value));
        else if (name == std::string("jpeg:progressive"))
            extra.attribute(name, std::stoi(value));
        else
            extra.attribute(name, value);
    }
    if (c.profile) {
        // A grey file takes no RGB profile: a grey one then.
        std::vector<uint8_t> icc = test::profileBytes(true);
        // For one channel the RGB bytes are replaced by a grey profile built from the D50 white
        // point and a 2.2 gamma curve; the curve is freed as soon as the profile has been created
        // from it.
        if (c.channels == 1) {
            cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
            cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
            cmsFreeToneCurve(gamma);
            icc = test::savedProfile(grey);
        }
        // The profile is attached as an array of icc.size() unsigned bytes, so its length travels
        // with the data.
        extra.attribute("ICCProfile", OIIO::TypeDesc(OIIO::TypeDesc::UINT8, int(icc.size())), icc.data());
    }
    test::writeWithOIIO(path, test::pattern(kWidth, kHeight, c.channels), kWidth, kHeight, c.channels,
                        OIIO::TypeDesc::UINT8, &extra);
    // Exiv2 reopens the JPEG OpenImageIO has just written, and writeMetadata rewrites it in place
    // with Exif, IPTC and XMP, so these blocks never pass through OpenImageIO's writer.
    if (c.cameraBlocks) {
        auto image = Exiv2::ImageFactory::open(path);
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        exif["Exif.Image.Make"] = "Opalene Optics";
        exif["Exif.Image.Orientation"] = uint16_t(6);
        exif["Exif.Image.XResolution"] = Exiv2::URational(300, 1);
        exif["Exif.Image.YResolution"] = Exiv2::URational(300, 1);
        exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
        exif["Exif.Photo.ColorSpace"] = uint16_t(65535);
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        image->iptcData()["Iptc.Application2.City"] = "Paris";
        image->iptcData()["Iptc.Application2.Keywords"] = "sea";
        image->xmpData()["Xmp.xmp.Rating"] = 4;
        image->xmpData()["Xmp.dc.title"] = "lang=x-default Beach";
        image->writeMetadata();
    }
    return path;
}

// Lets gtest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.name;
}

class JpegHeaderInputTest : public testing::TestWithParam<HeaderCase> {};

} // namespace

// Both readers must agree on the format name and on the detailed text serialization of the spec,
// so every attribute has to match in name, type and value; a reader that only has the header must
// also refuse to give pixels.
TEST_P(JpegHeaderInputTest, DescribesTheFileAsOpenImageIODoes) {
    const HeaderCase& c = GetParam();
    test::TempFolder folder;
    const std::string path = write(folder, c);
    auto ours = JpegHeaderInput::open(path);
    if (!c.taken) {
        EXPECT_FALSE(ours) << "pixels readJpeg does not decode are left to OpenImageIO";
        return;
    }
    ASSERT_TRUE(ours);
    auto theirs = OIIO::ImageInput::open(path);
    ASSERT_TRUE(theirs);
    EXPECT_STREQ(ours->format_name(), theirs->format_name());
    EXPECT_EQ(ours->spec().serialize(OIIO::ImageSpec::SerialText, OIIO::ImageSpec::SerialDetailed),
              theirs->spec().serialize(OIIO::ImageSpec::SerialText, OIIO::ImageSpec::SerialDetailed));
    // Holds one row of three-channel bytes; this is large enough even for the grey files, since
    // the read is expected to fail before it writes anything.
    std::vector<uint8_t> pixels(size_t(kWidth) * 3);
    EXPECT_FALSE(ours->read_scanline(0, 0, OIIO::TypeDesc::UINT8, pixels.data())) << "no pixels read here";
}

// The name generator makes the suffix the case name, for example .../Progressive, which is why
// case names must be unique.
INSTANTIATE_TEST_SUITE_P(Files, JpegHeaderInputTest, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<HeaderCase>& info) {
                             return std::string(info.param.name);
                         });

// Three inputs must be refused: a PNG, a path with no file behind it, and a JPEG whose bytes stop
// before the header ends.
TEST(JpegHeaderInput, OtherFilesAndDamagedHeadersAreNotTaken) {
    test::TempFolder folder;
    const std::string png = folder.file("a.png");
    test::writeWithOIIO(png, test::pattern(8, 8, 3), 8, 8, 3, OIIO::TypeDesc::UINT8);
    EXPECT_FALSE(JpegHeaderInput::open(png));
    EXPECT_FALSE(JpegHeaderInput::open(folder.file("missing.jpg")));
    const std::string truncated = folder.file("truncated.jpg");
    test::writeWithOIIO(truncated, test::pattern(8, 8, 3), 8, 8, 3, OIIO::TypeDesc::UINT8);
    std::vector<char> bytes = test::readBytes(truncated);
    bytes.resize(40); // inside the quantisation tables
    test::writeBytes(truncated, bytes);
    EXPECT_FALSE(JpegHeaderInput::open(truncated));
}

// Opening a photo reads its header only: a progressive file whose second scan is damaged opens
// with its size and properties, and only the decode of its pixels reports the damage.
TEST(JpegHeaderInput, OpeningAProgressiveFileDecodesNoScan) {
    test::TempFolder folder;
    const HeaderCase progressive{"Progressive", 3, {{"jpeg:progressive", "1"}}};
    const std::string path = write(folder, progressive);
    std::vector<char> bytes = test::readBytes(path);
    int scans = 0;
    // Looks for SOS markers (0xFF 0xDA) and stops at the second one. The bound i + 4 < size keeps
    // bytes[i + 4], the scan's component count, inside the file.
    for (size_t i = 0; i + 4 < bytes.size(); ++i)
        if (uint8_t(bytes[i]) == 0xFF && uint8_t(bytes[i + 1]) == 0xDA && ++scans == 2) {
            // The layout is marker (2 bytes), length (2), count at i+4, then two bytes per
            // component, and after those the spectral start. With one component, ss = i + 5 + 2 =
            // i + 7.
            const size_t ss = i + 5 + 2 * size_t(uint8_t(bytes[i + 4])); // after the component list
            bytes[ss] = 63;                                              // a band that ends before it starts
            bytes[ss + 1] = 1;
            break;
        }
    // Exactly two SOS markers must have been seen, which shows the file really is progressive and
    // that the edit was made before it is written back.
    ASSERT_EQ(scans, 2);
    test::writeBytes(path, bytes);

    // Opened through ImageSource, the file must still report one image and its width, which come
    // from the header alone. Only createImage, which decodes the scans, may fail, and its reason
    // has to mention the damage.
    auto source = ImageSource::createWithPath(path);
    ASSERT_TRUE(source);
    ASSERT_EQ(source->count(), 1u) << source->failureReason();
    EXPECT_EQ(source->copyProperties().at("PixelWidth").getInt64(), kWidth);
    EXPECT_FALSE(source->createImage());
    EXPECT_NE(source->failureReason().find("damaged"), std::string::npos) << source->failureReason();
}
