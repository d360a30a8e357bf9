/*
 * Runs the rotation panel and the crop toolbar for the editor, turning their controls into calls
 * on the editor's `KXImageView`. `build` creates both panels hidden, wires their buttons and
 * fields, and registers notification observers; the panel accessors cast the stored views, so
 * `build` must run before them. Quarter turns and flips stay pending. Their undo steps are
 * registered on `_pendingGeometryUndoTarget`, so declining can drop them all at once. Applying the
 * pending transform or a crop hands the result to the editor through `takeTransformedImage`. Fine
 * turns step by a number of degrees that grows with `_rotationSpeed`, and each click pushes that
 * count's reset back by 0.1 s.
 */
#include "editor/GeometryPanel.h"

#include "controls/KXButton.h"
#include "controls/Localized.h"
#include "controls/SharedBundle.h"
#include "controls/VQTextView.h"
#include "controls/ViewAlpha.h"
#include "editor/CropToolbarView.h"
#include "editor/EditorDeferredCalls.h"
#include "editor/ProportionsPopover.h"
#include "editor/RotationPanelView.h"
#include "editor/tools/ToolHost.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/DeferredCall.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "platform/graphics/SinglePrecision.h"
#include "platform/services/KXStatistics.h"

#include <QLineEdit>
#include <QMainWindow>
#include <cmath>

namespace {

constexpr const char* kCancelChangesForRotationTab = "CancelChangesForRotationTab";
// Maps a proportions menu index to the image view's constraint: index 0 is no constraint, index 1
// is constraint 8, and indices 2 to 8 are constraints 1 to 7.
constexpr int kProportionsConstraints[] = {0, 8, 1, 2, 3, 4, 5, 6, 7};
// The panels' top edge in the content area; `layout` keeps them there, right-aligned.
constexpr int kPanelTop = 140;

// A turn's result as a whole angle in [0, 360): the buttons' arithmetic adds 360 once, which
// leaves angles below -90 negative.
double wrapIntoTurn(double b) {
    // Example: -100 becomes 260, and 450 becomes 90.
    while (b < 0)
        b += 360;
    while (b >= 360)
        b -= 360;
    return b;
}

} // namespace

// The proportions popover reports back to this panel as its owner.
GeometryPanel::GeometryPanel(GeometryPanelOwner& editor, foundation::UndoManager* undoManager)
    : _editor(editor), _undo(undoManager),
      _proportions(std::make_unique<ProportionsPopover>(static_cast<ProportionsPopoverOwner&>(*this))) {}

GeometryPanel::~GeometryPanel() {
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    // The pending steps capture `this`, so they are removed before the panel goes.
    if (_undo) _undo->removeAllActionsWithTarget(&_pendingGeometryUndoTarget);
}

KXImageView& GeometryPanel::imageView() const {
    return *_editor.imageView();
}

KXButton* GeometryPanel::proportionsButton() const {
    return cropToolbar()->proportionsComboBox();
}

QWidget* GeometryPanel::contentView() const {
    return _editor.contentView();
}

bool GeometryPanel::proportionsConstrained() const {
    return imageView().proportionsConstrain() != 0;
}

// ---- Numbers

// A quarter turn composes with what is shown: a pending straighten is kept (5 degrees turned right
// is 95), never snapped away.
double GeometryPanel::leftQuarterTurnFrom(double a) {
    // The sum is rounded in single precision before it is wrapped. Example: 5 gives -85, which
    // wraps to 275.
    return wrapIntoTurn(graphics::roundf32(graphics::f32(a - 90)));
}

double GeometryPanel::rightQuarterTurnFrom(double a) {
    return wrapIntoTurn(graphics::roundf32(graphics::f32(a + 90)));
}

double GeometryPanel::fineTurnLeftFrom(double a, double step) {
    // Only results below -360 are wrapped, so small negative angles stay negative. Example: -358
    // with a step of 8 gives -366, which becomes -6.
    double b = std::round(a - step);
    if (b < -360) b += 360;
    return b;
}

