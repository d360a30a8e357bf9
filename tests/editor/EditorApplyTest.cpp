/*
 * Tests for the progress panel on its own and for the editor's apply flow on a generated pattern
 * photo. One fixture records each delegate report from a bare panel. The other opens the photo in
 * an editor and records, in arrival order, the "processingAreCanceled" and
 * "processingCancelingAreFinished" notifications. Editor tests choose the "Cool Blue" effect, a
 * failing stub or nothing, then apply, cancel, undo, redo or save. They check the panel, the
 * dialog, the notifications, the image identity, the undo names and the edited mark.
 */
#include "editor/ProgressViewController.h"
#include "editor/ProgressViewControllerControllerDelegate.h"
#include "editor/RivorezIduvivViewController.h"

#include "controls/ImageAdditional.h"
#include "controls/KXButton.h"
#include "controls/VQDialog.h"
#include "controls/VQProgressBar.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessesManager.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/MainQueuePump.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "support/EventLoop.h"
#include "support/StubEffects.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include <QLabel>
#include <QMainWindow>
#include <gtest/gtest.h>

namespace {

// Stores the `isCanceled` flag of every report in order, so a test can check both how many reports
// came and what kind each was.
struct ProgressRecorder : ProgressViewControllerControllerDelegate {
    std::vector<bool> ends; // isCanceled of each report
    void modalViewControllerDidFinish(QObject*, bool isCanceled) override { ends.push_back(isCanceled); }
};

struct Panel : ::testing::Test {
    QApplication& app = uiApplication();
    ProgressRecorder recorder;
    ProgressViewController panel;
    Panel() { panel.setDelegate(&recorder); }
};

TEST_F(Panel, ShowsTheTitleAndThePercentage) {
    // A fresh panel shows an empty title and "0%" with the bar at 0.
    EXPECT_EQ(panel.titleTextField()->text(), "");
    EXPECT_EQ(panel.progressTextField()->text(), "0%");
    EXPECT_EQ(panel.progressIndicator()->doubleValue(), 0);

    panel.setTitle("Applying Cool Blue filter");
    panel.updateProgress(100);
    EXPECT_EQ(panel.titleTextField()->text(), "Applying Cool Blue filter");
    EXPECT_EQ(panel.progressTextField()->text(), "100%");
    EXPECT_EQ(panel.progressIndicator()->doubleValue(), 100);
    // A null QString clears the title back to empty.
    panel.setTitle(QString());
    EXPECT_EQ(panel.titleTextField()->text(), "");
}

// Every case must end in exactly one report and a disabled cancel button, whatever follows the
// first ending.
TEST_F(Panel, ReportsTheEndOrTheCancelOnce) {
    struct Case {
        const char* name;
        std::function<void(ProgressViewController&)> act;
        std::vector<bool> expected;
    };
    const std::vector<Case> cases = {
        {"cancel pressed twice",
         [](ProgressViewController& p) { p.cancelButtonClick(), p.cancelButtonClick(); },
         {true}},
        {"finish, then cancel",
         [](ProgressViewController& p) { p.processFinish(), p.cancelButtonClick(); },
         {false}},
        {"cancel by the mouse",
         [](ProgressViewController& p) { p.cancelButton()->click(), p.cancelButtonClick(); },
         {true}},
    };
    for (const Case& c : cases) {
        // A fresh recorder and panel for each case, so reports from one case never carry into the
        // next.
        ProgressRecorder recorder;
        ProgressViewController fresh;
        fresh.setDelegate(&recorder);
        c.act(fresh);
        EXPECT_EQ(recorder.ends, c.expected) << c.name;
        EXPECT_FALSE(fresh.cancelButton()->isEnabled()) << c.name;
    }
}

// Builds a 96 by 64 pattern image by default.
graphics::ImagePtr patternPhoto(int width = 96, int height = 64) {
    return makeSourceImage(width, height, patternColour);
}

struct EditorApply : ::testing::Test {
    QApplication& app = uiApplication();
    appkit::MainQueuePump mainQueue;
    foundation::UndoManager undo;
    StubPixelEffect failing; // outlives the editor, which may still name it to the engine
    RivorezIduvivViewController editor{&undo};
    // Names of the observed notifications, in the order they arrived.
    std::vector<std::string> notes;

