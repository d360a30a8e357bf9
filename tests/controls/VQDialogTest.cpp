/*
 * Tests VQDialog, an overlay shown over a host widget with a centred panel, buttons and a message.
 * The fixture resets the process-wide g_CountOfDialogs, installs an EditorSpy as the current
 * editor and sizes a host. The tests check that the editor is disabled while dialogs are up, panel
 * and button geometry per style, and answers sent to a VQDialogDelegate by keys and clicks. They
 * also cover window dimming, the overlay's fade and teardown when the host goes first. Fading
 * tests wait with waitUntil, which runs the event loop.
 */
#include "controls/VQDialog.h"
#include "controls/KXAbstractDimmWindow.h"
#include "controls/SharedBundle.h"
#include "controls/ViewAlpha.h"
#include "support/TestSkins.h"
#include "support/UiApplication.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Records each setDisabledInteractions argument in order, so tests can check that the editor was
// switched once each way.
struct EditorSpy : VQDialog::Editor {
    std::vector<bool> calls;
    void setDisabledInteractions(bool disabled) override { calls.push_back(disabled); }
};

// Counts how often each answer reaches the delegate.
struct Answers : VQDialogDelegate {
    int destructive = 0, ok = 0;
    void destructiveButtonClickInDialog(VQDialog*) override { ++destructive; }
    void okButtonClickInDialog(VQDialog*) override { ++ok; }
};

class Dialogs : public ::testing::Test {
  protected:
    QApplication& app = uiApplication();
    TestSkins dir;
    EditorSpy editor;
    QWidget host;

    // g_CountOfDialogs is process-wide, so each test starts it from 0, and the spy is installed
    // before any dialog shows.
    void SetUp() override {
        g_CountOfDialogs = 0;
        VQDialog::setCurrentEditor(&editor);
        host.resize(1000, 700);
    }
    // Clears the editor so nothing keeps pointing at this fixture's spy after it is destroyed.
    void TearDown() override { VQDialog::setCurrentEditor(nullptr); }
    void put(const std::string& name, QSize size, QColor colour) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString(dir.file(name + ".png"))));
    }
    // Sends the key straight to the target widget, so no focus or shown window is needed.
    static void key(QWidget* target, int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }
    // Runs the event loop in slices of up to 20 ms until done holds or 2 seconds pass; a timeout
    // just returns, so callers check the condition again afterwards.
    static void waitUntil(const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

} // namespace

