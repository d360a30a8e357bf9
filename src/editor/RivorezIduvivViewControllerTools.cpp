// The editor's tools: one at a time, each with its panel sliding in from the right edge of the
// content view. `ToolHost` holds the current tool and makes the switch, one undo step (except out
// of the painter), so undo walks back through the tools used; what leaving and entering each tool
// does is its object's (`editor/tools/`). Here: the tools made, the crop question before a switch,
// and what the window offers them (`ToolServices`). A panel that slid out is removed a little
// later, unless its tool came back first.
#include "editor/ApplySession.h"
#include "editor/RivorezIduvivViewController.h"
#include "editor/TopBar.h"

#include "controls/KXButton.h"
#include "controls/KXJRVSlider.h"
#include "controls/Localized.h"
#include "controls/SharedBundle.h"
#include "controls/ViewAlpha.h"
#include "editor/EditorDeferredCalls.h"
#include "editor/FilterToolbarViewController.h"
#include "editor/GeometryPanel.h"
#include "editor/PainterSession.h"
#include "editor/SuperFilterToolbarViewController.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "editor/tools/AdjustTool.h"
#include "editor/tools/BrowserTool.h"
#include "editor/tools/CropTool.h"
#include "editor/tools/EditorTool.h"
#include "editor/tools/LookTool.h"
#include "editor/tools/PainterTool.h"
#include "editor/tools/PanelMotion.h"
#include "editor/tools/RotateTool.h"
#include "editor/tools/ToolServices.h"
#include "engine/CustomPreset.h"
#include "engine/CustomPresetsManager.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "engine/PostProcessesManager.h"
#include "engine/effects/adjustments/PP_SuperFilter.h"
#include "imageview/CIMicroPaintView.h"
#include "imageview/DrawingToolbarController.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/DeferredCall.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"

#include <QAbstractButton>
#include <QPointer>
#include <QPropertyAnimation>
#include <optional>
#include <utility>

namespace {

constexpr double kRemovalDelay = 0.3;

} // namespace

// ---- The switch

void RivorezIduvivViewController::setUpTools() {
    _tools = std::make_unique<ToolHost>(_document->undoManager());
    ToolServices& window = *this;
    ApplySessionHost& applyHost = *this;
    PainterSessionHost& painterHost = *this;
    _tools->add(kBrowser, std::make_unique<BrowserTool>(*_document, window));
    _tools->add(kRotate, std::make_unique<RotateTool>(*_document, window, *_geometry));
    _tools->add(kCrop, std::make_unique<CropTool>(*_document, window, *_geometry));
    auto look = std::make_unique<LookTool>(
        *_document, window, *this,
        std::make_unique<ApplySession>(*_document, window, *_tools, *this, applyHost));
    LookTool& looks = *look;
    _tools->add(kParameters, std::move(look));
    _tools->add(kAdjust, std::make_unique<AdjustTool>(*_document, window, looks.choice(),
                                                      looks.applySession(), *this, *this));
    _tools->add(kPainter, std::make_unique<PainterTool>(
                              *_document, window, looks.choice(), looks.applySession(),
                              std::make_unique<PainterSession>(*_document, window, *_tools, looks.choice(),
                                                               looks.applySession(), painterHost)));
    _tools->undoStateChanged = [this] { validateUndoRedoButtonsState(); };
    // The look's tool comes back with its look (the step that dropped it brings it back first);
    // without one to show, the way back ends in the browser.
    _tools->replaySwitch = [this](int32_t tool) {
        setTool(tool == kParameters && lookTool().choice().empty() ? kBrowser : tool);
    };
}

// The first switch is set-up, not an edit: there is nothing for Undo to go back to. It leaves the
// adjustments once, as if the window had been in them, and enters the browser without its strip.
void RivorezIduvivViewController::enterFirstTool() {
    _tools->assume(kAdjust);
    browserTool().stripDownAfterApply() = true;
    if (_document->undoManager()) _document->undoManager()->disableUndoRegistration();
    setTool(kBrowser);
    if (_document->undoManager()) _document->undoManager()->enableUndoRegistration();
}

int32_t RivorezIduvivViewController::tool() const {
    return _tools->current();
}

EditorTool* RivorezIduvivViewController::currentTool() const {
    return _tools->currentTool();
}

bool RivorezIduvivViewController::currentToolAllows(std::string_view command) const {
    const EditorTool* current = currentTool();
    return current && current->rule(command).value_or(false);
}

BrowserTool& RivorezIduvivViewController::browserTool() const {
    return static_cast<BrowserTool&>(*_tools->tool(kBrowser));
}

LookTool& RivorezIduvivViewController::lookTool() const {
    return static_cast<LookTool&>(*_tools->tool(kParameters));
}

