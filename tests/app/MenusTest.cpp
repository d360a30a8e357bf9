// The menu bar: which items are enabled in each editor state, the commands' second check, the
// backgrounds, full screen, the Help menu and the child windows' release.
#include "app/AcknowledgementsWindowController.h"
#include "app/MainMenu.h"
#include "app/MyDocument.h"
#include "app/PreferencesWindowController.h"
#include "app/VQDocumentController.h"
#include "controls/KXButton.h"
#include "controls/KXSlider.h"
#include "controls/SharedBundle.h"
#include "editor/KXBatchProcessing.h"
#include "editor/RecentDocuments.h"
#include "editor/RivorezIduvivViewController.h"
#include "editor/SuperFilterToolbarViewController.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "engine/PostProcessesManager.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/MainQueuePump.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UndoManager.h"
#include "platform/foundation/UserDefaults.h"
#include "support/EditorWindow.h"
#include "support/PhotoFile.h"
#include "support/ShownAlert.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include <OpenImageIO/imageio.h>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Editor = RivorezIduvivViewController;

// An untitled document is opened and displayed through the document controller, the application is
// launched, and its main menu is taken from the controller. Each test builds on that one editor
// and menu.
struct Menus : ::testing::Test {
    QApplication& app = uiApplication();
    appkit::MainQueuePump mainQueue;
    // Holds the photos the tests write and open.
    TemporaryDirectory dir;
    VQDocumentController controller;
    Editor* editor = nullptr;
    MainMenu* menu = nullptr;

    void SetUp() override {
        foundation::UserDefaults::standardUserDefaults().removeObjectForKey(
            "kBackgroundPopoverSelectedCellKey");
        // The editor comes from the untitled document before launch finishes; the menu is read
        // only afterwards and must exist.
        editor = controller.openUntitledDocumentAndDisplay(true);
        controller.applicationDidFinishLaunching();
        menu = controller.mainMenu();
        ASSERT_NE(menu, nullptr);
        // Help commands record their address here and report success instead of opening anything,
        // so tests can read which address each command chose.
        menu->openURL = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        // A no-op, so a command that would end the application leaves the test process running.
        editor->hooks().terminate = [](int) {};
    }

    // Addresses passed to openURL, oldest first; tests clear it before each command they inspect.
    std::vector<std::string> opened;

    // Whether Copy put the photo on the clipboard since it was last cleared.
    static bool copied() {
        // Any format at all counts; tests clear the clipboard first, so something here means Copy
        // ran.
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && !data->formats().isEmpty();
    }

    // Writes a 40×30 PNG into the temporary directory, opens it and waits until it has loaded; the
    // assertion confirms the editor now holds an image.
    void openPhoto() {
        controller.openDocumentWithContentsOfURL(writePhoto(dir.path().string() + "/photo.png", 40, 30, 90),
                                                 true);
        waitForOpen(*controller.currentDocumentController());
        ASSERT_NE(editor->image(), nullptr);
    }

    // Refreshes every item's state first, then answers from the first item bound to `action` whose
    // data holds `tag`. With no such item, as for commands absent from the menus, the menu's own
    // rule answers.
    bool enabled(const std::string& action, int64_t tag = 0) {
        menu->updateActions();
        for (QAction* item : menu->itemsWithAction(action))
            if (item->data().value<qint64>() == tag) return item->isEnabled();
        return menu->isEnabled(action, tag);
    }
};

// The states the table is checked in, each reached through the editor's own members.
enum State { kNoImage, kImage, kLookSelected, kApplying, kPainter, kCrop };
// Names for failure messages, indexed by State.
const char* const kStateNames[] = {"no image", "image", "look selected", "applying", "painter", "crop"};

struct Row {
    const char* action;
    // Indexed by State, in the enum's order.
    bool expected[6]; // no image, image, look selected, applying, painter, crop
};

