/*
 * Draws the red, green and blue tables handed in through the setters as filled curves over the
 * widget. peak() sets the vertical scale and reads only as many bins as the table given to
 * setHistogram holds, so that table must be set and non-empty before anything is drawn.
 * setHistogram, the overlay setter and the radius setter each schedule a repaint; the three colour
 * setters do not, so they should be called before setHistogram.
 */
#include "editor/HistogramView.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

void HistogramView::setHistogram(Table table) {
    _histogram = std::move(table);
    update();
}

void HistogramView::setOverlayForLeftPosition(float left, float right) {
    // Out-of-range values are pulled into range rather than rejected: a left of 300 is stored as
    // 254, and a right of 10 is stored as 45.
    _overlayPositionLeft = std::clamp(left, 5.0f, 254.0f);
    _overlayPositionRight = std::clamp(right, 45.0f, 294.0f);
    update();
}

void HistogramView::setCornerRadius(double radius) {
    _cornerRadius = radius;
    update();
}

uint64_t HistogramView::peak() const {
    uint64_t peak = 0;
    for (const Table* table : {&_redHistogram, &_greenHistogram, &_blueHistogram}) {
        const size_t end = std::min(_histogram.size(), table->size());
        // Starting at 1 skips bin 0 in every colour. An empty table given to setHistogram makes
        // end 0, so the peak stays 0 and paintEvent draws nothing.
        for (size_t i = 1; i < end; ++i)
            peak = std::max(peak, (*table)[i]);
    }
    return peak;
}

void HistogramView::paintEvent(QPaintEvent*) {
    const uint64_t top = peak();
    if (top == 0) return; // nothing outside bin 0: no curve to scale
    const double w = width(), h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_cornerRadius > 0) {
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), _cornerRadius, _cornerRadius);
        painter.setClipPath(box);
    }
    const std::pair<const Table*, QColor> curves[] = {
        {&_redHistogram, QColor(208, 45, 53)},
        {&_greenHistogram, QColor(0, 146, 123)},
        {&_blueHistogram, QColor(17, 87, 132)},
    };
    for (const auto& [table, colour] : curves) {
        QPainterPath path(QPointF(0, h));
        for (size_t i = 0; i < table->size(); ++i) {
            // Bin 0 may exceed the peak: keep it inside the view.
            const double y = std::max(0.0, h - double((*table)[i]) * h / double(top));
            // Bin i sits at x = i·w/255, so bin 0 touches the left edge and bin 255 of a 256-bin
            // table touches the right edge; with w = 510, bin 10 lands at x = 20.
            path.lineTo(double(i) * w / 255.0, y);
        }
        path.lineTo(w, h);
        path.closeSubpath();
        painter.setPen(QPen(colour, 1));
        painter.setBrush(colour);
        painter.drawPath(path);
    }
}
