#include "editor/tools/RotateTool.h"

#include "editor/EditorDeferredCalls.h"
#include "editor/GeometryPanel.h"
#include "editor/document/EditorDocument.h"
#include "editor/tools/ToolHost.h"
#include "editor/tools/ToolServices.h"
#include "imageview/KXImageView.h"

#include <QWidget>

RotateTool::RotateTool(const EditorDocument& document, ToolServices& services, GeometryPanel& geometry)
    : _document(document), _services(services), _geometry(geometry) {}

void RotateTool::enter(int32_t) {
    KXImageView& view = _services.photoView();
    _services.cancelPanelRemoval(EditorDeferredCalls::kRemoveRotationView);
    _services.showToolButtonPushed(ToolServices::ToolButton::Rotate, true);
    // The field shows the turn the picture has now: an undo may have taken back the one it showed
    // when the tool was left.
    _geometry.validateRotationAngleLabel();
    if (QWidget* panel = _geometry.rotationView()) {
        _services.slideInPanel(panel, kPanelTop, EditorDeferredCalls::kRedrawRotationView);
        view.setRightMargin(panel->width());
    }
    if (_document.image()) view.zoomToFitAnimated(true);
    view.commitChangesAnimated(true);
    _services.setBrowserStripHidden(true);
}

void RotateTool::leave(int32_t next) {
    KXImageView& view = _services.photoView();
    // Turns and flips shown in this tool are the photo's from here on, not only the screen's; the
    // crop tool takes them over pending and bakes them with its frame.
    if (next != ToolHost::kCrop) _geometry.applyPendingTurnsAndFlips();
    _services.setBrowserStripHidden(false);
    view.setRightMargin(0);
    view.commitChangesAnimated(true);
    _services.showToolButtonPushed(ToolServices::ToolButton::Rotate, false);
    if (QWidget* panel = _geometry.rotationView(); _services.panelShown(panel))
        _services.slideOutPanel(panel, EditorDeferredCalls::kRemoveRotationView, false);
}

// The panel has no Apply: Return keeps the turns, as leaving does.
bool RotateTool::apply() {
    _services.switchTool(ToolHost::kBrowser);
    return true;
}

bool RotateTool::cancel() {
    _geometry.declinePendingChanges();
    _services.switchTool(ToolHost::kBrowser);
    return true;
}

QWidget* RotateTool::panel() const {
    return _geometry.rotationView();
}
