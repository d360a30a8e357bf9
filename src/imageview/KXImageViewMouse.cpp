// How the image view answers the pointer, the wheel and trackpad gestures: panning, the crop
// frame's drags, the effect centre, the double-click action, pinch zoom, the straightening
// gesture, cursor rectangles and dropped photos.
#include "imageview/KXImageView.h"

#include "imageview/KXImageViewDeferredCalls.h"
#include "imageview/LayerScopes.h"
#include "platform/appkit/CursorRects.h"
#include "platform/appkit/DeferredCall.h"
#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/SinglePrecision.h"
#include "platform/quartz/BasicAnimation.h"
#include "platform/quartz/TimingFunction.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

using appkit::Event;
using appkit::EventType;
using graphics::f32;
using graphics::kPiF32;
using graphics::Point;
using graphics::Rect;
using graphics::Size;
using quartz::Layer;

namespace {

// A corner index outside 0 to 3, which mouseDragged reads as moving the whole crop frame rather
// than one corner.
constexpr int64_t kWholeFrame = std::numeric_limits<int64_t>::max();
// Margin in points that a dragged crop frame or corner keeps inside the view, applied through
// keptInside.
constexpr double kFrameKeptInside = 5;
// Margin in points of the picture that stays inside the view while it is panned by drag or scroll.
constexpr double kPictureKeptInside = 100;
// Scroll deltas are multiplied by this before panning, so a delta of 4 moves the picture 10
// points.
constexpr double kScrollFactor = 2.5;
// Pinch magnifications smaller than this in magnitude do not zoom.
constexpr float kSmallestMagnification = 0.01f;
// Each pinch event multiplies the scale by this factor (zooming in) or divides it (zooming out).
constexpr float kPinchFactor = 1.03f;
// A right click opens the background menu only when its y is above this value.
constexpr double kBackgroundMenuLowestY = 235;

// Moves p by the pointer's travel from `from` to `to`, less origin: p (10,10), from (50,50), to
// (60,45), origin (0,0) gives (20,5).
Point offsetBy(Point p, Point from, Point to, Point origin) {
    return {p.x + to.x - from.x - origin.x, p.y + to.y - from.y - origin.y};
}

} // namespace

// ---- Qt's events, through the adaptor

bool KXImageView::event(QEvent* qtEvent) {
    // Qt events the adaptor cannot translate go straight to the base widget.
    const std::optional<Event> e = _eventAdaptor.eventFrom(*qtEvent, *this);
    if (!e) return quartz::LayerHostWidget::event(qtEvent);
    switch (e->type) {
    case EventType::LeftMouseDown:
        // A second click sets this flag, and drags are then ignored until the next press;
        // mouseDown itself returns early on a double click.
        _doubleClickDown = e->clickCount == 2;
        mouseDown(*e);
        break;
    case EventType::LeftMouseDragged:
        if (!_doubleClickDown) mouseDragged(*e);
        break;
    case EventType::LeftMouseUp:
        mouseUp(*e);
        break;
    case EventType::RightMouseDown:
        rightMouseDown(*e);
        break;
    case EventType::MouseEntered:
        mouseEntered(*e);
        // MouseEntered is handled here and then still passed to the base widget, whose result is
        // returned.
        return quartz::LayerHostWidget::event(qtEvent);
    case EventType::ScrollWheel:
        scrollWheel(*e);
        break;
    case EventType::Magnify:
        magnifyWithEvent(*e);
        break;
    case EventType::Rotate:
        rotateWithEvent(*e);
        break;
    case EventType::BeginGesture:
        beginGestureWithEvent(*e);
        break;
    case EventType::EndGesture:
        endGestureWithEvent(*e);
        break;
    default:
        return quartz::LayerHostWidget::event(qtEvent);
    }
    // Every event handled by the switch is accepted and reported as consumed.
    qtEvent->accept();
    return true;
}

// ---- Mouse

