/*
 * These tests check how the process-wide extension switch changes the editor. It decides which
 * top-bar and browser controls are visible, where the browser bar places its controls at several
 * window widths, and whether the strip starts collapsed. It also decides whether dropped or pasted
 * data is accepted and whether successful saves are counted in user defaults. Build sets the
 * switch, then constructs one editor in a shown 1200x800 window, and resets the switch when it
 * goes away. The Item tables pair a label with a lookup, so the same lists are checked against
 * both builds.
 */
#include "editor/RivorezIduvivViewController.h"
#include "editor/browser/SelectPostProcessViewController.h"

#include "controls/ImageAdditional.h"
#include "controls/KXButton.h"
#include "controls/VQTextView.h"
#include "platform/foundation/UndoManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/ExtensionBuild.h"
#include "support/EditorWindow.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include <QMainWindow>
#include <QMimeData>
#include <QUrl>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One editor per test: the switch is process-wide and every layout reads it.
struct Build {
    QApplication& app = uiApplication();
    foundation::UndoManager undo;
    std::unique_ptr<RivorezIduvivViewController> editor;

    // The switch is set before the controller is constructed, so the editor is built under it.
    // processEvents lets the shown window lay out before any test reads positions or visibility.
    explicit Build(bool extension) {
        services::ExtensionBuild::setOn(extension);
        editor = std::make_unique<RivorezIduvivViewController>(&undo);
        editor->hooks().terminate = nullptr;
        editor->window()->resize(1200, 800);
        editor->window()->show();
        QApplication::processEvents();
    }
    // Resetting to false means the next test in the same process starts from the application build
    // unless it sets the switch itself.
    ~Build() { services::ExtensionBuild::setOn(false); }
    SelectPostProcessViewController* browser() const { return editor->selectPostProcessViewController(); }
    QWidget* topBarButton(const char* name) const { return editor->topBarView()->findChild<QWidget*>(name); }
};

// The name only labels failure messages. find returns the widget from a given Build, and a null
// result stops the check at ASSERT_NE.
struct Item {
    const char* name;
    QWidget* (*find)(const Build&);
};
const Item kHiddenInTheExtension[] = {
    {"Open Image", [](const Build& b) { return b.topBarButton("openImageButton"); }},
    {"Share", [](const Build& b) { return b.topBarButton("shareButton"); }},
    {"Presets tab", [](const Build& b) -> QWidget* { return b.browser()->tabButtonPresets(); }},
    {"search field", [](const Build& b) -> QWidget* { return b.browser()->searchField(); }},
    {"strip arrows", [](const Build& b) -> QWidget* { return b.browser()->arrowsContainerView(); }},
};
const Item kShownInBoth[] = {
    {"Save", [](const Build& b) { return b.topBarButton("saveButton"); }},
    {"Undo", [](const Build& b) -> QWidget* { return b.editor->undoButton(); }},
    {"Effects tab", [](const Build& b) -> QWidget* { return b.browser()->tabButtonEffects(); }},
    {"Frames tab", [](const Build& b) -> QWidget* { return b.browser()->tabButtonFrames(); }},
    {"categories", [](const Build& b) -> QWidget* { return b.browser()->categoriesPopupButton(); }},
    {"favourites", [](const Build& b) -> QWidget* { return b.browser()->favoritesCheckBox(); }},
    {"random", [](const Build& b) -> QWidget* { return b.browser()->randomButton(); }},
};
// The application collapses the strip at start and keeps the button out of sight until a photo
// opens; the extension leaves both alone.
const Item kHiddenInTheApplication[] = {
    {"hide panel", [](const Build& b) -> QWidget* { return b.browser()->hidePostProcessesButton(); }},
};