TEST_F(Dialogs, EditorIsDisabledFromTheFirstShowToTheLastHide) {
    VQDialog a(VQDialog::kConfirmStyle), b(VQDialog::kContentStyle), never(VQDialog::kEditStyle);
    a.showInView(&host, "First");
    b.showInView(&host);
    // Two dialogs are up, yet the editor was disabled only once: it follows the count, switching
    // when it goes from 0 to 1 and from 1 to 0.
    EXPECT_EQ(editor.calls, (std::vector<bool>{true}));
    EXPECT_EQ(g_CountOfDialogs, 2u);
    a.hideDialogWithoutAnimation();
    EXPECT_EQ(editor.calls, (std::vector<bool>{true}));
    never.hideDialogWithoutAnimation(); // never shown: counts nothing
    a.hideDialogWithoutAnimation();     // hidden twice: counts once
    EXPECT_EQ(g_CountOfDialogs, 1u);
    b.hideDialogWithoutAnimation();
    b.hideDialogWithoutAnimation();
    EXPECT_EQ(editor.calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(g_CountOfDialogs, 0u);
    {
        VQDialog dropped(VQDialog::kCloseStyle);
        dropped.showInView(&host);
        dropped.hideDialog(); // its removal is still pending when it goes
    }
    // Destroying a dialog whose faded hide is still pending takes it off the count and re-enables
    // the editor.
    EXPECT_EQ(g_CountOfDialogs, 0u);
    EXPECT_EQ(editor.calls, (std::vector<bool>{true, false, true, false}));
}

TEST_F(Dialogs, CentrePanelSitsHigherInTallHosts) {
    // The 500 by 245 panel is centred across and splits the spare height evenly, then is lifted 40
    // more when 245 is under 0.7 of the host height. At 700, 455 / 2 rounds to 228, plus 40, so y
    // = 700 - 245 - 268 = 187; at 300 the lift is skipped because 210 < 245.
    struct Case {
        QSize host;
        QRect centre;
    } cases[] = {
        {{1000, 700}, {250, 187, 500, 245}}, // 228 + 40 up from the bottom
        {{1000, 300}, {250, 27, 500, 245}},  // 27.5 rounds to 28 up from the bottom
        {{801, 351}, {151, 13, 500, 245}},   // 150.5 rounds to 151; 0.7 x 351 exceeds 245: 53 + 40 up
    };
    for (const Case& c : cases) {
        host.resize(c.host);
        VQDialog dialog(VQDialog::kEditStyle);
        dialog.showInView(&host, "Name");
        EXPECT_EQ(dialog.dialogCenterView()->geometry(), c.centre) << c.host.height();
        // In each case the overlay covers the whole host.
        EXPECT_EQ(dialog.view()->geometry(), QRect(QPoint(0, 0), c.host));
        dialog.hideDialogWithoutAnimation();
    }
}

TEST_F(Dialogs, QuestionStylesLayOutTheirParts) {
    VQDialog confirm(VQDialog::kConfirmStyle);
    confirm.showInView(&host, "Delete this preset?");
    // Confirm panel 350 by 200: buttons sit 55 up, at 200 - 55 - 31 = 114, and the message runs
    // from 65 down to 86 up, 200 - 86 - 65 = 49 high and 350 - 130 = 220 wide.
    EXPECT_EQ(confirm.dialogCenterView()->size(), QSize(350, 200));
    EXPECT_EQ(confirm.destructiveButton()->geometry(), QRect(65, 114, 100, 31));
    EXPECT_EQ(confirm.okButton()->geometry(), QRect(180, 114, 100, 31));
    EXPECT_EQ(confirm.messageTextField()->geometry(), QRect(65, 65, 220, 49)); // 86 up, 49 high
    EXPECT_EQ(confirm.destructiveButton()->title(), "Cancel");
    EXPECT_EQ(confirm.okButton()->title(), "Ok");
    EXPECT_EQ(confirm.messageTextField()->text(), "Delete this preset?");
    EXPECT_EQ(confirm.messageTextField()->font().pixelSize(), 14);
    EXPECT_FALSE(confirm.destructiveButton()->isHidden());

    VQDialog edit(VQDialog::kEditStyle);
    edit.setDialogDoneButtonTitle("Rename");
    edit.showInView(&host, "Preset name");
    EXPECT_EQ(edit.dialogCenterView()->size(), QSize(500, 245));
    EXPECT_EQ(edit.destructiveButton()->geometry(), QRect(255, 159, 100, 31)); // from the first width, 420
    EXPECT_EQ(edit.okButton()->geometry(), QRect(365, 159, 100, 31));
    EXPECT_EQ(edit.closeButton()->geometry(), QRect(43, 42, 27, 27));
    // The message field is 500 - 130 = 370 wide, 65 in from each side.
    EXPECT_EQ(edit.messageTextField()->geometry(), QRect(65, 46, 370, 20));
    EXPECT_EQ(edit.messageTextField()->font().pixelSize(), 16);
    EXPECT_EQ(edit.okButton()->title(), "Rename");

    VQDialog plain(VQDialog::kCloseStyle);
    plain.showInView(&host);
    EXPECT_EQ(plain.dialogCenterView()->size(), QSize(420, 245)); // the panel's own size
    EXPECT_EQ(plain.closeButton()->geometry(), QRect(43, 42, 27, 27));
    EXPECT_FALSE(plain.closeButton()->isHidden());

    VQDialog sized(VQDialog::kConfirmStyle);
    sized.setDialogSize(QSizeF(400, 300));
    sized.showInView(&host, "Sized");
    // A set size of 400 by 300 keeps the same margins: 400 - 130 = 270 wide and 300 - 86 - 65 =
    // 149 high.
    EXPECT_EQ(sized.messageTextField()->geometry(), QRect(65, 300 - 86 - 149, 270, 149));
    EXPECT_EQ(sized.okButton()->geometry(), QRect(180, 214, 100, 31)); // still 55 up from the bottom
}

namespace {

// The rows of `image` (device pixels) that hold any of the white text's ink: first and last.
std::pair<int, int> inkRows(const QImage& image) {
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) >= 32) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    return {first, last};
}

