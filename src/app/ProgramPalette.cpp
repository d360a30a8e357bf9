#include "app/ProgramPalette.h"

#include "controls/KitColours.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

namespace ProgramPalette {

QPalette palette() {
    // The skins' panel, raised-button and outline greys; selections in the kit's one accent, with
    // the dark text the kit lays on it.
    const QColor panel(44, 44, 48), field(30, 31, 34), button(58, 58, 62), text = KitColours::kText;
    const QColor dimText(128, 130, 136), selection = KitColours::kAccent;
    QPalette p;
    p.setColor(QPalette::Window, panel);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, field);
    p.setColor(QPalette::AlternateBase, QColor(38, 39, 43));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, QColor(140, 146, 153));
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, KitColours::kAccent);
    p.setColor(QPalette::Highlight, selection);
    p.setColor(QPalette::HighlightedText, KitColours::kOnAccent);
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
    // The skinned controls name their typeface; plain widgets take the same face, not the
    // desktop's default.
    QFont font = application.font();
    font.setFamily(kTypeface);
    application.setFont(font);
}

} // namespace ProgramPalette
