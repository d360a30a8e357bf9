/*
 * Runs the toolbar slider: a bar drawn from three tiles, then the minus button, the optional value
 * box and the plus button, laid out left to right. The value lives in _doubleValue and is kept
 * within _minValue to _maxValue. Each change goes through validateKnobPositionAnimated, which
 * turns the value into the knob's x, refreshes the box text and informs accessibility. Mouse
 * presses, keys, the box's delegate callbacks and the repeat timer all change the value and then
 * emit action themselves. validateSlider must run once before anything shows: until it sets
 * _built, painting, resizing and knob placement do nothing.
 */
#include "controls/KXSlider.h"

#include "controls/KXSliderAccessible.h"
#include "controls/KXSliderValueField.h"
#include "controls/KitColours.h"
#include "controls/SharedBundle.h"
#include "controls/TileDrawing.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The pattern comes from the slider's settings and must expect exactly one double; snprintf
// truncates output longer than 63 bytes.
QString formatted(const std::string& format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format.c_str(), value);
    return QString::fromUtf8(text);
}

// A tile centred vertically (y-up and y-down agree up to rounding: measured from the bottom here).
QRectF centredTile(double x, double width, const QImage& image, int H) {
    const double h = TileDrawing::pointSize(image).height();
    // Rounds the gap below the tile to a whole unit. For H 22 and a tile 7 high, (22 - 7) / 2 =
    // 7.5 rounds to 8, so the rect's top is 22 - 8 - 7 = 7.
    const double yUp = std::lround((H - h) / 2);
    return QRectF(x, H - yUp - h, width, h);
}

} // namespace

KXSlider::KXSlider(QWidget* parent) : QWidget(parent) {
    // Tracking is on so that mouseMoveEvent arrives without a button held, which drives the bar's
    // hover highlight.
    setMouseTracking(true);
    // Reached with Tab; a click does not take the arrow keys from the window.
    setFocusPolicy(Qt::TabFocus);
    KXSliderAccessible::install();
    // A press on the bar away from the knob grabs the knob only if it is held for 300 ms. Release
    // stops this timer first, so a quick click never grabs.
    _scheduledGrab.setSingleShot(true);
    _scheduledGrab.setInterval(300);
    connect(&_scheduledGrab, &QTimer::timeout, this, [this] {
        _knobSelected = true;
        update();
    });
    // step restarts this single-shot timer each time. While plus or minus is held, the timeout
    // steps again, which restarts the timer, so the value steps every 100 ms until release stops
    // it.
    _repeat.setSingleShot(true);
    _repeat.setInterval(100);
    connect(&_repeat, &QTimer::timeout, this, [this] {
        if (_pausedIncreasing) return;
        if (_increaseSelected)
            step(+1);
        else if (_decreaseSelected)
            step(-1);
    });
    // The animation moves only _knobDisplayX, the drawn position. _knobFrame already holds the
    // final frame, so hit tests use the target.
    _knobAnimation.setDuration(250);
    _knobAnimation.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&_knobAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& x) {
        _knobDisplayX = x.toInt();
        update();
    });
}

KXSlider::~KXSlider() {
    // Stopped first so that no valueChanged callback reaches a slider being destroyed. The cursor
    // is popped so a drag's override cursor does not outlive the slider.
    _knobAnimation.stop();
    popSelectionCursor();
}

void KXSlider::popSelectionCursor() {
    // Only the cursor this drag pushed: one another part of the program set stays.
    if (!std::exchange(_pushedSelectionCursor, false)) return;
    QApplication::restoreOverrideCursor();
}

