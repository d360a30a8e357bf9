/*
 * Tests the splash view the editor shows while no photo is open: when it appears and goes, what
 * its recent-file and camera buttons do, how drops are routed, and how recent files whose reading
 * failed are marked so the start screen does not read them again. The EditorSplash fixture clears
 * the recent documents before and after each test and keeps the editor in a unique_ptr, so a test
 * can change the recent list and then build a fresh editor. The window is sized to 1200 by 800.
 * Helpers write small solid-colour PNGs, wait up to two seconds for a given splash state, find
 * splash buttons by object name, and deliver drag-enter and drop events.
 */
#include "editor/RivorezIduvivViewController.h"

#include "editor/RecentDocuments.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/BackgroundPool.h"
#include "platform/appkit/MainQueuePump.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/UndoManager.h"
#include "support/EditorWindow.h"
#include "support/EventLoop.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include <QAbstractButton>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QResizeEvent>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>

namespace {

struct EditorSplash : ::testing::Test {
    QApplication& app = uiApplication();
    appkit::MainQueuePump mainQueue;
    TemporaryDirectory dir;
    foundation::UndoManager undo;
    // Reassigning this pointer destroys the old editor and builds a new one, which is how the
    // tests model a fresh start with a changed recent list.
    std::unique_ptr<RivorezIduvivViewController> editor;

    EditorSplash() {
        // The list is cleared before the first editor is constructed, so that editor starts with
        // no recent file.
        RecentDocuments::clearRecentDocuments();
        editor = std::make_unique<RivorezIduvivViewController>(&undo);
        editor->window()->resize(1200, 800);
    }
    ~EditorSplash() override { RecentDocuments::clearRecentDocuments(); }

