#include "app/ProgramPalette.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The contrast ratio of two colours as the web's accessibility rules define it.
double luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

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
