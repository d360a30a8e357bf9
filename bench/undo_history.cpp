// The undo history of the editor on a 16-megapixel photo: 30 applies of looks, each a step the
// history keeps, then the last 10 steps undone and redone one by one. "peak_MB" is the process's
// resident peak (VmHWM) over the whole run, "rss_MB" the resident size after the 30 applies;
// "undoN_ms" / "redoN_ms" time each step from the command to its return, "undoN_shown_ms" /
// "redoN_shown_ms" until the image view has painted its picture (what the user waits for), and "files"
// counts the pictures then kept in files rather than in memory. "undoN_paint_ms" / "redoN_paint_ms" is
// the part of the shown time that the painting paint took, and "undoN_reduced" / "redoN_reduced" is 1
// where what it painted first was the step's reduced copy rather than its picture. Times are wall clock. The
// applied looks' stack has the editor's undo manager, as the program's document gives it, so each step moves
// its entry too. A step that does not change the picture, or is not painted, fails the run.
#include "BenchEditor.h"
#include "editor/UndoPictures.h"
#include "engine/CustomPresetsManager.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessesManager.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/MainQueuePump.h"

#include <QEvent>
#include <QMainWindow>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using bench::application;
using bench::pumpUntil;
using Clock = std::chrono::steady_clock;

using bench::msSince;

// Counts the paints of one widget, and when the last began.
class PaintCount : public QObject {
  public:
    int paints = 0;
    Clock::time_point lastBegan;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            lastBegan = Clock::now();
        }
        return false;
    }
};

struct StepTimes {
    double returned, shown, paint;
    bool reduced;
};

// Runs `step`, then turns the event loop until the view has painted the step's picture: a paint
// after which its photo layer holds other contents (the view may paint the previous picture
// while it prepares the new one). Answers the time of the step alone, of the step with
// everything until that paint has ended, and of that paint; none when the step changed no
// picture (changed() answers false once it returned) or no such paint came within ten seconds.
std::optional<StepTimes> timeStepUntilPainted(KXImageView& view, PaintCount& count,
                                              const std::function<void()>& step,
                                              const std::function<bool()>& changed) {
    const quartz::Contents shown = view.imageLayer().contents();
    const auto painted = [&] { return view.imageLayer().contents() != shown; };
    const auto start = Clock::now();
    step();
    const double returned = msSince(start);
    if (!changed()) return std::nullopt;
    int before = count.paints;
    // The paint's event is handled whole by the pass that delivers it.
    pumpUntil(
        [&] {
            if (count.paints == before) return false;
            if (painted()) return true;
            before = count.paints;
            return false;
        },
        10.0);
    if (!painted()) return std::nullopt;
    const double total = msSince(start);
    const double paint = std::chrono::duration<double, std::milli>(Clock::now() - count.lastBegan).count();
    const quartz::Contents now = view.imageLayer().contents();
    return StepTimes{returned, total, paint, now && view.image() && now->width() < view.image()->width()};
}

// A line of /proc/self/status in megabytes ("VmHWM:", "VmRSS:").
double statusMegabytes(const char* key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::string(key).size()) / 1024;
    return 0;
}

