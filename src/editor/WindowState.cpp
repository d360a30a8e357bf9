/*
 * Turns the main window's Qt events into the editor's will/did calls and remembers the window's
 * normal frame. Two single-shot timers, restarted on every resize, produce a coalesced
 * windowDidResize and the end of a live resize. A full-screen state change becomes a will/did
 * pair, and a deferred call carries out the did step. The frame is saved to user defaults on
 * moves, at the end of a live resize and at tearDown. install must run before events reach
 * handleEvent, because it creates the timers that handleEvent starts.
 */
#include "editor/WindowState.h"

#include "editor/EditorDeferredCalls.h"
#include "editor/WindowFit.h"
#include "platform/appkit/DeferredCall.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindowStateChangeEvent>
#include <cstdlib>
#include <sstream>

namespace {

constexpr const char* kWindowDidResize = "kWindowDidResize";

} // namespace

WindowState::WindowState(QMainWindow& window, WindowStateDelegate& editor)
    : _window(window), _editor(editor) {}

const QObject* WindowState::deferredTarget() const {
    // Each perform and cancel for the full-screen finish uses this target with the same call name,
    // so a new request can replace a pending one.
    return _editor.deferredCallTarget();
}

void WindowState::install() {
    // Restarted on every resize, this single-shot timer fires windowDidResize once,
    // kResizeCoalesceMs after the last resize of a burst.
    _resizeCoalesceTimer = new QTimer(this);
    _resizeCoalesceTimer->setSingleShot(true);
    _resizeCoalesceTimer->setInterval(kResizeCoalesceMs);
    connect(_resizeCoalesceTimer, &QTimer::timeout, this, [this] { _editor.windowDidResize(); });
    _liveResizeEndTimer = new QTimer(this);
    _liveResizeEndTimer->setSingleShot(true);
    _liveResizeEndTimer->setInterval(kLiveResizeEndMs);
    connect(_liveResizeEndTimer, &QTimer::timeout, this, [this] { _editor.windowDidEndLiveResize(); });

    _escapeDetector = new QShortcut(&_window);
    _escapeDetector->setObjectName("escapeDetector");
    connect(_escapeDetector, &QShortcut::activated, this, [this] { _editor.escapeDetectorClick(); });
    restoreEscape();
    // Every activation of the application, not just the first one, reaches the editor as
    // applicationDidUnhide.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) _editor.applicationDidUnhide();
    });
    restoreSavedFrame();
}

void WindowState::tearDown() {
    if (_window.isVisible()) saveFrame();
    for (QTimer* timer : {_resizeCoalesceTimer, _liveResizeEndTimer})
        if (timer) timer->stop();
    appkit::DeferredCall::cancelPreviousPerformRequests(deferredTarget(),
                                                        EditorDeferredCalls::kFinishFullScreenSwitch);
}

void WindowState::handleEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::Resize:
        // While a switch awaits its did step, the resize the switch brings cancels the 0.25
        // fallback and moves the finish to a zero-delay call.
        if (_fullScreenDidStep) {
            appkit::DeferredCall::cancelPreviousPerformRequests(deferredTarget(),
                                                                EditorDeferredCalls::kFinishFullScreenSwitch);
            appkit::DeferredCall::perform(deferredTarget(), EditorDeferredCalls::kFinishFullScreenSwitch, 0,
                                          [this] { finishFullScreenSwitch(); });
        }
        // The first resize outside a live resize tells the editor one is starting; a resize that
        // comes from a full-screen switch does not.
        if (!_isLiveResize && !_fullScreenSwitchPending) _editor.windowWillStartLiveResize();
        _resizeCoalesceTimer->start();
        // The end timer is restarted only during a live resize, so windowDidEndLiveResize comes
        // kLiveResizeEndMs after the last resize.
        if (_isLiveResize) _liveResizeEndTimer->start();
        break;
    case QEvent::Show:
        WindowFit::keepOnScreen(&_window);
        break;
    case QEvent::Move:
        // Moves during a live resize or a switch are not saved here; endLiveResize saves the frame
        // once the resize is over.
        if (!_isLiveResize && !_fullScreenSwitchPending && _window.isVisible()) saveFrame();
        break;
    case QEvent::WindowActivate:
        _editor.windowDidBecomeKey();
        _editor.windowDidBecomeMain();
        break;
    case QEvent::WindowStateChange: {
        const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        const Qt::WindowStates now = _window.windowState();
        if ((now & Qt::WindowMinimized) && !(before & Qt::WindowMinimized)) _editor.windowDidMiniaturize();
        if (!(now & Qt::WindowMinimized) && (before & Qt::WindowMinimized)) _editor.windowDidDeminiaturize();
        const bool full = now & Qt::WindowFullScreen, wasFull = before & Qt::WindowFullScreen;
        if (full == wasFull) break;
        // A switch the window manager made has had no "will" step yet.
        if (!_fullScreenSwitchPending) {
            // Marking the switch as pending stops a second will call, whether the switch started
            // here or in setWindowFullScreen.
            _fullScreenSwitchPending = true;
            if (full)
                _editor.windowWillEnterFullScreen();
            else
                _editor.windowWillExitFullScreen();
        }
        // The "did" step follows the resize the switch brings, or a short wait when none comes.
        _fullScreenDidStep = full ? 1 : 2;
        // A step of 1 finishes with windowDidEnterFullScreen and a step of 2 with
        // windowDidExitFullScreen; this call is the fallback for when no resize comes.
        appkit::DeferredCall::perform(deferredTarget(), EditorDeferredCalls::kFinishFullScreenSwitch, 0.25,
                                      [this] { finishFullScreenSwitch(); });
        break;
    }
    default:
        break;
    }
}

