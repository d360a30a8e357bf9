// Camera metadata: read in the platform's key shape, and carried whole through a save.
#include "platform/imageio/Fixtures.h"
#include "platform/imageio/GifXmp.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/MetadataBlocks.h" // Exiv2, to look at the files as other programs will
#include "platform/imageio/TypeIdentifiers.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace imageio;
using foundation::Array;
using foundation::Dictionary;
using foundation::Value;

namespace {

// The same sides are checked against PixelWidth, PixelHeight and the saved PixelXDimension.
constexpr int kCameraWidth = 40, kCameraHeight = 32; // JPEG 2000 takes no smaller picture

// A JPEG as a camera writes it: pixels by OpenImageIO, then Exif, GPS, IPTC, XMP and an
// embedded thumbnail added with Exiv2.
std::string cameraJPEG(const test::TempFolder& folder) {
    const std::string path = folder.file("camera.jpg");
    test::writeWithOIIO(path, test::pattern(kCameraWidth, kCameraHeight, 3), kCameraWidth, kCameraHeight, 3,
                        OIIO::TypeDesc::UINT8);
    const std::string thumb = folder.file("thumb.jpg");
    test::writeWithOIIO(thumb, test::pattern(8, 6, 3), 8, 6, 3, OIIO::TypeDesc::UINT8);

    // Exiv2 reopens the plain JPEG. clear() drops any Exif the pixel writer left behind, so the
    // file holds only the tags set below.
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif.clear();
    exif["Exif.Image.Make"] = "Opalene Optics";
    exif["Exif.Image.Model"] = "Model 7";
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Photo.DateTimeOriginal"] = "2023:05:17 14:03:21";
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
    exif["Exif.Photo.LensModel"] = "50mm F1.8";
    exif["Exif.Photo.BodySerialNumber"] = "SN-2231";
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    // GPS positions are degree, minute and second rationals; 48/1 51/1 30/1 reads back as 48 +
    // 51/60 + 30/3600 ≈ 48.8583 degrees.
    Exiv2::URationalValue latitude, longitude;
    latitude.read("48/1 51/1 30/1");
    longitude.read("2/1 17/1 40/1");
    exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &latitude);
    exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
    exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude"), &longitude);
    // Embeds the 8×6 JPEG written above as the Exif thumbnail; MetadataCarryOver checks that a
    // save drops it.
    Exiv2::ExifThumb(exif).setJpegThumbnail(thumb);
    image->iptcData()["Iptc.Application2.City"] = "Paris";
    image->xmpData()["Xmp.xmp.Rating"] = 4;
    image->writeMetadata();
    return path;
}

// Returns a reference, so a missing directory or key gives a function-local static empty Value
// rather than a temporary; the directory's presence is checked with count() before at().
const Value& at(const Dictionary& d, const std::string& directory, const std::string& key) {
    static const Value none;
    const Value* dir = d.count(directory) ? &d.at(directory) : nullptr;
    const Value* v = dir ? dir->find(key) : nullptr;
    return v ? *v : none;
}

// Gives an empty string when the tag is absent, so a test can expect "" to mean "not written".
std::string exifString(const Exiv2::ExifData& exif, const char* key) {
    auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? "" : it->toString();
}

// Re-saving the camera JPEG as the editor does: its properties, with Software set.
std::string resave(const test::TempFolder& folder, const std::string& from, const char* type,
                   const char* name) {
    // The {TIFF} dictionary is copied out, given Software and assigned back, so the save sees the
    // source's own properties plus that one change.
    auto source = ImageSource::createWithPath(from);
    Dictionary props = source->copyProperties();
    Dictionary tiff = *props["{TIFF}"].getDictionary();
    tiff["Software"] = "Opalene 0.1";
    props["{TIFF}"] = tiff;
    const std::string path = folder.file(name);
    auto destination = ImageDestination::createWithPath(path, type);
    destination->addImage(source->createImage(), props);
    // Uses EXPECT rather than ASSERT because this helper returns a path, so a failed save still
    // lets the caller's checks run and report.
    EXPECT_TRUE(destination->finalize());
    return path;
}

} // namespace

