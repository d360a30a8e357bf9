// The editor window's events: resizing with its pause, full screen, Escape, minimising and
// activation, and the window frame remembered between starts.
#include "editor/RivorezIduvivViewController.h"

#include "controls/KXButton.h"
#include "editor/ApplySession.h"
#include "editor/CropToolbarView.h"
#include "imageview/DrawingToolbarController.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/MainQueuePump.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "platform/foundation/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/SolidPicture.h"
#include "support/UiApplication.h"

#include <QMainWindow>
#include <QShortcut>
#include <QWindowStateChangeEvent>
#include <gtest/gtest.h>

namespace {

using Editor = RivorezIduvivViewController;

// Fixes the three frames returned for a 1000, 200, 700 layout under each flag value. The third
// frame is (785, 0, 15, 15) either way. With the flag set, the first frame starts at x -4 and is
// 820 wide instead of starting at 0 and being 786 wide. The second frame starts at y -15 and is
// 669 tall instead of starting at 14 and being 637 tall.
TEST(EditorWindowNumbers, PainterScrollersFollowTheSystemBranch) {
    const auto later = Editor::painterScrollerFrames(1000, 200, 700, true);
    EXPECT_EQ(later[0], graphics::Rect(-4, 0, 820, 18));
    EXPECT_EQ(later[1], graphics::Rect(782, -15, 18, 669));
    EXPECT_EQ(later[2], graphics::Rect(785, 0, 15, 15));
    const auto earlier = Editor::painterScrollerFrames(1000, 200, 700, false);
    EXPECT_EQ(earlier[0], graphics::Rect(0, 0, 786, 18));
    EXPECT_EQ(earlier[1], graphics::Rect(782, 14, 18, 637));
    EXPECT_EQ(earlier[2], graphics::Rect(785, 0, 15, 15));
}

// The remembered frame is removed before and after, so no other test starts from it.
struct ForgetSavedFrame {
    // Clearing on construction means an editor built after this member finds no remembered frame.
    ForgetSavedFrame() { forget(); }
    // Clearing again removes any frame the editor saved while it lived or when it closed.
    ~ForgetSavedFrame() { forget(); }
    static void forget() {
        foundation::UserDefaults::standardUserDefaults().removeObjectForKey(Editor::kSavedFrameName);
    }
};

// Declaration order matters here. The remembered frame is cleared before the editor reads it, and
// the undo manager is built before the editor that points to it. In reverse order, the editor is
// destroyed before the forgetting member runs again. The editor is held in a unique_ptr so that a
// test can close it early.
struct EditorWindowEvents : ::testing::Test {
    QApplication& app = uiApplication();
    appkit::MainQueuePump mainQueue;
    ForgetSavedFrame forget;
    foundation::UndoManager undo;
    std::unique_ptr<Editor> editor = std::make_unique<Editor>(&undo);
    // Counts kWindowDidResize notifications; tests reset it to zero before the step they measure.
    int resizeNotices = 0;

