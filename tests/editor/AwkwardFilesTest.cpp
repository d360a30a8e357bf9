// Every awkward file (support/AwkwardFiles.h) through the editor's open, a save in every writable
// type and the batch worker: each opens upright or fails with a reason, and each save either fails
// with a reason or writes a whole file that opens again at the picture's size, showing the same
// picture and carrying the file's metadata tag by tag where the format holds the tag's block.
#include "support/AwkwardFiles.h"
#include "support/EventLoop.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include "batch/BatchLook.h"
#include "batch/BatchSaveSettings.h"
#include "batch/BatchWorker.h"
#include "editor/ImageOpening.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/PlainJson.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/TypeIdentifiers.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

const std::vector<awkward::AwkwardRecipe>& awkwardRows() {
    static const std::vector<awkward::AwkwardRecipe> rows = awkward::awkwardRecipes();
    return rows;
}

std::string preferredExtension(const std::string& type) {
    const std::vector<std::string> extensions = imageio::extensionsForType(type);
    return extensions.empty() ? "out" : extensions.front();
}

// Formats whose saves carry each metadata block, by extension, as far as Exiv2 0.27 reads them
// back: it takes HEIF for a QuickTime film and reads none of its blocks. Exiv2 writes Exif above
// a JPEG segment's 64 KB only into TIFF, so the 70 KB comment is compared there alone.
bool exiv2Reads(const std::string& path) {
    try {
        return Exiv2::ImageFactory::getType(path) != Exiv2::ImageType::none;
    } catch (const std::exception&) {
        return false;
    }
}
bool carriesTag(const awkward::Tag& tag, const std::string& extension) {
    static const std::set<std::string> exifAndXmp = {"jpg", "tiff", "png", "webp", "jp2"};
    static const std::set<std::string> iptc = {"jpg", "tiff", "png", "jp2"};
    if (tag.value.size() > 60000) return extension == "tiff";
    return tag.key.rfind("Iptc.", 0) == 0 ? iptc.count(extension) > 0 : exifAndXmp.count(extension) > 0;
}

// Component c (0-2) of pixel (x, y) on a 0-255 scale, whatever the image's depth.
double awkwardComponent(const graphics::Image& image, int x, int y, int c) {
    const int index = image.format().indexOf(graphics::Channel(c));
    const uint8_t* row = image.row(y);
    const size_t at = size_t(x) * 4 + size_t(index);
    double v = 0;
    if (image.format().bitsPerComponent == 8)
        v = row[at];
    else if (image.format().bitsPerComponent == 16)
        v = reinterpret_cast<const uint16_t*>(row)[at] / 257.0;
    else
        v = std::clamp(double(reinterpret_cast<const float*>(row)[at]), 0.0, 1.0) * 255.0;
    if (image.format().premultiplied && image.format().hasAlpha()) {
        const size_t a = size_t(x) * 4 + size_t(image.format().indexOf(graphics::Channel::A));
        const double alpha = image.format().bitsPerComponent == 8 ? row[a] / 255.0
                             : image.format().bitsPerComponent == 16
                                 ? reinterpret_cast<const uint16_t*>(row)[a] / 65535.0
                                 : reinterpret_cast<const float*>(row)[a];
        if (alpha > 0) v /= alpha;
    }
    return v;
}

// The upright quadrant picture, its quarters sampled at their middles. Formats of few grey levels
// (a bitmap) show only brightness.
void expectQuadrants(const graphics::ImagePtr& image, const std::string& what, bool bitmap = false) {
    ASSERT_TRUE(image) << what;
    ASSERT_EQ(image->width(), awkward::kQuadrantWidth) << what;
    ASSERT_EQ(image->height(), awkward::kQuadrantHeight) << what;
    for (int qy = 0; qy < 2; ++qy)
        for (int qx = 0; qx < 2; ++qx) {
            const int x = qx * awkward::kQuadrantWidth / 2 + awkward::kQuadrantWidth / 4;
            const int y = qy * awkward::kQuadrantHeight / 2 + awkward::kQuadrantHeight / 4;
            const auto want = awkward::quadrantColour(x, y);
            if (bitmap) continue;
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(awkwardComponent(*image, x, y, c), want[size_t(c)], 60)
                    << what << ": quarter (" << qx << ", " << qy << ") component " << c;
        }
}