// Resets range 0 to 1, range 100, value 0.5 and no default. It recreates the value box only when a
// box width is set and fills in missing button image names. The frames are laid out and the knob
// starts at x = H before the animated placement. setDoubleValue here only clamps, because _built
// is still false.
void KXSlider::validateSlider() {
    _maxValueRange = 100;
    _minValue = 0;
    _maxValue = 1;
    _defaultValue = kNoDefault;
    setDoubleValue(0.5);
    const int W = width(), H = height();
    // The box width comes from the optional number, truncated to int. Unset means 0, so the bar
    // takes the box's space.
    const int F = _valueTextFieldWidthNumber ? int(float(*_valueTextFieldWidthNumber)) : 0;
    delete _valueLabel;
    _valueLabel = nullptr;
    if (_valueTextFieldWidthNumber) {
        _valueLabel = new KXSliderValueField(QSize(F, H), this);
        _valueLabel->move(W - F - H, 0);
        _valueLabel->setDelegate(this);
        _valueLabel->show();
    }
    // Only a missing normal image falls back to the minus and minus_on pair; the comma assigns
    // both. A normal image without a pressed variant is reused when pressed.
    if (_decreaseButtonImageName.empty())
        _decreaseButtonImageName = "minus", _decreaseButtonImageNameSelected = "minus_on";
    else if (_decreaseButtonImageNameSelected.empty())
        _decreaseButtonImageNameSelected = _decreaseButtonImageName;
    if (_increaseButtonImageName.empty())
        _increaseButtonImageName = "plus", _increaseButtonImageNameSelected = "plus_on";
    else if (_increaseButtonImageNameSelected.empty())
        _increaseButtonImageNameSelected = _increaseButtonImageName;
    // The frames must exist before the knob is placed, because placement reads the bar and knob
    // widths.
    layoutFrames();
    _knobFrame.moveLeft(H);
    _knobDisplayX = H;
    _built = true;
    // When the slider is visible, the knob slides from x = H to the value's position.
    validateKnobPositionAnimated(true);
}

// Example with W 200, H 20 and box width 40: the bar spans 0 to 120, minus sits at 120, the box at
// 140 and plus at 180, each button H square.
void KXSlider::layoutFrames() {
    const int W = width(), H = height();
    const int F = _valueTextFieldWidthNumber ? int(float(*_valueTextFieldWidthNumber)) : 0;
    if (_valueLabel) _valueLabel->setGeometry(W - F - H, 0, F, H);
    _decreaseFrame = QRect(W - F - 2 * H, 0, H, H);
    _increaseFrame = QRect(W - H, 0, H, H);
    _barFrame = QRect(0, 0, W - F - 2 * H, H);
    _knobFrame = QRect(_knobFrame.x(), 0, H, H);
}

void KXSlider::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Before validateSlider the frames are empty and nothing may be placed.
    if (!_built) return;
    // Keep the value and bounds; only the frames follow the new size (each skin lays out its own:
    // the knob's travel must end where that skin's bar is drawn).
    layoutFrames();
    // Not animated, so the knob tracks the new size at once instead of trailing behind it.
    validateKnobPositionAnimated(false);
}

double KXSlider::validateDoubleValue(double value) const {
    // A NaN passes both comparisons and is returned unchanged.
    if (value < _minValue) return _minValue;
    if (value > _maxValue) return _maxValue;
    return value;
}

void KXSlider::setDoubleValue(double value) {
    // The raw value is compared before clamping. An equal value skips the label refresh and the
    // accessibility event, while a repeated out-of-range value clamps again.
    if (value == _doubleValue) return;
    _doubleValue = validateDoubleValue(value);
    validateKnobPositionAnimated(false);
}

void KXSlider::setShowNegativeValue(bool on) {
    _isShowNegativeValue = on;
    update();
}

void KXSlider::setShowRealValue(bool on) {
    if (on == _isShowRealValue) return;
    _isShowRealValue = on;
    // Leaving real display goes through validateSlider, which also resets the bounds, value and
    // default. Entering it only rewrites the box text.
    if (!on)
        validateSlider();
    else
        validateValueLabel();
}

void KXSlider::setHiddenBackground(bool hidden) {
    _isHiddenBackground = hidden;
    update();
}

void KXSlider::placeKnobX(int x, bool animated) {
    _knobFrame.moveLeft(x);
    // The running animation stops so that a new target replaces the old one. The knob animates
    // only when visible and when the drawn x differs; otherwise it jumps.
    _knobAnimation.stop();
    if (animated && isVisible() && _knobDisplayX != x) {
        _knobAnimation.setStartValue(_knobDisplayX);
        _knobAnimation.setEndValue(x);
        _knobAnimation.start();
    } else {
        _knobDisplayX = x;
        update();
    }
}

