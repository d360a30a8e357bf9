// A small picture with camera metadata saved through the options view in every type it offers,
// then read back with the image layer.
#include "ExportFixture.h"
#include "app/KXExportOptionsView.h"

#include "controls/KXJRVSlider.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/MetadataBlocks.h"
#include "platform/imageio/TypeIdentifiers.h"
#include "platform/imageio/TypeTable.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include <QComboBox>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

using exportfixture::entry;
using foundation::Dictionary;
using foundation::Value;

namespace {

// Pixel size of every test picture. Read-back images must match it exactly, and the Exif width of
// each export is expected to be kWidth, not the 4000 planted in the source's metadata.
constexpr int kWidth = 48, kHeight = 32;

// Largest difference of a colour component the format's precision allows at the default options.
double tolerance(const std::string& type) {
    // Each value is a bound on the scale of exportfixture::component. Types absent from the map
    // get 0, so they must read back exactly, apart from the 1e-6 slack the first test adds.
    static const std::map<std::string, double> lossy = {
        {"public.jpeg", 0.06},            // quality 0.85, chroma subsampled
        {"org.webmproject.webp", 0.08},   // quality 0.85
        {"public.heic", 0.1},             // quality 0.85
        {"com.compuserve.gif", 0.06},     // 256 colours
        {"com.ilm.openexr-image", 0.003}, // half floats, linear
        {"public.radiance", 0.07},        // one shared exponent
        {"public.jpeg-2000", 1.5 / 255},
    };
    const auto it = lossy.find(type);
    return it == lossy.end() ? 0.0 : it->second;
}

// Takes the largest absolute difference of the first three components over every pixel. The loops
// take their bounds from a alone, so b is expected to have the same size; the first test asserts
// this before calling. A fourth component, if any, is never compared.
double worstDifference(const graphics::Image& a, const graphics::Image& b) {
    double worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::fabs(exportfixture::component(a, x, y, c) -
                                                  exportfixture::component(b, x, y, c)));
    return worst;
}

// Each test gets a fresh folder and the photo's metadata as the image layer reads it back from a
// real JPEG. The views are built from that metadata rather than from a hand-written dictionary.
class ExportRoundTrip : public testing::Test {
  protected:
    void SetUp() override {
        // Removing the remembered export type makes each view start from the same defaults,
        // whatever an earlier test chose.
        foundation::UserDefaults::standardUserDefaults().removeObjectForKey(
            KXExportOptionsView::kPreviousExportImageTypeKey);
        // The photo as the editor holds it: opened from a camera JPEG turned on its side, with Exif,
        // IPTC and XMP, and the pixel size of the original in its Exif.
        const std::string camera = folder.file("camera.jpg");
        // The JPEG is written first through the image layer, then reopened with Exiv2 to add the
        // IPTC, XMP and extra Exif entries.
        auto destination = imageio::ImageDestination::createWithPath(camera, "public.jpeg");
        ASSERT_TRUE(destination);
        destination->addImage(
            exportfixture::picture(kWidth, kHeight, 8),
            Dictionary{
                {"Orientation", Value(6)},
                {"{TIFF}", Value(Dictionary{{"Make", Value("Opalene Optics")}, {"Model", Value("Model 7")}})},
                {"{Exif}", Value(Dictionary{{"DateTimeOriginal", Value("2023:05:17 14:03:21")}})}});
        // The file must be complete on disk before Exiv2 opens it below.
        ASSERT_TRUE(destination->finalize());
        {
            // The scope releases the Exiv2 image after writeMetadata has rewritten the file,
            // before ImageSource reads it.
            auto image = Exiv2::ImageFactory::open(camera);
            image->readMetadata();
            // This width is far larger than kWidth. The metadata test expects the export to write
            // 48 instead, which shows the size is rewritten and not copied.
            image->exifData()["Exif.Photo.PixelXDimension"] = uint32_t(4000);
            // A quarter-turned source. Both round-trip tests expect any Orientation read back from
            // an export to be 1.
            image->exifData()["Exif.Image.Orientation"] = uint16_t(6);
            image->iptcData()["Iptc.Application2.Caption"] = std::string("Harbour at dawn");
            image->xmpData()["Xmp.xmp.Rating"] = 4;
            image->writeMetadata();
        }
        auto source = imageio::ImageSource::createWithPath(camera);
        ASSERT_TRUE(source);
        // This is the dictionary every view receives as the photo's metadata. The assertion
        // requires the raw metadata blocks to be in it, because the caption, rating and width
        // checks depend on them being carried.
        metadata = source->copyProperties();
        ASSERT_TRUE(metadata.count(imageio::kMetadataBlocksProperty));
    }

