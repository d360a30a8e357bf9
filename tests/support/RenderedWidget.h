#pragma once
// The widget's own painting over a clear picture, without a window background. Header only.
#include <QImage>
#include <QRegion>
#include <QWidget>

inline QImage rendered(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}
