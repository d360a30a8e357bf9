/*
 * Tests the text field VQTextView and the edit rules VQTextViewRules behind it. The rule tests
 * call shouldChange with the whole current text, the range to replace and the replacement, then
 * read accept, forcedText and endEditing. The widget tests drive a view with synthetic key and
 * focus events from type, key and focus. Commits counts committed values through the
 * NotificationCenter, and the delegate supplies slider bounds and counts text changes.
 */
#include "controls/VQTextView.h"
#include "controls/VQButton.h"
#include "controls/VQTextViewTextDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/EventLoop.h"
#include "support/UiApplication.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <gtest/gtest.h>

#include <string>

namespace {

// Hands the view the slider bounds stored in params and counts each text change it is told of.
struct Delegate : VQTextViewTextDelegate {
    std::optional<VQTextViewSliderParams> params;
    int changes = 0;
    void textDidChangeInTextView(VQTextView*) override { ++changes; }
    std::optional<VQTextViewSliderParams> getParamsDictionaryForSlider() override { return params; }
};

// Counts "VQTextViewStartIntValueUserDidChange" from one view.
struct Commits {
    // Observes start-value changes posted by this one view only.
    explicit Commits(VQTextView& view) {
        foundation::NotificationCenter::defaultCenter().addObserver(
            this, VQTextView::kStartIntValueDidChange, &view,
            [this](const foundation::Notification&) { ++count; });
    }
    // The callback captures this, so the observer is removed before the counter goes.
    ~Commits() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }
    int count = 0;
};

void type(QWidget& w, const QString& text) {
    for (QChar c : text) {
        // Key code 0 with the character as text, so the view sees typing rather than a named key.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&w, &press);
    }
}
void key(QWidget& w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
}
void focus(QWidget& w, bool in) {
    // A synthetic focus event: the view handles it as gaining or losing focus without any real
    // focus change.
    QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(&w, &event);
}

} // namespace

TEST(VQTextViewRules, WholeProposedTextByStyle) {
    struct Case {
        int32_t style;
        std::string current;
        int start, length;
        const char* replacement;
        bool accept;
    };
    // Limits read from the cases: style 0 takes up to 31 characters and refuses a dash into empty
    // text, style 1 takes up to 5 digits, style 3 up to 75 characters, and style 7 anything.
    // Deleting is accepted.
    const Case cases[] = {
        {0, "Warm", 4, 0, " tones", true},
        {0, "1234567890123456789012345678901", 31, 0, "x", false}, // 32 characters
        {0, "", 0, 0, "-", false},
        {1, "1234", 4, 0, "5", true},
        {1, "12345", 5, 0, "6", false},
        {1, "12", 2, 0, "a", false},
        {1, "12", 0, 2, "", true},
        {2, "sket", 4, 0, "ch", true},
        {3, std::string(75, 'a'), 75, 0, "a", false},
        {3, std::string(74, 'a'), 74, 0, "a", true},
        {7, "", 0, 0, "anything at all, any length really", true},
    };
    for (const Case& c : cases) {
        VQTextViewRules rules;
        rules.style = c.style;
        EXPECT_EQ(
            rules.shouldChange(QString::fromStdString(c.current), c.start, c.length, QString(c.replacement))
                .accept,
            c.accept)
            << "style " << c.style << " '" << c.current << "' + '" << c.replacement << "'";
    }
    VQTextViewRules rules;
    // A missing replacement is refused, and a newline asks to end editing.
    EXPECT_FALSE(rules.shouldChange("a", 0, 0, std::nullopt).accept);
    EXPECT_TRUE(rules.shouldChange("a", 1, 0, QString("\n")).endEditing);
}

