#include "editor/ApplySession.h"

#include "controls/Localized.h"
#include "controls/VQDialog.h"
#include "editor/AppliedSliders.h"
#include "editor/FilterToolbarViewController.h"
#include "editor/PainterSession.h"
#include "editor/ProgressViewController.h"
#include "editor/RivorezIduvivViewController.h"
#include "editor/SelectPostProcessViewController.h"
#include "editor/StripAutohide.h"
#include "editor/SuperFilterToolbarViewController.h"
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

using Editor = RivorezIduvivViewController;

ApplySession::ApplySession(RivorezIduvivViewController& editor) : _editor(editor) {}

ApplySession::~ApplySession() {
    // The panel lives in a dialog the editor's object tree deletes after this.
    if (_progressViewController) _progressViewController->setDelegate(nullptr);
}

// ---- The button

void ApplySession::applyButtonDidClick() {
    if (_applying) return;
    Editor& e = _editor;
    if (const double delay =
            StripAutohide::prepareApply(*e.selectPostProcessViewController(), e.stripDownAfterApply()))
        // A choice dropped meanwhile (Escape, another tool) has nothing left to apply.
        foundation::MainQueue::after(delay, [guard = QPointer<QObject>(&e), this] {
            if (guard && !_applying && (_editor.selectedPostProcess() || _editor.selectedPreset()))
                generateImageForSelectedPostProcessOrPreset();
        });
    else
        generateImageForSelectedPostProcessOrPreset();
    e.selectPostProcessViewController()->cleanSelectedItems();
    e.showEffectsToolbar();
}

// ---- The render request