void KXSlider::validateKnobPositionAnimated(bool animated) {
    if (!_built) return;
    const double span = _maxValue - _minValue;
    // An empty range has nowhere to move the knob to.
    const double fraction = span > 0 ? (validateDoubleValue(_doubleValue) - _minValue) / span : 0.0;
    placeKnobX(nearest(fraction * (_barFrame.width() - _knobFrame.width())), animated);
    // While the box itself is setting the value, its text is left alone so that typing is not
    // overwritten.
    if (!_isNeedSetDoubleValueWithoutValidation) validateValueLabel();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, _doubleValue);
        QAccessible::updateAccessibility(&changed);
    }
}

// With range 100, min -1, max 1 and value 0, the result is 1 / 2 × 100 = 50. An empty or inverted
// range gives 0.
int64_t KXSlider::getValueInPerscentsFromValue(double value) const {
    const double span = _maxValue - _minValue;
    if (!(span > 0)) return 0;
    return int64_t(std::llround((value - _minValue) / span * double(_maxValueRange)));
}

double KXSlider::getValueFromPerscent(double percent) const {
    const double R = double(_maxValueRange);
    if (R == 0) return _minValue;
    // Integer halving, so a range of 101 centres on 50. With negative display the percent is an
    // offset from that centre.
    const double halfR = double(_maxValueRange / 2);
    const double p = _isShowNegativeValue ? percent + halfR : percent;
    // With min -1, max 1, range 100 and negative display, percent -25 gives p 25 and -1 + 2 × 25 /
    // 100 = -0.5.
    return _minValue + (_maxValue - _minValue) * p / R;
}

double KXSlider::valueForXPosition(double x) const {
    const double X = _barFrame.x(), K = _knobFrame.width(), B = _barFrame.width();
    // The value follows the knob's centre. A point within half a knob of either end, or a bar no
    // wider than the knob, gives the bound.
    if (x < X + K / 2 || B <= K) return _minValue;
    if (x > X + B - K / 2) return _maxValue;
    // With X 0, K 20, B 120 and range 0 to 1, x 60 gives (60 - 10) / 100 = 0.5.
    return _minValue + (x - X - K / 2) * (_maxValue - _minValue) / (B - K);
}

QString KXSlider::valueText() const {
    if (_isShowRealValue) return formatted(_valueTextFieldFormat, _doubleValue);
    const int64_t p = getValueInPerscentsFromValue(_doubleValue);
    // Negative display shows a signed offset from the centre. With range 100, percent 75 shows
    // "+25" and percent 50 shows "0".
    if (_isShowNegativeValue) {
        const int64_t q = p - int64_t(_maxValueRange / 2);
        return q == 0 ? QString("0") : QString::asprintf("%+lld", (long long)q);
    }
    // Otherwise the percent is formatted; the default "%.f" shows 75 as "75".
    return formatted(_valueTextFieldFormat, double(p));
}

void KXSlider::validateValueLabel() {
    if (_valueLabel) _valueLabel->setStringValue(valueText());
}

void KXSlider::step(int direction) {
    // Each step is one thirtieth of the span, clamped to the bounds.
    const double delta = (_maxValue - _minValue) / 30;
    _doubleValue =
        direction > 0 ? std::min(_maxValue, _doubleValue + delta) : std::max(_minValue, _doubleValue - delta);
    validateKnobPositionAnimated(false);
    // Restarted on every step, including increase, decrease and keys. The timeout steps again only
    // while a button is still selected.
    _repeat.start();
}

void KXSlider::increase() {
    step(+1);
}
void KXSlider::decrease() {
    step(-1);
}

void KXSlider::textFieldValueWasChangedTo(int64_t value) {
    // The flag suppresses the box refresh inside setDoubleValue, so the text being typed stays as
    // typed. It is cleared before the action is sent.
    _isNeedSetDoubleValueWithoutValidation = true;
    setDoubleValue(_isShowRealValue ? double(value) : getValueFromPerscent(double(value)));
    _isNeedSetDoubleValueWithoutValidation = false;
    sendAction();
}

