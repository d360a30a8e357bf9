/*
 * Tests foundation::Bundle resource lookup on folders built with touch. It covers finding a file
 * by name and type, trying the main bundle before its Textures.bundle, and trying jpg before png
 * for pictures across both bundles. It also covers locating the installed bundle from a program
 * path and a data-folder list. The main bundle is set through the OPALENE_RESOURCES environment
 * variable, which ScopedEnvironment holds for one test.
 */
#include "platform/foundation/Bundle.h"

#include "support/ScopedEnvironment.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using foundation::Bundle;

namespace {

// Creates the file's folders first, then writes one byte so the file exists.
void touch(const std::filesystem::path& p) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

} // namespace

TEST(Bundle, FindsNameWithTypeAsExtension) {
    TemporaryDirectory dir;
    touch(dir.path() / "paper.jpg");
    touch(dir.path() / "gradient.png");
    touch(dir.path() / "README");
    Bundle bundle(dir.path().string());
    struct Case {
        const char* name;
        const char* type;
        bool found;
    };
    // With an empty type the name is taken as the whole file name, so "paper" alone is not found
    // but "gradient.png" is; an empty name finds nothing.
    const Case cases[] = {
        {"paper", "jpg", true}, {"paper", "png", false}, {"gradient.png", "", true}, {"README", "", true},
        {"paper", "", false},   {"", "jpg", false},      {"missing", "jpg", false},
    };
    for (const Case& c : cases) {
        std::string path = bundle.pathForResourceOfType(c.name, c.type);
        EXPECT_EQ(!path.empty(), c.found) << c.name << "." << c.type;
        if (c.found) {
            EXPECT_TRUE(std::filesystem::exists(path));
        }
    }
}

TEST(Bundle, ClassLookupTriesMainThenShared) {
    TemporaryDirectory dir;
    const auto main = dir.path() / "share" / "opalene";
    touch(main / "both.png");
    touch(main / "Textures.bundle" / "both.png");
    touch(main / "Textures.bundle" / "sharedOnly.jpg");
    touch(main / "mainOnly.cifilter");
    ScopedEnvironment environment{{"OPALENE_RESOURCES", main.string()}};

    // With OPALENE_RESOURCES set, the main bundle is that folder itself.
    EXPECT_EQ(Bundle::mainBundle().bundlePath(), main.string());
    // A file present in both bundles comes from the main one.
    EXPECT_EQ(Bundle::pathForResource("both", "png"), (main / "both.png").string());
    EXPECT_EQ(Bundle::pathForResource("sharedOnly", "jpg"),
              (main / "Textures.bundle" / "sharedOnly.jpg").string());
    EXPECT_EQ(Bundle::pathForResource("mainOnly", "cifilter"), (main / "mainOnly.cifilter").string());
    EXPECT_EQ(Bundle::pathForResource("nowhere", "png"), "");
}

TEST(Bundle, PictureLookupTriesJpegThenPngInBothBundles) {
    TemporaryDirectory dir;
    const auto main = dir.path() / "share" / "opalene";
    const auto shared = main / "Textures.bundle";
    touch(main / "both.jpg");
    touch(main / "both.png");
    touch(main / "pngOnly.png");
    touch(shared / "sharedPng.png");
    touch(shared / "mixed.jpg");
    touch(main / "mixed.png");
    touch(main / "other.gif");
    ScopedEnvironment environment{{"OPALENE_RESOURCES", main.string()}};

    struct Case {
        const char* name;
        std::filesystem::path expected; // empty: not found
    };
    // mixed shows that a jpg in the shared bundle wins over a png in the main one: jpg is tried in
    // both bundles before png is tried in either. A gif is never matched.
    const Case cases[] = {
        {"both", main / "both.jpg"},
        {"pngOnly", main / "pngOnly.png"},
        {"sharedPng", shared / "sharedPng.png"},
        {"mixed", shared / "mixed.jpg"},
        {"other", {}},
        {"nowhere", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bundle::pathForImageResource(c.name), c.expected.string()) << c.name;
}

// An installed program finds its bundle beside its bin/ folder (or, in libexec/opalene, beside
// its prefix's), else in the desktop's data folders, whatever the current folder is.
TEST(Bundle, InstalledBundleBesideTheProgramThenInTheDataFolders) {
    TemporaryDirectory dir;
    const auto root = dir.path();
    std::filesystem::create_directories(root / "prefix/bin");
    std::filesystem::create_directories(root / "prefix/libexec/opalene");
    std::filesystem::create_directories(root / "prefix/share/opalene");
    // lone has a bin folder but no share/opalene, unlike prefix.
    std::filesystem::create_directories(root / "lone/bin");
    std::filesystem::create_directories(root / "data2/opalene");
    const std::string beside = (root / "prefix/share/opalene").string();
    const std::string lone = (root / "lone/bin/opalene").string();
    // A colon-separated list; neither data1, which has no opalene folder, nor the relative entry
    // yields the bundle, so data2 is expected.
    const std::string dataDirs = (root / "data1").string() + ":relative:" + (root / "data2").string();
    // data1 holds no opalene folder, so the lone program falls back to its own prefix's
    // share/opalene even though that folder does not exist.
    const std::string emptyDataDirs = (root / "data1").string();
    struct Case {
        std::string program;
        const char* dataDirs;
        std::string expected;
    };
    const Case cases[] = {
        {(root / "prefix/bin/opalene").string(), dataDirs.c_str(), beside},
        // The batch worker, installed where the programs start it.
        {(root / "prefix/libexec/opalene/opalene-batch-worker").string(), dataDirs.c_str(), beside},
        {lone, dataDirs.c_str(), (root / "data2/opalene").string()},
        {lone, emptyDataDirs.c_str(), (root / "lone/share/opalene").string()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bundle::installedBundlePath(c.program, c.dataDirs), c.expected)
            << c.program << " " << c.dataDirs;
}
