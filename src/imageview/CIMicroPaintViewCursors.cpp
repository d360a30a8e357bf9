// The canvas's brush cursors: the outline picture, the hand of the hand tool, and the ring the
// canvas paints itself for brushes too large for a cursor picture.
#include "imageview/CIMicroPaintView.h"

#include <QCursor>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <cmath>

// Works in points on a picture of side ceil(d * devicePixelRatio) device pixels. For example,
// diameter 40, softness 100, translucent, ratio 2 gives d = 40 and an 80-pixel square. The rings
// use alpha round(0.7 * 255) = 179, a plus is centred at 20, and the yellow ring has e = 20. The
// negated test also returns a null picture for a NaN diameter.
QImage CIMicroPaintView::brushCursorImage(double diameter, double softness, bool erase, bool opaque,
                                          double devicePixelRatio) {
    const double d = std::round(opaque ? std::max(diameter, 8.0) : diameter);
    if (!(d >= 1)) return QImage();
    // Setting the ratio on the picture lets the painter below keep drawing in points while the
    // pixels are device pixels.
    const int side = int(std::ceil(d * devicePixelRatio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn y-up, as the outline is specified.
    p.translate(0, d);
    p.scale(1, -1);
    const double a = opaque ? 1.0 : 0.7;
    const QColor white(255, 255, 255, int(std::round(a * 255))), black(0, 0, 0, int(std::round(a * 255)));
    p.setPen(QPen(white, 1.5));
    p.setBrush(QColor(255, 255, 255, int(std::round(0.15 * 255))));
    p.drawEllipse(QRectF(1, 1, d - 2, d - 2));
    p.setPen(QPen(black, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2, 2, d - 4, d - 4));
    // Only the horizontal bar is drawn when erasing, so the cross reads as a minus. The vertical
    // bar is added only for painting, making a plus. Each bar is a 1-point black line over a
    // 3-point white band.
    if (d > 20) {
        const double c = std::floor(d / 2);
        p.setPen(Qt::NoPen);
        if (!erase) p.fillRect(QRectF(c - 1, c - 3, 3, 7), white);
        p.fillRect(QRectF(c - 3, c - 1, 7, 3), white);
        if (!erase) p.fillRect(QRectF(c, c - 2, 1, 5), black);
        p.fillRect(QRectF(c - 2, c, 5, 1), black);
    }
    // e is the diameter where the softness starts: softness 0 gives e = d, 100 gives d / 2 and 200
    // gives 0. The ring is inset by 1 point like the outer white ring.
    const double e = (1 - softness / 200) * d;
    if (e - 2 > 0) {
        p.setPen(QPen(QColor(255, 255, 0, opaque ? 255 : 128), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF((d - e) / 2 + 1, (d - e) / 2 + 1, e - 2, e - 2));
    }
    return image;
}

// The picture's width divided by its ratio gives its side in points. An 80-pixel picture at ratio
// 2 has side 40 and its hot spot at (20, 20).
QCursor CIMicroPaintView::brushCursor(const QImage& picture) {
    const double side = picture.width() / picture.devicePixelRatio();
    const int centre = int(std::floor(side / 2));
    return QCursor(QPixmap::fromImage(picture), centre, centre);
}

void CIMicroPaintView::resetCursorRects() {
    // Tracking is needed so moves without a button reach mouseMoveEvent, which moves the
    // self-painted ring.
    setMouseTracking(true);
    if (isHandTool()) {
        _drawsBrushRing = false;
        setCursor(Qt::OpenHandCursor);
    } else {
        const double dpr = devicePixelRatioF();
        // For example, a 40-point brush at ratio 2 needs 80 device pixels, which is more than 64.
        // The pointer is then hidden and paintEvent draws the ring.
        _drawsBrushRing = std::round(_brushSize) * dpr > kLargestCursor;
        if (_drawsBrushRing) {
            setCursor(Qt::BlankCursor);
        } else {
            const QImage picture = brushCursorImage(_brushSize, _brushSoftness, _eraseMask, false, dpr);
            // A null picture comes from a diameter that rounds below 1; the arrow stands in for
            // it.
            if (picture.isNull())
                setCursor(Qt::ArrowCursor);
            else
                setCursor(brushCursor(picture));
        }
    }
    // Repaints the ring's square, so a ring that has just been switched on or off appears or
    // disappears.
    update(ringRect());
}

void CIMicroPaintView::setBrushSoftness(double softness) {
    if (softness == _brushSoftness) return;
    _brushSoftness = softness;
    resetCursorRects();
}

void CIMicroPaintView::setEraseMask(bool erase) {
    if (erase == _eraseMask) return;
    _eraseMask = erase;
    resetCursorRects();
}

void CIMicroPaintView::setMoveImage(bool move) {
    if (move == _moveImage) return;
    _moveImage = move;
    resetCursorRects();
}

void CIMicroPaintView::setMoveImageUsingSpace(bool move) {
    if (move == _moveImageUsingSpace) return;
    _moveImageUsingSpace = move;
    resetCursorRects();
}

// The rounded diameter plus one point on each side, centred on the pointer. The square is empty
// while the pointer is outside the view.
QRect CIMicroPaintView::ringRect() const {
    if (!_pointer) return QRect();
    const double d = std::round(_brushSize) + 2;
    return QRectF(_pointer->x() - d / 2, _pointer->y() - d / 2, d, d).toAlignedRect();
}

void CIMicroPaintView::movePointer(std::optional<QPointF> at) {
    if (!_drawsBrushRing) {
        _pointer = at;
        return;
    }
    // Both the old and the new squares are repainted, so the ring leaves no trail behind.
    update(ringRect());
    _pointer = at;
    update(ringRect());
}

void CIMicroPaintView::paintEvent(QPaintEvent* event) {
    SampleCIView::paintEvent(event);
    // Draws only when a ring is wanted, the pointer is known and the repainted area touches the
    // ring. The ring is opaque while drawing.
    if (!_drawsBrushRing || !_pointer || !event->rect().intersects(ringRect())) return;
    const QImage ring =
        brushCursorImage(_brushSize, _brushSoftness, _eraseMask, _drawing, devicePixelRatioF());
    QPainter painter(this);
    // This is the same d that brushCursorImage computes, so the picture's centre falls on the
    // pointer.
    const double d = std::round(_drawing ? std::max(_brushSize, 8.0) : _brushSize);
    painter.drawImage(QPointF(_pointer->x() - d / 2, _pointer->y() - d / 2), ring);
}

void CIMicroPaintView::leaveEvent(QEvent* event) {
    SampleCIView::leaveEvent(event);
    // Forgetting the pointer erases the ring when the pointer leaves the view.
    movePointer(std::nullopt);
}
