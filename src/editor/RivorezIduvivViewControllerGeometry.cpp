// The editor's geometry commands: the rotate and crop tools' names for what `GeometryPanel`
// does, the baked picture taken as the working image, zoom, compare and the effect-centre spinner.
#include "editor/RivorezIduvivViewController.h"
#include "editor/TopBar.h"

#include "controls/AMIndeterminateProgressIndicatorCell.h"
#include "controls/KXButton.h"
#include "controls/Localized.h"
#include "editor/BusyIndicator.h"
#include "editor/GeometryPanel.h"
#include "editor/ProportionsPopover.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessesManager.h"
#include "imageview/CIMicroPaintView.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/Coordinates.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UndoManager.h"

#include <QTimer>
#include <cmath>

// ---- Numbers

double RivorezIduvivViewController::leftQuarterTurnFrom(double a) {
    // Each static number helper here only forwards to the `GeometryPanel` static of the same
    // meaning, so the controller holds no turn or crop arithmetic of its own; any change to how an
    // angle or size is worked out belongs in `GeometryPanel`.
    return GeometryPanel::leftQuarterTurnFrom(a);
}

double RivorezIduvivViewController::rightQuarterTurnFrom(double a) {
    return GeometryPanel::rightQuarterTurnFrom(a);
}

double RivorezIduvivViewController::fineTurnLeftFrom(double a, double step) {
    return GeometryPanel::fineTurnLeftFrom(a, step);
}

double RivorezIduvivViewController::fineTurnRightFrom(double a, double step) {
    return GeometryPanel::fineTurnRightFrom(a, step);
}

// The degrees for a rotation speed come straight from `GeometryPanel::degreesForSpeed`.
double RivorezIduvivViewController::degreesForSpeed(int64_t speed) {
    return GeometryPanel::degreesForSpeed(speed);
}

// The angle label's text is formatted by `GeometryPanel`, so the label and the panel's own display
// stay in step.
QString RivorezIduvivViewController::rotationAngleText(double degrees) {
    return GeometryPanel::rotationAngleText(degrees);
}

int RivorezIduvivViewController::proportionsConstraintForIndex(int64_t index) {
    return GeometryPanel::proportionsConstraintForIndex(index);
}

// The aspect is passed as a point, and the other side of the crop comes from `GeometryPanel`; the
// width-for-height form below is its counterpart.
int64_t RivorezIduvivViewController::cropHeightForWidth(int64_t width, graphics::Point aspect) {
    return GeometryPanel::cropHeightForWidth(width, aspect);
}

int64_t RivorezIduvivViewController::cropWidthForHeight(int64_t height, graphics::Point aspect) {
    return GeometryPanel::cropWidthForHeight(height, aspect);
}

// ---- Set-up

QWidget* RivorezIduvivViewController::rotationView() const {
    // These view accessors read through `_geometry`, which owns the rotation and crop widgets;
    // they need `_geometry` to exist.
    return _geometry->rotationView();
}

void RivorezIduvivViewController::setRotationView(QWidget* view) {
    _geometry->setRotationView(view);
}

QWidget* RivorezIduvivViewController::cropToolbarView() const {
    return _geometry->cropToolbarView();
}

void RivorezIduvivViewController::setCropToolbarView(QWidget* view) {
    _geometry->setCropToolbarView(view);
}

RotationPanelView* RivorezIduvivViewController::rotationPanel() const {
    return _geometry->rotationPanel();
}

CropToolbarView* RivorezIduvivViewController::cropToolbar() const {
    return _geometry->cropToolbar();
}

KXButton* RivorezIduvivViewController::applyCropButton() const {
    return _geometry->applyCropButton();
}