    // Writes a solid 24 by 16 PNG named `name` in the test directory and returns its path; EXPECT
    // is used because the function returns a value.
    std::string png(const char* name, QColor colour) const {
        const std::string path = dir.path().string() + "/" + name;
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return path;
    }
    bool waitForSplash(bool shown) {
        // Returns false if the state is not reached within two seconds of event processing.
        return runEventLoopUntil([&] { return editor->isSplashViewShown() == shown; }, 2);
    }
    QAbstractButton* splashButton(const char* name) const {
        // Returns null when there is no splash view, so lookups after it is removed do not
        // dereference null.
        return editor->splashView() ? editor->splashView()->findChild<QAbstractButton*>(name) : nullptr;
    }
    // A drag and drop over a widget; answers whether the drag was offered a copy.
    static bool dropOn(QWidget* target, const QMimeData& data) {
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }
    // Builds drag data holding a single local file URL.
    static std::unique_ptr<QMimeData> filesData(const std::string& path) {
        auto data = std::make_unique<QMimeData>();
        data->setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        return data;
    }
};

TEST_F(EditorSplash, ShownAtStartWithoutAPhotoAndGoneOnceOneOpens) {
    // A freshly built editor has not shown the splash yet; it shows up only once the event loop
    // runs.
    EXPECT_FALSE(editor->isSplashViewShown()) << "set-up shows it only after the current step";
    ASSERT_TRUE(waitForSplash(true));
    EXPECT_TRUE(editor->isDisabledInteraction());
    // While the splash is up the image view takes no drops, so file drops reach the splash.
    EXPECT_FALSE(editor->imageView()->acceptDrops()) << "drops go to the splash while it is up";
    // The splash covers the whole content view.
    EXPECT_EQ(editor->splashView()->geometry(), editor->contentView()->rect());
    // The fixture cleared the recent list, so there is no recent file to offer.
    EXPECT_EQ(splashButton("splashOpenRecentButton")->isHidden(), true) << "no recent files yet";
    EXPECT_TRUE(splashButton("splashImportPhotoButton")->isHidden()) << "no camera import offered";
    // A relayout raises the top bar and the browser; the splash must stay over them.
    QResizeEvent resize(QSize(1100, 700), editor->contentView()->size());
    QApplication::sendEvent(editor->contentView(), &resize);
    EXPECT_EQ(editor->contentView()->children().last(), editor->splashView());

    editor->openWithSavingCurrentImageURL(png("a.png", Qt::red));
    waitForOpen(*editor);
    ASSERT_NE(editor->image(), nullptr);
    EXPECT_FALSE(editor->isSplashViewShown());
    EXPECT_FALSE(editor->isDisabledInteraction());
    EXPECT_TRUE(editor->imageView()->acceptDrops());
    // Half a second covers the splash's fade, after which it is taken out of the content view.
    runEventLoopFor(0.5);
    EXPECT_EQ(editor->contentView()->findChild<QWidget*>("splashView"), nullptr) << "removed after its fade";
}

TEST_F(EditorSplash, AnOpenBeforeTheSplashAppearsCancelsIt) {
    // The open comes before the event loop has run, so the pending splash must be dropped rather
    // than shown over the photo.
    editor->openWithSavingCurrentImageURL(png("a.png", Qt::red));
    waitForOpen(*editor);
    // 0.2 seconds of event processing would let a splash that was still pending appear.
    runEventLoopFor(0.2);
    EXPECT_FALSE(editor->isSplashViewShown());
    EXPECT_FALSE(editor->isDisabledInteraction());
}

TEST_F(EditorSplash, ReturnsWhenAnOpenPanelIsCancelledWithoutAPhoto) {
    ASSERT_TRUE(waitForSplash(true));
    // The splash is closed first, so its return below can only come from the cancelled panel.
    editor->closeSplashClick();
    EXPECT_FALSE(editor->isSplashViewShown());
    editor->openImage();
    auto* panel = editor->window()->findChild<QFileDialog*>("openPanel");
    ASSERT_NE(panel, nullptr);
    // Rejecting the open panel while no image is open brings the splash back and disables
    // interaction again.
    panel->reject();
    EXPECT_TRUE(waitForSplash(true));
    EXPECT_TRUE(editor->isDisabledInteraction());
}

TEST_F(EditorSplash, ACancelledPanelOverAPhotoLeavesTheSplashAway) {
    ASSERT_TRUE(waitForSplash(true));
    editor->openWithSavingCurrentImageURL(png("a.png", Qt::red));
    waitForOpen(*editor);
    // With a photo open, the same rejection leaves the splash away.
    editor->openImage();
    auto* panel = editor->window()->findChild<QFileDialog*>("openPanel");
    ASSERT_NE(panel, nullptr);
    panel->reject();
    runEventLoopFor(0.2);
    EXPECT_FALSE(editor->isSplashViewShown());
}

TEST_F(EditorSplash, TheRecentButtonShowsTheLastFileAndOpensIt) {
    const std::string older = png("older.png", Qt::blue);
    const std::string last = png("last.png", Qt::green);
    // Documents are noted oldest first, so "last.png" is the newest entry.
    RecentDocuments::noteNewRecentDocumentURL(older);
    RecentDocuments::noteNewRecentDocumentURL(last);
    // A new editor is built so its splash reads the list as it now stands.
    editor = std::make_unique<RivorezIduvivViewController>(&undo);
    ASSERT_TRUE(waitForSplash(true));
    QAbstractButton* recent = splashButton("splashOpenRecentButton");
    ASSERT_NE(recent, nullptr);
    EXPECT_FALSE(recent->isHidden());
    auto* thumbnail = editor->splashView()->findChild<QLabel*>("recentsButtonImageView");
    // The thumbnail loads asynchronously and is given up to five seconds.
    ASSERT_TRUE(runEventLoopUntil([&] { return !thumbnail->pixmap().isNull(); }, 5));
    const QImage shown = thumbnail->pixmap().toImage();
    // The centre pixel is green only if the thumbnail came from last.png, the newest file.
    EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::green))
        << "the newest file";

    recent->click();
    waitForOpen(*editor);
    ASSERT_NE(editor->image(), nullptr);
    // Clicking opens that same newest file.
    EXPECT_EQ(editor->representedFilename(), last);
    EXPECT_FALSE(editor->isSplashViewShown());
}

