// One row per look on a 16-megapixel picture (4900 x 3265, the default settings of each look):
//   full_ms      median of five full-size runs, from preparation to the installed result
//   full_ms_MP   the same per megapixel
//   cpu_ms_MP    processor time of the whole process over the same full-size runs (median), per
//                megapixel: on a loaded machine the wall time of a threaded run says little
//   preview_ms   median of five preview runs at the default preview quality ("High")
//   thumb_ms     median of five thumbnail (small-preview) runs
//   slider_ms    median of five preview runs while the look is the live preview, each after a move
//                of its last slider (between its default and a tenth of its range away), as a
//                user's drag asks for them after the look's first preview (untimed)
//   peak_B_px    the memory the process held at the peak of a full-size run, over what it held
//                before the working image was made, in bytes per working-image pixel: resident
//                pages, so a buffer never touched or memory the allocator kept from an earlier run
//                is missed
//   heap_B_px    the same from the heap itself: every malloc, new and free of the program counted
//                (replaced below), at its peak during the run
// The working image is rebuilt from the same source, untimed, before every full-size run. Every
// look of every registered effect class but the frames is a row. The looks of the program's
// catalogue are labelled "(catalogue)". OPALENE_BENCH_THREADS=n pins the thread count of the
// whole-image passes (default: one per hardware thread).
#include "HeapCount.h"
#include "engine/LookRegistry.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "engine/PostProcessesManager.h"
#include "platform/graphics/ParallelRows.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int kWidth = 4900, kHeight = 3265;
constexpr int kRuns = 5;

struct Look {
    std::string id; // class and type
    std::function<std::unique_ptr<PostProcess>()> make;
};

// The catalogue's display names.
const std::set<std::string>& catalogueNames() {
    static const std::set<std::string> names = [] {
        std::set<std::string> out;
        for (const auto& entry : PostProcessesManager::catalogueEntries())
            out.insert(entry(0)->get_name());
        return out;
    }();
    return names;
}

std::vector<Look> kLooks() {
    std::vector<Look> out;
    for (const LookClass& c : LookRegistry::classes())
        for (int32_t type = 0; type < c.variants && !(c.flags & kLookFrame); ++type)
            out.push_back({c.typeName + "/" + std::to_string(type), [&c, type] { return c.make(type, 0); }});
    return out;
}

// Soft gradients, a few large shapes and grain.
const graphics::ImagePtr& source() {
    static const graphics::ImagePtr image = [] {
        std::vector<uint8_t> px(size_t(kWidth) * kHeight * 4);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* p = &px[(size_t(y) * kWidth + size_t(x)) * 4];
                const double u = double(x) / kWidth, v = double(y) / kHeight;
                const double disc = std::hypot(u - 0.4, v - 0.5) < 0.25 ? 1.0 : 0.0;
                const int grain = int((uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 28) - 8;
                const auto ch = [grain](double c) { return uint8_t(std::clamp(int(c) + grain, 0, 255)); };
                p[0] = ch(60 + 150 * u + 40 * disc);
                p[1] = ch(90 + 100 * std::sin(6 * v) * (1 - disc));
                p[2] = ch(200 - 120 * v + 30 * std::cos(9 * u));
                p[3] = 255;
            }
        return graphics::Image::copy(px.data(), kWidth, kHeight, size_t(kWidth) * 4, {});
    }();
    return image;
}

// Resident bytes now ("VmRSS") or at the peak since the last reset ("VmHWM").
double residentBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == std::string(key) + ":") {
            double kb = 0;
            status >> kb;
            return kb * 1024.0;
        }
    return 0.0;
}

void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Processor seconds of every thread of the process so far.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double secondsOf(const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void runLook(benchmark::State& state, const Look& look) {
    std::unique_ptr<PostProcess> effect = look.make();
    source();
    PostProcess::g_preview_quality = 2;
    std::vector<double> full, fullCpu, preview, thumb, slider_moves;
    double peak = 0.0, heap = 0.0;
    for (auto _ : state) {
        for (int i = 0; i < kRuns; ++i) {
            PostProcess::global_clean();
            const double before = residentBytes("VmRSS");
            const int64_t heapBefore = bench::heapLive.load();
            PostProcess::global_pre_init(source());
            effect->prepare(source());
            effect->set_silent_mode(true);
            resetPeak();
            bench::heapPeak.store(bench::heapLive.load());
            const double cpuBefore = cpuSeconds();
            full.push_back(secondsOf([&] { effect->process(); }));
            fullCpu.push_back(cpuSeconds() - cpuBefore);
            peak = std::max(peak, residentBytes("VmHWM") - before);
            heap = std::max(heap, double(bench::heapPeak.load() - heapBefore));
        }
        PostProcess::global_clean();
        PostProcess::global_pre_init(source());
        for (bool small : {false, true})
            for (int i = 0; i < kRuns; ++i) {
                effect->prepare(source());
                effect->set_silent_mode(true);
                effect->set_preview_mode(true);
                effect->setIsSmallPreview(small);
                (small ? thumb : preview).push_back(secondsOf([&] { effect->process(); }));
            }
        effect->setIsSmallPreview(false);
        if (PostProcessParameter* slider = effect->param_2() ? effect->param_2() : effect->param_1()) {
            const double from = slider->default_value();
            const double step = (slider->max_value() - slider->min_value()) / 10.0;
            const double to = from + step <= slider->max_value() ? from + step : from - step;
            effect->on_preview_entered();
            // The first preview is the look's choice, untimed; the moves follow it.
            for (int i = 0; i <= kRuns; ++i) {
                slider->setValue(i % 2 ? to : from);
                effect->prepare(source());
                effect->set_silent_mode(true);
                effect->set_preview_mode(true);
                const double seconds = secondsOf([&] { effect->process(); });
                if (i > 0) slider_moves.push_back(seconds);
            }
            effect->on_preview_exit();
            slider->setValue(from);
        }
        PostProcess::global_clean();
    }
    const double fullMs = full.empty() ? 0.0 : median(full) * 1000.0;
    state.counters["full_ms"] = fullMs;
    state.counters["full_ms_MP"] = fullMs / (double(kWidth) * kHeight / 1e6);
    state.counters["cpu_ms_MP"] =
        fullCpu.empty() ? 0.0 : median(fullCpu) * 1000.0 / (double(kWidth) * kHeight / 1e6);
    state.counters["preview_ms"] = median(preview) * 1000.0;
    state.counters["thumb_ms"] = median(thumb) * 1000.0;
    if (!slider_moves.empty()) state.counters["slider_ms"] = median(slider_moves) * 1000.0;
    state.counters["peak_B_px"] = peak / (double(kWidth) * kHeight);
    state.counters["heap_B_px"] = heap / (double(kWidth) * kHeight);
    const std::string name = effect->get_name();
    state.SetLabel(catalogueNames().count(name) ? name + " (catalogue)" : name);
}

const bool registered = [] {
    if (const char* threads = std::getenv("OPALENE_BENCH_THREADS"))
        graphics::setParallelThreads(unsigned(std::max(0, std::atoi(threads))));
    for (const Look& l : kLooks())
        benchmark::RegisterBenchmark(("Look/" + l.id).c_str(), [l](benchmark::State& s) { runLook(s, l); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return true;
}();

} // namespace
