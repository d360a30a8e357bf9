// Saves encoded in the image helper's process: the same file as a save in this process, and a
// failure, never the end of this process nor a file left behind, when the helper dies, hangs or
// needs more memory than its budget mid-save.
#include "platform/imageio/IsolatedWrite.h"
#include "platform/foundation/Thread.h"
#include "platform/imageio/Fixtures.h"
#include "platform/imageio/HelperMessages.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/IsolatedRead.h"
#include "platform/imageio/JpegReader.h"
#include "platform/imageio/MetadataBlocks.h"
#include "platform/imageio/TypeIdentifiers.h"
#include "support/ImageHelperProcesses.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace imageio;

namespace {

// A camera JPEG whose Exif names a maker and holds an empty Artist (as many cameras write it),
// with an IPTC author and keyword and an XMP rating.
std::string cameraJpeg(const test::TempFolder& folder, int width, int height) {
    const std::string path = folder.file("camera.jpg");
    test::writeWithOIIO(path, test::pattern(width, height, 3), width, height, 3, OIIO::TypeDesc::UINT8);
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    image->exifData()["Exif.Image.Make"] = "Opalene Optics";
    image->exifData()["Exif.Image.Artist"] = "";
    image->iptcData()["Iptc.Application2.Byline"] = "Ann Author";
    image->iptcData()["Iptc.Application2.Keywords"] = "boats";
    image->xmpData()["Xmp.xmp.Rating"] = 4;
    image->writeMetadata();
    return path;
}

struct Opened {
    graphics::ImagePtr image;
    foundation::Dictionary properties;
};

Opened openedInThisProcess(const std::string& path) {
    Opened opened;
    auto source = ImageSource::createWithPath(path);
    if (!source) return opened;
    opened.image = source->createImage();
    opened.properties = source->copyProperties();
    return opened;
}

// Saves through ImageDestination, in the helper or not; the failure, empty when written.
std::string save(const std::string& path, const std::string& type, const Opened& opened, bool apart) {
    auto destination = ImageDestination::createWithPath(path, type);
    if (!destination) return "no destination";
    destination->setEncodesApart(apart);
    destination->addImage(opened.image, opened.properties);
    return destination->finalize() ? std::string() : destination->failureReason();
}

// The folder's entries by name.
std::vector<std::string> entries(const test::TempFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The inode of the file the mapping at `address` comes from; 0 when none.
unsigned long mappedInode(const void* address) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, permissions, offset, device;
        unsigned long inode = 0;
        fields >> range >> permissions >> offset >> device >> inode;
        if (std::stoul(range.substr(0, range.find('-')), nullptr, 16) == reinterpret_cast<uintptr_t>(address))
            return inode;
    }
    return 0;
}

} // namespace

