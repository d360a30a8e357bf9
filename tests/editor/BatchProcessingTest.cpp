/*
 * Tests of the batch path end to end: BatchImageProcessor's cropped and scaled reads of a photo,
 * BatchSaveSettings laying export options over a photo's metadata, and the KXBatchProcessing
 * window, which hands photos to worker processes built as OPALENE_BATCH_WORKER and lists their
 * results. The helpers write small two-colour TIFFs with OpenImageIO, read files back whole and
 * list folders in sorted order, so each test compares outputs without depending on disk order.
 * Several tests compare a batch's file byte for byte with
 * BatchImageProcessor::writeProcessedPhoto, the single-photo path, calling
 * PostProcess::global_clean before each single write. Tests that change catalogue effects or the
 * manager's super filter put them back before they end, because later tests use the same shared
 * effects.
 */
#include "batch/BatchImageProcessor.h"
#include "batch/BatchLook.h"
#include "batch/BatchSaveSettings.h"
#include "editor/BatchProcessingButton.h"
#include "editor/KXBatchProcessing.h"
#include "editor/RivorezIduvivViewController.h"

#include "controls/ImageAdditional.h"
#include "engine/CustomPreset.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "engine/PostProcessesManager.h"
#include "engine/effects/adjustments/PP_SuperFilter.h"
#include "imageview/KXImageView.h"
#include "kernels/drawing/ARGBBitmapContext.h"
#include "platform/appkit/MainQueuePump.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/UndoManager.h"
#include "platform/graphics/Drawing.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/TypeIdentifiers.h"
#include "support/EventLoop.h"
#include "support/PhotoFile.h"
#include "support/StubEffects.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include <OpenImageIO/imageio.h>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <algorithm>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// A w x h TIFF whose left half is red and right half blue, stored with an EXIF orientation.
std::string twoColourTiff(const TemporaryDirectory& dir, const std::string& name, int w, int h,
                          int orientation) {
    // Three interleaved 8-bit channels per pixel, all zero, so each pixel gets exactly one channel
    // set to 255 below.
    std::vector<uint8_t> pixels(size_t(w) * h * 3, 0);
    // With w = 60, columns 0 to 29 set channel 0 (red) and columns 30 to 59 set channel 2 (blue);
    // integer w / 2 puts the middle column of an odd width on the blue side.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[(size_t(y) * w + x) * 3 + (x < w / 2 ? 0 : 2)] = 255;
    const std::string path = dir.file(name);
    // OpenImageIO picks the writer from the path's extension; a null result makes the
    // short-circuited chain below fail without calling open on it.
    auto out = OIIO::ImageOutput::create(path);
    OIIO::ImageSpec spec(w, h, 3, OIIO::TypeDesc::UINT8);
    // EXIF orientation 6 stores the picture turned on its side, so readers that honour it swap
    // width and height; 1 is upright.
    spec.attribute("Orientation", orientation);
    // A second EXIF value, so the file carries metadata beyond its orientation.
    spec.attribute("Exif:ExposureTime", 0.004f);
    // EXPECT rather than ASSERT because the function returns a value; the path is returned even
    // when writing failed, and the caller's later checks then fail.
    EXPECT_TRUE(out && out->open(path, spec) && out->write_image(OIIO::TypeDesc::UINT8, pixels.data()) &&
                out->close());
    return path;
}

// Converts the whole image on each call, which is affordable only because every picture sampled
// this way is small.
QColor at(const graphics::ImagePtr& image, int x, int y) {
    return ImageAdditional::toQImage(image).pixelColor(x, y);
}

// The thresholds leave room for the blending that scaling and lossy saves add near the red and
// blue halves.
bool reddish(QColor c) {
    return c.red() > 200 && c.blue() < 60;
}
bool bluish(QColor c) {
    return c.blue() > 200 && c.red() < 60;
}

// A batch window whose workers are this build's worker program.
struct Batch : KXBatchProcessing {
    // OPALENE_BATCH_WORKER is the path of this build's worker program; the count sets how many
    // workers the window runs at once.
    explicit Batch(int workers = 2) {
        setWorkerProgram(OPALENE_BATCH_WORKER);
        setWorkerCount(workers);
    }
};

// Three small photos, "a.tif" to "c.tif", and an empty folder "out" beside them.
std::vector<std::string> threePhotosAndAnOutputFolder(const TemporaryDirectory& dir) {
    // create_directories does not fail when the folder already exists.
    std::filesystem::create_directories(dir.path() / "out");
    // All three are upright 60 x 40 pictures, so the outputs differ only by the input's name.
    return {twoColourTiff(dir, "a.tif", 60, 40, 1), twoColourTiff(dir, "b.tif", 60, 40, 1),
            twoColourTiff(dir, "c.tif", 60, 40, 1)};
}

