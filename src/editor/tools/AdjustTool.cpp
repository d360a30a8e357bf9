/*
 * Owns the adjustment effect, which is made on the first entry and stays the shared post-process
 * manager's super filter until this tool is destroyed. Entering builds a fresh panel over the
 * effect's parameters, gives the image view a right margin as wide as the panel and hides the
 * browser strip. Leaving undoes these steps, cancels any render and abandons the apply. takeValue
 * maps a control's number onto a parameter index through adjustmentFor, and renderPreview asks the
 * manager for a preview that is reported to the renders delegate.
 */
#include "editor/tools/AdjustTool.h"

#include "controls/KXButton.h"
#include "controls/KXSlider.h"
#include "editor/ApplySession.h"
#include "editor/EditorDeferredCalls.h"
#include "editor/HistogramSlider.h"
#include "editor/SuperFilterToolbarViewController.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "editor/document/EditorDocument.h"
#include "editor/tools/LookChoice.h"
#include "editor/tools/ToolHost.h"
#include "editor/tools/ToolServices.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "engine/PostProcessesManager.h"
#include "engine/effects/adjustments/PP_SuperFilter.h"
#include "imageview/KXImageView.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <utility>

namespace {

using Toolbar = SuperFilterToolbarViewController;

// `activeSlider` → the parameter it writes and the control it reads. The exposure slider (17)
// writes parameter 18 while the noise sliders (18, 19) write 16 and 17.
std::optional<std::pair<size_t, double>> adjustmentFor(int64_t activeSlider, const Toolbar& toolbar) {
    // Reads the current value of the toolbar's plain slider at `index`; the histogram and gamma
    // cases read their own controls instead.
    auto slider = [&](int index) { return toolbar.slider(index)->doubleValue(); };
    switch (activeSlider) {
    case 1:
        return std::pair{size_t(0), slider(Toolbar::kRedSlider)};
    case 2:
        return std::pair{size_t(1), slider(Toolbar::kGreenSlider)};
    case 3:
        return std::pair{size_t(2), slider(Toolbar::kBlueSlider)};
    case 4:
        return std::pair{size_t(3), slider(Toolbar::kContrastSlider)};
    case 5:
        return std::pair{size_t(4), slider(Toolbar::kSaturationSlider)};
    case 6:
        return std::pair{size_t(5), slider(Toolbar::kHueSlider)};
    case 7:
        return std::pair{size_t(6), slider(Toolbar::kTemperatureSlider)};
    case 8:
        return std::pair{size_t(7), slider(Toolbar::kShadowsAmountSlider)};
    case 9:
        return std::pair{size_t(8), slider(Toolbar::kShadowsWidthSlider)};
    case 10:
        return std::pair{size_t(9), slider(Toolbar::kHighlightsAmountSlider)};
    case 11:
        return std::pair{size_t(10), slider(Toolbar::kHighlightsWidthSlider)};
    case 12:
        // Cases 12 and 13 read the histogram slider's buttons 0 and 1 into parameters 11 and 12.
        return std::pair{size_t(11), toolbar.histogramSlider()->valueForButtonWithIndex(0)};
    case 13:
        return std::pair{size_t(12), toolbar.histogramSlider()->valueForButtonWithIndex(1)};
    case 14:
        return std::pair{size_t(13), slider(Toolbar::kBrightnessSlider)};
    case 15:
        return std::pair{size_t(14), slider(Toolbar::kSharpenAmountSlider)};
    case 16:
        return std::pair{size_t(15), slider(Toolbar::kSharpenRadiusSlider)};
    case 17:
        // The sequence breaks here (17 to 18, 18 to 16, 19 to 17), so a reorder of the effect's
        // parameters must follow this table, not the slider numbers.
        return std::pair{size_t(18), slider(Toolbar::kExposureSlider)};
    case 18:
        return std::pair{size_t(16), slider(Toolbar::kDenoiseSlider)};
    case 19:
        return std::pair{size_t(17), slider(Toolbar::kDenoiseRadiusSlider)};
    case 20:
        // Gamma is the position between the bounds sliders, cast to double, and it goes to
        // parameter 19.
        return std::pair{size_t(19), double(toolbar.gammaSliderPositionBetweenBoundsSliders())};
    default:
        // Zero, negative numbers and any number above 20 name no control.
        return std::nullopt;
    }
}

} // namespace

AdjustTool::AdjustTool(const EditorDocument& document, ToolServices& services, LookChoice& choice,
                       ApplySession& apply, SuperFilterToolbarViewControllerDelegate& toolbarDelegate,
                       PostProcessesManagerDelegate& renders)
    : _document(document), _services(services), _choice(choice), _apply(apply),
      _toolbarDelegate(toolbarDelegate), _renders(renders) {}

AdjustTool::~AdjustTool() {
    auto& manager = PostProcessesManager::sharedPostProcessesManager();
    // The super filter is cleared only while it is still this tool's effect, so one set by another
    // owner is left alone; the unique_ptr then frees the effect.
    if (manager.superFilter() == _effect.get()) manager.setSuperFilter(nullptr);
}

