#pragma once
// Keeps every thread of a pool busy until destroyed, as long work queued there before would: work
// queued meanwhile waits. Header only.
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <thread>

class BusyPool {
  public:
    explicit BusyPool(QThreadPool& pool) : _pool(pool) {
        _threads = pool.maxThreadCount();
        for (int i = 0; i < _threads; ++i)
            pool.start([this] {
                ++_running;
                while (!_released)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        while (_running < _threads)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~BusyPool() { release(); }
    BusyPool(const BusyPool&) = delete;
    BusyPool& operator=(const BusyPool&) = delete;

    // Lets the pool go on, and waits until it has run what was queued meanwhile too.
    void release() {
        _released = true;
        _pool.waitForDone();
    }

  private:
    QThreadPool& _pool;
    int _threads = 0;
    std::atomic<int> _running{0};
    std::atomic<bool> _released{false};
};