// A recent file whose reading went wrong is never read again at start: a decoder that takes the
// program down would do so at every start. It is marked on disk before the splash reads it, stays
// marked when the read fails, and is listed without a thumbnail until the file changes.
TEST_F(EditorSplash, ARecentFileThatFailsIsMarkedAndNotReadAgainAtStart) {
    namespace fs = std::filesystem;
    const std::string photo = png("poisoned.png", Qt::green);
    std::string good;
    {
        std::ifstream in(photo, std::ios::binary);
        // The real PNG bytes are kept so the file can be turned back into a picture later.
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Bytes that are no picture, of the photo's very size.
    std::ofstream(photo, std::ios::binary | std::ios::trunc) << std::string(good.size(), 'x');
    // The failing version's modification time is kept so it can be restored later.
    const fs::file_time_type poisonedTime = fs::last_write_time(photo);
    RecentDocuments::noteNewRecentDocumentURL(photo);

    editor = std::make_unique<RivorezIduvivViewController>(&undo);
    ASSERT_TRUE(waitForSplash(true));
    std::string stored;
    {
        // The settings file is read raw as soon as the splash shows, to prove the mark is on disk
        // before the background read finishes.
        std::ifstream in(foundation::configurationDirectory() + "/defaults.json");
        stored.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(stored.find("RecentDocumentsFailedToOpen"), std::string::npos) << "written before the read";
    EXPECT_NE(stored.find(photo), std::string::npos);
    // Waiting for the background pool lets the failed read finish, and the short loop delivers its
    // results on the main thread.
    appkit::backgroundPool().waitForDone();
    runEventLoopFor(0.05);
    EXPECT_TRUE(RecentDocuments::isMarked(photo)) << "the read failed";

    // The same size and time again, but a picture now: a read would show it.
    std::ofstream(photo, std::ios::binary | std::ios::trunc) << good;
    // With the size and time restored, the file looks unchanged even though it is now a picture.
    fs::last_write_time(photo, poisonedTime);
    editor = std::make_unique<RivorezIduvivViewController>(&undo);
    ASSERT_TRUE(waitForSplash(true));
    QAbstractButton* recent = splashButton("splashOpenRecentButton");
    ASSERT_NE(recent, nullptr);
    EXPECT_FALSE(recent->isHidden()) << "still listed";
    auto* thumbnail = editor->splashView()->findChild<QLabel*>("recentsButtonImageView");
    // While the mark stands and the file looks unchanged, the thumbnail is hidden and no read is
    // started.
    EXPECT_TRUE(thumbnail->isHidden());
    appkit::backgroundPool().waitForDone();
    runEventLoopFor(0.05);
    EXPECT_TRUE(thumbnail->pixmap().isNull()) << "not read";

    // Changed since: read again, and the mark goes once it gave a thumbnail.
    fs::last_write_time(photo, poisonedTime + std::chrono::seconds(5));
    editor = std::make_unique<RivorezIduvivViewController>(&undo);
    ASSERT_TRUE(waitForSplash(true));
    thumbnail = editor->splashView()->findChild<QLabel*>("recentsButtonImageView");
    EXPECT_FALSE(thumbnail->isHidden());
    ASSERT_TRUE(runEventLoopUntil([&] { return !thumbnail->pixmap().isNull(); }, 5));
    // A successful thumbnail clears the mark.
    EXPECT_FALSE(RecentDocuments::isMarked(photo));
}

// A recent file that fails to open when chosen is marked too; one that opens later is not.
TEST_F(EditorSplash, ARecentFileThatFailsToOpenIsMarkedUntilItOpens) {
    const std::string photo = dir.path().string() + "/later.png";
    // Plain text under a .png name fails to open.
    std::ofstream(photo) << "not yet a picture";
    RecentDocuments::noteNewRecentDocumentURL(photo);
    editor->openImageURL(photo);
    waitForOpen(*editor);
    EXPECT_EQ(editor->image(), nullptr);
    EXPECT_TRUE(RecentDocuments::isMarked(photo));
    // The error boxes from the failed open are accepted, so none is left open for the second open.
    for (QMessageBox* box : editor->window()->findChildren<QMessageBox*>())
        box->accept();

    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The same path now holds a real PNG.
    ASSERT_TRUE(picture.save(QString::fromStdString(photo), "PNG"));
    editor->openImageURL(photo);
    waitForOpen(*editor);
    ASSERT_NE(editor->image(), nullptr);
    // A successful open clears the mark that the failed open set.
    EXPECT_FALSE(RecentDocuments::isMarked(photo));
}

TEST_F(EditorSplash, TheCameraButtonCallsTheProgramsImport) {
    int imports = 0;
    // Replacing the import hook counts clicks without running a real import.
    editor->hooks().importFromCamera = [&] { ++imports; };
    ASSERT_TRUE(waitForSplash(true));
    QAbstractButton* import = splashButton("splashImportPhotoButton");
    // With an import hook set the button is shown, unlike the first test, where no hook was set
    // and it stayed hidden.
    ASSERT_FALSE(import->isHidden());
    import->click();
    EXPECT_EQ(imports, 1);
}

TEST_F(EditorSplash, PhotosDroppedOnTheSplashOrTheImageViewOpenOtherFilesAreRefused) {
    ASSERT_TRUE(waitForSplash(true));
    std::ofstream(dir.path() / "notes.txt") << "not a photo";
    auto text = filesData((dir.path() / "notes.txt").string());
    // Drops on the splash go to its content widget, found by object name.
    QWidget* content = editor->splashView()->findChild<QWidget*>("splashViewContent");
    ASSERT_NE(content, nullptr);
    // A text file is refused, and the splash stays up with no image.
    EXPECT_FALSE(dropOn(content, *text));
    EXPECT_EQ(editor->image(), nullptr);
    EXPECT_TRUE(editor->isSplashViewShown());

    const std::string first = png("first.png", Qt::red);
    // A PNG is accepted and opened, which removes the splash.
    EXPECT_TRUE(dropOn(content, *filesData(first)));
    waitForOpen(*editor);
    ASSERT_NE(editor->image(), nullptr);
    EXPECT_EQ(editor->representedFilename(), first);
    EXPECT_FALSE(editor->isSplashViewShown());

    // With a photo open the image view takes drops itself.
    const std::string second = png("second.png", Qt::blue);
    // With a photo open, the image view refuses the text file and keeps the current photo.
    EXPECT_FALSE(dropOn(editor->imageView(), *text));
    EXPECT_EQ(editor->representedFilename(), first);
    EXPECT_TRUE(dropOn(editor->imageView(), *filesData(second)));
    waitForOpen(*editor);
    EXPECT_EQ(editor->representedFilename(), second);
}

TEST_F(EditorSplash, MenuValidationSeesTheSplash) {
    ASSERT_TRUE(waitForSplash(true));
    // The editor publishes its splash state through this hook, which menu validation reads.
    ASSERT_TRUE(editor->hooks().splashViewIsShown);
    EXPECT_TRUE(editor->hooks().splashViewIsShown());
    // Each item is named by its action selector and carries tag 0; while the splash is up, opening
    // is allowed and undo is not.
    RivorezIduvivViewController::UserInterfaceItem open{"openImage:", 0};
    RivorezIduvivViewController::UserInterfaceItem undoItem{"buttonUndoClick:", 0};
    EXPECT_TRUE(editor->validateUserInterfaceItem(open));
    EXPECT_FALSE(editor->validateUserInterfaceItem(undoItem));
    editor->closeSplashClick();
    EXPECT_FALSE(editor->hooks().splashViewIsShown());
}

} // namespace