    // Writes the picture as the editor does after the panel: the view's type and properties.
    std::string save(KXExportOptionsView& view, const graphics::ImagePtr& image, const std::string& name) {
        // The file is named with the first extension listed for the view's type, which assumes
        // every offered type lists at least one.
        const std::string path = folder.file(name + "." + imageio::extensionsForType(view.type()).front());
        auto destination = imageio::ImageDestination::createWithPath(path, view.type());
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
        // On failure the path is still returned, and the caller's read-back then fails on its own.
        EXPECT_TRUE(destination) << view.type();
        if (!destination) return path;
        // The view's properties are the only options passed, so quality, compression, depth and
        // metadata reach the file only through them.
        destination->addImage(image, view.imageProperties());
        EXPECT_TRUE(destination->finalize()) << view.type();
        return path;
    }

    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices.
    // Emitting it by hand makes the view react as it would to a pick from the menu.
    void choose(QComboBox* menu, int index) {
        menu->setCurrentIndex(index);
        emit menu->activated(index);
    }

    // Initialised first among the members, so the application exists before any view is built.
    QApplication& app = uiApplication();
    TemporaryDirectory folder;
    Dictionary metadata;
};

} // namespace

// For each offered type: the view keeps the requested type, and the file reads back as that type
// at the same size. Its colours must stay within the type's tolerance, and any Orientation it
// records must be upright, because the pixels are stored as given.
TEST_F(ExportRoundTrip, EveryOfferedTypeKeepsPixelsSizeAndUprightOrientation) {
    const graphics::ImagePtr picture = exportfixture::picture(kWidth, kHeight, 8);
    for (const std::string& type : KXExportOptionsView::saveTypes()) {
        SCOPED_TRACE(type);
        auto view = KXExportOptionsView::exportOptionsViewWithMetadata(metadata, type, 8);
        ASSERT_EQ(view->type(), type);
        const std::string path = save(*view, picture, "picture");
        auto back = imageio::ImageSource::createWithPath(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->type(), type);
        const graphics::ImagePtr image = back->createImage();
        ASSERT_TRUE(image) << back->failureReason();
        ASSERT_EQ(image->width(), kWidth);
        ASSERT_EQ(image->height(), kHeight);
        EXPECT_LE(worstDifference(*image, *picture), tolerance(type) + 1e-6);
        const Dictionary& props = back->copyProperties();
        // A file without an Orientation entry passes. One that has the entry must record 1, so the
        // source's 6 was not copied onto unrotated pixels.
        if (const auto it = props.find("Orientation"); it != props.end()) {
            EXPECT_EQ(it->second.getInt64(), 1);
        }
    }
}

// Only types whose table format can hold the metadata blocks are checked. Other types, including
// ones missing from the table, are skipped before SCOPED_TRACE.
TEST_F(ExportRoundTrip, MetadataIsCarriedWholeWithTheWrittenSize) {
    const graphics::ImagePtr picture = exportfixture::picture(kWidth, kHeight, 8);
    for (const std::string& type : KXExportOptionsView::saveTypes()) {
        const imageio::TypeEntry* table = imageio::typeEntry(type);
        if (!table || !imageio::MetadataBlocks::canHold(table->format)) continue;
        SCOPED_TRACE(type);
        auto view = KXExportOptionsView::exportOptionsViewWithMetadata(metadata, type, 8);
        const std::string path = save(*view, picture, "carried");

        auto back = imageio::ImageSource::createWithPath(path);
        ASSERT_TRUE(back);
        const Dictionary& props = back->copyProperties();
        // This ASSERT stops the case before the dereferences below if the TIFF dictionary did not
        // survive.
        ASSERT_TRUE(entry(props, "{TIFF}", "Make"));
        EXPECT_EQ(*entry(props, "{TIFF}", "Make")->getString(), "Opalene Optics");
        EXPECT_EQ(*entry(props, "{TIFF}", "Model")->getString(), "Model 7");
        ASSERT_TRUE(entry(props, "{Exif}", "DateTimeOriginal"));
        EXPECT_EQ(*entry(props, "{Exif}", "DateTimeOriginal")->getString(), "2023:05:17 14:03:21");
        if (const auto it = props.find("Orientation"); it != props.end()) {
            EXPECT_EQ(it->second.getInt64(), 1);
        }

        // The blocks are read straight from the file, apart from the image layer's properties, so
        // Exif, IPTC and XMP are checked as they were written.
        auto blocks = imageio::MetadataBlocks::read(path);
        ASSERT_TRUE(blocks);
        if (std::string(table->format) == "webp") { // no IPTC block: its IPTC is in XMP's IPTC properties
            const auto caption = blocks->xmp.findKey(Exiv2::XmpKey("Xmp.dc.description"));
            ASSERT_NE(caption, blocks->xmp.end());
            EXPECT_EQ(caption->toString(), "lang=\"x-default\" Harbour at dawn");
        } else {
            const auto caption = blocks->iptc.findKey(Exiv2::IptcKey("Iptc.Application2.Caption"));
            ASSERT_NE(caption, blocks->iptc.end());
            EXPECT_EQ(caption->toString(), "Harbour at dawn");
        }
        const auto rating = blocks->xmp.findKey(Exiv2::XmpKey("Xmp.xmp.Rating"));
        ASSERT_NE(rating, blocks->xmp.end());
        EXPECT_EQ(rating->toString(), "4");
        // Must equal kWidth (48), not the 4000 set in SetUp: the written size replaces the
        // source's.
        const auto width = blocks->exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension"));
        ASSERT_NE(width, blocks->exif.end());
        EXPECT_EQ(width->toLong(), kWidth);
        // The TIFF compression chosen in the panel belongs to TIFF files alone.
        if (type != "public.tiff") {
            EXPECT_EQ(blocks->exif.findKey(Exiv2::ExifKey("Exif.Image.Compression")), blocks->exif.end());
        }
    }
}

