// The editor from the keyboard alone: Tab walks its controls, Space and Return press the focused
// button, and the window's own keys still work while a control has the focus; its icon-only
// buttons are named for screen readers and light up under the pointer.
#include "controls/KXButton.h"
#include "controls/KXSlider.h"
#include "controls/VQTextView.h"
#include "controls/ViewAlpha.h"
#include "editor/SelectPostProcessViewController.h"
#include "support/EditorWindow.h"
#include "support/EventLoop.h"

#include <QAccessible>
#include <QKeyEvent>
#include <gtest/gtest.h>
#include <set>

namespace {

struct Keyboard : ::testing::Test {
    EditorWindow w;
    QMainWindow* window = w.editor.window();

    void SetUp() override {
        w.openPhoto();
        window->activateWindow();
        ASSERT_TRUE(runEventLoopUntil([&] { return QApplication::activeWindow() == window; }, 5.0));
    }
    // Where the platform delivers a key: the focused control, else the window.
    static QWidget* receiver(QWidget* window) {
        QWidget* focused = QApplication::focusWidget();
        return focused ? focused : window;
    }
    void key(int code, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
        QApplication::sendEvent(receiver(window), &press);
        QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
        QApplication::sendEvent(receiver(window), &release);
    }
    // Tab until the focus comes back to where the walk began; the controls in the order reached.
    std::vector<QWidget*> walk() {
        std::vector<QWidget*> stops;
        for (int i = 0; i < 300; ++i) {
            key(Qt::Key_Tab, "\t");
            QWidget* now = QApplication::focusWidget();
            if (!now || (!stops.empty() && now == stops.front())) break;
            stops.push_back(now);
        }
        return stops;
    }
    static bool shown(QWidget* control) {
        for (QWidget* view = control; view; view = view->parentWidget())
            if (!view->isVisible() || ViewAlpha::alpha(view) <= 0) return false;
        return true;
    }
};

TEST_F(Keyboard, TabWalksEveryShownControlAndSpacePressesTheFocusedButton) {
    // Return in the search field ends its editing and leaves the keyboard with the window itself,
    // where the walk starts.
    VQTextView* search = w.editor.selectPostProcessViewController()->searchField();
    search->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), search);
    key(Qt::Key_Return, "\r");
    ASSERT_EQ(QApplication::focusWidget(), window);

    const std::vector<QWidget*> stops = walk();
    ASSERT_GE(stops.size(), 10u) << "Tab reached " << stops.size() << " controls";
    EXPECT_EQ(std::set<QWidget*>(stops.begin(), stops.end()).size(), stops.size()); // each once
    for (QWidget* control : stops) {
        SCOPED_TRACE(control->metaObject()->className() + (" " + control->accessibleName().toStdString()));
        EXPECT_TRUE(shown(control));
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(reader, nullptr);
        if (auto* button = qobject_cast<KXButton*>(control)) {
            EXPECT_TRUE(button->isEnabled());
            EXPECT_FALSE(reader->text(QAccessible::Name).isEmpty());
        }
    }
    // Every button a user can see and use is among them.
    for (KXButton* button : window->findChildren<KXButton*>())
        if (shown(button) && button->isEnabled() && button->isInitialized())
            EXPECT_NE(std::find(stops.begin(), stops.end(), button), stops.end())
                << button->accessibleName().toStdString();
    const auto crop = std::find(stops.begin(), stops.end(), w.editor.cropToolButton());
    ASSERT_NE(crop, stops.end());
    const auto random =
        std::find(stops.begin(), stops.end(), w.editor.selectPostProcessViewController()->randomButton());
    EXPECT_NE(random, stops.end());

    EXPECT_EQ(std::find(stops.begin(), stops.end(), window), stops.end());

    // Tab on to the crop tool's button and press Space: the crop tool opens.
    while (QApplication::focusWidget() != w.editor.cropToolButton())
        key(Qt::Key_Tab, "\t");
    ASSERT_NE(w.editor.tool(), RivorezIduvivViewController::kCrop);
    key(Qt::Key_Space, " ");
    endPass();
    EXPECT_EQ(w.editor.tool(), RivorezIduvivViewController::kCrop);
}

TEST_F(Keyboard, TheWindowsKeysStillWorkWhileAControlHasTheFocus) {
    auto* browser = w.editor.selectPostProcessViewController();
    browser->selectEffectIndex(1, false);
    ASSERT_EQ(w.editor.tool(), RivorezIduvivViewController::kParameters);
    ASSERT_TRUE(runEventLoopUntil([&] { return w.editor.compareButton()->isEnabled(); }, 20.0));
    browser->randomButton()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), browser->randomButton());
    key(Qt::Key_Right, "");
    EXPECT_EQ(browser->currentEffectIndex(), 2);
    key(Qt::Key_Semicolon, ";");
    EXPECT_EQ(w.editor.compareButton()->state(), 1);
    key(Qt::Key_Semicolon, ";");
    EXPECT_EQ(w.editor.compareButton()->state(), 0);
}

} // namespace

namespace {

// The browser's icon-only buttons: named for screen readers, with a tooltip, lit under the pointer.
TEST_F(Keyboard, IconOnlyBrowserButtonsHaveNamesAndLightUnderThePointer) {
    auto* browser = w.editor.selectPostProcessViewController();
    struct Case {
        KXButton* button;
        const char* name;
    } cases[] = {{browser->nextEffectButton(), "Next Effect"},
                 {browser->randomButton(), "Random Effect"},
                 {browser->hidePostProcessesButton(), "Hide or Show Previews"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.button->title().isEmpty());
        EXPECT_EQ(c.button->toolTip(), c.name);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(c.button)->text(QAccessible::Name), c.name);
        const QImage normal = c.button->displayedImage();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), c.button->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(c.button, &enter);
        EXPECT_TRUE(c.button->isHighlighted());
        EXPECT_NE(c.button->displayedImage(), normal);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(c.button, &leave);
        EXPECT_FALSE(c.button->isHighlighted());
        EXPECT_EQ(c.button->displayedImage(), normal);
    }
}

} // namespace
