#pragma once
// A picture of one colour, premultiplied ARGB32. Header only.
#include <QColor>
#include <QImage>

inline QImage filled(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}
