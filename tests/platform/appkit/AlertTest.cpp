/*
 * Tests appkit::Alert, which builds a QMessageBox from a message, up to three button titles and
 * informative text. Each button carries its return code in the property alertReturnCode: 1 for the
 * default, 0 for the alternate, -1 for the other. Empty titles are left out. The alert runs either
 * as a window-modal sheet that reports the code once to a completion callback, or through
 * runModal, which blocks and returns the code. Escape and Return handling, button order, rendered
 * text and line wrapping are all checked on real widgets.
 */
#include "platform/appkit/Alert.h"

#include "support/EventLoop.h"
#include "support/UiApplication.h"
#include "support/WidgetPixels.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>

using appkit::Alert;

namespace {

// Finds a button by its shown text; a missing one is recorded as a test failure and yields
// nullptr.
QAbstractButton* buttonTitled(QMessageBox& box, const QString& title) {
    for (QAbstractButton* b : box.buttons())
        if (b->text() == title) return b;
    ADD_FAILURE() << "no button " << title.toStdString();
    return nullptr;
}

// The alert currently shown as a window of its own (run modally) or over a window (as a sheet).
QMessageBox* shownAlert(QWidget* window = nullptr) {
    // The window's children are searched first, so a sheet is found before any top-level box; with
    // no window only top-level widgets are searched.
    const QList<QMessageBox*> boxes = window ? window->findChildren<QMessageBox*>() : QList<QMessageBox*>();
    for (QMessageBox* box : boxes)
        if (box->isVisible()) return box;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

void press(QWidget& target, int key) {
    // Only a key press is sent, with no release. sendEvent delivers it synchronously, so its
    // effect is visible once press returns.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&target, &down);
}

class AlertTest : public ::testing::Test {
  protected:
    QApplication& app = uiApplication();
    QWidget window;
    std::vector<int> codes;

    void SetUp() override {
        window.resize(400, 300);
        window.show();
    }
    // The callback appends every code, so a second answer would show as a second entry.
    std::function<void(int)> recordCode() {
        return [this](int code) { codes.push_back(code); };
    }
};

// Shared alert: default "Save" answers 1, alternate "Don't Save" answers 0, other "Revert" answers
// -1.
const Alert kSave =
    Alert::alertWithMessageText("Save changes?", "Save", "Don't Save", "Revert", "They are lost otherwise.");

} // namespace

TEST_F(AlertTest, ButtonsCarryTheirReturnCodesAndTheDefaultIsTheFirst) {
    std::unique_ptr<QMessageBox> box(kSave.makeMessageBox(&window));
    EXPECT_EQ(box->text(), "Save changes?");
    EXPECT_EQ(box->informativeText(), "They are lost otherwise.");
    ASSERT_EQ(box->buttons().size(), 3);
    EXPECT_EQ(box->defaultButton(), buttonTitled(*box, "Save"));
    const std::pair<const char*, int> expected[] = {{"Save", 1}, {"Don't Save", 0}, {"Revert", -1}};
    for (const auto& [title, code] : expected)
        EXPECT_EQ(buttonTitled(*box, title)->property("alertReturnCode").toInt(), code) << title;
}

TEST_F(AlertTest, MissingButtonsAreLeftOutAndAnEmptyDefaultReadsOk) {
    const Alert alert = Alert::alertWithMessageText("Image cannot be saved", "", "", "", "");
    std::unique_ptr<QMessageBox> box(alert.makeMessageBox(&window));
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons().front()->text(), "OK");
}

TEST_F(AlertTest, EscapeAnswersAsCancelThenAlternateThenOtherThenDefault) {
    struct Case {
        const char *defaultButton, *alternate, *other;
        int escapeCode;
    };
    // Escape picks a button titled Cancel wherever it sits, else the alternate, else the other,
    // else the default. With Save, Don't Save and Cancel it gives -1, since Cancel is the other.
    // With Cancel and Retry it gives 1, since Cancel is the default.
    const Case cases[] = {
        {"OK", "", "", 1},          {"Yes", "No", "", 0},
        {"Delete", "", "Keep", -1}, {"Save", "Don't Save", "Cancel", -1},
        {"Cancel", "Retry", "", 1}, {"Save", "Cancel", "Don't Save", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultButton);
        const Alert alert =
            Alert::alertWithMessageText("Question", c.defaultButton, c.alternate, c.other, "");
        codes.clear();
        alert.beginSheetModalForWindow(&window, recordCode());
        QMessageBox* box = shownAlert(&window);
        ASSERT_NE(box, nullptr);
        press(*box, Qt::Key_Escape);
        EXPECT_EQ(codes, std::vector<int>{c.escapeCode});
        // A short run of the event loop between cases lets the answered box be handled before the
        // next one is looked up.
        runEventLoopFor(0.01);
    }
}

