/*
 * Tests drive a RivorezIduvivViewController through opening, saving, reverting and closing image
 * files. The EditorFiles fixture builds the Qt application, a main-queue pump, a temporary folder,
 * an undo manager and an editor using that manager. It swaps the editor's terminate hook for one
 * that records each status in endings, so a close ends no process. Photos are written into the
 * temporary folder by redPhoto; each open is followed by waitForOpen and each alert by answer,
 * whose number the tests mark as Save, Don't Save or Cancel. Recent documents are cleared per
 * fixture.
 */
#include "editor/RivorezIduvivViewController.h"

#include "controls/ImageAdditional.h"
#include "editor/RecentDocuments.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessesManager.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/MainQueuePump.h"
#include "platform/foundation/UndoManager.h"
#include "platform/imageio/ImageSource.h"
#include "platform/services/KXSLocalization.h"
#include "support/EditorWindow.h"
#include "support/EventLoop.h"
#include "support/LocalizedText.h"
#include "support/PhotoFile.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/ShownAlert.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QUrl>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A photo in one shade of red, with a camera maker.
std::string redPhoto(const std::string& path, int width, int height, unsigned char red) {
    // Every pixel is (red, 0, 0) whatever its position; what writePhoto returns is what the tests
    // then open as the photo's path.
    return writePhoto(path, width, height,
                      [red](int, int) {
                          return std::array<unsigned char, 3>{red, 0, 0};
                      },
                      {{"Make", "Testmaker"}});
}

struct EditorFiles : ::testing::Test {
    // Members are built in declaration order, so the application exists before the editor below,
    // and the undo manager exists before the editor takes its address.
    QApplication& app = uiApplication();
    appkit::MainQueuePump mainQueue; // the editor's deferred steps run in Qt's loop
    TemporaryDirectory dir;
    foundation::UndoManager undo;
    RivorezIduvivViewController editor{&undo};
    std::vector<int> endings;

    EditorFiles() {
        // Records the status instead of ending the process; an empty endings means nothing asked
        // to quit.
        editor.hooks().terminate = [this](int status) { endings.push_back(status); };
        // The recent list outlives a fixture, so each test starts from an empty one.
        RecentDocuments::clearRecentDocuments();
    }
    std::string path(const char* name) const { return dir.path().string() + "/" + name; }
};

TEST_F(EditorFiles, OpeningAFileShowsItNamesTheWindowAndNotesItAsRecent) {
    const std::string photo = redPhoto(path("beach.jpg"), 60, 40, 200);
    editor.openWithSavingCurrentImageURL(photo);
    waitForOpen(editor);
    ASSERT_NE(editor.image(), nullptr);
    EXPECT_EQ(editor.image()->width(), 60);
    // Right after an open, the original and the working image are the same object.
    EXPECT_EQ(editor.originalImage(), editor.image());
    EXPECT_EQ(editor.imageUTType(), "public.jpeg");
    EXPECT_EQ(editor.representedFilename(), photo);
    EXPECT_TRUE(editor.window()->windowTitle().startsWith("beach.jpg"));
    EXPECT_EQ(RecentDocuments::recentDocumentURLs(), std::vector<std::string>{photo});
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(editor.needSaveDocument());
}

// The alert's informative text: the file's name in quotes, then why.
std::string fileAndReason(const char* name, const char* reason) {
    // The name is wrapped in the curly quotes U+201C and U+201D and left untranslated; only the
    // reason is localized, e.g. “junk.jpg”, a newline, then the junk reason.
    return "\u201C" + std::string(name) + "\u201D\n" + localizedText(reason);
}

