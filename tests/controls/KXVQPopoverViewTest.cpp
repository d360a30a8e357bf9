/*
 * Tests a popover list drawn over a window's content. The Rows data source supplies the titles,
 * row pitch, width, checked index, height cap and font, and the Owner delegate logs each selection
 * and release request in call order. SetUp writes flat-colour check and stroke images into a test
 * skin folder before any popover exists, so a cell's pixels show which image it draws. Each test
 * sets Rows fields first, then builds a popover parented to the fixture's window, shows it, and
 * drives it with synthesized mouse, wheel, leave and notification events.
 */
#include "controls/KXVQPopoverView.h"
#include "controls/SharedBundle.h"
#include "controls/VQView.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/TestSkins.h"
#include "support/UiApplication.h"

#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace {

// Plain fields, so a test can change the list before calling popover(). With the defaults the list
// has five titles, a 20 px pitch, a 180 px width and a cap of 800.
struct Rows : KXPopoverViewDataSource {
    // checked = 1 puts the check mark on the second title, "Square", which the row layout test
    // relies on.
    int pitch = 20, width = 180, checked = 1, cap = 800;
    QStringList titles{"Original", "Square", "4 x 6", "5 x 7", "16 x 9"};
    int kxPopoverViewTableCellHeight() override { return pitch; }
    int kxPopoverViewTableViewWidth() override { return width; }
    QStringList kxPopoverViewTableViewCellsArray() override { return titles; }
    int kxPopoverViewSelectedCellIndex() override { return checked; }
    int kxPopoverViewMaxPopoverHeight() override { return cap; }
    QFont kxPopoverViewFont() override {
        QFont font("Helvetica");
        font.setPixelSize(13);
        return font;
    }
};

// Records delegate calls as strings in arrival order, so a test can compare the whole sequence at
// once, for example {"select 1", "release"}.
struct Owner : KXPopoverViewDelegate {
    std::vector<std::string> events;
    bool releaseLater = false;
    void didSelectCellAtIndex(KXVQPopoverView*, int index) override {
        events.push_back("select " + std::to_string(index));
    }
    void wantsRelease(KXVQPopoverView* popover, bool release) override {
        events.push_back(release ? "release" : "keep");
        // The popover is still inside its own call when it asks for release, so it is only queued
        // for deletion here. It is destroyed once the DeferredDelete event is processed.
        if (releaseLater) popover->deleteLater();
    }
    // Only row 0 gets a bottom separator; the layout test expects a label under row 0 and none
    // under row 2.
    bool hasBottomSeparatorAtIndex(KXVQPopoverView*, int index) override { return index == 0; }
};

// Members are built in declaration order, so the QApplication exists before the window widget is
// constructed.
class Popovers : public ::testing::Test {
  protected:
    QApplication& app = uiApplication();
    TestSkins dir;
    QWidget window;
    Rows rows;
    Owner owner;

    // Each image is one flat colour, so a pixel read from a cell tells which file it shows. The
    // checked row reads yellow while idle and black while hovered.
    void SetUp() override {
        put("check_y", Qt::black);
        put("check_b", Qt::yellow);
        put("title_stroke", Qt::gray, QSize(10, 2));
        window.resize(1000, 900);
    }
    // On failure, ASSERT_TRUE in a void helper returns only from this helper; the test is still
    // marked failed.
    void put(const std::string& name, QColor colour, QSize size = QSize(11, 11)) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString(dir.file(name + ".png"))));
    }
    // Made as the owners make it: over the window's content, origin y-up.
    KXVQPopoverView* popover(QPointF origin = QPointF(100, 850)) {
        // The content rect matches the 1000 x 900 window from SetUp. The default y-up origin of
        // 850 is 50 px below the window's top.
        auto* view = new KXVQPopoverView(QRect(0, 0, 1000, 900), origin, &window);
        view->setDataSource(&rows);
        view->setDelegate(&owner);
        return view;
    }
    static void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        // Moves and releases carry no held buttons, as a real pointer would; only a press reports
        // the given button as held.
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button;
        QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
    static void click(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        mouse(w, QEvent::MouseButtonPress, at, button);
        mouse(w, QEvent::MouseButtonRelease, at, button);
    }
};

} // namespace