void AdjustTool::enter(int32_t) {
    using Button = ToolServices::ToolButton;
    KXImageView& view = _services.photoView();
    _services.browser().deselectAll();
    _services.setToolButton(Button::Adjust, true);
    _services.setToolButton(Button::Effects, false);
    _services.setToolButton(Button::Crop, false);
    // Compare is turned on only when the view says it can enter compare mode; otherwise it is left
    // as it was.
    if (view.readyToEnterCompareMode()) _services.setCompareAllowed(true);
    auto& manager = PostProcessesManager::sharedPostProcessesManager();
    if (!_effect) {
        _effect = std::make_unique<PP_SuperFilter>();
        // The effect is numbered after every post-process the manager already holds, so with 40 of
        // them its index is 40.
        _effect->init(foundation::Value(), int32_t(manager.postProcesses().size()));
        manager.setSuperFilter(_effect.get());
    }
    // Both parts of the choice are cleared; only values kept from before make the effect the
    // choice again below.
    _choice.setEffect(nullptr);
    _choice.setPreset(nullptr);
    SuperFilterToolbarViewController* toolbar = makeToolbar();
    // The margin follows the new panel's width and is set before the zoom to fit, so the fit
    // leaves room for the panel.
    view.setRightMargin(toolbar->width());
    if (_document.image()) view.zoomToFitAnimated(true);
    view.commitChangesAnimated(true);
    _services.setBrowserStripHidden(true);
    if (toolbar->filterParamsNotDefault()) {
        // Values kept from before are a pending change: saving now must apply them.
        _choice.setEffect(_effect.get());
        manager.generateImageForPostProcess(_effect.get(), true, &_renders);
    } else {
        // With default values there is nothing to apply or cancel yet.
        toolbar->disableApplyCancel(true);
    }
}

void AdjustTool::leave(int32_t next) {
    KXImageView& view = _services.photoView();
    // Any render in progress and any apply under way are stopped first; the view and the panel are
    // reset only after that.
    _services.stopBusyIndicator();
    PostProcessesManager::sharedPostProcessesManager().cancelGeneratingImage();
    _apply.abandon();
    _services.setToolButton(ToolServices::ToolButton::Adjust, false);
    _services.setBrowserStripHidden(false);
    view.setRightMargin(0);
    _services.setCompareAllowed(false);
    view.commitChangesAnimated(true);
    hideToolbar(true);
    // A look chosen in the browser from here is the next tool's: only the adjustments go.
    if (!_choice.preset() && (!_choice.effect() || _choice.effect() == _effect.get())) {
        _services.browser().deselectAll();
        view.setPreviewImage(nullptr, true);
        // Leaving for the painter keeps the effect as the choice; only the selection and the
        // preview are cleared.
        if (next != ToolHost::kPainter) _choice.dropEffect();
    }
    // The effect object itself is kept for the next visit, and freeMemory is called on it while
    // the tool is away.
    if (_effect) _effect->freeMemory();
}

bool AdjustTool::apply() {
    // Without a panel there is nothing to press, so Return reports that nothing was done.
    return _toolbar && pressPanelButton(_toolbar->applyButton());
}

bool AdjustTool::cancel() {
    return _toolbar && pressPanelButton(_toolbar->cancelButton());
}

QWidget* AdjustTool::panel() const {
    return _toolbar;
}

SuperFilterToolbarViewController* AdjustTool::makeToolbar() {
    // An old panel, such as one made before a full screen switch, is released at once rather than
    // slid out.
    if (_toolbar) _services.releasePanel(_toolbar);
    auto* toolbar = new SuperFilterToolbarViewController(&_services.panelArea());
    _toolbar = toolbar;
    toolbar->setObjectName("superFilterToolbar");
    // The panel stays hidden until slideInPanel shows it at kPanelTop.
    toolbar->hide();
    toolbar->setDelegate(&_toolbarDelegate);
    toolbar->setTitle(QString::fromStdString(_effect->get_name()));
    std::vector<PostProcessParameter*> params;
    // The panel is given raw pointers, and the effect keeps owning its parameters.
    for (const auto& parameter : _effect->params())
        params.push_back(parameter.get());
    toolbar->setParams(std::move(params));
    toolbar->validateSliders();
    toolbar->validateButtons();
    // Made on entering the tool and again after a full screen switch: both count the picture.
    toolbar->reloadHistogram();
    _services.slideInPanel(toolbar, kPanelTop, EditorDeferredCalls::kRedrawSuperFilterToolbar);
    return toolbar;
}

void AdjustTool::hideToolbar(bool animated) {
    // A call with no panel, such as a second call in a row, does nothing.
    if (!_toolbar) return;
    if (animated)
        _services.slideOutPanel(_toolbar, EditorDeferredCalls::kRemoveSuperFilterToolbar, true);
    else
        _services.releasePanel(_toolbar);
    // The pointer is forgotten at once, even while the panel is still sliding out; the deferred
    // call removes the panel later.
    _toolbar = nullptr;
}

void AdjustTool::takeValue(int64_t activeSlider, const SuperFilterToolbarViewController& toolbar) {
    if (!_effect) return;
    // For example, 17 reads the exposure slider and writes parameter 18.
    const auto adjustment = adjustmentFor(activeSlider, toolbar);
    if (!adjustment) return;
    const auto& params = _effect->params();
    // An index past the effect's parameter count is skipped rather than written.
    if (adjustment->first < params.size()) params[adjustment->first]->setValue(adjustment->second);
}

void AdjustTool::restoreDefaults() {
    // Only the effect's values are reset here; the panel's controls are not touched.
    if (!_effect) return;
    for (const auto& parameter : _effect->params())
        parameter->setValue(parameter->default_value());
}

void AdjustTool::renderPreview() {
    // Before the first entry there is no effect, so nothing is rendered.
    if (_effect && !_apply.isApplying())
        PostProcessesManager::sharedPostProcessesManager().generateImageForPostProcess(_effect.get(), true,
                                                                                       &_renders);
}
