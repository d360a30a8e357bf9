/*
 * Drives the crop panel that GeometryPanel owns. Entering cancels any pending removal of the
 * panel, slides it in and shows the unframed photo with crop mode on; leaving puts the working
 * picture back and slides the panel out. Pending changes are read from whether the panel's apply
 * button, found by name, is enabled.
 */
#include "editor/tools/CropTool.h"

#include "controls/KXButton.h"
#include "controls/Localized.h"
#include "editor/EditorDeferredCalls.h"
#include "editor/GeometryPanel.h"
#include "editor/document/EditorDocument.h"
#include "editor/tools/ToolHost.h"
#include "editor/tools/ToolServices.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/Alert.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"

#include <QAbstractButton>
#include <QWidget>

namespace {

// The panel's apply button, by its name: it is enabled while the crop has changes.
bool hasPendingChanges(const QWidget* panel) {
    if (!panel) return false;
    // The button is looked up first as a KXButton, then as any QAbstractButton; with no panel or
    // no such button, nothing is pending.
    if (auto* kx = panel->findChild<KXButton*>("applyCropButton")) return kx->isEnabled();
    if (auto* button = panel->findChild<QAbstractButton*>("applyCropButton")) return button->isEnabled();
    return false;
}

} // namespace

CropTool::CropTool(const EditorDocument& document, ToolServices& services, GeometryPanel& geometry)
    : _document(document), _services(services), _geometry(geometry) {}

void CropTool::enter(int32_t) {
    using Button = ToolServices::ToolButton;
    KXImageView& view = _services.photoView();
    // Otherwise a slide-out still waiting from a quick leave could remove the panel that is about
    // to slide back in.
    _services.cancelPanelRemoval(EditorDeferredCalls::kRemoveCropToolbar);
    _services.setToolButton(Button::Crop, true);
    _services.setToolButton(Button::Effects, false);
    _services.setToolButton(Button::Adjust, false);
    // With no crop panel, the margin stays as it was and nothing slides in.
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
    // Only a panel that is still shown is slid out.
    if (QWidget* panel = _geometry.cropToolbarView(); _services.panelShown(panel))
        _services.slideOutPanel(panel, EditorDeferredCalls::kRemoveCropToolbar, false);
    view.setCropToolOn(false);
}

bool CropTool::apply() {
    return pressPanelButton(_geometry.applyCropButton());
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

void CropTool::settleBeforeLeaving() {
    // The guard stops a second question while the answer's own apply or cancel switches tools
    // again.
    if (_asking || !hasPendingChanges(_geometry.cropToolbarView())) return;
    const foundation::UndoManager* undo = _document.undoManager();
    // The replay test repeats EditorDocument::isReplaying on the const undo manager.
    const bool replaying = undo && (undo->isUndoing() || undo->isRedoing());
    const int answer =
        replaying ? appkit::Alert::AlternateReturn
                  : appkit::Alert::alertWithMessageText(localizedString("Apply Transform Changes?"),
                                                        localizedString("Yes"), localizedString("No"), "", "")
                        .runModal();
    _asking = true;
    // Yes applies through the panel's own click; any other answer posts the notification that
    // drops the rotation tab's changes.
    if (answer == appkit::Alert::DefaultReturn)
        _geometry.applyCropClick();
    else
        foundation::NotificationCenter::defaultCenter().postNotificationName("CancelChangesForRotationTab");
    _asking = false;
}