void KXImageView::mouseDown(const Event& e) {
    if (_isDisabled) return;
    // The double-click action comes from user defaults and is compared case-insensitively, but the
    // post-process delegate receives the string unchanged.
    if (e.clickCount == 2) {
        const std::string action = foundation::UserDefaults::standardUserDefaults()
                                       .stringForKey("k_Double_Click_Action")
                                       .value_or("");
        const std::string key = foundation::lowered(action);
        const int64_t tool = _delegate ? _delegate->currentMainTool() : 0;
        // "hide bottom menu" goes to the post-process delegate only with tool 0 or 4 (0 when there
        // is no delegate); with any other tool it falls through to fit-to-screen.
        if (key == "hide bottom menu" && (tool == 0 || tool == 4)) {
            if (_postProcessDelegate) _postProcessDelegate->previewDoubleClickedWithActionString(action);
        } else if (key == "image fit to screen" || key == "hide bottom menu") {
            zoomToFitAnimated(true);
            commitChangesAnimated(false);
        }
        return;
    }
    // The click point and the view's bounds origin are the base from which mouseDragged measures
    // the pointer's travel.
    const Point p = e.location;
    _clickPoint = p;
    _originalOrigin = layer().bounds().origin;
    Layer& image = imageLayer();
    TransformAside aside(&image);

    // A click on the preview under the crosshair is forwarded in the preview layer's coordinates:
    // p (120,80), frame origin (100,50) and bounds origin (0,0) give (20,30).
    if (_previewImage && _previewLayer && wantsCrosshair() && currentCursorIs(_customCrosshairCursor) &&
        _postProcessDelegate) {
        const Rect f = _previewLayer->frame();
        const Rect b = _previewLayer->bounds();
        _postProcessDelegate->previewClickedAtPoint(
            Point{p.x - f.minX() + b.minX(), p.y - f.minY() + b.minY()}, f);
    }

    // Without cropping, a press starts a pan and turns auto-centering off; a Command-click centres
    // the picture, but returns early when a preview is shown.
    if (!_isCropOn) {
        _autoCenterEnabled = false;
        if (e.modifierFlags & appkit::CommandKey) {
            if (_previewImage) return;
            centerImageAnimated(true);
        }
        _startDragPoint = image.frame().origin;
        if (needsToShowOpenHand() && currentCursorIs(QCursor(Qt::OpenHandCursor)))
            setCursor(Qt::ClosedHandCursor);
        else if (!wantsCrosshair())
            setCursor(Qt::ArrowCursor);
        return;
    }

    // While cropping, a drag defaults to moving the whole frame from its origin.
    _startCropPoint = _cropFrame.origin;
    _cropDragCornerIndex = kWholeFrame;
    setCursor(needsToShowOpenHand() ? Qt::ClosedHandCursor : Qt::ArrowCursor);
    const struct {
        Rect handle;
        Point corner;
        const QCursor& cursor;
    } handles[] = {{ltCornerRect(), _ltCornerPosition, _customCropLeftCursor},
                   {rtCornerRect(), _rtCornerPosition, _customCropRightCursor},
                   {rbCornerRect(), _rbCornerPosition, _customCropLeftCursor},
                   {lbCornerRect(), _lbCornerPosition, _customCropRightCursor}};
    // The handles are tested in the order lt, rt, rb, lb and the first that holds the point wins;
    // its index picks the corner setter in mouseDragged and its cursor is restored on mouseUp.
    for (int64_t i = 0; i < 4; ++i) {
        if (!handles[i].handle.contains(p)) continue;
        setCursor(handles[i].cursor);
        _cropDragCornerIndex = i;
        _startCropPoint = handles[i].corner;
        _activeCropCursor = handles[i].cursor;
        return;
    }
    // A press outside the frame and its handles zeroes _startCropPoint, which mouseDragged reads
    // as a pan of the picture instead of a crop drag.
    if (!_cropFrame.contains(p)) {
        _autoCenterEnabled = false;
        _startCropPoint = Point{0, 0};
        _startDragPoint = image.frame().origin;
    }
}