// The states accumulate, since nothing is undone between them. "Look selected" still has the
// opened photo, and painter and crop each follow the applied look. Copy, for one, is enabled only
// in the image state, before a look is selected.
TEST_F(Menus, ValidationTableAcrossTheEditorStates) {
    const std::vector<Row> rows = {
        {"openImage:", {true, true, true, true, true, true}},
        {"saveImage:", {true, true, true, true, true, true}},
        {"revertImageToOriginal:", {true, true, true, true, true, true}},
        {"importItemClick:", {true, true, true, true, true, true}},
        {"preferencesMenuItemClick:", {true, true, true, true, true, true}},
        {"acknowledgementsMenuItemClick:", {true, true, true, true, true, true}},
        {"toggleFullScreen:", {true, true, true, true, true, true}},
        {"batchProcessingButtonPressed:", {true, true, true, true, true, true}},
        {"restorePresetsClick:", {true, true, true, true, true, true}},
        {"closeApplication:", {true, true, true, true, true, true}},
        {"aboutMenuItemClick:", {true, true, true, true, true, true}},
        {"supportMenuItemClick:", {true, true, true, true, true, true}},
        {"showZarvelHelp:", {true, true, true, true, true, true}},
        {"otherProductsMenuItemClick:", {true, true, true, true, true, true}},
        {"copy:", {false, true, false, false, false, false}},
        {"showLayerMaskClick:", {false, false, false, false, true, false}},
        {"invertLayerMaskClick:", {false, false, false, false, true, false}},
        {"clearLayerMaskClick:", {false, false, false, false, true, false}},
        // The photo is a file on disk and unchanged: nothing to save.
        {"saveMenuItemClick:", {false, false, false, false, false, false}},
        {"printDocument:", {false, true, true, true, true, true}},
        // No custom preset exists in the test's settings.
        {"backupPresetsClick:", {false, false, false, false, false, false}},
        // Nor is one chosen in the strip to export.
        {"exportPresetMenuItemClick:", {false, false, false, false, false, false}},
        // The clipboard holds nothing readable.
        {"paste:", {false, false, false, false, false, false}},
        // The installed-application questions belong to their commands, not set here.
        {"exportToIPhotoItemClick:", {false, false, false, false, false, false}},
        // Commands nobody has: never.
        {"sharingItemClicked:", {false, false, false, false, false, false}},
        {"noSuchCommand:", {false, false, false, false, false, false}},
    };
    // The named look must be installed, since reaching the later states depends on it.
    PostProcess* look = PostProcessesManager::sharedPostProcessesManager().postProcessWithName("Cool Blue");
    ASSERT_NE(look, nullptr);
    // Each pass applies only its own step, on top of everything before it.
    for (int state = kNoImage; state <= kCrop; ++state) {
        switch (state) {
        case kNoImage:
            break;
        case kImage:
            openPhoto();
            break;
        case kLookSelected:
            editor->selectPostProcess(look);
            break;
        case kApplying:
            editor->applyButtonDidClick(editor->filterToolbarController());
            break;
        case kPainter:
            editor->setTool(Editor::kPainter);
            break;
        case kCrop:
            editor->setTool(Editor::kCrop);
            break;
        }
        for (const Row& row : rows)
            EXPECT_EQ(enabled(row.action), row.expected[state])
                << row.action << " in state " << kStateNames[state];
        // The items that follow a button of the top bar follow it in every state.
        for (auto [action, button] : std::vector<std::pair<const char*, KXButton*>>{
                 {"buttonUndoClick:", editor->undoButton()},
                 {"buttonRedoClick:", editor->redoButton()},
                 {"fxToolButtonClick:", editor->fxToolButton()},
                 {"buttonCropClick:", editor->cropToolButton()},
                 {"enterRotationMode:", editor->rotateToolButton()},
                 {"buttonAdjustClick:", editor->adjustButton()},
                 {"buttonCompareClick:", editor->compareButton()}}) {
            for (bool on : {true, false}) {
                const bool was = button->isEnabled();
                button->setEnabled(on);
                EXPECT_EQ(enabled(action), on) << action << " in state " << kStateNames[state];
                button->setEnabled(was);
            }
        }
    }
}