// The panel builds its widgets into the content view before the top bar's buttons are wired.
void RivorezIduvivViewController::buildGeometryControls() {
    _geometry->build(contentView());

    // Each connection uses the controller as its context object, so Qt drops it when the
    // controller is destroyed, and the lambda's captured `this` is never called after that.
    connect(topBar().fitToScreenButton(), &QAbstractButton::clicked, this, [this] { zoomToFitClick(); });
    connect(topBar().actualSizeButton(), &QAbstractButton::clicked, this,
            [this] { zoomToActualSizeClick(); });
    connect(topBar().zoomInButton(), &QAbstractButton::clicked, this, [this] { zoomInClick(); });
    connect(topBar().zoomOutButton(), &QAbstractButton::clicked, this, [this] { zoomOutClick(); });
    connect(topBar().compareButton(), &QAbstractButton::clicked, this, [this] { buttonCompareClick(); });
    connect(topBar().fakeCompareButton(), &QAbstractButton::clicked, this,
            [this] { fakeCompareButtonClick(); });
    connect(topBar().quickCompareButton(), &QAbstractButton::clicked, this,
            [this] { quickCompareButtonClick(); });

    // The busy indicator is made last; `validateSpinnerCenter`, `spinnerAnimation` and the spinner
    // accessors dereference `_busy`, so none of them may run before `buildGeometryControls`.
    _busy = std::make_unique<BusyIndicator>(contentView(), this);
}

// The top bar lays out its zoom buttons before the geometry panel runs its own layout.
void RivorezIduvivViewController::layoutGeometryControls() {
    _layout->topBar()->layoutZoomButtons();
    _geometry->layout();
}

// ---- Turns and flips

int64_t RivorezIduvivViewController::rotationSpeed() const {
    return _geometry->rotationSpeed();
}

double RivorezIduvivViewController::degreesForCurrentSpeed() const {
    return _geometry->degreesForCurrentSpeed();
}

void RivorezIduvivViewController::resetRotationSpeed() {
    _geometry->resetRotationSpeed();
}

void RivorezIduvivViewController::rotateLeftButtonClick() {
    _geometry->rotateLeftButtonClick();
}

void RivorezIduvivViewController::rotateRightButtonClick() {
    _geometry->rotateRightButtonClick();
}

void RivorezIduvivViewController::cropRotateLeft() {
    _geometry->cropRotateLeft();
}

// `cropRotateRigth` keeps its spelling as the controller's entry point and forwards to the panel's
// `cropRotateRight`.
void RivorezIduvivViewController::cropRotateRigth() {
    _geometry->cropRotateRight();
}

void RivorezIduvivViewController::cropRotate(int64_t degrees) {
    _geometry->cropRotate(degrees);
}

void RivorezIduvivViewController::rotateByDegrees(double degrees) {
    _geometry->rotateByDegrees(degrees);
}

void RivorezIduvivViewController::validateRotationAngleLabel() {
    _geometry->validateRotationAngleLabel();
}

// A change in the angle field runs the same check as `validateRotationAngleLabel`, through the
// panel.
void RivorezIduvivViewController::rotationAngleFieldDidChange() {
    _geometry->validateRotationAngleLabel();
}

void RivorezIduvivViewController::flipHorizontalClick() {
    _geometry->flipHorizontalClick();
}

void RivorezIduvivViewController::flipVerticalClick() {
    _geometry->flipVerticalClick();
}

void RivorezIduvivViewController::blockRotateControlsOnTime(double seconds) {
    _geometry->blockRotateControlsOnTime(seconds);
}

void RivorezIduvivViewController::unblockRotateControls() {
    _geometry->unblockRotateControls();
}

// The turns and flips that are still pending are applied by the panel, not by the controller.
void RivorezIduvivViewController::applyPendingTurnsAndFlips() {
    _geometry->applyPendingTurnsAndFlips();
}

void RivorezIduvivViewController::finalizeRotationGesture() {
    _geometry->finalizeRotationGesture();
}