// Clamps origin o of a rectangle of this size so that at least margin of it stays in view, above
// the bottom strip: with width 300, margin 100 and o.x -250, o.x becomes -200.
Point KXImageView::keptInside(Point o, Size size, double margin) const {
    // The view's own rectangle: its place in the window does not matter here.
    const Rect v = layer().bounds();
    const double b = bottomStrip();
    if (o.x + size.width - margin < v.minX()) o.x = margin - size.width;
    if (o.y + size.height - margin < b + v.minY()) o.y = b + margin - size.height;
    // On the right, o.x is capped at the view width less margin: width 800 with margin 100 turns
    // 750 into 700.
    if (o.x > v.width() - margin) o.x = v.width() - margin;
    if (o.y > v.height() - margin) o.y = v.height() - margin;
    return o;
}

// The frame is set inside a transaction with zero duration and actions disabled, so the move is
// not implicitly animated.
void KXImageView::moveImageLayerOrigin(Point origin) {
    Layer& image = imageLayer();
    TransformAside aside(&image);
    quartz::Transaction::begin();
    quartz::Transaction::setAnimationDuration(0);
    quartz::Transaction::setDisableActions(true);
    image.setFrame(Rect(origin, image.frame().size));
    quartz::Transaction::commit();
}

void KXImageView::mouseDragged(const Event& e) {
    if (_isDisabled) return;
    const Point p = e.location;
    // A crop drag needs a recorded crop start point; a zero point means the press was outside the
    // frame, so the picture pans instead.
    if (_isCropOn && !(_startCropPoint == Point{0, 0})) {
        Point P = offsetBy(_startCropPoint, _clickPoint, p, _originalOrigin);
        if (_cropDragCornerIndex < 0 || _cropDragCornerIndex > 3) {
            const Size s = _cropFrame.size;
            setCropFrame(Rect(keptInside(P, s, kFrameKeptInside), s));
        } else {
            if (_activeCropCursor) setCursor(*_activeCropCursor);
            // A corner clamps as a zero-size rectangle, so the point itself stays at least 5
            // points from the left and right edges and from the strip and top.
            P = keptInside(P, Size{0, 0}, kFrameKeptInside);
            switch (_cropDragCornerIndex) {
            case 0:
                setLtCornerPosition(P);
                break;
            case 1:
                setRtCornerPosition(P);
                break;
            case 2:
                setRbCornerPosition(P);
                break;
            default:
                setLbCornerPosition(P);
                break;
            }
            // After a corner moves, the frame is limited with the index of the dragged corner.
            limitCropFrameAfterDrag(_cropDragCornerIndex);
        }
        // The crop layer and the crop fields are refreshed on every drag step.
        redrawCropLayer();
        updateCropFields();
    } else {
        // With a preview shown, the picture does not pan.
        if (_previewImage) return;
        Layer& image = imageLayer();
        Rect moved;
        {
            TransformAside aside(&image);
            const Size s = image.frame().size;
            // The new origin is the starting origin plus the pointer's travel, clamped so that 100
            // points of the picture stay visible.
            moveImageLayerOrigin(keptInside(offsetBy(_startDragPoint, _clickPoint, p, _originalOrigin), s,
                                            kPictureKeptInside));
            moved = image.frame();
        }
        // The closed hand is shown only while the pointer is over the moved picture.
        if (moved.contains(p)) setCursor(Qt::ClosedHandCursor);
    }
    // The crop button is revalidated after every drag, whether cropping or panning.
    validateCropButton();
}

void KXImageView::mouseUp(const Event& e) {
    if (_isDisabled) return;
    // Every release reports the current scale to the delegate, whether or not it changed.
    if (_delegate) _delegate->imageScaleDidChange(_scale, this);
    if (needsToShowOpenHand() && imageLayer().frame().contains(e.location))
        setCursor(Qt::OpenHandCursor);
    else if (!wantsCrosshair())
        setCursor(Qt::ArrowCursor);
    // The cursor of the dragged handle is restored once and then cleared, so that a later drag
    // that hits no handle does not reuse it.
    if (_activeCropCursor && _isCropOn) {
        setCursor(*_activeCropCursor);
        _activeCropCursor.reset();
    }
    invalidateCursorRects();
}

void KXImageView::rightMouseDown(const Event& e) {
    const Point p = e.location;
    const Layer& target = _previewImage && _previewLayer ? *_previewLayer : imageLayer();
    const Rect f = target.frame(), b = target.bounds();
    const Point inLayer{p.x - f.minX() + b.minX(), p.y - f.minY() + b.minY()};
    if (!b.contains(inLayer) && p.y > kBackgroundMenuLowestY && _delegate)
        _delegate->showBackgroundPopUpFromPoint(p, this);
}