TEST(Metadata, CameraTagsReadInThePlatformKeyShape) {
    test::TempFolder folder;
    auto source = ImageSource::createWithPath(cameraJPEG(folder));
    ASSERT_TRUE(source);
    const Dictionary& p = source->copyProperties();
    EXPECT_EQ(p.at("PixelWidth"), Value(kCameraWidth));
    EXPECT_EQ(p.at("PixelHeight"), Value(kCameraHeight));
    EXPECT_EQ(p.at("Depth"), Value(8));
    EXPECT_EQ(p.at("Orientation"), Value(6));
    EXPECT_EQ(p.at("ColorModel"), Value("RGB"));
    EXPECT_EQ(at(p, "{TIFF}", "Make"), Value("Opalene Optics"));
    EXPECT_EQ(at(p, "{TIFF}", "Model"), Value("Model 7"));
    EXPECT_EQ(at(p, "{TIFF}", "Orientation"), Value(6));
    EXPECT_EQ(at(p, "{Exif}", "DateTimeOriginal"), Value("2023:05:17 14:03:21"));
    // ExposureTime was stored as 1/250, which is 0.004 seconds, and FNumber as 28/10, which is
    // 2.8; both come back as doubles.
    EXPECT_NEAR(at(p, "{Exif}", "ExposureTime").getDouble().value_or(0), 0.004, 1e-6);
    EXPECT_NEAR(at(p, "{Exif}", "FNumber").getDouble().value_or(0), 2.8, 1e-5);
    // ISOSpeedRatings comes back as an array holding the single value 400, not as a plain number.
    EXPECT_EQ(at(p, "{Exif}", "ISOSpeedRatings"), Value(Array{Value(400)}));
    EXPECT_EQ(at(p, "{Exif}", "LensModel"), Value("50mm F1.8"));
    EXPECT_EQ(at(p, "{GPS}", "LatitudeRef"), Value("N"));
    EXPECT_NEAR(at(p, "{GPS}", "Latitude").getDouble().value_or(0), 48 + 51 / 60.0 + 30 / 3600.0, 1e-5);
    EXPECT_EQ(at(p, "{GPS}", "LongitudeRef"), Value("E"));
    EXPECT_NEAR(at(p, "{GPS}", "Longitude").getDouble().value_or(0), 2 + 17 / 60.0 + 40 / 3600.0, 1e-5);
    EXPECT_EQ(at(p, "{IPTC}", "City"), Value("Paris"));
}

// Every tag stays in its own directory, the rating survives, and what the save changed is set.
class MetadataCarryOver : public testing::TestWithParam<std::pair<const char*, const char*>> {};

