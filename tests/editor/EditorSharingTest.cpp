/*
 * Tests how the editor hands its current picture to other programs: calling the share prepare
 * block writes the image as a TIFF into a per-user folder under TMPDIR and passes the list of
 * paths to a completion handler. The EditorSharing fixture builds a throwaway environment, an undo
 * manager and the editor, and records each handler call in `calls` and `received`.
 * ShareEnvironment points TMPDIR and the data, config and XDG folders into a temporary directory
 * and swaps the workspace launcher for a lambda, so launch requests stay inside the test. The
 * tests cover the file's name and contents, waiting for a chosen look to be applied, a cancelled
 * apply, a failed write, the File menu items and the share popover. A last test checks that the
 * hand-over folder loses this editor's copies when the editor is destroyed, and day-old leftovers
 * when an editor is built.
 */
#include "editor/RivorezIduvivViewController.h"

#include "controls/ImageAdditional.h"
#include "controls/KXButton.h"
#include "controls/KXShareViewController.h"
#include "engine/PostProcessesManager.h"
#include "platform/appkit/MainQueuePump.h"
#include "platform/appkit/Workspace.h"
#include "platform/foundation/UndoManager.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "platform/services/KXSLocalization.h"
#include "platform/services/KXSPluginModeManager.h"
#include "support/EditorWindow.h"
#include "support/EventLoop.h"
#include "support/ImagePixels.h"
#include "support/ScopedEnvironment.h"
#include "support/ShownAlert.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Paths = std::vector<std::string>;

// Members are built in declaration order, so the directory exists before any environment variable
// points into it.
struct ShareEnvironment {
    TemporaryDirectory dir;
    ScopedEnvironment environment;
    ShareEnvironment() {
        // Only these four folders are created; the "apps" and "none" paths given to the XDG
        // variables below are never created here.
        for (const char* folder : {"tmp", "data", "config", "photos"})
            fs::create_directories(dir.path() / folder);
        environment.set("TMPDIR", dir.file("tmp"));
        environment.set("OPALENE_DATA_DIR", dir.file("data"));
        environment.set("OPALENE_CONFIG_DIR", dir.file("config"));
        environment.set("XDG_DATA_HOME", dir.file("apps"));
        environment.set("XDG_DATA_DIRS", dir.file("none"));
        // Every launch request reports success without this lambda starting anything, so a share
        // that ends in a command sees it as started.
        appkit::Workspace::setLauncher([](const std::vector<std::string>&) { return true; });
    }
    // The launcher is cleared so a later test does not inherit this one's lambda.
    ~ShareEnvironment() { appkit::Workspace::setLauncher(nullptr); }
};

// Writes a solid 48 by 32 picture as JPEG at `path` and returns the same path, so the result can
// go straight into openImageURL. EXPECT is used instead of ASSERT because gtest's ASSERT macros
// only work in functions returning void.
std::string writeJpegPhoto(const std::string& path) {
    QImage image(48, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(210, 140, 60));
    auto destination = imageio::ImageDestination::createWithPath(path, "public.jpeg");
    EXPECT_TRUE(destination);
    destination->addImage(ImageAdditional::fromQImage(image), {});
    EXPECT_TRUE(destination->finalize());
    return path;
}

// Member order matters: the application exists before any widget, the redirected environment
// before the editor reads any folder, and the undo manager before the editor that is given its
// address.
struct EditorSharing : ::testing::Test {
    QApplication& app = uiApplication();
    ShareEnvironment env;
    appkit::MainQueuePump mainQueue;
    foundation::UndoManager undo;
    RivorezIduvivViewController editor{&undo};
    std::optional<Paths> received;
    int calls = 0;

    EditorSharing() {
        // The terminate hook becomes a no-op, so any call the editor makes to it during a test
        // does nothing.
        editor.hooks().terminate = [](int) {};
    }
    // Each call counts and keeps the last path list; `received` stays an empty optional until the
    // first call, so the tests check `calls` before dereferencing it.
    KXShareManager::CompletionHandler handler() {
        return [this](const Paths& paths) {
            ++calls;
            received = paths;
        };
    }
    // Hand-over copies go in the program's own folder under the temporary one.
    std::string tmp(const std::string& name) const {
        // For example, uid 1000 and "a.tiff" give <dir>/tmp/opalene-1000/a.tiff, the same folder
        // the last test builds by hand.
        return (env.dir.path() / "tmp" / ("opalene-" + std::to_string(getuid())) / name).string();
    }
    void open(const char* name) {
        // The photo is written under "photos" so it sits outside the hand-over folder the tests
        // inspect.
        editor.openImageURL(writeJpegPhoto((env.dir.path() / "photos" / name).string()));
        waitForOpen(editor);
        // An ASSERT failure in a void helper returns only from the helper, so the calling test
        // keeps running after it.
        ASSERT_NE(editor.image(), nullptr);
    }
    // A menu bar with a File menu tagged 5 holding seven items.
    QMenu* fileMenu() {
        // setMenuBar gives the new bar to the window, and a second call replaces the first bar, so
        // each call starts from a fresh File menu with no sharing items.
        auto* bar = new QMenuBar;
        editor.window()->setMenuBar(bar);
        QMenu* file = bar->addMenu("File");
        // Menus and items carry their tags as the menu bar sets them.
        file->menuAction()->setData(QVariant::fromValue<qint64>(5));
        bar->addMenu("Edit")->menuAction()->setData(QVariant::fromValue<qint64>(6));
        for (int i = 0; i < 7; ++i)
            file->addAction(QString("Item %1").arg(i));
        return file;
    }
    // An action without data reads as 0, so the seven plain items count as tag 0 and only inserted
    // items show other numbers.
    static std::vector<int> tags(QMenu* menu) {
        std::vector<int> list;
        for (QAction* item : menu->actions())
            list.push_back(int(item->data().toLongLong()));
        return list;
    }
};

