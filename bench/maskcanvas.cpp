// The mask canvas over a 16-megapixel photo in a 1600 x 1000 view: repainting the square one dab
// dirties, repainting the whole view after the picture changed everywhere, a brush stroke of
// 200 drag events (goal: well above 60 events per second), one soft dab stamped into the stroke
// buffer, and drag events timed to the repaint they cause on the canvas shown in a window (goal:
// median under 4 ms, maximum under 8 ms).
#include "BenchApplication.h"
#include "BenchPhoto.h"
#include "HeapCount.h"
#include "ZigzagStroke.h"
#include "imageview/CIMicroPaintView.h"
#include "imageview/DabStamp.h"
#include "imageview/DabWalk.h"
#include "imageview/MaskCompositing.h"
#include "platform/coreimage/Context.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

using bench::application;

struct Scene {
    std::unique_ptr<CIMicroPaintView> canvas;
    // Two pictures that differ, so every setImage is a change.
    coreimage::ImagePtr pictures[2];
    QImage target{1600, 1000, QImage::Format_ARGB32_Premultiplied};

    Scene() {
        const graphics::ImagePtr photo = bench::photoImage();
        canvas = std::make_unique<CIMicroPaintView>(graphics::Rect(0, 0, 1600, 1000), photo, photo);
        canvas->updateMatrices();
        const coreimage::ImagePtr a = canvas->imageA();
        pictures[0] =
            MaskCompositing::blend(canvas->imageB(), a, MaskCompositing::constant(0.3, 0.3, 0.3, 1));
        pictures[1] =
            MaskCompositing::blend(canvas->imageB(), a, MaskCompositing::constant(0.6, 0.6, 0.6, 1));
        canvas->setImage(pictures[0]);
        canvas->render(&target);
    }
};

Scene& scene() {
    application();
    static Scene s;
    return s;
}

void BM_DabRedraw64(benchmark::State& state) {
    Scene& s = scene();
    int i = 0;
    for (auto _ : state) {
        const int x = 200 + (i * 37) % 1200, y = 100 + (i * 53) % 800;
        s.canvas->setImage(s.pictures[++i % 2], graphics::Rect(x, y, 64, 64));
        s.canvas->render(&s.target, QPoint(), QRegion(x, 1000 - y - 64, 64, 64));
    }
}
BENCHMARK(BM_DabRedraw64)->Unit(benchmark::kMillisecond);