// Tools switched through the menu land in the editor, and the items' states follow them.
TEST_F(Menus, CommandsOfTheEditorsOtherPartsRunFromTheMenus) {
    openPhoto();
    // Export Preset waits for a preset chosen in the strip: disabled, it does not run.
    EXPECT_FALSE(enabled("exportPresetMenuItemClick:"));
    // perform runs nothing and returns false when the rule disables the command.
    EXPECT_FALSE(menu->perform("exportPresetMenuItemClick:"));
    // The tool switches reach the editor's own commands.
    EXPECT_TRUE(enabled("copy:"));
    ASSERT_TRUE(menu->perform("buttonCropClick:"));
    EXPECT_EQ(editor->tool(), Editor::kCrop);
    EXPECT_FALSE(enabled("copy:")); // copying is for the browser tool
    ASSERT_TRUE(menu->perform("enterRotationMode:"));
    EXPECT_EQ(editor->tool(), Editor::kRotate);
    ASSERT_TRUE(menu->perform("buttonAdjustClick:"));
    EXPECT_EQ(editor->tool(), Editor::kAdjust);
    // Zoom follows its buttons.
    EXPECT_EQ(enabled("zoomToFitClick:"), editor->fitToScreenButton()->isEnabled());
    EXPECT_EQ(enabled("zoomInClick:"), editor->zoomInButton()->isEnabled());
    EXPECT_TRUE(enabled("restorePresetsClick:"));

    // A zoom item runs only while its button would.
    KXButton* zoomIn = editor->zoomInButton();
    // Saved and restored, so the editor keeps its own zoom state after the check.
    const bool was = zoomIn->isEnabled();
    zoomIn->setEnabled(false);
    EXPECT_FALSE(enabled("zoomInClick:"));
    EXPECT_FALSE(menu->perform("zoomInClick:"));
    zoomIn->setEnabled(true);
    EXPECT_TRUE(enabled("zoomInClick:"));
    EXPECT_TRUE(menu->perform("zoomInClick:"));
    zoomIn->setEnabled(was);
}

// Without a selected look, the command shows an alert and no window; with one, it shows the batch
// window.
TEST_F(Menus, BatchProcessingAsksForALookFirstThenShowsItsWindow) {
    openPhoto();
    EXPECT_TRUE(enabled("batchProcessingButtonPressed:"));
    ASSERT_TRUE(menu->perform("batchProcessingButtonPressed:"));
    QMessageBox* alert = shownAlert(editor->window());
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->text().startsWith("To launch batch processing"));
    // The batch window may not exist yet, so its absence counts as not shown.
    EXPECT_FALSE(editor->batchProcessing() && editor->batchProcessing()->isVisible());
    alert->close();

    // The first look that is not a frame becomes the selection before trying again.
    PostProcess* look = PostProcessesManager::sharedPostProcessesManager().nonFrameProcesses().at(0);
    editor->setSelectedPostProcess(look);
    ASSERT_TRUE(menu->perform("batchProcessingButtonPressed:"));
    KXBatchProcessing* batch = editor->batchProcessing();
    ASSERT_NE(batch, nullptr);
    EXPECT_TRUE(batch->isVisible());
    batch->close();
    // Cleared so the selected look does not carry over.
    editor->setSelectedPostProcess(nullptr);
}

// While interaction is disabled, two situations differ. Under a dialog, only full screen, About,
// close and Support run; while the splash screen shows, opening, importing and recent files run
// too. Edit commands, preferences, undo and save run in neither.
TEST_F(Menus, WhileInteractionIsDisabledOnlyTheSplashCommandsRun) {
    openPhoto();
    editor->setDisabledInteraction(true);
    struct Case {
        const char* action;
        bool dialog, splash;
    };
    const Case cases[] = {
        {"toggleFullScreen:", true, true},
        {"openImage:", false, true},
        {"importItemClick:", false, true},
        {"recentItemClick:", false, true},
        {"paste:", false, false},
        {"copy:", false, false},
        {"preferencesMenuItemClick:", false, false},
        {"buttonUndoClick:", false, false},
        {"saveImage:", false, false},
        {"aboutMenuItemClick:", true, true},
        {"closeApplication:", true, true},
        {"supportMenuItemClick:", true, true},
    };
    bool splash = false;
    // The hook reads `splash` by reference, so flipping the variable switches the situation
    // without installing a new hook.
    editor->hooks().splashViewIsShown = [&] { return splash; };
    for (bool withSplash : {false, true}) {
        splash = withSplash;
        for (const Case& c : cases)
            EXPECT_EQ(menu->isEnabled(c.action, 0), withSplash ? c.splash : c.dialog)
                << c.action << (withSplash ? " with the splash screen" : " under a dialog");
    }
    // With interaction enabled again, preferences run.
    editor->setDisabledInteraction(false);
    EXPECT_TRUE(menu->isEnabled("preferencesMenuItemClick:", 0));
}