TEST_F(Popovers, ListHeightCapAndOriginFromTheDataSource) {
    struct Case {
        int rows, pitch, cap;
        int height, table;
        double originY; // y-up after show
    } cases[] = {
        {5, 30, 400, 157, -1, 450},   // 5 x 29 + 12, no scrolling; lowered by 800 - 400
        {20, 30, 300, 300, 580, 350}, // longer than its cap: the table scrolls
        {3, 20, 600, 69, -1, 650},    // lowered by 200
        {12, 20, 800, 228, -1, 850},  // a cap of 800 keeps the origin
    };
    for (const Case& c : cases) {
        rows.titles.clear();
        for (int i = 0; i < c.rows; ++i)
            rows.titles << QString("Row %1").arg(i);
        rows.pitch = c.pitch;
        rows.cap = c.cap;
        KXVQPopoverView* view = popover();
        view->show();
        // The expected origin is 850 lowered by 800 minus the cap in every case: a cap of 300
        // gives 350, and a cap of 800 leaves 850.
        EXPECT_EQ(view->tableViewOrigin(), QPointF(100, c.originY)) << c.rows;
        // The y-up origin is the list's lower edge. Converted to y-down, the first case's top is
        // 900 - 450 - 157 = 293, while x and width come from the origin and the data source.
        EXPECT_EQ(view->scrollView()->geometry(), QRect(100, int(900 - c.originY - c.height), 180, c.height))
            << c.rows;
        // Only the 20-row case overflows its cap, so only there is the table taller than the list
        // around it.
        if (c.table > 0)
            EXPECT_EQ(view->tableView()->height(), c.table);
        else // the whole inside of the list below its header and line border: every row shows
            EXPECT_EQ(view->tableView()->height(), c.height - VQPopoverScrollView::kHeaderHeight - 2)
                << c.rows;
        // Deleted directly rather than through the delegate, so the loop logs no release.
        delete view;
    }
    EXPECT_TRUE(owner.events.empty()); // showing chooses nothing
}

TEST_F(Popovers, RowsAreLaidOutWithTheCheckOnTheCurrentOne) {
    KXVQPopoverView* view = popover();
    view->show();
    EXPECT_EQ(view->rowRect(2), QRect(0, 36, view->tableView()->width(), 17)); // pitch 20: 17 high, 1 apart
    // Row 1 carries the check because Rows::checked is 1.
    KXPopoverViewCell* checked = view->cellAtRow(1);
    ASSERT_NE(checked, nullptr);
    EXPECT_TRUE(checked->checked());
    EXPECT_FALSE(view->cellAtRow(0)->checked());
    EXPECT_EQ(view->cellAtRow(1), checked); // made once
    // Yellow is the check_b image from SetUp, shown on the checked row while the pointer is
    // elsewhere.
    EXPECT_EQ(checked->imageView()->pixmap().toImage().pixelColor(5, 5), QColor(Qt::yellow));
    EXPECT_EQ(view->cellAtRow(0)->bottomSeparator()->findChildren<QLabel*>().size(), 1u);
    EXPECT_TRUE(view->cellAtRow(2)->bottomSeparator()->findChildren<QLabel*>().empty());
    // Only five titles exist, so row 5 is out of range and gives no cell.
    EXPECT_EQ(view->cellAtRow(5), nullptr);
    EXPECT_EQ(view->cellAtRow(0)->categoryNameTextField()->text(), "Original");
    EXPECT_EQ(view->cellAtRow(0)->categoryNameTextField()->indent(), 20);
}

TEST_F(Popovers, LongTitlesAreCutAtTheirTail) {
    // At 120 px wide this title cannot fit. It must end in the ellipsis character U+2026 while its
    // start stays as written.
    rows.titles = {"A category name far too long for the width of this small list"};
    rows.width = 120;
    KXVQPopoverView* view = popover();
    view->show();
    const QString shown = view->cellAtRow(0)->categoryNameTextField()->text();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("A cat"));
}

TEST_F(Popovers, PointerLightsTheRowUnderIt) {
    KXVQPopoverView* view = popover();
    view->show();
    // rowRect gives table coordinates, so the move lands in the middle of row 1.
    mouse(view->tableView(), QEvent::MouseMove, view->rowRect(1).center());
    EXPECT_EQ(view->trackingCellIndex(), 1);
    KXPopoverViewCell* hovered = view->cellAtRow(1);
    EXPECT_TRUE(hovered->selected());
    EXPECT_EQ(hovered->backgroundView()->backgroundColor(), KXPopoverViewCell::kHoverColour);
    EXPECT_EQ(hovered->imageView()->pixmap().toImage().pixelColor(5, 5), QColor(Qt::black));
    // Moving to another row must also undo row 1's hover look, not just light the new row.
    mouse(view->tableView(), QEvent::MouseMove, view->rowRect(3).center());
    EXPECT_FALSE(hovered->selected());
    EXPECT_EQ(hovered->backgroundView()->backgroundColor(), KXPopoverViewCell::kRowColour);
    EXPECT_TRUE(view->cellAtRow(3)->selected());
    // A Leave event on the table clears the lit row without any further move.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view->tableView(), &leave);
    EXPECT_FALSE(view->cellAtRow(3)->selected());
}

TEST_F(Popovers, ChoosingARowReportsItThenAsksForRelease) {
    owner.releaseLater = true;
    // QPointer turns null when the popover is destroyed, so the deferred deletion can be checked
    // through it afterwards.
    QPointer<KXVQPopoverView> view = popover();
    view->show();
    click(view->tableView(), view->rowRect(1).center()); // the checked row still counts
    EXPECT_EQ(owner.events, (std::vector<std::string>{"select 1", "release"}));
    // Runs only the deferred deletions, which carries out the deleteLater issued in
    // Owner::wantsRelease.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull());
    // The notification is posted after destruction; the log keeping its two entries shows no
    // further request came from the popover.
    foundation::NotificationCenter::defaultCenter().postNotificationName("kWindowDidResize");
    EXPECT_EQ(owner.events.size(), 2u); // a released popover hears nothing more
}

