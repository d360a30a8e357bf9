// Reading files in the image helper's process: the same answer as a read in this process for
// sound files, and a failure, never the end of this process, when the helper aborts, is killed,
// hangs or needs more memory than its budget.
#include "platform/imageio/IsolatedRead.h"
#include "platform/foundation/Thread.h"
#include "platform/imageio/Fixtures.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/MetadataBlocks.h"
#include "support/ImageHelperProcesses.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fstream>
#include <thread>

using namespace imageio;

namespace {

// Every row of both images byte for byte, and their formats.
void expectSamePixels(const graphics::ImagePtr& isolated, const graphics::ImagePtr& local) {
    ASSERT_TRUE(isolated);
    ASSERT_TRUE(local);
    ASSERT_EQ(isolated->width(), local->width());
    ASSERT_EQ(isolated->height(), local->height());
    ASSERT_EQ(isolated->format(), local->format());
    const size_t rowBytes = size_t(local->width()) * size_t(local->format().bytesPerPixel());
    for (int y = 0; y < local->height(); ++y)
        ASSERT_EQ(std::memcmp(isolated->row(y), local->row(y), rowBytes), 0) << "row " << y;
}

// The properties with the metadata blocks, which are objects of their own on each side, left out.
foundation::Dictionary withoutBlocks(foundation::Dictionary properties) {
    properties.erase(kMetadataBlocksProperty);
    return properties;
}

std::string exifMake(const foundation::Dictionary& properties) {
    const auto found = properties.find(kMetadataBlocksProperty);
    if (found == properties.end()) return {};
    auto blocks = found->second.getObject<const MetadataBlocks>("imageio.MetadataBlocks");
    if (!blocks) return {};
    const auto make = blocks->exif.findKey(Exiv2::ExifKey("Exif.Image.Make"));
    return make == blocks->exif.end() ? std::string() : make->toString();
}

// A DPX written by OpenImageIO whose header bytes 32..35 are damaged: the library aborts reading
// it, whatever its name says.
std::string hostileDpx(const test::TempFolder& folder) {
    const std::string written = folder.file("hostile.dpx");
    test::writeWithOIIO(written, test::pattern(16, 16, 3), 16, 16, 3, OIIO::TypeDesc::UINT8);
    std::vector<char> bytes = test::readBytes(written);
    const char damage[] = {char(0xff), 0, 0, char(0xff)};
    std::copy(std::begin(damage), std::end(damage), bytes.begin() + 32);
    const std::string path = folder.file("evil.jpg");
    test::writeBytes(path, bytes);
    return path;
}

IsolatedRead::Request pixelsUpTo(int maxPixelSize) {
    IsolatedRead::Request request;
    request.maxPixelSize = maxPixelSize;
    return request;
}

// Signals the helper processes running now.
void signalHelpers(int signal) {
    for (pid_t pid : runningImageHelpers())
        ::kill(pid, signal);
}

} // namespace