std::string bytesOf(const std::string& path) {
    // A missing or unreadable file reads as an empty string.
    return foundation::readWholeFile(path).value_or("");
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted, so the comparisons do not depend on the order the directory lists its entries in.
    std::sort(names.begin(), names.end());
    return names;
}

PostProcess* catalogueLook(const char* name) {
    PostProcess* effect = PostProcessesManager::sharedPostProcessesManager().postProcessWithName(name);
    // EXPECT rather than ASSERT so the null still reaches the caller, which asserts on it.
    EXPECT_NE(effect, nullptr) << name;
    return effect;
}

// A catalogue look with a slider, one that takes an effect centre if the catalogue has one.
PostProcess* centredLook() {
    PostProcess* found = nullptr;
    // Keeps the first effect with a slider and replaces it only by a later one that supports a
    // centre when the kept one does not, so the result is the first centred effect with a slider,
    // or else the first with a slider.
    for (const auto& effect : PostProcessesManager::sharedPostProcessesManager().postProcesses())
        if (effect->param_1() && (!found || (effect->isCenterSupported() && !found->isCenterSupported())))
            found = effect.get();
    EXPECT_TRUE(found) << "no catalogue look has a slider";
    return found;
}

} // namespace

TEST(BatchImageProcessor, ARotatedPhotoGivesACentredSquareOfTheUprightPicture) {
    uiApplication();
    TemporaryDirectory dir;
    // Stored 40 x 20 on its side: upright it is 20 x 40 with red on top.
    const std::string path = twoColourTiff(dir, "side.tif", 40, 20, 6);
    // With the third argument true the result is a centred square: the upright 20 x 40 is cut to
    // its middle 20 x 20 (upright rows 10 to 29) and scaled to 10 x 10, so row 1 falls near
    // upright row 12 (red) and row 8 near row 26 (blue).
    const graphics::ImagePtr square = BatchImageProcessor::croppedImageFromUrl(path, QSize(10, 10), true);
    ASSERT_TRUE(square);
    EXPECT_EQ(square->width(), 10);
    EXPECT_EQ(square->height(), 10);
    EXPECT_TRUE(reddish(at(square, 5, 1)));
    EXPECT_TRUE(bluish(at(square, 5, 8)));
    // With false and the upright size, the whole picture comes back: (10, 5) lies in the red top
    // half and (10, 35) in the blue bottom half.
    const graphics::ImagePtr whole = BatchImageProcessor::croppedImageFromUrl(path, QSize(20, 40), false);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(reddish(at(whole, 10, 5)));
    EXPECT_TRUE(bluish(at(whole, 10, 35)));
}

TEST(BatchImageProcessor, ASmallInputIsNotEnlargedByTheThumbnail) {
    uiApplication();
    TemporaryDirectory dir;
    const std::string path = twoColourTiff(dir, "small.tif", 8, 8, 1);
    // The 8 x 8 input is drawn unscaled in the middle of the 16 x 16 square, at columns 4 to 11,
    // so column 5 is in its red half and column 10 in its blue half.
    const graphics::ImagePtr out = BatchImageProcessor::croppedImageFromUrl(path, QSize(16, 16), true);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width(), 16);
    EXPECT_TRUE(reddish(at(out, 5, 8))); // the 8 x 8 picture sits in the middle
    EXPECT_TRUE(bluish(at(out, 10, 8)));
    EXPECT_EQ(at(out, 1, 1).red(), 0); // outside it nothing is drawn
}

TEST(BatchImageProcessor, RequestsWithoutProcessingReturnTheScaledInputAndBadFilesNothing) {
    uiApplication();
    TemporaryDirectory dir;
    const std::string path = twoColourTiff(dir, "in.tif", 32, 32, 1);
    // The first catalogue effect stands for any look; the check below expects it to change the
    // pixels of this picture.
    PostProcess* effect = PostProcessesManager::sharedPostProcessesManager().postProcesses().front().get();
    // The fourth field false asks for no processing, so the result must equal croppedImageFromUrl
    // at the same size without a crop.
    const KXBatchImageRequest plain{path, QSize(32, 32), false, false};
    const QImage scaled =
        ImageAdditional::toQImage(BatchImageProcessor::croppedImageFromUrl(path, QSize(32, 32), false));
    EXPECT_EQ(ImageAdditional::toQImage(BatchImageProcessor::processRequest(plain, effect, nullptr)), scaled);
    const graphics::ImagePtr processed = BatchImageProcessor::processRequest(
        KXBatchImageRequest{path, QSize(32, 32), false, true}, effect, nullptr);
    ASSERT_TRUE(processed);
    EXPECT_EQ(processed->width(), 32);
    EXPECT_NE(ImageAdditional::toQImage(processed), scaled) << effect->get_name();
    // A file named as a JPEG but holding text, for which processRequest returns no image.
    std::ofstream(dir.file("junk.jpg")) << "not a picture";
    EXPECT_FALSE(BatchImageProcessor::processRequest(
        KXBatchImageRequest{dir.file("junk.jpg"), QSize(8, 8), false, true}, effect, nullptr));
}