TEST_F(EditorFiles, AFileThatDoesNotOpenChangesNothingAndSaysWhichAndWhy) {
    const std::string photo = redPhoto(path("first.png"), 30, 20, 10);
    // A photo opened first gives the image and filename that every failed open below must leave
    // unchanged.
    editor.openImageURL(photo);
    waitForOpen(editor);
    graphics::ImagePtr before = editor.image();
    // junk.jpg holds text, folder.jpg is a directory and gone.jpg is never made, giving three
    // different reasons under the same alert text.
    std::ofstream(path("junk.jpg")) << "no picture here";
    std::filesystem::create_directory(path("folder.jpg"));
    struct Case {
        const char* name;
        const char* reason;
    };
    std::vector<Case> cases = {{"junk.jpg", "The file is not an image, or it is damaged."},
                               {"gone.jpg", "The file does not exist."},
                               {"folder.jpg", "The path is not a file."}};
    if (geteuid() != 0) { // root reads files without read permission
        redPhoto(path("locked.png"), 8, 8, 1);
        // Mode 0 takes every permission away, so any reader other than root is refused.
        chmod(path("locked.png").c_str(), 0);
        cases.push_back({"locked.png", "The file cannot be read."});
    }
    for (const Case& c : cases) {
        editor.openWithSavingCurrentImageURL(path(c.name));
        waitForOpen(editor);
        QMessageBox* alert = shownAlert(editor.window());
        ASSERT_NE(alert, nullptr) << c.name;
        EXPECT_EQ(alert->text().toStdString(), localizedText("kStringCantOpenImageAlertText"));
        EXPECT_EQ(alert->informativeText().toStdString(), fileAndReason(c.name, c.reason));
        // Answer 1 dismisses the alert; the short loop lets the editor finish the failed open.
        answer(alert, 1);
        runEventLoopFor(0.02);
        EXPECT_EQ(editor.image(), before);
        EXPECT_EQ(editor.representedFilename(), photo);
    }
    // Only what opened is a recent file.
    EXPECT_EQ(RecentDocuments::recentDocumentURLs(), std::vector<std::string>{photo});
}

// Opened by a name relative to the folder the program started in, the photo is known by its full
// path: the recent files open it from anywhere later.
TEST_F(EditorFiles, ARelativePathIsKeptAbsolute) {
    const std::string photo = redPhoto(path("near.png"), 12, 10, 50);
    const std::filesystem::path started = std::filesystem::current_path();
    // The working folder moves to the temporary one so ./near.png resolves there, and it is
    // restored before any assertion, so a failure cannot leave later tests in it.
    std::filesystem::current_path(dir.path());
    editor.openWithSavingCurrentImageURL("./near.png");
    waitForOpen(editor);
    std::filesystem::current_path(started);
    ASSERT_NE(editor.image(), nullptr);
    EXPECT_EQ(editor.representedFilename(), photo);
    EXPECT_EQ(RecentDocuments::recentDocumentURLs(), std::vector<std::string>{photo});
    // The destination the editor would save to is reported as existing.
    EXPECT_TRUE(editor.isCurrentSaveDestinationExist());
}

// The desktop's own recent list hears of the files that opened and saved, by absolute address,
// and of nothing that failed or was only a copy for another program.
TEST_F(EditorFiles, TheDesktopsRecentListGetsSuccessfulOpensAndSavesOnly) {
    // XDG_DATA_HOME points into the temporary folder, so the desktop's list is
    // data/recently-used.xbel there, and the variable is restored when the scope ends.
    const ScopedEnvironment environment{{"XDG_DATA_HOME", path("data")}};
    const auto listed = [&](const std::string& file) {
        QFile list(QString::fromStdString(path("data/recently-used.xbel")));
        return list.open(QIODevice::ReadOnly) &&
               list.readAll().contains("href=\"" +
                                       QUrl::fromLocalFile(QString::fromStdString(file)).toEncoded() + "\"");
    };
    const std::string photo = redPhoto(path("near.png"), 12, 10, 50);
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    editor.openWithSavingCurrentImageURL("./near.png");
    // Unlike the test above, the folder is restored before waitForOpen, so the relative name must
    // already be made absolute when the open is asked for.
    std::filesystem::current_path(started);
    waitForOpen(editor);
    ASSERT_NE(editor.image(), nullptr);
    EXPECT_TRUE(listed(photo));

    // A missing file and a save into a missing folder both fail, each with an alert answered 1.
    editor.openImageURL(path("absent.png"));
    waitForOpen(editor);
    answer(shownAlert(editor.window()), 1);
    EXPECT_FALSE(editor.saveImageAtPath(path("missing/out.png"), "public.png", {}, false));
    answer(shownAlert(editor.window()), 1);
    // The copy.tiff save passes true as its last argument and must stay off the list, while
    // out.png, saved with false, is listed.
    ASSERT_TRUE(editor.saveImageAtPath(path("copy.tiff"), "public.tiff", {}, true));
    ASSERT_TRUE(editor.saveImageAtPath(path("out.png"), "public.png", {}, false));
    for (const char* failed : {"absent.png", "missing/out.png", "copy.tiff"})
        EXPECT_FALSE(listed(path(failed))) << failed;
    EXPECT_TRUE(listed(path("out.png")));
    EXPECT_TRUE(listed(photo));
}

