#include "editor/ApplySession.h"

#include "controls/Localized.h"
#include "controls/VQDialog.h"
#include "editor/AppliedSliders.h"
#include "editor/ApplySessionHost.h"
#include "editor/FilterToolbarViewController.h"
#include "editor/PainterSession.h"
#include "editor/ProgressViewController.h"
#include "editor/SuperFilterToolbarViewController.h"
#include "editor/SuperFilterToolbarViewControllerDelegate.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "editor/browser/StripAutohide.h"
#include "editor/document/EditorDocument.h"
#include "editor/tools/AdjustTool.h"
#include "editor/tools/BrowserTool.h"
#include "editor/tools/LookTool.h"
#include "editor/tools/ToolHost.h"
#include "editor/tools/ToolServices.h"
#include "engine/CustomPreset.h"
#include "engine/CustomPresetsManager.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "engine/PostProcessesManager.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/Alert.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UndoManager.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QPointer>

ApplySession::ApplySession(EditorDocument& document, ToolServices& services, const ToolHost& tools,
                           PostProcessesManagerDelegate& renders, ApplySessionHost& host)
    : _document(document), _services(services), _tools(tools), _renders(renders), _host(host),
      _undo(document.undoManager()) {}

ApplySession::~ApplySession() {
    // The panel lives in a dialog the window's object tree deletes after this.
    if (_progressViewController) _progressViewController->setDelegate(nullptr);
    // The applied sliders' way back names this object.
    if (_undo) _undo->removeAllActionsWithTarget(this);
}

// ---- The button

void ApplySession::applyButtonDidClick() {
    if (_applying) return;
    SelectPostProcessViewController& browser = _services.browser();
    if (const double delay = StripAutohide::prepareApply(browser, _host.browserTool().stripDownAfterApply()))
        // A choice dropped meanwhile (Escape, another tool) has nothing left to apply.
        foundation::MainQueue::after(delay, [guard = QPointer<QObject>(&_lifetime), this] {
            if (guard && !_applying && !_host.lookTool().choice().empty())
                generateImageForSelectedPostProcessOrPreset();
        });
    else
        generateImageForSelectedPostProcessOrPreset();
    browser.cleanSelectedItems();
    _services.setBrowserPreviewsShown(true);
}

// ---- The render request

void ApplySession::generateImageForSelectedPostProcessOrPreset() {
    const LookChoice& choice = _host.lookTool().choice();
    if (choice.empty() || !_document.image()) {
        appkit::Alert::alertWithMessageText(localized("kStringNoFilterSelected").toStdString(),
                                            localized("OK").toStdString(), "", "", "")
            .beginSheetModalForWindow(_host.window(), [](int) {});
        return;
    }
    auto& manager = PostProcessesManager::sharedPostProcessesManager();
    _applying = true;
    if (FilterToolbarViewController* panel = _host.lookTool().toolbar())
        panel->setEnabledStateForButtons(false);
    startProgressPanel();
    // The render is requested first, the title set right after.
    if (PostProcess* effect = choice.effect()) {
        manager.generateImageForPostProcess(effect, false, &_renders);
        if (_progressViewController)
            _progressViewController->setTitle(
                _tools.current() == ToolHost::kAdjust
                    ? localized("Applying changes")
                    : localized("Applying %@ filter")
                          .replace("%@", QString::fromStdString(effect->get_name())));
    } else {
        std::shared_ptr<CustomPreset> preset = choice.preset();
        manager.generateImageForPreset(preset, false, &_renders);
        if (_progressViewController)
            _progressViewController->setTitle(
                localized("Applying %@ preset").replace("%@", QString::fromStdString(preset->name())));
    }
}

