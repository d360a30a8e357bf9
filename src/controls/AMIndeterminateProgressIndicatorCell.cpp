/*
 * Draws a twelve-spoke spinner whose spokes fade behind a leading spoke. The setters store the
 * value, colour and flags and ask for a repaint. spokesInFrame builds the spoke lines and alphas
 * in a y-up frame, and drawInteriorWithFrame flips them into painter rows and strokes each one. A
 * stopped spinner draws only when displayedWhenStopped is set, and then its leading spoke always
 * points down.
 */
#include "controls/AMIndeterminateProgressIndicatorCell.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

void AMIndeterminateProgressIndicatorCell::setDoubleValue(double value) {
    // std::clamp hands a NaN back unchanged, so the test on the next line is what turns a NaN into
    // 0.
    _doubleValue = std::clamp(value, 0.0, 1.0);
    if (std::isnan(value)) _doubleValue = 0;
    // Turning a stopped spinner that draws nothing would still repaint whatever lies under it.
    if (_spinning || _displayedWhenStopped) update();
}

void AMIndeterminateProgressIndicatorCell::setDisplayedWhenStopped(bool on) {
    _displayedWhenStopped = on;
    update();
}

void AMIndeterminateProgressIndicatorCell::setSpinning(bool on) {
    _spinning = on;
    update();
}

void AMIndeterminateProgressIndicatorCell::setObjectValue(const QVariant& value) {
    // A QString can convert to bool, so strings are ruled out by type; an invalid or unconvertible
    // value stops the spinner.
    const bool answersBool =
        value.isValid() && value.canConvert<bool>() && value.metaType().id() != QMetaType::QString;
    setSpinning(answersBool && value.toBool());
}

void AMIndeterminateProgressIndicatorCell::setColor(const QColor& colour) {
    _color = colour;
    _red = float(colour.redF());
    _green = float(colour.greenF());
    _blue = float(colour.blueF());
    update();
}

AMIndeterminateProgressIndicatorCell::Spokes
AMIndeterminateProgressIndicatorCell::spokesInFrame(const QRectF& frame, bool flipped) const {
    Spokes result;
    if (!_spinning && !_displayedWhenStopped) return result;
    // The value (0 to 1) picks one of 13 steps. For example, 0.5 gives step 6 and a leading angle
    // of 270 + 180 degrees; 1.0 gives step 12, which lands on the same angle as 0.
    const int step = int(std::lround(_doubleValue * 12));
    const double s = std::min(frame.width(), frame.height());
    // The centre's x is half the shorter side from the left edge, so a wide frame keeps the
    // spinner at its left.
    const QPointF centre(frame.x() + s / 2, frame.y() + frame.height() / 2);
    const bool large = s >= 32;
    // For example, s = 32 gives spokes from 7.36 to 12.16 points with a width of 2.56; s = 16
    // gives 4.32 to 7.68 with a width of 1.28.
    const double inner = (large ? 0.23 : 0.27) * s, outer = (large ? 0.38 : 0.48) * s;
    result.lineWidth = 0.08 * s;
    double angle = _spinning ? 270.0 + step * 30.0 : 270.0;
    const double direction = flipped ? 1 : -1;
    for (int i = 0; i < 12; ++i) {
        const double radians = angle * M_PI / 180;
        const QPointF unit(std::cos(radians), std::sin(radians));
        result.spokes.push_back(
            {QLineF(centre + unit * inner, centre + unit * outer), 1 - 0.25 * std::sqrt(double(i))});
        angle -= 30.0 * direction;
    }
    return result;
}

void AMIndeterminateProgressIndicatorCell::drawInteriorWithFrame(QPainter& painter,
                                                                 const QRectF& frame) const {
    // Computed in the y-up frame the spinner was designed for, then turned into painter rows.
    const Spokes spokes = spokesInFrame(QRectF(frame.x(), 0, frame.width(), frame.height()), false);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto toPainter = [&](QPointF p) { return QPointF(p.x(), frame.y() + frame.height() - p.y()); };
    for (const Spoke& spoke : spokes.spokes) {
        QColor colour;
        colour.setRgbF(_red, _green, _blue, float(spoke.alpha));
        painter.setPen(QPen(colour, spokes.lineWidth, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(toPainter(spoke.line.p1()), toPainter(spoke.line.p2()));
    }
    painter.restore();
}

void AMIndeterminateProgressIndicatorCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawInteriorWithFrame(painter, QRectF(rect()));
}