void BM_ThirtyAppliesThenTenUndosAndRedos(benchmark::State& state) {
    bench::EditorWithPhoto window;
    if (!window.hasPhoto) return state.SkipWithError("no photo");
    RivorezIduvivViewController& editor = window.editor;
    foundation::UndoManager& undo = window.undo;
    CustomPresetsManager& applied = CustomPresetsManager::sharedCustomPresetsManager();
    applied.setUndoManager(&undo);
    struct Detach {
        CustomPresetsManager& applied;
        ~Detach() { applied.setUndoManager(nullptr); }
    } detach{applied};

    auto& manager = PostProcessesManager::sharedPostProcessesManager();
    const char* const names[] = {"Cool Blue", "Old TV", "Sepia"};
    std::vector<PostProcess*> looks;
    for (const char* name : names)
        if (PostProcess* look = manager.postProcessWithName(name)) looks.push_back(look);
    if (looks.empty()) return state.SkipWithError("no looks");

    for (auto _ : state) {
        for (int i = 0; i < 30; ++i) {
            PostProcess* look = looks[size_t(i) % looks.size()];
            editor.imageView()->setPreviewImage(nullptr, false);
            editor.selectPostProcess(look);
            if (!pumpUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 60))
                return state.SkipWithError("no preview");
            if (editor.applyCurrentToolAndWait() != ApplyWait::Result::Applied)
                return state.SkipWithError("apply failed");
            pumpUntil([] { return false; }, 0.05); // the pass that closes the step
        }
        editor.undoPictures().waitForWrites();
        state.counters["rss_MB"] = statusMegabytes("VmRSS:");
        state.counters["files"] = double(editor.undoPictures().picturesInFiles());
        PaintCount paints;
        editor.imageView()->installEventFilter(&paints);
        std::vector<double> undos, redos, undosShown, redosShown;
        std::vector<StepTimes> undoSteps, redoSteps;
        // Each step must show another picture: an undo that did nothing would time nothing.
        const auto step = [&](bool back, std::vector<double>& returned, std::vector<double>& shown,
                              std::vector<StepTimes>& steps) {
            const graphics::ImagePtr before = editor.imageView()->image();
            const auto click = [&] {
                if (back)
                    editor.buttonUndoClick();
                else
                    editor.buttonRedoClick();
            };
            const auto changed = [&] { return editor.image() != before; };
            // Choosing a look is a step of its own, which changes no picture: it is taken untimed,
            // and the next click times the apply.
            std::optional<StepTimes> times;
            for (int tries = 0; tries < 3 && !times; ++tries) {
                times = timeStepUntilPainted(*editor.imageView(), paints, click, changed);
                if (!times && changed()) break;
                pumpUntil([] { return false; }, 0.05);
            }
            if (!times || editor.imageView()->image() == before ||
                editor.image() != editor.imageView()->image())
                return false;
            returned.push_back(times->returned);
            shown.push_back(times->shown);
            steps.push_back(*times);
            pumpUntil([] { return false; }, 0.05);
            return true;
        };
        for (int i = 0; i < 10; ++i)
            if (!step(true, undos, undosShown, undoSteps)) {
                editor.imageView()->removeEventFilter(&paints);
                return state.SkipWithError(
                    ("undo " + std::to_string(i + 1) + " showed no other picture").c_str());
            }
        for (int i = 0; i < 10; ++i)
            if (!step(false, redos, redosShown, redoSteps)) {
                editor.imageView()->removeEventFilter(&paints);
                return state.SkipWithError(
                    ("redo " + std::to_string(i + 1) + " showed no other picture").c_str());
            }
        editor.imageView()->removeEventFilter(&paints);
        for (size_t i = 0; i < undos.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            state.counters["undo" + n + "_ms"] = undos[i];
            state.counters["redo" + n + "_ms"] = redos[i];
            state.counters["undo" + n + "_shown_ms"] = undosShown[i];
            state.counters["redo" + n + "_shown_ms"] = redosShown[i];
            state.counters["undo" + n + "_paint_ms"] = undoSteps[i].paint;
            state.counters["redo" + n + "_paint_ms"] = redoSteps[i].paint;
            state.counters["undo" + n + "_reduced"] = undoSteps[i].reduced ? 1 : 0;
            state.counters["redo" + n + "_reduced"] = redoSteps[i].reduced ? 1 : 0;
        }
        state.counters["undo_max_ms"] = *std::max_element(undos.begin(), undos.end());
        state.counters["redo_max_ms"] = *std::max_element(redos.begin(), redos.end());
        state.counters["undo_shown_max_ms"] = *std::max_element(undosShown.begin(), undosShown.end());
        state.counters["redo_shown_max_ms"] = *std::max_element(redosShown.begin(), redosShown.end());
    }
    state.counters["peak_MB"] = statusMegabytes("VmHWM:");
    undo.removeAllActions();
}
BENCHMARK(BM_ThirtyAppliesThenTenUndosAndRedos)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// The history's own share of a step: reading one 16-megapixel picture back from its file (in the
// page cache, as a recent step's is), "write_ms" the worker's write of it before.
void BM_PictureBackFromItsFile(benchmark::State& state) {
    application();
    appkit::MainQueuePump mainQueue;
    const graphics::ImagePtr photo = bench::openedPhoto();
    if (!photo) return state.SkipWithError("no photo");
    std::vector<double> writes;
    for (auto _ : state) {
        state.PauseTiming();
        UndoPictures store(0);
        auto kept = store.keep(graphics::Image::copy(photo->data(), photo->width(), photo->height(),
                                                     photo->rowBytes(), photo->format()));
        const auto start = Clock::now();
        store.waitForWrites();
        writes.push_back(msSince(start));
        if (store.picturesInFiles() != 1) return state.SkipWithError("not written");
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.picture(kept));
    }
    std::sort(writes.begin(), writes.end());
    state.counters["write_ms"] = writes[writes.size() / 2];
}
BENCHMARK(BM_PictureBackFromItsFile)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