TEST(IsolatedRead, SoundFilesReadAsInThisProcess) {
    ScopedImageHelper helper(OPALENE_IMAGE_HELPER);
    test::TempFolder folder;
    OIIO::ImageSpec exif;
    exif.attribute("Make", "Testmaker");
    exif.attribute("Orientation", 6);
    struct Case {
        const char* name;
        int channels;
        OIIO::TypeDesc type;
        const OIIO::ImageSpec* extra;
        int maxPixelSize;
    };
    const Case cases[] = {
        {"turned.jpg", 3, OIIO::TypeDesc::UINT8, &exif, 0},
        {"turned-small.jpg", 3, OIIO::TypeDesc::UINT8, &exif, 24},
        {"alpha16.png", 4, OIIO::TypeDesc::UINT16, nullptr, 0},
        {"float.exr", 3, OIIO::TypeDesc::HALF, nullptr, 0},
        {"grey.tif", 1, OIIO::TypeDesc::UINT8, nullptr, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.name);
        test::writeWithOIIO(path, test::pattern(97, 61, c.channels), 97, 61, c.channels, c.type, c.extra);
        bool headerFirst = false;
        const IsolatedRead isolated =
            readIsolated(path, pixelsUpTo(c.maxPixelSize), [&](const IsolatedRead& header) {
                headerFirst = !header.image && header.hasSource && !header.properties.empty();
            });
        const IsolatedRead local = readInProcess(path, pixelsUpTo(c.maxPixelSize));
        EXPECT_TRUE(headerFirst);
        EXPECT_FALSE(isolated.stopped);
        EXPECT_TRUE(isolated.failure.empty()) << isolated.failure;
        EXPECT_EQ(isolated.type, local.type);
        EXPECT_EQ(withoutBlocks(isolated.properties), withoutBlocks(local.properties));
        EXPECT_EQ(exifMake(isolated.properties), exifMake(local.properties));
        expectSamePixels(isolated.image, local.image);
    }
    EXPECT_EQ(exifMake(readIsolated(folder.file("turned.jpg")).properties), "Testmaker");
    EXPECT_TRUE(runningImageHelpers().empty()); // every helper reaped
}

