#pragma once
// A frame look for editor tests: paints the picture's border white and keeps its size, since the
// tests' bundle has no frame pictures for the catalogue's frames. Header only.
#include "controls/ImageAdditional.h"
#include "support/StubEffects.h"

#include <QImage>
#include <QPainter>
#include <QPen>

struct BorderFrame : StubWholeImageEffect {
    BorderFrame() {
        make = [](const graphics::ImagePtr& source) {
            QImage framed = ImageAdditional::toQImage(source);
            QPainter painter(&framed);
            painter.setPen(QPen(Qt::white, 2));
            painter.drawRect(framed.rect().adjusted(0, 0, -1, -1));
            painter.end();
            return ImageAdditional::fromQImage(framed);
        };
    }
    bool isFrame() override { return true; }
    std::string get_name() override { return "Border Frame"; }
    bool smallPreview() const { return m_small_preview; }
};