    EditorApply() {
        auto& center = foundation::NotificationCenter::defaultCenter();
        // Each lambda captures `this` and a pointer to a string literal, which lives for the whole
        // program.
        for (const char* name : {"processingAreCanceled", "processingCancelingAreFinished"})
            center.addObserver(this, name, nullptr,
                               [this, name](const foundation::Notification&) { notes.push_back(name); });
        editor.openWithSavingCurrentImageNewImage(patternPhoto());
        runEventLoopFor(0.05);
    }
    // Removes the observer, since its callbacks write into this fixture through `this`.
    ~EditorApply() override { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

    // Uses EXPECT rather than ASSERT, so a missing effect returns null and the test can assert on
    // it itself.
    PostProcess* look(const char* name) {
        PostProcess* effect = PostProcessesManager::sharedPostProcessesManager().postProcessWithName(name);
        EXPECT_NE(effect, nullptr) << name;
        return effect;
    }
    // Checks for null first, so the check is false when no dialog exists.
    bool dialogShown() const { return editor.currentDialog() && editor.currentDialog()->isShown(); }
};

// The wait of a large photo's open comes up while an apply runs (the apply began after the
// open): the apply keeps its panel, which ends it as usual.
TEST_F(EditorApply, AnOpensWaitComingUpKeepsTheRunningApplysPanel) {
    graphics::ImagePtr opened = editor.image();
    editor.selectPostProcess(look("Cool Blue"));
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 20.0));
    editor.applyButtonDidClick(editor.filterToolbarController());
    ASSERT_NE(editor.progressViewController(), nullptr);
    editor.photoOpener().aboveCap(); // as the open's worker reports a photo above the cap
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.image() != opened; }, 20.0));
    // Once the new image lands, the apply's panel is gone and the tool is back to the browser.
    EXPECT_EQ(editor.progressViewController(), nullptr);
    EXPECT_EQ(editor.tool(), RivorezIduvivViewController::kBrowser);
    editor.continueOpenImage(nullptr); // the open ends with nothing to show
    runEventLoopFor(0.05);
}

TEST_F(EditorApply, ApplyShowsTheProgressPanelAndEndsInOneNamedUndoStep) {
    graphics::ImagePtr opened = editor.image();
    PostProcess* effect = look("Cool Blue");
    ASSERT_NE(effect, nullptr);
    editor.selectPostProcess(effect);
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 20.0));

    editor.applyButtonDidClick(editor.filterToolbarController());
    ASSERT_NE(editor.progressViewController(), nullptr);
    EXPECT_TRUE(dialogShown());
    // The panel title embeds the effect's name in "Applying %1 filter".
    EXPECT_EQ(editor.progressViewController()->title(),
              QString("Applying %1 filter").arg(QString::fromStdString(effect->get_name())));

    ASSERT_TRUE(runEventLoopUntil([&] { return editor.image() != opened; }, 20.0));
    EXPECT_EQ(editor.progressViewController(), nullptr);
    EXPECT_EQ(editor.currentDialog(), nullptr);
    // A completed apply posts only the finishing notification, never the cancel one.
    EXPECT_EQ(notes, std::vector<std::string>{"processingCancelingAreFinished"});
    EXPECT_EQ(editor.tool(), RivorezIduvivViewController::kBrowser);
    runEventLoopFor(0.1);
    ASSERT_TRUE(undo.canUndo());
    EXPECT_EQ(undo.undoActionName(), effect->get_name());

    editor.buttonUndoClick();
    EXPECT_EQ(editor.image(), opened);
}