// The image view's baked picture becomes the working image, reframed when a frame is shown.
void RivorezIduvivViewController::takeTransformedImage(const char* actionName) {
    // The image view's current picture is read first; it already shows the pending turns and flips
    // drawn into it, and every later step works on this one picture.
    graphics::ImagePtr cropped = _imageView->image();
    // The pending turns and flips are now part of the picture and of this one undo step.
    _geometry->dropPendingGeometrySteps();
    // Without an undo manager no action name is set, but the picture is still replaced and the
    // document is still marked as edited.
    if (_document->undoManager())
        _document->undoManager()->setActionName(localized(actionName).toStdString());
    // A frame is redrawn only when a frame effect is current and the document keeps an unframed
    // copy; otherwise the cropped picture is used as it is.
    PostProcess* frame = _document->currentFrameEffect();
    if (frame && _document->keepsImageWithoutFrame()) {
        // The frame is drawn at full size rather than as a small preview, because its result
        // becomes the document's image.
        frame->setIsSmallPreview(false);
        graphics::ImagePtr framed =
            PostProcessesManager::sharedPostProcessesManager().getFramedImageForPPFrame(
                frame, _document->frameParametr(), cropped);
        // The unframed copy holds the new cropped picture, so a later frame change can redraw
        // around it.
        setSavedImageWithoutFrame(cropped);
        // A frame that cannot be drawn leaves the cropped picture rather than nothing.
        _setImage(framed ? framed : cropped, true);
    } else {
        // Clearing the unframed copy keeps an older unframed picture from being reused over the
        // new one.
        setSavedImageWithoutFrame(nullptr);
        _setImage(cropped, true);
    }
    setDocumentEdited(true);
}

// ---- Crop and the proportions list

void RivorezIduvivViewController::applyCropClick() {
    _geometry->applyCropClick();
}

void RivorezIduvivViewController::updateProportion() {
    _geometry->updateProportion();
}

void RivorezIduvivViewController::lockProportionsClick() {
    _geometry->lockProportionsClick();
}

void RivorezIduvivViewController::proportionsComboBoxDidChange() {
    // A change in the proportions combo box only opens or closes the proportions popover; the
    // chosen cell arrives later through `didSelectCellAtIndex`.
    _geometry->proportions().toggle();
}

// The popover asks these questions of its data source; each answer comes from the panel's
// proportions list.
int RivorezIduvivViewController::kxPopoverViewTableViewWidth() {
    return _geometry->proportions().kxPopoverViewTableViewWidth();
}

QStringList RivorezIduvivViewController::kxPopoverViewTableViewCellsArray() {
    return _geometry->proportions().kxPopoverViewTableViewCellsArray();
}

int RivorezIduvivViewController::kxPopoverViewSelectedCellIndex() {
    return _geometry->proportions().kxPopoverViewSelectedCellIndex();
}

QFont RivorezIduvivViewController::kxPopoverViewFont() {
    return _geometry->proportions().kxPopoverViewFont();
}

void RivorezIduvivViewController::didSelectCellAtIndex(KXVQPopoverView* popover, int index) {
    _geometry->proportions().didSelectCellAtIndex(popover, index);
}

void RivorezIduvivViewController::wantsRelease(KXVQPopoverView* popover, bool release) {
    _geometry->proportions().wantsRelease(popover, release);
}

// This is a reference to the proportions' own titles, valid only as long as `_geometry` lives.
const QStringList& RivorezIduvivViewController::proportionsList() const {
    return _geometry->proportions().titles();
}

KXVQPopoverView* RivorezIduvivViewController::proportionsPopover() const {
    return _geometry->proportions().popover();
}

bool RivorezIduvivViewController::cropProportionsPopupActive() const {
    return _geometry->proportions().isActive();
}

// Minimizing the window closes the proportions popover.
void RivorezIduvivViewController::_windowMinimizationHandler() {
    _geometry->proportions().close();
}

// ---- Crop fields and the image view's callbacks

void RivorezIduvivViewController::cropResolutionWidth(uint64_t width, uint64_t height, KXImageView* view) {
    // Crop sizes reported by any image view other than `_imageView` are ignored.
    if (view == _imageView) _geometry->cropResolutionWidth(width, height);
}