void KXImageView::mouseEntered(const Event&) {
    if (!_isDisabled) invalidateCursorRects();
}

// ---- Cursors

bool KXImageView::currentCursorIs(const QCursor& wanted) const {
    return cursor() == wanted;
}

// The flag is not cleared here; while it is set, resetCursorRects keeps the crosshair over the
// preview layer even when wantsCrosshair is false.
void KXImageView::forceCustomCursorSet() {
    _forceCustomCursor = true;
    invalidateCursorRects();
}

std::optional<QCursor> KXImageView::cursorRectAt(Point point) {
    // Answers nothing when no cursor rectangles have been built.
    return _cursorRects ? _cursorRects->cursorAt(point) : std::nullopt;
}

void KXImageView::resetCursorRects(appkit::CursorRects& rects) {
    if (_isDisabled) return;
    const double b = bottomStrip();
    if (needsToShowOpenHand()) {
        // The open hand covers the picture's frame; while cropping it is raised by the strip
        // height, and otherwise it is limited to extraVisibleRect when the picture is taller than
        // that.
        Rect r = imageLayer().frame();
        if (_isCropOn) {
            r.origin.y += b;
            r.size.height -= b;
        } else {
            const Rect visible = extraVisibleRect();
            if (r.height() > visible.height()) r = visible;
        }
        // The strip the browser covers, across the whole view.
        if (r.intersects(Rect(0, 0, width(), b))) {
            // Trims the part under the strip: with strip 60, minY 20 and height 400, the rectangle
            // becomes 360 tall starting at y 60.
            r.size.height -= b - r.minY();
            r.origin.y = b;
        }
        rects.addCursorRect(r, QCursor(Qt::OpenHandCursor));
    }
    if (((wantsCrosshair() && _previewImage) || _forceCustomCursor) && _previewLayer)
        rects.addCursorRect(_previewLayer->frame(), _customCrosshairCursor);
    // The left cursor goes on lt and rb and the right cursor on lb and rt, matching the handle
    // table in mouseDown.
    if (_isCropOn) {
        rects.addCursorRect(ltCornerRect(), _customCropLeftCursor);
        rects.addCursorRect(rbCornerRect(), _customCropLeftCursor);
        rects.addCursorRect(lbCornerRect(), _customCropRightCursor);
        rects.addCursorRect(rtCornerRect(), _customCropRightCursor);
    }
}

// ---- Wheel

void KXImageView::scrollWheel(const Event& e) {
    if (_isDisabled || _previewImage) return;
    const bool option = e.modifierFlags & appkit::OptionKey;
    // Between the begin and end of a trackpad gesture, scrolling without Option pans the picture.
    if (!option && _isGestureProcessed) {
        scrollFromEvent(e);
        validateCropButton();
        return;
    }
    // Precise (trackpad) deltas without Option are ignored outside a gesture; a wheel zooms only
    // when some modifier is held, and the sign of deltaY picks in or out.
    if (e.hasPreciseScrollingDeltas && !option) return;
    if (e.modifierFlags != 0) {
        if (e.deltaY > 0)
            zoomInAnimated(true);
        else if (e.deltaY < 0)
            zoomOutAnimated(true);
    }
    validateCropButton();
}

void KXImageView::scrollFromEvent(const Event& e) {
    if (_previewImage) return;
    // Deltas are negated unless the device inverts direction: deltaX 4, not inverted, gives dx
    // -10.
    const double sign = e.isDirectionInvertedFromDevice ? 1 : -1;
    const double dx = e.deltaX * kScrollFactor * sign, dy = e.deltaY * kScrollFactor * sign;
    if (dx == 0 && dy == 0) return;
    Layer& image = imageLayer();
    TransformAside aside(&image);
    const Rect f = image.frame();
    // dx is added to x and dy is subtracted from y, then the result is clamped with the 100-point
    // picture margin.
    moveImageLayerOrigin(keptInside(Point{f.minX() + dx, f.minY() - dy}, f.size, kPictureKeptInside));
}

