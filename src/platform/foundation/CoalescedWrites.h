#pragma once

// Writes run on a worker of their own, one at a time and in the order given, so that the thread
// that asks for them never waits on the disk. A write still waiting when a later one is given is
// dropped for it: where each write replaces the whole of a file, only the newest matters.
//
// flush() waits until nothing is waiting or running; the destructor flushes, then joins, so a
// write given before the owner goes away is on disk when it has gone. Safe from any thread.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace foundation {

class CoalescedWrites {
  public:
    // Answers whether the write succeeded; it reports its own failure.
    using Write = std::function<bool()>;

    CoalescedWrites() = default;
    ~CoalescedWrites();
    CoalescedWrites(const CoalescedWrites&) = delete;
    CoalescedWrites& operator=(const CoalescedWrites&) = delete;

    void schedule(Write write);
    // Blocks until every write given has run or was replaced. Answers whether the last one that
    // ran succeeded (true when none has run).
    bool flush();

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    Write pending_;
    bool running_ = false;
    bool stopping_ = false;
    bool lastSucceeded_ = true;
    std::thread worker_; // started by the first write
};

} // namespace foundation