TEST_F(EditorFiles, ReopeningEditedWorkAsksFirst) {
    editor.openImageURL(redPhoto(path("a.png"), 30, 20, 10));
    waitForOpen(editor);
    graphics::ImagePtr first = editor.image();
    // Marked edited, so the next open asks about the unsaved work first.
    editor.setDocumentEdited(true);
    const std::string second = redPhoto(path("b.png"), 20, 30, 90);

    editor.openWithSavingCurrentImageURL(second);
    waitForOpen(editor);
    answer(shownAlert(editor.window()), -1); // Cancel
    runEventLoopFor(0.05);
    // Cancel keeps the first image and opens nothing.
    EXPECT_EQ(editor.image(), first);

    editor.openWithSavingCurrentImageURL(second);
    waitForOpen(editor);
    answer(shownAlert(editor.window()), 0); // Don't Save
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.image() != first; }, 2.0));
    // Width 20 tells b.png from a.png, which is 30 wide.
    EXPECT_EQ(editor.image()->width(), 20);
    EXPECT_FALSE(editor.isDocumentEdited());
    // Don't Save for an open must not go through the terminate hook.
    EXPECT_TRUE(endings.empty());
}

TEST_F(EditorFiles, SavingWritesTheWorkingImageWithItsProperties) {
    editor.openImageURL(redPhoto(path("in.jpg"), 40, 30, 220));
    waitForOpen(editor);
    editor.setDocumentEdited(true);
    const std::string out = path("out.png");
    // A successful save clears the edited mark and makes out.png and PNG the document's name and
    // type.
    ASSERT_TRUE(editor.saveImageAtPath(out, "public.png", editor.imageProperties(), false));
    EXPECT_FALSE(editor.isDocumentEdited());
    EXPECT_EQ(editor.representedFilename(), out);
    EXPECT_EQ(editor.imageUTType(), "public.png");
    // The saved file is read back to check its size.
    auto source = imageio::ImageSource::createWithPath(out);
    ASSERT_NE(source, nullptr);
    graphics::ImagePtr back = source->createImage();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 40);
    EXPECT_EQ(back->height(), 30);
}

TEST_F(EditorFiles, AFailedSaveKeepsTheWorkAndTheWaitingStep) {
    const std::string opened = redPhoto(path("in.png"), 40, 30, 220);
    editor.openImageURL(opened);
    waitForOpen(editor);
    editor.setDocumentEdited(true);
    bool continued = false;
    // A step waits for a save; a failed save must keep it waiting, and only the later successful
    // save runs it.
    editor.saveState().continueAfterSaving([&] { continued = true; });
    EXPECT_FALSE(editor.saveImageAtPath(path("missing/folder/out.png"), "public.png", {}, false));
    QMessageBox* alert = shownAlert(editor.window());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text().toStdString(),
              "out.png could not be saved as PNG: The folder does not exist. Your edit is still open.");
    answer(alert, 1);
    EXPECT_TRUE(editor.isDocumentEdited());
    EXPECT_TRUE(editor.saveState().continuationWaiting());
    EXPECT_EQ(RecentDocuments::recentDocumentURLs(), std::vector<std::string>{opened}); // not the failed one
    runEventLoopFor(0.05);
    EXPECT_FALSE(continued);

    ASSERT_TRUE(editor.saveImageAtPath(path("out.png"), "public.png", {}, false));
    EXPECT_TRUE(runEventLoopUntil([&] { return continued; }, 2.0));
    // Newest first: the saved out.png comes before the opened file.
    EXPECT_EQ(RecentDocuments::recentDocumentURLs(), (std::vector<std::string>{path("out.png"), opened}));
}

// A full disk, shown here by a file size limit: the system's own words for it reach the user.
TEST_F(EditorFiles, ASaveStoppedByTheDiskSaysWhy) {
    editor.openImageURL(redPhoto(path("in.png"), 40, 30, 220));
    waitForOpen(editor);
    editor.setDocumentEdited(true);
    bool saved = false;
    {
        ScopedFileSizeLimit limit(16); // below any PNG header
        ASSERT_TRUE(limit.active());
        // The limit is lifted when the block ends, before the alert is examined.
        saved = editor.saveImageAtPath(path("big.png"), "public.png", {}, false);
    }
    EXPECT_FALSE(saved);
    QMessageBox* alert = shownAlert(editor.window());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text().toStdString(),
              "big.png could not be saved as PNG: " + std::string(std::strerror(EFBIG)) +
                  ". Your edit is still open.");
    answer(alert, 1);
    EXPECT_TRUE(editor.isDocumentEdited());
    // No partial file is left behind.
    EXPECT_FALSE(std::filesystem::exists(path("big.png")));
}

