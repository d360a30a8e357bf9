// What the host writes: never over a file, with the photo's own metadata, and only the photo the
// session opened.
#include "ExtensionFixture.h"

#include "controls/KXButton.h"
#include "editor/ImageOpening.h"
#include "engine/PostProcessesManager.h"
#include "imageview/KXImageView.h"
#include "platform/imageio/MetadataBlocks.h"

#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Standard output while it lives.
struct CapturedOutput {
    std::ostringstream text;
    std::streambuf* previous = std::cout.rdbuf(text.rdbuf());
    ~CapturedOutput() { std::cout.rdbuf(previous); }
};

TEST_F(ExtensionHost, AnOutputNameAlreadyTakenGetsTheFirstFreeOneAndSaysSo) {
    struct Case {
        const char* what;
        std::vector<std::string> taken;
        std::string saved;
    };
    const Case cases[] = {
        {"the photo's name", {"beach.jpg"}, "beach (2)"},
        {"the record's name alone", {"beach.adjustment.json"}, "beach (2)"},
        {"the first two numbers", {"beach.jpg", "beach (2).adjustment.json"}, "beach (3)"},
    };
    const std::string photo = writeTestPhoto(path("beach.png"), 48, 32);
    int n = 0;
    for (const Case& c : cases) {
        const fs::path out = dir.path() / ("out" + std::to_string(n++));
        fs::create_directory(out);
        for (const std::string& name : c.taken)
            std::ofstream(out / name) << "kept: " << name;
        CapturedOutput captured;
        makeHost(photo, out.string());
        ASSERT_TRUE(opened()) << c.what;
        host->doneButton()->click();
        ASSERT_TRUE(outputCame()) << c.what;
        ASSERT_NE(host->output(), nullptr) << c.what;
        EXPECT_EQ(host->exitStatus(), PhotosHostWindow::kSaved) << c.what;

        const fs::path saved = out / (c.saved + ".jpg");
        EXPECT_EQ(host->output()->renderedContentURL(), saved.string()) << c.what;
        EXPECT_EQ(readTestPhoto(saved.string()).width, 48) << c.what;
        EXPECT_TRUE(fs::is_regular_file(out / (c.saved + ".adjustment.json"))) << c.what;
        for (const std::string& name : c.taken)
            EXPECT_EQ(fileBytes(out / name), "kept: " + name) << c.what;
        EXPECT_NE(captured.text.str().find((out / "beach.jpg").string() +
                                           " exists; the edited photo is saved as " + saved.string()),
                  std::string::npos)
            << c.what << ": " << captured.text.str();
        runEventLoopFor(0.05);
        host.reset();
    }
}

TEST_F(ExtensionHost, DoneTwiceWritesTheSecondOutputBesideTheFirst) {
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    makeHost(writeTestPhoto(path("twice.png"), 40, 30), out.string());
    ASSERT_TRUE(opened());
    host->doneButton()->click();
    ASSERT_TRUE(outputCame());
    ASSERT_NE(host->output(), nullptr);
    const std::string first = host->output()->renderedContentURL();
    const std::string firstBytes = fileBytes(first);
    host->doneButton()->click();
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return host->output() && host->output()->renderedContentURL() != first; }, 20.0));
    EXPECT_EQ(host->output()->renderedContentURL(), (out / "twice (2).jpg").string());
    EXPECT_EQ(fileBytes(first), firstBytes);
    EXPECT_EQ(readTestPhoto(host->output()->renderedContentURL()).width, 40);
}

// A camera photo turned on its side, with Exif (camera, date, GPS), IPTC keywords and an XMP rating.
std::string writeCameraPhoto(const std::string& path) {
    writeTestPhoto(path, 60, 40);
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif.clear();
    exif["Exif.Image.Make"] = std::string("Opalene Optics");
    exif["Exif.Image.Model"] = std::string("Model 7");
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Image.Software"] = std::string("Camera Firmware 1.0");
    exif["Exif.Photo.DateTimeOriginal"] = std::string("2023:05:17 14:03:21");
    exif["Exif.Photo.PixelXDimension"] = uint32_t(6000);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(4000);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = std::string("N");
    Exiv2::URationalValue latitude;
    latitude.read("48/1 51/1 2400/100");
    exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &latitude);
    image->iptcData()["Iptc.Application2.Keywords"] = std::string("harbour");
    image->iptcData()["Iptc.Application2.Caption"] = std::string("Harbour at dawn");
    image->xmpData()["Xmp.xmp.Rating"] = 4;
    image->xmpData()["Xmp.tiff.Orientation"] = 6;
    image->writeMetadata();
    return path;
}

struct FileBlocks {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
};

FileBlocks readBlocks(const std::string& path) {
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    return {image->exifData(), image->iptcData(), image->xmpData()};
}

template <class Data, class Key> std::string valueOf(const Data& data, const std::string& key) {
    const auto it = data.findKey(Key(key));
    return it == data.end() ? std::string("(missing)") : it->toString();
}

