#include "app/ProgramPalette.h"
#include "controls/PanelLabel.h"
#include "support/Contrast.h"
#include "support/UiApplication.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>

// Every text on its own ground stays readable; disabled text is told apart from enabled text.
TEST(ProgramPalette, TextIsReadableOnEveryGround) {
    const QPalette p = ProgramPalette::palette();
    struct Pair {
        QPalette::ColorRole text, ground;
        double atLeast;
    };
    const Pair pairs[] = {{QPalette::WindowText, QPalette::Window, 7},
                          {QPalette::Text, QPalette::Base, 7},
                          {QPalette::ButtonText, QPalette::Button, 7},
                          {QPalette::HighlightedText, QPalette::Highlight, 4.5},
                          {QPalette::ToolTipText, QPalette::ToolTipBase, 7},
                          {QPalette::Link, QPalette::Base, 4.5}};
    for (const Pair& pair : pairs) {
        EXPECT_GE(contrast(p.color(QPalette::Active, pair.text), p.color(QPalette::Active, pair.ground)),
                  pair.atLeast)
            << pair.text << " on " << pair.ground;
        EXPECT_GE(contrast(p.color(QPalette::Disabled, pair.text), p.color(QPalette::Disabled, pair.ground)),
                  2.0)
            << "disabled " << pair.text << " on " << pair.ground;
    }
    EXPECT_NE(p.color(QPalette::Disabled, QPalette::Text), p.color(QPalette::Active, QPalette::Text));
    // Dark like the editor's skins.
    EXPECT_LT(p.color(QPalette::Window).lightness(), 64);
}

// The skinned controls' named typeface and the plain widgets' font resolve to the same installed
// face: the skins' text and the dialogs' text are one typeface.
TEST(ProgramPalette, OneTypefaceForTheSkinnedControlsAndThePlainWidgets) {
    QApplication& app = uiApplication();
    const QPalette palette = app.palette();
    const QFont font = app.font();
    const QString style = app.style()->name();
    ProgramPalette::apply(app);
    const QString face = QFontInfo(app.font()).family();
    app.setStyle(QStyleFactory::create(style));
    app.setPalette(palette);
    app.setFont(font);
    EXPECT_EQ(face, QFontInfo(QFont(ProgramPalette::kTypeface)).family());
    QWidget panel;
    const QLabel* label = panelLabel(&panel, QRect(0, 0, 120, 20), 12, Qt::white);
    EXPECT_EQ(QFontInfo(label->font()).family(), face);
}