TEST(BatchSaveSettings, TheExportOptionsLieOverEachPhotosMetadata) {
    using foundation::Dictionary;
    // The chosen options set a quality and depth at the top level and a {TIFF} and {Exif}
    // dictionary each.
    const Dictionary chosen{{imageio::kLossyCompressionQuality, 0.4},
                            {"Depth", 8},
                            {"{TIFF}", Dictionary{{"Compression", 5}, {"Make", "ignored"}}},
                            {"{Exif}", Dictionary{{"ExposureTime", 0.5}}}};
    const BatchSaveSettings settings = BatchSaveSettings::fromExportOptions("public.tiff", chosen);
    EXPECT_EQ(settings.type, "public.tiff");
    EXPECT_EQ(settings.extension(), ".tiff");
    const Dictionary photo{{"{TIFF}", Dictionary{{"Make", "Camera"}}},
                           {"{Exif}", Dictionary{{"FNumber", 2.8}}}};
    // properties merges the options' {TIFF} keys with the photo's, the photo's Make replacing
    // "ignored" while Compression 5 stays, and leaves the options' {Exif} out in favour of the
    // photo's.
    const Dictionary written = settings.properties(photo);
    EXPECT_EQ(written.at(imageio::kLossyCompressionQuality).getDouble(), 0.4);
    EXPECT_EQ(written.at("Depth").getInt64(), 8);
    EXPECT_EQ(*written.at("{TIFF}").getDictionary(), (Dictionary{{"Make", "Camera"}, {"Compression", 5}}));
    EXPECT_EQ(written.at("{Exif}"), photo.at("{Exif}")); // the photo's own, not the options' metadata
    // The settings survive a round trip through value() and fromValue with their options
    // unchanged.
    EXPECT_EQ(BatchSaveSettings::fromValue(settings.value()).options, settings.options);
    // Nothing chosen yet: the export options' JPEG at 0.85, not a fixed 0.9.
    const BatchSaveSettings plain;
    EXPECT_EQ(plain.type, "public.jpeg");
    EXPECT_EQ(plain.properties({}).at(imageio::kLossyCompressionQuality).getDouble(), 0.85);
}

TEST(KXBatchProcessing, WritesEachReadablePhotoWithoutReplacingAnythingAndListsFailures) {
    uiApplication();
    TemporaryDirectory dir;
    const std::string good = twoColourTiff(dir, "beach.tif", 24, 16, 1);
    std::ofstream(dir.file("broken.png")) << "not a picture";
    std::filesystem::create_directories(dir.path() / "out");
    std::ofstream(dir.file("out/beach.jpg")) << "already here";
    Batch batch;
    bool completed = false;
    batch.showBatchProcessingIfNeededWithCompletionHandler([&] { completed = true; });
    // good is given twice and broken.png once, so the list holds two entries: the photo once and
    // the unreadable file.
    batch.addInputs({good, dir.file("broken.png"), good});
    EXPECT_EQ(batch.inputs().size(), 2u); // the same photo once
    ASSERT_EQ(batch.list()->count(), 2);
    // The list's previews come from the workers.
    ASSERT_TRUE(runEventLoopUntil([&] { return !batch.list()->item(0)->icon().isNull(); }, 60.0))
        << batch.list()->item(0)->text().toStdString() << ", workers " << batch.workerProcessIds().size();
    ASSERT_TRUE(
        runEventLoopUntil([&] { return batch.list()->item(1)->text().endsWith("(cannot be read)"); }, 60.0));
    // runBatch returns no results until an output folder is set.
    EXPECT_TRUE(batch.runBatch().empty()); // no output folder yet
    batch.setOutputFolder(dir.file("out"));
    auto results = batch.runBatch();
    ASSERT_EQ(results.size(), 2u);
    std::sort(results.begin(), results.end(), [](auto& a, auto& b) { return a.input < b.input; });
    // out/beach.jpg already exists, so the output takes the name "beach (2).jpg" and the old file
    // keeps its bytes.
    EXPECT_EQ(results[0].output, dir.file("out/beach (2).jpg"));
    EXPECT_TRUE(results[1].output.empty());
    EXPECT_EQ(results[1].failure, "cannot be read as an image");
    EXPECT_TRUE(batch.list()->item(1)->text().endsWith("cannot be read as an image"));
    // The status counts the written photo and the unreadable one separately.
    EXPECT_EQ(batch.status()->text(), "1 written, 1 could not be processed");
    EXPECT_EQ(bytesOf(dir.file("out/beach.jpg")), "already here");
    EXPECT_EQ(namesIn(dir.path() / "out"), (std::vector<std::string>{"beach (2).jpg", "beach.jpg"}));
    auto written = imageio::ImageSource::createWithPath(results[0].output);
    ASSERT_TRUE(written);
    const graphics::ImagePtr image = written->createImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 24);
    EXPECT_EQ(image->height(), 16);
    // Closing the window runs the completion handler given to
    // showBatchProcessingIfNeededWithCompletionHandler.
    batch.close();
    EXPECT_TRUE(completed);
}