TEST_F(EditorApply, TheEditedMarkFollowsUndoAndRedoBackToTheSavedPicture) {
    graphics::ImagePtr opened = editor.image();
    EXPECT_FALSE(editor.isDocumentEdited());
    editor.selectPostProcess(look("Cool Blue"));
    runEventLoopFor(0.05);
    editor.applyButtonDidClick(editor.filterToolbarController());
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.image() != opened; }, 20.0));
    runEventLoopFor(0.05);
    EXPECT_TRUE(editor.isDocumentEdited());

    // Back to the opened photo and forth again.
    while (editor.image() != opened && undo.canUndo())
        undo.undo();
    EXPECT_FALSE(editor.isDocumentEdited());
    while (editor.image() == opened && undo.canRedo())
        undo.redo();
    EXPECT_TRUE(editor.isDocumentEdited());

    // Saved, the applied picture is the clean one.
    TemporaryDirectory dir;
    // Saves as PNG; the saved picture then counts as unedited, and undo and redo away from it and
    // back must follow that.
    ASSERT_TRUE(editor.saveImageAtPath(dir.file("saved.png"), "public.png", editor.imageProperties(), false));
    EXPECT_FALSE(editor.isDocumentEdited());
    const graphics::ImagePtr saved = editor.image();
    while (editor.image() == saved && undo.canUndo())
        undo.undo();
    EXPECT_TRUE(editor.isDocumentEdited());
    while (editor.image() != saved && undo.canRedo())
        undo.redo();
    EXPECT_EQ(editor.image(), saved);
    EXPECT_FALSE(editor.isDocumentEdited());
}

TEST_F(EditorApply, CancelRightAfterTheRequestKeepsThePhotoAndALaterApplyWorks) {
    graphics::ImagePtr opened = editor.image();
    PostProcess* effect = look("Cool Blue");
    ASSERT_NE(effect, nullptr);
    editor.selectPostProcess(effect);
    runEventLoopFor(0.05);

    // No event is handled between the request and the cancel: a finish already on its way must
    // still not land.
    editor.applyButtonDidClick(editor.filterToolbarController());
    ASSERT_NE(editor.progressViewController(), nullptr);
    editor.progressViewController()->cancelButtonClick();
    // Cancel removes the panel at once and posts the cancel notification before the finishing one.
    EXPECT_EQ(editor.progressViewController(), nullptr);
    EXPECT_EQ(notes, (std::vector<std::string>{"processingAreCanceled", "processingCancelingAreFinished"}));
    // Half a second of events gives any late finish time to land, so the photo checks below mean
    // it did not.
    runEventLoopFor(0.5);
    EXPECT_EQ(editor.image(), opened);
    EXPECT_FALSE(editor.isDocumentEdited());

    // Chooses the effect again only if the cancel left the parameters tool.
    if (editor.tool() != RivorezIduvivViewController::kParameters) editor.selectPostProcess(effect);
    editor.applyButtonDidClick(editor.filterToolbarController());
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.image() != opened; }, 20.0));
    EXPECT_EQ(editor.currentDialog(), nullptr);
}

TEST_F(EditorApply, AFailedRunTakesThePanelAwayAndChangesNothing) {
    graphics::ImagePtr opened = editor.image();
    // The stub is set to fail while preparing, so the apply ends without a result.
    failing.failsPreparation = true;
    editor.selectPostProcess(&failing);
    runEventLoopFor(0.05);
    editor.applyButtonDidClick(editor.filterToolbarController());
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.currentDialog() == nullptr; }, 20.0));
    EXPECT_EQ(editor.image(), opened);
    EXPECT_FALSE(editor.isDocumentEdited());
    // Clears the choice, so the editor no longer has the stub selected.
    editor.selectPostProcess(nullptr);
}

TEST_F(EditorApply, ApplyingWithNothingChosenOnlyExplains) {
    graphics::ImagePtr opened = editor.image();
    // With no effect or preset chosen, the request opens no dialog or panel and leaves the image
    // as it is.
    editor.generateImageForSelectedPostProcessOrPreset();
    EXPECT_EQ(editor.currentDialog(), nullptr);
    EXPECT_EQ(editor.progressViewController(), nullptr);
    EXPECT_EQ(editor.image(), opened);
}

} // namespace
