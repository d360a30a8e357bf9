#pragma once
// The ring a control draws while it has the keyboard focus. It shows only for focus that came
// from the keyboard (Tab, Shift+Tab), and keeps that through the window's losing and regaining
// activation; a click or the window's first activation gives focus without a ring.
#include "controls/KitColours.h"

#include <QColor>
#include <QPainterPath>

class QPainter;
class QWidget;

class FocusRing {
  public:
    static inline const QColor kColour = KitColours::kAccent;

    // Called from the control's focus-in handler.
    void focusIn(Qt::FocusReason reason);
    bool shows(const QWidget& control) const;
    // Strokes `outline` (in the control's coordinates) in the ring's colour and width.
    static void paint(QPainter& painter, const QPainterPath& outline);

  private:
    bool _byKeyboard = false;
};