// The file's tags in the saved file, value by value, where its format carries their blocks; the
// orientation is 1 since the pixels are upright.
void expectTags(const awkward::AwkwardFile& file, const std::string& saved, const std::string& extension,
                const std::string& what) {
    if (!exiv2Reads(saved)) return;
    auto image = Exiv2::ImageFactory::open(saved);
    image->readMetadata();
    const auto orientation = image->exifData().findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (orientation != image->exifData().end()) EXPECT_EQ(orientation->toString(), "1") << what;
    std::vector<awkward::Tag> found;
    for (const auto& d : image->exifData())
        found.push_back({d.key(), d.toString()});
    for (const auto& d : image->iptcData())
        found.push_back({d.key(), d.toString()});
    for (const auto& d : image->xmpData())
        found.push_back({d.key(), d.toString()});
    for (const awkward::Tag& tag : file.tags) {
        if (!carriesTag(tag, extension)) continue;
        if (tag.value.empty()) {
            // Saves drop empty texts rather than hand a library what it aborts on; nothing else
            // may take the tag's place.
            for (const awkward::Tag& t : found)
                if (t.key == tag.key) EXPECT_EQ(t.value, "") << what << ": " << tag.key;
            continue;
        }
        const bool there = std::any_of(found.begin(), found.end(), [&](const awkward::Tag& t) {
            return t.key == tag.key && t.value == tag.value;
        });
        EXPECT_TRUE(there) << what << ": " << tag.key << " \"" << tag.value.substr(0, 80)
                           << "\" not carried over";
    }
}

// A saved picture opens again at the size written and shows the same picture.
void expectWhole(const awkward::AwkwardFile& file, const std::string& saved, const std::string& extension,
                 int width, int height, const std::string& what) {
    const ImageOpening::OpenedPhoto back = ImageOpening::readPhoto(saved);
    ASSERT_TRUE(back.image) << what << " does not open again: " << back.failure;
    EXPECT_EQ(back.image->width(), width) << what;
    EXPECT_EQ(back.image->height(), height) << what;
    if (file.quadrants) expectQuadrants(back.image, what, extension == "pbm");
    expectTags(file, saved, extension, what);
}

void writeAwkwardFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

class AwkwardFiles : public testing::TestWithParam<size_t> {};

} // namespace

