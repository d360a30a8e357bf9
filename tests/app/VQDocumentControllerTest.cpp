/*
 * Tests that the controller keeps one document and one editor for every open, and that quitting
 * with unedited work is handed to the editor, which ends the program itself. It also tests that
 * the recent-document list puts the newest first, drops repeats and holds at most kMaximum
 * entries, and that the start-up mode label follows the shared plugin manager's mode and owner.
 */
#include "app/VQDocumentController.h"

#include "app/MyDocument.h"
#include "editor/RecentDocuments.h"
#include "editor/RivorezIduvivViewController.h"
#include "platform/appkit/MainQueuePump.h"
#include "platform/services/KXSPluginModeManager.h"
#include "support/EditorWindow.h"
#include "support/EventLoop.h"
#include "support/PhotoFile.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

namespace {

// Members are built in declaration order, so the application and main-queue pump exist before the
// controller, and the controller is destroyed first.
struct DocumentController : ::testing::Test {
    QApplication& app = uiApplication();
    appkit::MainQueuePump mainQueue;
    TemporaryDirectory dir;
    VQDocumentController controller;
};

TEST_F(DocumentController, OneDocumentServesEveryOpen) {
    EXPECT_EQ(controller.currentDocumentController(), nullptr);
    controller.openDocument(); // with no document: the empty editor first
    MyDocument* document = controller.currentDocument();
    ASSERT_NE(document, nullptr);
    RivorezIduvivViewController* editor = controller.currentDocumentController();
    // With a document already open, asking for an untitled one hands back the same editor rather
    // than a new one.
    EXPECT_EQ(controller.openUntitledDocumentAndDisplay(true), editor);

    // The two photos differ in width (30 and 20), so the width check shows which file the shared
    // editor holds.
    const std::string first = writePhoto(dir.path().string() + "/one.png", 30, 20, 90);
    const std::string second = writePhoto(dir.path().string() + "/two.png", 20, 30, 90);
    EXPECT_EQ(controller.openDocumentWithContentsOfURL(first, true), document);
    // The image is read only after waitForOpen returns for the current editor.
    waitForOpen(*controller.currentDocumentController());
    ASSERT_NE(editor->image(), nullptr);
    EXPECT_EQ(editor->image()->width(), 30);
    EXPECT_EQ(controller.openDocumentWithContentsOfURL(second, false), document);
    waitForOpen(*controller.currentDocumentController());
    EXPECT_EQ(controller.currentDocumentController(), editor);
    EXPECT_EQ(editor->image()->width(), 20);
    // Opening files into the document does not count as editing it.
    EXPECT_FALSE(controller.hasEditedDocuments());
}

TEST_F(DocumentController, QuitGoesThroughTheEditor) {
    EXPECT_TRUE(controller.applicationShouldTerminate()); // nothing open
    controller.openDocumentWithContentsOfURL(writePhoto(dir.path().string() + "/one.png", 30, 20, 90), true);
    waitForOpen(*controller.currentDocumentController());
    RivorezIduvivViewController* editor = controller.currentDocumentController();
    std::vector<int> endings;
    // The hook records the exit status instead of ending the test process.
    editor->hooks().terminate = [&](int status) { endings.push_back(status); };
    // Clean work: the editor closes and ends the program itself.
    EXPECT_FALSE(controller.applicationShouldTerminate());
    EXPECT_EQ(endings, std::vector<int>{0});
}

// Twelve paths, then 5 again and an empty path. The list stops at kMaximum, the repeat of 5 moves
// to the front with no second copy, 11 follows it, and the empty path does not take the front.
TEST(RecentDocuments, NewestFirstWithoutDuplicatesAtMostTen) {
    RecentDocuments::clearRecentDocuments();
    for (int i = 0; i < 12; ++i)
        RecentDocuments::noteNewRecentDocumentURL("/photos/" + std::to_string(i) + ".jpg");
    RecentDocuments::noteNewRecentDocumentURL("/photos/5.jpg");
    RecentDocuments::noteNewRecentDocumentURL("");
    const std::vector<std::string> recent = RecentDocuments::recentDocumentURLs();
    ASSERT_EQ(recent.size(), RecentDocuments::kMaximum);
    EXPECT_EQ(recent[0], "/photos/5.jpg");
    EXPECT_EQ(recent[1], "/photos/11.jpg");
    EXPECT_EQ(std::count(recent.begin(), recent.end(), "/photos/5.jpg"), 1);
    RecentDocuments::clearRecentDocuments();
    EXPECT_TRUE(RecentDocuments::recentDocumentURLs().empty());
}

} // namespace

// The manager is shared, so the cases set its mode and owner in turn, and the last two lines put
// it back to stand-alone with owner 0. Owners 1 and 2 each get their own plugin label, while 0 and
// 7 get the same one.
TEST(StartUpReport, ModeLabelFollowsThePluginHost) {
    services::KXSPluginModeManager& manager = services::KXSPluginModeManager::sharedManager();
    EXPECT_FALSE(manager.isPluginMode()); // the programs run stand-alone
    struct Case {
        bool plugin;
        int owner;
        const char* label;
    };
    const Case cases[] = {{false, 1, "Standalone"},
                          {true, 2, "Plugin Aperture"},
                          {true, 1, "Plugin Adobe Photoshop"},
                          {true, 0, "Plugin Lightroom"},
                          {true, 7, "Plugin Lightroom"}};
    for (const Case& c : cases) {
        manager.setPluginMode(c.plugin);
        manager.setPluginOwner(c.owner);
        EXPECT_EQ(VQDocumentController::pluginModeLabel(), c.label) << c.plugin << " " << c.owner;
    }
    manager.setPluginMode(false);
    manager.setPluginOwner(0);
}
