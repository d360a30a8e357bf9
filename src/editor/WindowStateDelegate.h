#pragma once
// What the editor does at each step of the window's events, as `WindowState` reports them: the
// resizes, the full-screen switch, minimising, activation and Escape. The editor implements it;
// `WindowState` keeps a reference and never owns it.

class QObject;

class WindowStateDelegate {
  public:
    // ---- Resizing: a first resize starts a live resize, a refit follows each coalesced run of
    // them, and a pause ends it.
    virtual void windowWillStartLiveResize() = 0;
    virtual void windowDidResize() = 0;
    virtual void windowDidEndLiveResize() = 0;

    // ---- Full screen: the "will" step before the switch, the "did" step once it has resized.
    virtual void windowWillEnterFullScreen() = 0;
    virtual void windowDidEnterFullScreen() = 0;
    virtual void windowWillExitFullScreen() = 0;
    virtual void windowDidExitFullScreen() = 0;

    // ---- Minimising and activation
    virtual void windowDidMiniaturize() = 0;
    virtual void windowDidDeminiaturize() = 0;
    virtual void windowDidBecomeKey() = 0;
    virtual void windowDidBecomeMain() = 0;
    virtual void applicationDidUnhide() = 0;

    // Escape while the detector is on (in full screen).
    virtual void escapeDetectorClick() = 0;

    // The full-screen switch's deferred "did" step is keyed by this object, so that its teardown
    // drops the step with its own deferred calls.
    virtual const QObject* deferredCallTarget() const = 0;

  protected:
    ~WindowStateDelegate() = default;
};
