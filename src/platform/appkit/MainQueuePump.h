#pragma once
// Hands foundation::MainQueue to Qt's event loop in a program: while a pump lives, async() and
// after() run their tasks on Qt's GUI thread in posting order, and the end of each pass of the
// main loop (Qt about to wait for events) is reported with MainQueue::passDidEnd(), which closes
// the undo manager's group of that event. Make one right after the QApplication, before anything
// is posted; destroying it gives the main queue back to foundation::RunLoop and drops the delayed
// tasks still waiting. Delayed tasks run by their due time, earliest first, however late the loop
// comes to them; equal times keep posting order.
#include "platform/foundation/MainQueue.h"

#include <QMetaObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>

namespace appkit {

class MainQueuePump : private foundation::MainQueue::Dispatcher {
  public:
    using Clock = std::chrono::steady_clock;
    // `now` tells the time due times are measured in; tests pass a clock of their own.
    explicit MainQueuePump(std::function<Clock::time_point()> now = &Clock::now);
    ~MainQueuePump() override;
    MainQueuePump(const MainQueuePump&) = delete;
    MainQueuePump& operator=(const MainQueuePump&) = delete;

  private:
    void async(foundation::MainQueue::Task task) override;
    void after(double seconds, foundation::MainQueue::Task task) override;
    // Main thread: the timer set to the earliest waiting task.
    void arm();
    void runDue();

    std::function<Clock::time_point()> now_;
    QTimer timer_; // also the context of queued calls, which are dropped with the pump
    std::multimap<Clock::time_point, foundation::MainQueue::Task> waiting_;
    QMetaObject::Connection passEnd_;
};

} // namespace appkit
