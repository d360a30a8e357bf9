/*
 * A single worker thread, started by the first schedule(), runs one pending write at a time;
 * schedule() overwrites pending_, so a write not yet started is dropped for the newer one. flush()
 * and the destructor wait on idle_ until nothing is pending or running, then the destructor sets
 * stopping_ and wakes the worker so it returns.
 */
#include "platform/foundation/CoalescedWrites.h"

#include <utility>

namespace foundation {

CoalescedWrites::~CoalescedWrites() {
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return !pending_ && !running_; });
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void CoalescedWrites::schedule(Write write) {
    if (!write) return;
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(write);
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    }
    wake_.notify_all();
}

bool CoalescedWrites::flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !pending_ && !running_; });
    return lastSucceeded_;
}

void CoalescedWrites::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || stopping_; });
        if (!pending_) return;
        Write write = std::exchange(pending_, nullptr);
        running_ = true;
        // Unlocked while the write runs, so schedule() can replace pending_ and flush() can wait
        // meanwhile.
        lock.unlock();
        const bool succeeded = write();
        write = nullptr; // what it holds goes before flush() answers
        lock.lock();
        running_ = false;
        lastSucceeded_ = succeeded;
        if (!pending_) idle_.notify_all();
    }
}

} // namespace foundation
