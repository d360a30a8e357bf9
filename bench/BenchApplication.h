#pragma once
// The one offscreen QApplication of an interface benchmark, made on first use, a wait that
// turns its event loop, and wall-clock milliseconds since a moment. Header only.
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace bench {

inline QApplication& application() {
    // Settings, data and a home of the benchmark's own, never the user's, gone when it ends: what
    // the program keeps under the home (the desktop's recent files, shared data) included.
    static QTemporaryDir settings;
    setenv("OPALENE_CONFIG_DIR", settings.filePath("config").toLocal8Bit().constData(), 0);
    setenv("OPALENE_DATA_DIR", settings.filePath("data").toLocal8Bit().constData(), 0);
    setenv("HOME", settings.path().toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", settings.filePath("share").toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", settings.filePath(".config").toLocal8Bit().constData(), 1);
    setenv("XDG_CACHE_HOME", settings.filePath(".cache").toLocal8Bit().constData(), 1);
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Never destroyed: at exit its input devices would go after Qt's list of devices, made when a
    // window first took an event and so gone before it, and their destructors crash on that list.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Turns the event loop until done() answers true; false when `seconds` passed first. Between
// events it sleeps, as the program's own loop does: a loop that spun would take a core from the
// workers whose time it measures. A tick every millisecond wakes it for states no event tells of.
inline bool pumpUntil(const std::function<bool()>& done, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(1);
    while (!done()) {
        if (Clock::now() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

inline double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace bench
