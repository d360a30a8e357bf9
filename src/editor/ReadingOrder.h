#pragma once
// The order in which Tab visits a window's controls: region by region as given (the top bar, the
// browser, the open tool's panel, ...), and inside each region as a reader would, line by line from
// the top, left to right along a line. Whatever the window holds outside the regions comes last, in
// the same reading order. Only controls Tab may reach (their focus policy) are listed.
#include <QWidget>
#include <vector>

class ReadingOrder {
  public:
    static std::vector<QWidget*> of(QWidget* window, const std::vector<QWidget*>& regions);
    // Makes `order` the window's Tab chain.
    static void apply(const std::vector<QWidget*>& order);
    // Controls sorted as read: lines from the top (a control whose middle lies within the first of a
    // line's height joins that line), left to right within a line.
    static std::vector<QWidget*> sorted(QWidget* window, std::vector<QWidget*> controls);
};
