// Every writable format, written from an Adobe RGB camera photo as the editor saves it (its
// properties and metadata blocks carried) and read back from the file: the pixels, each metadata
// block where the format holds one, the embedded profile, and Exif colour tags that say sRGB.
#include "platform/imageio/ColorConversion.h"
#include "platform/imageio/Fixtures.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/MetadataBlocks.h"
#include "platform/imageio/TypeIdentifiers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

using namespace imageio;

namespace {

// JPEG 2000 takes no smaller picture at its default resolutions.
constexpr int kPhotoWidth = 48, kPhotoHeight = 32;

// Which blocks the written file holds. IPTC in XMP: the format has no IPTC block, so its IPTC
// goes into XMP's IPTC properties.
enum class Iptc { None, Block, InXmp };

struct SavedFile {
    const char* name;
    const char* type;
    double tolerance; // largest difference of a component, 0-1; 0: lossless
    bool exif, xmp;
    Iptc iptc;
    bool profile; // the sRGB profile embedded
    foundation::Dictionary options = {};
};

std::vector<SavedFile> savedFiles() {
    const foundation::Dictionary best{{kLossyCompressionQuality, 1.0}};
    return {
        {"JPEG", "public.jpeg", 0.06, true, true, Iptc::Block, true, best},
        {"PNG", "public.png", 0, true, true, Iptc::Block, true},
        {"TIFF", "public.tiff", 0, true, true, Iptc::Block, true},
        {"WebP", "org.webmproject.webp", 0.08, true, true, Iptc::InXmp, true, best},
        {"HEIF", "public.heic", 0.1, true, true, Iptc::InXmp, true, best},
        // JPEG 2000 takes Exif and XMP but embeds no profile (OpenImageIO writes none in it).
        {"JPEG2000", "public.jpeg-2000", 1.5 / 255, true, true, Iptc::InXmp, false},
        // Formats without metadata blocks or a profile: GIF (its XMP, which Exiv2 does not read,
        // is checked in MetadataTest), OpenEXR and Radiance (linear light, described by their own
        // headers), and the plain bitmaps.
        {"GIF", "com.compuserve.gif", 0.25, false, false, Iptc::None, false},
        {"OpenEXR", "com.ilm.openexr-image", 0.01, false, false, Iptc::None, false},
        {"Radiance", "public.radiance", 0.09, false, false, Iptc::None, false},
        {"BMP", "com.microsoft.bmp", 0, false, false, Iptc::None, false},
        {"Targa", "com.truevision.tga-image", 0, false, false, Iptc::None, false},
        {"SGI", "com.sgi.sgi-image", 0, false, false, Iptc::None, false},
        {"PNM", "public.pbm", 0, false, false, Iptc::None, false},
        {"ICO", "com.microsoft.ico", 0, false, false, Iptc::None, false},
    };
}

// A camera JPEG in Adobe RGB: Exif says uncalibrated colour with the R03 interoperability index,
// XMP says the same, and IPTC names the city.
std::string adobeCameraJPEG(const test::TempFolder& folder) {
    const std::string path = folder.file("camera.jpg");
    OIIO::ImageSpec extra;
    extra.attribute("Compression", "jpeg:100");
    extra.attribute("jpeg:subsampling", "4:4:4");
    test::writeWithOIIO(path, test::pattern(kPhotoWidth, kPhotoHeight, 3), kPhotoWidth, kPhotoHeight, 3,
                        OIIO::TypeDesc::UINT8, &extra);
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Image.Make"] = "Opalene Optics";
    exif["Exif.Photo.LensModel"] = "50mm F1.8";
    exif["Exif.Photo.ColorSpace"] = uint16_t(65535);
    exif["Exif.Iop.InteroperabilityIndex"] = "R03";
    image->iptcData()["Iptc.Application2.City"] = "Paris";
    image->xmpData()["Xmp.xmp.Rating"] = 4;
    image->xmpData()["Xmp.exif.ColorSpace"] = 65535;
    image->xmpData()["Xmp.photoshop.ICCProfile"] = "Adobe RGB (1998)";
    image->writeMetadata();
    return path;
}

std::string exifValue(const Exiv2::ExifData& exif, const char* key) {
    auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? "" : it->toString();
}

std::string xmpValue(const Exiv2::XmpData& xmp, const char* key) {
    auto it = xmp.findKey(Exiv2::XmpKey(key));
    return it == xmp.end() ? "" : it->toString();
}

// The profile the file embeds, as Exiv2 finds it.
std::vector<uint8_t> embeddedProfile(const std::string& path) {
    try {
        auto image = Exiv2::ImageFactory::open(path);
        image->readMetadata();
        if (!image->iccProfileDefined()) return {};
        const Exiv2::DataBuf* icc = image->iccProfile();
        return {icc->pData_, icc->pData_ + icc->size_};
    } catch (const Exiv2::AnyError&) {
        return {}; // a format Exiv2 does not read holds no profile it could show
    }
}

void PrintTo(const SavedFile& c, std::ostream* os) {
    *os << c.name;
}

class SavedFileTest : public testing::TestWithParam<SavedFile> {};

} // namespace

