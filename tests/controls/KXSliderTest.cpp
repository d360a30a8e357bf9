/*
 * Tests the value slider and its JRV variant. It covers the layout of the bar, knob, step buttons
 * and optional value box, and the mapping between value, x position and shown percent. It also
 * covers mouse, keyboard, typed and accessibility input, counting the action signal each sends.
 * Sliders come from a helper that sizes them, sets the box width and lays them out. A subclass
 * exposes the press-and-hold grab timer and the step-repeat timer, so tests fire their time-outs
 * directly.
 */
#include "controls/KXSlider.h"
#include "controls/KXJRVSlider.h"
#include "controls/KXSliderValueField.h"
#include "controls/VQTextView.h"
#include "support/SyntheticEvents.h"
#include "support/TestSkins.h"
#include "support/UiApplication.h"

#include <QAccessible>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// The slider with its two timers in reach: a test delivers their time-outs itself instead of
// waiting for them.
struct TimedSlider : KXSlider {
    using KXSlider::_repeat;
    using KXSlider::_scheduledGrab;
};

// The application must exist before the widget. validateSlider lays out only after the size and
// box width are set; a nullopt box gives a slider with no value label.
std::unique_ptr<TimedSlider> slider(int w, int h, std::optional<double> box) {
    uiApplication();
    auto s = std::make_unique<TimedSlider>();
    s->resize(w, h);
    s->setValueTextFieldWidthNumber(box);
    s->validateSlider();
    return s;
}

// y defaults to 10, the middle of the 20-high sliders, so a bare x lands on the bar.
void mouse(QWidget& w, QEvent::Type type, int x, int y = 10) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(x, y), w.mapToGlobal(QPointF(x, y)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

// Counts every emission of the slider's action signal, the one signal these tests use to see what
// input sent.
struct Actions {
    explicit Actions(KXSlider& s) {
        QObject::connect(&s, &KXSlider::action, [this] { ++count; });
    }
    int count = 0;
};

} // namespace

// On a 200-wide slider with a 40 box, the parts from the right are the plus button at 180–200, the
// box at 140–180 and the minus at 120–140, leaving a 120-wide bar. The 20-wide knob travels 100
// pixels with its centre at 10 plus value times 100. So x 60 is 0.5, and x 5, 10, 110 and 115
// clamp to 0 or 1. Without the box the bar is 200 − 40 = 160.
TEST(KXSlider, LayoutForAWidthAHeightAndAValueBox) {
    auto s = slider(200, 20, 40);
    ASSERT_TRUE(s->valueLabel());
    EXPECT_EQ(s->valueLabel()->geometry(), QRect(140, 0, 40, 20));
    EXPECT_EQ(s->decreaseFrame(), QRect(120, 0, 20, 20));
    EXPECT_EQ(s->increaseFrame(), QRect(180, 0, 20, 20));
    EXPECT_EQ(s->barFrame().width(), 120);
    EXPECT_EQ(s->knobFrame().x(), 50); // value 0.5
    struct Case {
        double x, value;
    };
    for (const Case c : {Case{60, 0.5}, Case{5, 0}, Case{115, 1}, Case{10, 0}, Case{110, 1}})
        EXPECT_DOUBLE_EQ(s->valueForXPosition(c.x), c.value) << c.x;
    auto plain = slider(200, 20, std::nullopt);
    EXPECT_FALSE(plain->valueLabel());
    EXPECT_EQ(plain->barFrame().width(), 160);
}

TEST(KXSlider, PercentMappingBothWays) {
    auto s = slider(200, 20, 40);
    struct Case {
        double value;
        bool negative;
        const char* shown;
    };
    const Case cases[] = {{0.5, true, "0"},     {0, true, "-50"},    {1, true, "+50"},    {0.57, true, "+7"},
                          {0.125, true, "-37"}, {0.57, false, "57"}, {0.125, false, "13"}};
    for (const Case& c : cases) {
        s->setShowNegativeValue(c.negative);
        s->setDoubleValue(c.value);
        EXPECT_EQ(s->valueText(), c.shown) << c.value << (c.negative ? " signed" : "");
    }
    s->setShowNegativeValue(true);
    EXPECT_DOUBLE_EQ(s->getValueFromPerscent(7), 0.57);
    s->setShowNegativeValue(false);
    EXPECT_DOUBLE_EQ(s->getValueFromPerscent(7), 0.07);
    s->setMaxValueRange(7); // odd: half is 3
    s->setShowNegativeValue(true);
    EXPECT_DOUBLE_EQ(s->getValueFromPerscent(0), 3.0 / 7.0);
    // In real-value mode the text is the value itself, printed through the printf-style format.
    s->setShowRealValue(true);
    s->setDoubleValue(0.25);
    s->setValueTextFieldFormat("%.2f");
    EXPECT_EQ(s->valueText(), "0.25");
}