TEST_F(Popovers, ClicksOutsideTheListAndWindowResizesRelease) {
    KXVQPopoverView* view = popover();
    view->show();
    // (10, 10) lies left of the list, which starts at x 100, so this right click counts as
    // outside: it asks for release with no selection.
    click(view, QPoint(10, 10), Qt::RightButton);
    EXPECT_EQ(owner.events, (std::vector<std::string>{"release"}));
    owner.events.clear();
    click(view, view->scrollView()->geometry().topLeft() + QPoint(20, 3)); // the header: inside, no row
    EXPECT_TRUE(owner.events.empty());
    // releaseLater is false, so the popover stays alive here. One release for two posts therefore
    // shows it unsubscribed after the first, not that it was destroyed.
    foundation::NotificationCenter::defaultCenter().postNotificationName("kWindowDidResize");
    foundation::NotificationCenter::defaultCenter().postNotificationName("kWindowDidResize");
    EXPECT_EQ(owner.events, (std::vector<std::string>{"release"})); // it stopped listening
}

TEST_F(Popovers, TheWheelDoesNotScrollTheList) {
    rows.titles.clear();
    for (int i = 0; i < 30; ++i)
        rows.titles << QString("Row %1").arg(i);
    rows.cap = 300;
    // The window is shown and events are processed so layout runs and the scroll bar gets its
    // range before it is read.
    window.show();
    // Thirty rows against a cap of 300 make the list longer than it may be shown, so it has a
    // scroll range.
    KXVQPopoverView* view = popover(QPointF(100, 800));
    view->show();
    QApplication::processEvents();
    QScrollBar* bar = view->scrollView()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // An angle delta of -120 is one wheel notch towards the end of the list. It is sent to the
    // viewport, the widget that receives wheel input in a Qt scroll area.
    QWheelEvent wheel(QPointF(20, 50), view->scrollView()->mapToGlobal(QPointF(20, 50)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->scrollView()->viewport(), &wheel);
    EXPECT_EQ(bar->value(), 0);
}

// The window under the list stays as it is: no effect over the overlay, a hover repaints only the
// rows whose look changed, and the rounded corners blend into what lies under them.
TEST_F(Popovers, AHoverRedrawsOnlyItsRowsAndTheCornersAreSmooth) {
    // A white, auto-filled window gives a known colour under the list, so corner pixels can be
    // compared against it.
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::white);
    window.setPalette(palette);
    KXVQPopoverView* view = popover(QPointF(100, 500));
    view->show();
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(view->graphicsEffect(), nullptr);

    // Counts Paint events per watched widget and returns false, so painting still goes ahead.
    struct Paints : QObject {
        std::map<QObject*, int> count;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++count[watched];
            return false;
        }
    } paints;
    for (int row = 0; row < 5; ++row)
        view->cellAtRow(row)->backgroundView()->installEventFilter(&paints);
    view->installEventFilter(&paints);
    // The first move lights row 1, and its repaints are flushed before the counts are cleared.
    // Only the move from row 1 to row 2 is measured.
    mouse(view->tableView(), QEvent::MouseMove, view->rowRect(1).center());
    QApplication::processEvents();
    paints.count.clear();
    mouse(view->tableView(), QEvent::MouseMove, view->rowRect(2).center());
    // A second move within row 2 changes no row's look, so it must add no paint. Rows 1 and 2 are
    // painted once each and the others not at all.
    mouse(view->tableView(), QEvent::MouseMove, view->rowRect(2).center() + QPoint(3, 0));
    QApplication::processEvents();
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(paints.count[view->cellAtRow(row)->backgroundView()], row == 1 || row == 2 ? 1 : 0) << row;

    // Along the top edge from the corner inwards: white outside the curve, blends on it, the
    // list's grey (or its border) inside.
    const QImage shot = window.grab().toImage();
    // grab() renders the window together with its child popover, so the image holds both the list
    // and the white ground under its rounded corner.
    const QRect list = view->scrollView()->geometry();
    const int y = list.top() + 1;
    EXPECT_EQ(shot.pixelColor(list.left(), y), QColor(Qt::white));
    bool blended = false;
    // Scans the first ten pixels of the row just below the list's top. A non-white pixel with a
    // red value between 60 and 240 counts as the curve blended with the white ground.
    for (int x = list.left(); x < list.left() + 10; ++x) {
        const QColor c = shot.pixelColor(x, y);
        blended = blended || (c != QColor(Qt::white) && c.red() > 60 && c.red() < 240);
    }
    EXPECT_TRUE(blended);
    // Five pixels down at the horizontal middle, away from both corners, the list must show the
    // plain row colour.
    EXPECT_EQ(shot.pixel(list.center().x(), list.top() + 5), KXPopoverViewCell::kRowColour.rgb());
}