void WindowState::finishFullScreenSwitch() {
    const int step = _fullScreenDidStep;
    // Clearing the step before calling the editor turns any later finish into a no-op, and resizes
    // after it count as ordinary ones.
    _fullScreenDidStep = 0;
    _fullScreenSwitchPending = false;
    if (step == 1) _editor.windowDidEnterFullScreen();
    if (step == 2) _editor.windowDidExitFullScreen();
}

// ---- Resizing

void WindowState::startLiveResize() {
    foundation::NotificationCenter::defaultCenter().postNotificationName(kWindowDidResize);
    _isLiveResize = true;
}

void WindowState::endLiveResize() {
    _isLiveResize = false;
    // Moves were skipped during the live resize, so the final frame is saved here.
    if (_window.isVisible()) saveFrame();
}

// ---- Full screen

bool WindowState::isWindowFullScreen() const {
    return _window.windowState() & Qt::WindowFullScreen;
}

void WindowState::setWindowFullScreen(bool on) {
    // Returning early when already in the requested state keeps the pending flag from being set
    // for a change that would never come.
    if (on == isWindowFullScreen()) return;
    _fullScreenSwitchPending = true;
    if (on) {
        // The normal frame is kept for restoreFrameBeforeFullScreen, which does nothing while this
        // frame is still invalid.
        _frameBeforeFullScreen = _window.geometry();
        _editor.windowWillEnterFullScreen();
        _window.showFullScreen();
    } else {
        _editor.windowWillExitFullScreen();
        _window.showNormal();
    }
}

void WindowState::restoreFrameBeforeFullScreen() {
    if (_frameBeforeFullScreen.isValid()) _window.setGeometry(_frameBeforeFullScreen);
}

// One saved state holds the file as a path (or none) and the title to show; the edited mark is
// the window's own and outlives full screen, so work done meanwhile still counts as unsaved.
bool WindowState::toggleProgramFullScreen() {
    _programFullScreen = !_programFullScreen;
    if (_programFullScreen) {
        _saved = Saved{_window.saveGeometry(), _window.windowFilePath().toStdString(), _window.windowTitle()};
        setWindowFullScreen(true);
        _window.raise();
        _window.activateWindow();
    } else {
        // With nothing saved, the geometry and the title stay as they are, and the window's file
        // path becomes empty.
        Saved saved = _saved ? std::move(*_saved) : Saved{};
        _saved.reset();
        setWindowFullScreen(false);
        if (!saved.geometry.isEmpty()) _window.restoreGeometry(saved.geometry);
        if (!saved.title.isEmpty()) _window.setWindowTitle(saved.title);
        _window.setWindowFilePath(QString::fromStdString(saved.path));
        _window.activateWindow();
    }
    return _programFullScreen;
}

void WindowState::showTitle(const std::string& path, const QString& title) {
    // During program full screen, title changes go only into the saved state, and leaving full
    // screen applies them.
    if (_saved) {
        _saved->path = path;
        _saved->title = title;
        return;
    }
    _window.setWindowTitle(title);
    _window.setWindowFilePath(QString::fromStdString(path));
}

void WindowState::restoreEscape() {
    _escapeDetector->setKey(QKeySequence(Qt::Key_Escape));
    // Escape only means something in full screen; elsewhere it stays with the focused view.
    _escapeDetector->setEnabled(isWindowFullScreen());
}

// ---- The remembered frame: "x y width height" of the normal window, in screen pixels.

void WindowState::saveFrame() {
    // Only a normal frame is remembered; a full-screen, minimised or maximised window keeps the
    // last normal frame stored.
    if (_window.windowState() & (Qt::WindowFullScreen | Qt::WindowMinimized | Qt::WindowMaximized)) return;
    const QRect frame = _window.geometry();
    std::ostringstream text;
    // Stored, for example, as "100 80 1200 800".
    text << frame.x() << ' ' << frame.y() << ' ' << frame.width() << ' ' << frame.height();
    foundation::UserDefaults::standardUserDefaults().setObject(foundation::Value(text.str()),
                                                               kSavedFrameName);
}

bool WindowState::restoreSavedFrame() {
    const std::optional<std::string> stored =
        foundation::UserDefaults::standardUserDefaults().stringForKey(kSavedFrameName);
    if (!stored) return false;
    std::istringstream text(*stored);
    long x = 0, y = 0, width = 0, height = 0;
    std::string rest;
    // The value must be exactly four integers: "100 80 1200 800 x" fails because text is left
    // over.
    if (!(text >> x >> y >> width >> height) || (text >> rest)) return false;
    // A damaged or foreign value keeps the window's own frame.
    constexpr long kLimit = 100000;
    if (width < _window.minimumWidth() || height < _window.minimumHeight() || width > kLimit ||
        height > kLimit || std::labs(x) > kLimit || std::labs(y) > kLimit)
        return false;
    // Saved on a screen that is gone or smaller now: brought onto the one nearest its centre.
    const QRect frame{int(x), int(y), int(width), int(height)};
    // screenAt returns no screen when the frame's centre lies off every screen, so the window's
    // own screen is used instead.
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen) screen = _window.screen();
    // Fitting then shrinks and clamps the frame: a saved 1920x1080 frame on a 1366x728 area
    // becomes 1366x728, unless the minimum size is larger.
    _window.setGeometry(WindowFit::fitted(frame, screen->availableGeometry(), _window.minimumSize()));
    return true;
}
