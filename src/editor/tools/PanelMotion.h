#pragma once
// How a tool's panel moves along the content view's right edge: a slide that lands at once while
// nothing is on screen, and a move that makes a slide under way end at the new edge.
#include <QRect>

class QWidget;

class PanelMotion {
  public:
    static constexpr int kSlideMilliseconds = 250;

    // The animator's frame change: at once while nothing is on screen.
    static void slideTo(QWidget* view, const QRect& target, bool animated);
    // Moves a panel to x, or makes the slide it is in end there: a slide started before the window
    // changed size would otherwise leave it where the old edge was.
    static void placeAtRight(QWidget* panel, int x);
    // The panel is a shown child of `content`.
    static bool inContentView(const QWidget* panel, const QWidget* content);
};