// A black image of the size in points at the given density, so white text is the only red in it.
QImage blackAt(QSize size, double density) {
    QImage image(size * density, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(density);
    image.fill(Qt::black);
    return image;
}

} // namespace

// The edit style's one-line message keeps the frame and size the dialog gives it, 20 points of
// the kit's 16-pixel typeface, whose line box is taller than that: its ascenders, capitals and
// descenders still draw whole, as tall as the same words drawn with room to spare.
TEST_F(Dialogs, EditMessageDrawsWholeInItsFieldAtDensitiesOneAndTwo) {
    const QString titles[] = {"Rename preset: jumpy yoghurt", "Egg jelly", "gjpqy", "Name"};
    for (const double density : {1.0, 2.0}) {
        for (const QString& title : titles) {
            SCOPED_TRACE(title.toStdString() + " at density " + std::to_string(density));
            VQDialog edit(VQDialog::kEditStyle);
            edit.showInView(&host, title);
            QLabel* field = edit.messageTextField();
            // The field keeps its 370 by 20 frame even though the font's line box is taller.
            ASSERT_EQ(field->size(), QSize(370, 20));
            QImage drawn = blackAt(field->size(), density);
            field->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);

            // The free drawing is three fields tall with its baseline at 40, leaving a field's
            // height above and below for ascenders and descenders.
            QImage free = blackAt(QSize(field->width(), 3 * field->height()), density);
            {
                QPainter painter(&free);
                painter.setFont(field->font());
                painter.setPen(Qt::white);
                painter.drawText(QPointF(0, 2 * field->height()), title);
            }
            const auto [top, bottom] = inkRows(drawn);
            const auto [freeTop, freeBottom] = inkRows(free);
            ASSERT_GE(top, 0) << "nothing drawn";
            EXPECT_EQ(bottom - top, freeBottom - freeTop)
                << "rows " << top << " to " << bottom << " of " << drawn.height();
            // Ink on the first or last row would mean the field cut the text at its edge.
            EXPECT_GT(top, 0) << "touches the top";
            EXPECT_LT(bottom, drawn.height() - 1) << "touches the bottom";
        }
    }
}

