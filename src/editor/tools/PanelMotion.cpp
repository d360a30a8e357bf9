/*
 * Moves panels with geometry animations parented to the panel itself, which placeAtRight later
 * finds among the panel's direct children so it can retarget them.
 */
#include "editor/tools/PanelMotion.h"

#include <QPropertyAnimation>
#include <QWidget>

void PanelMotion::slideTo(QWidget* view, const QRect& target, bool animated) {
    // A hidden widget, or a call that asks for no animation, jumps straight to the target.
    if (!animated || !view->isVisible()) {
        view->setGeometry(target);
        return;
    }
    auto* slide = new QPropertyAnimation(view, "geometry", view);
    slide->setDuration(kSlideMilliseconds);
    slide->setEndValue(target);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void PanelMotion::placeAtRight(QWidget* panel, int x) {
    // Only a running animation of this panel is retargeted; with none running, the panel simply
    // moves and keeps its y.
    for (auto* slide : panel->findChildren<QPropertyAnimation*>(Qt::FindDirectChildrenOnly)) {
        if (slide->targetObject() != panel || slide->state() != QAbstractAnimation::Running) continue;
        if (slide->propertyName() == "geometry") {
            QRect end = slide->endValue().toRect();
            end.moveLeft(x);
            slide->setEndValue(end);
            return;
        }
        if (slide->propertyName() == "pos") {
            slide->setEndValue(QPoint(x, slide->endValue().toPoint().y()));
            return;
        }
    }
    panel->move(x, panel->y());
}

bool PanelMotion::inContentView(const QWidget* panel, const QWidget* content) {
    return panel && panel->parentWidget() == content && !panel->isHidden();
}
