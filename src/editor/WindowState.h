#pragma once
// The editor window's own state: resizes coalesced to one refit per frame (a pause ends a "live"
// resize, which Linux does not report), the steps of a full-screen switch, the program's own full
// screen with the title and file it restores, the Escape detector and the remembered frame. What
// the editor does at each step stays with the editor, which this object calls.
#include "editor/WindowStateDelegate.h"

#include <QByteArray>
#include <QObject>
#include <QRect>
#include <QString>
#include <optional>
#include <string>

class QEvent;
class QMainWindow;
class QShortcut;
class QTimer;

class WindowState : public QObject {
  public:
    static constexpr const char* kSavedFrameName = "RivorezIduvivSavedFrame";
    // Resize events are coalesced to one refit per frame; a pause this long ends a live resize.
    static constexpr int kResizeCoalesceMs = 16, kLiveResizeEndMs = 200;

    WindowState(QMainWindow& window, WindowStateDelegate& editor);

    // Timers, the Escape detector and the remembered frame; once, after the window is built.
    void install();
    // Stops what is pending and remembers the frame of a shown window.
    void tearDown();
    void handleEvent(QEvent* event);

    bool isLiveResize() const { return _isLiveResize; }
    void startLiveResize();
    void endLiveResize();

    bool isWindowFullScreen() const;
    void setWindowFullScreen(bool on);
    // After leaving full screen: the frame the window had before, whatever the platform restored.
    void restoreFrameBeforeFullScreen();

    // The program's own full screen (the menu's): answers whether it is now on.
    bool isProgramFullScreen() const { return _programFullScreen; }
    bool toggleProgramFullScreen();
    // Shows a file's title; in the program's full screen the pair waits for the leaving.
    void showTitle(const std::string& path, const QString& title);

    void restoreEscape();
    QShortcut* escapeDetector() const { return _escapeDetector; }

    void saveFrame();
    bool restoreSavedFrame();

  private:
    void finishFullScreenSwitch();
    // Deferred calls are keyed by the delegate's target, whose teardown drops them with its own.
    const QObject* deferredTarget() const;

    QMainWindow& _window;
    WindowStateDelegate& _editor;
    QTimer* _resizeCoalesceTimer = nullptr;
    QTimer* _liveResizeEndTimer = nullptr;
    QShortcut* _escapeDetector = nullptr;
    bool _isLiveResize = false;
    QRect _frameBeforeFullScreen;
    bool _fullScreenSwitchPending = false;
    // The full-screen state the next resize completes: 0 none, 1 entered, 2 left.
    int _fullScreenDidStep = 0;
    bool _programFullScreen = false;
    // The window as it was on entering the program's full screen; a file opened or saved
    // meanwhile replaces the path and title shown on leaving.
    struct Saved {
        QByteArray geometry;
        std::string path; // empty: no file
        QString title;
    };
    std::optional<Saved> _saved;
};