// Each photo of a batch is the single-photo path's file, byte for byte: the look's values, its
// centre, a preset's records and the save settings reach the worker whole, and the worker's
// thread count changes nothing.
TEST(KXBatchProcessing, ResultsEqualTheSinglePhotoPathsBytes) {
    uiApplication();
    TemporaryDirectory dir;
    // Orientation 6 makes the stored 40 x 28 picture upright 28 x 40, the size every output is
    // checked for below.
    const std::string photo = twoColourTiff(dir, "side.tif", 40, 28, 6); // upright 28 x 40
    PostProcessesManager& manager = PostProcessesManager::sharedPostProcessesManager();
    PostProcess* explosion = centredLook();
    ASSERT_TRUE(explosion);
    const double low = explosion->param_1()->min_value(), high = explosion->param_1()->max_value();
    // The slider at 70 % of its range and a centre off the middle, so an output matches the
    // single-photo file only if these values reached the worker.
    explosion->param_1()->setValue(low + (high - low) * 0.7);
    explosion->setEffectCenter({0.3, 0.7});
    PP_SuperFilter adjustments;
    // The super filter is initialised from an empty value and an index equal to the count of
    // catalogue effects, then set on the manager so both paths see the same adjustments.
    adjustments.init(foundation::Value(), int32_t(manager.postProcesses().size()));
    manager.setSuperFilter(&adjustments);
    adjustments.params()[PP_SuperFilter::kContrast]->setValue(0.4);
    adjustments.params()[PP_SuperFilter::kExposure]->setValue(-0.3);
    // Two records: the first names a catalogue effect only, the second names the centred look with
    // the slider at 30 % and a centre of (0.25, 0.5), values unlike the live effect's 70 % and
    // (0.3, 0.7).
    const auto preset = std::make_shared<CustomPreset>(
        std::vector<EffectRecord>{{{CustomPresetEffectNameKey, "Cool Blue"}},
                                  {{CustomPresetEffectNameKey, explosion->get_name()},
                                   {CustomPresetParam1NumberValueKey, float(low + (high - low) * 0.3)},
                                   {CustomPresetCenterEffectXValueKey, 0.25},
                                   {CustomPresetCenterEffectYValueKey, 0.5}}},
        "two");
    BatchSaveSettings quality60;
    quality60.options[imageio::kLossyCompressionQuality] = 0.6;
    const BatchSaveSettings png = BatchSaveSettings::fromExportOptions("public.png", {});
    struct Case {
        const char* name;
        PostProcess* effect;
        std::shared_ptr<CustomPreset> preset;
        BatchSaveSettings save;
    };
    // One case per kind of look, saved as JPEG at 0.6 or as PNG, so both the lossy and the
    // lossless writer are compared.
    const Case cases[] = {{"effect with centre", explosion, nullptr, quality60},
                          {"adjustments", &adjustments, nullptr, png},
                          {"preset", nullptr, preset, quality60},
                          {"nothing", nullptr, nullptr, png}};
    // Every case's batch runs at once; the single-photo files are made meanwhile.
    std::vector<std::unique_ptr<Batch>> batches;
    // Every batch is started before any single-photo file is written, so the batches' single
    // workers run while the single-photo path works in this process.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string out = dir.file("out" + std::to_string(i));
        std::filesystem::create_directories(out);
        batches.push_back(std::make_unique<Batch>(1));
        batches[i]->setLook(BatchLook::of(cases[i].effect, cases[i].preset));
        batches[i]->setSaveSettings(cases[i].save);
        batches[i]->setOutputFolder(out);
        batches[i]->addInputs({photo});
        ASSERT_TRUE(batches[i]->start());
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string alone = dir.file("alone" + std::to_string(i) + c.save.extension());
        PostProcess::global_clean();
        // writeProcessedPhoto returns an empty string on success and a reason otherwise.
        ASSERT_EQ(BatchImageProcessor::writeProcessedPhoto(photo, c.effect, c.preset, c.save, alone), "")
            << c.name;
        ASSERT_TRUE(runEventLoopUntil([&] { return !batches[i]->isRunning(); }, 60.0)) << c.name;
        const auto& results = batches[i]->results();
        ASSERT_EQ(results.size(), 1u) << c.name;
        ASSERT_EQ(results[0].failure, "") << c.name;
        // The output takes the input's stem, "side", and the save settings' extension.
        EXPECT_EQ(results[0].output, dir.file("out" + std::to_string(i) + "/side" + c.save.extension()))
            << c.name;
        EXPECT_EQ(bytesOf(results[0].output), bytesOf(alone)) << c.name;
        auto written = imageio::ImageSource::createWithPath(results[0].output);
        ASSERT_TRUE(written) << c.name;
        const graphics::ImagePtr image = written->createImage();
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->width(), 28) << c.name;
        EXPECT_EQ(image->height(), 40) << c.name;
    }
    // The quality is the one chosen: the same photo at 0.6 and at 0.95 differ.
    BatchSaveSettings quality95;
    quality95.options[imageio::kLossyCompressionQuality] = 0.95;
    ASSERT_EQ(
        BatchImageProcessor::writeProcessedPhoto(photo, nullptr, nullptr, quality95, dir.file("q95.jpg")),
        "");
    ASSERT_EQ(
        BatchImageProcessor::writeProcessedPhoto(photo, nullptr, nullptr, quality60, dir.file("q60.jpg")),
        "");
    // Different bytes at 0.95 and 0.6 show the quality option reaches the encoder rather than
    // being replaced by a fixed value.
    EXPECT_NE(bytesOf(dir.file("q95.jpg")), bytesOf(dir.file("q60.jpg")));
    // Restores the shared catalogue state changed above: no super filter, default parameters, the
    // middle centre.
    manager.setSuperFilter(nullptr);
    explosion->resetParametrs();
    explosion->setEffectCenter({0.5, 0.5});
    PostProcess::global_clean();
}

