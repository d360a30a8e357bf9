// The metadata panel as the user reaches it: its menu item and shortcut, and a panel on screen
// following each photo opened.
#include "app/KXExifViewController.h"
#include "app/MainMenu.h"
#include "app/VQDocumentController.h"
#include "editor/RivorezIduvivViewController.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/MainQueuePump.h"
#include "platform/imageio/ImageDestination.h"
#include "support/EditorWindow.h"
#include "support/ShownAlert.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include <QAction>
#include <QDialog>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Writes a 24 by 16 JPEG with a TIFF make and an Exif original-time entry, giving the panel known
// values to show. It returns the path so the result can go straight into an open call. EXPECT is
// used rather than ASSERT because gtest's ASSERT macros only work in functions returning void.
std::string writeJpeg(const std::string& path, const std::string& make) {
    // Four bytes per pixel, all set to 150; the row stride passed next is 24 * 4 = 96 bytes.
    std::vector<uint8_t> pixels(24 * 16 * 4, 150);
    auto image = graphics::Image::copy(pixels.data(), 24, 16, 24 * 4, graphics::PixelFormat{});
    using foundation::Dictionary;
    using foundation::Value;
    auto destination = imageio::ImageDestination::createWithPath(path, "public.jpeg");
    EXPECT_TRUE(destination);
    destination->addImage(
        image, Dictionary{{"{TIFF}", Value(Dictionary{{"Make", Value(make)}})},
                          {"{Exif}", Value(Dictionary{{"DateTimeOriginal", Value("2024:05:06 07:08:09")}})}});
    // The file is only complete after finalize; a failure is recorded but the path is still
    // returned.
    EXPECT_TRUE(destination->finalize());
    return path;
}

// The value shown for a key in the panel's tab.
QString shownValue(KXExifViewController& panel, const QString& tab, const QString& key) {
    // Finds the tab whose title matches, makes it current, then scans column 0 of its table for
    // the key and returns column 1. It returns an empty QString when the tab, table or key is
    // absent, so a missing entry fails the comparison instead of stopping the test.
    QTabWidget* tabs = panel.tabView();
    for (int i = 0; tabs && i < tabs->count(); ++i) {
        if (tabs->tabText(i) != tab) continue;
        tabs->setCurrentIndex(i);
        auto* table = qobject_cast<QTableWidget*>(tabs->widget(i));
        for (int row = 0; table && row < table->rowCount(); ++row)
            if (table->item(row, 0)->text() == key) return table->item(row, 1)->text();
    }
    return {};
}

} // namespace

// The program launched with an untitled editor, its main menu set up.
struct MetadataPanelMenu : ::testing::Test {
    // Members are built in declaration order, so the application exists before the controller
    // creates any widget.
    QApplication& app = uiApplication();
    appkit::MainQueuePump mainQueue;
    TemporaryDirectory dir;
    VQDocumentController controller;
    MainMenu* menu = nullptr;

    MetadataPanelMenu() {
        RivorezIduvivViewController* editor = controller.openUntitledDocumentAndDisplay(true);
        // The editor's terminate hook is replaced with one that does nothing, so a call to it
        // cannot end the test process.
        editor->hooks().terminate = [](int) {};
        controller.applicationDidFinishLaunching();
        // The menu pointer is read only after the launch call.
        menu = controller.mainMenu();
    }
};

TEST_F(MetadataPanelMenu, OpensFromItsItemAndFollowsEachNewPhoto) {
    QAction* item = menu->itemWithAction("showEXIFInfoForCurrentImage:");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence("Ctrl+Shift+I"));
    // Enabled state is recomputed only here, so isEnabled is read after each update.
    menu->updateActions();
    EXPECT_FALSE(item->isEnabled()) << "no photo, no metadata";

    controller.openDocumentWithContentsOfURL(writeJpeg(dir.file("first.jpg"), "Maker One"), true);
    // The menu is updated only after the open has finished.
    waitForOpen(*controller.currentDocumentController());
    menu->updateActions();
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    KXExifViewController* panel = menu->exifViewController();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->exifPanel(), nullptr);
    EXPECT_TRUE(panel->exifPanel()->isVisible());
    // General comes first, ahead of the TIFF and Exif tabs read below.
    EXPECT_EQ(panel->tabView()->tabText(0), "General");
    EXPECT_EQ(shownValue(*panel, "TIFF", "Make"), "Maker One");
    EXPECT_EQ(shownValue(*panel, "Exif", "DateTimeOriginal"), "2024:05:06 07:08:09");

    // The panel on screen now shows the next photo's metadata.
    controller.openDocumentWithContentsOfURL(writeJpeg(dir.file("second.jpg"), "Maker Two"), true);
    waitForOpen(*controller.currentDocumentController());
    // The panel is fetched again rather than reusing the earlier pointer.
    panel = menu->exifViewController();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->exifPanel(), nullptr);
    EXPECT_TRUE(panel->exifPanel()->isVisible());
    EXPECT_EQ(shownValue(*panel, "TIFF", "Make"), "Maker Two");
    // Hidden so no panel stays on screen after the test.
    panel->hidePanel();
}

// A photo reduced on opening and then written over shows the size written, not the original's.
TEST_F(MetadataPanelMenu, AfterASaveShowsTheSizeWritten) {
    const std::string path = writeJpeg(dir.file("camera.jpg"), "Maker One");
    controller.openDocumentWithContentsOfURL(path, true);
    RivorezIduvivViewController* opened = controller.currentDocumentController();
    waitForOpen(*opened);
    // Opened again under a small cap: reduced, as a camera original above the editor's cap is.
    opened->photoOpener().setMaxPixels(200);
    opened->openImageURL(path);
    waitForOpen(*opened);
    ASSERT_NE(opened->image(), nullptr);
    ASSERT_LT(opened->image()->width(), 24);
    menu->updateActions();
    menu->itemWithAction("showEXIFInfoForCurrentImage:")->trigger();
    KXExifViewController* panel = menu->exifViewController();
    ASSERT_NE(panel, nullptr);
    // Before saving, the panel reports the file's 24-pixel width, not the reduced image in memory.
    EXPECT_EQ(shownValue(*panel, "General", "PixelWidth"), "24");

    opened->setDocumentEdited(true);
    opened->saveMenuItemClick();
    // Saving raises a question; it is answered with the alternate button.
    QMessageBox* question = shownAlert(opened->window());
    ASSERT_NE(question, nullptr);
    answer(question, appkit::Alert::AlternateReturn);
    // The edited flag clearing marks the save as done; 20 is the limit handed to
    // runEventLoopUntil.
    ASSERT_TRUE(runEventLoopUntil([&] { return !opened->isDocumentEdited(); }, 20));
    panel = menu->exifViewController();
    ASSERT_NE(panel, nullptr);
    // After the save, width and height match the reduced in-memory image, which is what was
    // written.
    EXPECT_EQ(shownValue(*panel, "General", "PixelWidth"), QString::number(opened->image()->width()));
    EXPECT_EQ(shownValue(*panel, "General", "PixelHeight"), QString::number(opened->image()->height()));
    panel->hidePanel();
}
