// The top bar's tool buttons, clicked with the mouse, take the window into their tools.
#include "editor/RivorezIduvivViewController.h"

#include "controls/ImageAdditional.h"
#include "controls/KXButton.h"
#include "platform/appkit/MainQueuePump.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UndoManager.h"
#include "support/ShownAlert.h"
#include "support/UiApplication.h"

#include <QFileDialog>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using Editor = RivorezIduvivViewController;

// Sends a left-button press and then a release at the widget's centre, giving both local and
// global positions. sendEvent delivers each one synchronously to the widget. The press lists
// LeftButton as held and the release lists no buttons. The single run-loop pass lets work queued
// by the click finish before the caller checks the result.
void clickButton(QWidget* widget) {
    const QPointF at = widget->rect().center(), global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    foundation::RunLoop::runOnce();
}

// Members are built in declaration order. The application comes first so that widgets can be made,
// and the undo manager comes before the editor, which takes its address.
struct TopBarButtons : ::testing::Test {
    QApplication& app = uiApplication();
    appkit::MainQueuePump mainQueue;
    foundation::UndoManager undo;
    Editor editor{&undo};

    // Opens a 96 by 64 solid picture as "Photo" in a window sized 1200 by 800. The window is shown
    // first so that its buttons report themselves visible, and one run-loop pass lets the opening
    // settle.
    TopBarButtons() {
        QImage picture(96, 64, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::darkCyan);
        editor.window()->resize(1200, 800);
        editor.window()->show();
        editor.openNewImage(ImageAdditional::fromQImage(picture), "Photo");
        foundation::RunLoop::runOnce();
    }
};

TEST_F(TopBarButtons, EachToolButtonEntersItsToolAndEffectsReturnsToTheBrowser) {
    struct Case {
        KXButton* button;
        int32_t tool;
    };
    // Each top-bar button is paired with the tool id that clicking it must set.
    const Case cases[] = {{editor.cropToolButton(), Editor::kCrop},
                          {editor.rotateToolButton(), Editor::kRotate},
                          {editor.adjustButton(), Editor::kAdjust}};
    for (const Case& c : cases) {
        // ASSERT ends the test at the first button that is hidden or disabled. The object name
        // labels which button it was.
        ASSERT_TRUE(c.button->isVisible() && c.button->isEnabled()) << c.button->objectName().toStdString();
        clickButton(c.button);
        EXPECT_EQ(editor.tool(), c.tool) << c.button->objectName().toStdString();
        // Leaving crop asks whether to apply its frame: "No" keeps the photo as it is.
        // Tied to the window, so an answer never waited for cannot fire in a later test of the program.
        if (c.tool == Editor::kCrop)
            QTimer::singleShot(50, editor.window(), [] { answer(shownTopLevelAlert(), 0); });
        // The fx button is what leaves each tool for the browser. For crop, this click is what
        // raises the question that the timer set just above answers.
        clickButton(editor.fxToolButton());
        EXPECT_EQ(editor.tool(), Editor::kBrowser) << c.button->objectName().toStdString();
    }
}

TEST_F(TopBarButtons, OpenAndSaveShowTheirPanelsAndFullScreenToggles) {
    struct Case {
        KXButton* button;
        const char* panel;
    };
    // Each panel string is the object name that the click's file dialog is looked up by.
    for (const Case& c :
         {Case{editor.openImageButton(), "openPanel"}, Case{editor.saveButton(), "savePanel"}}) {
        ASSERT_TRUE(c.button->isVisible() && c.button->isEnabled()) << c.panel;
        clickButton(c.button);
        // findChild searches every descendant of the window. It returns null when no dialog with
        // that name hangs under the window.
        auto* panel = editor.window()->findChild<QFileDialog*>(c.panel);
        ASSERT_NE(panel, nullptr) << c.panel;
        EXPECT_TRUE(panel->isVisible()) << c.panel;
        // Closes the panel without choosing a file. The run-loop pass finishes the closing before
        // the next button is clicked.
        panel->reject();
        foundation::RunLoop::runOnce();
    }
    // The button's state follows the mode: 1 after the first click turns full screen on, and 0
    // after the second turns it off.
    clickButton(editor.fullScreenButton());
    EXPECT_TRUE(editor.isFullScreen());
    EXPECT_EQ(editor.fullScreenButton()->state(), 1);
    clickButton(editor.fullScreenButton());
    EXPECT_FALSE(editor.isFullScreen());
    EXPECT_EQ(editor.fullScreenButton()->state(), 0);
}

} // namespace
