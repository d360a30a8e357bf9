#pragma once
// Pressing Apply: the full-size render of the selected look or preset behind the progress panel,
// its finish recorded as one named undo step, what waits for it (a save or an export that applies
// first, callers of apply-and-wait) and its cancel. One apply runs at a time; while it runs no
// preview request may take its place. The editor's methods of the same names forward here.
#include "editor/ApplyWait.h"
#include "editor/ProgressViewControllerControllerDelegate.h"
#include "platform/graphics/Image.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ApplySessionHost;
class CustomPreset;
class EditorDocument;
class PostProcess;
class PostProcessesManager;
class PostProcessesManagerDelegate;
class ProgressViewController;
class ToolHost;
class ToolServices;
class VQDialog;
namespace foundation {
class UndoManager;
} // namespace foundation

class ApplySession : public ProgressViewControllerControllerDelegate {
  public:
    // Applies to `document` what the tools chose; the renders report to `renders`. None of them
    // is owned.
    ApplySession(EditorDocument& document, ToolServices& services, const ToolHost& tools,
                 PostProcessesManagerDelegate& renders, ApplySessionHost& host);
    ~ApplySession() override;
    ApplySession(const ApplySession&) = delete;
    ApplySession& operator=(const ApplySession&) = delete;

    bool isApplying() const { return _applying; }
    // Main thread: callers whose request has reached the session and who wait for its apply.
    std::size_t waitingCallers() const { return _semaphore.size(); }
    // Both exist from the render request to its end or cancel.
    ProgressViewController* progressViewController() const { return _progressViewController; }
    VQDialog* dialog() const { return _dialog; }

    // The parameter toolbar's Apply: ignored while an apply runs.
    void applyButtonDidClick();
    // The selection at full size; with nothing selected or no photo, an alert says so.
    void generateImageForSelectedPostProcessOrPreset();
    void didChangedProgress(int64_t progress);
    // The full-size halves of the engine's finishes.
    void finishPostProcess(PostProcessesManager& manager, PostProcess* effect, graphics::ImagePtr result,
                           graphics::ImagePtr beforeFrame);
    void finishPreset(const std::shared_ptr<CustomPreset>& preset, graphics::ImagePtr result,
                      graphics::ImagePtr beforeFrame);

    // The panel's Cancel (isCanceled) or its closing after a finish.
    void modalViewControllerDidFinish(QObject* controller, bool isCanceled) override;
    // As the panel's Cancel, when an apply runs.
    void cancel();
    // The apply in flight ends unfinished because its tool goes away: its panel closes, nothing
    // waits for it any more and what was to follow it does not run.
    void abandon();

    // Apply-and-wait: the open tool's apply, answered when it ends (at once when nothing runs).
    ApplyWait::Result applyCurrentToolAndWait();
    void applyCurrentToolThen(std::function<void(ApplyWait::Result)> then);
    // Wakes every caller waiting for the apply in flight.
    void endApplyWait(ApplyWait::Result result);

    // A save or export command first applies the look being tuned (a painted mask in the
    // painter), then runs `again`; true when it waits for that apply.
    bool applyPendingLookThen(std::function<void()> again);
    // Applies the selection, then runs `next` once the apply has finished.
    void generateThen(std::function<void()> next);
    // What waits for the apply; a minimised window keeps it until the window is back.
    void setContinuation(std::function<void()> next) { _continuation = std::move(next); }
    std::function<void()> takeContinuation();

  private:
    void startProgressPanel();
    // The render ended, whatever its outcome: answers whether it was the apply in flight (the
    // finish of a cancelled apply may already have been on its way).
    bool endRender();
    void applyResult(PostProcess* effect, graphics::ImagePtr result, graphics::ImagePtr beforeFrame);
    void applyPresetResult(const std::shared_ptr<CustomPreset>& preset, graphics::ImagePtr result,
                           graphics::ImagePtr beforeFrame);
    void afterApplying();
    void endProgressPanel();
    void applyCurrentTool();

    EditorDocument& _document;
    ToolServices& _services;
    const ToolHost& _tools;
    PostProcessesManagerDelegate& _renders;
    ApplySessionHost& _host;
    // The document's, kept for the teardown: the document goes first.
    foundation::UndoManager* _undo;
    // Work queued for later checks it to run only while this object lives.
    QObject _lifetime;
    bool _applying = false;
    ProgressViewController* _progressViewController = nullptr;
    VQDialog* _dialog = nullptr;
    // Callers waiting for the apply in flight; main thread only.
    std::vector<std::shared_ptr<ApplyWait>> _semaphore;
    std::function<void()> _continuation;
};