// A menu item's shown state may lag behind the editor, but a shortcut checks the rule as it fires.
// Stale-enabled, it does nothing and the item is refreshed to disabled; stale-disabled, it still
// copies.
TEST_F(Menus, AStaleStateCanNeitherRunNorBlockAShortcut) {
    openPhoto();
    // Emptied, so copied() reports only Copy from here on.
    QGuiApplication::clipboard()->clear();
    QMainWindow* window = editor->window();
    window->activateWindow();
    // The shortcut reaches the window only once it is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QAction* copy = menu->itemWithAction("copy:");
    ASSERT_NE(copy, nullptr);
    ASSERT_FALSE(copy->shortcut().isEmpty());

    menu->updateActions();
    EXPECT_TRUE(copy->isEnabled());
    editor->setTool(Editor::kCrop); // nothing refreshed the menus since
    EXPECT_TRUE(copy->isEnabled());
    QTest::keySequence(window, copy->shortcut());
    EXPECT_FALSE(copied());
    // Firing the shortcut refreshed the item to its true state.
    EXPECT_FALSE(copy->isEnabled());

    editor->setTool(Editor::kBrowser); // the item still shows disabled
    QTest::keySequence(window, copy->shortcut());
    EXPECT_TRUE(copied());

    // A direct trigger of a stale item checks the rule again.
    QGuiApplication::clipboard()->clear();
    editor->setTool(Editor::kCrop);
    // Forced back on by hand to make it stale; trigger must still refuse in the crop tool.
    copy->setEnabled(true);
    copy->trigger();
    EXPECT_FALSE(copied());
}

// Reads a picture from the clipboard when it holds one, as the editor's pasting does.
struct PastingEditor : Editor {
    using Editor::Editor;
    int asks = 0;
    bool canReadDataFromPasteboard(const QMimeData* pasteboard) override {
        ++asks;
        return pasteboard && pasteboard->hasImage();
    }
};

// Two checks with an unchanged clipboard ask once. Putting an image on the clipboard makes the
// next check ask again and answer yes.
TEST(MenusPaste, FollowsTheClipboardAskingOncePerChange) {
    QApplication& app = uiApplication();
    (void)app;
    foundation::UndoManager undo;
    PastingEditor editor(&undo);
    Editor::UserInterfaceItem paste{"paste:", 0, 0};
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(editor.validateUserInterfaceItem(paste));
    EXPECT_FALSE(editor.validateUserInterfaceItem(paste));
    EXPECT_EQ(editor.asks, 1);
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);
    EXPECT_TRUE(editor.validateUserInterfaceItem(paste));
    EXPECT_EQ(editor.asks, 2);
    // Left empty, so later tests start without an image on the clipboard.
    QGuiApplication::clipboard()->clear();
}

// Opening the Edit menu refreshes its items: Copy, forced enabled in the crop tool, shows disabled
// once the menu is about to show.
TEST_F(Menus, OpeningAMenuRefreshesItsItems) {
    openPhoto();
    editor->setTool(Editor::kCrop);
    QAction* copy = menu->itemWithAction("copy:");
    copy->setEnabled(true);
    // The Edit menu is the item's parent.
    auto* edit = qobject_cast<QMenu*>(copy->parent());
    ASSERT_NE(edit, nullptr);
    emit edit->aboutToShow();
    EXPECT_FALSE(copy->isEnabled());
}

