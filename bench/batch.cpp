// Batch processing: the same look over 16 photos of 16 megapixels (JPEG files written at start),
// on 1 thread (one worker process running its passes on one thread) and on 8 (eight workers), with the
// editor's event latency meanwhile: a 5 ms timer on the main thread, and "max_event_wait_ms" the longest it
// waited past its time. Wall clock; "photos_per_s" the throughput.
//
// "opened": the window was opened and the photos chosen before Process, as a user does: meanwhile
// (untimed) the worker program's spawner has loaded and the workers have made the list's previews
// and their memory ready. Otherwise the batch starts at once and waits for the spawner to load.
// "machine_cpu_s_per_photo" and "machine_faults_per_photo" are the whole machine's processor time
// and page faults over the run: the workers', on a quiet machine.
#include "BenchApplication.h"
#include "BenchPhoto.h"
#include "batch/BatchLook.h"
#include "editor/KXBatchProcessing.h"
#include "engine/PostProcessesManager.h"
#include "platform/graphics/ParallelRows.h"
#include "platform/imageio/ImageDestination.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kPhotos = 16;
constexpr const char* kLook = "Cool Blue";

// The machine's processor seconds so far, idle and waiting left out.
double machineCpuSeconds() {
    std::ifstream stat("/proc/stat");
    std::string cpu;
    long long user = 0, nice = 0, system = 0, idle = 0, wait = 0, irq = 0, softirq = 0;
    stat >> cpu >> user >> nice >> system >> idle >> wait >> irq >> softirq;
    return double(user + nice + system + irq + softirq) / double(sysconf(_SC_CLK_TCK));
}

double machineFaults() {
    std::ifstream vmstat("/proc/vmstat");
    std::string key;
    long long value = 0;
    while (vmstat >> key >> value)
        if (key == "pgfault") return double(value);
    return 0;
}

const fs::path& folder() {
    static const fs::path path = [] {
        std::string pattern = (fs::temp_directory_path() / "opalene-bench-batch-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        fs::create_directories(fs::path(pattern) / "in");
        const graphics::ImagePtr image = bench::photoImage();
        for (int i = 0; i < kPhotos; ++i) {
            const std::string file =
                (fs::path(pattern) / "in" / ("photo" + std::to_string(i) + ".jpg")).string();
            auto destination = imageio::ImageDestination::createWithPath(file, "public.jpeg");
            destination->addImage(image, {{imageio::kLossyCompressionQuality, 0.85}});
            if (!destination->finalize()) std::abort();
        }
        // Kept to the very end, past the statics' destructors, for the removal at exit.
        static const std::string* const made = new std::string(pattern);
        std::atexit([] {
            std::error_code error;
            fs::remove_all(*made, error);
        });
        return fs::path(pattern);
    }();
    return path;
}

void BM_BatchOf16Photos(benchmark::State& state) {
    bench::application();
    const int threads = int(state.range(0));
    const bool opened = state.range(1) != 0;
    graphics::setParallelThreads(unsigned(threads));
    std::vector<std::string> inputs;
    for (int i = 0; i < kPhotos; ++i)
        inputs.push_back((folder() / "in" / ("photo" + std::to_string(i) + ".jpg")).string());
    PostProcess* look = PostProcessesManager::sharedPostProcessesManager().postProcessWithName(kLook);
    if (!look) {
        state.SkipWithError("the look is not in the catalogue");
        return;
    }
    double longestWait = 0, cpu = 0, faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path out = folder() / ("out" + std::to_string(threads));
        fs::remove_all(out);
        fs::create_directories(out);
        KXBatchProcessing batch;
        batch.setWorkerProgram(OPALENE_BATCH_WORKER);
        batch.setWorkerCount(threads);
        batch.setLook(BatchLook::of(look, nullptr));
        batch.setOutputFolder(out.string());
        if (opened) batch.show();
        batch.addInputs(inputs);
        if (opened) {
            QListWidget* list = batch.list();
            bench::pumpUntil(
                [&] {
                    for (int row = 0; row < list->count(); ++row)
                        if (list->item(row)->icon().isNull()) return false;
                    return true;
                },
                60.0);
            // Each worker makes its memory ready after replying to its first preview: eight at once
            // take a few seconds on a virtual machine.
            bench::pumpUntil([] { return false; }, 6.0);
        }
        const double cpuBefore = machineCpuSeconds(), faultsBefore = machineFaults();
        state.ResumeTiming();
        QElapsedTimer clock;
        QTimer tick;
        tick.setInterval(5);
        qint64 last = 0;
        clock.start();
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longestWait = std::max(longestWait, double(now - last - 5));
            last = now;
        });
        tick.start();
        const auto results = batch.runBatch();
        tick.stop();
        state.PauseTiming();
        cpu += machineCpuSeconds() - cpuBefore;
        faults += machineFaults() - faultsBefore;
        if (results.size() != size_t(kPhotos) ||
            std::any_of(results.begin(), results.end(), [](const auto& r) { return !r.failure.empty(); }))
            state.SkipWithError("a photo failed");
        state.ResumeTiming();
    }
    graphics::setParallelThreads(0);
    const double photos = double(kPhotos) * double(state.iterations());
    state.counters["machine_cpu_s_per_photo"] = cpu / photos;
    state.counters["machine_faults_per_photo"] = faults / photos;
    state.counters["max_event_wait_ms"] = longestWait;
    state.counters["photos_per_s"] =
        benchmark::Counter(double(kPhotos) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Stop in the middle of the photos, as the first ends and the other workers are in their looks:
// the time until every worker has ended and the partial files are gone.
void BM_StopMidPhoto(benchmark::State& state) {
    bench::application();
    std::vector<std::string> inputs;
    for (int i = 0; i < kPhotos; ++i)
        inputs.push_back((folder() / "in" / ("photo" + std::to_string(i) + ".jpg")).string());
    PostProcess* look = PostProcessesManager::sharedPostProcessesManager().postProcessWithName(kLook);
    if (!look) {
        state.SkipWithError("the look is not in the catalogue");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path out = folder() / "stopped";
        fs::remove_all(out);
        fs::create_directories(out);
        KXBatchProcessing batch;
        batch.setWorkerProgram(OPALENE_BATCH_WORKER);
        batch.setWorkerCount(8);
        batch.setLook(BatchLook::of(look, nullptr));
        batch.setOutputFolder(out.string());
        batch.addInputs(inputs);
        batch.start();
        // Stopped as the first photo ends, the others in their looks.
        bench::pumpUntil([&] { return !batch.results().empty(); }, 60.0);
        state.ResumeTiming();
        batch.cancel();
        state.PauseTiming();
        size_t written = 0;
        for (const auto& result : batch.results())
            written += result.output.empty() ? 0 : 1;
        if (size_t(std::distance(fs::directory_iterator(out), fs::directory_iterator())) != written)
            state.SkipWithError("a partial file was left");
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_StopMidPhoto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BatchOf16Photos)
    ->ArgNames({"threads", "opened"})
    ->Args({1, 1})
    ->Args({8, 1})
    ->Args({1, 0})
    ->Args({8, 0})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