TEST_F(EditorSharing, TheTemporaryFileIsNamedAfterThePhotoAndHoldsTheImage) {
    open("beach.jpg");
    // With no look chosen the file is written before sharePrepareBlock's callable returns, so the
    // handler has already run once.
    editor.sharePrepareBlock()(handler());
    ASSERT_EQ(calls, 1);
    // The name is the photo's stem with "_edit.tiff" appended: "beach.jpg" becomes
    // "beach_edit.tiff".
    ASSERT_EQ(*received, Paths{tmp("beach_edit.tiff")});
    auto written = imageio::ImageSource::createWithPath(tmp("beach_edit.tiff"));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->type(), "public.tiff");
    // Decoded pixels are compared, so the file must hold the editor's current image and not merely
    // any readable TIFF.
    EXPECT_EQ(pixelsOf(written->createImage()).rgba, pixelsOf(editor.image()).rgba);

    // A picture without a file takes the name it was given.
    QImage pasted(20, 10, QImage::Format_ARGB32_Premultiplied);
    pasted.fill(Qt::blue);
    // An image opened from memory has no file stem, so the title passed here ("Untitled") supplies
    // the name.
    editor.openNewImage(ImageAdditional::fromQImage(pasted), "Untitled");
    editor.sharePrepareBlock()(handler());
    EXPECT_EQ(*received, Paths{tmp("Untitled_edit.tiff")});
}

TEST_F(EditorSharing, AChosenLookIsAppliedFirstAndItsResultShared) {
    open("beach.jpg");
    const graphics::ImagePtr opened = editor.image();
    PostProcess* look = PostProcessesManager::sharedPostProcessesManager().postProcessWithName("Cool Blue");
    ASSERT_NE(look, nullptr);
    editor.selectPostProcess(look);
    editor.sharePrepareBlock()(handler());
    // With a look selected the handler is held back until the look has been applied to the image.
    EXPECT_EQ(calls, 0); // waits for the apply
    // The apply is given up to 20 seconds of event-loop time.
    ASSERT_TRUE(runEventLoopUntil([&] { return calls == 1; }, 20.0));
    // The editor's image must be replaced by the applied result before it is written and shared.
    ASSERT_NE(editor.image(), opened);
    auto written = imageio::ImageSource::createWithPath((*received)[0]);
    ASSERT_TRUE(written);
    EXPECT_EQ(pixelsOf(written->createImage()).rgba, pixelsOf(editor.image()).rgba);
    // Once the handler has been delivered, nothing is left waiting.
    EXPECT_FALSE(editor.sharing().completionWaiting());
}

TEST_F(EditorSharing, ACancelledApplySharesNothing) {
    open("beach.jpg");
    editor.selectPostProcess(
        PostProcessesManager::sharedPostProcessesManager().postProcessWithName("Cool Blue"));
    editor.sharePrepareBlock()(handler());
    // Cancelling the generation in the shared manager abandons the apply the share was waiting on.
    PostProcessesManager::sharedPostProcessesManager().cancelGeneratingImage();
    // A full second of event processing gives any late completion time to show up as a call.
    runEventLoopFor(1.0);
    EXPECT_EQ(calls, 0);
    // The next share without an apply does not reach the abandoned handler.
    editor.setTool(RivorezIduvivViewController::kBrowser);
    int later = 0;
    editor.sharePrepareBlock()([&](const Paths&) { ++later; });
    EXPECT_EQ(later, 1);
    EXPECT_EQ(calls, 0);
}

TEST_F(EditorSharing, AFailedWriteIsSaidAndHandsNothingOn) {
    open("beach.jpg");
    // TMPDIR is changed after the fixture has built its folders, so the hand-over folder must be
    // made where nothing can be created.
    env.environment.set("TMPDIR", "/proc"); // a folder nobody can write in
    editor.sharePrepareBlock()(handler());
    // A failed write still calls the handler exactly once, but with an empty list.
    ASSERT_EQ(calls, 1);
    EXPECT_TRUE(received->empty());
    QMessageBox* alert = shownAlert(editor.window());
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->text().startsWith("beach_edit.tiff could not be saved as TIFF: "))
        << alert->text().toStdString();
    EXPECT_TRUE(alert->text().endsWith(". Your edit is still open.")) << alert->text().toStdString();
    // Answering with button 1 dismisses the alert, so no modal box is left over for later tests.
    answer(alert, 1);
}

