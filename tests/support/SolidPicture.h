#pragma once
// A picture of one colour for the suites that open it in the editor. Header only.
#include "controls/ImageAdditional.h"

#include <QColor>
#include <QImage>

inline graphics::ImagePtr solidPicture(QColor colour, int width = 40, int height = 30) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return ImageAdditional::fromQImage(image);
}