// Open as the editor opens, then a save in every writable type with the properties the editor keeps.
TEST_P(AwkwardFiles, OpenAndSaveInEveryWritableType) {
    const awkward::AwkwardFile file = awkwardRows()[GetParam()].make();
    TemporaryDirectory dir;
    const std::string input = dir.file(file.name + "." + file.extension);
    writeAwkwardFile(input, file.bytes);
    const ImageOpening::OpenedPhoto opened = ImageOpening::readPhoto(input);
    if (!opened.image) {
        EXPECT_TRUE(file.truncated) << file.name << " does not open: " << opened.failure;
        EXPECT_FALSE(opened.failure.empty()) << file.name << " fails to open without a reason";
        return;
    }
    if (!file.truncated) {
        EXPECT_EQ(opened.image->width(), file.width) << file.name;
        EXPECT_EQ(opened.image->height(), file.height) << file.name;
    }
    if (file.quadrants) expectQuadrants(opened.image, file.name + " opened");
    for (const std::string& type : imageio::destinationTypeIdentifiers()) {
        const std::string extension = preferredExtension(type);
        const std::string saved = dir.file("saved." + extension);
        const std::string what = file.name + " saved as " + type;
        auto destination = imageio::ImageDestination::createWithPath(saved, type);
        ASSERT_TRUE(destination) << what;
        destination->addImage(opened.image, opened.keptProperties);
        if (!destination->finalize()) {
            EXPECT_FALSE(destination->failureReason().empty()) << what << " fails without a reason";
            EXPECT_FALSE(std::filesystem::exists(saved)) << what << " failed but left a file";
            continue;
        }
        expectWhole(file, saved, extension, opened.image->width(), opened.image->height(), what);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, AwkwardFiles, testing::Range(size_t(0), awkwardRows().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                             return awkwardRows()[info.param].name;
                         });

// Every awkward file through the batch worker with no look, into JPEG, the batch's default, and
// TIFF, which holds every block (the other types' writers are the saves' above): each reply names
// a failure or the output is whole. A worker that dies is started again for the rest, and the
// request it died on is the failure.
TEST(AwkwardFilesBatch, WorkerWritesEveryFileAsJpegAndTiff) {
    uiApplication();
    TemporaryDirectory dir;
    std::vector<awkward::AwkwardFile> files;
    for (const awkward::AwkwardRecipe& row : awkwardRows()) {
        files.push_back(row.make());
        writeAwkwardFile(dir.file(files.back().name + "." + files.back().extension), files.back().bytes);
    }
    struct Sent {
        BatchRequest request;
        const awkward::AwkwardFile* file;
        std::string type;
    };
    std::vector<Sent> requests;
    for (const std::string type : {"public.jpeg", "public.tiff"}) {
        const std::string job = dir.file(preferredExtension(type) + ".json");
        const auto json = foundation::toPlainJson(BatchWorker::job(
            BatchLook().value(), BatchSaveSettings::fromExportOptions(type, {}).value(), 1.0));
        ASSERT_TRUE(json);
        ASSERT_TRUE(foundation::writeFileAtomically(job, json->dump()));
        for (const awkward::AwkwardFile& file : files)
            requests.push_back({{job, dir.file(file.name + "." + file.extension),
                                 dir.file(file.name + "-batch." + preferredExtension(type))},
                                &file,
                                type});
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("OPALENE_CONFIG_DIR", QString::fromStdString(dir.file("config")));
    environment.insert("OPALENE_DATA_DIR", QString::fromStdString(dir.file("data")));
    std::vector<std::string> replies;
    while (replies.size() < requests.size()) {
        QProcess worker;
        worker.setProcessEnvironment(environment);
        worker.start(OPALENE_BATCH_WORKER, {});
        ASSERT_TRUE(worker.waitForStarted(30000));
        for (size_t i = replies.size(); i < requests.size(); ++i)
            worker.write(QByteArray::fromStdString(BatchWorker::requestLine(requests[i].request) + "\n"));
        worker.closeWriteChannel();
        ASSERT_TRUE(runEventLoopUntil([&] { return worker.state() == QProcess::NotRunning; }, 300.0));
        while (worker.canReadLine())
            replies.push_back(
                BatchWorker::failureOfReply(worker.readLine().trimmed().toStdString()).value_or("no reply"));
        if (replies.size() < requests.size()) {
            const Sent& lost = requests[replies.size()];
            ADD_FAILURE() << "the batch worker died on " << lost.file->name << " saved as " << lost.type
                          << ": " << worker.readAllStandardError().right(3000).toStdString();
            replies.push_back("the worker died");
        } else {
            EXPECT_EQ(worker.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(worker.exitCode(), 0);
        }
    }
    for (size_t i = 0; i < requests.size(); ++i) {
        const Sent& sent = requests[i];
        const std::string what = sent.file->name + " in the batch as " + sent.type;
        if (!replies[i].empty()) {
            EXPECT_FALSE(std::filesystem::exists(sent.request.output)) << what << " failed but left a file";
            continue;
        }
        const std::string extension = preferredExtension(sent.type);
        if (sent.file->truncated) {
            EXPECT_TRUE(ImageOpening::readPhoto(sent.request.output).image) << what << " is not whole";
            continue;
        }
        expectWhole(*sent.file, sent.request.output, extension, sent.file->width, sent.file->height, what);
    }
}
