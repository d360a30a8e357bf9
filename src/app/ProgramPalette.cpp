#include "app/ProgramPalette.h"

#include <QApplication>
#include <QStyleFactory>

namespace ProgramPalette {

QPalette palette() {
    // The skins' panel, raised-button and outline greys; the selection a shade of their accent
    // dark enough for white text on it.
    const QColor panel(44, 44, 48), field(30, 31, 34), button(58, 58, 62), text(230, 230, 232);
    const QColor dimText(128, 130, 136), selection(46, 112, 190);
    QPalette p;
    p.setColor(QPalette::Window, panel);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, field);
    p.setColor(QPalette::AlternateBase, QColor(38, 39, 43));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, QColor(140, 146, 153));
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(255, 186, 31));
    p.setColor(QPalette::Highlight, selection);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, button);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Link, QColor(120, 176, 240));
    p.setColor(QPalette::LinkVisited, QColor(170, 150, 230));
    p.setColor(QPalette::Light, QColor(84, 84, 88));
    p.setColor(QPalette::Midlight, QColor(72, 72, 78));
    p.setColor(QPalette::Mid, QColor(40, 40, 44));
    p.setColor(QPalette::Dark, QColor(22, 22, 24));
    p.setColor(QPalette::Shadow, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, dimText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(72, 72, 78));
    p.setColor(QPalette::Disabled, QPalette::Base, panel);
    return p;
}

void apply(QApplication& application) {
    if (QStyle* fusion = QStyleFactory::create("Fusion")) application.setStyle(fusion);
    application.setPalette(palette());
}

} // namespace ProgramPalette
