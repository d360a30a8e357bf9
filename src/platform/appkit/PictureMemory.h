#pragma once
// QImages for whole pictures in memory from graphics::allocatePixels: a photo's worth of the
// toolkit's own small pages takes far longer to fault in than the pass that fills it. Such an
// image behaves as any other (it is written to in place, copied on write when shared). Header
// only, for the display code of every interface folder (the layer kit's renderer, the controls'
// conversions).
#include "platform/graphics/PixelMemory.h"

#include <QImage>
#include <climits>
#include <cstdlib>

namespace appkit {

// A picture of `format` (four bytes a pixel) with its pixels not cleared; null when memory ran out.
inline QImage newPicture(int width, int height, QImage::Format format) {
    if (width <= 0 || height <= 0 || width > INT_MAX / 4) return QImage();
    const size_t rowBytes = size_t(width) * 4;
    uint8_t* pixels = graphics::allocatePixels(rowBytes * size_t(height));
    if (!pixels) return QImage();
    QImage picture(
        pixels, width, height, qsizetype(rowBytes), format, [](void* p) { std::free(p); }, pixels);
    if (picture.isNull()) std::free(pixels);
    return picture;
}

} // namespace appkit
