// The editor's tools: one at a time, each with its panel sliding in from the right edge of the
// content view. `ToolHost` holds the current tool and makes the switch, one undo step (except out
// of the painter), so undo walks back through the tools used; what leaving and entering each tool
// does is here. A panel that slid out is removed a little later, unless its tool came back first.
#include "editor/ApplySession.h"
#include "editor/RivorezIduvivViewController.h"

#include "controls/KXButton.h"
#include "controls/KXJRVSlider.h"
#include "controls/Localized.h"
#include "controls/SharedBundle.h"
#include "controls/ViewAlpha.h"
#include "editor/EditorDeferredCalls.h"
#include "editor/FilterToolbarViewController.h"
#include "editor/GeometryPanel.h"
#include "editor/PainterSession.h"
#include "editor/SelectPostProcessViewController.h"
#include "editor/SuperFilterToolbarViewController.h"
#include "editor/tools/BrowserTool.h"
#include "editor/tools/CropTool.h"
#include "editor/tools/EditorTool.h"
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

// How far below the content view's top each panel hangs.
constexpr int kAdjustTop = 130, kSidebarTop = 190;
constexpr int kSlideMilliseconds = 250;
constexpr double kRemovalDelay = 0.3, kKnobDelay = 0.33;

// The animator's frame change: at once while nothing is on screen.
void slideTo(QWidget* view, const QRect& target, bool animated) {
    if (!animated || !view->isVisible()) {
        view->setGeometry(target);
        return;
    }
    auto* slide = new QPropertyAnimation(view, "geometry", view);
    slide->setDuration(kSlideMilliseconds);
    slide->setEndValue(target);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

// Moves a panel to x, or makes the slide it is in end there: a slide started before the window
// changed size would otherwise leave it where the old edge was.
void placeAtRight(QWidget* panel, int x) {
    for (auto* slide : panel->findChildren<QPropertyAnimation*>(Qt::FindDirectChildrenOnly)) {
        if (slide->targetObject() != panel || slide->state() != QAbstractAnimation::Running) continue;
        if (slide->propertyName() == "geometry") {
            QRect end = slide->endValue().toRect();
            end.moveLeft(x);
            slide->setEndValue(end);
            return;
        }
        if (slide->propertyName() == "pos") {
            slide->setEndValue(QPoint(x, slide->endValue().toPoint().y()));
            return;
        }
    }
    panel->move(x, panel->y());
}

bool inContentView(const QWidget* panel, const QWidget* content) {
    return panel && panel->parentWidget() == content && !panel->isHidden();
}

// The part of a collapsed parameter toolbar that slides out of the window: all but the strip that
// holds its toggle, which must stay within reach to expand it again.
int smallSidebarHidden(const FilterToolbarViewController* toolbar) {
    return toolbar->width() - FilterToolbarViewController::kCollapsedWidth;
}

} // namespace

// ---- The switch

void RivorezIduvivViewController::setUpTools() {
    _tools = std::make_unique<ToolHost>(_undoManager);
    ToolServices& window = *this;
    _tools->add(kBrowser, std::make_unique<BrowserTool>(*_document, window));
    _tools->add(kRotate, std::make_unique<RotateTool>(*_document, window, *_geometry));
    _tools->add(kCrop, std::make_unique<CropTool>(*_document, window, *_geometry));
    _tools->leave = [this](int32_t old, int32_t next) { leaveTool(old, next); };
    _tools->enter = [this](int32_t tool, int32_t) { enterTool(tool); };
    _tools->undoStateChanged = [this] { validateUndoRedoButtonsState(); };
    // The look's tool comes back with its look (the step that dropped it brings it back first);
    // without one to show, the way back ends in the browser.
    _tools->replaySwitch = [this](int32_t tool) {
        setTool(tool == kParameters && !_selectedPostProcess && !_selectedPreset ? kBrowser : tool);
    };
}

// The first switch is set-up, not an edit: there is nothing for Undo to go back to. It leaves the
// adjustments once, as if the window had been in them, and enters the browser without its strip.
void RivorezIduvivViewController::enterFirstTool() {
    _tools->assume(kAdjust);
    afterApplyingEffect = true;
    if (_undoManager) _undoManager->disableUndoRegistration();
    setTool(kBrowser);
    if (_undoManager) _undoManager->enableUndoRegistration();
}