void BM_FullRedraw1600x1000(benchmark::State& state) {
    Scene& s = scene();
    int i = 0;
    for (auto _ : state) {
        s.canvas->setImage(s.pictures[++i % 2]);
        s.canvas->render(&s.target);
    }
}
BENCHMARK(BM_FullRedraw1600x1000)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// A stroke with a 100-point brush across the working mask: 200 drag events a dab's step apart,
// each stamping its dabs and repainting; each iteration is one whole stroke, commit included.
void BM_Stroke200Dabs(benchmark::State& state) {
    Scene& s = scene();
    CIMicroPaintView& canvas = *s.canvas;
    canvas.setScale(1600 / canvas.imageA()->extent().width());
    canvas.setBrushSize(100);
    canvas.setBrushSoftness(100);
    const double step = DabWalk::step(DabWalk::radii(100, canvas.scale(), 1, 100).outer) * canvas.scale();
    for (auto _ : state) {
        canvas.mouseDown(graphics::Point{100, 200}, 1);
        for (int i = 1; i < 200; ++i) {
            canvas.mouseDragged(graphics::Point{100 + (i % 100) * step, 200.0 + (i / 100) * 300}, 1);
            canvas.render(&s.target, QPoint(), QRegion(0, 0, 1600, 1000));
        }
        canvas.mouseUp();
    }
    state.counters["events"] =
        benchmark::Counter(double(state.iterations()) * 200, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Stroke200Dabs)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The editor's softest brush as the offscreen editor window's scale makes it (outer radius 175
// working pixels), stamped along a row of a 2-megapixel stroke buffer, one dab an iteration.
void BM_StampSoftDab(benchmark::State& state) {
    auto buffer = coreimage::ImageAccumulator::imageAccumulatorWithExtent(graphics::Rect(0, 0, 1632, 1224),
                                                                          coreimage::kRGBA8Premultiplied);
    buffer->setImage(MaskCompositing::constant(0, 0, 0, 1));
    int i = 0;
    for (auto _ : state) {
        const DabStamp dab{{200.5 + (i++ % 30) * 35, 600.25}, {1, 1, 1, 1}, {1, 1, 1, 0}, 0, 175, 1};
        benchmark::DoNotOptimize(dab.stamp(*buffer, false, 175));
    }
}
BENCHMARK(BM_StampSoftDab)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// Counts the paint events the canvas receives: its redraw has happened once the count moved.
struct CanvasPaints : QObject {
    int paints = 0;
    explicit CanvasPaints(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The editor's brush (40 points, softest) on the canvas shown in a window of the argument's width
// (1600 x 1000, and 560 x 350 where the fitted photo's working pixels are about three a view point,
// as in the editor's window offscreen): each iteration is a stroke of 60 drag events a little over a brush
// step apart, each timed from the event to the canvas's repaint. "median_ms" and "max_ms" over every event,
// "load1" the machine's one-minute load at the start.
void BM_DabToRedraw(benchmark::State& state) {
    application();
    const graphics::ImagePtr photo = bench::photoImage();
    QWidget window;
    const int width = int(state.range(0)), height = width * 5 / 8;
    window.resize(width, height);
    auto* canvas = new CIMicroPaintView(graphics::Rect(0, 0, width, height), photo, photo, &window);
    window.show();
    canvas->show();
    canvas->zoomToFitRect(graphics::Rect(0, 0, 0, 0));
    bench::pumpUntil([] { return false; }, 0.5);
    if (!canvas->image()) return state.SkipWithError("the canvas shows nothing");
    CanvasPaints painted(canvas);
    const double step =
        DabWalk::step(
            DabWalk::radii(canvas->brushSize(), canvas->scale(), 1, canvas->brushSoftness()).outer) *
        canvas->scale() * 1.05;
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    std::vector<double> times, heapBlocksTaken, heapBytesHeld;
    // Room for every event first, so that the lists' own growth is not counted.
    for (std::vector<double>* list : {&times, &heapBlocksTaken, &heapBytesHeld})
        list->reserve(size_t(state.max_iterations) * 60);
    for (auto _ : state) {
        bench::ZigzagStroke stroke(canvas->width(), canvas->height(), step);
        canvas->mouseDown(stroke.start(), 1);
        bench::pumpUntil([] { return false; }, 0.05);
        for (int i = 1; i <= 60; ++i) {
            const graphics::Point at = stroke.next();
            const int before = painted.paints;
            const int64_t blocks = bench::heapBlocks.load(), live = bench::heapLive.load();
            bench::heapPeak.store(live);
            const auto start = std::chrono::steady_clock::now();
            canvas->mouseDragged(at, 1);
            if (!bench::pumpUntil([&] { return painted.paints > before; }, 5.0))
                return state.SkipWithError("no repaint after a dab");
            times.push_back(bench::msSince(start));
            heapBlocksTaken.push_back(double(bench::heapBlocks.load() - blocks));
            heapBytesHeld.push_back(double(bench::heapPeak.load() - live) / 1024);
        }
        canvas->mouseUp();
        bench::pumpUntil([] { return false; }, 0.05);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
    state.counters["load1"] = load;
    std::sort(heapBlocksTaken.begin(), heapBlocksTaken.end());
    std::sort(heapBytesHeld.begin(), heapBytesHeld.end());
    state.counters["blocks"] = heapBlocksTaken[heapBlocksTaken.size() / 2];
    state.counters["kb"] = heapBytesHeld[heapBytesHeld.size() / 2];
}
BENCHMARK(BM_DabToRedraw)->Arg(1600)->Arg(560)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
