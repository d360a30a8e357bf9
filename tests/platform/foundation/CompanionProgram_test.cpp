/*
 * Tests how foundation finds helper programs. installationPrefix derives the prefix from a program
 * path, companionProgramPlaces lists the places to look, and findCompanionProgram returns the
 * first place that holds an executable file. Each lookup case builds its files in a fresh
 * TemporaryDirectory, so cases never see each other's files.
 */
#include "platform/foundation/CompanionProgram.h"

#include "support/TemporaryDirectory.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// A file at `path` (its folders made), executable or not.
void placeFile(const fs::path& path, bool executable) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n";
    // owner_all includes the execute bit; the other branch gives only read and write.
    fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
}

} // namespace

TEST(CompanionProgram, TheInstallationPrefixOfBinAndOfLibexecOpalene) {
    struct Case {
        const char* program;
        const char* prefix;
    };
    // The prefix is the folder above the program's folder, except that libexec/opalene counts as
    // one folder, so a program there gets /usr rather than /usr/libexec.
    const Case cases[] = {
        {"/usr/bin/opalene", "/usr"},
        {"/usr/libexec/opalene/opalene-batch-worker", "/usr"},
        {"/home/u/build/bin/test_batch", "/home/u/build"},
        {"/opt/x/libexec/other/tool", "/opt/x/libexec"},
        {"/opt/x/opalene/tool", "/opt/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(foundation::installationPrefix(c.program), c.prefix) << c.program;
}

// Beside the program first (the build tree), then in the prefix's libexec/opalene (an
// installation); only an executable file counts.
TEST(CompanionProgram, FoundBesideTheProgramThenInLibexecOpalene) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, bool>> files; // under the prefix, executable or not
        const char* found;                               // under the prefix; "" for none
    };
    // A folder named helper does not count, and libexec without the opalene folder is not
    // searched.
    const Case cases[] = {
        {"nowhere", {}, ""},
        {"beside", {{"bin/helper", true}}, "bin/helper"},
        {"installed", {{"libexec/opalene/helper", true}}, "libexec/opalene/helper"},
        {"both: beside wins", {{"bin/helper", true}, {"libexec/opalene/helper", true}}, "bin/helper"},
        {"beside but not executable",
         {{"bin/helper", false}, {"libexec/opalene/helper", true}},
         "libexec/opalene/helper"},
        {"not executable anywhere", {{"bin/helper", false}, {"libexec/opalene/helper", false}}, ""},
        {"a folder of that name", {{"bin/helper/x", true}}, ""},
        {"in libexec without our folder", {{"libexec/helper", true}}, ""},
    };
    for (const Case& c : cases) {
        TemporaryDirectory dir;
        for (auto [file, executable] : c.files)
            placeFile(dir.path() / file, executable);
        // The program is always bin/opalene under the prefix, so "beside" means bin/.
        const std::string program = (dir.path() / "bin/opalene").string();
        // An empty found string means the lookup must return empty.
        const std::string expected = *c.found ? (dir.path() / c.found).string() : std::string();
        EXPECT_EQ(foundation::findCompanionProgram(program, "helper"), expected) << c.what;
    }
}

TEST(CompanionProgram, AProgramInLibexecOpaleneLooksBesideItselfOnce) {
    const std::vector<std::string> places =
        foundation::companionProgramPlaces("/usr/libexec/opalene/opalene-batch-worker", "helper");
    // The program's own folder already is libexec/opalene, so that place is listed once, not
    // twice.
    EXPECT_EQ(places, std::vector<std::string>{"/usr/libexec/opalene/helper"});
    EXPECT_EQ(foundation::companionProgramPlaces("/usr/bin/opalene", "helper"),
              (std::vector<std::string>{"/usr/bin/helper", "/usr/libexec/opalene/helper"}));
    // An empty program path finds nothing.
    EXPECT_EQ(foundation::findCompanionProgram("", "helper"), "");
}