// Each format saves the camera JPEG again and is then read with Exiv2, so the checks see the file
// as another program would.
TEST_P(MetadataCarryOver, TagsStayInTheirDirectories) {
    test::TempFolder folder;
    const auto [type, name] = GetParam();
    const std::string saved = resave(folder, cameraJPEG(folder), type, name);

    auto image = Exiv2::ImageFactory::open(saved);
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    EXPECT_EQ(exifString(exif, "Exif.Image.Make"), "Opalene Optics");
    EXPECT_EQ(exifString(exif, "Exif.Photo.LensModel"), "50mm F1.8");
    EXPECT_EQ(exifString(exif, "Exif.Photo.BodySerialNumber"), "SN-2231");
    EXPECT_EQ(exifString(exif, "Exif.Image.0xa434"), ""); // the lens model, misplaced
    EXPECT_EQ(exifString(exif, "Exif.Photo.ExposureTime"), "1/250");
    EXPECT_EQ(exifString(exif, "Exif.GPSInfo.GPSLatitude"), "48/1 51/1 30/1");
    // The source stated orientation 6, yet the saved file must state 1, and PixelXDimension must
    // be the written width.
    EXPECT_EQ(exifString(exif, "Exif.Image.Orientation"), "1");
    EXPECT_EQ(exifString(exif, "Exif.Photo.PixelXDimension"), std::to_string(kCameraWidth));
    EXPECT_EQ(exifString(exif, "Exif.Image.Software"), "Opalene 0.1");
    // A size of zero means the saved Exif carries no embedded thumbnail.
    EXPECT_EQ(Exiv2::ExifThumbC(exif).copy().size_, 0) << "the old thumbnail is dropped";
    auto rating = image->xmpData().findKey(Exiv2::XmpKey("Xmp.xmp.Rating"));
    ASSERT_NE(rating, image->xmpData().end());
    EXPECT_EQ(rating->toString(), "4");
    auto city = image->iptcData().findKey(Exiv2::IptcKey("Iptc.Application2.City"));
    ASSERT_NE(city, image->iptcData().end());
    EXPECT_EQ(city->toString(), "Paris");
}

// substr(7) strips the "public." prefix, so the test names end in jpeg, tiff and png.
INSTANTIATE_TEST_SUITE_P(Formats, MetadataCarryOver,
                         testing::Values(std::pair{"public.jpeg", "saved.jpg"},
                                         std::pair{"public.tiff", "saved.tif"},
                                         std::pair{"public.png", "saved.png"}),
                         [](const auto& info) { return std::string(info.param.first).substr(7); });

// Reads the saved TIFF back through ImageSource, so the values have to survive both the program's
// writer and its reader.
TEST(Metadata, SavedTIFFReadsBackWithTheSameValues) {
    test::TempFolder folder;
    auto source = ImageSource::createWithPath(resave(folder, cameraJPEG(folder), "public.tiff", "saved.tif"));
    ASSERT_TRUE(source);
    const Dictionary& p = source->copyProperties();
    EXPECT_EQ(at(p, "{TIFF}", "Model"), Value("Model 7"));
    EXPECT_EQ(at(p, "{Exif}", "LensModel"), Value("50mm F1.8"));
    EXPECT_NEAR(at(p, "{Exif}", "FNumber").getDouble().value_or(0), 2.8, 1e-5);
    EXPECT_NEAR(at(p, "{GPS}", "Latitude").getDouble().value_or(0), 48 + 51 / 60.0 + 30 / 3600.0, 1e-5);
    EXPECT_EQ(p.at("Orientation"), Value(1));
}

// Without a source's blocks (a pasted image) the dictionaries are written through the codec.
TEST(Metadata, DictionaryAloneIsWrittenWhereTheFormatHoldsIt) {
    test::TempFolder folder;
    const std::string path = folder.file("pasted.jpg");
    // Orientation is given both inside {TIFF} and at the top level as 6, but the reread file must
    // state 1 or nothing.
    Dictionary props{{"{TIFF}", Dictionary{{"Make", "Opalene Optics"}, {"Orientation", 6}}},
                     {"{Exif}", Dictionary{{"FNumber", 4.0}, {"ISOSpeedRatings", Array{Value(800)}}}},
                     {"{GPS}", Dictionary{{"Latitude", 10.5}, {"LatitudeRef", "S"}}},
                     {"Orientation", 6}};
    auto destination = ImageDestination::createWithPath(path, "public.jpeg");
    destination->addImage(test::patternImage(16, 8, 8, false), props);
    ASSERT_TRUE(destination->finalize());

    auto source = ImageSource::createWithPath(path);
    const Dictionary& p = source->copyProperties();
    EXPECT_EQ(at(p, "{TIFF}", "Make"), Value("Opalene Optics"));
    EXPECT_NEAR(at(p, "{Exif}", "FNumber").getDouble().value_or(0), 4.0, 1e-6);
    EXPECT_EQ(at(p, "{Exif}", "ISOSpeedRatings"), Value(Array{Value(800)}));
    // PixelXDimension was never given and must still read back as 16, the width of the written
    // image.
    EXPECT_EQ(at(p, "{Exif}", "PixelXDimension"), Value(16));
    EXPECT_NEAR(at(p, "{GPS}", "Latitude").getDouble().value_or(0), 10.5, 1e-4);
    EXPECT_EQ(at(p, "{GPS}", "LatitudeRef"), Value("S"));
    EXPECT_EQ(p.count("Orientation") ? p.at("Orientation") : Value(1), Value(1));
}

