/*
 * Checks that InstallationCheck::missingPrograms names each helper program that is found neither
 * under the prefix's libexec/opalene nor in its bin folder. Each case builds a fresh prefix
 * holding only its listed programs and compares the names, in order, with those expected.
 */
#include "app/InstallationCheck.h"

#include "support/TemporaryDirectory.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Creates the parent folders, writes a one-line shell script and grants the owner read, write and
// execute, so the file exists as a runnable program.
void placeProgram(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

} // namespace

// An installation without the batch worker left Batch unable to read any photo, and the check
// said nothing of it.
TEST(InstallationCheck, NamesEachProgramTheEditorStartsAndDoesNotFind) {
    struct Case {
        const char* what;
        std::vector<const char*> programs; // under the prefix
        QStringList missing;
    };
    const Case cases[] = {
        {"none", {}, {"the image helper (opalene-image-helper)", "the batch worker (opalene-batch-worker)"}},
        {"the helper alone",
         {"libexec/opalene/opalene-image-helper"},
         {"the batch worker (opalene-batch-worker)"}},
        {"both installed",
         {"libexec/opalene/opalene-image-helper", "libexec/opalene/opalene-batch-worker"},
         {}},
        {"both beside, as built", {"bin/opalene-image-helper", "bin/opalene-batch-worker"}, {}},
        {"the worker in bin/, the helper nowhere",
         {"bin/opalene-batch-worker"},
         {"the image helper (opalene-image-helper)"}},
    };
    for (const Case& c : cases) {
        TemporaryDirectory dir;
        for (const char* program : c.programs)
            placeProgram(dir.path() / program);
        // The path given is bin/opalene under the prefix. Missing names are expected with the
        // helper first and the worker second.
        EXPECT_EQ(InstallationCheck::missingPrograms((dir.path() / "bin/opalene").string()), c.missing)
            << c.what;
    }
}
