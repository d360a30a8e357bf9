// The mask canvas's window scrollers, kept in step with its visible part both ways, and the
// wheel and trackpad gestures that pan and zoom it.
#include "controls/KXScroller.h"
#include "imageview/CIMicroPaintView.h"
#include "platform/services/DesktopFeatures.h"

#include <QEvent>

#include <cmath>

namespace {

// The scrollers' lengths lose this much in the window layout that overlaps them.
constexpr double kOverlappingScrollersMargin = 33;
// Magnify events smaller than this in either direction are dropped: 0.005 does nothing, while
// -0.02 zooms out.
constexpr float kSmallestMagnification = 0.01f;

// Translates the scroller's hit part into the geometry's own enum; any part other than the knob or
// the two page areas becomes Other.
CanvasGeometry::ScrollerPart partOf(KXScroller::HitPart part) {
    switch (part) {
    case KXScroller::kKnob:
        return CanvasGeometry::ScrollerPart::Knob;
    case KXScroller::kDecrementPage:
        return CanvasGeometry::ScrollerPart::DecrementPage;
    case KXScroller::kIncrementPage:
        return CanvasGeometry::ScrollerPart::IncrementPage;
    default:
        return CanvasGeometry::ScrollerPart::Other;
    }
}

} // namespace

// Copies the parent's size and both scrollers' sizes into _geometry, so the scroll computations
// work from current sizes. A missing widget leaves its previous value in place. Each scroll
// handler calls this first.
void CIMicroPaintView::refreshGeometry() {
    if (const QWidget* parent = parentWidget())
        _geometry.superviewFrame = graphics::Rect(0, 0, parent->width(), parent->height());
    if (_hScroller)
        _geometry.horizontalScroller =
            graphics::Size{double(_hScroller->width()), double(_hScroller->height())};
    if (_vScroller)
        _geometry.verticalScroller =
            graphics::Size{double(_vScroller->width()), double(_vScroller->height())};
}

// Applies _frameState to the widgets. A scroller that is hidden keeps its old knob proportion and
// value, since both are set only when it is shown.
void CIMicroPaintView::showScrollerState() {
    const auto show = [](KXScroller* scroller, const ScrollerState& state) {
        if (!scroller) return;
        scroller->setHidden(!state.shown);
        if (!state.shown) return;
        scroller->setKnobProportion(state.knobProportion);
        scroller->setDoubleValue(state.value);
    };
    show(_hScroller, _frameState.horizontal);
    show(_vScroller, _frameState.vertical);
    if (_scrollerSqare) _scrollerSqare->setHidden(!_frameState.squareShown);
}

// Passing the same scroller again changes nothing. A replaced scroller is disconnected so it stops
// driving this view. A new scroller starts hidden until showScrollerState() reveals it.
void CIMicroPaintView::setControlVerticalScroller(KXScroller* vertical, KXScroller* horizontal,
                                                  QWidget* square) {
    const auto take = [this](QPointer<KXScroller>& field, KXScroller* scroller,
                             void (CIMicroPaintView::*action)(KXScroller*)) {
        if (field == scroller) return;
        if (field) disconnect(field, &KXScroller::action, this, nullptr);
        field = scroller;
        if (!scroller) return;
        scroller->hide();
        connect(scroller, &KXScroller::action, this,
                [this, action](KXScroller* sender) { (this->*action)(sender); });
    };
    take(_vScroller, vertical, &CIMicroPaintView::verticalScroll);
    take(_hScroller, horizontal, &CIMicroPaintView::horizontalScroll);
    if (_scrollerSqare != square) {
        _scrollerSqare = square;
        if (square) square->hide();
    }
    // The margin is recomputed on every attachment, from the desktop's overlay-scroller setting.
    _geometry.widthMargin =
        services::desktopHasFullScreenAndOverlayScrollers() ? kOverlappingScrollersMargin : 0;
}

// The geometry turns the hit part and the scroller's value, applied to the validated frame, into a
// new x. An empty result means the frame stays put. Only x changes; y and the size are kept.
void CIMicroPaintView::horizontalScroll(KXScroller* scroller) {
    if (!scroller) return;
    refreshGeometry();
    const graphics::Rect real = realFrame();
    const std::optional<double> x = _geometry.horizontalScrolled(
        partOf(scroller->hitPart()), scroller->doubleValue(), _geometry.validateFrame(real));
    if (!x) return;
    placeRealFrame(graphics::Rect(*x, real.minY(), real.width(), real.height()));
}

// The vertical counterpart: only y moves, from the same three inputs.
void CIMicroPaintView::verticalScroll(KXScroller* scroller) {
    if (!scroller) return;
    refreshGeometry();
    const graphics::Rect real = realFrame();
    const std::optional<double> y = _geometry.verticalScrolled(
        partOf(scroller->hitPart()), scroller->doubleValue(), _geometry.validateFrame(real));
    if (!y) return;
    placeRealFrame(graphics::Rect(real.minX(), *y, real.width(), real.height()));
}

// ---- Wheel and gestures

bool CIMicroPaintView::event(QEvent* qtEvent) {
    // Only wheel and native gesture events go through the adaptor; every other event goes straight
    // to the base view.
    if (qtEvent->type() != QEvent::Wheel && qtEvent->type() != QEvent::NativeGesture)
        return SampleCIView::event(qtEvent);
    const std::optional<appkit::Event> e = _eventAdaptor.eventFrom(*qtEvent, *this);
    // When the adaptor produces no event, the base view handles the Qt event untouched.
    if (!e) return SampleCIView::event(qtEvent);
    switch (e->type) {
    case appkit::EventType::ScrollWheel:
        scrollWheel(*e);
        break;
    case appkit::EventType::Magnify:
        magnifyWithEvent(*e);
        break;
    case appkit::EventType::BeginGesture:
        beginGestureWithEvent(*e);
        break;
    case appkit::EventType::EndGesture:
        endGestureWithEvent(*e);
        break;
    default:
        return SampleCIView::event(qtEvent);
    }
    // Accepting marks the event as handled, so it is not passed on to parent widgets.
    qtEvent->accept();
    return true;
}

// Without Option and with _isGestureProcessed set, the wheel pans. Otherwise precise-delta input
// without Option is ignored, and the remaining cases zoom by the sign of deltaY. For example, a
// plain mouse wheel with deltaY 1 zooms in, and deltaY 0 does nothing.
void CIMicroPaintView::scrollWheel(const appkit::Event& e) {
    const bool option = e.modifierFlags & appkit::OptionKey;
    if (!option && _isGestureProcessed) {
        scrollFromEvent(e);
        return;
    }
    if (e.hasPreciseScrollingDeltas && !option) return;
    if (e.deltaY > 0)
        zoomIn();
    else if (e.deltaY < 0)
        zoomOut();
}

void CIMicroPaintView::scrollFromEvent(const appkit::Event& e) {
    refreshGeometry();
    graphics::Rect moved = realFrame();
    // Only the origin is replaced, computed from the scrolling deltas against the validated frame;
    // the size stays the same.
    moved.origin = _geometry.scrolledBy(e.scrollingDeltaX, e.scrollingDeltaY, _geometry.validateFrame(moved));
    placeRealFrame(moved);
}

void CIMicroPaintView::magnifyWithEvent(const appkit::Event& e) {
    // The type is rechecked, so a direct call with some other event has no effect.
    if (e.type != appkit::EventType::Magnify) return;
    const float magnification = float(e.magnification);
    if (std::fabs(magnification) < kSmallestMagnification) return;
    if (magnification > 0)
        zoomIn();
    else
        zoomOut();
}