// Two named steps are made, then undone one by one, reading the Edit items after each. Their
// titles name the step each item would undo or redo.
TEST_F(Menus, UndoAndRedoNameTheirSteps) {
    openPhoto();
    foundation::UndoManager* undo = editor->undoManager();
    ASSERT_NE(undo, nullptr);
    QAction* undoItem = menu->itemWithAction("buttonUndoClick:");
    QAction* redoItem = menu->itemWithAction("buttonRedoClick:");
    auto* edit = qobject_cast<QMenu*>(undoItem->parent());
    ASSERT_NE(edit, nullptr);
    // Each change registers its own reverse, as the editor's setters do, so undo makes a redo.
    int value = 0;
    // A std::function, so the lambda can name itself. Each change registers a call back to the old
    // value, and that call, made by undo, registers the reverse in turn.
    std::function<void(int)> set = [&](int to) {
        undo->registerUndo(this, [&set, old = value] { set(old); });
        value = to;
    };
    const auto step = [&](const std::string& name, int to) {
        undo->beginUndoGrouping();
        undo->setActionName(name);
        set(to);
        undo->endUndoGrouping();
        foundation::RunLoop::runOnce();
    };
    step("Old TV", 1);
    step("Rock & Roll", 2);
    struct Case {
        const char* undoTitle;
        const char* redoTitle;
    };
    // Qt reads a lone '&' as a mnemonic marker, so the step name's ampersand appears doubled,
    // while "&Undo" and "&Redo" keep their own. After both steps, undo names the second; after one
    // undo, undo names the first and redo the second; after both undos, undo has no name.
    const Case cases[] = {
        {"&Undo Rock && Roll", "&Redo"},
        {"&Undo Old TV", "&Redo Rock && Roll"},
        {"&Undo", "&Redo Old TV"},
    };
    for (const Case& c : cases) {
        emit edit->aboutToShow();
        EXPECT_EQ(undoItem->text(), c.undoTitle);
        EXPECT_EQ(redoItem->text(), c.redoTitle);
        // Nothing is left to undo in the last case.
        if (undo->canUndo()) undo->undo();
    }
    // The two undos brought the value back from 2 through 1 to 0.
    EXPECT_EQ(value, 0);
}

// Tags locate the top-level menus through the menu bar, and items through a plain list of actions.
TEST_F(Menus, TagsFindTheMenusAndItems) {
    QAction* file = menu->itemWithTag(MainMenu::kFileMenuTag);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(file->menu(), nullptr);
    QAction* view = menu->itemWithTag(MainMenu::kViewMenuTag);
    ASSERT_NE(view, nullptr);
    QAction* backgrounds = MainMenu::itemWithTag(view->menu()->actions(), MainMenu::kBackgroundsItemTag);
    ASSERT_NE(backgrounds, nullptr);
    EXPECT_EQ(backgrounds->menu(), menu->backgroundMenu());
    QAction* image = menu->itemWithTag(MainMenu::kImageMenuTag);
    ASSERT_NE(image, nullptr);
    QAction* crop = MainMenu::itemWithTag(image->menu()->actions(), MainMenu::kCropItemTag);
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(crop->objectName(), "buttonCropClick:");
    // Removing the crop item hides it; the pointer stays usable.
    menu->removeCropMenuItem();
    EXPECT_FALSE(crop->isVisible());
    // Tags beyond 32 bits survive as they are.
    EXPECT_EQ(backgrounds->data().value<qint64>(), 201602121752);
    // Standard shortcuts where the desktop has them.
    EXPECT_EQ(menu->itemWithAction("openImage:")->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_EQ(menu->itemWithAction("buttonUndoClick:")->shortcut(), QKeySequence(QKeySequence::Undo));
    EXPECT_FALSE(menu->itemWithAction("toggleFullScreen:")->shortcut().isEmpty());
}

// The Help menu ends with the program's help item, named after the application, then a separator
// and two product links.
TEST_F(Menus, HelpMenuEndsWithTheProgramsHelpASeparatorAndTheLinks) {
    const QList<QAction*> items = menu->helpMenu()->actions();
    ASSERT_GE(items.size(), 4);
    const qsizetype n = items.size();
    EXPECT_EQ(items[n - 4]->text(), QCoreApplication::applicationName() + " Help");
    EXPECT_EQ(items[n - 4]->objectName(), "showZarvelHelp:");
    EXPECT_TRUE(items[n - 3]->isSeparator());
    EXPECT_EQ(items[n - 2]->objectName(), "otherProductsMenuItemClick:");
    EXPECT_EQ(items[n - 1]->objectName(), "allProductsMenuItemClick:");
    struct Case {
        const char* action;
        std::string address;
    };
    // Each help command opens exactly one address, checked by its ending only.
    for (const Case& c :
         {Case{"showZarvelHelp:", "/AL"}, Case{"showWatchVideoTutorials:", "/webinar?product=zv_installer"},
          Case{"showCustomerSupport:", "/contact?product=zv_installer"}}) {
        opened.clear();
        ASSERT_TRUE(menu->perform(c.action));
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].substr(opened[0].size() - c.address.size()), c.address);
    }
    opened.clear();
    ASSERT_TRUE(menu->perform("supportMenuItemClick:"));
    ASSERT_EQ(opened.size(), 1u);
    // rfind from position 0 is a starts-with test: the support address must begin with https.
    EXPECT_EQ(opened[0].rfind("https://", 0), 0u);
}