void ApplySession::startProgressPanel() {
    delete _progressViewController;
    _progressViewController = new ProgressViewController;
    _progressViewController->setDelegate(this);
    if (_dialog) {
        _dialog->setDelegate(nullptr);
        _dialog->hideDialogWithoutAnimation();
        _dialog->deleteLater();
    }
    // One dialog over the content at a time: the panel takes the place of an open's wait.
    _host.hideResizeWaitDialog();
    _dialog = new VQDialog(VQDialog::kContentStyle, _host.window());
    _dialog->setObjectName("progressDialog");
    _dialog->setDialogSize(_progressViewController->size());
    _dialog->addSubview(_progressViewController);
    _dialog->showInView(&_services.panelArea());
}

void ApplySession::didChangedProgress(int64_t progress) {
    if (_progressViewController) _progressViewController->updateProgress(long(progress));
}

// ---- The finish

bool ApplySession::endRender() {
    if (!_applying) return false;
    _applying = false;
    if (FilterToolbarViewController* panel = _host.lookTool().toolbar())
        panel->setEnabledStateForButtons(true);
    // The panel goes whatever the outcome: a failed run must not leave the window blocked.
    if (_progressViewController) _progressViewController->processFinish();
    return true;
}

void ApplySession::finishPostProcess(PostProcessesManager& manager, PostProcess* effect,
                                     graphics::ImagePtr result, graphics::ImagePtr beforeFrame) {
    if (!endRender()) return;
    if (PainterSession& painter = _host.painterSession(); painter.isEntering()) {
        // The effect at full size without the mask: the canvas paints it in over the photo.
        manager.setGenerateWithoutMask(false);
        painter.takeRenderedLook(beforeFrame ? beforeFrame : result);
        return;
    }
    // A run that could not make a picture leaves the photo as it was, with nothing to undo.
    if (!result) {
        endApplyWait(ApplyWait::Result::Failed);
        return;
    }
    applyResult(effect, std::move(result), std::move(beforeFrame));
    endApplyWait(ApplyWait::Result::Applied);
}

void ApplySession::finishPreset(const std::shared_ptr<CustomPreset>& preset, graphics::ImagePtr result,
                                graphics::ImagePtr beforeFrame) {
    if (!endRender()) return;
    if (PainterSession& painter = _host.painterSession(); painter.isEntering()) {
        // The preset's look for the canvas to paint in, as an effect's: entering applies nothing.
        PostProcessesManager::sharedPostProcessesManager().setGenerateWithoutMask(false);
        painter.takeRenderedLook(beforeFrame ? beforeFrame : result);
        return;
    }
    if (!result) {
        endApplyWait(ApplyWait::Result::Failed);
        return;
    }
    applyPresetResult(preset, std::move(result), std::move(beforeFrame));
    endApplyWait(ApplyWait::Result::Applied);
}

// ---- The undo step

void ApplySession::applyResult(PostProcess* effect, graphics::ImagePtr result,
                               graphics::ImagePtr beforeFrame) {
    AdjustTool& adjust = _host.adjustTool();
    const bool frame = effect && effect->isFrame();
    const bool adjustments = effect && effect == adjust.effect();
    std::vector<double> adjusted = adjustments ? AppliedSliders::values(*effect) : std::vector<double>();
    if (_tools.current() == ToolHost::kAdjust) {
        if (adjust.toolbar()) adjust.toolbar()->restoreDefaults();
        adjust.restoreDefaults();
        // The levels handles go back with the values they drive.
        if (adjust.toolbar()) adjust.toolbar()->validateSliders();
        _host.lookTool().choice().setEffect(nullptr);
        if (_services.photoView().isCompareMode()) _services.setCompareAllowed(false);
    } else if (!frame) {
        _services.browser().deselectCurrentEffect();
        _services.switchTool(ToolHost::kBrowser);
    }
    foundation::UndoManager* undo = _document.undoManager();
    if (undo) {
        undo->beginUndoGrouping();
        if (effect) undo->setActionName(effect->get_name());
        if (adjustments) AppliedSliders::registerUndo(*undo, this, effect, std::move(adjusted));
    }
    if (effect && !adjustments && !frame)
        CustomPresetsManager::sharedCustomPresetsManager().pushEffect(effect);
    if (!frame) {
        _document.setSavedImageWithoutFrame(beforeFrame ? beforeFrame : result);
    } else {
        if (!_document.keepsImageWithoutFrame()) _document.setSavedImageWithoutFrame(_document.image());
        _document.setCurrentFrameEffect(effect);
        _document.setFrameParametr(effect->param_1() ? effect->param_1()->value() : 0);
    }
    if (undo && !adjustments && !frame) AppliedSliders::registerUndo(*undo, this, effect);
    _host._setImage(std::move(result), true);
    if (undo) undo->endUndoGrouping();
    afterApplying();
}