double GeometryPanel::fineTurnRightFrom(double a, double step) {
    double b = std::round(a + step);
    // Example: 355 with a step of 8 gives 363, which becomes 3.
    if (b >= 360) b -= 360;
    return b;
}

double GeometryPanel::degreesForSpeed(int64_t speed) {
    // Faster clicking gives bigger steps: up to 5 clicks (or zero and negative counts) is 1
    // degree, 26 to 30 is 6, 31 to 40 is 7, and above 40 is 8.
    if (speed <= 5) return 1;
    if (speed <= 10) return 2;
    if (speed <= 15) return 3;
    if (speed <= 20) return 4;
    if (speed <= 25) return 5;
    if (speed <= 30) return 6;
    if (speed <= 40) return 7;
    return 8;
}

QString GeometryPanel::rotationAngleText(double degrees) {
    // NaN and infinities show as 0. Example: 12.6 becomes "  13°", padded to five characters; -100
    // becomes "-100°" with no padding.
    const double whole = std::isfinite(degrees) ? std::round(degrees) : 0;
    // Padding counts characters: the degree sign is one, though two bytes in UTF-8.
    return (QString::number(qint64(whole)) + QChar(0x00B0)).rightJustified(5, QLatin1Char(' '));
}

int GeometryPanel::proportionsConstraintForIndex(int64_t index) {
    // Any index outside the nine entries gives -1, which callers treat as no constraint.
    if (index < 0 || index >= int64_t(std::size(kProportionsConstraints))) return -1;
    return kProportionsConstraints[index];
}

int64_t GeometryPanel::cropHeightForWidth(int64_t width, graphics::Point aspect) {
    if (!(aspect.x > 0 && aspect.y > 0)) return -1;
    // Example: width 1001 with aspect (4, 3) gives 750.75, which truncates to 750. A zero,
    // negative or NaN aspect side gives -1.
    return int64_t(std::trunc(double(width) / aspect.x * aspect.y));
}

int64_t GeometryPanel::cropWidthForHeight(int64_t height, graphics::Point aspect) {
    if (!(aspect.x > 0 && aspect.y > 0)) return -1;
    return int64_t(std::trunc(double(height) / aspect.y * aspect.x));
}

// ---- The panels

RotationPanelView* GeometryPanel::rotationPanel() const {
    // Null until `build` has run.
    return static_cast<RotationPanelView*>(_rotationView);
}

CropToolbarView* GeometryPanel::cropToolbar() const {
    return static_cast<CropToolbarView*>(_cropToolbarView);
}

KXButton* GeometryPanel::applyCropButton() const {
    return cropToolbar()->applyCropButton();
}

