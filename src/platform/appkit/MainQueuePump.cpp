/*
 * Plugs MainQueue into Qt's event loop. async queues the task straight to the application object.
 * after queues a call to the timer's thread, which files the task in waiting_ by due time and
 * re-arms the single-shot timer. Each timeout runs at most one due task. The constructor installs
 * the pump as dispatcher and links Qt's aboutToBlock to passDidEnd; the destructor undoes both.
 */
#include "platform/appkit/MainQueuePump.h"

#include "platform/foundation/HandOver.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

namespace appkit {

MainQueuePump::MainQueuePump(std::function<Clock::time_point()> now) : now_(std::move(now)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { runDue(); });
    // Without a dispatcher on the application's thread, the ends of passes are not reported.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(qApp->thread()))
        passEnd_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                                    [] { foundation::MainQueue::passDidEnd(); });
    foundation::MainQueue::setDispatcher(this);
}

MainQueuePump::~MainQueuePump() {
    foundation::MainQueue::setDispatcher(nullptr);
    QObject::disconnect(passEnd_);
}

void MainQueuePump::async(foundation::MainQueue::Task task) {
    // Queued calls to one receiver arrive in posting order, from any thread.
    QMetaObject::invokeMethod(QCoreApplication::instance(), foundation::HandOver(std::move(task)),
                              Qt::QueuedConnection);
}

void MainQueuePump::after(double seconds, foundation::MainQueue::Task task) {
    // The clamp keeps the millisecond count within int for QTimer::start; a negative delay counts
    // as zero.
    const double capped = std::clamp(seconds, 0.0, double(INT_MAX) / 1000.0);
    // Measured from now: the time spent reaching the main thread counts.
    const Clock::time_point due =
        now_() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(capped));
    auto wait = [this, due, task = std::move(task)]() mutable {
        waiting_.emplace(due, std::move(task));
        arm();
    };
    // Queuing through the timer means waiting_ and arm are only touched on the timer's thread, and
    // the call is dropped if the pump goes first.
    QMetaObject::invokeMethod(&timer_, foundation::HandOver(std::move(wait)), Qt::QueuedConnection);
}

void MainQueuePump::arm() {
    if (waiting_.empty()) {
        timer_.stop();
        return;
    }
    const double left = std::chrono::duration<double, std::milli>(waiting_.begin()->first - now_()).count();
    // Rounding up keeps the timer from firing before the due time: 2.3 ms left waits 3 ms.
    timer_.start(left > 0 ? int(std::ceil(left)) : 0);
}

void MainQueuePump::runDue() {
    // One task at a time: a task may post others, which take their place by due time.
    const Clock::time_point time = now_();
    if (!waiting_.empty() && waiting_.begin()->first <= time) {
        foundation::MainQueue::Task task = std::move(waiting_.begin()->second);
        waiting_.erase(waiting_.begin());
        // The timer is set for the next task before this one runs, so the following task gets its
        // own timeout.
        arm();
        task();
        return;
    }
    // A timeout that came early, or found nothing due, just sets the timer again.
    arm();
}

} // namespace appkit
