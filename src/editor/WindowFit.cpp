/*
 * Computes window frames that lie inside a screen's available area. fitted shrinks a frame to the
 * area, then clamps its position. centred sizes and centres a frame before handing it to fitted.
 * keepOnScreen applies fitted to a shown window, with the area narrowed by the window's
 * decorations.
 */
#include "editor/WindowFit.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace WindowFit {

QRect fitted(const QRect& frame, const QRect& available, const QSize& minimum) {
    // The area caps the size first and the minimum raises it after, so the minimum wins: 1200x900
    // in a 1366x728 area with minimum 800x600 becomes 1200x728.
    const QSize size = frame.size().boundedTo(available.size()).expandedTo(minimum);
    // A screen smaller than the minimum keeps the window's top-left corner, and so its title, on it.
    const int x = std::clamp(frame.x(), available.left(),
                             std::max(available.left(), available.left() + available.width() - size.width()));
    const int y = std::clamp(frame.y(), available.top(),
                             std::max(available.top(), available.top() + available.height() - size.height()));
    return QRect(QPoint(x, y), size);
}

QRect centred(const QSize& wished, const QRect& available, const QSize& minimum) {
    QRect frame(QPoint(), wished.boundedTo(available.size()).expandedTo(minimum));
    frame.moveCenter(available.center());
    return fitted(frame, available, minimum);
}

void keepOnScreen(QWidget* window) {
    if (window->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized)) return;
    // Geometry excludes the frame margins, so taking them off the area keeps the title bar and
    // borders inside it too.
    const QMargins decorations = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    const QRect available = window->screen()->availableGeometry().marginsRemoved(decorations);
    const QRect frame = fitted(window->geometry(), available, window->minimumSize());
    if (frame != window->geometry()) window->setGeometry(frame);
}

} // namespace WindowFit
