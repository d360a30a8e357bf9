/*
 * Tests the skinned push button against a fixture that saves solid-colour PNG skins into a test
 * skin folder before each test, so one sampled pixel shows which picture a state draws. Each test
 * builds a button, sets its pictures, title or flags, then calls initialize or lets the event loop
 * run it. It then checks drawing, enabling, highlighting, momentary pressing, icon layout,
 * accessible names and keyboard focus. Mouse and key input is sent straight to the widget as
 * synthetic events.
 */
#include "controls/KXButton.h"
#include "controls/SharedBundle.h"
#include "controls/VQButton.h"
#include "controls/ViewAlpha.h"
#include "support/FilledImage.h"
#include "support/TestSkins.h"
#include "support/UiApplication.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// A bundle of solid-coloured skins, so each state's picture can be told apart by one pixel.
class Buttons : public ::testing::Test {
  protected:
    // The application object must exist before any image is saved or widget is made. Each skin has
    // its own colour and a size that fits the buttons below: the 6-pixel left and right caps put x
    // 2 and x 97 of a 100-wide button inside them.
    void SetUp() override {
        uiApplication();
        put("button_left", filled(6, 24, Qt::red));
        put("button_center", filled(1, 24, Qt::green));
        put("button_right", filled(6, 24, Qt::blue));
        put("tab_disabled", filled(40, 20, Qt::darkGray));
        put("tab_hl", filled(40, 20, Qt::yellow));
        put("icon", filled(10, 10, Qt::magenta));
    }
    void put(const std::string& name, const QImage& image) {
        // ASSERT_TRUE in a helper returns only from the helper, not the test, but a failed save
        // still marks the test as failed.
        ASSERT_TRUE(image.save(QString::fromStdString(dir.file(name + ".png"))));
    }
    static void click(QWidget& w, QEvent::Type type, QPoint at) {
        // A release reports no buttons still held, while a press or move reports the left one, as
        // a real mouse does. The button that caused the event is always the left one.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), w.mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(&w, &event);
    }
    TestSkins dir;
};

} // namespace

// Red at x 2, green at the top middle and blue at x 97 show the left cap, the stretched centre and
// the right cap. The default image is kept in device pixels, so its size scales with the screen's
// ratio.
TEST_F(Buttons, WithoutAPictureTheThreePartBackgroundFillsTheButton) {
    KXButton button;
    button.resize(100, 24);
    button.initialize();
    const QImage shown = button.grab().toImage();
    EXPECT_EQ(shown.pixelColor(2, 12), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(50, 2), QColor(Qt::green));
    EXPECT_EQ(shown.pixelColor(97, 12), QColor(Qt::blue));
    EXPECT_EQ(button.defaultImage().size(), QSize(100, 24) * button.devicePixelRatioF());
}

// Without an explicit initialize, set-up is queued. It has not run right after the setters, and
// one pass of the event loop runs it with the drop-down flag and title given after construction.
// The title is a string key that set-up turns into display text.
TEST_F(Buttons, SetUpRunsAtTheNextTurnWithPropertiesGivenAfterCreation) {
    KXButton button;
    button.resize(80, 24);
    button.setDropDown(true);
    button.setTitle("kStringNoFilterSelected");
    EXPECT_FALSE(button.isInitialized());
    QApplication::processEvents();
    ASSERT_TRUE(button.isInitialized());
    EXPECT_EQ(button.displayedTitle(), "Select an effect or a preset first."); // localised
    EXPECT_EQ(button.titleIndent(), 10);
    EXPECT_EQ(button.dropDownArrowView(), nullptr); // this bundle has no arrow: none is shown
}

// With a disabled picture, setEnabled(false) leaves the QWidget enabled, so the dark-grey picture
// draws at full strength. The button's own isEnabled reports false, and a press and release emit
// no clicked. Re-enabling brings back both clicks and the white normal picture.
TEST_F(Buttons, DisabledPictureKeepsTheButtonCrispWhileClicksDoNothing) {
    KXButton button;
    button.resize(40, 20);
    button.setImage(filled(40, 20, Qt::white));
    button.setDisabledImageName("tab_disabled");
    button.initialize();
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    button.setEnabled(false);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_TRUE(button.QWidget::isEnabled()); // the picture draws at full strength
    EXPECT_EQ(button.grab().toImage().pixelColor(20, 10), QColor(Qt::darkGray));
    click(button, QEvent::MouseButtonPress, {20, 10});
    click(button, QEvent::MouseButtonRelease, {20, 10});
    EXPECT_EQ(clicks, 0);
    button.setEnabled(true);
    click(button, QEvent::MouseButtonPress, {20, 10});
    click(button, QEvent::MouseButtonRelease, {20, 10});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.grab().toImage().pixelColor(20, 10), QColor(Qt::white));
}

