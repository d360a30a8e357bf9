/*
 * Tests the horizontal column strip, which asks a data source for the column count, widths and
 * cells, and reports selections and scrolls to a delegate. A fixture builds the strip inside a
 * scroll area in a shown host, wires one object as both source and delegate, and reloads. The
 * tests check the strip's width, that only columns in view are asked for, the scroll limits, wheel
 * and animated scrolls, and the index each click reports.
 */
#include "controls/KXTableView.h"
#include "support/UiApplication.h"

#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// Serves count columns of one width, making each cell on first request and keeping it, so a repeat
// request returns the same widget. It records every index asked for or selected, and counts scroll
// notices.
struct Columns : KXTableViewDataSource, KXTableViewDelegate {
    int64_t count = 10, width = 100;
    std::map<int64_t, std::unique_ptr<QWidget>> cells;
    std::vector<int64_t> asked, selected;
    int scrolls = 0;
    int64_t numberOfColumns() override { return count; }
    int64_t widthForColumnAtIndex(int64_t) override { return width; }
    QWidget* cellForColumnAtIndex(int64_t index) override {
        asked.push_back(index);
        auto& cell = cells[index];
        if (!cell) cell = std::make_unique<QWidget>();
        return cell.get();
    }
    void didSelectColumnAtIndex(KXTableView*, int64_t index) override { selected.push_back(index); }
    void kxTableViewDidScroll() override { ++scrolls; }
};

struct Strip {
    // The scroll area is made, shown and given an event pass before the source is set, and
    // reloadData runs last, with or without a source.
    explicit Strip(Columns* columns) {
        host.resize(350, 140);
        strip = KXTableView::makeInScrollArea(&host, &area);
        area->setGeometry(0, 0, 350, 140);
        host.show(); // the scroll area lays out its viewport once shown
        QApplication::processEvents();
        if (columns) {
            strip->setDataSource(columns);
            strip->setDelegate(columns);
        }
        strip->reloadData();
    }
    ~Strip() {
        // The data source's cells outlive the strip's hold on them.
        for (QObject* child : strip->children())
            if (auto* w = qobject_cast<QWidget*>(child)) w->setParent(nullptr);
    }
    // Members start in declaration order, so this must stay above host to create the application
    // first.
    QApplication& app = uiApplication(); // before the host widget
    QWidget host;
    QScrollArea* area = nullptr;
    KXTableView* strip = nullptr;

    // Brings the running scroll animations to their end, as their 0.2 s would; answers how many
    // were running.
    int finishScrolling() {
        int running = 0;
        for (QPropertyAnimation* step : area->horizontalScrollBar()->findChildren<QPropertyAnimation*>()) {
            if (step->state() != QAbstractAnimation::Running) continue;
            ++running;
            EXPECT_EQ(step->duration(), 200);
            // Jumping to the end time applies the final scroll value at once, without waiting for
            // the timer.
            step->setCurrentTime(step->duration());
        }
        return running;
    }
};

} // namespace

// With no source, the strip is only its margins, 4 pixels on each side, 8 in all.
TEST(KXTableView, WithoutADataSourceTheStripIsJustItsMargin) {
    Strip s(nullptr);
    EXPECT_EQ(s.strip->width(), 8);
    EXPECT_EQ(s.strip->visibleCellsCount(), 0);
    EXPECT_EQ(s.strip->cellsCount(), 0);
}

// Ten 100-wide columns give 1000 + 8. Cells are tagged from 200, and the first sits at x 4 with
// the full 140 height. At scroll 0, a 350-wide view asks for no index above 5, so tag 209 has no
// cell. Scrolling to 600 notifies the delegate and asks for column 6.
TEST(KXTableView, OnlyTheColumnsInViewAreAskedFor) {
    Columns columns;
    Strip s(&columns);
    EXPECT_EQ(s.strip->width(), 1008);
    ASSERT_FALSE(columns.asked.empty());
    EXPECT_EQ(columns.asked.front(), 0);
    EXPECT_LE(*std::max_element(columns.asked.begin(), columns.asked.end()), 5);
    QWidget* first = s.strip->cellWithTag(200);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->geometry(), QRect(4, 0, 100, 140));
    EXPECT_EQ(s.strip->cellWithTag(202)->x(), 204);
    EXPECT_FALSE(s.strip->cellWithTag(209));
    columns.asked.clear();
    s.strip->setScrollPosition(600, false);
    EXPECT_GT(columns.scrolls, 0);
    EXPECT_NE(std::find(columns.asked.begin(), columns.asked.end(), 6), columns.asked.end());
}

// Two columns, 208 wide, fit the 350-wide view, so there is nowhere to scroll and scrollRight
// stays at 0.
TEST(KXTableView, ANarrowStripCannotScroll) {
    Columns columns;
    columns.count = 2;
    Strip s(&columns);
    EXPECT_FALSE(s.strip->canScrollLeft());
    s.strip->scrollRight();
    EXPECT_EQ(s.strip->scrollPosition(), 0);
}

// A wheel step up of +120 from 300 runs one 200 ms animation back by one column to 200; a step
// down returns to 300.
TEST(KXTableView, AWheelUpScrollsLeftByOneColumn) {
    Columns columns;
    Strip s(&columns);
    s.strip->setScrollPosition(300, false);
    EXPECT_TRUE(s.strip->canScrollLeft());
    QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(s.strip, &up);
    EXPECT_EQ(s.finishScrolling(), 1);
    EXPECT_EQ(s.strip->scrollPosition(), 200);
    QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(s.strip, &down);
    EXPECT_EQ(s.finishScrolling(), 1);
    EXPECT_EQ(s.strip->scrollPosition(), 300);
}

// Three columns cover x 4–304, so x 50 and 250 hit columns 0 and 2. x 305 falls in the trailing
// margin and reports 3, the count.
TEST(KXTableView, ClicksReportTheirColumnAndTheTrailingMarginReportsN) {
    Columns columns;
    columns.count = 3;
    Strip s(&columns);
    for (int x : {50, 250, 305}) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, 20), s.strip->mapToGlobal(QPointF(x, 20)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(s.strip, &press);
    }
    EXPECT_EQ(columns.selected, (std::vector<int64_t>{0, 2, 3}));
}

// A second animated scroll stops the first, leaving one running. A plain scroll stops any running
// one and sets the position at once.
TEST(KXTableView, ANewScrollSupersedesOneStillRunning) {
    Columns columns;
    Strip s(&columns);
    s.strip->setScrollPosition(500, true);
    s.strip->setScrollPosition(100, true);
    EXPECT_EQ(s.finishScrolling(), 1) << "the first scroll stopped";
    EXPECT_EQ(s.strip->scrollPosition(), 100);
    s.strip->setScrollPosition(400, true);
    s.strip->setScrollPosition(0, false);
    EXPECT_EQ(s.finishScrolling(), 0) << "nothing moves it after the plain scroll";
    EXPECT_EQ(s.strip->scrollPosition(), 0);
}
