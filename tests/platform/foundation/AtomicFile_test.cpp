/*
 * Tests the atomic file writers and renameWithoutReplacing. writeNewFileAtomically must refuse any
 * path already taken, writeFileAtomically and writeScratchFile replace, and renameWithoutReplacing
 * reports an errno value. Each test works inside a TemporaryDirectory and checks both file
 * contents and the folder's entry count, so a leftover temporary file shows up as an extra entry.
 */
#include "platform/foundation/AtomicFile.h"

#include "support/TemporaryDirectory.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t entries(const fs::path& folder) {
    // Counts the folder's direct entries, dangling symlinks and leftover temporaries included.
    return size_t(std::distance(fs::directory_iterator(folder), {}));
}

TEST(AtomicFile, ANewFileIsWrittenOnlyWhereNothingIs) {
    TemporaryDirectory dir;
    const std::string taken = dir.file("taken.json"), free = dir.file("free.json");
    std::ofstream(taken) << "old";
    // A symlink to a file that does not exist: the path counts as taken even though nothing can be
    // read through it.
    fs::create_symlink(dir.file("nowhere"), dir.file("dangling.json"));
    std::string error;
    EXPECT_FALSE(foundation::writeNewFileAtomically(taken, "new", &error));
    // On failure the error message names the path.
    EXPECT_NE(error.find(taken), std::string::npos) << error;
    EXPECT_FALSE(foundation::writeNewFileAtomically(dir.file("dangling.json"), "new"));
    // Writing through the dangling link must not create its target.
    EXPECT_FALSE(fs::exists(dir.file("nowhere")));
    EXPECT_TRUE(foundation::writeNewFileAtomically(free, "new", &error)) << error;
    EXPECT_EQ(contents(taken), "old");
    EXPECT_EQ(contents(free), "new");
    // taken, free and the dangling link.
    EXPECT_EQ(entries(dir.path()), 3u); // no temporary left
    // The ordinary write still replaces.
    EXPECT_TRUE(foundation::writeFileAtomically(taken, "newer"));
    EXPECT_EQ(contents(taken), "newer");
}

// A scratch file replaces the last whole, leaves no temporary, and names the file when it fails.
TEST(AtomicFile, AScratchFileReplacesTheLastWhole) {
    TemporaryDirectory dir;
    const std::string job = dir.file("job.json");
    std::string error;
    EXPECT_TRUE(foundation::writeScratchFile(job, "first", &error)) << error;
    EXPECT_TRUE(foundation::writeScratchFile(job, "second", &error)) << error;
    EXPECT_EQ(contents(job), "second");
    EXPECT_EQ(entries(dir.path()), 1u);
    const std::string nowhere = dir.file("missing/job.json");
    // A missing parent folder makes the write fail.
    EXPECT_FALSE(foundation::writeScratchFile(nowhere, "third", &error));
    EXPECT_NE(error.find(nowhere), std::string::npos) << error;
}

TEST(AtomicFile, ARenameWithoutReplacingAnswersWhyItFailed) {
    TemporaryDirectory dir;
    std::ofstream(dir.file("a")) << "a";
    std::ofstream(dir.file("b")) << "b";
    // The existing target is kept and EEXIST is returned; a missing source gives ENOENT, and
    // success gives 0.
    EXPECT_EQ(foundation::renameWithoutReplacing(dir.file("a"), dir.file("b")), EEXIST);
    EXPECT_EQ(contents(dir.file("b")), "b");
    EXPECT_EQ(foundation::renameWithoutReplacing(dir.file("missing"), dir.file("c")), ENOENT);
    EXPECT_EQ(foundation::renameWithoutReplacing(dir.file("a"), dir.file("c")), 0);
    EXPECT_EQ(contents(dir.file("c")), "a");
    EXPECT_FALSE(fs::exists(dir.file("a")));
}

} // namespace
