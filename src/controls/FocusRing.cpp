/*
 * Remembers whether the last focus came from the keyboard, and strokes the ring outline for
 * controls that show it.
 */
#include "controls/FocusRing.h"

#include <QPainter>
#include <QWidget>

void FocusRing::focusIn(Qt::FocusReason reason) {
    // Window activation and popup focus leave the flag as it was; any other reason clears it.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
        _byKeyboard = true;
    else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        _byKeyboard = false;
}

bool FocusRing::shows(const QWidget& control) const {
    return _byKeyboard && control.hasFocus();
}

void FocusRing::paint(QPainter& painter, const QPainterPath& outline) {
    painter.save();
    // Full opacity, so a control painted dimmed still gets a solid ring.
    painter.setOpacity(1.0);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kColour, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.restore();
}
