/*
 * Turns the base slider into a bar-only variant. Set-up fixes the range to 0–1 with the value at
 * 0.5, removes the base value label and makes the knob a square as tall as the widget. The bar is
 * drawn from four bundle images: two fixed end caps, a colour fill and a centre strip. The fill
 * and centre strip follow the knob's drawn position, so both move with the knob animation. The
 * value text goes into a label the owner supplies, refreshed through validateValueLabel.
 */
#include "controls/KXJRVSlider.h"

#include "controls/KXSliderValueField.h"
#include "controls/SharedBundle.h"
#include "controls/TileDrawing.h"

#include <QLabel>
#include <QPainter>
#include <cmath>

namespace {
// Converts a y-up placement into Qt's y-down rect, centring the strip vertically and rounding the
// gap below it. For H = 20 and h = 5, yUp is lround(7.5) = 8, so the rect's top is 20 - 8 - 5 = 7.
QRectF centred(double x, double width, double h, int H) {
    const double yUp = std::lround((H - h) / 2);
    return QRectF(x, H - yUp - h, width, h);
}
} // namespace

void KXJRVSlider::validateSlider() {
    _maxValueRange = 100;
    _minValue = 0;
    _maxValue = 1;
    _defaultValue = kNoDefault;
    setDoubleValue(0.5);
    // Deleting a null pointer does nothing, so this also works when no label was made. Setting the
    // pointer to null afterwards stops later code from reaching the freed label.
    delete _valueLabel;
    _valueLabel = nullptr;
    const int H = height();
    // The frames are laid out before the knob is moved, and both the knob frame and the drawn knob
    // position are set to H, so they agree before the animated update runs.
    layoutFrames();
    _knobFrame.moveLeft(H);
    _knobDisplayX = H;
    _built = true;
    validateKnobPositionAnimated(true);
}

void KXJRVSlider::layoutFrames() {
    const int W = width(), H = height();
    _barFrame = QRect(0, 0, W, H);
    // This slider has no plus or minus buttons, so their frames are empty. The knob keeps its
    // current x while its size becomes H by H.
    _decreaseFrame = _increaseFrame = QRect();
    _knobFrame = QRect(_knobFrame.x(), 1, H, H); // y-up -1: one point lower than the bar
}

QRectF KXJRVSlider::fillFrame() const {
    const double h = TileDrawing::pointSize(imageNamedAdditional("jrv_adjuster_bar_color")).height();
    // Uses the knob frame rather than the drawn position. The fill starts 5 points in and is as
    // wide as the knob's x, so with the knob at 40 it spans 5 to 45.
    return centred(5, knobFrame().x(), h, height());
}

QRectF KXJRVSlider::rightPartFrame() const {
    const QImage right = imageNamedAdditional("jrv_adjuster_bar_back_right");
    const double rightX = width() - TileDrawing::pointSize(right).width() - 5;
    const double h = TileDrawing::pointSize(imageNamedAdditional("jrv_adjuster_bar_back_center")).height();
    const double start = knobFrame().x() + knobFrame().width() / 2.0;
    // Runs from the knob's middle to a point 5 points plus the right cap's width short of the
    // right edge. The width is clamped to zero once the knob passes that point.
    return centred(start, std::max(0.0, rightX - start), h, height());
}

void KXJRVSlider::validateValueLabel() {
    if (_jrvValueLabel) _jrvValueLabel->setText(valueText());
    update();
}

void KXJRVSlider::paintBar(QPainter& painter) {
    const QImage left = imageNamedAdditional("jrv_adjuster_bar_back_left");
    const QImage right = imageNamedAdditional("jrv_adjuster_bar_back_right");
    const QImage centre = imageNamedAdditional("jrv_adjuster_bar_back_center");
    const QImage fill = imageNamedAdditional("jrv_adjuster_bar_color");
    const int H = height(), W = width();
    // Fill and right part follow the knob as drawn, so they move with its animation.
    QRect knob = knobFrame();
    knob.moveLeft(knobDisplayX());
    const QSizeF l = TileDrawing::pointSize(left), r = TileDrawing::pointSize(right);
    if (!left.isNull()) painter.drawImage(centred(5, l.width(), l.height(), H), left);
    if (!right.isNull()) painter.drawImage(centred(W - r.width() - 5, r.width(), r.height(), H), right);
    // A knob at x = 0 would give a zero-width fill, so the fill is skipped.
    if (!fill.isNull() && knob.x() > 0)
        painter.drawImage(centred(5, knob.x(), TileDrawing::pointSize(fill).height(), H), fill);
    // The centre strip starts at the knob's middle so the knob covers its left end. The strip is
    // skipped when the knob sits at or past the right cap.
    const double start = knob.x() + knob.width() / 2.0, end = W - r.width() - 5;
    if (!centre.isNull() && end > start)
        painter.drawImage(centred(start, end - start, TileDrawing::pointSize(centre).height(), H), centre);
}