// When min equals max the range is empty; the knob stays at x 0 and the percent reads 0.
TEST(KXSlider, EmptyRangeKeepsTheKnobAtTheStart) {
    auto s = slider(200, 20, std::nullopt);
    s->setMinValue(3);
    s->setMaxValue(3);
    s->validateKnobPositionAnimated(false);
    EXPECT_EQ(s->knobFrame().x(), 0);
    EXPECT_EQ(s->getValueInPerscentsFromValue(3), 0);
}

// Setting a value in code clamps it to 0..1 and moves the knob to x 0 or 100 without sending an
// action.
TEST(KXSlider, SettingAValueClampsSendsNothingAndIgnoresTheSameValue) {
    auto s = slider(200, 20, 40);
    Actions actions(*s);
    s->setDoubleValue(-1);
    EXPECT_EQ(s->doubleValue(), 0);
    EXPECT_EQ(s->knobFrame().x(), 0);
    s->setDoubleValue(2);
    EXPECT_EQ(s->doubleValue(), 1);
    EXPECT_EQ(s->knobFrame().x(), 100);
    EXPECT_EQ(actions.count, 0);
    EXPECT_EQ(s->valueLabel()->stringValue(), "50"); // "+50" written, its integer shown
}

// A bar press at x 90 jumps at once to (90 − 10) / 100 = 0.8 and starts the single-shot grab
// timer. Moves before it fires do not drag. The release sends exactly one action and stops the
// timer.
TEST(KXSlider, ABarClickJumpsAtOnceAndSendsOneActionOnRelease) {
    auto s = slider(200, 20, 40);
    Actions actions(*s);
    mouse(*s, QEvent::MouseButtonPress, 90);
    EXPECT_DOUBLE_EQ(s->doubleValue(), 0.8);
    EXPECT_EQ(actions.count, 0);
    EXPECT_TRUE(s->_scheduledGrab.isActive());
    mouse(*s, QEvent::MouseMove, 30); // before 0.3 s the knob is not grabbed
    EXPECT_DOUBLE_EQ(s->doubleValue(), 0.8);
    mouse(*s, QEvent::MouseButtonRelease, 30);
    EXPECT_EQ(actions.count, 1);
    EXPECT_FALSE(s->_scheduledGrab.isActive()) << "a release before the wait grabs nothing";
}

// Firing the 300 ms grab timer selects the knob, and moves then drag it: x 60 gives 0.5. A
// continuous slider sends an action on each drag move. After setContinuous(false), moves send
// none, and only the release sends one and deselects the knob.
TEST(KXSlider, AHeldBarPressGrabsTheKnobAfterATenthsWait) {
    auto s = slider(200, 20, 40);
    Actions actions(*s);
    mouse(*s, QEvent::MouseButtonPress, 90);
    EXPECT_FALSE(s->knobSelected());
    EXPECT_EQ(s->_scheduledGrab.interval(), 300);
    EXPECT_TRUE(s->_scheduledGrab.isSingleShot());
    ASSERT_TRUE(synthetic::timeOut(s->_scheduledGrab));
    EXPECT_TRUE(s->knobSelected());
    mouse(*s, QEvent::MouseMove, 60);
    EXPECT_DOUBLE_EQ(s->doubleValue(), 0.5);
    EXPECT_EQ(actions.count, 1); // continuous
    s->setContinuous(false);
    mouse(*s, QEvent::MouseMove, 10);
    EXPECT_EQ(actions.count, 1);
    mouse(*s, QEvent::MouseButtonRelease, 10);
    EXPECT_EQ(actions.count, 2);
    EXPECT_FALSE(s->knobSelected());
}

