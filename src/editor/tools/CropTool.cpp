#include "editor/tools/CropTool.h"

#include "controls/KXButton.h"
#include "editor/EditorDeferredCalls.h"
#include "editor/GeometryPanel.h"
#include "editor/document/EditorDocument.h"
#include "editor/tools/ToolHost.h"
#include "editor/tools/ToolServices.h"
#include "imageview/KXImageView.h"

#include <QWidget>

CropTool::CropTool(const EditorDocument& document, ToolServices& services, GeometryPanel& geometry)
    : _document(document), _services(services), _geometry(geometry) {}

void CropTool::enter(int32_t) {
    using Button = ToolServices::ToolButton;
    KXImageView& view = _services.photoView();
    _services.cancelPanelRemoval(EditorDeferredCalls::kRemoveCropToolbar);
    _services.setToolButton(Button::Crop, true);
    _services.setToolButton(Button::Effects, false);
    _services.setToolButton(Button::Adjust, false);
    if (QWidget* panel = _geometry.cropToolbarView()) {
        _services.slideInPanel(panel, kPanelTop, EditorDeferredCalls::kRedrawCropToolbar);
        view.setRightMargin(panel->width());
    }
    // The frame is drawn again around the cropped picture: the crop works on the photo without it.
    view.setImage(_document.savedImageWithoutFrame(), false);
    view.setCropToolOn(true);
    if (_document.image()) view.zoomToFitAnimated(true);
    view.commitChangesAnimated(true);
    _services.setBrowserStripHidden(true);
}

void CropTool::leave(int32_t) {
    KXImageView& view = _services.photoView();
    view.setRightMargin(0);
    view.setImage(_document.image(), false);
    view.commitChangesAnimated(true);
    _services.setToolButton(ToolServices::ToolButton::Crop, false);
    if (QWidget* panel = _geometry.cropToolbarView(); _services.panelShown(panel))
        _services.slideOutPanel(panel, EditorDeferredCalls::kRemoveCropToolbar, false);
    view.setCropToolOn(false);
}

bool CropTool::apply() {
    KXButton* button = _geometry.applyCropButton();
    if (!button || button->isHidden() || !button->isEnabled()) return false;
    button->click();
    return true;
}

// The panel has no Cancel: Escape drops what is pending, as "No" to the crop question does.
bool CropTool::cancel() {
    _geometry.declinePendingChanges();
    _services.switchTool(ToolHost::kBrowser);
    return true;
}

QWidget* CropTool::panel() const {
    return _geometry.cropToolbarView();
}