TEST_F(Dialogs, KeysAndButtonsAnswerExactlyOnce) {
    for (int style : {VQDialog::kEditStyle, VQDialog::kConfirmStyle}) {
        Answers answers;
        VQDialog dialog(style);
        dialog.setDelegate(&answers);
        dialog.showInView(&host, "Question");
        // For both question styles, Escape answers destructive, Return and Enter each answer ok,
        // and clicking the ok button answers too.
        key(dialog.view(), Qt::Key_Escape);
        EXPECT_EQ(answers.destructive, 1) << style;
        EXPECT_EQ(answers.ok, 0) << style;
        key(dialog.view(), Qt::Key_Return);
        key(dialog.view(), Qt::Key_Enter);
        EXPECT_EQ(answers.ok, 2) << style;
        dialog.okButton()->click();
        EXPECT_EQ(answers.ok, 3) << style;
        // With controls disabled, keys still reach the dialog but answer nothing.
        dialog.setDisableControls(true);
        key(dialog.view(), Qt::Key_Return);
        key(dialog.view(), Qt::Key_Escape);
        EXPECT_EQ(answers.ok, 3) << style;
        EXPECT_EQ(answers.destructive, 1) << style;
        EXPECT_TRUE(dialog.isShown()); // answering never hides
    }
    Answers answers;
    VQDialog closing(VQDialog::kCloseStyle);
    closing.setDelegate(&answers);
    closing.showInView(&host);
    // In the close style the close button sends the destructive answer.
    closing.closeButton()->click();
    EXPECT_EQ(answers.destructive, 1);
    EXPECT_EQ(closing.destrurctiveButton(), nullptr); // a close-style dialog has no Cancel button

    // With a plain VQDialogDelegate, Return leaves the dialog up and its overlay still in the
    // host.
    VQDialogDelegate silent;
    VQDialog quiet(VQDialog::kConfirmStyle);
    quiet.setDelegate(&silent);
    quiet.showInView(&host, "Stay");
    key(quiet.view(), Qt::Key_Return);
    EXPECT_TRUE(quiet.isShown());
    EXPECT_EQ(quiet.view()->parentWidget(), &host);
}

TEST_F(Dialogs, QuestionsDimTheWindowAndEveryHideUndims) {
    KXAbstractDimmWindow window;
    auto* content = new QWidget;
    window.setCentralWidget(content);
    window.resize(800, 600);
    VQDialog confirm(VQDialog::kConfirmStyle);
    confirm.showInView(content, "Sure?");
    // Confirm dims the enclosing KXAbstractDimmWindow, and its hide undims it.
    EXPECT_TRUE(window.isDimmed());
    confirm.hideDialogWithoutAnimation();
    EXPECT_FALSE(window.isDimmed());

    VQDialog content1(VQDialog::kContentStyle);
    content1.showInView(content);
    EXPECT_FALSE(window.isDimmed());
    window.setDimmed(true); // dimmed by someone else meanwhile
    // The content style never dimmed, yet its hide still clears dimming set by someone else.
    content1.hideDialogWithoutAnimation();
    EXPECT_FALSE(window.isDimmed());
}

TEST_F(Dialogs, OverlayCoversTheHostSwallowsClicksAndFollowsItsSize) {
    // Counts presses that reach the host and passes every event on.
    struct Presses : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            count += e->type() == QEvent::MouseButtonPress;
            return false;
        }
    } presses;
    host.installEventFilter(&presses);
    host.show();
    VQDialog dialog(VQDialog::kCloseStyle);
    dialog.showInView(&host);
    // The overlay starts transparent and reaches full opacity only once the event loop runs.
    EXPECT_EQ(ViewAlpha::alpha(dialog.view()), 0.0);
    waitUntil([&] { return ViewAlpha::alpha(dialog.view()) == 1.0; });
    EXPECT_EQ(ViewAlpha::alpha(dialog.view()), 1.0); // faded in from the next turn
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), dialog.view()->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog.view(), &press);
    // The press sent to the overlay never reaches the host, so the overlay swallows it.
    EXPECT_EQ(presses.count, 0);
    host.resize(600, 400);
    // Resizing the host resizes the overlay to match, and its fill is black at alpha 128.
    EXPECT_EQ(dialog.view()->geometry(), QRect(0, 0, 600, 400));
    EXPECT_EQ(dialog.view()->backgroundColor(), QColor(0, 0, 0, 128));
}

TEST_F(Dialogs, FadingHideRemovesTheOverlayAfterItsFade) {
    VQDialog dialog(VQDialog::kConfirmStyle);
    dialog.showInView(&host, "Bye");
    dialog.hideDialog();
    // hideDialog starts the fade at once, but the overlay stays in the host and on the count until
    // the fade ends.
    EXPECT_EQ(ViewAlpha::alpha(dialog.view()), 0.0);
    EXPECT_EQ(g_CountOfDialogs, 1u); // still up while it fades
    waitUntil([&] { return !dialog.isShown(); });
    // After the fade the overlay has no parent, the count is back to 0, and the editor got one
    // disable and one enable.
    EXPECT_EQ(dialog.view()->parentWidget(), nullptr);
    EXPECT_EQ(g_CountOfDialogs, 0u);
    EXPECT_EQ(editor.calls, (std::vector<bool>{true, false}));
}

