// The editor from the keyboard alone: Tab walks its controls, Space and Return press the focused
// button, and the window's own keys still work while a control has the focus; its icon-only
// buttons are named for screen readers and light up under the pointer.
#include "controls/KXButton.h"
#include "controls/KXSlider.h"
#include "controls/KXTableView.h"
#include "controls/VQTextView.h"
#include "controls/ViewAlpha.h"
#include "editor/CropToolbarView.h"
#include "editor/FilterToolbarViewController.h"
#include "editor/RotationPanelView.h"
#include "editor/SuperFilterToolbarViewController.h"
#include "editor/browser/KXTableViewCell.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "engine/CustomPreset.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "imageview/KXImageView.h"
#include "support/EditorWindow.h"
#include "support/EventLoop.h"
#include "support/KeyTyping.h"

#include <QAccessible>
#include <QKeyEvent>
#include <algorithm>
#include <functional>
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

// A control faded out is not there: a preset's panel has no Draw button, and neither Tab nor Space
// reaches the one it holds faded out.
TEST_F(Keyboard, AFadedOutButtonTakesNoFocusAndPressesNothing) {
    EffectRecord record;
    record[CustomPresetEffectNameKey] = foundation::Value(std::string("Cool Blue"));
    w.editor.selectPreset(std::make_shared<CustomPreset>(std::vector<EffectRecord>{record}, "Cool"));
    endPass();
    FilterToolbarViewController* sidebar = w.editor.filterToolbarController();
    ASSERT_NE(sidebar, nullptr);
    ASSERT_EQ(ViewAlpha::alpha(sidebar->drawButton()), 0);
    window->setFocus(Qt::OtherFocusReason);
    const std::vector<QWidget*> stops = walk();
    EXPECT_NE(std::find(stops.begin(), stops.end(), sidebar->applyButton()), stops.end());
    EXPECT_EQ(std::find(stops.begin(), stops.end(), sidebar->drawButton()), stops.end());
    for (QWidget* control : stops) {
        SCOPED_TRACE(control->metaObject()->className() + (" " + control->accessibleName().toStdString()));
        EXPECT_TRUE(shown(control));
    }
    // A Space that reaches it all the same presses nothing.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(sidebar->drawButton(), &space);
    QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(sidebar->drawButton(), &spaceUp);
    endPass();
    EXPECT_EQ(w.editor.tool(), RivorezIduvivViewController::kParameters);
    EXPECT_EQ(w.editor.drawingToolbar(), nullptr);

    // Faded in again, with a look of its own, it takes the keyboard as before.
    w.editor.selectPostProcessViewController()->selectEffectIndex(1, false);
    endPass();
    sidebar = w.editor.filterToolbarController();
    ASSERT_NE(sidebar, nullptr);
    ASSERT_TRUE(runEventLoopUntil([&] { return ViewAlpha::alpha(sidebar->drawButton()) == 1; }, 2));
    EXPECT_EQ(sidebar->drawButton()->focusPolicy(), Qt::TabFocus);
}

// Return presses the open panel's default button, Escape its cancel.
TEST_F(Keyboard, ReturnAppliesAndEscapeCancelsTheOpenPanel) {
    using Editor = RivorezIduvivViewController;
    using Toolbar = SuperFilterToolbarViewController;
    RivorezIduvivViewController& editor = w.editor;
    const auto lookShown = [&] {
        editor.selectPostProcessViewController()->selectEffectIndex(1, false);
        endPass();
        ASSERT_TRUE(runEventLoopUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 20));
    };
    const auto adjusted = [&] {
        editor.adjustButton()->click();
        endPass();
        KXSlider* exposure = editor.superFilterToolbarController()->slider(Toolbar::kExposureSlider);
        exposure->setDoubleValue(exposure->maxValue());
        editor.superFilterToolbarController()->sliderValueChanged(Toolbar::kExposureSlider);
        ASSERT_TRUE(runEventLoopUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 20));
    };
    const auto cropped = [&] {
        editor.cropToolButton()->click();
        endPass();
        VQTextView* width = editor.cropToolbar()->cropResolutionX();
        width->setFocus(Qt::MouseFocusReason);
        width->selectAll();
        typeText(width, "40");
        key(Qt::Key_Tab, "\t"); // ends the typing
        ASSERT_TRUE(editor.cropToolbar()->applyCropButton()->isEnabled());
    };
    const auto turned = [&] {
        editor.rotateToolButton()->click();
        endPass();
        editor.rotationPanel()->rotateRightButton()->click();
        endPass();
    };
    struct Case {
        const char* name;
        std::function<void()> open;
        int key;
        int tool;     // the tool after the key: an apply ends in the looks
        bool changed; // the photo
    };
    const Case cases[] = {
        {"look, Return", lookShown, Qt::Key_Return, Editor::kBrowser, true},
        {"look, Escape", lookShown, Qt::Key_Escape, Editor::kBrowser, false},
        {"adjustments, Enter", adjusted, Qt::Key_Enter, Editor::kBrowser, true},
        {"adjustments, Escape", adjusted, Qt::Key_Escape, Editor::kAdjust, false},
        {"crop, Return", cropped, Qt::Key_Return, Editor::kBrowser, true},
        {"crop, Escape", cropped, Qt::Key_Escape, Editor::kBrowser, false},
        {"rotate, Return", turned, Qt::Key_Return, Editor::kBrowser, true},
        {"rotate, Escape", turned, Qt::Key_Escape, Editor::kBrowser, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.openPhoto();
        const graphics::ImagePtr before = editor.image();
        c.open();
        window->setFocus(Qt::OtherFocusReason);
        key(c.key, c.key == Qt::Key_Escape ? "\x1b" : "\r");
        endPass();
        if (c.changed)
            EXPECT_TRUE(runEventLoopUntil(
                [&] { return editor.image() != before && !editor.progressViewController(); }, 20));
        else
            runEventLoopFor(0.3);
        EXPECT_EQ(editor.image() != before, c.changed);
        EXPECT_EQ(editor.tool(), c.tool);
        EXPECT_FALSE(editor.isDocumentEdited() && !c.changed);
        if (c.tool == Editor::kBrowser) EXPECT_EQ(editor.selectedPostProcess(), nullptr);
        if (!c.changed && editor.superFilterEffect())
            for (const auto& p : editor.superFilterEffect()->params())
                EXPECT_EQ(p->value(), p->default_value());
        // Left without the crop question, which would wait for an answer.
        editor.cropToolbar()->applyCropButton()->setEnabled(false);
        editor.fxToolButton()->click();
        endPass();
    }
}

