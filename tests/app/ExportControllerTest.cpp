/*
 * Tests ExportController on pictures made in code. The tests cover where exports go, how free
 * names are chosen, JPEG copies carrying the given properties, and errors for a blocked folder, an
 * empty picture and a write cut short. They also hand the copy to an application found through a
 * desktop entry, and check that a windowed program keeps its event loop turning while the copy is
 * written.
 */
#include "app/ExportController.h"
#include "ExportFixture.h"

#include "editor/BackgroundSave.h"
#include "editor/WaitDialog.h"

#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/SyntheticEvents.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/resource.h>
#include <thread>

namespace fs = std::filesystem;
using foundation::Dictionary;
using foundation::Value;

namespace {

// Quality 0.9 plus a TIFF dictionary. The tests read the Make entry back to show that the
// properties reach the written file.
const Dictionary kProperties{{imageio::kLossyCompressionQuality, Value(0.9)},
                             {"{TIFF}", Value(Dictionary{{"Make", Value("Opalene Optics")}})}};

} // namespace

TEST(ExportController, ExportFolderIsTheTemporaryFolder) {
    // With no folder given, the export folder falls back to the system's temporary directory.
    ExportController controller(nullptr, {});
    EXPECT_EQ(controller.exportDefaultPath(), fs::temp_directory_path().string());
}

TEST(ExportController, NamesAreTheFirstFreeInSequence) {
    TemporaryDirectory folder;
    ExportController controller(exportfixture::picture(8, 6, 8), {}, folder.path().string());
    // Only a name is chosen, and nothing is created, so the test makes each file itself to take
    // the next number.
    EXPECT_EQ(controller.uniqueExportedImagePath(), folder.file("PictavoExportedImage.jpg"));
    std::ofstream(folder.file("PictavoExportedImage.jpg")) << "x";
    EXPECT_EQ(controller.uniqueExportedImagePath(), folder.file("PictavoExportedImage 2.jpg"));
    std::ofstream(folder.file("PictavoExportedImage 2.jpg")) << "x";
    // A folder with that name counts as taken too, so " 3" is skipped and " 4" comes next.
    fs::create_directory(folder.file("PictavoExportedImage 3.jpg")); // a folder takes the name too
    EXPECT_EQ(controller.uniqueExportedImagePath(), folder.file("PictavoExportedImage 4.jpg"));
}

TEST(ExportController, TwoExportsInARowMakeTwoJpegsWithTheProperties) {
    TemporaryDirectory folder;
    // The missing nested folders are created on the first export.
    const fs::path exports = folder.path() / "nested/exports"; // made when missing
    ExportController controller(exportfixture::picture(40, 30, 8), kProperties, exports.string());
    ExportError error;
    const auto first = controller.preparedImagePathToExport(&error);
    // The first call wrote its file, so the second one is given the " 2" name.
    const auto second = controller.preparedImagePathToExport(&error);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(*first, (exports / "PictavoExportedImage.jpg").string());
    EXPECT_EQ(*second, (exports / "PictavoExportedImage 2.jpg").string());
    for (const std::string& path : {*first, *second}) {
        auto source = imageio::ImageSource::createWithPath(path);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->type(), "public.jpeg");
        EXPECT_EQ(source->copyProperties().at("PixelWidth").getInt64(), 40);
        EXPECT_EQ(*source->copyProperties().at("{TIFF}").find("Make")->getString(), "Opalene Optics");
    }
    // Exactly two entries are present, so no scratch file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(exports), fs::directory_iterator()),
              2); // nothing left over
}

TEST(ExportController, FailuresAnswerNothingWithTheirError) {
    TemporaryDirectory folder;
    std::ofstream(folder.file("file")) << "x";

    // The folder path passes through a regular file, so it cannot be created and the call fails
    // with a POSIX error.
    ExportController blocked(exportfixture::picture(8, 6, 8), {}, folder.file("file/exports"));
    ExportError error;
    EXPECT_FALSE(blocked.preparedImagePathToExport(&error));
    EXPECT_EQ(error.domain, "NSPOSIXErrorDomain");
    EXPECT_NE(error.code, 0);
    EXPECT_FALSE(error.localizedDescription.empty());

    ExportController empty(nullptr, {}, folder.path().string());
    // A null picture fails before touching the error, so the values set here must survive.
    ExportError untouched{"unchanged", 7, "unchanged"};
    EXPECT_FALSE(empty.preparedImagePathToExport(&untouched));
    EXPECT_EQ(untouched.domain, "unchanged");
    EXPECT_EQ(untouched.code, 7);

    // A disk that fills up mid-write: an I/O error and no partial file.
    ExportController large(exportfixture::picture(400, 300, 8), {}, folder.path().string());
    std::optional<std::string> written;
    {
        // Caps how large a file may grow while this object is in scope, which stops the 400 by 300
        // encode partway through. The block ends the cap before the checks that follow.
        ScopedFileSizeLimit limit(2048);
        ASSERT_TRUE(limit.active());
        written = large.preparedImagePathToExport(&error);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error.domain, "NSOSStatusErrorDomain");
    EXPECT_EQ(error.code, ExportController::kIOError);
    // The partial JPEG is gone, and the folder holds only "file".
    EXPECT_FALSE(fs::exists(folder.file("PictavoExportedImage.jpg")));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()),
              1); // "file" alone
}