int32_t RivorezIduvivViewController::tool() const {
    return _tools->current();
}

EditorTool* RivorezIduvivViewController::currentTool() const {
    return _tools->currentTool();
}

// The painter, still left and entered here, answers its commands here too.
bool RivorezIduvivViewController::currentToolAllows(std::string_view command) const {
    if (EditorTool* current = currentTool()) return current->rule(command).value_or(false);
    switch (tool()) {
    case kPainter:
        return command == EditorCommands::kShowLayerMaskClick ||
               command == EditorCommands::kInvertLayerMaskClick ||
               command == EditorCommands::kClearLayerMaskClick;
    default:
        return false;
    }
}

void RivorezIduvivViewController::setTool(int32_t next) {
    if (next == tool()) return;
    // Numbers that name no tool are refused: storing them would leave the window in no tool's state.
    if (!isValidTool(next)) return;
    if (tool() == kCrop && !_askingToApplyCrop && applyCropButtonEnabled()) {
        // A switch replayed by undo or redo must not ask: the answer's crop would land in the replay.
        const bool replaying = _undoManager && (_undoManager->isUndoing() || _undoManager->isRedoing());
        const int answer =
            replaying
                ? appkit::Alert::AlternateReturn
                : appkit::Alert::alertWithMessageText(localizedString("Apply Transform Changes?"),
                                                      localizedString("Yes"), localizedString("No"), "", "")
                      .runModal();
        // Applying sets a new image, which may itself switch tools: that inner switch must not ask
        // again, and this one goes on from wherever it left the window.
        _askingToApplyCrop = true;
        if (answer == appkit::Alert::DefaultReturn)
            applyCropClick();
        else
            foundation::NotificationCenter::defaultCenter().postNotificationName(
                "CancelChangesForRotationTab");
        _askingToApplyCrop = false;
        if (next == tool()) return;
    }
    _tools->switchTo(next);
}

void RivorezIduvivViewController::leaveTool(int32_t old, int32_t next) {
    auto& manager = PostProcessesManager::sharedPostProcessesManager();
    switch (old) {
    case kParameters:
        _selectPostProcessViewController->hidePostProcessesButton()->setState(1);
        stopEffectCenterProgress();
        manager.cancelGeneratingImage();
        _apply->abandon();
        setToolButton(_fxToolButton, false);
        if (next != kBrowser) hideEffectsToolbarAnimated(true);
        _imageView->setRightMargin(0);
        changeEnabledStateForCompareButton(false);
        _imageView->commitChangesAnimated(true);
        if (_filterToolbarController) hideEffectSidebarAnimated(true);
        if (next != kPainter) {
            registerChoiceReturn();
            _selectPostProcessViewController->deselectAll();
            _selectedPreset = nullptr;
            _imageView->setPreviewImage(nullptr, true);
            if (_selectedPostProcess) {
                _selectedPostProcess->freeMemory();
                _selectedPostProcess = nullptr;
            }
        }
        break;
    case kPainter:
        // Stops the runs, drops the full-size working image and restarts the thumbnails. A canvas
        // render still running is dropped with them, so nothing waits for it any more.
        manager.cleanWorkingImage();
        manager.setGenerateWithoutMask(false);
        _painter->dropEntering();
        _apply->abandon();
        setToolButton(_fxToolButton, false);
        _imageView->setRightMargin(0);
        _selectPostProcessViewController->setBottomContentViewHidden(false);
        ViewAlpha::setAlpha(_imageView, 1);
        _imageView->setDisabled(false);
        if (DrawingToolbarController* brushes = _painter->releaseToolbar())
            slideOutPanel(brushes, EditorDeferredCalls::kRemoveDrawingToolbar, true);
        _selectPostProcessViewController->hidePostProcessesButtonClick();
        _selectPostProcessViewController->hidePostProcessesButtonClick();
        appkit::DeferredCall::perform(this, EditorDeferredCalls::kBeginLeavePainter, 0,
                                      [this] { _beginLeavePainter(); });
        // The tool buttons take clicks again: the host already answers the next tool.
        validateToolButtons();
        // Anywhere but back to the look's own panel, the look goes as it does from that panel.
        if (next != kParameters && next != kAdjust) {
            _selectPostProcessViewController->deselectAll();
            _selectedPreset = nullptr;
            _selectedPostProcess = nullptr;
        }
        break;
    case kAdjust:
        stopEffectCenterProgress();
        manager.cancelGeneratingImage();
        _apply->abandon();
        setToolButton(_adjustButton, false);
        _selectPostProcessViewController->setBottomContentViewHidden(false);
        _imageView->setRightMargin(0);
        changeEnabledStateForCompareButton(false);
        _imageView->commitChangesAnimated(true);
        if (_superFilterToolbarController) hideSuperfilterToolbarAnimated(true);
        // A look chosen in the browser from here is the next tool's: only the adjustments go.
        if (!_selectedPreset && (!_selectedPostProcess || _selectedPostProcess == superFilter.get())) {
            _selectPostProcessViewController->deselectAll();
            _imageView->setPreviewImage(nullptr, true);
            if (next != kPainter && _selectedPostProcess) {
                _selectedPostProcess->freeMemory();
                _selectedPostProcess = nullptr;
            }
        }
        if (superFilter) superFilter->freeMemory();
        break;
    default:
        break;
    }
}