// Tab reads the window as a user does: the top bar left to right, then the browser, then the
// open look's panel; the browser's look cells in the order of their columns.
TEST_F(Keyboard, TabFollowsTheWindowsReadingOrder) {
    auto* browser = w.editor.selectPostProcessViewController();
    browser->selectEffectIndex(1, false);
    endPass();
    FilterToolbarViewController* panel = w.editor.filterToolbarController();
    ASSERT_NE(panel, nullptr);
    window->setFocus(Qt::OtherFocusReason);
    const std::vector<QWidget*> stops = walk();
    const auto inside = [](QWidget* control, QWidget* region) {
        return control == region || region->isAncestorOf(control);
    };
    const auto regionOf = [&](QWidget* control) {
        if (inside(control, w.editor.topBarView())) return 0;
        if (inside(control, browser)) return 1;
        if (inside(control, panel)) return 2;
        return 3;
    };
    std::vector<int> regions;
    for (QWidget* control : stops)
        regions.push_back(regionOf(control));
    EXPECT_TRUE(std::is_sorted(regions.begin(), regions.end())) << "top bar, browser, panel, in that order";
    for (int region : {0, 1, 2})
        EXPECT_NE(std::find(regions.begin(), regions.end(), region), regions.end()) << "region " << region;
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.front(), w.editor.openImageButton()) << "the walk starts at the top left";
    // Along the top bar, left to right.
    int lastX = -1;
    for (QWidget* control : stops) {
        if (regionOf(control) != 0) continue;
        const int x = control->mapTo(window, QPoint(0, 0)).x();
        EXPECT_GT(x, lastX) << control->objectName().toStdString();
        lastX = x;
    }
    // The cells, column after column, the first one in view among them.
    std::vector<int64_t> columns;
    for (QWidget* control : stops)
        if (auto* cell = qobject_cast<KXTableViewCell*>(control)) columns.push_back(cell->customTag());
    ASSERT_GE(columns.size(), 2u) << "Tab reaches the look cells";
    EXPECT_TRUE(std::is_sorted(columns.begin(), columns.end()));
    EXPECT_EQ(columns.front(), KXTableView::kFirstTag);
    // Shift+Tab goes back the same way.
    QWidget* second = stops[1];
    second->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Backtab, "", Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), stops[0]);
}

// A look cell takes the keyboard: Space chooses its look, the arrow keys step the looks from the
// cell and from the strip as they do from the window, and the focus follows the chosen look.
TEST_F(Keyboard, LookCellsTakeTheFocusAndTheArrowsStepFromTheStrip) {
    auto* browser = w.editor.selectPostProcessViewController();
    auto* cell = static_cast<KXTableViewCell*>(browser->cellForColumnAtIndex(2));
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->parentWidget(), browser->postProcessesTableView());
    EXPECT_TRUE(cell->focusPolicy() & Qt::TabFocus);
    cell->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), cell);
    key(Qt::Key_Space, " ");
    endPass();
    EXPECT_EQ(browser->currentEffectIndex(), 2);
    EXPECT_EQ(w.editor.tool(), RivorezIduvivViewController::kParameters);
    EXPECT_TRUE(cell->isSelected());

    const int scroll = browser->postProcessesTableView()->scrollPosition();
    key(Qt::Key_Right, "");
    endPass();
    EXPECT_EQ(browser->currentEffectIndex(), 3);
    EXPECT_EQ(QApplication::focusWidget(), browser->selectedCell()) << "the focus follows the look";
    key(Qt::Key_Left, "");
    endPass();
    EXPECT_EQ(browser->currentEffectIndex(), 2);

    // The strip itself, focused by a click, steps as well instead of scrolling.
    browser->postProcessesTableView()->setFocus(Qt::MouseFocusReason);
    key(Qt::Key_Right, "");
    endPass();
    EXPECT_EQ(browser->currentEffectIndex(), 3);
    key(Qt::Key_Left, "");
    endPass();
    EXPECT_EQ(browser->currentEffectIndex(), 2);
    EXPECT_EQ(browser->postProcessesTableView()->scrollPosition(), scroll);

    // Space on the chosen cell lets it go, as a second click does.
    browser->selectedCell()->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Space, " ");
    endPass();
    EXPECT_EQ(w.editor.tool(), RivorezIduvivViewController::kBrowser);
    EXPECT_EQ(browser->selectedCell(), nullptr);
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