TEST(VQTextViewRules, SliderBoxReplacesAPassedBoundAtOnce) {
    VQTextViewRules rules;
    rules.style = VQTextViewRules::kSliderValue;
    rules.params = VQTextViewSliderParams{-50, 50, true};
    EXPECT_TRUE(rules.shouldChange("", 0, 0, QString("-")).accept);
    // A minus sign is accepted into empty text while the bounds reach below 0.
    EXPECT_TRUE(rules.shouldChange("-", 1, 0, QString("7")).accept);
    EXPECT_FALSE(rules.shouldChange("7", 1, 0, QString("-")).accept); // not at the start
    // Typing past a bound refuses the keystroke but forces the bound instead: 80 gives 50, and -60
    // gives -50.
    const auto above = rules.shouldChange("8", 1, 0, QString("0"));
    EXPECT_FALSE(above.accept);
    EXPECT_EQ(above.forcedText, "50");
    const auto below = rules.shouldChange("-6", 2, 0, QString("0"));
    EXPECT_EQ(below.forcedText, "-50");
    EXPECT_FALSE(rules.shouldChange("50", 2, 0, QString("0")).forcedText.has_value()); // already at the top
    rules.params = VQTextViewSliderParams{10, 200, false};
    EXPECT_TRUE(rules.shouldChange("", 0, 0, QString("5")).accept); // below a positive minimum while typing
    // With negatives off, a dash is refused even at the start.
    EXPECT_FALSE(rules.shouldChange("", 0, 0, QString("-")).accept);
    // integerValue skips leading spaces, reads a sign and digits and stops at the first other
    // character; a bare sign reads as 0.
    EXPECT_EQ(VQTextViewRules::integerValue(" +12x"), 12);
    EXPECT_EQ(VQTextViewRules::integerValue("-"), 0);
}

TEST(VQTextView, BoundedIntegerFieldByKeystrokes) {
    uiApplication();
    VQTextView view;
    view.setStyle(VQTextViewRules::kBoundedInteger);
    Commits commits(view);
    focus(view, true);
    view.selectAll();
    // The sixth digit and the letter are refused, leaving 12345.
    type(view, "123456a");
    EXPECT_EQ(view.text(), "12345");
    view.selectAll();
    key(view, Qt::Key_Backspace);
    EXPECT_EQ(view.text(), "");
    // Leaving the field empty puts in the minimum and posts one commit.
    focus(view, false);
    EXPECT_EQ(view.text(), "1"); // the minimum
    EXPECT_EQ(view.startIntValue(), 1);
    EXPECT_EQ(commits.count, 1);
    focus(view, true);
    view.selectAll();
    type(view, "0");
    // 0 is below the minimum, so focus-out clamps it back to 1; the value did not change, so
    // nothing is posted.
    focus(view, false);
    EXPECT_EQ(view.text(), "1");
    EXPECT_EQ(commits.count, 1); // still 1: no change to announce
}

TEST(VQTextView, BoundsPullTheValueAlong) {
    uiApplication();
    VQTextView view;
    view.setStyle(VQTextViewRules::kBoundedInteger);
    view.setStartIntValue(500);
    view.setMinIntValue(600);
    // Raising the minimum above the value pulls both value and text up to 600.
    EXPECT_EQ(view.startIntValue(), 600);
    EXPECT_EQ(view.text(), "600");
    view.setMaxIntValue(100); // not above the minimum: ignored
    EXPECT_EQ(view.maxIntValue(), 50000);
    view.setStartIntValue(70000); // outside: ignored
    EXPECT_EQ(view.stringValue(), "600");
    view.setStringValue("+700");
    EXPECT_EQ(view.text(), "700");
}

TEST(VQTextView, SliderBoxCommitsAPassedBoundAfterATenthOfASecond) {
    uiApplication();
    VQTextView view;
    Delegate delegate;
    delegate.params = VQTextViewSliderParams{-50, 50, true};
    view.setTextDelegate(&delegate);
    view.setStyle(VQTextViewRules::kSliderValue);
    Commits commits(view);
    focus(view, true);
    view.clear();
    type(view, "-7");
    EXPECT_EQ(view.text(), "-7");
    view.clear();
    // 8 is taken, the dash is refused as it is not at the start, and 0 would make 80, so 50 is
    // forced in.
    type(view, "8-0");
    EXPECT_EQ(view.text(), "50");
    // The forced bound is not committed at once; the commit arrives later through the event loop.
    EXPECT_EQ(commits.count, 0);
    EXPECT_TRUE(runEventLoopUntil([&] { return commits.count > 0; }, 10)); // committed a moment later
    EXPECT_EQ(commits.count, 1);
    EXPECT_GT(delegate.changes, 0);
}

TEST(VQTextView, SliderBoxLeftBelowAPositiveMinimumTakesTheMinimum) {
    uiApplication();
    VQTextView view;
    Delegate delegate;
    delegate.params = VQTextViewSliderParams{10, 200, false};
    view.setTextDelegate(&delegate);
    view.setStyle(VQTextViewRules::kSliderValue);
    focus(view, true);
    view.clear();
    type(view, "5");
    EXPECT_EQ(view.text(), "5");
    focus(view, false);
    // Leaving the field below the positive minimum of 10 replaces 5 with 10.
    EXPECT_EQ(view.text(), "10");
}