TEST_P(SavedFileTest, HoldsThePixelsTheBlocksAndTheProfile) {
    const SavedFile& c = GetParam();
    const auto& writable = destinationTypeIdentifiers();
    if (std::find(writable.begin(), writable.end(), c.type) == writable.end()) GTEST_SKIP() << "no encoder";
    test::TempFolder folder;
    auto camera = ImageSource::createWithPath(adobeCameraJPEG(folder));
    ASSERT_TRUE(camera);
    graphics::ImagePtr image = camera->createImage();
    ASSERT_TRUE(image);
    foundation::Dictionary properties = camera->copyProperties();
    ASSERT_TRUE(properties.count(kMetadataBlocksProperty));
    for (const auto& [key, value] : c.options)
        properties[key] = value;

    const std::string path = folder.file("saved." + extensionsForType(c.type).front());
    auto destination = ImageDestination::createWithPath(path, c.type);
    ASSERT_TRUE(destination);
    destination->addImage(image, properties);
    ASSERT_TRUE(destination->finalize()) << destination->failureReason();

    auto source = ImageSource::createWithPath(path);
    ASSERT_TRUE(source);
    graphics::ImagePtr back = source->createImage();
    ASSERT_TRUE(back) << source->failureReason();
    ASSERT_EQ(back->width(), kPhotoWidth);
    ASSERT_EQ(back->height(), kPhotoHeight);
    double worst = 0;
    for (int y = 0; y < kPhotoHeight; ++y)
        for (int x = 0; x < kPhotoWidth; ++x)
            for (int ch = 0; ch < 3; ++ch)
                worst = std::max(
                    worst, std::fabs(test::component(*back, x, y, ch) - test::component(*image, x, y, ch)));
    EXPECT_LE(worst, c.tolerance + 1e-6);

    auto blocks = MetadataBlocks::read(path);
    if (!c.exif && !c.xmp && c.iptc == Iptc::None) {
        EXPECT_TRUE(!blocks || (blocks->iptc.empty() && blocks->xmp.empty()));
    } else {
        ASSERT_TRUE(blocks) << "no metadata in the file";
    }
    if (c.exif) {
        EXPECT_EQ(exifValue(blocks->exif, "Exif.Image.Make"), "Opalene Optics");
        EXPECT_EQ(exifValue(blocks->exif, "Exif.Photo.LensModel"), "50mm F1.8");
        EXPECT_EQ(exifValue(blocks->exif, "Exif.Photo.ColorSpace"), "1") << "sRGB";
        const std::string interop = exifValue(blocks->exif, "Exif.Iop.InteroperabilityIndex");
        EXPECT_TRUE(interop.empty() || interop == "R98") << interop;
    }
    if (c.xmp) {
        EXPECT_EQ(xmpValue(blocks->xmp, "Xmp.xmp.Rating"), "4");
        EXPECT_EQ(xmpValue(blocks->xmp, "Xmp.exif.ColorSpace"), "1");
        EXPECT_EQ(xmpValue(blocks->xmp, "Xmp.photoshop.ICCProfile"), "sRGB IEC61966-2.1");
    }
    if (c.iptc == Iptc::Block) {
        auto city = blocks->iptc.findKey(Exiv2::IptcKey("Iptc.Application2.City"));
        ASSERT_NE(city, blocks->iptc.end());
        EXPECT_EQ(city->toString(), "Paris");
    } else if (c.iptc == Iptc::InXmp) {
        EXPECT_EQ(xmpValue(blocks->xmp, "Xmp.photoshop.City"), "Paris");
    }
    if (c.profile)
        EXPECT_EQ(embeddedProfile(path), sRGBProfileBytes());
    else
        EXPECT_TRUE(embeddedProfile(path).empty()) << "a profile the table does not expect";
}

INSTANTIATE_TEST_SUITE_P(Formats, SavedFileTest, testing::ValuesIn(savedFiles()),
                         [](const testing::TestParamInfo<SavedFile>& info) {
                             return std::string(info.param.name);
                         });