TEST(IsolatedRead, HeaderAloneAndFilesWithoutImageAnswerAsInThisProcess) {
    ScopedImageHelper helper(OPALENE_IMAGE_HELPER);
    test::TempFolder folder;
    const std::string photo = folder.file("photo.png");
    test::writeWithOIIO(photo, test::pattern(20, 10, 3), 20, 10, 3, OIIO::TypeDesc::UINT8);
    IsolatedRead::Request headerOnly;
    headerOnly.pixels = false;
    const IsolatedRead header = readIsolated(photo, headerOnly);
    EXPECT_FALSE(header.image);
    EXPECT_EQ(header.properties.at("PixelWidth").getInt64(), 20);
    EXPECT_EQ(header.type, "public.png");

    test::writeBytes(folder.file("words.jpg"), {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    std::filesystem::create_directory(folder.file("folder.png"));
    for (const std::string& path :
         {folder.file("missing.jpg"), folder.file("words.jpg"), folder.file("folder.png")}) {
        SCOPED_TRACE(path);
        const IsolatedRead isolated = readIsolated(path);
        const IsolatedRead local = readInProcess(path);
        EXPECT_FALSE(isolated.image);
        EXPECT_FALSE(isolated.stopped);
        EXPECT_EQ(isolated.hasSource, local.hasSource);
        EXPECT_EQ(isolated.failure, local.failure);
        EXPECT_FALSE(isolated.failure.empty());
    }
}

TEST(IsolatedRead, AFileWhoseReaderAbortsIsTurnedAwayBeforeAnyReader) {
    ScopedImageHelper helper(OPALENE_IMAGE_HELPER);
    test::TempFolder folder;
    // A disguised DPX, whose reader aborts on it, is turned away by its bytes before any reader.
    const IsolatedRead hostile = readIsolated(hostileDpx(folder));
    EXPECT_FALSE(hostile.image);
    EXPECT_FALSE(hostile.stopped);
    EXPECT_NE(hostile.failure.find("is not a kind of image this program opens"), std::string::npos)
        << hostile.failure;
}

// A helper that stops itself once it has sent the header, before it decodes the pixels, and is
// then killed or never answers.
TEST(IsolatedRead, HelperKilledOrPastItsTimeGivesAFailure) {
    ScopedImageHelper helper(OPALENE_IMAGE_HELPER);
    test::TempFolder folder;
    const std::string photo = folder.file("photo.jpg");
    test::writeWithOIIO(photo, test::pattern(64, 48, 3), 64, 48, 3, OIIO::TypeDesc::UINT8);
    ScopedEnvironment pause{{"OPALENE_IMAGE_HELPER_PAUSE", "header"}};
    struct Case {
        const char* name;
        bool killed; // else left stopped until its time is up
        std::chrono::milliseconds timeLimit;
        const char* failure;
    };
    const Case cases[] = {
        {"killed", true, std::chrono::milliseconds(60000), kHelperStopped},
        {"past its time", false, std::chrono::milliseconds(4000), kHelperTimedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IsolatedRead::Request request;
        request.timeLimit = c.timeLimit;
        const IsolatedRead read = readIsolated(photo, request, [&](const IsolatedRead&) {
            if (c.killed) signalHelpers(SIGKILL);
        });
        EXPECT_TRUE(read.hasSource);
        EXPECT_FALSE(read.image);
        EXPECT_TRUE(read.stopped);
        EXPECT_EQ(read.failure, c.failure);
        EXPECT_TRUE(runningImageHelpers().empty());
    }
}

TEST(IsolatedRead, CancelledReadStopsAtOnce) {
    ScopedImageHelper helper(OPALENE_IMAGE_HELPER);
    test::TempFolder folder;
    const std::string photo = folder.file("photo.jpg");
    test::writeWithOIIO(photo, test::pattern(64, 48, 3), 64, 48, 3, OIIO::TypeDesc::UINT8);
    IsolatedRead::Request request;
    request.timeLimit = std::chrono::milliseconds(60000);
    ScopedEnvironment pause{{"OPALENE_IMAGE_HELPER_PAUSE", "header"}};
    std::atomic<bool> stalled{false}, returned{false};
    IsolatedRead read;
    read.image = graphics::Image::copy("\1\2\3\4", 1, 1, 4, {});
    foundation::Thread reader([&] {
        read = readIsolated(photo, request, [&](const IsolatedRead&) { stalled = true; });
        returned = true;
    });
    while (!stalled && !returned)
        std::this_thread::yield();
    ASSERT_TRUE(stalled);
    // Cancelled, not timed out: the helper is killed at once, not at its time limit.
    reader.cancel();
    reader.join();
    EXPECT_FALSE(read.image);
    EXPECT_FALSE(read.stopped);
    EXPECT_TRUE(runningImageHelpers().empty());
}

TEST(IsolatedRead, PhotoAboveTheMemoryBudgetFails) {
    ScopedImageHelper helper(OPALENE_IMAGE_HELPER);
    test::TempFolder folder;
    // 16 MB of pixels as read, in a file of a few kilobytes.
    const std::string photo = folder.file("large.png");
    test::writeWithOIIO(photo, std::vector<float>(size_t(2048) * 2048 * 3, 0.5f), 2048, 2048, 3,
                        OIIO::TypeDesc::UINT8);
    IsolatedRead::Request tight;
    tight.memoryBudget = size_t(4) << 20;
    const IsolatedRead refused = readIsolated(photo, tight);
    EXPECT_FALSE(refused.image);
    EXPECT_TRUE(refused.stopped);
    EXPECT_EQ(refused.failure, kHelperStopped);
    // Within the usual budget the same photo reads.
    const IsolatedRead read = readIsolated(photo);
    ASSERT_TRUE(read.image) << read.failure;
    EXPECT_EQ(read.image->width(), 2048);
}

// A spawner that has ended (killed, or its libraries failed it) is started anew by the next read.
TEST(IsolatedRead, AnEndedSpawnerIsStartedAgain) {
    ScopedImageHelper helper(OPALENE_IMAGE_HELPER);
    test::TempFolder folder;
    const std::string photo = folder.file("photo.png");
    test::writeWithOIIO(photo, test::pattern(20, 10, 3), 20, 10, 3, OIIO::TypeDesc::UINT8);
    ASSERT_TRUE(readIsolated(photo).image);
    const std::vector<pid_t> spawners = imageHelperSpawners();
    ASSERT_EQ(spawners.size(), 1u);
    ::kill(spawners.front(), SIGKILL);
    const IsolatedRead again = readIsolated(photo);
    ASSERT_TRUE(again.image) << again.failure;
    EXPECT_EQ(again.image->width(), 20);
    const std::vector<pid_t> now = imageHelperSpawners();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now.front(), spawners.front());
}