// At start the application shows every item of the first two tables but keeps the hide-panel
// button out of sight.
TEST(ExtensionBuild, TheApplicationShowsEveryItemButTheHidePanelButton) {
    Build application(false);
    std::vector<Item> every(std::begin(kHiddenInTheExtension), std::end(kHiddenInTheExtension));
    every.insert(every.end(), std::begin(kShownInBoth), std::end(kShownInBoth));
    for (const Item& item : every) {
        ASSERT_NE(item.find(application), nullptr) << item.name;
        EXPECT_TRUE(item.find(application)->isVisible()) << item.name;
    }
    for (const Item& item : kHiddenInTheApplication) {
        ASSERT_NE(item.find(application), nullptr) << item.name;
        EXPECT_FALSE(item.find(application)->isVisible()) << item.name;
    }
    // The places the extension's bar is measured from.
    EXPECT_EQ(application.browser()->categoriesPopupButton()->x(), 290);
    EXPECT_EQ(application.browser()->favoritesCheckBox()->x(), 482);
    EXPECT_EQ(application.browser()->randomButton()->x(), 620);
    EXPECT_GT(application.topBarButton("saveButton")->x(), 10);
}

// The hide-panel button, hidden in the application at start, is visible here.
TEST(ExtensionBuild, TheExtensionHidesItsItemsAndKeepsTheRest) {
    Build extension(true);
    for (const Item& item : kHiddenInTheExtension) {
        ASSERT_NE(item.find(extension), nullptr) << item.name;
        EXPECT_FALSE(item.find(extension)->isVisible()) << item.name;
    }
    for (const Item& item : kShownInBoth)
        EXPECT_TRUE(item.find(extension)->isVisible()) << item.name;
    for (const Item& item : kHiddenInTheApplication)
        EXPECT_TRUE(item.find(extension)->isVisible()) << item.name;
    // The top bar closes up over the hidden buttons.
    EXPECT_EQ(extension.topBarButton("saveButton")->x(), 10);
}

TEST(ExtensionBuild, TheBrowserBarMovesByTheWidthsOfWhatItHidesAtEveryLayout) {
    Build extension(true);
    SelectPostProcessViewController* browser = extension.browser();
    // Widths are tried in a non-monotonic order (1200, 1400, 1000), so each check must hold after
    // both growing and shrinking the window.
    for (int width : {1200, 1400, 1000}) {
        extension.editor->window()->resize(width, 800);
        QApplication::processEvents();
        const int presets = browser->tabButtonPresets()->width();
        // Favourites and categories move left by the width of the hidden Presets tab. With a
        // 60-pixel tab, favourites would sit at 422 and categories at 230.
        EXPECT_EQ(browser->favoritesCheckBox()->x(), 482 - presets) << width;
        EXPECT_EQ(browser->categoriesPopupButton()->x(), 290 - presets) << width;
        // Add Preset (missing: 30) + frame button (missing: 0) + the search field and 30.
        EXPECT_EQ(browser->randomButton()->x(), 620 + 30 + 0 + browser->searchField()->width() + 30) << width;
        // However far random moves, it must still end left of the hide-panel button.
        EXPECT_LT(browser->randomButton()->geometry().right(), browser->hidePostProcessesButton()->x())
            << width;
    }
}