// The edited mark says whether the window differs from the file it names.
TEST_F(EditorFiles, TheEditedMarkFollowsTheFileThroughRevertAndAFailedOpen) {
    const std::string photo = redPhoto(path("a.png"), 30, 20, 10);
    editor.openImageURL(photo);
    waitForOpen(editor);
    graphics::ImagePtr opened = editor.image();

    // Reverted before any save: the window shows the file again.
    editor.setDocumentEdited(true);
    // Revert asks first; answer 1 goes ahead, and the edited mark clears.
    editor.revertImageToOriginal();
    answer(shownAlert(editor.window()), 1);
    EXPECT_FALSE(editor.isDocumentEdited());

    // Reverted after a save: the file holds the saved look, the window the opened one.
    editor.setDocumentEdited(true);
    // Saved over the very file it came from, so the file now differs from the opened image.
    ASSERT_TRUE(editor.saveImageAtPath(photo, "public.png", editor.imageProperties(), false));
    EXPECT_FALSE(editor.isDocumentEdited());
    editor.revertImageToOriginal();
    answer(shownAlert(editor.window()), 1);
    EXPECT_EQ(editor.image(), opened);
    // Reverted to the opened image, the window no longer matches the file, so it counts as edited.
    EXPECT_TRUE(editor.isDocumentEdited());

    // "Don't Save", then a file that does not open: the edited work stays, still edited.
    std::ofstream(path("junk.jpg")) << "no picture here";
    editor.openWithSavingCurrentImageURL(path("junk.jpg"));
    waitForOpen(editor);
    // 0 answers Don't Save; the open then fails and its own alert follows.
    answer(shownAlert(editor.window()), 0);
    answer(shownAlert(editor.window()), 1); // the open's error
    runEventLoopFor(0.02);
    EXPECT_EQ(editor.image(), opened);
    EXPECT_TRUE(editor.isDocumentEdited());
    EXPECT_TRUE(endings.empty());
}

TEST_F(EditorFiles, ClosingCleanWorkEndsAtOnceAndEditedWorkAsks) {
    editor.openImageURL(redPhoto(path("in.png"), 40, 30, 220));
    waitForOpen(editor);
    // Clean work closes without a question and records status 0 at once.
    EXPECT_TRUE(editor.shouldCloseDocument());
    editor.closeDocumentWithSaving();
    EXPECT_EQ(endings, std::vector<int>{0});

    endings.clear();
    editor.setDocumentEdited(true);
    // Edited work makes shouldCloseDocument return false and ask instead.
    EXPECT_FALSE(editor.shouldCloseDocument());
    answer(shownAlert(editor.window()), -1); // Cancel keeps the program
    runEventLoopFor(0.05);
    EXPECT_TRUE(endings.empty());
    editor.closeDocumentWithSaving();
    answer(shownAlert(editor.window()), 0); // Don't Save ends it
    EXPECT_EQ(endings, std::vector<int>{0});
}

TEST_F(EditorFiles, SaveFromTheQuestionOpensThePanelAndContinuesAfterTheSave) {
    editor.openImageURL(redPhoto(path("in.png"), 40, 30, 220));
    waitForOpen(editor);
    editor.setDocumentEdited(true);
    editor.closeDocumentWithSaving();
    // 1 on the close question is Save, which brings up the save panel.
    answer(shownAlert(editor.window()), 1); // Save
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            // The panel is found by its object name among the window's children and must be
            // visible.
            panel = editor.window()->findChild<QFileDialog*>("savePanel");
            return panel && panel->isVisible();
        },
        2.0));
    QMetaObject::invokeMethod(panel, "reject"); // the panel cancelled: the close still waits
    runEventLoopFor(0.05);
    EXPECT_TRUE(endings.empty());
    // A save made directly lets the waiting close go on and end with status 0.
    ASSERT_TRUE(editor.saveImageAtPath(path("saved.png"), "public.png", {}, false));
    ASSERT_TRUE(runEventLoopUntil([&] { return !endings.empty(); }, 2.0));
    EXPECT_EQ(endings, std::vector<int>{0});
}