TEST_F(Dialogs, AHostClosedUnderAnOpenDialogLeavesNothingDangling) {
    Answers answers;
    VQDialog dialog(VQDialog::kEditStyle);
    dialog.setDelegate(&answers);
    {
        QWidget window;
        window.resize(900, 600);
        dialog.showInView(&window, "Name");
        dialog.hideDialog();
    } // the window goes with the overlay inside it
    // Destroying the window took the overlay and its buttons with it, and the dialog reads them
    // back as null.
    EXPECT_EQ(dialog.view(), nullptr);
    EXPECT_EQ(dialog.okButton(), nullptr);
    // okButtonClick still reaches the delegate with no button left, and the pending hide still
    // finishes.
    dialog.okButtonClick();
    EXPECT_EQ(answers.ok, 1);
    waitUntil([&] { return !dialog.isShown(); });
    EXPECT_FALSE(dialog.isShown());
    EXPECT_EQ(g_CountOfDialogs, 0u);
}

TEST_F(Dialogs, CallerContentGoesIntoThePanelAtTheDialogSize) {
    VQDialog dialog(VQDialog::kContentStyle);
    dialog.setDialogSize(QSizeF(300, 120));
    auto* content = new QWidget;
    content->setGeometry(10, 10, 50, 20);
    dialog.addSubview(content);
    // Content added before showing goes into the panel, which already has the dialog size, and
    // keeps its own geometry there.
    EXPECT_EQ(dialog.dialogCenterView()->size(), QSize(300, 120));
    EXPECT_EQ(content->parentWidget(), dialog.dialogCenterView());
    EXPECT_EQ(content->geometry(), QRect(10, 10, 50, 20));
    dialog.showInView(&host);
    // In the 1000 by 700 host: x = (1000 - 300) / 2 = 350 and y = (700 - 120) / 2 = 290, lifted 40
    // to 250 because 120 is under 0.7 × 700.
    EXPECT_EQ(dialog.dialogCenterView()->geometry(), QRect(350, 250, 300, 120));
    EXPECT_EQ(dialog.dialogCenterView()->type(), 3);
}

TEST_F(Dialogs, ButtonSkinIsItsThreePartsAndPressedAtSixtyPercent) {
    put("btn_left", {8, 31}, Qt::red);
    put("btn_center", {1, 31}, Qt::green);
    put("btn_right", {8, 31}, Qt::blue);
    put("btn_center_big", {1, 45}, Qt::yellow);
    VQDialogButton button;
    button.resize(100, 31);
    button.grab(); // delivers the resize
    // The button image has the button's size in device pixels; the probes at 2, 50 and 97 land in
    // the left cap, the stretched centre and the right cap.
    EXPECT_EQ(button.image().size(), QSize(100, 31) * button.devicePixelRatioF());
    EXPECT_EQ(button.image().pixelColor(2, 15), QColor(Qt::red));
    EXPECT_EQ(button.image().pixelColor(50, 15), QColor(Qt::green));
    EXPECT_EQ(button.image().pixelColor(97, 15), QColor(Qt::blue));
    // The pressed image is the same skin at 60 percent opacity.
    EXPECT_NEAR(button.pressedImage().pixelColor(50, 15).alphaF(), 0.6, 0.01);
    button.setButtonSizeType(1);
    button.grab();
    // Size type 1 swaps in the 45-high centre piece, so the image grows to 45 high.
    EXPECT_EQ(button.image().height(), 45);
    EXPECT_EQ(button.image().pixelColor(50, 20), QColor(Qt::yellow));
}
