// A save that cannot succeed says so and leaves what was on disk as it was.
#include "platform/imageio/Fixtures.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/TypeIdentifiers.h"
#include "support/FolderEntries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace imageio;

// Each call names something createWithPath refuses outright: a type that is not writable, an
// unknown identifier, a file in a missing folder, and a folder.
TEST(FailedWrite, UnwritableTypesAndPlacesGiveNoDestination) {
    test::TempFolder folder;
    EXPECT_FALSE(ImageDestination::createWithPath(folder.file("a.psd"), "com.adobe.photoshop-image"));
    EXPECT_FALSE(ImageDestination::createWithPath(folder.file("a.xyz"), "public.nothing"));
    EXPECT_FALSE(ImageDestination::createWithPath(folder.file("missing/a.jpg"), "public.jpeg"));
    EXPECT_FALSE(ImageDestination::createWithPath(folder.path().string(), "public.jpeg"));
}

// The oversized icon passes addImage and fails only at finalize, so this checks that a late
// failure leaves the old bytes.
TEST(FailedWrite, ExistingFileIsUntouchedAndNoTemporaryIsLeft) {
    test::TempFolder folder;
    const std::string path = folder.file("icon.ico");
    const std::vector<char> precious{'k', 'e', 'e', 'p'};
    test::writeBytes(path, precious);
    auto destination = ImageDestination::createWithPath(path, "com.microsoft.ico");
    ASSERT_TRUE(destination);
    destination->addImage(test::patternImage(300, 300, 8, false), {}); // icons stop at 256
    EXPECT_FALSE(destination->finalize());
    EXPECT_EQ(test::readBytes(path), precious);
    // One entry means only icon.ico is there: no temporary was left beside it.
    EXPECT_EQ(entries(folder.path()), 1u);
}

TEST(FailedWrite, FolderThatRefusesFiles) {
    test::TempFolder folder;
    std::filesystem::create_directory(folder.path() / "locked");
    const std::string path = (folder.path() / "locked" / "photo.jpg").string();
    test::writeBytes(path, {'o', 'l', 'd'});
    // Mode 0555 forbids making files in the folder, while the old file stays readable for the last
    // check.
    chmod((folder.path() / "locked").c_str(), 0555);
    // Root and some file systems ignore mode bits, and a writable folder would prove nothing.
    if (access((folder.path() / "locked").c_str(), W_OK) == 0)
        GTEST_SKIP() << "permissions do not bind this user";
    auto destination = ImageDestination::createWithPath(path, "public.jpeg");
    // Whether refusal comes at createWithPath or at finalize, the old bytes must survive.
    if (destination) {
        destination->addImage(test::patternImage(8, 8, 8, false), {});
        EXPECT_FALSE(destination->finalize());
    }
    EXPECT_EQ(test::readBytes(path), (std::vector<char>{'o', 'l', 'd'}));
}

// A full disk, simulated by a file size limit: the common formats answer false and the old file
// stays.
TEST(FailedWrite, FullDiskIsAnAnswerNotTheEndOfTheProgram) {
    // Only the types this build lists as writable are tried; the find below skips the rest.
    const auto& writable = destinationTypeIdentifiers();
    for (const std::string type : {"public.jpeg", "public.png", "public.tiff", "org.webmproject.webp",
                                   "public.heic", "com.ilm.openexr-image"}) {
        if (std::find(writable.begin(), writable.end(), type) == writable.end()) continue;
        SCOPED_TRACE(type);
        test::TempFolder folder;
        const std::string path = folder.file("photo");
        const std::vector<char> precious{'k', 'e', 'e', 'p'};
        test::writeBytes(path, precious);
        auto destination = ImageDestination::createWithPath(path, type);
        ASSERT_TRUE(destination);
        // Quality 1.0 keeps the encoded file large, well past the 256-byte limit set below.
        destination->addImage(test::patternImage(400, 300, 8, false), {{kLossyCompressionQuality, 1.0}});
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        // A write past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; ignored,
        // the write fails with EFBIG, as on a full disk.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        // Only the soft limit is lowered, so the saved value can be set back without privileges.
        limit.rlim_cur = 256;
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool written = destination->finalize();
        // The limit binds every file write of the process, so it is lifted right after finalize,
        // before any check.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        EXPECT_FALSE(written);
        EXPECT_EQ(test::readBytes(path), precious);
        EXPECT_EQ(entries(folder.path()), 1u);
    }
}

// A destination answers true only with exactly one image and only once: no image, two images and a
// second finalize all give false.
TEST(FailedWrite, OneImageOnceOrNothing) {
    test::TempFolder folder;
    const std::string path = folder.file("a.png");
    auto none = ImageDestination::createWithPath(path, "public.png");
    EXPECT_FALSE(none->finalize());
    auto two = ImageDestination::createWithPath(path, "public.png");
    two->addImage(test::patternImage(4, 4, 8, false), {});
    two->addImage(test::patternImage(4, 4, 8, false), {});
    EXPECT_FALSE(two->finalize());
    EXPECT_FALSE(std::filesystem::exists(path));
    auto one = ImageDestination::createWithPath(path, "public.png");
    one->addImage(test::patternImage(4, 4, 8, false), {});
    EXPECT_TRUE(one->finalize());
    EXPECT_FALSE(one->finalize());
}

// Replacing an existing file keeps its mode 0640, and no temporary is left beside it.
TEST(FailedWrite, ReplacedFileKeepsItsPermissions) {
    test::TempFolder folder;
    const std::string path = folder.file("a.png");
    test::writeBytes(path, {'x'});
    chmod(path.c_str(), 0640);
    auto destination = ImageDestination::createWithPath(path, "public.png");
    destination->addImage(test::patternImage(4, 4, 8, false), {});
    ASSERT_TRUE(destination->finalize());
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(folder.path()), 1u);
}

// With replacing off, finalize must fail on the taken name and succeed on the free one.
TEST(FailedWrite, ADestinationThatKeepsExistingFilesWritesOnlyAFreeName) {
    test::TempFolder folder;
    const std::string taken = folder.file("taken.jpg"), free = folder.file("free.jpg");
    const std::vector<char> precious{'k', 'e', 'e', 'p'};
    test::writeBytes(taken, precious);
    for (const std::string& path : {taken, free}) {
        auto destination = ImageDestination::createWithPath(path, "public.jpeg");
        ASSERT_TRUE(destination);
        destination->setReplacesExistingFile(false);
        destination->addImage(test::patternImage(16, 8, 8, false), {});
        // Path == free is the expected answer: false for taken.jpg, true for free.jpg.
        EXPECT_EQ(destination->finalize(), path == free) << path;
    }
    EXPECT_EQ(test::readBytes(taken), precious);
    EXPECT_GT(test::readBytes(free).size(), 100u);
    EXPECT_EQ(entries(folder.path()), 2u); // no temporary left beside them
}
