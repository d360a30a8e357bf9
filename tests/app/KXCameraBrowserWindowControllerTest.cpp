/*
 * Tests for the camera browser window controller, run through real Qt widgets against a camera
 * backed by a folder. The fixture builds a card with two photos and a downloads folder. It also
 * creates a controller whose device-list function reports the card only while the card's root
 * folder exists, and a delegate that records every open request. Each test shows the window and
 * pumps events until the asynchronous listing lands. It then drives the tables with synthesized
 * mouse events and checks downloaded files, delegate calls, alerts and window visibility.
 */
#include "app/KXCameraBrowserWindowController.h"

#include "app/MediaFilesTableModel.h"
#include "support/FolderCamera.h"
#include "support/UiApplication.h"

#include <QAbstractButton>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Records the path and sender of each open request. Setting responds to false makes
// respondsToOpenImageWithUrl report false, so a test can check that the controller then downloads
// without opening.
struct OpeningDelegate : KXWindowControllerDelegate {
    bool responds = true;
    std::vector<std::string> opened;
    std::vector<QObject*> senders;
    void openImageWithUrl(const std::string& path, QObject* controller) override {
        opened.push_back(path);
        senders.push_back(controller);
    }
    bool respondsToOpenImageWithUrl() const override { return responds; }
};

// Sends the events to the viewport rather than calling selection methods, so the table's own
// handling applies the modifiers: Ctrl adds a row and Shift extends a range. The target column is
// 1, or 0 for a one-column model: with 4 columns, min(1, 3) gives 1; with 1 column, min(1, 0)
// gives 0.
void click(QTableView* table, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool twice = false) {
    const int column = std::min(1, table->model()->columnCount() - 1);
    const QPoint at = table->visualRect(table->model()->index(row, column)).center();
    QWidget* viewport = table->viewport();
    // Positions are local to the viewport because the table lays out its cells there; the global
    // point comes from mapToGlobal.
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      modifiers);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, modifiers);
    QApplication::sendEvent(viewport, &press);
    QApplication::sendEvent(viewport, &release);
    // A double click is delivered as press, release, double-click, release, which is the order Qt
    // produces for a real one.
    if (twice) {
        QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton,
                                Qt::LeftButton, modifiers);
        QApplication::sendEvent(viewport, &doubleClick);
        QApplication::sendEvent(viewport, &release);
    }
}

// Members initialise in declaration order. app must come first so widgets have an application, and
// card must precede first, second, description and downloads, which all read from it.
struct CameraImport : ::testing::Test {
    QApplication& app = uiApplication();
    FolderCamera card;
    // Keeps the photo's path on the card so tests can later remove or lock the source and compare
    // downloaded bytes with it.
    std::string first =
        card.addPhoto("DCIM/100TEST/IMG_0001.JPG", "TestCam", "T1", "2023:05:17 14:03:21", 220);
    std::string second =
        card.addPhoto("DCIM/101TEST/IMG_0002.JPG", "TestCam", "T2", "2024:01:02 03:04:05", 30);
    camera::DeviceDescription description = card.description();
    fs::path downloads = card.scratch() / "downloads";
    OpeningDelegate delegate;
    std::unique_ptr<KXCameraBrowserWindowController> controller;

    CameraImport() {
        fs::create_directories(downloads);
        const fs::path root = card.root();
        // The lambda captures root and a copy of the description by value, so it does not depend
        // on fixture members. Renaming root away makes it return an empty list, which is how the
        // tests unplug the camera. It never returns an empty optional.
        controller = std::make_unique<KXCameraBrowserWindowController>(
            [root, d = description]() -> std::optional<std::vector<camera::DeviceDescription>> {
                if (fs::exists(root)) return std::vector<camera::DeviceDescription>{d};
                return std::vector<camera::DeviceDescription>{};
            });
        // Delegate and downloads folder are set before any test shows the window or imports.
        controller->setDelegate(&delegate);
        controller->setDownloadsDirectory(downloads.string());
    }

    // Shows the window, picks the folder camera and waits for its whole listing.
    void showCameraFiles(int expected = 2) {
        controller->window()->show();
        // Wrapped in ASSERT, so a timeout fails the test and returns from this helper at once;
        // callers then stop on the fatal failure.
        ASSERT_TRUE(pumpEventsUntil([&] { return controller->cameras().size() == 1; }));
        click(controller->camerasTableView(), 0);
        // Comparing with cameras()[0] confirms the synthetic click actually selected the camera.
        ASSERT_EQ(controller->selectedCamera(), controller->cameras()[0]);
        ASSERT_TRUE(
            pumpEventsUntil([&] { return controller->mediaFilesController()->rowCount() == expected; }));
    }