TEST(KXBatchProcessing, TheExportOptionsInTheWindowChooseTheFormat) {
    uiApplication();
    TemporaryDirectory dir;
    const std::string photo = twoColourTiff(dir, "a.tif", 12, 8, 1);
    std::filesystem::create_directories(dir.path() / "out");
    // The constructor calls makeSaveOptionsView, so the factory is replaced before the Batch is
    // made and restored right after, leaving later windows the usual view.
    const auto saved = KXBatchProcessing::makeSaveOptionsView;
    QLabel* shown = nullptr;
    KXBatchProcessing::makeSaveOptionsView = [&](QWidget* parent) {
        shown = new QLabel("options", parent);
        // The view pairs the widget shown in the window with a function giving the save settings;
        // this one always answers PNG.
        return KXBatchProcessing::SaveOptionsView{
            shown, [] { return BatchSaveSettings::fromExportOptions("public.png", {}); }};
    };
    Batch batch;
    KXBatchProcessing::makeSaveOptionsView = saved;
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->parentWidget(), &batch);
    batch.setOutputFolder(dir.file("out"));
    batch.addInputs({photo});
    const auto results = batch.runBatch();
    ASSERT_EQ(results.size(), 1u);
    // The output's extension and its type as read back both follow the settings the view gave, not
    // the default JPEG.
    EXPECT_EQ(results[0].output, dir.file("out/a.png"));
    auto written = imageio::ImageSource::createWithPath(results[0].output);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->type(), "public.png");
}

TEST(BatchImageProcessor, NothingSelectedShowsTheHintAndStartsNothing) {
    uiApplication();
    QWidget window;
    window.show();
    KXBatchProcessing batch;
    // With neither an effect nor a preset, pressed returns false, leaves the batch window hidden
    // and shows a QMessageBox as a child of the window.
    EXPECT_FALSE(BatchProcessingButton::pressed(&window, batch, nullptr, nullptr));
    EXPECT_FALSE(batch.isVisible());
    const auto* alert = window.findChild<QMessageBox*>();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->text().startsWith("To launch batch processing"));
    PostProcess* effect = PostProcessesManager::sharedPostProcessesManager().postProcesses().front().get();
    // With an effect chosen, pressed returns true and shows the batch window.
    EXPECT_TRUE(BatchProcessingButton::pressed(&window, batch, effect, nullptr));
    EXPECT_TRUE(batch.isVisible());
}

