#pragma once
// Where the editor's window opens: inside the available area of its screen (the desktop's panels
// left out), so neither the window nor a panel along its edge opens off screen. A laptop at
// 1366x768, or a 1920x1080 screen scaled by 1.5, is smaller than the window's wish.
#include <QRect>
#include <QSize>

class QWidget;

namespace WindowFit {

// The frame moved and shrunk into the available area, never below the window's minimum size.
QRect fitted(const QRect& frame, const QRect& available, const QSize& minimum);

// A window of the wished size, centred in the available area, then fitted.
QRect centred(const QSize& wished, const QRect& available, const QSize& minimum);

// Fits a shown top-level window, its decorations included (known only once it is shown), into
// the available area of its screen. Full-screen, maximised and minimised windows are left alone.
void keepOnScreen(QWidget* window);

} // namespace WindowFit
