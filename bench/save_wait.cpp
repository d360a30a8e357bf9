// The window while the editor saves a 16-megapixel photo, in each format the save menu offers:
// "max_gap_ms" is the longest interval between two ticks of a 5 ms timer on the main thread during
// the save (the longest the window could not repaint or answer; the goal is under 50 ms),
// "save_ms" the save from the command to its return. Times are wall clock. The photo is encoded
// in the image helper's process, as the program saves it.
#include "BenchApplication.h"
#include "BenchPhoto.h"
#include "editor/RivorezIduvivViewController.h"
#include "platform/appkit/MainQueuePump.h"
#include "platform/foundation/UndoManager.h"
#include "platform/graphics/PixelConversion.h"
#include "platform/imageio/HelperProgram.h"

#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using bench::application;
using bench::msSince;
using Clock = std::chrono::steady_clock;

// The bench photo in R,G,B,X bytes, the layout a photo file opens in.
graphics::ImagePtr openedSavePhoto() {
    const graphics::ImagePtr xrgb = bench::photoImage(4608, 3456, 4);
    const graphics::PixelFormat rgbx{
        8, {graphics::Channel::R, graphics::Channel::G, graphics::Channel::B, graphics::Channel::X}, false};
    std::vector<uint8_t> pixels(size_t(xrgb->width()) * size_t(xrgb->height()) * 4);
    if (!graphics::convertPixels(xrgb->data(), xrgb->rowBytes(), xrgb->format(), pixels.data(),
                                 size_t(xrgb->width()) * 4, rgbx, xrgb->width(), xrgb->height()))
        return nullptr;
    return graphics::Image::copy(pixels.data(), xrgb->width(), xrgb->height(), size_t(xrgb->width()) * 4,
                                 rgbx);
}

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
    application();
    imageio::setHelperProgram(OPALENE_IMAGE_HELPER);
    appkit::MainQueuePump mainQueue;
    foundation::UndoManager undo;
    RivorezIduvivViewController editor{&undo};
    editor.terminate = [](int) {};
    editor.window()->resize(1600, 1000);
    editor.window()->show();
    graphics::ImagePtr photo = openedSavePhoto();
    if (!photo) return state.SkipWithError("no photo");
    editor.openNewImage(std::move(photo), "Photo");
    bench::pumpUntil([] { return false; }, 0.5);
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