// Choosing a background stores its index, checks only its item and marks only it in the editor's
// state.
TEST_F(Menus, ChoosingABackgroundStoresItAndChecksItsItem) {
    openPhoto();
    const QList<QAction*> items = menu->backgroundMenu()->actions();
    ASSERT_EQ(items.size(), Editor::kBackgroundCount);
    menu->updateActions();
    EXPECT_TRUE(items[0]->isChecked()); // nothing stored: the first
    ASSERT_TRUE(menu->perform("onBackgroundMenuItemClick:", 2));
    EXPECT_EQ(
        foundation::UserDefaults::standardUserDefaults().integerForKey("kBackgroundPopoverSelectedCellKey"),
        2);
    for (int i = 0; i < Editor::kBackgroundCount; ++i) {
        EXPECT_EQ(items[i]->isChecked(), i == 2) << i;
        EXPECT_EQ(editor->getStateForBackgroundWithIndex(i), i == 2 ? 1 : 0);
    }
    // The background shows the chosen pattern.
    const QImage tile = imageNamedAdditional("back_medium_grey");
    ASSERT_FALSE(tile.isNull());
    const QBrush brush = editor->backgroundView()->palette().brush(QPalette::Window);
    // One pixel of the window brush's texture is compared with the same pixel of the chosen tile.
    EXPECT_EQ(brush.textureImage().pixel(3, 3), tile.pixel(3, 3));
    // Index 4 has no pattern at all.
    EXPECT_EQ(Editor::getBackgroundColorForIndex(4).style(), Qt::NoBrush);
    // A damaged stored index reads as the first.
    foundation::UserDefaults::standardUserDefaults().setInteger(9, "kBackgroundPopoverSelectedCellKey");
    EXPECT_EQ(Editor::selectedBackgroundIndex(), 0);
}