void KXSlider::textFieldValueChangingWasFinished(int64_t value) {
    // Here the box is refreshed with the value's normalised text, since the flag is not set.
    setDoubleValue(_isShowRealValue ? double(value) : getValueFromPerscent(double(value)));
    sendAction();
}

void KXSlider::setSliderBarSelected(bool selected) {
    if (selected == _sliderSelected) return;
    _sliderSelected = selected;
    // The caption is held through QPointer, so a deleted caption is skipped.
    if (_caption) {
        QPalette palette = _caption->palette();
        palette.setColor(QPalette::WindowText, selected ? QColor(Qt::white) : KitColours::kLabel);
        _caption->setPalette(palette);
    }
    update();
}

void KXSlider::paintBar(QPainter& painter) {
    // The "_on" tile set is used while the bar is highlighted.
    const std::string on = _sliderSelected ? "_on" : "";
    const QImage left = imageNamedAdditional("adjuster_bar" + on + "_left");
    const QImage centre = imageNamedAdditional("adjuster_bar" + on + "_center");
    const QImage right = imageNamedAdditional("adjuster_bar" + on + "_right");
    const int H = height(), B = _barFrame.width();
    const double lw = TileDrawing::pointSize(left).width(), rw = TileDrawing::pointSize(right).width();
    // The left and right caps keep their widths and the centre tile stretches between them. With B
    // 120 and caps 4 wide, the centre starts at 4 and is 112 wide.
    if (!left.isNull()) painter.drawImage(centredTile(0, lw, left, H), left);
    if (!right.isNull()) painter.drawImage(centredTile(B - rw, rw, right, H), right);
    if (!centre.isNull()) painter.drawImage(centredTile(lw, B - lw - rw, centre, H), centre);
    if (!_adjusterBarAdditionalImageName.empty()) {
        const QImage extra = imageNamedAdditional(_adjusterBarAdditionalImageName);
        const double h = TileDrawing::pointSize(extra).height();
        // The extra image is inset 4 on each side. Its gap is floored, so 7.5 becomes 7 where
        // centredTile would round to 8.
        const double yUp = std::floor((H - h) / 2);
        if (!extra.isNull()) painter.drawImage(QRectF(4, H - yUp - h, B - 8, h), extra);
    }
}

void KXSlider::paintEvent(QPaintEvent*) {
    if (!_built) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!_isHiddenBackground) paintBar(painter);
    const auto drawIn = [&](const QRect& frame, const std::string& name) {
        const QImage image = imageNamedAdditional(name);
        if (image.isNull() || frame.isEmpty()) return;
        QSizeF size = TileDrawing::pointSize(image);
        // The image is scaled to fit its frame keeping its aspect, then centred. A 30 × 20 image
        // in a 20 × 20 frame becomes 20 × 13.3, offset 3.3 down.
        size.scale(QSizeF(frame.size()), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(QPointF(frame.x() + (frame.width() - size.width()) / 2,
                                         frame.y() + (frame.height() - size.height()) / 2),
                                 size),
                          image);
    };
    if (!_decreaseFrame.isEmpty())
        drawIn(_decreaseFrame,
               _decreaseSelected ? _decreaseButtonImageNameSelected : _decreaseButtonImageName);
    if (!_increaseFrame.isEmpty())
        drawIn(_increaseFrame,
               _increaseSelected ? _increaseButtonImageNameSelected : _increaseButtonImageName);
    QRect knob = _knobFrame;
    // The knob is drawn at the animated x, while _knobFrame keeps the target for hit tests.
    knob.moveLeft(_knobDisplayX);
    drawIn(knob, knobImageName(_knobSelected).toStdString());
    if (_focusRing.shows(*this)) {
        QPainterPath outline;
        // The ring follows the knob, inset 1 so it stays inside the frame.
        outline.addEllipse(QRectF(knob).adjusted(1, 1, -1, -1));
        FocusRing::paint(painter, outline);
    }
}