TEST_F(EditorFiles, ANewImageWithoutAFileNeedsSaving) {
    QImage picture(10, 10, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    editor.openWithSavingCurrentImageNewImage(ImageAdditional::fromQImage(picture));
    ASSERT_NE(editor.image(), nullptr);
    // A new image has no file, so it is named Untitled, has no type and needs saving.
    EXPECT_EQ(editor.representedFilename(), "Untitled");
    EXPECT_TRUE(editor.imageUTType().empty());
    EXPECT_TRUE(editor.needSaveDocument());
}

TEST_F(EditorFiles, ChoosingTuningApplyingAndUndoingALook) {
    editor.openImageURL(redPhoto(path("small.png"), 64, 48, 180));
    waitForOpen(editor);
    graphics::ImagePtr opened = editor.image();
    ASSERT_NE(opened, nullptr);
    // Looked up by name in the shared manager; if it is missing, the test stops.
    PostProcess* look = PostProcessesManager::sharedPostProcessesManager().postProcessWithName("Cool Blue");
    ASSERT_NE(look, nullptr);

    // Choosing a look moves the editor to the parameters tool, with its filter toolbar.
    editor.selectPostProcess(look);
    EXPECT_EQ(editor.tool(), RivorezIduvivViewController::kParameters);
    ASSERT_NE(editor.filterToolbarController(), nullptr);
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 20.0));
    EXPECT_EQ(editor.image(), opened); // a preview changes nothing yet

    // Applying returns to the browser, drops the filter toolbar and marks the work edited, keeping
    // the image size.
    editor.applyButtonDidClick(editor.filterToolbarController());
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.image() != opened; }, 20.0));
    EXPECT_EQ(editor.tool(), RivorezIduvivViewController::kBrowser);
    EXPECT_EQ(editor.filterToolbarController(), nullptr);
    EXPECT_TRUE(editor.isDocumentEdited());
    EXPECT_EQ(editor.image()->width(), 64);
    // The loop runs a little before undo is checked.
    runEventLoopFor(0.1);
    ASSERT_TRUE(undo.canUndo());

    editor.buttonUndoClick();
    // Undo brings the opened image object back to both the editor and its image view.
    EXPECT_EQ(editor.image(), opened);
    EXPECT_EQ(editor.imageView()->image(), opened);
}

} // namespace

namespace {

int visibleAlerts(QWidget* window) {
    // Only visible message boxes among the window's children count; hidden ones do not.
    int count = 0;
    for (QMessageBox* box : window->findChildren<QMessageBox*>())
        count += box->isVisible() ? 1 : 0;
    return count;
}

} // namespace

// Files handed over one after another while the work is unsaved: one question, whose answer decides
// for all of them; the newest is opened, and no open of an empty name is ever tried.
TEST_F(EditorFiles, HandOversWhileTheSaveQuestionIsUpWaitForItsAnswer) {
    struct Case {
        const char* name;
        int answer;
        bool opens;
    };
    const Case cases[] = {{"Don't Save", 0, true}, {"Cancel", -1, false}};
    // Both cases share the fixture's editor and begin by opening work.png directly.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor.openImageURL(redPhoto(path("work.png"), 30, 20, 10));
        waitForOpen(editor);
        const graphics::ImagePtr work = editor.image();
        editor.setDocumentEdited(true);
        std::vector<std::string> handed;
        for (int i = 0; i < 5; ++i) {
            const std::string name = "handed" + std::to_string(i) + ".png";
            // Widths run from 10 to 14, so the open image's width tells which file was opened;
            // handed4 is 14 wide.
            handed.push_back(redPhoto(path(name.c_str()), 10 + i, 10, 90));
            editor.openWithSavingCurrentImageURL(handed.back());
            // A pass after each hand-over, all while the question is up.
            endPass();
        }
        QMessageBox* question = shownAlert(editor.window());
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(visibleAlerts(editor.window()), 1);
        // One answer decides for all five hand-overs.
        answer(question, c.answer);
        runEventLoopFor(0.1);
        waitForOpen(editor);
        runEventLoopFor(0.1);
        // No second question and no failed open.
        EXPECT_EQ(visibleAlerts(editor.window()), 0);
        if (c.opens) {
            ASSERT_NE(editor.image(), work);
            EXPECT_EQ(editor.image()->width(), 14u);
            EXPECT_FALSE(editor.isDocumentEdited());
        } else {
            EXPECT_EQ(editor.image(), work);
            EXPECT_TRUE(editor.isDocumentEdited());
        }
        // The next hand-over asks again as usual.
        editor.setDocumentEdited(true);
        editor.openWithSavingCurrentImageURL(handed.front());
        QMessageBox* again = shownAlert(editor.window());
        ASSERT_NE(again, nullptr);
        answer(again, -1);
        runEventLoopFor(0.05);
    }
    // Neither answer asked the program to end.
    EXPECT_TRUE(endings.empty());
}