// Add Photos and Add Folder took ten extensions of their own: a GIF, a Targa or a camera's
// "DSC_0001.JPEG" the image layer reads was neither offered nor listed.
TEST(KXBatchProcessing, InputsAreTheImageLayersReadableTypesInAnyLetterCase) {
    uiApplication();
    const std::vector<std::string>& readable = imageio::readableExtensions();
    ASSERT_FALSE(readable.empty());
    const QStringList filters = KXBatchProcessing::inputNameFilters();
    ASSERT_FALSE(filters.isEmpty());
    for (const std::string& extension : readable) {
        const QString lower = QString::fromStdString(extension).toLower();
        // The trailing space requires a whole lower-case entry, so "*.jpg " cannot be matched by
        // the start of "*.jpeg"; the upper-case entry may be the last one and is checked without
        // it.
        EXPECT_TRUE(filters.front().contains("*." + lower + " ")) << extension;
        EXPECT_TRUE(filters.front().contains("*." + lower.toUpper())) << extension;
    }

    TemporaryDirectory dir;
    std::filesystem::create_directories(dir.path() / "in");
    std::vector<std::string> expected;
    for (size_t i = 0; i < readable.size(); ++i) {
        // Every other one in capitals, as cameras name their files.
        std::string extension = readable[i];
        // Odd-numbered files get their extension in capitals, so the folder mixes both letter
        // cases.
        if (i % 2)
            for (char& c : extension)
                c = char(std::toupper(static_cast<unsigned char>(c)));
        const std::string name = "photo" + std::to_string(i) + "." + extension;
        std::ofstream(dir.file("in/" + name)) << "listed by its name";
        expected.push_back(dir.file("in/" + name));
    }
    // None of these is listed: a text file, a film, no extension, a name that is only ".jpg", and
    // a name ending in ".zip" after ".jpg".
    for (const char* other : {"notes.txt", "clip.mov", "no extension", ".jpg", "archive.jpg.zip"})
        std::ofstream(dir.file(std::string("in/") + other)) << "not listed";
    // A directory whose name ends in ".jpg" is not listed either.
    std::filesystem::create_directories(dir.path() / "in" / "folder.jpg");
    // addFolder's inputs are compared with the sorted full paths.
    std::sort(expected.begin(), expected.end());
    KXBatchProcessing batch;
    batch.addFolder(dir.file("in"));
    EXPECT_EQ(batch.inputs(), expected);
}

TEST(KXBatchProcessing, FoldersRemovalProgressAndStopsLeaveNoPartialFile) {
    uiApplication();
    TemporaryDirectory dir;
    std::filesystem::create_directories(dir.path() / "in");
    std::filesystem::create_directories(dir.path() / "out");
    // Photos of 600 x 400, larger than elsewhere, since the checks right after start expect no
    // photo done yet.
    for (const char* name : {"a.tif", "b.tif", "c.tif", "d.tif"})
        twoColourTiff(dir, std::string("in/") + name, 600, 400, 1);
    std::ofstream(dir.file("in/notes.txt")) << "not listed";
    Batch batch(2);
    batch.setLook(BatchLook::of(centredLook(), nullptr));
    batch.addFolder(dir.file("in"));
    ASSERT_EQ(batch.inputs().size(), 4u);
    // removeInputs takes list indices; index 1 is b.tif in the sorted folder.
    batch.removeInputs({1});
    EXPECT_EQ(batch.inputs(),
              (std::vector<std::string>{dir.file("in/a.tif"), dir.file("in/c.tif"), dir.file("in/d.tif")}));
    batch.setOutputFolder(dir.file("out"));

    // Stop while every worker is in its photo: nothing is left, not even the hidden work folder.
    ASSERT_TRUE(batch.start());
    EXPECT_TRUE(batch.isRunning());
    EXPECT_TRUE(batch.status()->text().startsWith("0 of 3 photos done, writing "));
    // cancel stops the batch before returning: right after it nothing runs and the output folder
    // holds nothing.
    batch.cancel();
    EXPECT_FALSE(batch.isRunning());
    EXPECT_TRUE(namesIn(dir.path() / "out").empty());
    EXPECT_EQ(batch.status()->text(), "Stopped: 0 of 3 photos written");

    // Stop when the first photo has ended: it stays, the others' work goes.
    batch.photoFinished = [&](size_t done) {
        if (done == 1) batch.cancel();
    };
    const auto results = batch.runBatch();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(namesIn(dir.path() / "out"),
              std::vector<std::string>{std::filesystem::path(results[0].output).filename().string()});
    EXPECT_EQ(batch.status()->text(), "Stopped: 1 of 3 photos written");
}

