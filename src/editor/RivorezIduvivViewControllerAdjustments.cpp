// The adjustments tool seen from the editor: each moved control of its toolbar is written into the
// adjustment effect's parameter it stands for, a busy indicator sits over the preview while it
// renders, and Apply and Cancel end the tool's changes.
#include "controls/AMIndeterminateProgressIndicatorCell.h"
#include "controls/KXSlider.h"
#include "editor/ApplySession.h"
#include "editor/BusyIndicator.h"
#include "editor/HistogramSlider.h"
#include "editor/RivorezIduvivViewController.h"
#include "editor/SuperFilterToolbarViewController.h"
#include "editor/tools/AdjustTool.h"
#include "editor/tools/LookTool.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "engine/PostProcessesManager.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/Coordinates.h"

#include <cmath>
#include <optional>

void RivorezIduvivViewController::takeAdjustmentValue(int64_t activeSlider,
                                                      const SuperFilterToolbarViewController& toolbar) {
    adjustTool().takeValue(activeSlider, toolbar);
}

void RivorezIduvivViewController::updateHistogram() {
    if (tool() == kAdjust && adjustTool().toolbar()) adjustTool().toolbar()->reloadHistogram();
}

void RivorezIduvivViewController::showAdjustmentsSpinner() {
    if (!_busy->isShown())
        _busy->centreOn(QPointF(_imageView->pos()) +
                        appkit::fromAppKit(_imageView->previewCenter(), _imageView->height()));
    _busy->show();
}

// The browser's effect-centre click turns the same indicator on over the look's preview; the
// preview's finish turns it off.
void RivorezIduvivViewController::startEffectCenterProgress() {
    showAdjustmentsSpinner();
}

void RivorezIduvivViewController::stopEffectCenterProgress() {
    validateSpinnerCenter();
}

void RivorezIduvivViewController::forceCustomCursorSet() {
    _imageView->forceCustomCursorSet();
}

void RivorezIduvivViewController::hideAdjustmentsSpinner() {
    if (_busy) _busy->hide();
}

void RivorezIduvivViewController::slidersDidChange(SuperFilterToolbarViewController* toolbar) {
    if (toolbar != adjustTool().toolbar() || !adjustTool().effect()) return;
    takeAdjustmentValue(toolbar->activeSlider(), *toolbar);
    // The adjustments on screen are the selection from now on: a save or export applies them first.
    lookTool().choice().setEffect(adjustTool().effect());
    toolbar->disableApplyCancel(false);
    showAdjustmentsSpinner();
    // A preview request now would take the running apply's place, which would then never finish.
    if (!applySession().isApplying())
        PostProcessesManager::sharedPostProcessesManager().generateImageForPostProcess(adjustTool().effect(),
                                                                                       true, this);
    toolbar->validateButtons();
}

void RivorezIduvivViewController::applyButtonDidClick(SuperFilterToolbarViewController* toolbar) {
    if (toolbar != adjustTool().toolbar() || !adjustTool().effect() || applySession().isApplying()) return;
    hideAdjustmentsSpinner();
    lookTool().choice().setEffect(adjustTool().effect());
    generateImageForSelectedPostProcessOrPreset();
}

void RivorezIduvivViewController::cancelButtonDidClick(SuperFilterToolbarViewController* toolbar) {
    if (toolbar != adjustTool().toolbar()) return;
    auto& manager = PostProcessesManager::sharedPostProcessesManager();
    manager.cancelGeneratingPreview();
    toolbar->restoreDefaults();
    restoreSuperFilterDefaults();
    toolbar->validateSliders();
    if (adjustTool().effect() && !applySession().isApplying())
        manager.generateImageForPostProcess(adjustTool().effect(), true, this);
    lookTool().choice().setEffect(nullptr);
    changeEnabledStateForCompareButton(false);
}