TEST_F(ExtensionHost, TheOutputCarriesThePhotosExifIptcAndXmpUprightAndSignedByTheEditor) {
    const std::string photo = writeCameraPhoto(path("camera.jpg"));
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    makeHost(photo, out.string());
    ASSERT_TRUE(opened());
    ASSERT_EQ(editor()->image()->width(), 40); // turned upright on opening
    host->doneButton()->click();
    ASSERT_TRUE(outputCame());
    ASSERT_NE(host->output(), nullptr);

    const FileBlocks in = readBlocks(photo), written = readBlocks(host->output()->renderedContentURL());
    // What a save changes on purpose; everything else comes over as it was.
    const std::map<std::string, std::string> changed{
        {"Exif.Image.Orientation", "1"},
        {"Exif.Image.Software", ImageOpening::softwareName()},
        {"Exif.Photo.PixelXDimension", "40"},
        {"Exif.Photo.PixelYDimension", "60"},
    };
    for (const auto& [key, value] : changed)
        EXPECT_EQ((valueOf<Exiv2::ExifData, Exiv2::ExifKey>(written.exif, key)), value) << key;
    ASSERT_FALSE(in.exif.empty());
    // Where a directory starts in the file, not a value of the photo.
    const std::set<std::string> offsets{"Exif.Image.ExifTag", "Exif.Image.GPSTag"};
    for (const Exiv2::Exifdatum& d : in.exif) {
        if (changed.count(d.key()) || offsets.count(d.key())) continue;
        EXPECT_EQ((valueOf<Exiv2::ExifData, Exiv2::ExifKey>(written.exif, d.key())), d.toString()) << d.key();
    }
    ASSERT_EQ(in.iptc.count(), 2L);
    for (const Exiv2::Iptcdatum& d : in.iptc)
        EXPECT_EQ((valueOf<Exiv2::IptcData, Exiv2::IptcKey>(written.iptc, d.key())), d.toString()) << d.key();
    // The encoder heads every IPTC block with the record's version, as the format asks.
    const auto version = written.iptc.findKey(Exiv2::IptcKey("Iptc.Application2.RecordVersion"));
    EXPECT_EQ(written.iptc.count() - (version != written.iptc.end() ? 1 : 0), size_t(in.iptc.count()));
    for (const Exiv2::Xmpdatum& d : in.xmp) {
        const std::string expected = d.key() == "Xmp.tiff.Orientation" ? "1" : d.toString();
        EXPECT_EQ((valueOf<Exiv2::XmpData, Exiv2::XmpKey>(written.xmp, d.key())), expected) << d.key();
    }
    EXPECT_EQ((valueOf<Exiv2::XmpData, Exiv2::XmpKey>(written.xmp, "Xmp.xmp.Rating")), "4");

    // The pixels are the upright picture at the editor's size, not the file's stored rows.
    const FilePixels pixels = readTestPhoto(host->output()->renderedContentURL());
    EXPECT_EQ(pixels.width, 40);
    EXPECT_EQ(pixels.height, 60);
}

// The review's case: a small picture dropped on the editor replaced the photo, and Done wrote it
// under the photo's name.
TEST_F(ExtensionHost, APictureDroppedOrPastedDuringTheSessionIsRefused) {
    const std::string photo = writeTestPhoto(path("edited.png"), 96, 64);
    const std::string other = writeTestPhoto(path("other.png"), 50, 40);
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    makeHost(photo, out.string());
    ASSERT_TRUE(opened());
    const graphics::ImagePtr before = editor()->image();

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(other))});
    KXImageView* view = editor()->imageView();
    const QPointF centre(view->width() / 2.0, view->height() / 2.0);
    QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(centre, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &drop);
    EXPECT_FALSE(drop.isAccepted());
    runEventLoopFor(0.05);
    EXPECT_EQ(editor()->image(), before);

    auto* pasted = new QMimeData;
    pasted->setUrls(files.urls());
    QApplication::clipboard()->setMimeData(pasted);
    editor()->paste();
    runEventLoopFor(0.05);
    EXPECT_EQ(editor()->image(), before);
    QApplication::clipboard()->clear();

    host->doneButton()->click();
    ASSERT_TRUE(outputCame());
    ASSERT_NE(host->output(), nullptr);
    const FilePixels written = readTestPhoto(host->output()->renderedContentURL());
    EXPECT_EQ(written.width, 96);
    EXPECT_EQ(written.height, 64);
    EXPECT_LT(meanDifference(written, readTestPhoto(photo)), 2.0);
}

TEST_F(ExtensionHost, DoneWhileThePainterIsBeingEnteredWritesTheAppliedPicture) {
    const std::string photo = writeTestPhoto(path("painter.png"), 80, 60);
    makeHost(photo, dir.path().string());
    ASSERT_TRUE(opened());
    const graphics::ImagePtr before = editor()->image();
    PostProcess* look = PostProcessesManager::sharedPostProcessesManager().postProcessWithName("Cool Blue");
    ASSERT_NE(look, nullptr);
    editor()->selectPostProcess(look);
    editor()->setTool(RivorezIduvivViewController::kPainter);
    ASSERT_EQ(editor()->tool(), RivorezIduvivViewController::kPainter);

    host->doneButton()->click();
    ASSERT_TRUE(outputCame());
    ASSERT_NE(host->output(), nullptr);
    EXPECT_NE(editor()->image(), before);
    const FilePixels written = readTestPhoto(host->output()->renderedContentURL());
    EXPECT_EQ(written.width, 80);
    EXPECT_GT(meanDifference(written, readTestPhoto(photo)), 5.0);
}

} // namespace