void GeometryPanel::build(QWidget* contentView) {
    auto* rotation = new RotationPanelView(contentView);
    rotation->hide();
    _rotationView = rotation;
    auto* crop = new CropToolbarView(contentView);
    crop->hide();
    _cropToolbarView = crop;

    connect(rotation->rotateLeftButton(), &QAbstractButton::clicked, this,
            [this] { rotateLeftButtonClick(); });
    connect(rotation->rotateRightButton(), &QAbstractButton::clicked, this,
            [this] { rotateRightButtonClick(); });
    connect(rotation->cropRotateLeftButton(), &QAbstractButton::clicked, this, [this] { cropRotateLeft(); });
    connect(rotation->cropRotateRightButton(), &QAbstractButton::clicked, this,
            [this] { cropRotateRight(); });
    connect(rotation->flipHorizontallyButton(), &QAbstractButton::clicked, this,
            [this] { flipHorizontalClick(); });
    connect(rotation->flipVerticallyButton(), &QAbstractButton::clicked, this,
            [this] { flipVerticalClick(); });
    connect(rotation->rotationDegrees(), &QLineEdit::editingFinished, this, [this] {
        // Example: "45°" loses its degree sign and parses as 45. "4.5" or "abc" fails, and the
        // label is reset to the current angle.
        bool ok = false;
        QString typed = rotationPanel()->rotationDegrees()->text();
        typed.remove(QChar(0x00B0));
        const qint64 value = typed.trimmed().toLongLong(&ok);
        // Anything but a whole number shows the angle as it is.
        if (ok)
            cropRotate(value);
        else
            validateRotationAngleLabel();
    });
    showRotationAngle(0);

    _proportions->build();
    KXButton* proportions = crop->proportionsComboBox();
    proportions->setButtonFontColor(Qt::white);
    QFont font("Helvetica");
    font.setPixelSize(14);
    proportions->setFont(font);
    // The three leading spaces indent the title inside the proportions button.
    proportions->setTitle("   " + _proportions->titles().front());
    connect(proportions, &QAbstractButton::clicked, this, [this] { _proportions->toggle(); });
    connect(crop->lockButton(), &QAbstractButton::clicked, this, [this] { lockProportionsClick(); });
    connect(crop->applyCropButton(), &QAbstractButton::clicked, this, [this] { applyCropClick(); });
    // The lock stripes start invisible, and Apply stays disabled until something changes the crop
    // or the turn.
    ViewAlpha::setAlpha(crop->lockOnStripes(), 0);
    crop->applyCropButton()->setEnabled(false);
    for (VQTextView* field : {crop->cropResolutionX(), crop->cropResolutionY()})
        field->setMaxIntValue(500000);

    auto& center = foundation::NotificationCenter::defaultCenter();
    // Each observer is filtered on one field as sender, so the handler knows whether the width or
    // the height was edited.
    center.addObserver(this, VQTextView::kStartIntValueDidChange,
                       static_cast<const void*>(crop->cropResolutionX()),
                       [this](const foundation::Notification&) { cropFieldDidChange(true); });
    center.addObserver(this, VQTextView::kStartIntValueDidChange,
                       static_cast<const void*>(crop->cropResolutionY()),
                       [this](const foundation::Notification&) { cropFieldDidChange(false); });
    center.addObserver(this, kAngleDegreesChanged, nullptr,
                       [this](const foundation::Notification&) { validateRotationAngleLabel(); });
    // Declined pending changes go with their undo steps.
    center.addObserver(this, kCancelChangesForRotationTab, nullptr, [this](const foundation::Notification&) {
        dropPendingGeometrySteps();
        showRotationAngle(0);
    });
}

void GeometryPanel::layout() {
    const int width = _editor.contentView()->width();
    for (QWidget* panel : {_rotationView, _cropToolbarView})
        if (panel && panel->isVisible()) panel->move(width - panel->width(), kPanelTop);
}

// ---- Turns

void GeometryPanel::showRotationAngle(double degrees) {
    rotationPanel()->rotationDegrees()->setText(rotationAngleText(degrees));
}

void GeometryPanel::countRotationClick() {
    ++_rotationSpeed;
    // Cancelling the earlier reset pushes it to 0.1 s after the newest click, so a quick run of
    // clicks keeps raising the count.
    appkit::DeferredCall::cancelPreviousPerformRequests(this, EditorDeferredCalls::kResetRotationSpeed);
    appkit::DeferredCall::perform(this, EditorDeferredCalls::kResetRotationSpeed, 0.1,
                                  [this] { resetRotationSpeed(); });
}

// A quarter turn is pending until the crop is applied; its undo step puts the old angle back
// while the same picture is shown.
void GeometryPanel::setPendingRotationAngle(double degrees, const graphics::ImagePtr& shownImage) {
    KXImageView& view = imageView();
    // An undo step left over from another picture does nothing.
    if (view.image() != shownImage) return;
    if (_undo)
        _undo->registerUndo(&_pendingGeometryUndoTarget, [this, old = view.rotationAngle(), shownImage] {
            setPendingRotationAngle(old, shownImage);
        });
    showRotationAngle(degrees);
    // The turn is applied without animation, then the photo is refitted to the view for its new
    // bounds.
    view.rotateImageForCropToAngle(degrees, false);
    view.zoomToFitAnimated(false);
    _editor.validateResizebleButtons();
}