void RivorezIduvivViewController::registerChoiceReturn() {
    PostProcess* effect = _selectedPostProcess == superFilter.get() ? nullptr : _selectedPostProcess;
    // A deselection the browser makes itself records its own way back.
    if (!_undoManager || (!effect && !_selectedPreset) || _selectPostProcessViewController->isDeselecting())
        return;
    const auto valueOf = [](PostProcessParameter* p) { return p ? std::optional(p->value()) : std::nullopt; };
    _undoManager->registerUndo(this, [this, effect, preset = _selectedPreset,
                                      first = effect ? valueOf(effect->param_1()) : std::nullopt,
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

void RivorezIduvivViewController::enterTool(int32_t tool) {
    switch (tool) {
    case kParameters:
        ViewAlpha::setAlpha(_imageView, 1);
        setToolButton(_fxToolButton, true);
        setToolButton(_cropToolButton, false);
        setToolButton(_adjustButton, false);
        if (_imageView->readyToEnterCompareMode()) changeEnabledStateForCompareButton(true);
        makeFilterToolbar();
        if (!_selectedPostProcess && !_selectedPreset) {
            showEffectsToolbar();
            break;
        }
        showEffectsSidebar();
        configureFilterToolbar();
        break;
    case kPainter: {
        validateToolButtons();
        setToolButton(_fxToolButton, false);
        hideEffectsToolbarAnimated(true);
        _selectPostProcessViewController->setBottomContentViewHidden(true);
        _painter->makeToolbar();
        _imageView->setRightMargin(DrawingToolbarController::kWidth);
        if (_document->image()) _imageView->zoomToFitAnimated(true);
        _imageView->commitChangesAnimated(true);
        // A painter left and entered again in one pass clears up the old one now, not after the
        // new one has begun.
        if (appkit::DeferredCall::pendingCount(this, EditorDeferredCalls::kBeginLeavePainter) > 0) {
            appkit::DeferredCall::cancelPreviousPerformRequests(this,
                                                                EditorDeferredCalls::kBeginLeavePainter);
            _beginLeavePainter();
        }
        _beginEnterPainter();
        break;
    }
    case kAdjust: {
        _selectPostProcessViewController->deselectAll();
        _superFilterLaunching = true;
        setToolButton(_adjustButton, true);
        setToolButton(_fxToolButton, false);
        setToolButton(_cropToolButton, false);
        if (_imageView->readyToEnterCompareMode()) changeEnabledStateForCompareButton(true);
        auto& manager = PostProcessesManager::sharedPostProcessesManager();
        if (!superFilter) {
            superFilter = std::make_unique<PP_SuperFilter>();
            superFilter->init(foundation::Value(), int32_t(manager.postProcesses().size()));
            manager.setSuperFilter(superFilter.get());
        }
        _selectedPostProcess = nullptr;
        _selectedPreset = nullptr;
        SuperFilterToolbarViewController* toolbar = makeSuperFilterToolbar();
        _imageView->setRightMargin(toolbar->width());
        if (_document->image()) _imageView->zoomToFitAnimated(true);
        _imageView->commitChangesAnimated(true);
        _selectPostProcessViewController->setBottomContentViewHidden(true);
        if (toolbar->filterParamsNotDefault()) {
            // Values kept from before are a pending change: saving now must apply them.
            _selectedPostProcess = superFilter.get();
            manager.generateImageForPostProcess(superFilter.get(), true, this);
        } else {
            toolbar->disableApplyCancel(true);
        }
        break;
    }
    default:
        break;
    }
}

// Panels keep to the right edge when the window changes size.
void RivorezIduvivViewController::layoutToolPanels() {
    const int width = _contentView->width();
    // Only the current tool's panel: the others are sliding out or gone.
    QWidget* panel = currentTool()       ? currentTool()->panel()
                     : tool() == kAdjust ? static_cast<QWidget*>(_superFilterToolbarController)
                                         : nullptr;
    if (inContentView(panel, _contentView)) placeAtRight(panel, width - panel->width());
    if (FilterToolbarViewController* toolbar = _filterToolbarController; isEffectsSidebarShowed())
        placeAtRight(toolbar,
                     width - toolbar->width() + (toolbar->smallSize() ? smallSidebarHidden(toolbar) : 0));
    _painter->layout();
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
    if (CIMicroPaintView* canvas = _painter->canvas()) {
        if (graphics::ImagePtr result = canvas->resultImage()) {
            if (_undoManager) _undoManager->beginUndoGrouping();
            _setImage(result, false);
            if (_undoManager) {
                _undoManager->setActionName(localizedString("Apply Drawing"));
                _undoManager->endUndoGrouping();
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
    if (button == _fxToolButton)
        look = imageNamedAdditional(pushed ? "effects_on" : "effects_off");
    else if (button == _cropToolButton)
        look = imageNamedAdditional(pushed ? "crop_on" : "crop_off");
    else if (button == _adjustButton)
        look = imageNamedAdditional(pushed ? "adjust_on" : "adjust_off");
    else if (button == _rotateToolButton)
        look = imageNamedAdditional(pushed ? "rotate_on" : "rotate_off");
    if (!look.isNull()) button->setImage(look);
}

void RivorezIduvivViewController::changeEnabledStateForCompareButton(bool enabled) {
    _compareButton->setEnabled(enabled);
    if (enabled && _imageView->isCompareMode()) return;
    _quickCompareButton->setEnabled(enabled);
    if (enabled) return;
    // Compare mode belongs to the tool that allowed it: it ends with it. The stand-in button that
    // shows the pushed state in compare mode goes with the mode, or it would offer a button that
    // compares nothing.
    _fakeCompareButton->hide();
    _compareButton->setState(0);
    if (_quickCompareButton->state()) {
        _quickCompareButton->setState(0);
        _imageView->showQuickCompare(false);
    }
    if (_imageView->isCompareMode()) _imageView->leaveCompareMode();
}

void RivorezIduvivViewController::validateToolButtons() {
    // While the painter is left the host answers the tool coming next.
    const bool usable = _document->image() != nullptr && _tools->next() != kPainter;
    for (KXButton* b : {_fxToolButton, _cropToolButton, _rotateToolButton, _adjustButton})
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
    return inContentView(panel, _contentView);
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

bool RivorezIduvivViewController::takeStripDownAfterApply() {
    return std::exchange(afterApplyingEffect, false);
}

void RivorezIduvivViewController::switchTool(int32_t tool) {
    setTool(tool);
}

KXButton* RivorezIduvivViewController::toolButton(ToolButton button) const {
    switch (button) {
    case ToolButton::Effects:
        return _fxToolButton;
    case ToolButton::Rotate:
        return _rotateToolButton;
    case ToolButton::Crop:
        return _cropToolButton;
    case ToolButton::Adjust:
        return _adjustButton;
    }
    return _fxToolButton;
}

// ---- Side panels

// A new parameter toolbar in place of any old one, not yet shown or filled.
FilterToolbarViewController* RivorezIduvivViewController::makeFilterToolbar() {
    if (_filterToolbarController) removeFromSuperviewSubview(_filterToolbarController);
    _filterToolbarController = new FilterToolbarViewController(_contentView);
    _filterToolbarController->setObjectName("filterToolbar");
    _filterToolbarController->hide();
    _filterToolbarController->setDelegate(this);
    return _filterToolbarController;
}

// A new adjustments toolbar over the adjustment effect's values, sliding in.
SuperFilterToolbarViewController* RivorezIduvivViewController::makeSuperFilterToolbar() {
    if (_superFilterToolbarController) removeFromSuperviewSubview(_superFilterToolbarController);
    auto* toolbar = new SuperFilterToolbarViewController(_contentView);
    _superFilterToolbarController = toolbar;
    toolbar->setObjectName("superFilterToolbar");
    toolbar->hide();
    toolbar->setDelegate(this);
    toolbar->setTitle(QString::fromStdString(superFilter->get_name()));
    std::vector<PostProcessParameter*> params;
    for (const auto& parameter : superFilter->params())
        params.push_back(parameter.get());
    toolbar->setParams(std::move(params));
    toolbar->validateSliders();
    toolbar->validateButtons();
    // Made on entering the tool and again after a full screen switch: both count the picture.
    toolbar->reloadHistogram();
    slideInPanel(toolbar, kAdjustTop, EditorDeferredCalls::kRedrawSuperFilterToolbar);
    return toolbar;
}

void RivorezIduvivViewController::slideInPanel(QWidget* panel, int top, const char* redraw) {
    const int width = _contentView->width();
    panel->setParent(_contentView);
    panel->setGeometry(width, top, panel->width(), panel->height());
    panel->show();
    panel->raise();
    slideTo(panel, QRect(width - panel->width(), top, panel->width(), panel->height()), true);
    appkit::DeferredCall::perform(this, redraw, kRemovalDelay, [panel = QPointer<QWidget>(panel)] {
        if (panel) panel->update();
    });
}

// Slides the panel to the right edge; it leaves the content view 0.3 s later (and is deleted
// then when released), unless its tool comes back first and cancels the removal.
void RivorezIduvivViewController::slideOutPanel(QWidget* panel, const char* removal, bool release) {
    slideTo(panel, QRect(_contentView->width(), panel->y(), panel->width(), panel->height()), true);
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
    return inContentView(_filterToolbarController, _contentView);
}

void RivorezIduvivViewController::showEffectsSidebar() {
    FilterToolbarViewController* toolbar = _filterToolbarController;
    if (!toolbar || isEffectsSidebarShowed()) return;
    const int width = _contentView->width();
    toolbar->setGeometry(width, kSidebarTop, FilterToolbarViewController::kWidth, toolbar->height());
    toolbar->show();
    toolbar->raise();
    _topBarView->raise();
    const auto small = _effectsSideBarStates.find(_browserSelectedTab);
    if (small != _effectsSideBarStates.end() && small->second) {
        // The toolbar shrinks itself and asks for its place through smallSizeClick. One the tab's
        // state collapsed before it was shown asks for nothing: it is given its place here, or it
        // would stay beyond the window's edge with its toggle.
        if (toolbar->smallSize()) {
            smallSizeClick(toolbar);
        } else {
            toolbar->smallSizeButton()->setState(1);
            toolbar->smallSizeClick(nullptr);
        }
    } else {
        slideTo(toolbar, QRect(width - toolbar->width(), kSidebarTop, toolbar->width(), toolbar->height()),
                true);
        _imageView->setRightMargin(toolbar->width());
        if (_document->image()) _imageView->zoomToFitAnimated(true);
        _imageView->commitChangesAnimated(true);
    }
    appkit::DeferredCall::perform(this, EditorDeferredCalls::kValidateSidebarKnobs, kKnobDelay,
                                  [toolbar = QPointer<FilterToolbarViewController>(toolbar)] {
                                      if (!toolbar) return;
                                      toolbar->firstSlider()->validateKnobPositionAnimated(true);
                                      toolbar->secondSlider()->validateKnobPositionAnimated(true);
                                      toolbar->update();
                                  });
}

void RivorezIduvivViewController::smallSizeClick(FilterToolbarViewController* toolbar) {
    if (toolbar != _filterToolbarController || !toolbar) return;
    const int width = _contentView->width(), w = toolbar->width();
    const bool small = toolbar->smallSize();
    const int hidden = small ? smallSidebarHidden(toolbar) : 0;
    slideTo(toolbar, QRect(width - w + hidden, toolbar->y(), w, toolbar->height()), true);
    _imageView->setRightMargin(w - hidden);
    if (_document->image()) _imageView->zoomToFitAnimated(true);
    _imageView->commitChangesAnimated(true);
}

// The parameter toolbar over the current choice.
void RivorezIduvivViewController::configureFilterToolbar() {
    FilterToolbarViewController* toolbar = _filterToolbarController;
    if (!toolbar) return;
    if (_selectedPostProcess) {
        toolbar->crosshairImageView()->setVisible(_selectedPostProcess->isCenterSupported());
        toolbar->setTitle(QString::fromStdString(_selectedPostProcess->get_display_name()));
        toolbar->setParam1(_selectedPostProcess->param_1());
        toolbar->setParam2(_selectedPostProcess->param_2());
        toolbar->setFrameEffect(_selectedPostProcess->isFrame());
        toolbar->validateSlidersAnimated(false);
        toolbar->updateSlidersParams();
    } else if (_selectedPreset) {
        toolbar->setTitle(QString::fromStdString(_selectedPreset->name()));
        toolbar->setParam1(nullptr);
        toolbar->setParam2(nullptr);
        toolbar->setFrameEffect(false);
        toolbar->validateSlidersAnimated(false);
    }
}

void RivorezIduvivViewController::hideEffectSidebarAnimated(bool animated) {
    if (!_filterToolbarController) return;
    if (animated)
        slideOutPanel(_filterToolbarController, EditorDeferredCalls::kRemoveEffectSidebar, true);
    else
        removeFromSuperviewSubview(_filterToolbarController);
    _filterToolbarController = nullptr;
}

void RivorezIduvivViewController::hideSuperfilterToolbarAnimated(bool animated) {
    if (!_superFilterToolbarController) return;
    if (animated)
        slideOutPanel(_superFilterToolbarController, EditorDeferredCalls::kRemoveSuperFilterToolbar, true);
    else
        removeFromSuperviewSubview(_superFilterToolbarController);
    _superFilterToolbarController = nullptr;
}

void RivorezIduvivViewController::hideCropToolbarAnimated(bool animated) {
    if (!cropToolbarView()) return;
    if (animated)
        slideOutPanel(cropToolbarView(), EditorDeferredCalls::kRemoveCropToolbar, false);
    else
        cropToolbarView()->hide();
}

// The crop toolbar's apply button, by its name: it is enabled while the crop has changes.
bool RivorezIduvivViewController::applyCropButtonEnabled() const {
    if (!cropToolbarView()) return false;
    if (auto* kx = cropToolbarView()->findChild<KXButton*>("applyCropButton")) return kx->isEnabled();
    if (auto* button = cropToolbarView()->findChild<QAbstractButton*>("applyCropButton"))
        return button->isEnabled();
    return false;
}

// ---- The adjustments toolbar

graphics::ImagePtr RivorezIduvivViewController::imageForHistogram() {
    return static_cast<const RivorezIduvivViewController&>(*this).imageForHistogram();
}

void RivorezIduvivViewController::smallSizeClick(SuperFilterToolbarViewController* toolbar) {
    (void)toolbar;
}

void RivorezIduvivViewController::drawButtonDidClick(SuperFilterToolbarViewController* toolbar) {
    if (toolbar != _superFilterToolbarController) return;
    _selectedPostProcess = superFilter.get();
    drawButtonDidClick();
}

void RivorezIduvivViewController::hideMaskButtonDidClick(SuperFilterToolbarViewController* toolbar) {
    if (toolbar == _superFilterToolbarController) hideMaskButtonDidClick();
}
