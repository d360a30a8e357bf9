// The popover list's hover: one pointer move over the next row of an open list, until the window
// has repainted, in a 1200 x 800 window over a photograph-like picture, on a screen of density 1
// and on one of density 2. Times are wall clock; "median_ms" and "max_ms" over the repetitions.
#include "BenchApplication.h"
#include "controls/KXPopoverViewDataSource.h"
#include "controls/KXPopoverViewDelegate.h"
#include "controls/KXVQPopoverView.h"
#include "controls/VQView.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Two offscreen screens, set before the application starts.
void useTwoScreens() {
    static const std::string config = [] {
        const std::string path =
            (std::filesystem::temp_directory_path() / "opalene-bench-popover.json").string();
        std::ofstream(path) << R"({"screens": [
    {"name": "low", "x": 0, "y": 0, "width": 1920, "height": 1200, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
    {"name": "high", "x": 1920, "y": 0, "width": 2880, "height": 1800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 2}
  ]})";
        return path;
    }();
    // Overwrites any QT_QPA_PLATFORM already set; it only counts if done before the application
    // exists, which is why hover calls this ahead of bench::application().
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
}

// The window's content: a picture that fills it, as the image view does.
struct Backdrop : QWidget {
    QImage picture;
    explicit Backdrop(QWidget* parent) : QWidget(parent) {
        // The picture is a gradient with red from 40 to 219 across and green from 80 to 199 down,
        // and blue varied by (x*y) % 97 so neighbouring pixels differ; at x=600, y=400 that is red
        // 130, green 140, blue 240000 % 97 + 100 = 122.
        picture = QImage(1200, 800, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                row[x] = qRgb(40 + x * 180 / 1200, 80 + y * 120 / 800, (x * y) % 97 + 100);
        }
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(rect(), picture); }
};

// One object is both data source and delegate: eight rows 30 pixels high and 200 wide, row 2
// selected from the start, and a separator under row 1 only; selection and release do nothing, so
// hovering never changes what is selected.
struct Rows : KXPopoverViewDataSource, KXPopoverViewDelegate {
    int kxPopoverViewTableCellHeight() override { return 30; }
    int kxPopoverViewTableViewWidth() override { return 200; }
    QStringList kxPopoverViewTableViewCellsArray() override {
        return {"All", "Favourites", "Sketch", "Halftone", "Colour", "Vintage", "Blur", "Texture"};
    }
    int kxPopoverViewSelectedCellIndex() override { return 2; }
    int kxPopoverViewMaxPopoverHeight() override { return 800; }
    QFont kxPopoverViewFont() override {
        QFont font("Helvetica");
        font.setPixelSize(13);
        return font;
    }
    void didSelectCellAtIndex(KXVQPopoverView*, int) override {}
    void wantsRelease(KXVQPopoverView*, bool) override {}
    bool hasBottomSeparatorAtIndex(KXVQPopoverView*, int index) override { return index == 1; }
};

// Counts the paint events of the rows' backgrounds: a hover has been drawn once the count moved.
struct PaintCounter : QObject {
    int paints = 0;
    void watch(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // Returning false lets every paint reach the row as usual, so counting changes nothing
        // that is drawn.
        return false;
    }
};

void hover(benchmark::State& state, const char* screenName) {
    useTwoScreens();
    bench::application();
    QScreen* screen = nullptr;
    for (QScreen* candidate : QGuiApplication::screens())
        if (candidate->name() == screenName) screen = candidate;
    if (!screen) {
        state.SkipWithError("no screen of that density");
        return;
    }
    QWidget window;
    window.resize(1200, 800);
    window.move(screen->geometry().topLeft() + QPoint(20, 20));
    Backdrop backdrop(&window);
    backdrop.resize(window.size());
    Rows rows;
    auto* popover = new KXVQPopoverView(QRect(0, 0, 1200, 800), QPointF(300, 400), &window);
    popover->setDataSource(&rows);
    popover->setDelegate(&rows);
    window.show();
    // The window is both moved onto that screen's area and given it as its screen, so the dpr
    // counter reports that screen's ratio.
    window.windowHandle()->setScreen(screen);
    popover->show();
    QWidget* table = popover->tableView();
    // The condition is never true, so this only turns the event loop for 0.3 s, letting showing
    // and first paints end before the rows are watched; those paints are never counted.
    bench::pumpUntil([] { return false; }, 0.3);
    PaintCounter painted;
    for (int row = 0; row < 8; ++row)
        painted.watch(popover->cellAtRow(row)->backgroundView());

    const auto moveTo = [&](int row) {
        const QPointF at = QPointF(popover->rowRect(row).center());
        QMouseEvent move(QEvent::MouseMove, at, table->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(table, &move);
    };
    // The first hover, on row 0, is untimed, so every timed move takes the hover from one row to
    // another and changes two rows.
    moveTo(0);
    bench::pumpUntil([] { return false; }, 0.1);

    std::vector<double> times;
    int row = 0;
    for (auto _ : state) {
        // Rows go 1, 2 … 7, 0, 1 …, so the 40 iterations hover each row five times, including the
        // wrap from 7 to 0.
        row = (row + 1) % 8;
        const int before = painted.paints;
        // The time covers the synchronous sendEvent and the event loop turns until the second
        // counted paint.
        const auto start = Clock::now();
        moveTo(row);
        // Both rows whose look changed are drawn again.
        if (!bench::pumpUntil([&] { return painted.paints >= before + 2; }, 5.0)) {
            state.SkipWithError("the hover was not drawn");
            return;
        }
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // An early return skips these counters, so times is not empty here; with 40 times the median
    // is the 21st, the upper of the middle two.
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
    state.counters["dpr"] = window.devicePixelRatioF();
}

void BM_PopoverHover1x(benchmark::State& state) {
    hover(state, "low");
}
void BM_PopoverHover2x(benchmark::State& state) {
    hover(state, "high");
}

} // namespace

// A fixed count keeps both densities at the same 40 hovers, matching the samples the median and
// maximum are taken over.
BENCHMARK(BM_PopoverHover1x)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_PopoverHover2x)->Unit(benchmark::kMillisecond)->Iterations(40);