void GeometryPanel::rotateLeftButtonClick() {
    // The angle is read before the click is counted and before anything changes.
    const double a = imageView().rotationAngle();
    countRotationClick();
    if (_undo) _undo->setActionName(localized("Rotate").toStdString());
    setPendingRotationAngle(leftQuarterTurnFrom(a), imageView().image());
}

void GeometryPanel::rotateRightButtonClick() {
    const double a = imageView().rotationAngle();
    countRotationClick();
    if (_undo) _undo->setActionName(localized("Rotate").toStdString());
    setPendingRotationAngle(rightQuarterTurnFrom(a), imageView().image());
}

void GeometryPanel::cropRotateLeft() {
    // Fine turns enable Apply but register no undo step.
    applyCropButton()->setEnabled(true);
    const double a = imageView().rotationAngle();
    countRotationClick();
    // Example: angle 10 with a 1-degree step gives 9.
    const double b = fineTurnLeftFrom(a, degreesForCurrentSpeed());
    showRotationAngle(b);
    imageView().rotateImageForCropToAngle(b);
    _editor.validateResizebleButtons();
}

void GeometryPanel::cropRotateRight() {
    applyCropButton()->setEnabled(true);
    const double a = imageView().rotationAngle();
    countRotationClick();
    const double b = fineTurnRightFrom(a, degreesForCurrentSpeed());
    showRotationAngle(b);
    imageView().rotateImageForCropToAngle(b);
    _editor.validateResizebleButtons();
}

void GeometryPanel::cropRotate(int64_t degrees) {
    // Whole turns add nothing: a typed 400 is 40.
    const double angle = std::fmod(double(degrees), 360.0);
    imageView().rotateImageForCropToAngle(angle);
    showRotationAngle(angle);
    _editor.validateResizebleButtons();
}

void GeometryPanel::rotateByDegrees(double degrees) {
    if (_undo) _undo->setActionName(localized("rotate image").toStdString());
    // The last argument is true only while the rotate tool is active.
    imageView().setRotationAngle(degrees, graphics::Point{0, 0}, _editor.tool() == ToolHost::kRotate);
    _editor._setImage(imageView().image(), false);
}

void GeometryPanel::validateRotationAngleLabel() {
    showRotationAngle(imageView().rotationAngle());
}

// ---- Flips

void GeometryPanel::flipPending(bool horizontal, const graphics::ImagePtr& shownImage) {
    KXImageView& view = imageView();
    // A flip is its own inverse, so the undo step calls this again with the same direction. The
    // step does nothing once the picture has changed.
    if (view.image() != shownImage) return;
    if (_undo) {
        _undo->setActionName(localized(horizontal ? "Flip Horizontal" : "Flip Vertical").toStdString());
        _undo->registerUndo(&_pendingGeometryUndoTarget,
                            [this, horizontal, shownImage] { flipPending(horizontal, shownImage); });
    }
    if (horizontal)
        view.flipHorizontalAnimated(true);
    else
        view.flipVerticalAnimated(true);
    validateRotationAngleLabel(); // a flip mirrors the straighten's lean too
}

void GeometryPanel::flipHorizontalClick() {
    // Blocks the four turn and flip buttons for 0.3 s, then runs the flip animated.
    blockRotateControlsOnTime(0.3);
    flipPending(true, imageView().image());
}

void GeometryPanel::flipVerticalClick() {
    blockRotateControlsOnTime(0.3);
    flipPending(false, imageView().image());
}