TEST_F(EditorSharing, TheFileMenuGetsItsItemsOnce) {
    QMenu* file = fileMenu();
    editor.createSharingMenu();
    editor.createSharingMenu();
    // Two builds give nine items: the seven plain ones plus tags 10 and 9 inserted after the fifth
    // item, which shows the second call added nothing.
    EXPECT_EQ(tags(file), (std::vector<int>{0, 0, 0, 0, 0, 10, 9, 0, 0}));
    EXPECT_EQ(editor.fileMenu(), file);

    // In plug-in mode only the export item goes in.
    services::KXSPluginModeManager::sharedManager().setPluginMode(true);
    QMenu* second = fileMenu();
    editor.createSharingMenu();
    services::KXSPluginModeManager::sharedManager().setPluginMode(false);
    // In plug-in mode only the item tagged 10 is inserted, which makes eight items in all.
    EXPECT_EQ(tags(second), (std::vector<int>{0, 0, 0, 0, 0, 10, 0, 0}));
}

TEST_F(EditorSharing, ThePopoverOpensUnderTheShareButtonAndReleasesIt) {
    open("beach.jpg");
    editor.window()->show();
    editor.createSharingMenu();
    KXShareViewController* share = editor.shareViewController();
    // A second call returns the same controller, so it is built once and kept.
    EXPECT_EQ(share, editor.shareViewController());
    EXPECT_EQ(share->popoverPosition(), KXShareViewController::kBelowLeft);
    // Button state 1 is the pushed look; closing the popover must return it to 0.
    editor.shareButton()->setState(1);
    share->showFromView(editor.shareButton());
    ASSERT_NE(share->popover(), nullptr);
    const QStringList rows = share->kxPopoverViewTableViewCellsArray();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.front(), "E-mail");
    EXPECT_EQ(rows.back(), "Export to Image...");
    share->close();
    EXPECT_EQ(editor.shareButton()->state(), 0);
}

TEST_F(EditorSharing, ThePopoverSharesBeforeTheMenusAreBuilt) {
    open("beach.jpg");
    std::vector<std::vector<std::string>> started;
    // This launcher records every command, so the share's launch request can be checked word for
    // word.
    appkit::Workspace::setLauncher([&](const std::vector<std::string>& command) {
        started.push_back(command);
        return true;
    });
    // createSharingMenu is never called in this test, so the popover has to work before the menus
    // exist.
    KXShareViewController* share = editor.shareViewController();
    share->showFromView(editor.shareButton());
    ASSERT_NE(share->popover(), nullptr);
    // Row 0 is the "E-mail" row, as the previous test checks.
    share->didSelectCellAtIndex(share->popover(), 0); // E-mail
    ASSERT_EQ(started.size(), 1u);
    // The mail share writes the TIFF first and then asks for xdg-email with that file attached.
    EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-email", "--attach", tmp("beach_edit.tiff")}));
}

} // namespace

// Copies for other programs leave with the editor that wrote them (the program's quit); a
// copy an earlier run left behind goes at a start once it is a day old.
TEST(EditorHandOver, CopiesGoWithTheEditorAndStaleOnesAtTheNextStart) {
    QApplication& app = uiApplication();
    (void)app;
    ShareEnvironment env;
    appkit::MainQueuePump mainQueue;
    // The same per-user folder the fixture's tmp() builds.
    const fs::path folder = env.dir.path() / "tmp" / ("opalene-" + std::to_string(getuid()));
    fs::create_directories(folder);
    // Replacing the permissions with owner_all leaves the folder at mode 0700.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    const fs::path stale = folder / "crashed.tiff", recent = folder / "still read.tiff";
    for (const fs::path& p : {stale, recent})
        std::ofstream(p) << "tiff";
    // 25 and 23 hours sit on either side of the one-day age at which leftovers are removed.
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(25));
    fs::last_write_time(recent, fs::file_time_type::clock::now() - std::chrono::hours(23));
    std::string handed;
    {
        foundation::UndoManager undo;
        RivorezIduvivViewController editor{&undo};
        editor.hooks().terminate = [](int) {};
        // The stale copy is already gone right after the editor is constructed, so the cleanup
        // runs when an editor is built.
        EXPECT_FALSE(fs::exists(stale));
        EXPECT_TRUE(fs::exists(recent));
        editor.openImageURL(writeJpegPhoto((env.dir.path() / "photos" / "beach.jpg").string()));
        waitForOpen(editor);
        // An empty list is stored as "", which cannot match the expected path below.
        editor.sharePrepareBlock()([&](const Paths& paths) { handed = paths.empty() ? "" : paths[0]; });
        ASSERT_EQ(handed, (folder / "beach_edit.tiff").string());
        EXPECT_TRUE(fs::exists(handed));
    }
    // With the editor destroyed, the copy it handed over is removed.
    EXPECT_FALSE(fs::exists(handed));
    EXPECT_TRUE(fs::exists(recent)); // not this editor's to remove
    // Only the hand-over copy goes; the photo it was made from stays.
    EXPECT_TRUE(fs::exists(env.dir.path() / "photos" / "beach.jpg"));
}
