// Metadata as cameras really write it (a lone NUL for the artist, an empty copyright, empty or
// over-long IPTC records, values of the wrong type or count) is saved in every writable format:
// the save succeeds, the whole file is there, and no library ends the program on the way.
#include "platform/imageio/Fixtures.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/MetadataBlocks.h"
#include "platform/imageio/TypeIdentifiers.h"
#include "support/FolderEntries.h"

#include <gtest/gtest.h>

using namespace imageio;

namespace {

constexpr int kQuirkyWidth = 48, kQuirkyHeight = 32;

// A camera JPEG whose Exif Artist is one NUL byte and whose Copyright is empty, with IPTC records
// that are empty or longer than their dataset allows and Exif values of the wrong type and count.
std::string quirkyCameraJPEG(const test::TempFolder& folder) {
    const std::string path = folder.file("camera.jpg");
    test::writeWithOIIO(path, test::pattern(kQuirkyWidth, kQuirkyHeight, 3), kQuirkyWidth, kQuirkyHeight, 3,
                        OIIO::TypeDesc::UINT8);
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Image.Make"] = "Opalene Optics";
    Exiv2::AsciiValue nul;
    nul.read(std::string(1, '\0'));
    exif.add(Exiv2::ExifKey("Exif.Image.Artist"), &nul);
    Exiv2::DataValue empty(Exiv2::asciiString);
    exif.add(Exiv2::ExifKey("Exif.Image.Copyright"), &empty);
    Exiv2::AsciiValue wrongType;
    wrongType.read("not a number");
    exif.add(Exiv2::ExifKey("Exif.Photo.PixelXDimension"), &wrongType);
    Exiv2::UShortValue wrongCount;
    wrongCount.read("1 2 3");
    exif.add(Exiv2::ExifKey("Exif.Image.Orientation"), &wrongCount);
    Exiv2::IptcData& iptc = image->iptcData();
    iptc.add(Exiv2::IptcKey("Iptc.Application2.Byline"), Exiv2::Value::create(Exiv2::string).get());
    iptc["Iptc.Application2.Copyright"] = "";
    iptc["Iptc.Application2.City"] = std::string(80, 'c'); // the dataset holds 32 bytes
    iptc["Iptc.Application2.ObjectName"] = "Harbour";
    image->writeMetadata();
    return path;
}

} // namespace

TEST(CameraQuirks, SavedInEveryWritableFormatWhole) {
    for (const std::string& type : destinationTypeIdentifiers()) {
        SCOPED_TRACE(type);
        test::TempFolder folder;
        auto source = ImageSource::createWithPath(quirkyCameraJPEG(folder));
        ASSERT_TRUE(source);
        const graphics::ImagePtr image = source->createImage();
        ASSERT_TRUE(image);
        const std::string path = folder.file("saved." + extensionsForType(type).front());
        auto destination = ImageDestination::createWithPath(path, type);
        ASSERT_TRUE(destination);
        destination->addImage(image, source->copyProperties());
        ASSERT_TRUE(destination->finalize()) << destination->failureReason();
        auto back = ImageSource::createWithPath(path);
        ASSERT_TRUE(back);
        const graphics::ImagePtr pixels = back->createImage();
        ASSERT_TRUE(pixels) << back->failureReason();
        EXPECT_EQ(pixels->width(), kQuirkyWidth);
        EXPECT_EQ(pixels->height(), kQuirkyHeight);
        EXPECT_EQ(entries(folder.path()), 2u) << "a temporary was left";
    }
}

// What reaches the file is valid: no empty records, none longer than its dataset, no value of a
// type or count its tag does not take; the good values around them stay.
TEST(CameraQuirks, OnlyValidValuesAreWritten) {
    for (const char* type : {"public.jpeg", "public.tiff", "public.png"}) {
        SCOPED_TRACE(type);
        test::TempFolder folder;
        auto source = ImageSource::createWithPath(quirkyCameraJPEG(folder));
        ASSERT_TRUE(source);
        const std::string path = folder.file("saved." + extensionsForType(type).front());
        auto destination = ImageDestination::createWithPath(path, type);
        destination->addImage(source->createImage(), source->copyProperties());
        ASSERT_TRUE(destination->finalize()) << destination->failureReason();

        auto blocks = MetadataBlocks::read(path);
        ASSERT_TRUE(blocks);
        const Exiv2::ExifData& exif = blocks->exif;
        EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Artist")), exif.end());
        EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Copyright")), exif.end());
        auto make = exif.findKey(Exiv2::ExifKey("Exif.Image.Make"));
        ASSERT_NE(make, exif.end());
        EXPECT_EQ(make->toString(), "Opalene Optics");
        auto width = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension"));
        ASSERT_NE(width, exif.end());
        EXPECT_EQ(width->toLong(), kQuirkyWidth);
        auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        ASSERT_NE(orientation, exif.end());
        EXPECT_EQ(orientation->count(), 1u);
        EXPECT_EQ(orientation->toLong(), 1);

        for (const Exiv2::Iptcdatum& d : blocks->iptc) {
            EXPECT_GT(d.size(), 0u) << d.key();
            EXPECT_NE(d.key(), "Iptc.Application2.Byline");
        }
        auto city = blocks->iptc.findKey(Exiv2::IptcKey("Iptc.Application2.City"));
        ASSERT_NE(city, blocks->iptc.end());
        EXPECT_EQ(city->toString(), std::string(32, 'c'));
        auto name = blocks->iptc.findKey(Exiv2::IptcKey("Iptc.Application2.ObjectName"));
        ASSERT_NE(name, blocks->iptc.end());
        EXPECT_EQ(name->toString(), "Harbour");
    }
}