// ---- Gestures

void KXImageView::magnifyWithEvent(const Event& e) {
    // A pinch is ignored once the gesture has rotated, and it marks zooming so that rotation is
    // ignored until the gesture ends.
    if (e.type != EventType::Magnify || _isRotationProcessed) return;
    _isZoomingProcessed = true;
    const float magnification = float(e.magnification);
    // Tiny magnifications still set the zooming flag but change nothing.
    if (std::fabs(magnification) < kSmallestMagnification) return;
    if (magnification > 0)
        zoomInAnimated(false, double(kPinchFactor));
    else
        zoomOutAnimated(false, double(kPinchFactor));
    validateCropButton();
}

void KXImageView::zoomInAnimated(bool animated, double factor) {
    if (_previewImage || !_imageLayer) return;
    const Rect f = _imageLayer->frame();
    // Zooming stops once the layer's content scale times its larger side exceeds kLargestZoomSide.
    if (contentScaleForLayer(_imageLayer.get()) * std::max(f.width(), f.height()) > kLargestZoomSide) return;
    const double oldScale = _scale;
    // The scale is capped at 1: 0.98 times 1.03 gives 1.0094, which becomes 1.
    setScale(std::min(1.0, _scale * factor));
    const double w = _correctedSize.width * _scale, h = _correctedSize.height * _scale;
    {
        TransformAside aside(_imageLayer.get());
        const Rect old = _imageLayer->frame();
        // The new frame keeps the old centre and is sized corrected size times scale, with its
        // origin rounded: midX 400 and width 301 give x round(249.5) = 250.
        const Rect frame(std::round(float(old.midX()) - float(w) / 2),
                         std::round(float(old.midY()) - float(h) / 2), w, h);
        _activeLayer = _imageLayer;
        handleLayerZoomSetAnimated(animated, frame);
    }
    // A redisplay is scheduled only when the old or the new scale is below 1.
    if (oldScale < 1 || _scale < 1) delayedSetNeedDisplayForImageLayer();
}

void KXImageView::zoomOutAnimated(bool animated, double factor) {
    // Zooming out has no bound here other than canZoomOut, and it resets _operation to 0.
    if (_previewImage || !_imageLayer || !canZoomOut()) return;
    _operation = 0;
    const double oldScale = _scale;
    setScale(_scale / factor);
    const double w = _correctedSize.width * _scale, h = _correctedSize.height * _scale;
    {
        TransformAside aside(_imageLayer.get());
        const Rect old = _imageLayer->frame();
        const Rect frame(std::round(float(old.midX()) - float(w) / 2),
                         std::round(float(old.midY()) - float(h) / 2), w, h);
        _activeLayer = _imageLayer;
        handleLayerZoomSetAnimated(animated, frame);
    }
    if (oldScale < 1 || _scale < 1) delayedSetNeedDisplayForImageLayer();
}

// Debounced: each call cancels the pending redraw by name and schedules another 0.1 s later, so a
// run of zoom steps redraws once.
void KXImageView::delayedSetNeedDisplayForImageLayer() {
    const QObject* target = this;
    appkit::DeferredCall::cancelPreviousPerformRequests(
        target, KXImageViewDeferredCalls::kDelayedSetNeedDisplayForImageLayer);
    appkit::DeferredCall::perform(target, KXImageViewDeferredCalls::kDelayedSetNeedDisplayForImageLayer, 0.1,
                                  [this] {
                                      if (_imageLayer) _imageLayer->setNeedsDisplay();
                                  });
}

void KXImageView::rotateWithEvent(const Event& e) {
    // Turning works only while cropping and only if the gesture has not zoomed.
    if (e.type != EventType::Rotate || _isZoomingProcessed || !_isCropOn) return;
    _isRotationProcessed = true;
    // The angle grows by a fortieth of the event's rotation: a rotation of 20 adds 0.5.
    rotate(_rotationAngle + double(float(e.rotation) / 40.0f));
    validateCropButton();
    if (_isCropOn) foundation::NotificationCenter::defaultCenter().postNotificationName(kAngleDegreesChanged);
}

