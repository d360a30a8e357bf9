// The window while the editor saves a 16-megapixel photo, in each format the save menu offers:
// "max_gap_ms" is the longest interval between two ticks of a 5 ms timer on the main thread during
// the save (the longest the window could not repaint or answer; the goal is under 50 ms),
// "save_ms" the save from the command to its return. Times are wall clock. The photo is encoded
// in the image helper's process, as the program saves it.
#include "BenchEditor.h"
#include "platform/imageio/HelperProgram.h"

#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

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

void BM_SaveKeepsTheWindowAnswering(benchmark::State& state) {
    const Format& format = kFormats[state.range(0)];
    state.SetLabel(format.extension);
    imageio::setHelperProgram(OPALENE_IMAGE_HELPER);
    bench::EditorWithPhoto window;
    if (!window.hasPhoto) return state.SkipWithError("no photo");
    RivorezIduvivViewController& editor = window.editor;
    QTemporaryDir folder;
    const std::string path = folder.filePath(QString("photo.") + format.extension).toStdString();

    std::vector<double> gaps, saves;
    for (auto _ : state) {
        double maxGap = 0;
        auto last = Clock::now();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const auto now = Clock::now();
            maxGap = std::max(maxGap, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        });
        tick.start();
        const auto start = Clock::now();
        last = start;
        const bool saved = editor.saveImageAtPath(path, format.type, {}, false);
        const double took = msSince(start);
        // The gap that ends with the save's return counts too.
        maxGap = std::max(maxGap, std::chrono::duration<double, std::milli>(Clock::now() - last).count());
        tick.stop();
        if (!saved) return state.SkipWithError("not saved");
        gaps.push_back(maxGap);
        saves.push_back(took);
    }
    state.counters["max_gap_ms"] = *std::max_element(gaps.begin(), gaps.end());
    state.counters["save_ms"] = *std::max_element(saves.begin(), saves.end());
}
BENCHMARK(BM_SaveKeepsTheWindowAnswering)
    ->DenseRange(0, int(std::size(kFormats)) - 1)
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