// Left and Down decrease, Right and Up increase. Other keys go to QWidget so that they can
// propagate.
void KXSlider::keyPressEvent(QKeyEvent* event) {
    int direction = 0;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        direction = -1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        direction = +1;
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    const double before = _doubleValue;
    step(direction);
    _repeat.stop(); // a held key repeats by itself
    // At a bound the step changes nothing, so no action is sent.
    if (_doubleValue != before) sendAction();
}

void KXSlider::focusInEvent(QFocusEvent* event) {
    // The reason is recorded so paintEvent can ask _focusRing whether to draw the ring.
    _focusRing.focusIn(event->reason());
    QWidget::focusInEvent(event);
    update();
}

void KXSlider::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void KXSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint point = event->position().toPoint();
    // Remembered so that release can tell whether the press moved the value.
    _valueAtPress = _doubleValue;
    if (_increaseFrame.contains(point) || _decreaseFrame.contains(point)) {
        // Press and hold on plus or minus steps until release.
        (_increaseFrame.contains(point) ? _increaseSelected : _decreaseSelected) = true;
        _pausedIncreasing = false;
        step(_increaseSelected ? +1 : -1);
        update();
        return;
    }
    // A knob press grabs at once. A bar press highlights the bar and grabs only after 300 ms.
    // Presses elsewhere, such as on the value box, are ignored.
    if (_knobFrame.contains(point)) {
        _knobSelected = true;
    } else if (_barFrame.contains(point)) {
        setSliderBarSelected(true);
        _scheduledGrab.start();
    } else {
        return;
    }
    // Either way the value jumps to the pointer, so even a press on the knob recentres it under
    // the pointer. No action is sent until a move or the release.
    _doubleValue = validateDoubleValue(valueForXPosition(point.x()));
    validateKnobPositionAnimated(false);
}

void KXSlider::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt delivers this instead of the second press. The flag lets the release that follows restore
    // the default.
    _doubleClick = true;
    mousePressEvent(event);
}

void KXSlider::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // Without the left button a move only updates the hover highlight.
    if (!(event->buttons() & Qt::LeftButton)) {
        setSliderBarSelected(_barFrame.contains(point));
        return;
    }
    if (!_knobSelected) return;
    _doubleValue = validateDoubleValue(valueForXPosition(point.x()));
    validateKnobPositionAnimated(false);
    // A continuous slider reports every drag step; otherwise only the release reports.
    if (_continuous) sendAction();
    // The cursor is pushed at most once per drag and popped on release.
    if (_selectionCursor && !_pushedSelectionCursor) {
        QApplication::setOverrideCursor(*_selectionCursor);
        _pushedSelectionCursor = true;
    }
}

void KXSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Stopped so that a quick bar click released before 300 ms never grabs the knob.
    _scheduledGrab.stop();
    const bool doubleClick = std::exchange(_doubleClick, false);
    // A hold on plus or minus sends one action for the whole hold, even at a bound.
    if (_increaseSelected || _decreaseSelected) {
        _repeat.stop();
        _increaseSelected = _decreaseSelected = false;
        update();
        sendAction();
        return;
    }
    // The hover state is recomputed at the release point.
    setSliderBarSelected(_barFrame.contains(event->position().toPoint()));
    // Neither a grabbed knob nor a bar still under the pointer, so this was a bar press released
    // elsewhere.
    if (!_knobSelected && !_sliderSelected) {
        // A bar press released off the bar still moved the value: the owner must hear of it.
        if (_doubleValue != _valueAtPress) sendAction();
        return;
    }
    // The cursor setting is cleared as well, so a later drag pushes no cursor unless one is set
    // again.
    if (_selectionCursor) {
        popSelectionCursor();
        _selectionCursor.reset();
    }
    // A double click on the knob restores the default unless it is kNoDefault.
    if (_knobSelected && doubleClick && _defaultValue != kNoDefault) setDoubleValue(_defaultValue);
    _knobSelected = false;
    sendAction();
    update();
}

void KXSlider::leaveEvent(QEvent* event) {
    // Leaving the widget clears the bar highlight and the caption colour.
    setSliderBarSelected(false);
    QWidget::leaveEvent(event);
}