void ApplySession::applyPresetResult(const std::shared_ptr<CustomPreset>& preset, graphics::ImagePtr result,
                                     graphics::ImagePtr beforeFrame) {
    _services.switchTool(ToolHost::kBrowser);
    foundation::UndoManager* undo = _document.undoManager();
    if (undo) {
        undo->beginUndoGrouping();
        undo->setActionName("preset " + preset->name());
    }
    CustomPresetsManager::sharedCustomPresetsManager().pushPreset(preset);
    _document.setSavedImageWithoutFrame(beforeFrame ? beforeFrame : result);
    _host._setImage(std::move(result), true);
    if (undo) undo->endUndoGrouping();
    afterApplying();
}

// ---- After the apply

// What waits for the apply runs next, unless the window is minimised: then it waits for the
// window's return. A window Qt reports as not visible (embedded in a host, or not shown yet) still
// runs it, or it would never run.
void ApplySession::afterApplying() {
    _document.setEdited(true);
    if (!_continuation || _host.window()->isMinimized()) return;
    std::function<void()> next = takeContinuation();
    foundation::MainQueue::after(0, [guard = QPointer<QObject>(&_lifetime), next = std::move(next)] {
        if (guard) next();
    });
}

// ---- Cancel

void ApplySession::modalViewControllerDidFinish(QObject* controller, bool isCanceled) {
    if (!_progressViewController || controller != _progressViewController) return;
    if (isCanceled) {
        _applying = false;
        if (FilterToolbarViewController* panel = _host.lookTool().toolbar())
            panel->setEnabledStateForButtons(true);
        _continuation = nullptr;
        PainterSession& painter = _host.painterSession();
        const bool enteringPainter = painter.isEntering();
        painter.dropEntering();
        foundation::NotificationCenter::defaultCenter().postNotificationName("processingAreCanceled");
        PostProcessesManager::sharedPostProcessesManager().cancelGeneratingImage();
        endApplyWait(ApplyWait::Result::Cancelled);
        // The painter never got its canvas: back to the look's own tool, as its Cancel does.
        if (enteringPainter && _tools.current() == ToolHost::kPainter && !painter.canvas())
            painter.cancelButtonDidClick(painter.toolbar());
        const LookChoice& choice = _host.lookTool().choice();
        if (choice.effect() && choice.effect() == _host.adjustTool().effect()) _host.showAdjustmentsSpinner();
        if (!choice.empty()) _host.reloadPreview();
    }
    endProgressPanel();
    foundation::NotificationCenter::defaultCenter().postNotificationName("processingCancelingAreFinished");
}

void ApplySession::cancel() {
    if (_applying && _progressViewController) modalViewControllerDidFinish(_progressViewController, true);
}

void ApplySession::abandon() {
    if (!_applying) return;
    _applying = false;
    _continuation = nullptr;
    endProgressPanel();
    endApplyWait(ApplyWait::Result::Cancelled);
}