TEST(ExportController, ExportsToApplicationsAnswerTheOpeningsResult) {
    TemporaryDirectory folder;
    const fs::path opened = folder.path() / "opened.txt";
    const fs::path program = folder.path() / "record";
    // The script writes its first argument to a scratch file and then renames it, so the polling
    // below never reads half a path.
    std::ofstream(program) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << ".tmp' && mv '"
                           << opened.string() << ".tmp' '" << opened.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    fs::create_directories(folder.path() / "data/applications");
    // The desktop entry's %f passes the exported file's path to the script.
    std::ofstream(folder.path() / "data/applications/com.apple.Aperture.desktop")
        << "[Desktop Entry]\nExec=" << program.string() << " %f\n";
    // Applications found only in the test's folder.
    const ScopedEnvironment applications{{"XDG_DATA_HOME", (folder.path() / "data").string()},
                                         {"XDG_DATA_DIRS", (folder.path() / "data" / "none").string()}};

    ExportController controller(exportfixture::picture(8, 6, 8), {}, (folder.path() / "exports").string());
    std::string description = "unchanged";
    // Success returns true and leaves the description as it was.
    ASSERT_TRUE(controller.exportToAperture(&description));
    // The application is started without waiting for it, so the test polls for up to 500 × 10 ms =
    // 5 s.
    for (int i = 0; i < 500 && !fs::exists(opened); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(opened);
    std::string received((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(received, (folder.path() / "exports/PictavoExportedImage.jpg").string());
    EXPECT_EQ(description, "unchanged");

    // No such application: the file is made, the hand-over fails and says so, for either one.
    EXPECT_FALSE(controller.exportToIPhoto(&description));
    EXPECT_TRUE(fs::exists(folder.path() / "exports/PictavoExportedImage 2.jpg"));
    // With the entry removed, this export fails as well, yet " 3" is still written.
    fs::remove(folder.path() / "data/applications/com.apple.Aperture.desktop");
    EXPECT_FALSE(controller.exportToAperture(&description));
    EXPECT_TRUE(fs::exists(folder.path() / "exports/PictavoExportedImage 3.jpg"));

    // The export folder would sit under "opened.txt", which is a regular file, so the write fails
    // and the description is filled in.
    ExportController blocked(exportfixture::picture(8, 6, 8), {}, (opened / "exports").string());
    description.clear();
    EXPECT_FALSE(blocked.exportToAperture(&description));
    EXPECT_FALSE(description.empty());
}

// In a program with windows the copy is written on a worker while the window waits as for a save:
// the event loop turns meanwhile (a task queued before the call runs during it), under a busy
// cursor and, after a moment, the wait naming the file over the waiting view. The window never
// freezes for the encode.
TEST(ExportController, TheWindowWaitsForTheCopyWithoutFreezing) {
    QApplication& app = uiApplication();
    (void)app;
    TemporaryDirectory folder;
    QWidget view;
    view.resize(500, 400);
    view.show();
    ExportController controller(exportfixture::picture(40, 30, 8), kProperties, folder.path().string());
    controller.setWaitingView(&view);
    bool turned = false, busy = false;
    QString message;
    // The task is queued before the export call, so it runs only if the loop turns during that
    // call. It records the current save and the cursor, then pushes the dialog timer to its end to
    // read the wait message.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            BackgroundSave* save = BackgroundSave::current();
            turned = save != nullptr;
            busy =
                QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            if (save && synthetic::timeOut(save->dialogTimer()) && save->dialog())
                message = save->dialog()->messageField()->text();
        },
        Qt::QueuedConnection);
    ExportError error;
    const std::optional<std::string> path = controller.preparedImagePathToExport(&error);
    ASSERT_TRUE(path);
    EXPECT_TRUE(turned) << "the window's loop stood still during the export";
    EXPECT_TRUE(busy);
    // The file's name appears between curly quotes, followed by an ellipsis.
    EXPECT_EQ(message, QString("Saving \u201CPictavoExportedImage.jpg\u201D\u2026"));
    // Once the call returns, no save is current and the wait cursor has been removed.
    EXPECT_EQ(BackgroundSave::current(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    auto source = imageio::ImageSource::createWithPath(*path);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->copyProperties().at("PixelWidth").getInt64(), 40);
}
