// The window while the editor saves a 16-megapixel photo, in each format the save menu offers:
// "max_gap_ms" is the longest interval between two ticks of a 5 ms timer on the main thread during
// the save (the longest the window could not repaint or answer; the goal is under 50 ms),
// "save_ms" the save from the command to its return. Times are wall clock. The photo is encoded
// in the image helper's process, as the program saves it.
//
// The longest gap is split by the kernel's account of the main thread (its schedstat):
// "gap_cpu_ms" the thread ran (its own work), "gap_queued_ms" it was ready and waited for a
// processor (other threads and programs had them all), and the rest it slept (its timer's 5 ms, a
// lock, or a wait on other threads). "gap_at_ms" is where that gap ended, counted from the save's
// start. The same timer over the same editor without a save ("no save") gives the machine's own
// gaps at the time: a save cannot keep the window answering better than that.
//
// A save adds its file to the desktop's recently-used list: the benchmark gives it a home of its
// own, never the user's.
#include "BenchEditor.h"
#include "platform/imageio/HelperProgram.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

using bench::msSince;
using Clock = std::chrono::steady_clock;

struct Format {
    const char* type;
    const char* extension;
};
constexpr Format kFormats[] = {{"public.heic", "heic"},
                               {"public.jpeg", "jpg"},
                               {"public.png", "png"},
                               {"public.tiff", "tiff"},
                               {"org.webmproject.webp", "webp"}};

// The main thread's time on a processor and waiting for one, in milliseconds, read from a file
// kept open so that a tick costs one read.
class MainThreadTimes {
  public:
    MainThreadTimes() : _file(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}
    ~MainThreadTimes() {
        if (_file >= 0) ::close(_file);
    }
    MainThreadTimes(const MainThreadTimes&) = delete;
    MainThreadTimes& operator=(const MainThreadTimes&) = delete;

    struct Sample {
        double running = 0, queued = 0;
    };
    Sample now() const {
        Sample sample;
        char text[128];
        const ssize_t n = _file >= 0 ? ::pread(_file, text, sizeof text - 1, 0) : -1;
        if (n <= 0) return sample;
        text[n] = 0;
        unsigned long long running = 0, queued = 0;
        if (std::sscanf(text, "%llu %llu", &running, &queued) == 2) {
            sample.running = double(running) / 1e6;
            sample.queued = double(queued) / 1e6;
        }
        return sample;
    }

  private:
    int _file;
};

struct Gap {
    double length = 0, running = 0, queued = 0, endsAt = 0;
};

// The longest gap between ticks of a 5 ms timer on the main thread while `during` runs.
class GapWatch {
  public:
    template <typename Work> void watch(Work during) {
        _start = _last = Clock::now();
        _lastTimes = _times.now();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [this] { this->tick(); });
        tick.start();
        during();
        // The gap that ends with the work's return counts too.
        this->tick();
    }
    const Gap& longest() const { return _longest; }
    void report(benchmark::State& state) const {
        state.counters["max_gap_ms"] = _longest.length;
        state.counters["gap_cpu_ms"] = _longest.running;
        state.counters["gap_queued_ms"] = _longest.queued;
        state.counters["gap_at_ms"] = _longest.endsAt;
    }

  private:
    void tick() {
        const auto now = Clock::now();
        const MainThreadTimes::Sample times = _times.now();
        const double gap = std::chrono::duration<double, std::milli>(now - _last).count();
        if (gap > _longest.length)
            _longest = {gap, times.running - _lastTimes.running, times.queued - _lastTimes.queued,
                        std::chrono::duration<double, std::milli>(now - _start).count()};
        _last = now;
        _lastTimes = times;
    }

    MainThreadTimes _times;
    Clock::time_point _start, _last;
    MainThreadTimes::Sample _lastTimes;
    Gap _longest;
};

void BM_SaveKeepsTheWindowAnswering(benchmark::State& state) {
    const Format& format = kFormats[state.range(0)];
    state.SetLabel(format.extension);
    imageio::setHelperProgram(OPALENE_IMAGE_HELPER);
    bench::EditorWithPhoto window;
    if (!window.hasPhoto) return state.SkipWithError("no photo");
    RivorezIduvivViewController& editor = window.editor;
    QTemporaryDir folder;
    const std::string path = folder.filePath(QString("photo.") + format.extension).toStdString();

    GapWatch gaps;
    double slowestSave = 0;
    for (auto _ : state) {
        bool saved = false;
        const auto start = Clock::now();
        gaps.watch([&] { saved = editor.saveImageAtPath(path, format.type, {}, false); });
        if (!saved) return state.SkipWithError("not saved");
        slowestSave = std::max(slowestSave, msSince(start));
    }
    gaps.report(state);
    state.counters["save_ms"] = slowestSave;
}
BENCHMARK(BM_SaveKeepsTheWindowAnswering)
    ->DenseRange(0, int(std::size(kFormats)) - 1)
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The editor's window as the saves find it, for as long as a JPEG's save takes, without a save.
void BM_WindowAnsweringWithoutASave(benchmark::State& state) {
    state.SetLabel("no save");
    bench::EditorWithPhoto window;
    if (!window.hasPhoto) return state.SkipWithError("no photo");
    GapWatch gaps;
    for (auto _ : state)
        gaps.watch([] {
            // A loop that sleeps between events, as the save's wait does.
            QEventLoop loop;
            QTimer::singleShot(3000, &loop, &QEventLoop::quit);
            loop.exec();
        });
    gaps.report(state);
}
BENCHMARK(BM_WindowAnsweringWithoutASave)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
