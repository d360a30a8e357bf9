#pragma once
// Lets Qt process events for a while, for animations and timers measured in real time. Header only.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>

inline void processEventsFor(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}