AdjustTool& RivorezIduvivViewController::adjustTool() const {
    return static_cast<AdjustTool&>(*_tools->tool(kAdjust));
}

PainterTool& RivorezIduvivViewController::painterTool() const {
    return static_cast<PainterTool&>(*_tools->tool(kPainter));
}

void RivorezIduvivViewController::setTool(int32_t next) {
    if (next == tool()) return;
    // Numbers that name no tool are refused: storing them would leave the window in no tool's state.
    if (!isValidTool(next)) return;
    if (tool() == kCrop) {
        static_cast<CropTool&>(*_tools->tool(kCrop)).settleBeforeLeaving();
        // Applying sets a new image, which may itself have switched tools: this switch goes on from
        // wherever that left the window.
        if (next == tool()) return;
    }
    _tools->switchTo(next);
}

// Panels keep to the right edge when the window changes size.
void RivorezIduvivViewController::layoutToolPanels() {
    const int width = contentView()->width();
    // Only the current tool's panel: the others are sliding out or gone.
    QWidget* panel = currentTool() ? currentTool()->panel() : nullptr;
    if (PanelMotion::inContentView(panel, contentView()))
        PanelMotion::placeAtRight(panel, width - panel->width());
    // The look's panel may be collapsed, mostly beyond the edge.
    lookTool().layout();
    painterSession().layout();
}

// ---- Buttons

void RivorezIduvivViewController::buttonAdjustClick() {
    if (tool() != kAdjust) setTool(kAdjust);
}

void RivorezIduvivViewController::enterRotationMode() {
    setTool(kRotate);
}

void RivorezIduvivViewController::buttonCropClick() {
    // The crop command always starts free of proportions, and says so: title and lock too.
    _geometry->resetProportions();
    setTool(kCrop);
}

void RivorezIduvivViewController::buttonPaintClick() {
    if (CIMicroPaintView* canvas = painterSession().canvas()) {
        if (graphics::ImagePtr result = canvas->resultImage()) {
            if (_document->undoManager()) _document->undoManager()->beginUndoGrouping();
            _setImage(result, false);
            if (_document->undoManager()) {
                _document->undoManager()->setActionName(localizedString("Apply Drawing"));
                _document->undoManager()->endUndoGrouping();
            }
            _selectPostProcessViewController->cleanSelectedItems();
            setTool(kBrowser);
        } else {
            setTool(kParameters);
        }
    } else {
        setTool(kPainter);
    }
}

// A pushed tool button stays pushed and takes no clicks until its tool is left.
void RivorezIduvivViewController::setToolButton(KXButton* button, bool current) {
    button->setState(current ? 1 : 0);
    button->setAttribute(Qt::WA_TransparentForMouseEvents, current);
    showToolButtonPushed(button, current);
}

// A button's state alone draws nothing different: its picture shows it pushed.
void RivorezIduvivViewController::showToolButtonPushed(KXButton* button, bool pushed) {
    QImage look;
    if (button == topBar().fxToolButton())
        look = imageNamedAdditional(pushed ? "effects_on" : "effects_off");
    else if (button == topBar().cropToolButton())
        look = imageNamedAdditional(pushed ? "crop_on" : "crop_off");
    else if (button == topBar().adjustButton())
        look = imageNamedAdditional(pushed ? "adjust_on" : "adjust_off");
    else if (button == topBar().rotateToolButton())
        look = imageNamedAdditional(pushed ? "rotate_on" : "rotate_off");
    if (!look.isNull()) button->setImage(look);
}

void RivorezIduvivViewController::changeEnabledStateForCompareButton(bool enabled) {
    topBar().compareButton()->setEnabled(enabled);
    if (enabled && _imageView->isCompareMode()) return;
    topBar().quickCompareButton()->setEnabled(enabled);
    if (enabled) return;
    // Compare mode belongs to the tool that allowed it: it ends with it. The stand-in button that
    // shows the pushed state in compare mode goes with the mode, or it would offer a button that
    // compares nothing.
    topBar().fakeCompareButton()->hide();
    topBar().compareButton()->setState(0);
    if (topBar().quickCompareButton()->state()) {
        topBar().quickCompareButton()->setState(0);
        _imageView->showQuickCompare(false);
    }
    if (_imageView->isCompareMode()) _imageView->leaveCompareMode();
}

void RivorezIduvivViewController::validateToolButtons() {
    // While the painter is left the host answers the tool coming next.
    const bool usable = _document->image() != nullptr && _tools->next() != kPainter;
    for (KXButton* b : {topBar().fxToolButton(), topBar().cropToolButton(), topBar().rotateToolButton(),
                        topBar().adjustButton()})
        b->setEnabled(usable);
}

