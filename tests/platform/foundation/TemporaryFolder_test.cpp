#include "platform/foundation/TemporaryFolder.h"

#include "platform/foundation/TemporaryFiles.h"
#include "support/ForkedChild.h"
#include "support/TemporaryDirectory.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

std::set<std::string> namesInFolder(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

void makeOld(const fs::path& path, int hours) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(hours));
}

} // namespace

TEST(TemporaryFolder, IsHiddenNamedAsOurTemporariesAndGoesWithItsContents) {
    TemporaryDirectory dir;
    std::string path;
    {
        foundation::TemporaryFolder folder(dir.path().string(), foundation::kBatchTemporaryKind);
        ASSERT_TRUE(folder.valid());
        path = folder.path();
        EXPECT_EQ(fs::path(path).parent_path(), dir.path());
        const std::string name = fs::path(path).filename().string();
        EXPECT_TRUE(foundation::isTemporaryFileName(name, "batch")) << name;
        EXPECT_EQ(fs::path(name).extension(), ".tmp") << name;
        EXPECT_TRUE(fs::is_directory(path));
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_all);
        fs::create_directories(folder.file("config"));
        std::ofstream(folder.file("config/settings.json")) << "{}";
        foundation::TemporaryFolder second(dir.path().string(), foundation::kBatchTemporaryKind);
        EXPECT_NE(second.path(), path);
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(namesInFolder(dir.path()).empty());

    foundation::TemporaryFolder nowhere(dir.file("missing"), foundation::kBatchTemporaryKind);
    EXPECT_FALSE(nowhere.valid());
}

// Only folders of our shape for the kind, a day old and held by no living owner, go; a user's
// look-alikes, files, links and the folders of running batches stay.
TEST(TemporaryFolder, TheSweepRemovesOnlyStaleFoldersNoOneHolds) {
    TemporaryDirectory dir;
    const fs::path parent = dir.path();
    const std::set<std::string> stale = {".opalene-batch-Ab12Cd.tmp", ".opalene-batch-Zz90yY"};
    for (const std::string& name : stale) {
        fs::create_directories(parent / name / "config");
        std::ofstream(parent / name / "0.jpg") << "half a photo";
        makeOld(parent / name, 30);
    }
    std::set<std::string> kept = {
        ".opalene-batch-Fresh1.tmp", // an hour old
        ".opalene-batch-Ab12C.tmp",  // five letters
        ".opalene-save-Ab12Cd.tmp",  // another kind
        "opalene-batch-Ab12Cd.tmp",  // not hidden: a user's
        "Holiday",                   // a user's folder
        ".opalene-batch-File12.tmp", // a file
        ".opalene-batch-Link12.tmp", // a link to a user's folder, which must survive
    };
    for (const std::string& name : kept)
        if (name != ".opalene-batch-File12.tmp" && name != ".opalene-batch-Link12.tmp") {
            fs::create_directory(parent / name);
            std::ofstream(parent / name / "photo.jpg") << "a photo";
            makeOld(parent / name, name.find("Fresh") != std::string::npos ? 1 : 48);
        }
    std::ofstream(parent / ".opalene-batch-File12.tmp") << "a file";
    makeOld(parent / ".opalene-batch-File12.tmp", 48);
    fs::create_directory_symlink(parent / "Holiday", parent / ".opalene-batch-Link12.tmp");
    // A running batch's folder, unchanged for two days: its owner holds it.
    foundation::TemporaryFolder running(parent.string(), foundation::kBatchTemporaryKind);
    ASSERT_TRUE(running.valid());
    makeOld(running.path(), 48);
    kept.insert(fs::path(running.path()).filename().string());

    EXPECT_EQ(foundation::TemporaryFolder::sweepStale(parent.string(), foundation::kBatchTemporaryKind),
              stale.size());
    EXPECT_EQ(namesInFolder(parent), kept);
    EXPECT_TRUE(fs::exists(parent / "Holiday" / "photo.jpg"));
    EXPECT_EQ(foundation::TemporaryFolder::sweepStale(parent.string(), foundation::kBatchTemporaryKind), 0u);
    EXPECT_EQ(foundation::TemporaryFolder::sweepStale(dir.file("missing"), foundation::kBatchTemporaryKind),
              0u);
}

// An owner killed with its folder (no destructor ran) leaves it behind, unheld: the sweep removes
// it once it is a day old.
TEST(TemporaryFolder, AFolderWhoseOwnerWasKilledIsSweptOnceStale) {
    TemporaryDirectory dir;
    const ForkedRun run = runInForkedChild([&](int out) {
        auto* folder = new foundation::TemporaryFolder(dir.path().string(), foundation::kBatchTemporaryKind);
        std::ofstream(folder->file("0.jpg")) << "half a photo";
        writeToParent(out, folder->path());
        ::_exit(0); // as a kill would: nothing removes it
    });
    const std::string left = run.output;
    ASSERT_TRUE(fs::is_directory(left)) << left;
    EXPECT_EQ(foundation::TemporaryFolder::sweepStale(dir.path().string(), "batch"), 0u); // too young
    makeOld(left, 30);
    EXPECT_EQ(foundation::TemporaryFolder::sweepStale(dir.path().string(), "batch"), 1u);
    EXPECT_TRUE(namesInFolder(dir.path()).empty());
}