// Full screen and back must restore the window's geometry, title and file path, even when another
// file, or a file-less picture, was opened in between.
TEST_F(Menus, FullScreenRestoresTheWindowTitleAndFile) {
    const std::string first = writePhoto(dir.path().string() + "/first photo.png", 40, 30, 90);
    controller.openDocumentWithContentsOfURL(first, true);
    waitForOpen(*controller.currentDocumentController());
    QMainWindow* window = editor->window();
    window->setGeometry(100, 100, 1000, 700);
    // The resize the window system posts for that is not one of those counted below.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QRect before = window->geometry();
    // Counts resize notifications from here on: one on entering full screen and one on leaving it.
    int resizes = 0;
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, "kWindowDidResize", nullptr, [&](const foundation::Notification&) { ++resizes; });

    ASSERT_TRUE(menu->perform("toggleFullScreen:"));
    EXPECT_TRUE(editor->isFullScreen());
    EXPECT_TRUE(window->isFullScreen());
    EXPECT_EQ(editor->fullScreenButton()->state(), 1);
    // A file with a blank in its path opened meanwhile is the one shown on leaving.
    const std::string second = writePhoto(dir.path().string() + "/second photo.png", 30, 40, 90);
    controller.openDocumentWithContentsOfURL(second, true);
    waitForOpen(*controller.currentDocumentController());
    EXPECT_EQ(editor->representedFilename(), second);
    ASSERT_TRUE(menu->perform("toggleFullScreen:"));
    EXPECT_FALSE(editor->isFullScreen());
    EXPECT_FALSE(window->isFullScreen());
    EXPECT_EQ(editor->fullScreenButton()->state(), 0);
    EXPECT_EQ(window->geometry(), before);
    // "[*]" is Qt's placeholder for where the window shows its modified mark.
    EXPECT_EQ(window->windowTitle(), "second photo.png[*]");
    EXPECT_EQ(window->windowFilePath().toStdString(), second);
    EXPECT_EQ(resizes, 2);

    // A pasted picture has no file: it shows as untitled, and the edited mark made meanwhile stays.
    ASSERT_TRUE(menu->perform("toggleFullScreen:"));
    // Replaces the image with one that has no file, named Untitled, while in full screen.
    editor->openNewImage(editor->image(), "Untitled");
    editor->setDocumentEdited(true);
    ASSERT_TRUE(menu->perform("toggleFullScreen:"));
    EXPECT_EQ(window->windowTitle(), "Untitled[*]");
    EXPECT_TRUE(window->windowFilePath().isEmpty());
    EXPECT_TRUE(editor->isDocumentEdited());
    // Removed because the observer's lambda refers to this test's locals.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