TEST_F(AlertTest, SheetIsWindowModalAndItsCompletionGetsTheClickedButtonsCodeOnce) {
    const std::pair<const char*, int> buttons[] = {{"Save", 1}, {"Don't Save", 0}, {"Revert", -1}};
    for (const auto& [title, code] : buttons) {
        codes.clear();
        bool hiddenWhenTold = false;
        // QPointer becomes null once the box is destroyed, which the loop's end waits for. The
        // completion reads it, so it must not fire before the assignment below; the empty-codes
        // check confirms that.
        QPointer<QMessageBox> box;
        kSave.beginSheetModalForWindow(&window, [&](int answer) {
            hiddenWhenTold = box && !box->isVisible();
            codes.push_back(answer);
        });
        box = shownAlert(&window);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->parentWidget(), &window);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_TRUE(codes.empty()); // nothing until the user answers
        // The click arrives through the event loop, as a user's would.
        QTimer::singleShot(0, box, [box, title = QString(title)] { buttonTitled(*box, title)->click(); });
        ASSERT_TRUE(runEventLoopUntil([&] { return !codes.empty(); }, 2));
        EXPECT_EQ(codes, std::vector<int>{code});
        EXPECT_TRUE(hiddenWhenTold);
        // A late close of the finished alert tells nothing more, and the alert goes away.
        if (box) box->close();
        EXPECT_TRUE(runEventLoopUntil([&] { return box.isNull(); }, 2));
        EXPECT_EQ(codes.size(), 1u);
    }
}

TEST_F(AlertTest, ReturnKeyAnswersWithTheDefaultButton) {
    kSave.beginSheetModalForWindow(&window, recordCode());
    QMessageBox* box = shownAlert(&window);
    ASSERT_NE(box, nullptr);
    press(*box, Qt::Key_Return);
    EXPECT_EQ(codes, std::vector<int>{1});
}

TEST_F(AlertTest, ModalRunReturnsTheCodeOfTheButtonPressed) {
    const std::pair<const char*, int> buttons[] = {{"Yes", 1}, {"No", 0}};
    for (const auto& [title, code] : buttons) {
        const Alert alert = Alert::alertWithMessageText("Apply Transform Changes?", "Yes", "No", "", "");
        QTimer::singleShot(0, [title = QString(title)] {
            QMessageBox* box = shownAlert();
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isModal());
            buttonTitled(*box, title)->click();
        });
        // runModal spins its own event loop, where the zero-delay timer queued above fires and
        // clicks the button; with no window passed, shownAlert finds the box among top-level
        // widgets.
        EXPECT_EQ(alert.runModal(), code) << title;
    }
}

TEST_F(AlertTest, ModalRunClosedWithoutAButtonAnswersTheEscapeCode) {
    const Alert alert = Alert::alertWithMessageText("Apply Transform Changes?", "Yes", "No", "", "");
    QTimer::singleShot(0, [] {
        QMessageBox* box = shownAlert();
        ASSERT_NE(box, nullptr);
        // Rejecting closes the box without a button. For Yes and No the escape rule picks the
        // alternate, code 0.
        box->reject();
    });
    EXPECT_EQ(alert.runModal(), 0);
}

TEST_F(AlertTest, AlertShowsItsTextsWithTheDefaultButtonOnTheRight) {
    std::unique_ptr<QMessageBox> box(kSave.makeMessageBox(nullptr));
    box->show();
    runEventLoopFor(0.02);
    const int defaultX = buttonTitled(*box, "Save")->x();
    const int alternateX = buttonTitled(*box, "Don't Save")->x();
    const int otherX = buttonTitled(*box, "Revert")->x();
    EXPECT_GT(defaultX, alternateX);
    EXPECT_GT(alternateX, otherX);

    const WidgetPixels pixels = grabPixels(*box);
    ASSERT_GT(pixels.width(), 100);
    std::set<QRgb> colours;
    // Sampling every second pixel in each direction still catches the many shades of antialiased
    // text.
    for (int y = 0; y < pixels.height(); y += 2)
        for (int x = 0; x < pixels.width(); x += 2)
            colours.insert(pixels.at(x, y).rgb());
    EXPECT_GT(colours.size(), 10u); // text is antialiased: many shades, not a blank panel
}

// Titles and file names fit their line: the box is as wide as its longest line needs, up to a
// readable width; only a longer text wraps.
TEST_F(AlertTest, TitlesAndFileNamesFitTheirLine) {
    const QString name = "/home/photographer/Pictures/2026/holiday-at-the-lake-final-edit.jpeg";
    const Alert alert = Alert::alertWithMessageText("The photo could not be opened.", "OK", "", "",
                                                    name.toStdString() + "\nThe file is damaged.");
    std::unique_ptr<QMessageBox> box(alert.makeMessageBox(nullptr));
    box->show();
    QApplication::processEvents();
    const auto* informative = box->findChild<QLabel*>("qt_msgbox_informativelabel");
    ASSERT_TRUE(informative);
    const QFontMetrics metrics = informative->fontMetrics();
    // The informative label must be at least as wide as the file-name line, so the name is not
    // broken.
    EXPECT_GE(informative->contentsRect().width(), metrics.horizontalAdvance(name))
        << informative->width() << " " << informative->text().toStdString();
    const QRect lines =
        metrics.boundingRect(informative->contentsRect(), Qt::TextWordWrap, informative->text());
    // The name line plus the message line: two lines at most.
    EXPECT_LE(lines.height(), 2 * metrics.lineSpacing()) << "the name wrapped";

    const Alert wordy =
        Alert::alertWithMessageText("Note", "OK", "", "", QString(60, 'w').repeated(8).toStdString());
    std::unique_ptr<QMessageBox> wide(wordy.makeMessageBox(nullptr));
    wide->show();
    QApplication::processEvents();
    EXPECT_LT(wide->width(), 800);
}
