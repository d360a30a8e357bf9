// The program's own folder for hand-over copies under a shared temporary folder: made private,
// and never a name someone else made first.
#include "editor/HandOverFiles.h"

#include "support/ScopedEnvironment.h"
#include "support/TemporaryDirectory.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct HandOverFolder : ::testing::Test {
    TemporaryDirectory dir;
    ScopedEnvironment environment{{"TMPDIR", dir.path().string()}};
    fs::path own = dir.path() / ("opalene-" + std::to_string(getuid()));
};

TEST_F(HandOverFolder, IsMadeForItsUserAlone) {
    EXPECT_EQ(HandOverFiles::folder(), own.string());
    EXPECT_EQ(fs::status(own).permissions(), fs::perms::owner_all);
    EXPECT_EQ(HandOverFiles::folder(), own.string()); // and found again
}

TEST_F(HandOverFolder, ANameTakenByALinkOrAnOpenFolderIsNotUsed) {
    const fs::path elsewhere = dir.path() / "elsewhere";
    fs::create_directory(elsewhere);
    std::ofstream(elsewhere / "keep.tiff") << "x";
    fs::last_write_time(elsewhere / "keep.tiff", fs::file_time_type::clock::now() - std::chrono::hours(48));
    struct Case {
        const char* name;
        void (*make)(const fs::path& own, const fs::path& elsewhere);
    };
    const Case cases[] = {
        {"link", [](const fs::path& o, const fs::path& e) { fs::create_directory_symlink(e, o); }},
        {"open folder",
         [](const fs::path& o, const fs::path&) {
             fs::create_directory(o);
             fs::permissions(o, fs::perms::all, fs::perm_options::replace);
         }},
        {"file", [](const fs::path& o, const fs::path&) { std::ofstream(o) << "x"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(own, elsewhere);
        EXPECT_EQ(HandOverFiles::folder(), dir.path().string());
        const HandOverFiles sweep; // a start sweeps nothing it does not own
        EXPECT_TRUE(fs::exists(elsewhere / "keep.tiff"));
        fs::remove(own);
    }
}

TEST_F(HandOverFolder, NotedFilesGoWithTheObjectAndOthersStay) {
    const fs::path folder = HandOverFiles::folder();
    const fs::path mine = folder / "mine.tiff", other = folder / "other.tiff";
    fs::create_directory(folder / "sub");
    {
        HandOverFiles files;
        for (const fs::path& p : {mine, other})
            std::ofstream(p) << "tiff";
        files.note(mine.string());
        files.note(mine.string());
    }
    EXPECT_FALSE(fs::exists(mine));
    EXPECT_TRUE(fs::exists(other));
    // A day later, the next start takes the leftover file but not the folder in it.
    const HandOverFiles nextStart(fs::file_time_type::clock::now() + std::chrono::hours(24) +
                                  std::chrono::minutes(1));
    EXPECT_FALSE(fs::exists(other));
    EXPECT_TRUE(fs::exists(folder / "sub"));
}

} // namespace

namespace {

// The export file is chosen once and kept: each row names the photo, the files already in the
// folder, and the name the export gets.
TEST_F(HandOverFolder, TheExportFileIsTheFirstFreeNameAndIsKeptUntilReplaced) {
    struct Case {
        const char* photo;
        std::vector<const char*> present;
        const char* chosen;
    };
    const std::vector<Case> cases = {
        {"/photos/beach.jpg", {}, "beach.tiff"},
        {"/photos/beach.jpg", {"beach.tiff"}, "beach 2.tiff"},
        {"/photos/beach.jpg", {"beach.tiff", "beach 2.tiff"}, "beach 3.tiff"},
        {"", {}, "Untitled.tiff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.photo) + " -> " + c.chosen);
        fs::remove_all(own);
        fs::create_directory(own);
        fs::permissions(own, fs::perms::owner_all);
        for (const char* name : c.present)
            std::ofstream(own / name) << "x";
        HandOverFiles files;
        const std::string chosen = files.exportFile(c.photo);
        EXPECT_EQ(chosen, (own / c.chosen).string());
        // Asked again it is the same file, even once that name is taken.
        std::ofstream(chosen) << "x";
        EXPECT_EQ(files.exportFile(c.photo), chosen);
        files.setExportFile("/photos/own.tiff");
        EXPECT_EQ(files.exportFile(c.photo), "/photos/own.tiff");
        files.setExportFile({});
        EXPECT_NE(files.exportFile(c.photo), chosen);
    }
}

} // namespace
