// Batch processing: the same look over 16 photos of 16 megapixels (JPEG files written at start),
// on 1 thread (one worker process running its passes on one thread) and on 8 (eight workers), with the
// editor's event latency meanwhile: a 5 ms timer on the main thread, and "max_event_wait_ms" the longest it
// waited past its time. Wall clock; "photos_per_s" the throughput. "worker_cpu_s_per_photo" and
// "worker_faults_per_photo" are the workers' processor time and page faults, which a loaded machine
// leaves as they are.
#include "BenchApplication.h"
#include "BenchPhoto.h"
#include "editor/BatchLook.h"
#include "editor/KXBatchProcessing.h"
#include "engine/PostProcessesManager.h"
#include "platform/graphics/ParallelRows.h"
#include "platform/imageio/ImageDestination.h"

#include <sys/resource.h>

#include <QElapsedTimer>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kPhotos = 16;
constexpr const char* kLook = "Cool Blue";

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
    graphics::setParallelThreads(unsigned(threads));
    std::vector<std::string> inputs;
    for (int i = 0; i < kPhotos; ++i)
        inputs.push_back((folder() / "in" / ("photo" + std::to_string(i) + ".jpg")).string());
    PostProcess* look = PostProcessesManager::sharedPostProcessesManager().postProcessWithName(kLook);
    if (!look) {
        state.SkipWithError("the look is not in the catalogue");
        return;
    }
    double longestWait = 0;
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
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
        batch.addInputs(inputs);
        // The window is not shown: the list makes no previews, and the run is measured alone.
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
        if (results.size() != size_t(kPhotos) ||
            std::any_of(results.begin(), results.end(), [](const auto& r) { return !r.failure.empty(); }))
            state.SkipWithError("a photo failed");
    }
    graphics::setParallelThreads(0);
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    const double photos = double(kPhotos) * double(state.iterations());
    state.counters["worker_cpu_s_per_photo"] = (seconds(after.ru_utime) + seconds(after.ru_stime) -
                                                seconds(before.ru_utime) - seconds(before.ru_stime)) /
                                               photos;
    state.counters["worker_faults_per_photo"] = double(after.ru_minflt - before.ru_minflt) / photos;
    state.counters["max_event_wait_ms"] = longestWait;
    state.counters["photos_per_s"] =
        benchmark::Counter(double(kPhotos) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Stop in the middle of the photos, each worker in its look: the time until every worker has
// ended and the partial files are gone.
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
        bench::pumpUntil([] { return false; }, 1.5);
        state.ResumeTiming();
        batch.cancel();
        state.PauseTiming();
        if (!fs::is_empty(out)) state.SkipWithError("a partial file was left");
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_StopMidPhoto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BatchOf16Photos)->Arg(1)->Arg(8)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