// The new scale itself is not used; the zoom buttons are re-checked and then the panel is told.
void RivorezIduvivViewController::imageScaleDidChange(double, KXImageView* view) {
    if (view != _imageView) return;
    validateResizebleButtons();
    _geometry->imageScaleDidChange();
}

void RivorezIduvivViewController::cropResolutionWidthFieldDidChange() {
    // `true` marks the width field and `false` the height field, so the panel knows which side to
    // derive from the other.
    _geometry->cropFieldDidChange(true);
}

void RivorezIduvivViewController::cropResolutionHeightFieldDidChange() {
    _geometry->cropFieldDidChange(false);
}

void RivorezIduvivViewController::setCropSize(int64_t width, int64_t height) {
    _geometry->setCropSize(width, height);
}

void RivorezIduvivViewController::setStateForCropButton(bool state) {
    _geometry->setStateForCropButton(state);
}

void RivorezIduvivViewController::showCropErrorWithMessage(const std::string& message,
                                                           const std::string& infoString) {
    _geometry->showCropErrorWithMessage(message, infoString);
}

// ---- Zoom

CIMicroPaintView* RivorezIduvivViewController::painterCanvas() const {
    // The painter's canvas comes from `painterView`; the zoom handlers below allow for it being
    // null.
    return painterView();
}

// Zooming is put off to the next pass of the main queue; the `QPointer` guard returns early if the
// controller has been destroyed by then, since the lambda also holds a raw `this`. The tool is
// read when the lambda runs, not when the button is clicked.
void RivorezIduvivViewController::zoomInClick() {
    foundation::MainQueue::after(0, [guard = QPointer<QObject>(this), this] {
        if (!guard) return;
        // The canvas is looked up only in the painter tool; the `else if` keeps a painter tool
        // that has no canvas from falling through to the image view, so nothing happens in that
        // case.
        if (CIMicroPaintView* canvas = tool() == kPainter ? painterCanvas() : nullptr)
            canvas->zoomIn();
        else if (tool() != kPainter)
            _imageView->zoomInAnimated(true);
    });
}

void RivorezIduvivViewController::zoomOutClick() {
    foundation::MainQueue::after(0, [guard = QPointer<QObject>(this), this] {
        if (!guard) return;
        if (CIMicroPaintView* canvas = tool() == kPainter ? painterCanvas() : nullptr)
            canvas->zoomOut();
        else if (tool() != kPainter)
            _imageView->zoomOutAnimated(true);
    });
}

// Unlike zooming in and out, actual size and fit run at once, without being put off to the main
// queue.
void RivorezIduvivViewController::zoomToActualSizeClick() {
    if (tool() == kPainter) {
        if (CIMicroPaintView* canvas = painterCanvas()) canvas->zoomToActualSize();
        return;
    }
    _imageView->zoomToActualSizeAnimated(true);
}

void RivorezIduvivViewController::zoomToFitClick() {
    if (tool() == kPainter) {
        // The canvas is handed a default-constructed rectangle.
        if (CIMicroPaintView* canvas = painterCanvas()) canvas->zoomToFitRect(graphics::Rect());
        return;
    }
    // The fit is followed by committing the view's changes, each with animation.
    _imageView->zoomToFitAnimated(true);
    _imageView->commitChangesAnimated(true);
}

// Nothing is done while the zoom-in button does not exist yet. In Adjust, or in Parameters when no
// frame effect is selected, all four buttons are disabled; in Painter all four are enabled; in
// every other case the image view decides each one. For example, Parameters with a frame effect
// selected takes the last branch.
void RivorezIduvivViewController::validateResizebleButtons() {
    if (!topBar().zoomInButton()) return;
    const bool frameEffect = selectedPostProcess() && selectedPostProcess()->isFrame();
    if (tool() == kAdjust || (tool() == kParameters && !frameEffect)) {
        for (KXButton* b : {topBar().fitToScreenButton(), topBar().actualSizeButton(),
                            topBar().zoomInButton(), topBar().zoomOutButton()})
            b->setEnabled(false);
    } else if (tool() == kPainter) {
        for (KXButton* b : {topBar().fitToScreenButton(), topBar().actualSizeButton(),
                            topBar().zoomInButton(), topBar().zoomOutButton()})
            b->setEnabled(true);
    } else {
        topBar().fitToScreenButton()->setEnabled(_imageView->canZoomToFit());
        topBar().actualSizeButton()->setEnabled(_imageView->canZoomToActualSize());
        topBar().zoomInButton()->setEnabled(_imageView->canZoomIn());
        topBar().zoomOutButton()->setEnabled(_imageView->canZoomOut());
    }
}