void ApplySession::endProgressPanel() {
    if (_dialog) {
        _dialog->setDelegate(nullptr);
        _dialog->hideDialog();
        _dialog->deleteLater();
        _dialog = nullptr;
    }
    // The panel may be the sender still on the stack: it goes once the event is done.
    if (_progressViewController) {
        _progressViewController->setDelegate(nullptr);
        _progressViewController->hide();
        _progressViewController->deleteLater();
        _progressViewController = nullptr;
    }
}

// ---- Apply-and-wait

ApplyWait::Result ApplySession::applyCurrentToolAndWait() {
    auto wait = std::make_shared<ApplyWait>();
    if (foundation::MainQueue::isMainThread()) {
        _semaphore.push_back(wait);
        applyCurrentTool();
        // The apply's end comes through the main loop: turn it here instead of blocking it.
        while (!wait->isSignalled()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            foundation::RunLoop::runUntil([&] { return wait->isSignalled(); }, 0.005);
        }
        return *wait->result();
    }
    // The request reaches the main thread by value: the waiters are touched there only.
    foundation::MainQueue::async([guard = QPointer<QObject>(&_lifetime), this, wait] {
        if (!guard) {
            wait->signal(ApplyWait::Result::Cancelled);
            return;
        }
        _semaphore.push_back(wait);
        applyCurrentTool();
    });
    return wait->wait();
}

void ApplySession::applyCurrentToolThen(std::function<void(ApplyWait::Result)> then) {
    _semaphore.push_back(std::make_shared<ApplyWait>(std::move(then)));
    applyCurrentTool();
}

// Starts the open tool's apply; a caller whose request finds nothing running is answered at once.
void ApplySession::applyCurrentTool() {
    bool cropped = false;
    PainterSession& painter = _host.painterSession();
    if (_host.lookTool().toolbar()) {
        applyButtonDidClick();
    } else if (SuperFilterToolbarViewController* adjustments = _host.adjustTool().toolbar()) {
        // As the panel's own Apply: its delegate decides.
        if (SuperFilterToolbarViewControllerDelegate* delegate = adjustments->delegate())
            delegate->applyButtonDidClick(adjustments);
    } else if (painter.toolbar()) {
        // Leaving the painter returns to the effect's tool; its apply is the one waited for. The
        // leave abandons the painter's own render, which must not answer the callers waiting for
        // the apply that follows it.
        std::vector<std::shared_ptr<ApplyWait>> waiting;
        waiting.swap(_semaphore);
        painter.applyButtonDidClick(painter.toolbar());
        waiting.insert(waiting.end(), _semaphore.begin(), _semaphore.end());
        _semaphore.swap(waiting);
        if (!_applying) generateImageForSelectedPostProcessOrPreset();
    } else {
        cropped = _host.applyCropIfShown();
    }
    if (!_applying) endApplyWait(cropped ? ApplyWait::Result::Applied : ApplyWait::Result::NothingToApply);
}

void ApplySession::endApplyWait(ApplyWait::Result result) {
    std::vector<std::shared_ptr<ApplyWait>> waiting;
    waiting.swap(_semaphore);
    for (const auto& wait : waiting)
        wait->signal(result);
}

// ---- Applying before a save or an export

bool ApplySession::applyPendingLookThen(std::function<void()> again) {
    if (!_host.needApplyCurrentPostProcessOrPreset()) return false;
    // The painter's mask is applied through its own toolbar first.
    if (_tools.current() == ToolHost::kPainter) {
        PainterSession& painter = _host.painterSession();
        painter.applyButtonDidClick(painter.toolbar());
    }
    // Nothing left to render (a mask without a look): the save goes on now rather than stopping at
    // the "no filter" alert.
    if (_host.lookTool().choice().empty() || !_document.image()) return false;
    generateThen(std::move(again));
    return true;
}

void ApplySession::generateThen(std::function<void()> next) {
    _continuation = std::move(next);
    generateImageForSelectedPostProcessOrPreset();
}

std::function<void()> ApplySession::takeContinuation() {
    std::function<void()> next = std::move(_continuation);
    _continuation = nullptr;
    return next;
}