// The batch runs in workers of its own: the editor's apply, started while photos are processed
// and inputs added, ends applied.
TEST(KXBatchProcessing, AnApplyInTheEditorWhileTheBatchRunsEndsApplied) {
    uiApplication();
    // The pump lets the editor's work queued for the main queue run while the event loop turns.
    appkit::MainQueuePump mainQueue;
    foundation::UndoManager undo;
    RivorezIduvivViewController editor{&undo};
    editor.openWithSavingCurrentImageNewImage(makeSourceImage(96, 64, patternColour));
    // A short turn of the event loop so the opened image is in place before it is read.
    runEventLoopFor(0.05);
    const graphics::ImagePtr opened = editor.image();
    PostProcess* effect = catalogueLook("Cool Blue");
    ASSERT_TRUE(effect);
    editor.selectPostProcess(effect);
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 60.0));

    TemporaryDirectory dir;
    std::filesystem::create_directories(dir.path() / "out");
    Batch batch;
    ASSERT_TRUE(BatchProcessingButton::pressed(editor.window(), batch, effect, nullptr));
    batch.setOutputFolder(dir.file("out"));
    batch.addInputs({twoColourTiff(dir, "a.tif", 300, 200, 1), twoColourTiff(dir, "b.tif", 300, 200, 1)});
    ASSERT_TRUE(batch.start());
    // The apply starts while both photos are being processed; a progress view exists while it
    // runs.
    editor.applyButtonDidClick(editor.filterToolbarController());
    ASSERT_NE(editor.progressViewController(), nullptr);
    // A third photo added during the apply, so its preview is made by the workers at the same
    // time.
    batch.addInputs({twoColourTiff(dir, "c.tif", 300, 200, 1)}); // its preview is made meanwhile

    // The editor's image changes when the apply ends; after it the progress view is gone and the
    // undo step is named after the effect.
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.image() != opened; }, 60.0));
    EXPECT_EQ(editor.progressViewController(), nullptr);
    runEventLoopFor(0.1);
    ASSERT_TRUE(undo.canUndo());
    EXPECT_EQ(undo.undoActionName(), effect->get_name());
    ASSERT_TRUE(runEventLoopUntil([&] { return !batch.isRunning(); }, 60.0));
    ASSERT_EQ(batch.results().size(), 2u);
    for (const auto& result : batch.results())
        EXPECT_EQ(result.failure, "") << result.input;
}

// A worker takes photo after photo: each is still the single-photo path's file, whatever the
// worker processed before it.
TEST(KXBatchProcessing, OneWorkerWritesEachOfSeveralPhotosAsTheSinglePhotoPathDoes) {
    uiApplication();
    TemporaryDirectory dir;
    std::filesystem::create_directories(dir.path() / "out");
    const std::vector<std::string> photos = {twoColourTiff(dir, "a.tif", 40, 28, 6),
                                             twoColourTiff(dir, "b.tif", 64, 48, 1),
                                             twoColourTiff(dir, "c.tif", 40, 28, 6)};
    PostProcess* look = centredLook();
    ASSERT_TRUE(look);
    Batch batch(1);
    batch.setLook(BatchLook::of(look, nullptr));
    batch.setOutputFolder(dir.file("out"));
    batch.addInputs(photos);
    const auto results = batch.runBatch();
    ASSERT_EQ(results.size(), photos.size());
    for (const auto& result : results) {
        ASSERT_EQ(result.failure, "") << result.input;
        const std::string alone = dir.file("alone.jpg");
        // The earlier single-photo file is removed first, so each comparison reads the file
        // written for this input.
        std::filesystem::remove(alone);
        PostProcess::global_clean();
        ASSERT_EQ(
            BatchImageProcessor::writeProcessedPhoto(result.input, look, nullptr, BatchSaveSettings(), alone),
            "");
        EXPECT_EQ(bytesOf(result.output), bytesOf(alone)) << result.input;
    }
    PostProcess::global_clean();
}

// A worker that dies in a photo (killed as the system kills a process out of memory) fails that
// photo alone: it is listed with its reason and the others are written by a worker started anew.
TEST(KXBatchProcessing, AWorkerThatDiesFailsItsPhotoAndTheBatchGoesOn) {
    uiApplication();
    TemporaryDirectory dir;
    const std::vector<std::string> photos = threePhotosAndAnOutputFolder(dir);
    Batch batch(1);
    batch.setOutputFolder(dir.file("out"));
    batch.addInputs(photos);
    ASSERT_TRUE(batch.start());
    // The first photo is handed to the worker as it is forked.
    ASSERT_TRUE(runEventLoopUntil([&] { return !batch.workerProcessIds().empty(); }, 60.0));
    const std::vector<qint64> workers = batch.workerProcessIds();
    ASSERT_EQ(workers.size(), 1u);
    ASSERT_GT(workers[0], 0);
    // SIGKILL ends the worker at once, with no chance to write a reply.
    ASSERT_EQ(::kill(pid_t(workers[0]), SIGKILL), 0);
    ASSERT_TRUE(runEventLoopUntil([&] { return !batch.isRunning(); }, 60.0));
    auto results = batch.results();
    ASSERT_EQ(results.size(), 3u);
    std::sort(results.begin(), results.end(), [](auto& a, auto& b) { return a.input < b.input; });
    // After sorting, a.tif is first, the photo the killed worker held; it alone fails, with no
    // output.
    EXPECT_EQ(results[0].failure, "stopped unexpectedly");
    EXPECT_TRUE(results[0].output.empty());
    EXPECT_TRUE(batch.list()->item(0)->text().endsWith("stopped unexpectedly"));
    EXPECT_EQ(results[1].output, dir.file("out/b.jpg"));
    EXPECT_EQ(results[2].output, dir.file("out/c.jpg"));
    EXPECT_EQ(namesIn(dir.path() / "out"), (std::vector<std::string>{"b.jpg", "c.jpg"}));
    EXPECT_EQ(batch.status()->text(), "2 written, 1 could not be processed");
}

