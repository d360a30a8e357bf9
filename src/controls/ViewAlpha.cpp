#include "controls/ViewAlpha.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

namespace ViewAlpha {

namespace {
const char* const kModelAlpha = "opaleneAlpha";
const char* const kClicksOff = "opaleneAlphaClicksOff";
const char* const kFocusOff = "opaleneAlphaFocusPolicy";

// A control faded out completely takes no clicks: the user cannot see what they would press.
// Only what this function turned off is turned back on, so other owners of the flag keep theirs.
void takeClicks(QWidget* view, bool take) {
    const bool off = view->property(kClicksOff).toBool();
    if (!take && !off && !view->testAttribute(Qt::WA_TransparentForMouseEvents)) {
        view->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        view->setProperty(kClicksOff, true);
    } else if (take && off) {
        view->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        view->setProperty(kClicksOff, false);
    }
}
// Nor does it take the keyboard focus, or Tab and Space would press what nobody sees. Its own
// policy comes back with it.
void takeFocus(QWidget* view, bool take) {
    const QVariant kept = view->property(kFocusOff);
    if (!take && !kept.isValid()) {
        view->setProperty(kFocusOff, int(view->focusPolicy()));
        view->setFocusPolicy(Qt::NoFocus);
        if (view->hasFocus()) view->clearFocus();
    } else if (take && kept.isValid()) {
        view->setFocusPolicy(Qt::FocusPolicy(kept.toInt()));
        view->setProperty(kFocusOff, QVariant());
    }
}
} // namespace

void setAlpha(QWidget* view, double alpha, bool animated, double seconds) {
    if (!view) return;
    view->setProperty(kModelAlpha, alpha);
    takeClicks(view, alpha > 0);
    takeFocus(view, alpha > 0);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    if (!effect) {
        if (alpha >= 1.0 && !animated) return; // fully opaque needs no effect
        effect = new QGraphicsOpacityEffect(view);
        effect->setOpacity(1.0);
        view->setGraphicsEffect(effect);
    }
    for (auto* running : effect->findChildren<QPropertyAnimation*>())
        running->stop(), running->deleteLater();
    if (!animated || !view->isVisible()) {
        effect->setOpacity(alpha);
        return;
    }
    auto* fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(int(seconds * 1000));
    fade->setStartValue(effect->opacity());
    fade->setEndValue(alpha);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void setFocusPolicy(QWidget* view, Qt::FocusPolicy policy) {
    if (!view) return;
    if (view->property(kFocusOff).isValid())
        view->setProperty(kFocusOff, int(policy));
    else
        view->setFocusPolicy(policy);
}

double alpha(const QWidget* view) {
    const QVariant value = view ? view->property(kModelAlpha) : QVariant();
    return value.isValid() ? value.toDouble() : 1.0;
}

} // namespace ViewAlpha