// The application's strip starts collapsed under the splash; opening a photo brings the strip and
// its button back. The extension's strip is never collapsed by the start.
TEST(ExtensionBuild, OnlyTheApplicationCollapsesTheStripUntilAPhotoOpens) {
    TemporaryDirectory dir;
    const std::string photo = dir.file("photo.png");
    QImage picture(48, 32, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // A small real PNG is written so openWithSavingCurrentImageURL has a file to load.
    ASSERT_TRUE(picture.save(QString::fromStdString(photo)));
    for (bool extension : {false, true}) {
        Build build(extension);
        SelectPostProcessViewController* browser = build.browser();
        // Before any photo, the application's strip is collapsed with button state 0, while the
        // extension's strip is open with state 1.
        EXPECT_EQ(browser->bottomContentViewHidden(), !extension) << extension;
        EXPECT_EQ(browser->hidePostProcessesButton()->state(), extension ? 1 : 0) << extension;
        build.editor->openWithSavingCurrentImageURL(photo);
        waitForOpen(*build.editor);
        QApplication::processEvents();
        ASSERT_NE(build.editor->image(), nullptr);
        // After the open, both builds agree: the strip is shown and the button is visible with
        // state 1.
        EXPECT_FALSE(browser->bottomContentViewHidden()) << extension;
        EXPECT_TRUE(browser->hidePostProcessesButton()->isVisible()) << extension;
        EXPECT_EQ(browser->hidePostProcessesButton()->state(), 1) << extension;
        // The button still collapses and restores the strip.
        browser->hidePostProcessesButton()->click();
        EXPECT_TRUE(browser->bottomContentViewHidden()) << extension;
        browser->hidePostProcessesButton()->click();
        EXPECT_FALSE(browser->bottomContentViewHidden()) << extension;
    }
}

// A drop or a paste would replace the library's photo, which Done then writes under its name.
TEST(ExtensionBuild, OnlyTheApplicationReadsDroppedOrPastedPictures) {
    TemporaryDirectory dir;
    const std::string other = dir.file("other.png");
    QImage picture(50, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(other)));
    // There are two payloads, a file URL and raw image data. Both are accepted only when the
    // switch is off.
    QMimeData file, image;
    file.setUrls({QUrl::fromLocalFile(QString::fromStdString(other))});
    image.setImageData(picture);
    for (bool extension : {false, true}) {
        Build build(extension);
        EXPECT_EQ(build.editor->canReadDataFromPasteboard(&file), !extension) << extension;
        EXPECT_EQ(build.editor->canReadDataFromPasteboard(&image), !extension) << extension;
    }
}

TEST(ExtensionSaves, EachWrittenSaveCountsUntilTheReviewIsDeclinedAndAFailureNeverCounts) {
    QApplication& app = uiApplication();
    (void)app;
    TemporaryDirectory dir;
    auto& defaults = foundation::UserDefaults::standardUserDefaults();
    // Removing the count and clearing the never-show flag makes the count start from nothing,
    // whatever earlier runs left in the standard defaults.
    defaults.removeObjectForKey("PictavoCountOfSavingsIntegerValue");
    defaults.setBool(false, "PictavoNeverShowReviewAppBoolValue");
    // The switch is set before the editor is constructed, as Build does.
    services::ExtensionBuild::setOn(true);
    foundation::UndoManager undo;
    RivorezIduvivViewController editor(&undo);
    editor.hooks().terminate = nullptr;
    QImage picture(12, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    // The picture is opened from memory, so no file on disk backs the editor's image.
    editor.openWithSavingCurrentImageNewImage(ImageAdditional::fromQImage(picture));
    ASSERT_NE(editor.image(), nullptr);

    const auto count = [&] { return defaults.integerForKey("PictavoCountOfSavingsIntegerValue"); };
    EXPECT_TRUE(editor.saveImageAtPath(dir.file("a.png"), "public.png", {}, true));
    EXPECT_TRUE(editor.saveImageAtPath(dir.file("b.png"), "public.png", {}, true));
    EXPECT_EQ(count(), 2);
    // The folder does not exist inside the temporary directory, so the write fails, returns false
    // and leaves the count at 2.
    EXPECT_FALSE(editor.saveImageAtPath(dir.file("no/such/folder/c.png"), "public.png", {}, true));
    EXPECT_EQ(count(), 2);

    // Once the flag is set, a successful save no longer raises the count.
    defaults.setBool(true, "PictavoNeverShowReviewAppBoolValue");
    EXPECT_TRUE(editor.saveImageAtPath(dir.file("d.png"), "public.png", {}, true));
    EXPECT_EQ(count(), 2);

    // The application build keeps no count.
    defaults.setBool(false, "PictavoNeverShowReviewAppBoolValue");
    // The switch is left off at the end, so later tests start from the application build.
    services::ExtensionBuild::setOn(false);
    EXPECT_TRUE(editor.saveImageAtPath(dir.file("e.png"), "public.png", {}, true));
    EXPECT_EQ(count(), 2);
}

} // namespace