    // Reads a cell's display text as a std::string so expectations can compare it with plain
    // literals.
    std::string cell(int row, MediaFilesTableModel::Column column) {
        auto* model = controller->mediaFilesController();
        return model->data(model->index(row, column), Qt::DisplayRole).toString().toStdString();
    }
};

} // namespace

TEST_F(CameraImport, ListsTheFolderCameraAndItsFilesWithDateMakeModelAndThumbnails) {
    showCameraFiles();
    auto* model = controller->mediaFilesController();
    EXPECT_EQ(
        model->headerData(MediaFilesTableModel::kDateColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
        "Date");
    EXPECT_EQ(
        model->headerData(MediaFilesTableModel::kMakeColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
        "Make");
    EXPECT_EQ(
        model->headerData(MediaFilesTableModel::kModelColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
        "Model");
    // Reading starts when the rows are drawn.
    controller->window()->grab();
    ASSERT_TRUE(
        pumpEventsUntil([&] { return model->files()[0]->hasDetails() && model->files()[1]->hasDetails(); }));
    EXPECT_EQ(cell(0, MediaFilesTableModel::kDateColumn), "2023:05:17 14:03:21");
    EXPECT_EQ(cell(0, MediaFilesTableModel::kMakeColumn), "TestCam");
    EXPECT_EQ(cell(1, MediaFilesTableModel::kModelColumn), "T2");
    const QVariant thumbnail =
        model->data(model->index(0, MediaFilesTableModel::kThumbnailColumn), Qt::DecorationRole);
    ASSERT_TRUE(thumbnail.canConvert<QIcon>());
    EXPECT_EQ(thumbnail.value<QIcon>().availableSizes(), QList<QSize>{QSize(48, 32)});

    // The first row's thumbnail is drawn: its red shows in the thumbnail column.
    QTableView* table = controller->cameraContentTableView();
    const QImage shot = table->viewport()->grab().toImage();
    const QRect cellRect = table->visualRect(model->index(0, MediaFilesTableModel::kThumbnailColumn));
    // pixelColor works in device pixels, so the logical centre is scaled: at ratio 2 a centre of
    // (40, 10) reads pixel (80, 20).
    const QColor centre = shot.pixelColor(cellRect.center() * shot.devicePixelRatio());
    EXPECT_GT(centre.red(), 180);
    EXPECT_LT(centre.blue(), 80);
}

TEST_F(CameraImport, WithNothingSelectedImportDoesNothing) {
    showCameraFiles();
    EXPECT_FALSE(controller->canDownload());
    EXPECT_FALSE(controller->importButton()->isEnabled());
    controller->importButtonClick();
    controller->cameraContentTableViewDoubleClick(controller->cameraContentTableView());
    // A predicate that is always false just runs the event loop for the whole period, so any
    // queued import would have landed before the checks.
    pumpEventsUntil([] { return false; }, 0.2);
    EXPECT_TRUE(delegate.opened.empty());
    EXPECT_TRUE(fs::is_empty(downloads));
    EXPECT_TRUE(controller->window()->isVisible());
}

TEST_F(CameraImport, ImportDownloadsOpensTheSavedFileAndEndsTheModalRun) {
    // exec below starts a nested modal loop, so the clicks are queued to run inside it.
    QTimer::singleShot(0, [&] {
        showCameraFiles();
        click(controller->cameraContentTableView(), 0);
        EXPECT_TRUE(controller->importButton()->isEnabled());
        controller->importButton()->click();
    });
    // The guard ends the loop with Accepted after 15000 ms. Parenting it to the window drops it if
    // the window is destroyed first.
    QTimer::singleShot(15000, controller->window(), [&] { controller->window()->done(QDialog::Accepted); });
    // Rejected shows that the import, not the guard, ended the run.
    EXPECT_EQ(controller->window()->exec(), QDialog::Rejected); // closed by the import, not the guard
    ASSERT_EQ(delegate.opened.size(), 1u);
    EXPECT_EQ(fs::path(delegate.opened[0]), downloads / "IMG_0001.JPG");
    EXPECT_EQ(delegate.senders[0], controller.get());
    EXPECT_EQ(FolderCamera::contents(delegate.opened[0]), FolderCamera::contents(first));
    EXPECT_FALSE(controller->window()->isVisible());
}

TEST_F(CameraImport, AnOlderFileOfTheSameNameIsKeptAndTheNewOneOpened) {
    {
        std::ofstream older(downloads / "IMG_0001.JPG");
        older << "an older download";
    }
    showCameraFiles();
    // The name already taken gets " (2)" inserted before the extension rather than being
    // overwritten.
    click(controller->cameraContentTableView(), 0, Qt::NoModifier, true); // double click imports
    ASSERT_TRUE(pumpEventsUntil([&] { return !delegate.opened.empty(); }));
    EXPECT_EQ(fs::path(delegate.opened[0]), downloads / "IMG_0001 (2).JPG");
    EXPECT_EQ(FolderCamera::contents(delegate.opened[0]), FolderCamera::contents(first));
    EXPECT_EQ(FolderCamera::contents((downloads / "IMG_0001.JPG").string()), "an older download");
}

TEST_F(CameraImport, ALockedFileCanBeDownloadedButNotDeleted) {
    // Removing every write bit locks the source file on the card.
    fs::permissions(first, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    showCameraFiles();
    click(controller->cameraContentTableView(), 0);
    EXPECT_TRUE(controller->canDownload());
    EXPECT_FALSE(controller->canDelete());
    click(controller->cameraContentTableView(), 1, Qt::ControlModifier);
    EXPECT_EQ(controller->selectedFiles().size(), 2u);
    // Once an unlocked file joins the selection, deleting becomes possible again.
    EXPECT_TRUE(controller->canDelete());
    // A double click reported by another table imports nothing.
    controller->cameraContentTableViewDoubleClick(controller->camerasTableView());
    pumpEventsUntil([] { return false; }, 0.2);
    EXPECT_TRUE(fs::is_empty(downloads));
    EXPECT_TRUE(delegate.opened.empty());
}

TEST_F(CameraImport, SeveralFilesAreAllDownloadedAndOnlyTheFirstOpened) {
    showCameraFiles();
    click(controller->cameraContentTableView(), 0);
    // Shift extends from row 0 to row 1, selecting both.
    click(controller->cameraContentTableView(), 1, Qt::ShiftModifier);
    controller->importButtonClick();
    ASSERT_TRUE(pumpEventsUntil([&] { return fs::exists(downloads / "IMG_0002.JPG"); }));
    // Waits a little longer so a late second open request would show up in the count.
    pumpEventsUntil([] { return false; }, 0.2);
    ASSERT_EQ(delegate.opened.size(), 1u);
    EXPECT_EQ(fs::path(delegate.opened[0]), downloads / "IMG_0001.JPG");
    EXPECT_EQ(FolderCamera::contents((downloads / "IMG_0002.JPG").string()), FolderCamera::contents(second));
}

TEST_F(CameraImport, AFailedDownloadShowsTheErrorKeepsTheWindowAndOpensNothing) {
    showCameraFiles();
    // The file vanishes after it was listed, so its download fails.
    fs::remove(first);
    click(controller->cameraContentTableView(), 0);
    controller->importButtonClick();
    ASSERT_TRUE(pumpEventsUntil([&] { return controller->errorAlert() != nullptr; }));
    QMessageBox* alert = controller->errorAlert();
    EXPECT_NE(alert->text().indexOf("IMG_0001.JPG"), -1) << alert->text().toStdString();
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons()[0]->text(), "OK");
    // Window-modal ties the alert to the browser window rather than blocking the whole
    // application.
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_TRUE(delegate.opened.empty());
    EXPECT_TRUE(fs::is_empty(downloads));
}

TEST_F(CameraImport, ADelegateThatCannotOpenGetsNothingAndTheWindowStays) {
    delegate.responds = false;
    showCameraFiles();
    click(controller->cameraContentTableView(), 0);
    controller->importButtonClick();
    // The download still happens; only the open request is skipped.
    ASSERT_TRUE(pumpEventsUntil([&] { return fs::exists(downloads / "IMG_0001.JPG"); }));
    pumpEventsUntil([] { return false; }, 0.1);
    EXPECT_TRUE(delegate.opened.empty());
    EXPECT_TRUE(controller->window()->isVisible());
}

TEST_F(CameraImport, TheCameraLeavesAndReturnsWithItsCard) {
    showCameraFiles();
    const fs::path away = card.scratch() / "unplugged";
    // The device function now returns an empty list, and the controller notices without further
    // calls from the test.
    fs::rename(card.root(), away);
    ASSERT_TRUE(pumpEventsUntil([&] { return controller->cameras().empty(); }));
    EXPECT_EQ(controller->camerasTableView()->model()->rowCount(), 0);
    EXPECT_EQ(controller->mediaFilesController()->rowCount(), 0);
    // The selection is cleared along with both tables.
    EXPECT_FALSE(controller->selectedCamera());
    fs::rename(away, card.root());
    ASSERT_TRUE(pumpEventsUntil([&] { return controller->cameras().size() == 1; }));
}

TEST_F(CameraImport, ACameraThatCannotBeOpenedShowsAnError) {
    // Resetting the pointer destroys the fixture's controller. The new one has no delegate or
    // downloads folder set, which this test does not need.
    controller = std::make_unique<KXCameraBrowserWindowController>(
        []() -> std::optional<std::vector<camera::DeviceDescription>> {
            return std::vector<camera::DeviceDescription>{
                {"No Such Camera 9000", "usb:999,999",
                 camera::kDeviceTypeCamera | camera::kDeviceLocationTypeLocal, 0},
                {"Music Player", "usb:999,998", camera::kDeviceLocationTypeLocal, 0}};
        });
    controller->window()->show();
    ASSERT_TRUE(pumpEventsUntil([&] { return controller->cameras().size() == 1; }));
    // Pumps further to show the filtered device does not appear late.
    pumpEventsUntil([] { return false; }, 0.1);
    EXPECT_EQ(controller->cameras().size(), 1u); // the player is no camera
    click(controller->camerasTableView(), 0);
    ASSERT_TRUE(pumpEventsUntil([&] { return controller->errorAlert() != nullptr; }));
    EXPECT_FALSE(controller->errorAlert()->text().isEmpty());
    EXPECT_TRUE(controller->window()->isVisible());
}

TEST_F(CameraImport, CamerasAreLookedForOnlyWhileTheWindowIsOpen) {
    QDialog* window = controller->window();
    // Browsing only runs while the window is shown.
    EXPECT_FALSE(controller->deviceBrowser()->isBrowsing());
    window->show();
    EXPECT_TRUE(controller->deviceBrowser()->isBrowsing());
    ASSERT_TRUE(pumpEventsUntil([&] { return controller->cameras().size() == 1; }));
    controller->closeButton()->click();
    EXPECT_FALSE(window->isVisible());
    // The close button and close() both stop browsing.
    EXPECT_FALSE(controller->deviceBrowser()->isBrowsing());
    // Open again: looking resumes and the camera is still there.
    window->show();
    EXPECT_TRUE(controller->deviceBrowser()->isBrowsing());
    // The camera list survives hiding, so it is there at once on reopening.
    EXPECT_EQ(controller->cameras().size(), 1u);
    window->close();
    EXPECT_FALSE(controller->deviceBrowser()->isBrowsing());
}

TEST_F(CameraImport, WithoutACameraTheWindowSaysSoAndCloses) {
    fs::rename(card.root(), card.scratch() / "unplugged");
    controller->window()->show();
    EXPECT_TRUE(controller->noCameraLabel()->isVisible());
    EXPECT_EQ(controller->noCameraLabel()->text(), "No camera connected");
    // The label stays up while no camera is found, not just for the first moment.
    pumpEventsUntil([] { return false; }, 0.1);
    EXPECT_TRUE(controller->noCameraLabel()->isVisible());
    fs::rename(card.scratch() / "unplugged", card.root());
    ASSERT_TRUE(pumpEventsUntil([&] { return controller->cameras().size() == 1; }));
    EXPECT_FALSE(controller->noCameraLabel()->isVisible());
    ASSERT_NE(controller->closeButton(), nullptr);
    EXPECT_EQ(controller->closeButton()->text(), "Close");
    controller->closeButton()->click();
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_TRUE(delegate.opened.empty());
}

// The card goes mid-import: the user is told which file arrived and which did not, and gets the
// one that arrived once the alert is answered.
TEST_F(CameraImport, AnImportCutShortSaysWhatArrivedAndWhatDidNot) {
    showCameraFiles();
    click(controller->cameraContentTableView(), 0);
    click(controller->cameraContentTableView(), 1, Qt::ShiftModifier);
    fs::remove(second);
    controller->importButtonClick();
    ASSERT_TRUE(pumpEventsUntil([&] { return controller->errorAlert() != nullptr; }));
    QMessageBox* alert = controller->errorAlert();
    const QString text = alert->text();
    // The checks rely on section order: the downloads-folder line comes before "Not downloaded:".
    // Each file name falls in the section matching its outcome.
    const qsizetype arrived = text.indexOf("Downloaded to " + QString::fromStdString(downloads.string()));
    const qsizetype missing = text.indexOf("Not downloaded:");
    ASSERT_GE(arrived, 0) << text.toStdString();
    ASSERT_GT(missing, arrived) << text.toStdString();
    EXPECT_GT(text.indexOf("IMG_0001.JPG"), arrived);
    EXPECT_LT(text.indexOf("IMG_0001.JPG"), missing);
    EXPECT_GT(text.indexOf("IMG_0002.JPG"), missing);
    EXPECT_TRUE(delegate.opened.empty()) << "nothing opens before the user has read it";
    EXPECT_TRUE(controller->window()->isVisible());
    // Answering the single OK button is what lets the open request go out and the window close.
    alert->buttons()[0]->click();
    ASSERT_TRUE(pumpEventsUntil([&] { return !delegate.opened.empty(); }));
    EXPECT_EQ(fs::path(delegate.opened[0]), downloads / "IMG_0001.JPG");
    EXPECT_FALSE(controller->window()->isVisible());
    // The removed source never produces a partial file in the downloads folder.
    EXPECT_FALSE(fs::exists(downloads / "IMG_0002.JPG"));
}
