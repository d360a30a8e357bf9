// The full-size apply as the engine, the toolbars and the other layers reach it: each call goes to
// the editor's `ApplySession`, where pressing Apply reads from the button to the undo step.
#include "editor/ApplySession.h"
#include "editor/RivorezIduvivViewController.h"

#include <QScopeGuard>

void RivorezIduvivViewController::applyButtonDidClick(FilterToolbarViewController* toolbar) {
    (void)toolbar;
    _apply->applyButtonDidClick();
}

void RivorezIduvivViewController::generateImageForSelectedPostProcessOrPreset() {
    _apply->generateImageForSelectedPostProcessOrPreset();
}

void RivorezIduvivViewController::didChangedProgress(PostProcessesManager& manager, int64_t progress) {
    (void)manager;
    _apply->didChangedProgress(progress);
}

void RivorezIduvivViewController::finishPostProcess(PostProcessesManager& manager, PostProcess* effect,
                                                    graphics::ImagePtr result, graphics::ImagePtr beforeFrame,
                                                    bool isPreview) {
    // Every finish, whatever its path, ends with the levels control counting what is shown.
    const auto tail = qScopeGuard([this] { updateHistogram(); });
    hideAdjustmentsSpinner();
    if (isPreview)
        showPreview(effect, std::move(result));
    else
        _apply->finishPostProcess(manager, effect, std::move(result), std::move(beforeFrame));
}

void RivorezIduvivViewController::finishPreset(PostProcessesManager& manager,
                                               const std::shared_ptr<CustomPreset>& preset,
                                               graphics::ImagePtr result, graphics::ImagePtr beforeFrame,
                                               bool isPreview) {
    if (!isPreview)
        _apply->finishPreset(preset, std::move(result), std::move(beforeFrame));
    else if (preset == _selectedPreset)
        finishPostProcess(manager, nullptr, std::move(result), std::move(beforeFrame), true);
}

void RivorezIduvivViewController::modalViewControllerDidFinish(QObject* controller, bool isCanceled) {
    _apply->modalViewControllerDidFinish(controller, isCanceled);
}

ProgressViewController* RivorezIduvivViewController::progressViewController() const {
    return _apply->progressViewController();
}

VQDialog* RivorezIduvivViewController::currentDialog() const {
    return _apply->dialog();
}

ApplyWait::Result RivorezIduvivViewController::applyCurrentToolAndWait() {
    return _apply->applyCurrentToolAndWait();
}

void RivorezIduvivViewController::applyCurrentToolThen(std::function<void(ApplyWait::Result)> then) {
    _apply->applyCurrentToolThen(std::move(then));
}

bool RivorezIduvivViewController::applyPendingLookThen(std::function<void()> again) {
    return _apply->applyPendingLookThen(std::move(again));
}