// Preview quality is applied only when preferences close. High and Low map to 2 and 0; a change in
// the window writes the setting at once, and closing applies it and releases the window.
TEST_F(Menus, PreferencesReleasedOnCloseApplyAChangedQuality) {
    openPhoto();
    auto& defaults = foundation::UserDefaults::standardUserDefaults();
    defaults.setObject(foundation::Value("High"), "k_Preview_Quality");
    // Applies High, so the starting quality is known.
    editor->preferencesDidClose();
    ASSERT_EQ(PostProcess::g_preview_quality, 2);
    ASSERT_TRUE(menu->perform("preferencesMenuItemClick:"));
    QPointer<PreferencesWindowController> preferences = menu->preferencesWindowController();
    ASSERT_NE(preferences, nullptr);
    EXPECT_TRUE(preferences->isVisible());
    ASSERT_TRUE(menu->perform("preferencesMenuItemClick:")); // made once
    EXPECT_EQ(menu->preferencesWindowController(), preferences.data());

    preferences->previewQualityComboBox()->setCurrentText("Low");
    EXPECT_EQ(defaults.stringForKey("k_Preview_Quality"), "Low"); // before the window closes
    EXPECT_EQ(PostProcess::g_preview_quality, 2);
    preferences->close();
    // Closing forgets the window; the deferred delete then destroys it, which empties the
    // QPointer.
    EXPECT_EQ(menu->preferencesWindowController(), nullptr);
    EXPECT_EQ(PostProcess::g_preview_quality, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(preferences.isNull());

    ASSERT_TRUE(menu->perform("acknowledgementsMenuItemClick:"));
    QPointer<AcknowledgementsWindowController> acknowledgements = menu->acknowledgementsWindowController();
    ASSERT_NE(acknowledgements, nullptr);
    acknowledgements->close();
    EXPECT_EQ(menu->acknowledgementsWindowController(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(acknowledgements.isNull());
    // Puts High back, so later tests start from it.
    defaults.setObject(foundation::Value("High"), "k_Preview_Quality");
    editor->preferencesDidClose();
}

// For both a look's parameters and the adjustment sliders, reapplying an unchanged quality leaves
// the shown preview alone, and switching to Low renders a new one.
TEST_F(Menus, AChangedQualityRendersTheShownPreviewAgain) {
    auto& defaults = foundation::UserDefaults::standardUserDefaults();
    KXImageView* view = nullptr;
    // Polls events in slices of up to 10 ms until done() holds or the time runs out. A done() that
    // never holds just spins events for the whole time.
    auto waitFor = [](const std::function<bool()>& done, int milliseconds) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < milliseconds)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    struct Case {
        const char* tool;
        std::function<void()> showPreview;
    };
    const Case cases[] = {
        {"parameters",
         [&] {
             editor->selectPostProcess(
                 PostProcessesManager::sharedPostProcessesManager().postProcessWithName("Cool Blue"));
         }},
        {"adjustments",
         [&] {
             editor->buttonAdjustClick();
             SuperFilterToolbarViewController* toolbar = editor->superFilterToolbarController();
             ASSERT_NE(toolbar, nullptr);
             KXSlider* exposure = toolbar->slider(SuperFilterToolbarViewController::kExposureSlider);
             // Exposure is pushed to its maximum and the change reported to the toolbar, so an
             // adjusted preview gets rendered.
             exposure->setDoubleValue(exposure->maxValue());
             toolbar->sliderValueChanged(SuperFilterToolbarViewController::kExposureSlider);
         }},
    };
    for (const Case& c : cases) {
        // Each case starts from High, so the later switch to Low is a change.
        defaults.setObject(foundation::Value("High"), "k_Preview_Quality");
        editor->preferencesDidClose();
        openPhoto();
        view = editor->imageView();
        c.showPreview();
        waitFor([&] { return view->previewImage() != nullptr; }, 15000);
        const graphics::ImagePtr first = view->previewImage();
        ASSERT_NE(first, nullptr) << c.tool;

        editor->preferencesDidClose(); // unchanged: nothing renders
        // Gives a render that should not happen 300 ms to show up.
        waitFor([] { return false; }, 300);
        EXPECT_EQ(view->previewImage(), first) << c.tool;

        defaults.setObject(foundation::Value("Low"), "k_Preview_Quality");
        editor->preferencesDidClose();
        EXPECT_EQ(PostProcess::g_preview_quality, 0);
        waitFor([&] { return view->previewImage() != first; }, 15000);
        EXPECT_NE(view->previewImage(), first) << c.tool;
        // Adjustment parameters go back to their defaults and the browser tool comes back, so the
        // next case starts clean.
        if (PostProcess* adjust = editor->superFilterEffect())
            for (const auto& p : adjust->params())
                p->setValue(p->default_value());
        editor->setTool(RivorezIduvivViewController::kBrowser);
    }
    defaults.setObject(foundation::Value("High"), "k_Preview_Quality");
    editor->preferencesDidClose();
}

// Recent items appear newest first when the menu is about to show, and each one opens its file.
TEST_F(Menus, RecentItemsOpenTheirFiles) {
    RecentDocuments::clearRecentDocuments();
    const std::string first = writePhoto(dir.path().string() + "/a.png", 40, 30, 90);
    const std::string second = writePhoto(dir.path().string() + "/b.png", 20, 10, 90);
    controller.openDocumentWithContentsOfURL(first, true);
    waitForOpen(*controller.currentDocumentController());
    controller.openDocumentWithContentsOfURL(second, true);
    waitForOpen(*controller.currentDocumentController());
    auto* recent = menu->menuBar()->findChild<QMenu*>("recentMenu");
    ASSERT_NE(recent, nullptr);
    // The list is built as the menu is about to show.
    emit recent->aboutToShow();
    const std::vector<QAction*> items = menu->itemsWithAction("recentItemClick:");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->text(), "b.png");
    // The second item is the older file, a.png.
    items[1]->trigger();
    waitForOpen(*editor);
    EXPECT_EQ(editor->representedFilename(), first);
    RecentDocuments::clearRecentDocuments();
}

} // namespace