// Three slider steps must give strictly growing file sizes. The top step must also give a smaller
// error than the lowest, and an error of at most 0.03.
TEST_F(ExportRoundTrip, JpegQualityFromTheSliderIsHonoured) {
    const graphics::ImagePtr picture = exportfixture::picture(kWidth, kHeight, 8);
    std::map<int, std::pair<uintmax_t, double>> results; // slider value: size, worst difference
    for (int step : {50, 850, 1000}) {
        // Empty metadata, so only the type and the slider's setting differ between the three
        // files.
        auto view = KXExportOptionsView::exportOptionsViewWithMetadata({}, "public.jpeg", 8);
        KXJRVSlider* slider = view->qualitySlider();
        // Dividing by kQualitySteps turns the integer step into the slider's double value.
        slider->setDoubleValue(step / double(KXExportOptionsView::kQualitySteps));
        emit slider->action(slider); // as a drag that left it there
        const std::string path = save(*view, picture, "quality" + std::to_string(step));
        auto back = imageio::ImageSource::createWithPath(path);
        ASSERT_TRUE(back);
        const graphics::ImagePtr image = back->createImage();
        ASSERT_TRUE(image);
        // The results are keyed by step, so the comparisons below can look each step up by its
        // value.
        results[step] = {std::filesystem::file_size(path), worstDifference(*image, *picture)};
    }
    EXPECT_LT(results[50].first, results[850].first);
    EXPECT_LT(results[850].first, results[1000].first);
    EXPECT_GT(results[50].second, results[1000].second);
    EXPECT_LE(results[1000].second, 0.03);
}

// Each case picks a compression item and a depth item by index in the panel's pop-ups. It then
// checks the code and bit depth the file records, writing a 16-bit picture every time.
TEST_F(ExportRoundTrip, TiffCompressionAndDepthAreHonoured) {
    struct Case {
        int compressionItem;
        int depthItem;
        int code; // read back
        int bits;
    };
    // Depth item 0 gives 8 bits and item 1 gives 16. Each compression item expects its own code
    // read back.
    const Case cases[] = {{0, 0, 1, 8}, {1, 1, 5, 16}, {2, 0, 8, 8}, {3, 1, 32773, 16}};
    const graphics::ImagePtr deep = exportfixture::picture(kWidth, kHeight, 16);
    for (const Case& c : cases) {
        // The expected code differs in every case, so it identifies the failing case.
        SCOPED_TRACE(c.code);
        auto view = KXExportOptionsView::exportOptionsViewWithMetadata(metadata, "public.tiff", 8);
        // Both choices go through choose, so the view handles them as picks from its menus.
        choose(view->compressionPopUpButton(), c.compressionItem);
        choose(view->depthPopUpButton(), c.depthItem);
        const std::string path = save(*view, deep, "tiff" + std::to_string(c.code));
        auto back = imageio::ImageSource::createWithPath(path);
        ASSERT_TRUE(back);
        // Compression is read from the {TIFF} dictionary, and Depth from the top level of the
        // properties.
        EXPECT_EQ(entry(back->copyProperties(), "{TIFF}", "Compression")->getInt64(), c.code);
        EXPECT_EQ(back->copyProperties().at("Depth").getInt64(), c.bits);
        const graphics::ImagePtr image = back->createImage();
        ASSERT_TRUE(image);
        // The decoded image must keep the chosen depth, not only the header.
        EXPECT_EQ(image->format().bitsPerComponent, c.bits);
        // Lossless either way: exact at 16 bits, within rounding at 8.
        EXPECT_LE(worstDifference(*image, *deep), c.bits == 16 ? 0.0 : 0.5 / 255 + 1e-6);
    }
}
