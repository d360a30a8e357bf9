#include "platform/foundation/TemporaryFiles.h"

#include "platform/foundation/AtomicFile.h"
#include "support/ForkedChild.h"
#include "support/TemporaryDirectory.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A file of a few bytes at `path`, last changed `hours` ago.
void leaveFile(const fs::path& path, int hours) {
    std::ofstream(path) << "left behind";
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(hours));
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace

TEST(TemporaryFiles, NamesAreHiddenRandomAndRecognisedForTheirKindAlone) {
    TemporaryDirectory dir;
    std::string first, second;
    const int a = foundation::createTemporaryFile(dir.path().string(), "save", &first);
    const int b = foundation::createTemporaryFile(dir.path().string(), "save", &second);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ::close(a);
    ::close(b);
    EXPECT_NE(first, second);
    EXPECT_EQ(fs::path(first).parent_path(), dir.path());
    const std::string name = fs::path(first).filename().string();
    EXPECT_EQ(name.rfind(".opalene-save-", 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string(".opalene-save-XXXXXX.tmp").size()) << name;
    EXPECT_TRUE(foundation::isTemporaryFileName(name, "save"));
    EXPECT_FALSE(foundation::isTemporaryFileName(name, "download"));

    std::string nowhere;
    EXPECT_LT(foundation::createTemporaryFile(dir.file("missing"), "save", &nowhere), 0);

    struct Case {
        const char* name;
        bool ours;
    };
    const Case cases[] = {
        {".opalene-download-a1B2c3.tmp", true},
        {".opalene-download-a1B2c3", true}, // as earlier versions named partial downloads
        {".opalene-download-a1B2c.tmp", false},
        {".opalene-download-a1B2c3d.tmp", false},
        {".opalene-download-a1_2c3.tmp", false},
        {".opalene-download-a1B2c3.tmp.jpg", false},
        {".opalene-download-a1B2c3.TMP", false},
        {"opalene-download-a1B2c3.tmp", false},
        {".opalene-save-a1B2c3.tmp", false},
        {"IMG_0001.JPG", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(foundation::isTemporaryFileName(c.name, "download"), c.ours) << c.name;
}

// The camera's scratch copies keep their file's extension after ".tmp", for readers that go by it;
// no other kind takes one, and the shape stays exact.
TEST(TemporaryFiles, CameraScratchCopiesKeepTheirExtension) {
    TemporaryDirectory dir;
    std::string path;
    const int fd =
        foundation::createTemporaryFile(dir.path().string(), foundation::kCameraTemporaryKind, &path, ".NEF");
    ASSERT_GE(fd, 0);
    ::close(fd);
    const std::string name = fs::path(path).filename().string();
    EXPECT_EQ(name.rfind(".opalene-camera-", 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string(".opalene-camera-XXXXXX.tmp.NEF").size()) << name;
    EXPECT_EQ(fs::path(path).extension(), ".NEF");
    EXPECT_TRUE(foundation::isTemporaryFileName(name, foundation::kCameraTemporaryKind));

    for (const char* refused : {"nef", ".", ".a/b", ".toolongext", ".j_g"}) {
        std::string none;
        errno = 0;
        EXPECT_LT(foundation::createTemporaryFile(dir.path().string(), "camera", &none, refused), 0)
            << refused;
        EXPECT_EQ(errno, EINVAL) << refused;
    }
    std::string saved;
    EXPECT_LT(foundation::createTemporaryFile(dir.path().string(), "save", &saved, ".jpg"), 0);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{name});

    struct Case {
        const char* name;
        bool ours;
    };
    const Case cases[] = {
        {".opalene-camera-a1B2c3.tmp", true},          {".opalene-camera-a1B2c3.tmp.jpg", true},
        {".opalene-camera-a1B2c3.tmp.12345678", true}, {".opalene-camera-a1B2c3.tmp.123456789", false},
        {".opalene-camera-a1B2c3.tmp.", false},        {".opalene-camera-a1B2c3.tmp.j_g", false},
        {".opalene-camera-a1B2c3.tmp.jpg.jpg", false}, {".opalene-camera-a1B2c3.jpg", false},
        {"opalene-camera-a1B2c3.jpg", false}, // a user's look-alike without the dot
        {".opalene-download-a1B2c3.tmp", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(foundation::isTemporaryFileName(c.name, foundation::kCameraTemporaryKind), c.ours)
            << c.name;
}

// Only files of the exact shape, a day old, in the folder itself go; a user's look-alikes, young
// temporaries that may be being written, folders and links stay.
TEST(TemporaryFiles, TheSweepRemovesOnlyStaleTemporariesOfTheFolder) {
    TemporaryDirectory dir;
    const fs::path folder = dir.path();
    const std::set<std::string> stale = {".opalene-save-Ab12Cd.tmp", ".opalene-save-Zz90yY",
                                         "defaults.json.tmp-q1W2e3"};
    for (const std::string& name : stale)
        leaveFile(folder / name, 25);
    const std::set<std::string> kept = {
        ".opalene-save-Fresh1.tmp",     // an hour old: a save may still be writing it
        "defaults.json.tmp-fresh1",     // likewise, in the earlier form
        "defaults.json",                // the file itself
        "notes.json.tmp-q1W2e3",        // earlier form of a file the owner did not name
        ".opalene-save-Ab12C.tmp",      // five letters
        "defaults.json.tmp-q1W2e3.txt", // more after the letters
        ".opalene-download-Ab12Cd.tmp", // another kind
        "photo.tmp",                    // a user's own
        ".opalene-save-Dir123.tmp",     // a folder
        ".opalene-save-Link12.tmp",     // a link, to a file that must survive
        "sub",                          // holds a stale one, not swept
    };
    for (const std::string& name : kept)
        if (name != ".opalene-save-Dir123.tmp" && name != ".opalene-save-Link12.tmp" && name != "sub")
            leaveFile(folder / name, name.find("resh") != std::string::npos ? 1 : 48);
    fs::create_directory(folder / ".opalene-save-Dir123.tmp");
    fs::create_directory(folder / "sub");
    leaveFile(folder / "sub" / ".opalene-save-Ab12Cd.tmp", 48);
    fs::create_symlink(folder / "defaults.json", folder / ".opalene-save-Link12.tmp");

    EXPECT_EQ(foundation::sweepStaleTemporaries(folder.string(), "save", {"defaults.json"}), stale.size());
    EXPECT_EQ(namesIn(folder), kept);
    EXPECT_TRUE(fs::exists(folder / "sub" / ".opalene-save-Ab12Cd.tmp"));
    EXPECT_TRUE(fs::exists(folder / "defaults.json"));
    EXPECT_EQ(foundation::sweepStaleTemporaries(folder.string(), "save", {"defaults.json"}), 0u);
    EXPECT_EQ(foundation::sweepStaleTemporaries(dir.file("missing"), "save"), 0u);
}

// A save killed while it writes (here by the file size limit's signal) leaves its temporary under
// our own name beside the target, which the next sweep removes once it is a day old.
TEST(TemporaryFiles, ASaveKilledMidwayLeavesATemporaryTheSweepRecognises) {
    TemporaryDirectory dir;
    const std::string target = dir.file("presets");
    ASSERT_TRUE(foundation::writeFileAtomically(target, "the saved list"));
    const ForkedRun run = runInForkedChild([&](int) {
        endAtFileSize(4096);
        foundation::writeFileAtomically(target, std::string(1 << 20, 'x')); // ends the process
    });
    ASSERT_TRUE(run.killedBy(SIGXFSZ)) << "the save was not cut short: " << run.status;

    std::set<std::string> names = namesIn(dir.path());
    names.erase("presets");
    ASSERT_EQ(names.size(), 1u);
    const std::string left = *names.begin();
    EXPECT_TRUE(foundation::isTemporaryFileName(left, "save")) << left;
    EXPECT_EQ(fs::path(left).extension(), ".tmp") << left;
    EXPECT_EQ(foundation::readWholeFile(target), "the saved list");

    EXPECT_EQ(foundation::sweepStaleTemporaries(dir.path().string()), 0u); // too young yet
    fs::last_write_time(dir.path() / left, fs::file_time_type::clock::now() - std::chrono::hours(30));
    EXPECT_EQ(foundation::sweepStaleTemporaries(dir.path().string()), 1u);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"presets"});
}