TEST(VQTextView, NameFieldRefusesADashAndReturnEndsEditing) {
    uiApplication();
    QWidget window;
    auto* view = new VQTextView(&window);
    view->setStyle(VQTextViewRules::kPresetName);
    window.show();
    view->setFocus();
    type(*view, "My-look");
    // The dash is dropped and the other characters go in.
    EXPECT_EQ(view->text(), "Mylook");
    key(*view, Qt::Key_Return);
    // Return ends editing: the view gives up focus and keeps its text.
    EXPECT_FALSE(view->hasFocus());
    EXPECT_EQ(view->text(), "Mylook");
}

namespace {

// The first and last rows (device pixels) where two drawings of one size differ.
std::pair<int, int> rowsThatDiffer(const QImage& a, const QImage& b) {
    // Rows are compared pixel by pixel; a row stops at its first difference, and both rows stay -1
    // if the images match.
    int first = -1, last = -1;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    return {first, last};
}

QImage drawnField(VQTextView& view, const QString& text, double density) {
    view.setText(text);
    QImage image(view.size() * density, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(density);
    image.fill(Qt::black);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

// A name typed in the kit's 23-point field draws whole, its capitals and descenders as tall as
// the same words drawn with room to spare, at densities 1 and 2.
TEST(VQTextView, ANameDrawsWholeInItsFieldAtDensitiesOneAndTwo) {
    uiApplication();
    for (const double density : {1.0, 2.0}) {
        for (const QString text : {"Warm evening", "gjpqy", "Égypte"}) {
            SCOPED_TRACE(text.toStdString() + " at density " + std::to_string(density));
            QWidget window;
            auto* view = new VQTextView(&window);
            view->setStyle(VQTextViewRules::kPresetName);
            view->setGeometry(0, 0, 300, 23);
            // Comparing with the empty field's drawing picks out the rows the text changed,
            // whatever else the field draws.
            const auto [top, bottom] =
                rowsThatDiffer(drawnField(*view, text, density), drawnField(*view, "", density));

            // A canvas three fields tall, with the baseline at 46, two field heights down, leaves
            // room for ascenders and descenders; comparing it with an untouched copy finds the
            // ink.
            QImage free(QSize(300, 69) * density, QImage::Format_ARGB32_Premultiplied);
            free.setDevicePixelRatio(density);
            free.fill(Qt::black);
            QImage blank = free;
            {
                QPainter painter(&free);
                painter.setFont(view->font());
                painter.setPen(Qt::white);
                painter.drawText(QPointF(2, 46), text);
            }
            const auto [freeTop, freeBottom] = rowsThatDiffer(free, blank);
            ASSERT_GE(top, 0) << "nothing drawn";
            EXPECT_EQ(bottom - top, freeBottom - freeTop) << "rows " << top << " to " << bottom;
        }
    }
}

TEST(VQTextView, SearchFieldShowsItsResetButtonOnlyWithText) {
    uiApplication();
    VQTextView view;
    view.resize(200, 23);
    view.setStyle(VQTextViewRules::kSearch);
    Delegate delegate;
    view.setTextDelegate(&delegate);
    view.show();
    ASSERT_TRUE(view.closeButton());
    // The search style has a reset button, but it stays hidden while the field is empty.
    EXPECT_FALSE(view.closeButton()->isVisible());
    type(view, "ske");
    EXPECT_TRUE(view.closeButton()->isVisible());
    // With text, the button shows 18 square, 7 from the right of the 200-wide field and 3 down in
    // its height of 23.
    EXPECT_EQ(view.closeButton()->geometry(), QRect(175, 3, 18, 18));
    const int before = delegate.changes;
    // Clearing empties the field, hides the button and tells the delegate.
    view.clearSearchField();
    EXPECT_EQ(view.text(), "");
    EXPECT_FALSE(view.closeButton()->isVisible());
    EXPECT_GT(delegate.changes, before);
}

TEST(VQTextView, MaskedTextKeepsTheOriginalAndShowsDots) {
    uiApplication();
    VQTextView view;
    view.setStyle(VQTextViewRules::kLongText);
    view.setSequired(true);
    view.setOriginalPassword("secret");
    // Masked, the view shows one U+25CF dot per character of the original, six for a six-letter
    // word.
    EXPECT_EQ(view.text(), QString(6, QChar(0x25CF)));
    // The stored form of a known original is fixed, and setting a stored form gives back its
    // original.
    EXPECT_EQ(view.cryptedPassword(), "c2VjcmV0");
    view.setCryptedPassword("b3BhbA==");
    EXPECT_EQ(view.originalPassword(), "opal");
}