// Exiv2 is handed a JPEG only up to its first scan: the file comes out as Exiv2 writes it whole,
// for baseline and progressive files (more tables and scans after the first scan) and with a fill
// byte before the first scan. The blocks hold what a save sets, so the save changes none of it.
TEST(Metadata, JPEGRewriteIsExiv2sOverTheWholeFile) {
    // Each case builds its expected bytes by letting Exiv2 rewrite the whole file, then requires
    // MetadataBlocks::writeTo to produce exactly those bytes.
    constexpr int w = 64, h = 48;
    MetadataBlocks blocks;
    blocks.exif["Exif.Image.Make"] = "Opalene Optics";
    blocks.exif["Exif.Image.Orientation"] = uint16_t(1);
    blocks.exif["Exif.Photo.PixelXDimension"] = uint32_t(w);
    blocks.exif["Exif.Photo.PixelYDimension"] = uint32_t(h);
    blocks.exif["Exif.Photo.LensModel"] = "50mm F1.8";
    blocks.xmp["Xmp.xmp.Rating"] = 4; // IPTC is not Exiv2's to write (CameraQuirks, MetadataCarryOver)
    struct Case {
        const char* name;
        bool progressive;
        bool fillByte;
    };
    for (const Case& c :
         {Case{"baseline", false, false}, Case{"progressive", true, false}, Case{"fill byte", false, true}}) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const std::string path = folder.file("plain.jpg");
        OIIO::ImageSpec extra;
        if (c.progressive) extra.attribute("jpeg:progressive", 1);
        test::writeWithOIIO(path, test::pattern(w, h, 3), w, h, 3, OIIO::TypeDesc::UINT8, &extra);
        const std::vector<char> read = test::readBytes(path);
        std::vector<unsigned char> plain(read.begin(), read.end());
        // JPEG allows extra 0xFF fill bytes before a marker, so one more 0xFF is inserted just
        // before the first SOS marker.
        if (c.fillByte) {
            const unsigned char scan[] = {0xFF, 0xDA};
            plain.insert(std::search(plain.begin(), plain.end(), scan, scan + 2), 0xFF);
        }

        // Exiv2 works on a copy of the bytes in memory. After writeMetadata the result is read
        // back through its io, which has to be opened first; open returns 0 on success.
        auto whole = Exiv2::ImageFactory::open(plain.data(), long(plain.size()));
        whole->readMetadata();
        whole->setExifData(blocks.exif);
        whole->setXmpData(blocks.xmp);
        whole->writeMetadata();
        Exiv2::BasicIo& io = whole->io();
        ASSERT_EQ(io.open(), 0);
        const Exiv2::DataBuf expected = io.read(io.size());

        std::vector<unsigned char> saved = plain;
        // The saved bytes must match Exiv2's result in both length and content.
        ASSERT_TRUE(blocks.writeTo(&saved, {w, h, "", {}}, "jpeg"));
        ASSERT_EQ(saved.size(), size_t(expected.size_));
        EXPECT_TRUE(std::equal(saved.begin(), saved.end(), expected.pData_));
    }
}