void ApplySession::generateImageForSelectedPostProcessOrPreset() {
    if ((!_editor.selectedPostProcess() && !_editor.selectedPreset()) || !_editor.image()) {
        appkit::Alert::alertWithMessageText(localized("kStringNoFilterSelected").toStdString(),
                                            localized("OK").toStdString(), "", "", "")
            .beginSheetModalForWindow(_editor.window(), [](int) {});
        return;
    }
    auto& manager = PostProcessesManager::sharedPostProcessesManager();
    _applying = true;
    if (_editor.filterToolbarController())
        _editor.filterToolbarController()->setEnabledStateForButtons(false);
    startProgressPanel();
    // The render is requested first, the title set right after.
    if (PostProcess* effect = _editor.selectedPostProcess()) {
        manager.generateImageForPostProcess(effect, false, &_editor);
        if (_progressViewController)
            _progressViewController->setTitle(
                _editor.tool() == Editor::kAdjust
                    ? localized("Applying changes")
                    : localized("Applying %@ filter")
                          .replace("%@", QString::fromStdString(effect->get_name())));
    } else {
        std::shared_ptr<CustomPreset> preset = _editor.selectedPreset();
        manager.generateImageForPreset(preset, false, &_editor);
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
    _editor.hideResizeWaitDialog();
    _dialog = new VQDialog(VQDialog::kContentStyle, &_editor);
    _dialog->setObjectName("progressDialog");
    _dialog->setDialogSize(_progressViewController->size());
    _dialog->addSubview(_progressViewController);
    _dialog->showInView(_editor.contentView());
}

void ApplySession::didChangedProgress(int64_t progress) {
    if (_progressViewController) _progressViewController->updateProgress(long(progress));
}

// ---- The finish

bool ApplySession::endRender() {
    if (!_applying) return false;
    _applying = false;
    if (_editor.filterToolbarController()) _editor.filterToolbarController()->setEnabledStateForButtons(true);
    // The panel goes whatever the outcome: a failed run must not leave the window blocked.
    if (_progressViewController) _progressViewController->processFinish();
    return true;
}

void ApplySession::finishPostProcess(PostProcessesManager& manager, PostProcess* effect,
                                     graphics::ImagePtr result, graphics::ImagePtr beforeFrame) {
    if (!endRender()) return;
    if (_editor.painterSession().isEntering()) {
        // The effect at full size without the mask: the canvas paints it in over the photo.
        manager.setGenerateWithoutMask(false);
        _editor.painterSession().takeRenderedLook(beforeFrame ? beforeFrame : result);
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
    if (_editor.painterSession().isEntering()) {
        // The preset's look for the canvas to paint in, as an effect's: entering applies nothing.
        PostProcessesManager::sharedPostProcessesManager().setGenerateWithoutMask(false);
        _editor.painterSession().takeRenderedLook(beforeFrame ? beforeFrame : result);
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
    Editor& e = _editor;
    const bool frame = effect && effect->isFrame();
    const bool adjustments = effect && effect == e.superFilterEffect();
    std::vector<double> adjusted = adjustments ? AppliedSliders::values(*effect) : std::vector<double>();
    if (e.tool() == Editor::kAdjust) {
        if (e.superFilterToolbarController()) e.superFilterToolbarController()->restoreDefaults();
        e.restoreSuperFilterDefaults();
        // The levels handles go back with the values they drive.
        if (e.superFilterToolbarController()) e.superFilterToolbarController()->validateSliders();
        e.setSelectedPostProcess(nullptr);
        if (e.imageView()->isCompareMode()) e.changeEnabledStateForCompareButton(false);
    } else if (!frame) {
        e.selectPostProcessViewController()->deselectCurrentEffect();
        e.setTool(Editor::kBrowser);
    }
    foundation::UndoManager* undo = e.undoManager();
    if (undo) {
        undo->beginUndoGrouping();
        if (effect) undo->setActionName(effect->get_name());
        if (adjustments) AppliedSliders::registerUndo(*undo, &e, effect, std::move(adjusted));
    }
    if (effect && !adjustments && !frame)
        CustomPresetsManager::sharedCustomPresetsManager().pushEffect(effect);
    if (!frame) {
        e.setSavedImageWithoutFrame(beforeFrame ? beforeFrame : result);
    } else {
        if (!e.document().keepsImageWithoutFrame()) e.setSavedImageWithoutFrame(e.image());
        e.setCurrentFrameEffect(effect);
        e.setFrameParametr(effect->param_1() ? effect->param_1()->value() : 0);
    }
    if (undo && !adjustments && !frame) AppliedSliders::registerUndo(*undo, &e, effect);
    e._setImage(std::move(result), true);
    if (undo) undo->endUndoGrouping();
    afterApplying();
}

void ApplySession::applyPresetResult(const std::shared_ptr<CustomPreset>& preset, graphics::ImagePtr result,
                                     graphics::ImagePtr beforeFrame) {
    Editor& e = _editor;
    e.setTool(Editor::kBrowser);
    foundation::UndoManager* undo = e.undoManager();
    if (undo) {
        undo->beginUndoGrouping();
        undo->setActionName("preset " + preset->name());
    }
    CustomPresetsManager::sharedCustomPresetsManager().pushPreset(preset);
    e.setSavedImageWithoutFrame(beforeFrame ? beforeFrame : result);
    e._setImage(std::move(result), true);
    if (undo) undo->endUndoGrouping();
    afterApplying();
}

// ---- After the apply

// What waits for the apply runs next, unless the window is minimised: then it waits for the
// window's return. A window Qt reports as not visible (embedded in a host, or not shown yet) still
// runs it, or it would never run.
void ApplySession::afterApplying() {
    _editor.setDocumentEdited(true);
    if (!_continuation || _editor.window()->isMinimized()) return;
    std::function<void()> next = takeContinuation();
    foundation::MainQueue::after(0, [guard = QPointer<QObject>(&_editor), next = std::move(next)] {
        if (guard) next();
    });
}

// ---- Cancel

void ApplySession::modalViewControllerDidFinish(QObject* controller, bool isCanceled) {
    if (!_progressViewController || controller != _progressViewController) return;
    Editor& e = _editor;
    if (isCanceled) {
        _applying = false;
        if (e.filterToolbarController()) e.filterToolbarController()->setEnabledStateForButtons(true);
        _continuation = nullptr;
        const bool enteringPainter = e.painterSession().isEntering();
        e.painterSession().dropEntering();
        foundation::NotificationCenter::defaultCenter().postNotificationName("processingAreCanceled");
        PostProcessesManager::sharedPostProcessesManager().cancelGeneratingImage();
        endApplyWait(ApplyWait::Result::Cancelled);
        // The painter never got its canvas: back to the look's own tool, as its Cancel does.
        if (enteringPainter && e.tool() == Editor::kPainter && !e.painterView())
            e.cancelButtonDidClick(e.drawingToolbar());
        if (e.selectedPostProcess() && e.selectedPostProcess() == e.superFilterEffect())
            e.showAdjustmentsSpinner();
        if (e.selectedPostProcess() || e.selectedPreset()) e.reloadPreview();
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
    foundation::MainQueue::async([guard = QPointer<QObject>(&_editor), this, wait] {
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
    Editor& e = _editor;
    bool cropped = false;
    if (e.filterToolbarController()) {
        e.applyButtonDidClick(e.filterToolbarController());
    } else if (e.superFilterToolbarController()) {
        e.applyButtonDidClick(e.superFilterToolbarController());
    } else if (e.drawingToolbar()) {
        // Leaving the painter returns to the effect's tool; its apply is the one waited for. The
        // leave abandons the painter's own render, which must not answer the callers waiting for
        // the apply that follows it.
        std::vector<std::shared_ptr<ApplyWait>> waiting;
        waiting.swap(_semaphore);
        e.applyButtonDidClick(e.drawingToolbar());
        waiting.insert(waiting.end(), _semaphore.begin(), _semaphore.end());
        _semaphore.swap(waiting);
        if (!_applying) generateImageForSelectedPostProcessOrPreset();
    } else {
        cropped = e.applyCropIfShown();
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
    Editor& e = _editor;
    if (!e.needApplyCurrentPostProcessOrPreset()) return false;
    // The painter's mask is applied through its own toolbar first.
    if (e.tool() == Editor::kPainter) e.applyButtonDidClick(e.drawingToolbar());
    // Nothing left to render (a mask without a look): the save goes on now rather than stopping at
    // the "no filter" alert.
    if ((!e.selectedPostProcess() && !e.selectedPreset()) || !e.image()) return false;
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