void GeometryPanel::blockRotateControlsOnTime(double seconds) {
    RotationPanelView* panel = rotationPanel();
    for (KXButton* b : {panel->rotateLeftButton(), panel->rotateRightButton(),
                        panel->flipHorizontallyButton(), panel->flipVerticallyButton()})
        b->setEnabled(false);
    appkit::DeferredCall::perform(this, EditorDeferredCalls::kUnblockRotateControls, seconds,
                                  [this] { unblockRotateControls(); });
}

void GeometryPanel::unblockRotateControls() {
    RotationPanelView* panel = rotationPanel();
    for (KXButton* b : {panel->rotateLeftButton(), panel->rotateRightButton(),
                        panel->flipHorizontallyButton(), panel->flipVerticallyButton()})
        b->setEnabled(true);
}

void GeometryPanel::dropPendingGeometrySteps() {
    // Drops every pending turn and flip step at once, then lets the editor refresh its undo and
    // redo buttons.
    if (_undo) _undo->removeAllActionsWithTarget(&_pendingGeometryUndoTarget);
    _editor.validateUndoRedoButtonsState();
}

// The pending turns, flips and crop frame go, with their undo steps.
void GeometryPanel::declinePendingChanges() {
    // Its observer in `build` drops the pending undo steps and shows 0.
    foundation::NotificationCenter::defaultCenter().postNotificationName("CancelChangesForRotationTab");
    imageView().rotate(0); // the flips went with the cancel; the turn shown goes here
    if (KXButton* apply = applyCropButton()) apply->setEnabled(false);
}

void GeometryPanel::applyPendingTurnsAndFlips() {
    KXImageView& view = imageView();
    // When nothing is pending, or applying fails, the editor keeps its image.
    if (!view.hasPendingTransform() || !view.applyPendingTransform()) return;
    _editor.takeTransformedImage("Rotate");
}

// The gesture's turn becomes an ordinary undoable change of the working image, so saving keeps it
// and Redo works.
void GeometryPanel::finalizeRotationGesture() {
    KXImageView& view = imageView();
    // Snaps to the nearest quarter turn, and the applied rotation is its negative. Examples: 95
    // becomes -90, 270 becomes -270, and 360 becomes 0, so nothing is applied.
    double validated = std::round(view.rotationAngle() / 90) * 90;
    validated = std::fmod(validated, 360.0);
    const double angle = validated == 0 ? 0 : -validated;
    // The gesture's view turn is cleared before the same turn is applied to the image itself.
    view.rotate(0);
    if (angle != 0) rotateByDegrees(angle);
    validateRotationAngleLabel();
}

// ---- Crop

void GeometryPanel::applyCropClick() {
    KXButton* button = applyCropButton();
    // Moving focus ends the size field's editing, so its value is committed before the crop.
    button->setFocus(Qt::OtherFocusReason); // ends the typing in a size field, which commits it
    button->setEnabled(false);
    KXImageView& view = imageView();
    // When `isCanCrop` reports true, the alert is shown, Apply is enabled again and no crop is
    // made.
    if (view.isCanCrop()) {
        showCropErrorWithMessage(localized("kStringNoIntersectionAlertText").toStdString(),
                                 localized("kCropBigSizeInfoString").toStdString());
        button->setEnabled(true);
        return;
    }
    services::KXStatistics::usingCrop();
    if (!view.applyCrop()) {
        // Nothing of the photo inside the frame: the photo stays, and the button lets the user retry.
        button->setEnabled(true);
        return;
    }
    _editor.takeTransformedImage("Crop");
    // The crop resets the angle, so the label reads 0°.
    rotationPanel()->rotationDegrees()->setText(QString::number(0) + QChar(0x00B0));
}

void GeometryPanel::setLockImages(bool locked) {
    cropToolbar()->lockButton()->setImage(imageNamedAdditional(locked ? "lock_on" : "lock_off"));
    ViewAlpha::setAlpha(cropToolbar()->lockOnStripes(), locked ? 1 : 0, true);
}

void GeometryPanel::setProportionsTitleIndex(int64_t index) {
    _proportions->showTitleIndex(index);
}