// Without a disabled picture, disabling reaches the QWidget itself, so Qt's own disabled handling
// applies.
TEST_F(Buttons, WithoutADisabledPictureTheWidgetItselfIsDisabled) {
    KXButton button;
    button.resize(40, 20);
    button.setImage(filled(40, 20, Qt::white));
    button.initialize();
    button.setEnabled(false);
    EXPECT_FALSE(button.QWidget::isEnabled());
}

// Highlighting is refused when no highlighted picture is named, and it also needs an enabled
// button. Disabling clears an active highlight, and a later highlightOnMouse(true) does not set it
// again.
TEST_F(Buttons, HighlightNeedsItsPictureAndAnEnabledButton) {
    KXButton plain, highlighted;
    for (KXButton* b : {&plain, &highlighted}) {
        b->resize(40, 20);
        b->setImage(filled(40, 20, Qt::white));
    }
    highlighted.setHighlightedImageName("tab_hl");
    plain.initialize();
    highlighted.initialize();
    plain.highlightOnMouse(true);
    EXPECT_FALSE(plain.isHighlighted()); // no picture for it: the flag is cleared
    highlighted.highlightOnMouse(true);
    EXPECT_TRUE(highlighted.isHighlighted());
    EXPECT_EQ(highlighted.displayedImage().pixelColor(0, 0), QColor(Qt::yellow));
    highlighted.setEnabled(false);
    EXPECT_FALSE(highlighted.isHighlighted());
    highlighted.highlightOnMouse(true);
    EXPECT_FALSE(highlighted.isHighlighted());
}

// With the momentary style, the state is 1 and the highlight shows only while the mouse is down.
// The release returns the state to 0 and drops the highlight.
TEST_F(Buttons, MomentaryButtonIsOnOnlyBetweenDownAndUp) {
    KXButton button;
    button.resize(40, 20);
    button.setImage(filled(40, 20, Qt::white));
    button.setHighlightedImageName("tab_hl");
    button.setHasMomentaryStyle(true);
    button.initialize();
    click(button, QEvent::MouseButtonPress, {5, 5});
    EXPECT_EQ(button.state(), 1);
    EXPECT_TRUE(button.isHighlighted());
    click(button, QEvent::MouseButtonRelease, {5, 5});
    EXPECT_EQ(button.state(), 0);
    EXPECT_FALSE(button.isHighlighted());
}

// The icon and title are centred as one group: on a 120-wide button the 10-wide icon starts more
// than 20 pixels in, ends before the title's indent, and sits within 3 pixels of the vertical
// middle.
TEST_F(Buttons, IconAndCentredTitleFormOneGroup) {
    KXButton button;
    button.resize(120, 24);
    button.setIconImageName("icon");
    button.setTitle("Crop");
    button.initialize();
    ASSERT_TRUE(button.iconImageView());
    const QRect icon = button.iconImageView()->geometry();
    EXPECT_GT(icon.left(), 20);
    EXPECT_LT(icon.right(), int(button.titleIndent())); // the title starts right of the icon
    EXPECT_NEAR(icon.center().y(), 12, 3);
}

// Qt draws no graphics effect inside another: the icon's dimming must not hide it when the whole
// button is faded, as panels fade their buttons.
TEST_F(Buttons, AFadedButtonStillDrawsItsDimmedIcon) {
    // The button sits in a shown host, so host.grab draws it through its parent as a panel would.
    QWidget host;
    host.resize(140, 40);
    auto* button = new KXButton(&host);
    button->setGeometry(10, 8, 120, 24);
    button->setIconImageName("icon");
    button->setTitle("Paint");
    button->initialize();
    host.show();
    ASSERT_TRUE(button->iconImageView());
    // The icon's geometry is in button coordinates; adding the button's position gives the same
    // point in the host's grab.
    const QPoint icon = button->iconImageView()->geometry().center() + button->pos();
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        button->setEnabled(enabled);
        // Alpha 1.0 gives the reference colour. Alpha 0.999 puts a fade on the whole button while
        // moving colours by at most a rounding step, so a larger difference at the icon's centre
        // means the icon was not drawn.
        ViewAlpha::setAlpha(button, 1.0);
        const QColor plain = host.grab().toImage().pixelColor(icon);
        ViewAlpha::setAlpha(button, 0.999);
        const QColor faded = host.grab().toImage().pixelColor(icon);
        EXPECT_NEAR(faded.red(), plain.red(), 2);
        EXPECT_NEAR(faded.green(), plain.green(), 2);
        EXPECT_NEAR(faded.blue(), plain.blue(), 2);
        // The colour itself is checked only when enabled; the disabled pass only compares the
        // faded pixel with the plain one.
        if (enabled) EXPECT_GT(plain.red(), plain.green() + 60); // the magenta icon over the green centre
    }
}