// ---- Compare

void RivorezIduvivViewController::buttonCompareClick() {
    // Quick compare is popped out first, whichever way the click goes.
    topBar().quickCompareButton()->setState(0);
    // If the view cannot enter compare mode, the compare button is set back to off, undoing the
    // state the click may have toggled.
    if (!_imageView->readyToEnterCompareMode()) {
        topBar().compareButton()->setState(0);
        return;
    }
    // Leaving compare mode hides the fake button and gives quick compare back.
    if (_imageView->isCompareMode()) {
        topBar().compareButton()->setState(0);
        topBar().fakeCompareButton()->hide();
        topBar().quickCompareButton()->setEnabled(true);
        _imageView->leaveCompareMode();
    } else if (tool() == kParameters || tool() == kAdjust) {
        topBar().compareButton()->setState(1);
        topBar().fakeCompareButton()->show();
        topBar().fakeCompareButton()->raise();
        topBar().quickCompareButton()->setEnabled(false);
        _imageView->enterCompareMode();
    } else {
        // In the other tools the view's compare flag is only cleared; compare mode is never
        // entered.
        _imageView->setIsCompareMode(false);
    }
    // Every path that reaches this point re-centres the spinner; the not-ready path returns before
    // it.
    validateSpinnerCenter();
}

// The state is flipped first, but `buttonCompareClick` sets it again in each outcome except the
// last one, so the flip lasts only when the tool is neither Parameters nor Adjust.
void RivorezIduvivViewController::fakeCompareButtonClick() {
    topBar().compareButton()->setState(topBar().compareButton()->state() ? 0 : 1);
    buttonCompareClick();
}

void RivorezIduvivViewController::quickCompareButtonClick() {
    // A button that is off becomes pushed, and the reverse: state 0 gives `pushed` 1 and
    // `showQuickCompare(true)`.
    const int pushed = topBar().quickCompareButton()->state() ? 0 : 1;
    topBar().quickCompareButton()->setState(pushed);
    _imageView->showQuickCompare(pushed == 1);
}

void RivorezIduvivViewController::compareModeIsReady(bool ready) {
    // The buttons are enabled only when the view reports ready, is itself ready to compare, and
    // the compare button is still disabled, so a repeated ready signal does nothing.
    if (!ready || topBar().compareButton()->isEnabled() || !_imageView->readyToEnterCompareMode()) return;
    // The adjustments toolbar re-validates its own buttons in its tool; elsewhere quick compare
    // comes with compare.
    if (tool() != kAdjust) changeEnabledStateForCompareButton(true);
}

void RivorezIduvivViewController::validateSpinnerCenter() {
    // The preview centre is in the image view's AppKit-style coordinates. It is converted with the
    // view's height into the view's Qt coordinates, then offset by the view's position so the
    // indicator can be centred on it.
    const graphics::Point centre = _imageView->previewCenter();
    const QPointF inView = appkit::fromAppKit(centre, _imageView->height());
    _busy->centreOn(QPointF(_imageView->pos()) + inView);
    // The indicator is left hidden after being moved; this only places it.
    _busy->hide();
}

// Each call advances the spinner by one step.
void RivorezIduvivViewController::spinnerAnimation() {
    _busy->step();
}

AMIndeterminateProgressIndicatorCell* RivorezIduvivViewController::effectCenterProgress() const {
    return _busy->spinner();
}

QWidget* RivorezIduvivViewController::spinnerBackground() const {
    return _busy->background();
}
