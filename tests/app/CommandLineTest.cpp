/*
 * Checks that CommandLine::parse turns argument lists into an action, absolute file paths, an exit
 * status and output and error text. A table of cases runs each list after a fixed program path,
 * with a fixed working folder. Two further tests cover the hidden installation flag and the
 * message given for two photos.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

// One row is one parse. Empty output or errors text means that stream must stay empty, not that it
// goes unchecked.
struct Case {
    const char* name;
    QStringList arguments; // after the program's name
    CommandLine::Action action;
    QStringList files;
    int exitStatus;
    const char* output; // a part the output must hold; "" for none at all
    const char* errors; // a part standard error must hold; "" for nothing said
};

} // namespace

TEST(CommandLine, EveryKindOfArgument) {
    // Relative names resolve against this folder. For example, "trip/../photo.jpg" is collapsed to
    // "/home/user/Pictures/photo.jpg".
    const QString cwd = "/home/user/Pictures";
    using A = CommandLine::Action;
    // After "--", "-dark.jpg" is read as a file. Two photos keep both paths but add a note to
    // errors. Rejected input exits with status 2 and keeps no files.
    const Case cases[] = {
        {"nothing", {}, A::Run, {}, 0, "", ""},
        {"help", {"--help"}, A::ShowHelp, {}, 0, "opalene [options] [photo]", ""},
        {"short help", {"-h"}, A::ShowHelp, {}, 0, "--version", ""},
        {"help wins over a photo", {"a.jpg", "--help"}, A::ShowHelp, {}, 0, "Usage:", ""},
        {"version", {"--version"}, A::ShowVersion, {}, 0, "Opalene ", ""},
        {"absolute path", {"/tmp/photo.jpg"}, A::Run, {"/tmp/photo.jpg"}, 0, "", ""},
        {"relative path", {"trip/../photo.jpg"}, A::Run, {"/home/user/Pictures/photo.jpg"}, 0, "", ""},
        {"file address", {"file:///tmp/my%20photo.jpg"}, A::Run, {"/tmp/my photo.jpg"}, 0, "", ""},
        {"a name that looks like an option",
         {"--", "-dark.jpg"},
         A::Run,
         {"/home/user/Pictures/-dark.jpg"},
         0,
         "",
         ""},
        {"two photos",
         {"a.jpg", "/tmp/b.jpg"},
         A::Run,
         {"/home/user/Pictures/a.jpg", "/tmp/b.jpg"},
         0,
         "",
         "only one photo is edited at a time"},
        {"unknown option", {"--frobnicate", "a.jpg"}, A::Fail, {}, 2, "", "Unknown option 'frobnicate'"},
        {"remote address", {"https://example.org/a.jpg"}, A::Fail, {}, 2, "", "only local files"},
    };
    for (const Case& c : cases) {
        // Names the failing row in each expectation's message.
        SCOPED_TRACE(c.name);
        const CommandLine line = CommandLine::parse(QStringList{"/usr/bin/opalene"} + c.arguments, cwd);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.files, c.files);
        EXPECT_EQ(line.exitStatus, c.exitStatus);
        // Tests the first character, so the check runs only for a non-empty part.
        if (*c.output)
            EXPECT_TRUE(line.output.contains(c.output)) << line.output.toStdString();
        else
            EXPECT_TRUE(line.output.isEmpty()) << line.output.toStdString();
        if (*c.errors)
            EXPECT_TRUE(line.errors.contains(c.errors)) << line.errors.toStdString();
        else
            EXPECT_TRUE(line.errors.isEmpty()) << line.errors.toStdString();
        // No row passes the installation option, so the flag must stay off.
        EXPECT_FALSE(line.checkInstallation);
    }
}

TEST(CommandLine, InstallationCheckIsHiddenFromTheHelp) {
    // The flag is set even when a photo follows it.
    EXPECT_TRUE(CommandLine::parse({"opalene", "--check-installation", "p.jpg"}, "/").checkInstallation);
    EXPECT_FALSE(CommandLine::parse({"opalene", "--help"}, "/").output.contains("check-installation"));
}

TEST(CommandLine, TwoPhotosNameTheOneOpenedAndTheOneNot) {
    // Both relative names resolve under "/p", and the errors name the first as opened and the
    // second as not.
    const CommandLine line = CommandLine::parse({"opalene", "first.jpg", "second.jpg"}, "/p");
    EXPECT_TRUE(line.errors.contains("opening /p/first.jpg; not opening /p/second.jpg"))
        << line.errors.toStdString();
}