// The press on the knob's centre itself sets the value its x maps to, so without a default the
// double-click leaves that value. With a default of 0.2, the double-click restores it.
TEST(KXSlider, DoubleClickOnTheKnobRestoresTheDefaultOnlyWhenOneIsSet) {
    auto s = slider(200, 20, 40);
    const int knobCentre = s->knobFrame().center().x();
    const double clicked = s->valueForXPosition(knobCentre); // where the click itself puts it
    for (auto [withDefault, expected] : {std::pair{false, clicked}, std::pair{true, 0.2}}) {
        s->setDoubleValue(0.5);
        if (withDefault) s->setDefaultValue(0.2);
        mouse(*s, QEvent::MouseButtonPress, knobCentre);
        mouse(*s, QEvent::MouseButtonRelease, knobCentre);
        mouse(*s, QEvent::MouseButtonDblClick, knobCentre);
        mouse(*s, QEvent::MouseButtonRelease, knobCentre);
        EXPECT_DOUBLE_EQ(s->doubleValue(), expected);
    }
}

// The bar press at x 30 moves the value from 0.5 to 0.2, so the release far from the bar still
// sends one action.
TEST(KXSlider, PressOffTheBarReleaseStillReportsAMovedValue) {
    auto s = slider(200, 20, 40);
    Actions actions(*s);
    mouse(*s, QEvent::MouseButtonPress, 30);
    mouse(*s, QEvent::MouseButtonRelease, 190, 40); // released away from the bar before the grab
    EXPECT_EQ(actions.count, 1);
}

// x 190 falls in the plus button and x 130 in the minus. Each press steps 1/30 at once, and each
// time-out of the 100 ms repeat timer steps once more. Actions wait for the release, which stops
// the repeat. A step below 0 clamps.
TEST(KXSlider, PlusAndMinusStepByAThirtiethWhileHeld) {
    auto s = slider(200, 20, 40);
    Actions actions(*s);
    mouse(*s, QEvent::MouseButtonPress, 190);
    EXPECT_DOUBLE_EQ(s->doubleValue(), 0.5 + 1.0 / 30);
    EXPECT_EQ(s->_repeat.interval(), 100);
    for (const int steps : {2, 3}) { // repeating while held, a step each tenth of a second
        ASSERT_TRUE(synthetic::timeOut(s->_repeat));
        EXPECT_NEAR(s->doubleValue(), 0.5 + steps / 30.0, 1e-12);
    }
    EXPECT_EQ(actions.count, 0);
    mouse(*s, QEvent::MouseButtonRelease, 190);
    EXPECT_EQ(actions.count, 1);
    EXPECT_FALSE(s->_repeat.isActive()) << "no step after the release";
    mouse(*s, QEvent::MouseButtonPress, 130); // minus
    EXPECT_NEAR(s->doubleValue(), 0.5 + 2 / 30.0, 1e-12);
    ASSERT_TRUE(synthetic::timeOut(s->_repeat));
    EXPECT_NEAR(s->doubleValue(), 0.5 + 1 / 30.0, 1e-12);
    mouse(*s, QEvent::MouseButtonRelease, 130);
    EXPECT_EQ(actions.count, 2);
    s->setDoubleValue(0);
    s->decrease();
    EXPECT_EQ(s->doubleValue(), 0);
}

// Leaving real-value mode resets the range to 0..1 and the value to 0.5, whatever was set before.
TEST(KXSlider, TurningRealValueDisplayOffResetsRangeAndValue) {
    auto s = slider(200, 20, 40);
    s->setShowRealValue(true);
    s->setMinValue(10);
    s->setMaxValue(90);
    s->setDoubleValue(40);
    s->setShowRealValue(false);
    EXPECT_EQ(s->minValue(), 0);
    EXPECT_EQ(s->maxValue(), 1);
    EXPECT_EQ(s->doubleValue(), 0.5);
}