// The editor's formats with the camera's metadata blocks and their options: the file from the
// helper is byte for byte the file written in this process, whose contents the saved-file tests pin.
TEST(IsolatedWrite, FilesAreThoseWrittenInThisProcess) {
    ScopedImageHelper helper(OPALENE_IMAGE_HELPER);
    test::TempFolder folder;
    const Opened camera = openedInThisProcess(cameraJpeg(folder, 96, 64));
    ASSERT_TRUE(camera.image);
    ASSERT_TRUE(camera.properties.count(kMetadataBlocksProperty));
    const foundation::Dictionary lzw{{"{TIFF}", foundation::Dictionary{{"Compression", int64_t(5)}}}};
    struct Case {
        const char* type;
        foundation::Dictionary options;
    };
    const Case cases[] = {
        {"public.jpeg", {{kLossyCompressionQuality, 0.8}}},
        {"public.png", {}},
        {"public.tiff", lzw},
        {"public.heic", {{kLossyCompressionQuality, 0.9}}},
        {"org.webmproject.webp", {{kLossyCompressionQuality, 0.9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Opened opened = camera;
        for (const auto& [key, value] : c.options)
            opened.properties[key] = value;
        const std::string extension = extensionsForType(c.type).front();
        const std::string here = folder.file("here." + extension), apart = folder.file("apart." + extension);
        ASSERT_EQ(save(here, c.type, opened, false), "");
        ASSERT_EQ(save(apart, c.type, opened, true), "");
        EXPECT_EQ(test::readBytes(apart), test::readBytes(here));
        const Opened back = openedInThisProcess(apart);
        ASSERT_TRUE(back.image);
        EXPECT_EQ(back.image->width(), 96);
        EXPECT_EQ(back.image->height(), 64);
        auto blocks = back.properties.at(kMetadataBlocksProperty)
                          .getObject<const MetadataBlocks>("imageio.MetadataBlocks");
        ASSERT_TRUE(blocks);
        const auto make = blocks->exif.findKey(Exiv2::ExifKey("Exif.Image.Make"));
        ASSERT_NE(make, blocks->exif.end());
        EXPECT_EQ(make->toString(), "Opalene Optics");
    }
    EXPECT_TRUE(runningImageHelpers().empty()); // every helper reaped

    // The save went through the helper: without one that starts, it fails and says so.
    ScopedImageHelper missing(folder.file("no-such-helper"));
    EXPECT_EQ(save(folder.file("missing.png"), "public.png", camera, true), kWriterMissing);
    EXPECT_FALSE(std::filesystem::exists(folder.file("missing.png")));
}

// A photo the helper read comes back to it as the memory file it was read into, not a copy.
TEST(IsolatedWrite, AReadPictureGoesBackWithoutACopy) {
    ScopedImageHelper helper(OPALENE_IMAGE_HELPER);
    test::TempFolder folder;
    const std::string photo = folder.file("large.png");
    test::writeWithOIIO(photo, test::pattern(1200, 1000, 3), 1200, 1000, 3, OIIO::TypeDesc::UINT8);
    const IsolatedRead read = readIsolated(photo);
    ASSERT_TRUE(read.image) << read.failure;
    const int shared = helper::pixelsFile(*read.image);
    ASSERT_GE(shared, 0);
    struct stat file {};
    ASSERT_EQ(::fstat(shared, &file), 0);
    ::close(shared);
    EXPECT_EQ(file.st_ino, mappedInode(read.image->data()));

    // A picture of this process's own memory goes over as a copy of its rows.
    const graphics::ImagePtr own = test::patternImage(40, 30, 8, false);
    const int copy = helper::pixelsFile(*own);
    ASSERT_GE(copy, 0);
    const graphics::ImagePtr mapped = helper::imageOfMessage(helper::imageMessage(*own), copy);
    ASSERT_TRUE(mapped);
    for (int y = 0; y < 30; ++y)
        ASSERT_EQ(std::memcmp(mapped->row(y), own->row(y), 40 * 4), 0) << "row " << y;

    const std::string saved = folder.file("saved.png");
    auto destination = ImageDestination::createWithPath(saved, "public.png");
    ASSERT_TRUE(destination);
    destination->setEncodesApart(true);
    destination->addImage(read.image, {});
    ASSERT_TRUE(destination->finalize()) << destination->failureReason();
    const Opened back = openedInThisProcess(saved);
    ASSERT_TRUE(back.image);
    EXPECT_EQ(back.image->width(), 1200);
}

// A helper that aborts, faults or is killed (as its limits kill it) once it has written the file,
// before it says so: the save fails with the reason, the file it was replacing is untouched, no
// temporary is left, and the next save writes.
TEST(IsolatedWrite, AHelperThatDiesFailsTheSaveAndLeavesNothing) {
    ScopedImageHelper helper(OPALENE_IMAGE_HELPER);
    test::TempFolder folder;
    const Opened camera = openedInThisProcess(cameraJpeg(folder, 64, 48));
    ASSERT_TRUE(camera.image);
    const std::string path = folder.file("photo.jpg");
    test::writeBytes(path, {'o', 'l', 'd'});
    for (int signal : {SIGABRT, SIGSEGV, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        std::string failure;
        {
            ScopedEnvironment pause{{"OPALENE_IMAGE_HELPER_PAUSE", "written"}};
            foundation::Thread saving([&] { failure = save(path, "public.jpeg", camera, true); });
            EXPECT_EQ(signalStoppedImageHelpers(signal), 1u);
        }
        EXPECT_EQ(failure, kWriterStopped);
        EXPECT_EQ(test::readBytes(path), (std::vector<char>{'o', 'l', 'd'}));
        EXPECT_EQ(entries(folder), (std::vector<std::string>{"camera.jpg", "photo.jpg"}));
        EXPECT_TRUE(runningImageHelpers().empty());
    }
    ASSERT_EQ(save(path, "public.jpeg", camera, true), "");
    EXPECT_EQ(openedInThisProcess(path).image->width(), 64);
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"camera.jpg", "photo.jpg"}));
}

// The helper encodes behind the window that waits for it: its priority is the saving thread's
// lowered by kSavePriorityDrop, and the saving thread keeps its own.
TEST(IsolatedWrite, TheHelperEncodesBehindTheWindow) {
    ScopedImageHelper helper(OPALENE_IMAGE_HELPER);
    test::TempFolder folder;
    const Opened camera = openedInThisProcess(cameraJpeg(folder, 64, 48));
    ASSERT_TRUE(camera.image);
    errno = 0;
    const int ours = ::getpriority(PRIO_PROCESS, 0);
    int helperNice = ours;
    std::string failure = "not saved";
    {
        ScopedEnvironment pause{{"OPALENE_IMAGE_HELPER_PAUSE", "written"}};
        foundation::Thread saving(
            [&] { failure = save(folder.file("out.jpg"), "public.jpeg", camera, true); });
        std::vector<pid_t> stopped;
        while ((stopped = runningImageHelpers('T')).empty())
            std::this_thread::yield();
        ASSERT_EQ(stopped.size(), 1u);
        // The nineteenth field of /proc/<pid>/stat, after the name in parentheses.
        std::ifstream stat("/proc/" + std::to_string(stopped[0]) + "/stat");
        std::string line;
        std::getline(stat, line);
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string field;
        for (int i = 3; i <= 19 && fields >> field; ++i)
            if (i == 19) helperNice = std::stoi(field);
        ::kill(stopped[0], SIGCONT);
    }
    EXPECT_EQ(failure, "");
    EXPECT_EQ(helperNice, std::min(19, ours + kSavePriorityDrop));
    EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), ours);
}