// ---- What the tools may ask of the window (`ToolServices`)

KXImageView& RivorezIduvivViewController::photoView() {
    return *_imageView;
}

void RivorezIduvivViewController::cancelPanelRemoval(const char* removal) {
    appkit::DeferredCall::cancelPreviousPerformRequests(this, removal);
}

bool RivorezIduvivViewController::panelShown(const QWidget* panel) const {
    return PanelMotion::inContentView(panel, contentView());
}

void RivorezIduvivViewController::releasePanel(QWidget* panel) {
    removeFromSuperviewSubview(panel);
}

QWidget& RivorezIduvivViewController::panelArea() {
    return *contentView();
}

void RivorezIduvivViewController::raiseTopBar() {
    _layout->topBar()->raise();
}

SelectPostProcessViewController& RivorezIduvivViewController::browser() {
    return *_selectPostProcessViewController;
}

void RivorezIduvivViewController::setCompareAllowed(bool allowed) {
    changeEnabledStateForCompareButton(allowed);
}

void RivorezIduvivViewController::stopBusyIndicator() {
    stopEffectCenterProgress();
}

void RivorezIduvivViewController::setToolButton(ToolButton button, bool current) {
    setToolButton(toolButton(button), current);
}

void RivorezIduvivViewController::showToolButtonPushed(ToolButton button, bool pushed) {
    KXButton* shown = toolButton(button);
    showToolButtonPushed(shown, pushed);
    shown->setState(pushed ? 1 : 0);
}

void RivorezIduvivViewController::setBrowserStripHidden(bool hidden) {
    _selectPostProcessViewController->setBottomContentViewHidden(hidden);
}

void RivorezIduvivViewController::validateZoomButtons() {
    validateResizebleButtons();
}

void RivorezIduvivViewController::setBrowserPreviewsShown(bool shown) {
    if (shown)
        showEffectsToolbar();
    else
        hideEffectsToolbarAnimated(true);
}

void RivorezIduvivViewController::switchTool(int32_t tool) {
    setTool(tool);
}

KXButton* RivorezIduvivViewController::toolButton(ToolButton button) const {
    switch (button) {
    case ToolButton::Effects:
        return topBar().fxToolButton();
    case ToolButton::Rotate:
        return topBar().rotateToolButton();
    case ToolButton::Crop:
        return topBar().cropToolButton();
    case ToolButton::Adjust:
        return topBar().adjustButton();
    }
    return topBar().fxToolButton();
}

// ---- Side panels

void RivorezIduvivViewController::slideInPanel(QWidget* panel, int top, const char* redraw) {
    const int width = contentView()->width();
    panel->setParent(contentView());
    panel->setGeometry(width, top, panel->width(), panel->height());
    panel->show();
    panel->raise();
    PanelMotion::slideTo(panel, QRect(width - panel->width(), top, panel->width(), panel->height()), true);
    appkit::DeferredCall::perform(this, redraw, kRemovalDelay, [panel = QPointer<QWidget>(panel)] {
        if (panel) panel->update();
    });
}

// Slides the panel to the right edge; it leaves the content view 0.3 s later (and is deleted
// then when released), unless its tool comes back first and cancels the removal.
void RivorezIduvivViewController::slideOutPanel(QWidget* panel, const char* removal, bool release) {
    PanelMotion::slideTo(panel, QRect(contentView()->width(), panel->y(), panel->width(), panel->height()),
                         true);
    appkit::DeferredCall::perform(this, removal, kRemovalDelay,
                                  [this, panel = QPointer<QWidget>(panel), release] {
                                      if (!panel) return;
                                      if (release)
                                          removeFromSuperviewSubview(panel);
                                      else
                                          panel->hide();
                                  });
}

void RivorezIduvivViewController::removeFromSuperviewSubview(QWidget* view) {
    if (!view) return;
    view->hide();
    view->setParent(nullptr);
    view->deleteLater();
}

void RivorezIduvivViewController::showEffectsToolbar() {
    _selectPostProcessViewController->showPostProcessesPreviewsAnimated(true);
}

void RivorezIduvivViewController::hideEffectsToolbarAnimated(bool animated) {
    _selectPostProcessViewController->hidePostProcessesPreviewsAnimated(animated, true);
}

bool RivorezIduvivViewController::isEffectsSidebarShowed() const {
    return lookTool().sidebarShown();
}

void RivorezIduvivViewController::showEffectsSidebar() {
    lookTool().showSidebar();
}