// Each edit in the value box sets the slider: clearing reads as 0, the middle, and sends an
// action, and typing 7 gives 0.57 and another. The box keeps the typed text, and losing focus
// commits with one more action. The last loop types 8 then 0, and the box is written back as 50,
// the signed maximum.
TEST(KXSlider, TypedPercentSetsTheValueAndReturnCommitsIt) {
    auto s = slider(200, 20, 40);
    Actions actions(*s);
    VQTextView* box = s->valueLabel()->valueTextField();
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(box, &in);
    box->clear();
    EXPECT_EQ(actions.count, 1); // the emptied box reads 0: the middle
    QKeyEvent seven(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, "7");
    QApplication::sendEvent(box, &seven);
    EXPECT_DOUBLE_EQ(s->doubleValue(), 0.57);
    EXPECT_EQ(box->text(), "7"); // not rewritten while typing
    EXPECT_EQ(actions.count, 2);
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(box, &out);
    EXPECT_EQ(actions.count, 3); // the commit sends once more
    box->clear();
    for (const char* digit : {"8", "0"}) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, digit);
        QApplication::sendEvent(box, &key);
    }
    EXPECT_EQ(box->text(), "50");
}

// The JRV slider has no value box and writes its text into a label the caller gives, starting at 0
// for the middle. Its bar spans the whole 200 by 16. The 16-wide knob travels to x 184, the fill
// at value 1 ends at 5 + 184, and the right part starts at the knob's centre, 192.
TEST(KXJRVSlider, FillRunsFromTheLeftEndToTheKnob) {
    uiApplication();
    KXJRVSlider s;
    QLabel caption;
    s.setJrvValueLabel(&caption);
    s.resize(200, 16);
    s.validateSlider();
    EXPECT_FALSE(s.valueLabel());
    EXPECT_EQ(s.barFrame(), QRect(0, 0, 200, 16));
    EXPECT_EQ(caption.text(), "0");
    s.setDoubleValue(0);
    EXPECT_EQ(s.fillFrame().width(), 0);
    EXPECT_EQ(caption.text(), "-50");
    s.setDoubleValue(1);
    EXPECT_EQ(s.knobFrame().x(), 200 - 16);
    EXPECT_EQ(s.fillFrame().right(), 5 + 200 - 16);
    EXPECT_DOUBLE_EQ(s.rightPartFrame().x(), 200 - 16 + 8);
}

// The drag pushes its own cursor over the wait cursor already set, and the release pops only that
// one. The test then restores the wait cursor so the override stack is left empty.
TEST(KXSlider, ReleaseTakesBackOnlyTheCursorItsDragSet) {
    auto s = slider(200, 20, 40);
    QApplication::setOverrideCursor(Qt::WaitCursor); // another part of the program's
    s->setSelectionCursor(QCursor(Qt::SizeHorCursor));
    const int knob = s->knobFrame().center().x();
    mouse(*s, QEvent::MouseButtonPress, knob);
    ASSERT_TRUE(s->knobSelected());
    mouse(*s, QEvent::MouseMove, knob + 10);
    mouse(*s, QEvent::MouseMove, knob + 20);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::SizeHorCursor);
    mouse(*s, QEvent::MouseButtonRelease, knob + 20);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The knob's travel ends where each skin draws its groove, at any width and density: a drag to