namespace {

// The XMP of a saved file: Exiv2's reading, or for GIF the packet of its XMP extension.
Exiv2::XmpData savedXmp(const std::string& path) {
    // GIF is recognised by its last four characters. Its XMP is taken from the extension packet,
    // and an empty packet leaves the result empty.
    Exiv2::XmpData xmp;
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".gif") == 0) {
        const std::vector<char> file = test::readBytes(path);
        const std::string packet = gifXmp(std::vector<unsigned char>(file.begin(), file.end()));
        if (!packet.empty()) Exiv2::XmpParser::decode(xmp, packet);
        return xmp;
    }
    auto blocks = MetadataBlocks::read(path);
    // When MetadataBlocks::read fails, the empty XmpData is returned, so every lookup then gives
    // "".
    return blocks ? blocks->xmp : xmp;
}

std::string xmpText(const Exiv2::XmpData& xmp, const char* key) {
    auto it = xmp.findKey(Exiv2::XmpKey(key));
    return it == xmp.end() ? "" : it->toString();
}

} // namespace

// Formats without an IPTC block get the author and keywords as XMP, where the XMP does not
// already say otherwise: the photographer's own subject stays.
TEST(Metadata, IptcAuthorAndKeywordsGoIntoXmpWithoutReplacingIt) {
    // These four types have no IPTC block, so the IPTC by-line and city must appear in the saved
    // XMP.
    for (const char* type :
         {"org.webmproject.webp", "public.heic", "public.jpeg-2000", "com.compuserve.gif"}) {
        SCOPED_TRACE(type);
        test::TempFolder folder;
        const std::string camera = cameraJPEG(folder);
        {
            auto image = Exiv2::ImageFactory::open(camera);
            image->readMetadata();
            // Adds a by-line and a "boats" keyword, while the XMP already says its subject is
            // "sea"; the expectations below require "sea" to remain as dc.subject.
            image->iptcData()["Iptc.Application2.Byline"] = "Ann Author";
            Exiv2::StringValue keyword("boats");
            image->iptcData().add(Exiv2::IptcKey("Iptc.Application2.Keywords"), &keyword);
            image->xmpData()["Xmp.dc.subject"] = "sea";
            image->writeMetadata();
        }
        // The file name takes the first extension registered for the type.
        const std::string saved =
            resave(folder, camera, type, ("saved." + extensionsForType(type).front()).c_str());
        const Exiv2::XmpData xmp = savedXmp(saved);
        EXPECT_EQ(xmpText(xmp, "Xmp.dc.creator"), "Ann Author");
        EXPECT_EQ(xmpText(xmp, "Xmp.dc.subject"), "sea");
        // The IPTC city is expected under Xmp.photoshop.City.
        EXPECT_EQ(xmpText(xmp, "Xmp.photoshop.City"), "Paris");
        EXPECT_EQ(xmpText(xmp, "Xmp.xmp.Rating"), "4");
    }
}

