/*
 * Runs the crop tool's proportions list. `build` fills the row titles, `toggle` opens or closes a
 * popover placed below the owner's proportions button, and the popover's data-source and delegate
 * calls are answered here. The chosen row is stored in user defaults and shown as the button's
 * title. A choice counts only when it comes from the popover this object opened and maps to a
 * proportions constraint.
 */
#include "editor/ProportionsPopover.h"

#include "controls/KXButton.h"
#include "controls/KXVQPopoverView.h"
#include "controls/Localized.h"
#include "editor/GeometryPanel.h"
#include "platform/foundation/UserDefaults.h"

namespace {

constexpr const char* kProportionsKey = "k_Crop_Proportions_Popover_Selected_Cell_Key";

} // namespace

ProportionsPopover::ProportionsPopover(ProportionsPopoverOwner& owner) : _owner(owner) {}

ProportionsPopover::~ProportionsPopover() {
    // If the popover has already been destroyed, the QPointer is null and nothing is deleted.
    if (_popover) delete _popover.data();
}

std::optional<int64_t> ProportionsPopover::storedIndex() {
    auto& defaults = foundation::UserDefaults::standardUserDefaults();
    // A missing key means no choice yet, which is kept apart from a stored 0.
    if (!defaults.objectForKey(kProportionsKey)) return std::nullopt;
    return defaults.integerForKey(kProportionsKey);
}

void ProportionsPopover::storeIndex(int64_t index) {
    auto& defaults = foundation::UserDefaults::standardUserDefaults();
    defaults.setInteger(index, kProportionsKey);
    defaults.synchronize();
}

void ProportionsPopover::build() {
    // Row 0 is Free and row 1 Image size; rows 2 to 8 are fixed ratios.
    _titles = {localized("Free"), localized("Image size"), "1x1", "2x3", "3x2", "3x4", "4x3", "9x16", "16x9"};
}

void ProportionsPopover::showTitleIndex(int64_t index) {
    if (index < 0 || index >= _titles.size()) return;
    _owner.proportionsButton()->setTitle("    " + _titles.at(int(index)));
}

void ProportionsPopover::toggle() {
    _active = !_active;
    if (!_active) {
        // The pointer is cleared, so the next toggle builds a new popover.
        if (_popover) _popover->deleteLater();
        _popover = nullptr;
        return;
    }
    // The list hangs below the button; the popover takes y-up points in the content view.
    QWidget* content = _owner.contentView();
    const QRect toolbar = _owner.cropToolbarView()->geometry();
    const QRect button = _owner.proportionsButton()->geometry();
    const double contentHeight = content->height();
    // Flips y by taking the toolbar's bottom from the content's bottom and the button's bottom
    // from the toolbar's bottom. For example, content 600 high, a toolbar at y 0 with height 60
    // and a button at y 10 with height 40 give 540 + 10 − 40 − 160 = 350.
    const double toolbarY = contentHeight - (toolbar.y() + toolbar.height());
    const double buttonY = toolbar.height() - (button.y() + button.height());
    const QPointF origin(toolbar.x() + button.x(), toolbarY + buttonY - button.height() - 160);
    auto* popover = new KXVQPopoverView(content->rect(), origin, content);
    popover->setObjectName("proportionsPopover");
    popover->setDelegate(this);
    popover->setDataSource(this);
    _popover = popover;
    popover->raise();
    popover->show();
}

void ProportionsPopover::close() {
    if (_popover) _popover->deleteLater();
    _popover = nullptr;
    _active = false;
}

int ProportionsPopover::kxPopoverViewTableViewWidth() {
    return _owner.proportionsButton()->width();
}

QStringList ProportionsPopover::kxPopoverViewTableViewCellsArray() {
    // Empty while closed, so a popover that asks after closing gets no rows.
    return _active ? _titles : QStringList();
}

int ProportionsPopover::kxPopoverViewSelectedCellIndex() {
    const std::optional<int64_t> stored = storedIndex();
    // The stored row shows as selected only while the frame keeps proportions and the row maps to
    // a constraint; otherwise row 0 is selected.
    if (stored && _owner.proportionsConstrained() &&
        GeometryPanel::proportionsConstraintForIndex(*stored) >= 0)
        return int(*stored);
    return 0;
}

QFont ProportionsPopover::kxPopoverViewFont() {
    QFont font("Helvetica");
    font.setPixelSize(13);
    return font;
}

void ProportionsPopover::didSelectCellAtIndex(KXVQPopoverView* popover, int index) {
    // A null popover counts as this list's own only when none is open, and any popover other than
    // the current one is ignored.
    const bool fromProportions = popover ? popover == _popover : !_popover;
    if (!fromProportions || GeometryPanel::proportionsConstraintForIndex(index) < 0) return;
    storeIndex(index);
    showTitleIndex(index);
    _owner.updateProportion();
}

void ProportionsPopover::wantsRelease(KXVQPopoverView* popover, bool) {
    // Every releasing popover is deleted, but only the current one clears the pointer; either way
    // the list is marked closed.
    if (popover) popover->deleteLater();
    if (popover == _popover) _popover = nullptr;
    _active = false;
}
