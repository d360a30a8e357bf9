#include "platform/graphics/ParallelRows.h"

#include "platform/foundation/Thread.h"
#include "platform/foundation/UsableProcessors.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace graphics {

namespace {
std::atomic<unsigned> g_threads{0};

// Below this many pixels per band, handing a band to another thread costs more than it saves.
constexpr size_t kMinPixelsPerBand = 1 << 16;

// One call of parallelFor: its chunks, who runs them and how many are still to end. Lives on the
// caller's stack; the pool touches it only under its lock, and the caller leaves only once every
// chunk it handed out has ended.
struct ParallelJob {
    const std::function<void(int, int)>* fn = nullptr;
    foundation::Thread* owner = nullptr;
    int count = 0, tasks = 0;
    int nextUnclaimed = 0; // chunks from here on wait for whichever thread comes first
    int unfinished = 0;    // chunks handed out or waiting
    std::exception_ptr failure;

    void run(int t) noexcept {
        const int begin = int(int64_t(count) * t / tasks);
        const int end = int(int64_t(count) * (t + 1) / tasks);
        const foundation::Thread::Helping helping(*owner);
        try {
            (*fn)(begin, end);
        } catch (...) {
            keepFailure(std::current_exception());
        }
    }
    void keepFailure(std::exception_ptr e);
};

// Threads made once and kept for every later pass: starting and joining threads on every call cost
// more than a small pass. A chunk goes to a thread that is idle when the pass starts, one chunk per
// thread, so the chunks of one call run side by side; chunks for which no thread is idle (several
// callers at once, nested calls) wait in the call's own list, taken by its caller and by any pool
// thread that comes free. A caller never waits on a chunk that nobody runs, so nested and
// concurrent calls cannot deadlock.
class RowWorkerPool {
  public:
    static RowWorkerPool& shared() {
        // Never destroyed: a pass may still run while statics are torn down at exit.
        static RowWorkerPool* pool = [] {
            auto* p = new RowWorkerPool;
            pthread_atfork([] { RowWorkerPool::shared().lock_.lock(); },
                           [] { RowWorkerPool::shared().lock_.unlock(); },
                           [] { RowWorkerPool::shared().afterForkInChild(); });
            return p;
        }();
        return *pool;
    }

    void run(ParallelJob& job) {
        std::unique_lock lock(lock_);
        growTo(job.tasks - 1);
        job.unfinished = job.tasks - 1;
        job.nextUnclaimed = 1;
        for (const auto& w : workers_) {
            if (job.nextUnclaimed >= job.tasks) break;
            if (w->job) continue;
            w->job = &job;
            w->chunk = job.nextUnclaimed++;
            w->wake.notify_one();
        }
        const bool waiting = job.nextUnclaimed < job.tasks;
        if (waiting) pending_.push_back(&job);
        lock.unlock();

        job.run(0);

        lock.lock();
        while (job.nextUnclaimed < job.tasks) {
            const int t = job.nextUnclaimed++;
            lock.unlock();
            job.run(t);
            lock.lock();
            --job.unfinished;
        }
        if (waiting) std::erase(pending_, &job);
        finished_.wait(lock, [&] { return job.unfinished == 0; });
    }

    std::mutex& lock() { return lock_; }

  private:
    struct Worker {
        std::thread thread;
        std::condition_variable wake;
        ParallelJob* job = nullptr; // set while it runs a chunk
        int chunk = 0;
    };

    // Under the lock. Threads that cannot be had leave their chunks to the caller.
    void growTo(int count) {
        while (int(workers_.size()) < count) {
            auto w = std::make_unique<Worker>();
            try {
                w->thread = std::thread(&RowWorkerPool::serve, this, w.get());
            } catch (...) {
                return;
            }
            workers_.push_back(std::move(w));
        }
    }

    void serve(Worker* self) {
        std::unique_lock lock(lock_);
        for (;;) {
            self->wake.wait(lock, [&] { return self->job != nullptr; });
            ParallelJob* job = self->job;
            int chunk = self->chunk;
            while (job) {
                lock.unlock();
                job->run(chunk);
                lock.lock();
                if (--job->unfinished == 0) finished_.notify_all();
                // A chunk still waiting in some call is taken before going idle.
                job = nullptr;
                for (ParallelJob* waiting : pending_) {
                    if (waiting->nextUnclaimed < waiting->tasks) {
                        job = waiting;
                        chunk = waiting->nextUnclaimed++;
                        break;
                    }
                }
            }
            self->job = nullptr;
        }
    }

    // Only the forking thread lives on in a child: the pool's threads are gone, and what describes
    // them is left as it is (their std::thread objects may not be destroyed while joinable).
    void afterForkInChild() {
        for (auto& w : workers_)
            (void)w.release();
        workers_.clear();
        pending_.clear();
        lock_.unlock();
    }

    std::mutex lock_;
    std::condition_variable finished_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::vector<ParallelJob*> pending_;
};

void ParallelJob::keepFailure(std::exception_ptr e) {
    const std::lock_guard lock(RowWorkerPool::shared().lock());
    if (!failure) failure = std::move(e);
}

} // namespace

void setParallelThreads(unsigned count) {
    g_threads.store(count, std::memory_order_relaxed);
}

unsigned parallelThreads() {
    const unsigned set = g_threads.load(std::memory_order_relaxed);
    return set > 0 ? set : foundation::usableProcessorCount();
}

bool workCancelled() {
    return foundation::Thread::current().isCancelled();
}

void parallelFor(int count, int minItems, const std::function<void(int, int)>& fn) {
    if (count <= 0) return;
    const int bySize = count / std::max(1, minItems);
    const int tasks = std::clamp(bySize, 1, int(std::min<unsigned>(parallelThreads(), unsigned(count))));
    if (tasks == 1) {
        fn(0, count);
        return;
    }
    ParallelJob job;
    job.fn = &fn;
    job.owner = &foundation::Thread::current();
    job.count = count;
    job.tasks = tasks;
    RowWorkerPool::shared().run(job);
    if (job.failure) std::rethrow_exception(job.failure);
}

void parallelRows(int rows, size_t pixelsPerRow, const std::function<void(int, int)>& fn) {
    const size_t perRow = std::max<size_t>(pixelsPerRow, 1);
    const size_t minRows = std::max<size_t>(1, (kMinPixelsPerBand + perRow - 1) / perRow);
    parallelFor(rows, int(std::min<size_t>(minRows, size_t(INT32_MAX))), fn);
}

} // namespace graphics
