#include "editor/tools/PainterTool.h"

#include "controls/ViewAlpha.h"
#include "editor/ApplySession.h"
#include "editor/EditorCommands.h"
#include "editor/EditorDeferredCalls.h"
#include "editor/PainterSession.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "editor/document/EditorDocument.h"
#include "editor/tools/LookChoice.h"
#include "editor/tools/ToolHost.h"
#include "editor/tools/ToolServices.h"
#include "engine/PostProcessesManager.h"
#include "imageview/DrawingToolbarController.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/DeferredCall.h"

PainterTool::PainterTool(const EditorDocument& document, ToolServices& services, LookChoice& choice,
                         ApplySession& apply, std::unique_ptr<PainterSession> session)
    : _document(document), _services(services), _choice(choice), _apply(apply), _session(std::move(session)) {
}

PainterTool::~PainterTool() {
    appkit::DeferredCall::cancelPreviousPerformRequests(static_cast<const void*>(this));
}

void PainterTool::enter(int32_t) {
    KXImageView& view = _services.photoView();
    _services.validateToolButtons();
    _services.setToolButton(ToolServices::ToolButton::Effects, false);
    _services.setBrowserPreviewsShown(false);
    _services.setBrowserStripHidden(true);
    _session->makeToolbar();
    view.setRightMargin(DrawingToolbarController::kWidth);
    if (_document.image()) view.zoomToFitAnimated(true);
    view.commitChangesAnimated(true);
    // A painter left and entered again in one pass clears up the old one now, not after the new
    // one has begun.
    const void* self = this;
    if (appkit::DeferredCall::pendingCount(self, EditorDeferredCalls::kBeginLeavePainter) > 0) {
        appkit::DeferredCall::cancelPreviousPerformRequests(self, EditorDeferredCalls::kBeginLeavePainter);
        _session->beginLeave();
    }
    _session->beginEnter();
}

void PainterTool::leave(int32_t next) {
    auto& manager = PostProcessesManager::sharedPostProcessesManager();
    KXImageView& view = _services.photoView();
    SelectPostProcessViewController& browser = _services.browser();
    // Stops the runs, drops the full-size working image and restarts the thumbnails. A canvas
    // render still running is dropped with them, so nothing waits for it any more.
    manager.cleanWorkingImage();
    manager.setGenerateWithoutMask(false);
    _session->dropEntering();
    _apply.abandon();
    _services.setToolButton(ToolServices::ToolButton::Effects, false);
    view.setRightMargin(0);
    _services.setBrowserStripHidden(false);
    ViewAlpha::setAlpha(&view, 1);
    view.setDisabled(false);
    if (DrawingToolbarController* brushes = _session->releaseToolbar())
        _services.slideOutPanel(brushes, EditorDeferredCalls::kRemoveDrawingToolbar, true);
    browser.hidePostProcessesButtonClick();
    browser.hidePostProcessesButtonClick();
    appkit::DeferredCall::perform(static_cast<const void*>(this), EditorDeferredCalls::kBeginLeavePainter, 0,
                                  [this] { _session->beginLeave(); });
    // The tool buttons take clicks again: the host already answers the next tool.
    _services.validateToolButtons();
    // Anywhere but back to the look's own panel, the look goes as it does from that panel.
    if (next != ToolHost::kParameters && next != ToolHost::kAdjust) {
        browser.deselectAll();
        _choice.setPreset(nullptr);
        _choice.setEffect(nullptr);
    }
}

std::optional<bool> PainterTool::rule(std::string_view command) const {
    if (command == EditorCommands::kShowLayerMaskClick || command == EditorCommands::kInvertLayerMaskClick ||
        command == EditorCommands::kClearLayerMaskClick)
        return true;
    return std::nullopt;
}