void KXImageView::beginGestureWithEvent(const Event&) {
    _isGestureProcessed = true;
}

// Ending a gesture clears all three gesture flags, after letting the delegate finalize a rotation
// made while crop was off.
void KXImageView::endGestureWithEvent(const Event&) {
    validateCropButton();
    if (!_isCropOn && _isRotationProcessed && _delegate) _delegate->finalizeRotationGesture();
    _isGestureProcessed = _isZoomingProcessed = _isRotationProcessed = false;
}

// Folds the angle by 360 once, then counts whole 90-degree steps past 90 and adds one more when
// the remainder exceeds 15; positive angles answer negative multiples, e.g. 100 gives -90, 50
// gives -90, 10 gives 0, -100 gives 90.
double KXImageView::getValidatedRotationDegree(double a) {
    if (a >= 360)
        a -= 360;
    else if (a <= -360)
        a += 360;
    const bool positive = a >= 0;
    int n = 0;
    if (positive) {
        for (; a > 90; a -= 90)
            ++n;
    } else {
        for (; a < -90; a += 90)
            ++n;
    }
    const int k = std::fabs(a) > 15 ? n + 1 : n;
    return positive ? -k * 90.0 : k * 90.0;
}

void KXImageView::rotateViewAfterGesture(double degrees) {
    // The animation runs linearly over 0.1 s from the negated current angle to the target, in
    // radians, and stays on the layer after it finishes, with the view as its delegate.
    ++_countRotations;
    quartz::BasicAnimation turn("transform.rotation");
    turn.setDelegate(this);
    turn.setDuration(f32(0.1));
    turn.setTimingFunction(quartz::TimingFunction::linear());
    turn.setFillsForwards(true);
    turn.setRemovedOnCompletion(false);
    turn.setFromValue(f32(-(rotationAngle() / 180 * kPiF32)));
    // Ends where the turned picture stands, as every other turn of the view does.
    turn.setToValue(f32(degrees / 180 * kPiF32));
    imageLayer();
    const std::shared_ptr<Layer> turning = _imageLayer;
    turning->addAnimation(turn, "animateLayer");
    // The layer keeps the picture it shows now; the turned one appears when the layer is rebuilt.
    turning->displayIfNeeded();
    // The image is replaced only when the turned copy is non-null and differs; the angle returns
    // to 0 either way.
    graphics::ImagePtr turned = rotatedImage(_image, degrees);
    if (turned && turned != _image) replaceImage(std::move(turned));
    _rotationAngle = 0;
}

// ---- Drops

bool KXImageView::delegateReads(const QMimeData* pasteboard) const {
    // Reading needs a delegate, non-null mime data and the delegate's consent.
    return _delegate && pasteboard && _delegate->canReadDataFromPasteboard(pasteboard);
}

int KXImageView::draggingEntered(const QMimeData* pasteboard, bool sourceAllowsCopy) {
    // 1 means a copy drop is allowed, 0 means none.
    return delegateReads(pasteboard) && sourceAllowsCopy ? 1 : 0;
}

bool KXImageView::prepareForDragOperation(const QMimeData* pasteboard) {
    return delegateReads(pasteboard);
}

bool KXImageView::performDragOperation(const QMimeData* pasteboard) {
    // A drop is performed only when the delegate can read this data and also says it reads
    // pasteboards.
    if (!delegateReads(pasteboard) || !_delegate->respondsToReadDataFromPasteboard()) return false;
    _delegate->readDataFromPasteboard(pasteboard);
    return true;
}

void KXImageView::dragEnterEvent(QDragEnterEvent* event) {
    // Entering is answered exactly like a move, so the drop is accepted from the first event.
    dragMoveEvent(event);
}

void KXImageView::dragMoveEvent(QDragMoveEvent* event) {
    // Only the copy action is offered; anything else is ignored.
    if (draggingEntered(event->mimeData(), event->possibleActions() & Qt::CopyAction) == 1) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void KXImageView::dropEvent(QDropEvent* event) {
    // Both steps check delegateReads again, and the drop is accepted only when both succeed.
    if (prepareForDragOperation(event->mimeData()) && performDragOperation(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