void GeometryPanel::updateProportion() {
    const std::optional<int64_t> stored = ProportionsPopover::storedIndex();
    // A missing stored index, index 0, or an index out of range all leave the photo unconstrained
    // with the lock open.
    const int constraint = stored ? proportionsConstraintForIndex(*stored) : 0;
    if (constraint <= 0) {
        imageView().setProportionsConstrain(0);
        setLockImages(false);
    } else {
        imageView().setProportionsConstrain(constraint);
        setLockImages(true);
    }
}

void GeometryPanel::resetProportions() {
    _proportions->close();
    _proportions->didSelectCellAtIndex(nullptr, 0);
}

void GeometryPanel::lockProportionsClick() {
    // The lock acts as a toggle: while constrained, a click removes the constraint and puts the
    // menu back to its first title.
    if (imageView().proportionsConstrain() != 0) {
        setLockImages(false);
        imageView().setProportionsConstrain(0);
        setProportionsTitleIndex(0);
        return;
    }
    setLockImages(true);
    const std::optional<int64_t> stored = ProportionsPopover::storedIndex();
    // With no usable stored index, it falls back to index 1, which is constraint 8.
    if (!stored || *stored == 0 || proportionsConstraintForIndex(*stored) < 0)
        ProportionsPopover::storeIndex(1);
    updateProportion();
    setProportionsTitleIndex(ProportionsPopover::storedIndex().value_or(1));
}

void GeometryPanel::cropResolutionWidth(uint64_t width, uint64_t height) {
    // Shows the crop size in the two fields without going through `cropFieldDidChange`.
    cropToolbar()->cropResolutionX()->setStartIntValue(int64_t(width));
    cropToolbar()->cropResolutionY()->setStartIntValue(int64_t(height));
}

void GeometryPanel::imageScaleDidChange() {
    const double side = imageView().minimumCropSide();
    if (!std::isfinite(side)) return; // no picture yet
    // The minimum is truncated, so a side of 20.9 gives 20 for both fields.
    const int64_t minimum = int64_t(std::trunc(side));
    cropToolbar()->cropResolutionX()->setMinIntValue(minimum);
    cropToolbar()->cropResolutionY()->setMinIntValue(minimum);
}

void GeometryPanel::cropFieldDidChange(bool widthChanged) {
    applyCropButton()->setEnabled(true);
    VQTextView* x = cropToolbar()->cropResolutionX();
    VQTextView* y = cropToolbar()->cropResolutionY();
    // Example: with a 16:9 aspect, a typed width of 1600 sets the height to 900. A non-positive
    // result leaves the other field as it was.
    if (imageView().proportionsConstrain() != 0) {
        const graphics::Point aspect = imageView().proportionsConstrainAspect();
        if (widthChanged) {
            const int64_t height = cropHeightForWidth(x->startIntValue(), aspect);
            if (height > 0) y->setStartIntValue(height);
        } else {
            const int64_t width = cropWidthForHeight(y->startIntValue(), aspect);
            if (width > 0) x->setStartIntValue(width);
        }
    }
    // The crop frame follows the fields' values after any proportional update.
    setCropSize(x->startIntValue(), y->startIntValue());
}

void GeometryPanel::setCropSize(int64_t width, int64_t height) {
    imageView().setCropSize(graphics::Size{double(width), double(height)});
}

void GeometryPanel::setStateForCropButton(bool state) {
    applyCropButton()->setEnabled(state);
}

void GeometryPanel::showCropErrorWithMessage(const std::string& message, const std::string& infoString) {
    // An empty message shows nothing and leaves Apply as it was.
    if (message.empty()) return;
    // Apply is enabled again, so the user can retry after closing the sheet.
    applyCropButton()->setEnabled(true);
    // The texts are shown as given, never used as a format.
    appkit::Alert::alertWithMessageText(message, localized("Ok").toStdString(), "", "", infoString)
        .beginSheetModalForWindow(static_cast<QWidget*>(_editor.window()), [](int) {});
}
