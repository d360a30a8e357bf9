/*
 * Builds the popover list's shadow picture. The rounded list, inset by a margin, is painted into
 * an alpha mask at the device ratio. The mask is softened by two rounds of box means, one along
 * rows and one along columns each round, and then turned into black premultiplied pixels. offset()
 * says where that picture sits relative to the list.
 */
#include "controls/PopoverShadow.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// kBlur and kOffsetX are in points; kAlpha is the shape's opacity before softening.
constexpr double kBlur = 2, kOffsetX = 2, kAlpha = 0.7;
constexpr int kMargin = 4; // points around the list for the softened edge

// One pass of a box mean of 2r + 1 samples along rows (step 1) or columns (step = width).
void boxPass(std::vector<uint8_t>& alpha, std::vector<uint8_t>& scratch, int width, int height, int r,
             bool rows) {
    // Walks each row or column as one line, with a running sum over a window of 2r + 1 samples, so
    // each pass costs the same whatever the radius.
    const int lines = rows ? height : width, length = rows ? width : height;
    const int step = rows ? 1 : width, next = rows ? width : 1;
    const int window = 2 * r + 1;
    for (int line = 0; line < lines; ++line) {
        const int start = line * next;
        // Samples past either end count as 0, so the edge fades toward clear instead of repeating
        // the last pixel.
        const auto at = [&](int i) {
            return i < 0 || i >= length ? 0 : int(alpha[size_t(start + i * step)]);
        };
        int sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += at(i);
        for (int i = 0; i < length; ++i) {
            // Adding half the window before dividing rounds the mean: with r = 2 (window 5), a sum
            // of 12 gives (12 + 2) / 5 = 2.
            scratch[size_t(start + i * step)] = uint8_t((sum + window / 2) / window);
            // Slides the window one step: the sample entering on the right is added and the one
            // leaving on the left is dropped.
            sum += at(i + r + 1) - at(i - r);
        }
    }
    // Every index of scratch was written in the pass, so after the swap alpha holds the result and
    // the stale scratch is simply overwritten next time.
    alpha.swap(scratch);
}

} // namespace

namespace PopoverShadow {

QPointF offset() {
    // Gives (-2, -4): the picture starts the margin left of and above the list, shifted 2 points
    // right for the shadow.
    return QPointF(kOffsetX - kMargin, -kMargin);
}

QImage make(QSize size, double radius, double ratio) {
    const QSize points = size + QSize(2 * kMargin, 2 * kMargin);
    // Rounded up to whole pixels: a 100×50 list at ratio 2 becomes 108×58 points, or 216×116
    // pixels.
    const int width = int(std::ceil(points.width() * ratio)),
              height = int(std::ceil(points.height() * ratio));
    QImage shape(width, height, QImage::Format_Alpha8);
    shape.fill(0);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        QPainterPath path;
        path.addRoundedRect(QRectF(kMargin, kMargin, size.width(), size.height()), radius, radius);
        // lround(0.7 × 255) = 179 is the shape's alpha before blurring.
        painter.fillPath(path, QColor(0, 0, 0, int(std::lround(kAlpha * 255))));
    }
    std::vector<uint8_t> alpha(size_t(width) * size_t(height)), scratch(alpha.size());
    // Copies width bytes per scan line because QImage pads lines to 4-byte boundaries; the blur
    // needs a packed buffer.
    for (int y = 0; y < height; ++y)
        std::copy_n(shape.constScanLine(y), width, alpha.begin() + ptrdiff_t(y) * width);
    // Two box passes each way come close to a gaussian of the blur's radius.
    const int r = std::max(1, int(std::lround(kBlur * ratio / 2)));
    // The radius is the ratio rounded, at least 1: at ratio 2, r = 2 and each window spans 5
    // pixels.
    for (int pass = 0; pass < 2; ++pass) {
        boxPass(alpha, scratch, width, height, r, true);
        boxPass(alpha, scratch, width, height, r, false);
    }
    QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = QRgb(alpha[size_t(y) * size_t(width) + size_t(x)]) << 24; // black, premultiplied
    }
    // Drawn at its size in points rather than pixels.
    shadow.setDevicePixelRatio(ratio);
    return shadow;
}

} // namespace PopoverShadow
