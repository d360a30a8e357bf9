/*
 * Builds a tab order that follows reading order. The given regions come first, in order, then the
 * rest of the window. Within each, the tab-focusable controls not yet taken are grouped into lines
 * from top to bottom and sorted left to right. `apply` then chains the list with setTabOrder.
 */
#include "editor/ReadingOrder.h"

#include <algorithm>
#include <set>

namespace {

bool takesTab(const QWidget* widget, const QWidget* window) {
    // Only widgets in this top-level window whose focus policy includes tab focus take part.
    return widget->window() == window && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

} // namespace

std::vector<QWidget*> ReadingOrder::sorted(QWidget* window, std::vector<QWidget*> controls) {
    const auto place = [window](const QWidget* w) {
        return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
    };
    // A stable sort by centre height keeps the found order for ties.
    std::stable_sort(controls.begin(), controls.end(), [&](const QWidget* a, const QWidget* b) {
        return place(a).center().y() < place(b).center().y();
    });
    std::vector<QWidget*> order;
    // A line starts at the first control left and takes each following control whose centre lies
    // at or above that control's bottom edge. For example, a first control at y 10 with height 20
    // (bottom 29) takes one centred at 25 but not one centred at 35.
    for (size_t first = 0; first < controls.size();) {
        const QRect line = place(controls[first]);
        size_t end = first + 1;
        while (end < controls.size() && place(controls[end]).center().y() <= line.bottom())
            ++end;
        std::stable_sort(controls.begin() + std::ptrdiff_t(first), controls.begin() + std::ptrdiff_t(end),
                         [&](const QWidget* a, const QWidget* b) { return place(a).x() < place(b).x(); });
        order.insert(order.end(), controls.begin() + std::ptrdiff_t(first),
                     controls.begin() + std::ptrdiff_t(end));
        first = end;
    }
    return order;
}

std::vector<QWidget*> ReadingOrder::of(QWidget* window, const std::vector<QWidget*>& regions) {
    std::vector<QWidget*> order;
    std::set<const QWidget*> taken;
    const auto take = [&](QWidget* region) {
        std::vector<QWidget*> controls;
        for (QWidget* child : region->findChildren<QWidget*>())
            if (takesTab(child, window) && !taken.count(child)) controls.push_back(child);
        // The region itself joins its own controls when it takes tab focus; the window itself
        // never does.
        if (region != window && takesTab(region, window) && !taken.count(region)) controls.push_back(region);
        for (QWidget* control : sorted(window, std::move(controls))) {
            taken.insert(control);
            order.push_back(control);
        }
    };
    for (QWidget* region : regions)
        if (region && region->window() == window) take(region);
    // The whole window comes last, so controls outside every region follow, and `taken` skips
    // those already placed.
    take(window);
    return order;
}

void ReadingOrder::apply(const std::vector<QWidget*>& order) {
    // Links neighbours pairwise; fewer than two widgets set nothing.
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