// The sizes the metadata states are those of the picture written, not of the photo it came from.
TEST(Metadata, StatedPixelSizeIsTheWrittenOne) {
    constexpr int w = 64, h = 48;
    for (const char* type : {"public.jpeg", "public.png", "public.tiff", "org.webmproject.webp",
                             "public.heic", "public.jpeg-2000", "com.compuserve.gif"}) {
        SCOPED_TRACE(type);
        test::TempFolder folder;
        const std::string camera = cameraJPEG(folder);
        {
            auto image = Exiv2::ImageFactory::open(camera);
            image->readMetadata();
            // The source claims 4000×3000 in both Exif and XMP; the image actually written is
            // 64×48, and only the written size may appear in the file.
            image->exifData()["Exif.Photo.PixelXDimension"] = uint32_t(4000);
            image->exifData()["Exif.Photo.PixelYDimension"] = uint32_t(3000);
            image->xmpData()["Xmp.exif.PixelXDimension"] = 4000;
            image->xmpData()["Xmp.exif.PixelYDimension"] = 3000;
            image->xmpData()["Xmp.tiff.ImageWidth"] = 4000;
            image->xmpData()["Xmp.tiff.ImageLength"] = 3000;
            image->writeMetadata();
        }
        auto source = ImageSource::createWithPath(camera);
        const std::string path = folder.file("small." + extensionsForType(type).front());
        auto destination = ImageDestination::createWithPath(path, type);
        destination->addImage(test::patternImage(w, h, 8, false), source->copyProperties());
        ASSERT_TRUE(destination->finalize()) << destination->failureReason();

        const Exiv2::XmpData xmp = savedXmp(path);
        EXPECT_EQ(xmpText(xmp, "Xmp.exif.PixelXDimension"), std::to_string(w));
        EXPECT_EQ(xmpText(xmp, "Xmp.exif.PixelYDimension"), std::to_string(h));
        EXPECT_EQ(xmpText(xmp, "Xmp.tiff.ImageWidth"), std::to_string(w));
        EXPECT_EQ(xmpText(xmp, "Xmp.tiff.ImageLength"), std::to_string(h));
        // GIF has no Exif block, so for it only the XMP sizes are checked.
        if (std::string(type) != "com.compuserve.gif") {
            auto blocks = MetadataBlocks::read(path);
            ASSERT_TRUE(blocks);
            EXPECT_EQ(exifString(blocks->exif, "Exif.Photo.PixelXDimension"), std::to_string(w));
            EXPECT_EQ(exifString(blocks->exif, "Exif.Photo.PixelYDimension"), std::to_string(h));
        }
    }
}

// Without a source's blocks the dictionary's IPTC is written by the program's own encoder; the
// image library's own IPTC (which it makes of Artist and Copyright) does not reach the file.
TEST(Metadata, DictionaryIptcIsOursAlone) {
    for (const char* type : {"public.jpeg", "public.tiff", "public.png"}) {
        SCOPED_TRACE(type);
        test::TempFolder folder;
        const std::string path = folder.file("pasted." + extensionsForType(type).front());
        const Dictionary props{
            {"{TIFF}", Dictionary{{"Artist", "Ann Author"}, {"Copyright", "Opalene"}}},
            {"{IPTC}", Dictionary{{"City", "Paris"}, {"Keywords", Array{Value("boats"), Value("")}}}}};
        auto destination = ImageDestination::createWithPath(path, type);
        destination->addImage(test::patternImage(16, 8, 8, false), props);
        ASSERT_TRUE(destination->finalize()) << destination->failureReason();

        auto blocks = MetadataBlocks::read(path);
        ASSERT_TRUE(blocks);
        if (std::string(type) != "public.png") // the PNG writer keeps Artist as text, not Exif
            EXPECT_EQ(exifString(blocks->exif, "Exif.Image.Artist"), "Ann Author");
        std::vector<std::string> records;
        for (const Exiv2::Iptcdatum& d : blocks->iptc)
            if (d.record() == 2 && d.tag() != 0) records.push_back(d.key() + "=" + d.toString());
        EXPECT_EQ(records, (std::vector<std::string>{"Iptc.Application2.Keywords=boats",
                                                     "Iptc.Application2.City=Paris"}));
    }
}

// What a save panel may tell the user before a save: which types keep the photo's metadata.
TEST(Metadata, TypesSayWhetherTheyCarryMetadata) {
    // These seven types must report that they keep metadata.
    for (const char* type : {"public.jpeg", "public.png", "public.tiff", "org.webmproject.webp",
                             "public.heic", "public.jpeg-2000", "com.compuserve.gif"})
        EXPECT_TRUE(ImageDestination::carriesMetadata(type)) << type;
    // These types must report that they do not, including "public.nothing", which is not a known
    // type.
    for (const char* type :
         {"com.ilm.openexr-image", "public.radiance", "com.microsoft.bmp", "com.microsoft.ico",
          "com.sgi.sgi-image", "com.truevision.tga-image", "public.pbm", "public.nothing"})
        EXPECT_FALSE(ImageDestination::carriesMetadata(type)) << type;
}