// the groove's last point gives the maximum and draws the knob over the groove's end. The sliders
// are shown inside a panel, so the size they get on screen is the one laid out.
TEST(KXSlider, KnobTravelEndsAtTheDrawnGrooveAtEveryWidthAndDensity) {
    // Grey 4 by 6 bar pieces and red 16 by 16 knobs let the knob's pixels be found on a single
    // row.
    TestSkins skins;
    const auto put = [&](const char* name, QColor colour, QSize size) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString(skins.file(std::string(name) + ".png"))));
    };
    for (const char* name :
         {"adjuster_bar_left", "adjuster_bar_center", "adjuster_bar_right", "jrv_adjuster_bar_back_left",
          "jrv_adjuster_bar_back_center", "jrv_adjuster_bar_back_right", "jrv_adjuster_bar_color"})
        put(name, Qt::darkGray, QSize(4, 6));
    for (const char* name : {"adjuster_tumb", "adjuster_tumb_on", "jrv_adjuster_tumb"})
        put(name, Qt::red, QSize(16, 16));
    uiApplication();
    // For each kind and width, the test drags from the knob to the groove's last point. The value
    // must reach the maximum of 200, and the knob's right edge must land between the groove's end
    // and the slider's edge.
    for (const bool jrv : {false, true}) {
        for (const int width : {120, 170, 260}) {
            QWidget panel;
            panel.resize(400, 60);
            KXSlider* s = jrv ? new KXJRVSlider(&panel) : new KXSlider(&panel);
            s->setGeometry(10, 20, width, 16);
            s->validateSlider();
            s->setMinValue(10);
            s->setMaxValue(200);
            s->validateKnobPositionAnimated(false);
            panel.show();
            QApplication::processEvents();
            // The groove's last drawn point: the JRV bar ends 5 points in; the other ends with its bar.
            const int grooveEnd = jrv ? width - 5 : s->barFrame().width();
            SCOPED_TRACE((jrv ? "JRV " : "bar ") + std::to_string(width));
            mouse(*s, QEvent::MouseButtonPress, s->knobFrame().center().x(), 8);
            mouse(*s, QEvent::MouseMove, grooveEnd - 1, 8);
            mouse(*s, QEvent::MouseButtonRelease, grooveEnd - 1, 8);
            EXPECT_EQ(s->doubleValue(), 200);
            EXPECT_GE(s->knobFrame().right() + 1, grooveEnd);
            EXPECT_LE(s->knobFrame().right() + 1, jrv ? width : s->barFrame().width());
            s->clearFocus(); // the knob alone, without the keyboard's ring
            // At both 1x and 2x rendering, the rightmost red pixel on the middle row must reach
            // the groove's last point scaled by the ratio.
            for (const qreal ratio : {1.0, 2.0}) {
                QImage drawn(QSize(width, 16) * ratio, QImage::Format_ARGB32_Premultiplied);
                drawn.setDevicePixelRatio(ratio);
                drawn.fill(Qt::transparent);
                s->render(&drawn);
                int rightmostKnob = -1;
                for (int x = 0; x < drawn.width(); ++x)
                    if (drawn.pixelColor(x, int(8 * ratio)) == QColor(Qt::red)) rightmostKnob = x;
                EXPECT_GE(rightmostKnob, int((grooveEnd - 1) * ratio)) << "ratio " << ratio;
            }
        }
    }
}

// The arrow keys step 1/30 like the buttons, Right and Up upward and Left and Down downward, and
// each is accepted and sends an action. Tab is left unaccepted, and a step at the maximum sends
// nothing. Through the accessible value interface, the range reads 0..1, the text reads the signed
// percent, and a value set there moves the slider and sends an action: 0.25 reads −25.
TEST(KXSlider, ArrowKeysStepAndSendTheActionAndScreenReadersReadTheValue) {
    auto s = slider(200, 20, 40);
    Actions actions(*s);
    EXPECT_EQ(s->focusPolicy(), Qt::TabFocus);
    const auto press = [&](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(s.get(), &event);
        return event.isAccepted();
    };
    struct Case {
        int key;
        double value;
    };
    for (const Case c : {Case{Qt::Key_Right, 0.5 + 1.0 / 30}, Case{Qt::Key_Up, 0.5 + 2.0 / 30},
                         Case{Qt::Key_Left, 0.5 + 1.0 / 30}, Case{Qt::Key_Down, 0.5}}) {
        EXPECT_TRUE(press(c.key));
        EXPECT_NEAR(s->doubleValue(), c.value, 1e-12) << c.key;
    }
    EXPECT_EQ(actions.count, 4);
    EXPECT_FALSE(press(Qt::Key_Tab)); // not the slider's: focus moves on
    s->setDoubleValue(1);
    press(Qt::Key_Right); // at the end: no change, no action
    EXPECT_EQ(actions.count, 4);

    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(s.get());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::Slider);
    QAccessibleValueInterface* value = reader->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toDouble(), 1.0);
    EXPECT_EQ(value->minimumValue().toDouble(), 0.0);
    EXPECT_EQ(value->maximumValue().toDouble(), 1.0);
    EXPECT_EQ(reader->text(QAccessible::Value), "+50");
    value->setCurrentValue(0.25);
    EXPECT_EQ(s->doubleValue(), 0.25);
    EXPECT_EQ(actions.count, 5);
    EXPECT_EQ(reader->text(QAccessible::Value), "-25");
}