// The open window keeps the workers that made its list's previews: they process the batch, and
// closing the window lets them go.
TEST(KXBatchProcessing, TheOpenWindowKeepsItsWorkersForTheBatchAndClosingLetsThemGo) {
    uiApplication();
    TemporaryDirectory dir;
    const std::vector<std::string> photos = threePhotosAndAnOutputFolder(dir);
    Batch batch(2);
    batch.setOutputFolder(dir.file("out"));
    batch.show();
    batch.addInputs(photos);
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            for (int row = 0; row < batch.list()->count(); ++row)
                if (batch.list()->item(row)->icon().isNull()) return false;
            return true;
        },
        60.0));
    // The workers that made the previews; the pids seen at each finished photo must be the same
    // set.
    std::vector<qint64> previewed = batch.workerProcessIds();
    ASSERT_FALSE(previewed.empty());
    std::vector<qint64> processed;
    batch.photoFinished = [&](size_t) {
        // Records each worker pid once, whatever order the photos finish in.
        for (qint64 pid : batch.workerProcessIds())
            if (std::find(processed.begin(), processed.end(), pid) == processed.end())
                processed.push_back(pid);
    };
    const auto results = batch.runBatch();
    ASSERT_EQ(results.size(), 3u);
    for (const auto& result : results)
        EXPECT_EQ(result.failure, "") << result.input;
    std::sort(previewed.begin(), previewed.end());
    std::sort(processed.begin(), processed.end());
    EXPECT_EQ(processed, previewed);
    batch.close();
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            // kill with signal 0 only checks for the process and succeeds while it still exists,
            // so the wait ends when every previewing worker has gone.
            return std::none_of(previewed.begin(), previewed.end(),
                                [](qint64 pid) { return ::kill(pid_t(pid), 0) == 0; });
        },
        60.0));
}

// A full-size request hands the engine the decoded picture itself when drawing it would change
// no byte: the working image the engine draws from it is the one it drew from a drawn copy.
TEST(BatchImageProcessor, AFullSizeRequestGivesTheEngineTheSameWorkingImage) {
    uiApplication();
    TemporaryDirectory dir;
    // Every level of every channel, in a lossless and a lossy file.
    const auto levels = [](int x, int y) {
        // Red follows x and green follows y, so a 256-pixel side covers every level of both; blue
        // mixes the two.
        return std::array<unsigned char, 3>{uint8_t(x), uint8_t(y), uint8_t((x * 7 + y * 13) & 255)};
    };
    const auto drawn = [](const graphics::ImagePtr& image) {
        auto context = CreateARGBBitmapContext(size_t(image->width()), size_t(image->height()));
        // Draws the image into a new ARGB bitmap context and copies the drawing out as an image.
        graphics::drawImage(*context, graphics::Rect(0, 0, image->width(), image->height()), image);
        graphics::ImagePtr copy = graphics::createImage(*context);
        std::free(context->data());
        return copy;
    };
    const auto bytes = [](const graphics::ImagePtr& image) {
        return std::string(reinterpret_cast<const char*>(image->data()),
                           image->rowBytes() * size_t(image->height()));
    };
    for (const std::string& path : {writePhoto(dir.file("levels.tif"), 256, 256, levels),
                                    writePhoto(dir.file("levels.jpg"), 256, 256, levels),
                                    writePhoto(dir.file("turned.jpg"), 256, 128, levels, {}, 6)}) {
        auto source = imageio::ImageSource::createWithPath(path);
        ASSERT_TRUE(source) << path;
        // The thumbnail at size 0 is the decoded picture here, and its size is the one the
        // full-size request asks for.
        const graphics::ImagePtr picture = source->createThumbnail(0);
        ASSERT_TRUE(picture) << path;
        const QSize size(picture->width(), picture->height());
        const graphics::ImagePtr full = BatchImageProcessor::croppedImageFromUrl(path, size, false);
        ASSERT_TRUE(full) << path;
        // The full request's picture drawn once must give the same bytes as the decoded picture
        // drawn twice.
        EXPECT_EQ(bytes(drawn(full)), bytes(drawn(drawn(picture)))) << path;
    }
}