// Once pressed, VQButton drops back to state 0 when the mouse leaves and does not press again on
// re-entry, so the release inside emits no clicked. A fresh press and release still gives exactly
// one.
TEST_F(Buttons, VQButtonReleasesWhenDraggedOutWithoutAClick) {
    VQButton button;
    button.resize(30, 30);
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    click(button, QEvent::MouseButtonPress, {10, 10});
    EXPECT_EQ(button.state(), 1);
    click(button, QEvent::MouseMove, {60, 10});
    EXPECT_EQ(button.state(), 0);
    click(button, QEvent::MouseMove, {10, 10}); // back in: still released
    EXPECT_EQ(button.state(), 0);
    click(button, QEvent::MouseButtonRelease, {10, 10});
    EXPECT_EQ(clicks, 0);
    click(button, QEvent::MouseButtonPress, {10, 10});
    click(button, QEvent::MouseButtonRelease, {10, 10});
    EXPECT_EQ(clicks, 1);
}

// A disable given before the queued set-up runs must survive it. After the event loop, both the
// button's flag and the QWidget are disabled, because no disabled picture was given.
TEST_F(Buttons, DisabledBeforeSetUpStaysDisabled) {
    KXButton button;
    button.resize(40, 20);
    button.setEnabled(false);
    QApplication::processEvents();
    ASSERT_TRUE(button.isInitialized());
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(button.QWidget::isEnabled());
}

// Screen readers hear the title; an icon-only button is named by its tooltip; "&" is no mnemonic.
TEST_F(Buttons, AccessibleNamesComeFromTheTitleOrTheTooltip) {
    // Each case is initialized before its accessible interface is queried. The name follows a
    // later tooltip change, and an ampersand gives no shortcut.
    KXButton titled, iconOnly, ampersand;
    titled.setTitle("Compare");
    iconOnly.setImage(filled(28, 24, Qt::white));
    iconOnly.setToolTip("Random Effect");
    ampersand.setTitle("Crop & Rotate");
    struct Case {
        KXButton* button;
        const char* name;
    } cases[] = {{&titled, "Compare"}, {&iconOnly, "Random Effect"}, {&ampersand, "Crop & Rotate"}};
    for (const Case& c : cases) {
        c.button->initialize();
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(c.button);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->role(), QAccessible::Button) << c.name;
        EXPECT_EQ(reader->text(QAccessible::Name), c.name);
    }
    EXPECT_TRUE(ampersand.shortcut().isEmpty());
    iconOnly.setToolTip("Next Effect");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&iconOnly)->text(QAccessible::Name), "Next Effect");
}

// Tab reaches an enabled button (a click does not take the keyboard), which draws a ring and
// answers Space and Return; a button disabled by its own flag is left out and ignores them.
TEST_F(Buttons, KeyboardFocusShowsARingAndSpaceOrReturnPressTheButton) {
    QWidget window;
    window.resize(120, 40);
    auto* first = new KXButton(&window);
    auto* second = new KXButton(&window);
    first->setGeometry(0, 0, 50, 24);
    second->setGeometry(60, 0, 50, 24);
    for (KXButton* b : {first, second}) {
        b->setImage(filled(50, 24, Qt::white));
        b->initialize();
    }
    int clicks = 0;
    QObject::connect(second, &QAbstractButton::clicked, [&] { ++clicks; });
    // The focus policy is TabFocus, so a mouse click does not take the keyboard.
    EXPECT_EQ(second->focusPolicy(), Qt::TabFocus);
    window.show();
    // The window is activated so that setFocus gives the button real keyboard focus in this test.
    QApplication::setActiveWindow(&window);
    second->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(second->hasFocus());
    // With focus, the pixel at x 1 shows the ring colour while the centre stays the white picture.
    const QImage ringed = second->grab().toImage();
    EXPECT_EQ(ringed.pixelColor(1, 12), FocusRing::kColour);
    EXPECT_EQ(ringed.pixelColor(25, 12), QColor(Qt::white));

    // Each key goes straight to the second button as a press then a release, each carrying its
    // text, so the click is counted whichever of the two events triggers it.
    const auto key = [&](int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, code == Qt::Key_Space ? " " : "\r");
        QApplication::sendEvent(second, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, code == Qt::Key_Space ? " " : "\r");
        QApplication::sendEvent(second, &release);
    };
    key(Qt::Key_Space);
    EXPECT_EQ(clicks, 1);
    key(Qt::Key_Return);
    EXPECT_EQ(clicks, 2);

    // Disabling through the button's own flag switches the policy to NoFocus and passes focus on.
    // Keys then click nothing and no ring is drawn. Re-enabling restores TabFocus.
    second->setEnabled(false);
    EXPECT_EQ(second->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(second->hasFocus()); // the keyboard went on to the next control
    key(Qt::Key_Space);
    key(Qt::Key_Return);
    EXPECT_EQ(clicks, 2);
    EXPECT_NE(second->grab().toImage().pixelColor(1, 12), FocusRing::kColour);
    second->setEnabled(true);
    EXPECT_EQ(second->focusPolicy(), Qt::TabFocus);
}