void RivorezIduvivViewController::recordChoiceReturn() {
    const LookChoice& choice = lookTool().choice();
    PostProcess* effect = choice.effect() == adjustTool().effect() ? nullptr : choice.effect();
    const std::shared_ptr<CustomPreset>& preset = choice.preset();
    foundation::UndoManager* undo = _document->undoManager();
    // A deselection the browser makes itself records its own way back.
    if (!undo || (!effect && !preset) || _selectPostProcessViewController->isDeselecting()) return;
    const auto valueOf = [](PostProcessParameter* p) { return p ? std::optional(p->value()) : std::nullopt; };
    undo->registerUndo(this,
                       [this, effect, preset, first = effect ? valueOf(effect->param_1()) : std::nullopt,
                        second = effect ? valueOf(effect->param_2()) : std::nullopt] {
                           bringBackChoice(effect, preset, first, second);
                       });
}

void RivorezIduvivViewController::bringBackChoice(PostProcess* effect,
                                                  const std::shared_ptr<CustomPreset>& preset,
                                                  std::optional<double> first, std::optional<double> second) {
    // A preset deleted since is not brought back.
    if (preset && CustomPresetsManager::sharedCustomPresetsManager().presetWithName(preset->name()) != preset)
        return;
    if (effect) {
        if (PostProcessParameter* p = effect->param_1(); p && first) p->setValue(*first);
        if (PostProcessParameter* p = effect->param_2(); p && second) p->setValue(*second);
    }
    _selectPostProcessViewController->showChoice(effect, preset);
    if (effect)
        selectPostProcess(effect);
    else
        selectPreset(preset);
}

void RivorezIduvivViewController::smallSizeClick(FilterToolbarViewController* toolbar) {
    if (toolbar && toolbar == lookTool().toolbar()) lookTool().sidebarSizeChanged();
}

void RivorezIduvivViewController::hideEffectSidebarAnimated(bool animated) {
    lookTool().hideSidebar(animated);
}

void RivorezIduvivViewController::hideSuperfilterToolbarAnimated(bool animated) {
    adjustTool().hideToolbar(animated);
}

void RivorezIduvivViewController::hideCropToolbarAnimated(bool animated) {
    if (!cropToolbarView()) return;
    if (animated)
        slideOutPanel(cropToolbarView(), EditorDeferredCalls::kRemoveCropToolbar, false);
    else
        cropToolbarView()->hide();
}

// ---- The adjustments toolbar

graphics::ImagePtr RivorezIduvivViewController::imageForHistogram() {
    return static_cast<const RivorezIduvivViewController&>(*this).imageForHistogram();
}

void RivorezIduvivViewController::smallSizeClick(SuperFilterToolbarViewController* toolbar) {
    (void)toolbar;
}

void RivorezIduvivViewController::drawButtonDidClick(SuperFilterToolbarViewController* toolbar) {
    if (toolbar != adjustTool().toolbar()) return;
    lookTool().choice().setEffect(adjustTool().effect());
    drawButtonDidClick();
}

void RivorezIduvivViewController::hideMaskButtonDidClick(SuperFilterToolbarViewController* toolbar) {
    if (toolbar == adjustTool().toolbar()) hideMaskButtonDidClick();
}

// ---- The tools' state, for the editor's callers

PostProcess* RivorezIduvivViewController::selectedPostProcess() const {
    return lookTool().choice().effect();
}

void RivorezIduvivViewController::setSelectedPostProcess(PostProcess* effect) {
    lookTool().choice().setEffect(effect);
}

const std::shared_ptr<CustomPreset>& RivorezIduvivViewController::selectedPreset() const {
    return lookTool().choice().preset();
}

void RivorezIduvivViewController::setSelectedPreset(std::shared_ptr<CustomPreset> preset) {
    lookTool().choice().setPreset(std::move(preset));
}

bool RivorezIduvivViewController::savedToolbarEffectIsSmallSize() const {
    return lookTool().collapsedOnCurrentTab();
}

const std::map<int, bool>& RivorezIduvivViewController::effectsSideBarStates() const {
    return lookTool().collapsedByTab();
}

int RivorezIduvivViewController::browserSelectedTab() const {
    return lookTool().browserTab();
}

void RivorezIduvivViewController::setBrowserSelectedTab(int tab) {
    lookTool().setBrowserTab(tab);
}

FilterToolbarViewController* RivorezIduvivViewController::filterToolbarController() const {
    return lookTool().toolbar();
}

ApplySession& RivorezIduvivViewController::applySession() const {
    return lookTool().applySession();
}

SuperFilterToolbarViewController* RivorezIduvivViewController::superFilterToolbarController() const {
    return adjustTool().toolbar();
}

PainterSession& RivorezIduvivViewController::painterSession() const {
    return painterTool().session();
}

PostProcess* RivorezIduvivViewController::superFilterEffect() const {
    return adjustTool().effect();
}
