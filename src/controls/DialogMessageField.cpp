#include "controls/DialogMessageField.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {

// Letters that reach the typeface's usual ascender and descender heights.
const QString kAscendersAndDescenders = QStringLiteral("bdfhklgjpqy");

} // namespace

DialogMessageField::DialogMessageField(QWidget* parent) : QLabel(parent) {}

void DialogMessageField::setOneLine(bool oneLine) {
    if (oneLine == _oneLine) return;
    _oneLine = oneLine;
    if (oneLine) setWordWrap(false);
    update();
}

double DialogMessageField::oneLineBaseline() const {
    const QFontMetricsF metrics(font(), this);
    // Bounding rectangles are y-down from the baseline: the top is negative.
    const QRectF letters = metrics.tightBoundingRect(kAscendersAndDescenders);
    const QRectF ink = text().isEmpty() ? letters : metrics.tightBoundingRect(text());
    const QRect frame = contentsRect();
    const double dpr = devicePixelRatioF();
    double baseline = frame.top() + (frame.height() - letters.top() - letters.bottom()) / 2;
    baseline = std::max(baseline, frame.top() - ink.top());
    baseline = std::min(baseline, frame.top() + frame.height() - ink.bottom());
    // On a whole device pixel, so the glyphs sit on the pixel grid.
    return std::floor(baseline * dpr) / dpr;
}

void DialogMessageField::paintEvent(QPaintEvent* event) {
    if (!_oneLine) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QFontMetricsF metrics(font(), this);
    const QRect frame = contentsRect();
    const QRectF line(frame.left(), oneLineBaseline() - metrics.ascent(), frame.width(), metrics.height());
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    painter.drawText(line, int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine,
                     text());
}
