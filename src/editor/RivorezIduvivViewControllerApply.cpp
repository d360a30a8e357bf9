// The full-size apply as the engine, the toolbars and the other layers reach it: each call goes to
// the editor's `ApplySession`, where pressing Apply reads from the button to the undo step.
#include "editor/ApplySession.h"
#include "editor/RivorezIduvivViewController.h"

#include <QScopeGuard>

// The toolbar argument is ignored, so an Apply from any filter toolbar goes straight to the
// session. This differs from the overload taking the adjustments toolbar, which checks its sender
// and the running apply first.
void RivorezIduvivViewController::applyButtonDidClick(FilterToolbarViewController* toolbar) {
    (void)toolbar;
    applySession().applyButtonDidClick();
}

void RivorezIduvivViewController::generateImageForSelectedPostProcessOrPreset() {
    applySession().generateImageForSelectedPostProcessOrPreset();
}

// Only the progress value is passed on; the manager that reports it is not needed by the session.
void RivorezIduvivViewController::didChangedProgress(PostProcessesManager& manager, int64_t progress) {
    (void)manager;
    applySession().didChangedProgress(progress);
}

void RivorezIduvivViewController::finishPostProcess(PostProcessesManager& manager, PostProcess* effect,
                                                    graphics::ImagePtr result, graphics::ImagePtr beforeFrame,
                                                    bool isPreview) {
    // Every finish, whatever its path, ends with the levels control counting what is shown.
    const auto tail = qScopeGuard([this] { updateHistogram(); });
    // The busy indicator goes away on every finish, for a preview as well as a full-size result,
    // before the result is shown or handed on.
    hideAdjustmentsSpinner();
    // A preview is shown directly and its before frame is dropped. A full-size result goes to the
    // session together with its before frame.
    if (isPreview)
        showPreview(effect, std::move(result));
    else
        applySession().finishPostProcess(manager, effect, std::move(result), std::move(beforeFrame));
}

void RivorezIduvivViewController::finishPreset(PostProcessesManager& manager,
                                               const std::shared_ptr<CustomPreset>& preset,
                                               graphics::ImagePtr result, graphics::ImagePtr beforeFrame,
                                               bool isPreview) {
    // A full-size preset result always goes to the session. A preview is shown only while its
    // preset is still the selected one. Passing it on with a null effect and as a preview reuses
    // the indicator hiding and the histogram refresh. A preview of a preset no longer selected is
    // dropped, so it cannot replace what is on screen now.
    if (!isPreview)
        applySession().finishPreset(preset, std::move(result), std::move(beforeFrame));
    else if (preset == selectedPreset())
        finishPostProcess(manager, nullptr, std::move(result), std::move(beforeFrame), true);
}

void RivorezIduvivViewController::modalViewControllerDidFinish(QObject* controller, bool isCanceled) {
    applySession().modalViewControllerDidFinish(controller, isCanceled);
}

ProgressViewController* RivorezIduvivViewController::progressViewController() const {
    return applySession().progressViewController();
}

VQDialog* RivorezIduvivViewController::currentDialog() const {
    return applySession().dialog();
}

ApplyWait::Result RivorezIduvivViewController::applyCurrentToolAndWait() {
    return applySession().applyCurrentToolAndWait();
}

void RivorezIduvivViewController::applyCurrentToolThen(std::function<void(ApplyWait::Result)> then) {
    applySession().applyCurrentToolThen(std::move(then));
}

// A true result means the session has taken over and will call `again` once the look is applied.
// The caller must then stop, as `saveImage` does.
bool RivorezIduvivViewController::applyPendingLookThen(std::function<void()> again) {
    return applySession().applyPendingLookThen(std::move(again));
}