// A helper past its time is killed, and one whose budget cannot hold the picture says so.
TEST(IsolatedWrite, LimitsEndTheWriteWithAReason) {
    ScopedImageHelper helper(OPALENE_IMAGE_HELPER);
    test::TempFolder folder;
    const graphics::ImagePtr image = test::patternImage(2048, 2048, 8, false); // 16 MB
    struct Case {
        const char* name;
        const char* pause;
        size_t memoryBudget;
        std::chrono::milliseconds timeLimit;
        const char* failure;
        bool stopped;
    };
    const Case cases[] = {
        {"stalled", "written", size_t(3) << 30, std::chrono::milliseconds(3000), kWriterTimedOut, true},
        {"tight", "", size_t(4) << 20, std::chrono::milliseconds(60000), kNotEnoughMemory, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment pause{{"OPALENE_IMAGE_HELPER_PAUSE", c.pause}};
        const std::string path = folder.file(std::string(c.name) + ".tmp");
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        IsolatedWrite::Request request;
        request.memoryBudget = c.memoryBudget;
        request.timeLimit = c.timeLimit;
        const IsolatedWrite write = writeIsolated(fd, "public.png", image, {}, request);
        ::close(fd);
        EXPECT_FALSE(write.written);
        EXPECT_EQ(write.failure, c.failure);
        EXPECT_EQ(write.stopped, c.stopped);
        EXPECT_TRUE(runningImageHelpers().empty());
    }
    // Within the usual limits the same picture writes.
    const int fd = ::open(folder.file("whole.png").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const IsolatedWrite write = writeIsolated(fd, "public.png", image, {});
    ::close(fd);
    EXPECT_TRUE(write.written) << write.failure;
    EXPECT_EQ(openedInThisProcess(folder.file("whole.png")).image->width(), 2048);
}
