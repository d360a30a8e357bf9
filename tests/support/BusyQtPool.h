#pragma once
// Keeps every thread of Qt's global pool busy until destroyed, as long work someone queued there
// would: Qt's own conversions wait for that pool, so the program's work must not need it. Header
// only.
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <thread>

class BusyQtPool {
  public:
    BusyQtPool() {
        QThreadPool& pool = *QThreadPool::globalInstance();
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
    ~BusyQtPool() {
        _released = true;
        QThreadPool::globalInstance()->waitForDone();
    }
    BusyQtPool(const BusyQtPool&) = delete;
    BusyQtPool& operator=(const BusyQtPool&) = delete;

  private:
    int _threads = 0;
    std::atomic<int> _running{0};
    std::atomic<bool> _released{false};
};