    // The observer is added before the geometry is set, so setup resizes are counted too. This is
    // why tests zero the count first.
    EditorWindowEvents() {
        foundation::NotificationCenter::defaultCenter().addObserver(
            this, "kWindowDidResize", nullptr, [this](const foundation::Notification&) { ++resizeNotices; });
        window()->setGeometry(40, 50, 1100, 760);
        window()->show();
        editor->openNewImage(solidPicture(QColor(90, 140, 60), 1200, 800), "Photo");
        settle();
    }
    // Removing the observer stops the lambda, which captures this, from being called after the
    // fixture is gone.
    ~EditorWindowEvents() override { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

    QMainWindow* window() const { return editor->window(); }
    KXImageView& view() const { return *editor->imageView(); }
    // Waits for the end of the resize pause and any full-screen switch.
    void settle() {
        // The predicate is never true, so the loop runs for the whole time. That time is
        // kLiveResizeEndMs plus 60 ms, converted to seconds.
        runEventLoopUntil([&] { return false; }, (Editor::kLiveResizeEndMs + 60) / 1000.0);
    }
};

// Two resizes in a row form one burst. Live resize starts with the first and sends a single
// notice, and the photo is refitted only when the pause ends.
TEST_F(EditorWindowEvents, ResizingRefitsThePhotoOnceThePauseEnds) {
    editor->setTool(Editor::kParameters);
    settle();
    resizeNotices = 0;
    const double before = view().scale();
    window()->resize(800, 620);
    window()->resize(760, 600);
    EXPECT_TRUE(editor->isLiveResize());
    EXPECT_EQ(resizeNotices, 1); // one burst, one notice
    EXPECT_TRUE(runEventLoopUntil([&] { return !editor->isLiveResize(); }, 2.0));
    EXPECT_EQ(resizeNotices, 1);
    EXPECT_LT(view().scale(), before);
    const double refit = view().scale();
    // If the end of the pause had not already fitted the photo, this unanimated fit would change
    // the scale.
    view().zoomToFitAnimated(false);
    EXPECT_DOUBLE_EQ(view().scale(), refit); // already fitted, without animation
    // The frame of a finished resize is remembered.
    EXPECT_TRUE(
        foundation::UserDefaults::standardUserDefaults().stringForKey(Editor::kSavedFrameName).has_value());
}

TEST_F(EditorWindowEvents, FullScreenHidesAndRebuildsTheCropToolbarAndRestoresTheFrame) {
    editor->setTool(Editor::kCrop);
    const QRect frame = window()->geometry();
    QWidget* toolbar = editor->cropToolbar();
    resizeNotices = 0;
    // The switch sends its notice and hides the crop toolbar before returning. The toolbar comes
    // back only once the switch has finished.
    editor->setWindowFullScreen(true);
    EXPECT_EQ(resizeNotices, 1);
    EXPECT_TRUE(toolbar->isHidden()); // hidden before the switch
    ASSERT_TRUE(runEventLoopUntil([&] { return editor->isWindowFullScreen() && toolbar->isVisible(); }, 2.0));
    EXPECT_TRUE(editor->escapeDetector()->isEnabled());
    EXPECT_EQ(editor->cropToolButton()->state(), 1);
    const int width = editor->contentView()->width();
    // Once rebuilt, the toolbar is pinned to the content view's right edge at y 140.
    EXPECT_TRUE(runEventLoopUntil([&] { return toolbar->x() == width - toolbar->width(); }, 2.0));
    EXPECT_EQ(toolbar->y(), 140);

    // Escape leaves full screen, and the window has its old frame again.
    emit editor->escapeDetector()->activated();
    // Leaving full screen puts the window back at the frame it had before entering, once the
    // resize pause has passed.
    ASSERT_TRUE(
        runEventLoopUntil([&] { return !editor->isWindowFullScreen() && toolbar->isVisible(); }, 2.0));
    settle();
    EXPECT_EQ(window()->geometry(), frame);
    EXPECT_FALSE(editor->escapeDetector()->isEnabled());
    EXPECT_TRUE(runEventLoopUntil(
        [&] { return toolbar->x() == editor->contentView()->width() - toolbar->width(); }, 2.0));
}

TEST_F(EditorWindowEvents, FullScreenInThePainterPinsTheBrushToolbarToTheRightEdge) {
    editor->setTool(Editor::kPainter);
    DrawingToolbarController* brush = editor->drawingToolbar();
    ASSERT_NE(brush, nullptr);
    ASSERT_TRUE(runEventLoopUntil([&] { return brush->isVisible(); }, 2.0));
    // This observer is removed right after the switch call, so it records only a notice sent
    // during that call.
    bool hiddenBefore = false;
    foundation::NotificationCenter::defaultCenter().addObserver(
        &hiddenBefore, "kWindowDidResize", nullptr,
        [&](const foundation::Notification&) { hiddenBefore = true; });
    editor->setWindowFullScreen(true);
    foundation::NotificationCenter::defaultCenter().removeObserver(&hiddenBefore);
    EXPECT_TRUE(hiddenBefore);
    EXPECT_TRUE(brush->isHidden());
    ASSERT_TRUE(runEventLoopUntil([&] { return brush->isVisible(); }, 2.0));
    const QWidget* content = editor->contentView();
    EXPECT_EQ(brush->x(), content->width() - brush->width());
    // The brush toolbar sits 49 below the content top and fills the height beneath it, both in
    // full screen and after leaving it.
    EXPECT_EQ(brush->y(), 49);
    EXPECT_EQ(brush->height(), content->height() - 49);
    editor->setWindowFullScreen(false);
    EXPECT_TRUE(runEventLoopUntil([&] { return !editor->isWindowFullScreen() && brush->isVisible(); }, 2.0));
    EXPECT_EQ(brush->height(), editor->contentView()->height() - 49);
}

// Outside full screen the Escape shortcut stays disabled. Calling its handler directly leaves the
// mode and the frame as they were.
TEST_F(EditorWindowEvents, EscapeOutsideFullScreenDoesNothing) {
    EXPECT_FALSE(editor->escapeDetector()->isEnabled());
    EXPECT_EQ(editor->escapeDetector()->key(), QKeySequence(Qt::Key_Escape));
    const QRect frame = window()->geometry();
    editor->escapeDetectorClick();
    settle();
    EXPECT_FALSE(editor->isWindowFullScreen());
    EXPECT_EQ(window()->geometry(), frame);
}

TEST_F(EditorWindowEvents, ParkedContinuationsRunOnceOnRestoreAndActivation) {
    int applied = 0, hidden = 0;
    editor->applySession().setContinuation([&] { ++applied; });
    editor->saveState().continueAfterHidden([&] { ++hidden; });
    // The event's argument is the previous state, so the window reads as coming back from
    // minimised.
    QWindowStateChangeEvent restored(Qt::WindowMinimized);
    QApplication::sendEvent(window(), &restored); // from minimised back to normal
    EXPECT_EQ(applied, 1);
    QApplication::sendEvent(window(), &restored);
    // A second restore does not run the continuation again, so it runs only once.
    EXPECT_EQ(applied, 1);

    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window(), &activate);
    // Activation does not run the hidden-window continuation during the event. It runs on a later
    // pass, and a second activation does not run it again.
    EXPECT_EQ(hidden, 0); // after the event
    EXPECT_TRUE(runEventLoopUntil([&] { return hidden == 1; }, 2.0));
    QApplication::sendEvent(window(), &activate);
    runEventLoopFor(0.05);
    EXPECT_EQ(hidden, 1);
}

// Opening the proportions list through its combo box and then minimising closes the popover and
// clears the popup flag.
TEST_F(EditorWindowEvents, MinimisingClosesTheProportionsList) {
    editor->setTool(Editor::kCrop);
    editor->proportionsComboBoxDidChange();
    ASSERT_NE(editor->proportionsPopover(), nullptr);
    editor->windowDidMiniaturize();
    EXPECT_EQ(editor->proportionsPopover(), nullptr);
    EXPECT_FALSE(editor->cropProportionsPopupActive());
}

// Outside the painter, disabling interaction also disables the image view. In the painter the flag
// is still set but the view stays enabled.
TEST_F(EditorWindowEvents, DialogsDisableTheImageViewOutsideThePainter) {
    editor->setDisabledInteraction(true);
    EXPECT_TRUE(editor->isDisabledInteraction());
    EXPECT_TRUE(view().isDisabled());
    editor->setDisabledInteraction(false);
    EXPECT_FALSE(view().isDisabled());
    editor->setTool(Editor::kPainter);
    editor->setDisabledInteraction(true);
    EXPECT_TRUE(editor->isDisabledInteraction());
    EXPECT_FALSE(view().isDisabled());
}

// Waiting for live resize to end lets the editor save the frame, as a finished resize does. A new
// editor built after the old one is destroyed opens at that frame.
TEST_F(EditorWindowEvents, TheFrameIsRememberedForTheNextStart) {
    window()->setGeometry(70, 80, 1000, 700);
    EXPECT_TRUE(runEventLoopUntil([&] { return !editor->isLiveResize(); }, 2.0));
    const QRect frame = window()->geometry();
    editor.reset();
    Editor next(&undo);
    EXPECT_EQ(next.window()->geometry(), frame);
}

// Each stored string here is rejected: empty, too few fields, non-numeric, five fields, a 50 by 50
// size and an oversized width. The fallback frame is centred: (1920 − 1440) / 2 = 240 and (1200 −
// 900) / 2 = 150.
TEST_F(EditorWindowEvents, ADamagedRememberedFrameIsIgnored) {
    auto& defaults = foundation::UserDefaults::standardUserDefaults();
    for (const char* damaged :
         {"", "1 2 3", "10 10 50 50", "a b c d", "0 0 1000 700 9", "0 0 99999999 700"}) {
        defaults.setObject(foundation::Value(std::string(damaged)), Editor::kSavedFrameName);
        Editor next(&undo);
        EXPECT_EQ(next.window()->geometry(), QRect(240, 150, 1440, 900)) << damaged; // centred on 1920x1200
    }
}

} // namespace
