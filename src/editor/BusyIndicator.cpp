/*
 * Places a spinner on a dark rounded disc over a parent widget and turns it with a timer. Each
 * tick adds a twelfth of a turn; show and hide change the disc's visibility and the spinner's
 * spinning flag. The timer starts in the constructor and runs until stopTimer.
 */
#include "editor/BusyIndicator.h"

#include "controls/AMIndeterminateProgressIndicatorCell.h"

#include <QTimer>
#include <QWidget>
#include <cmath>

namespace {

// The disc reaches this far beyond the spinner on each side.
constexpr int kDiscMargin = 24;

// The spinner repaints itself only while it draws something.
void turn(AMIndeterminateProgressIndicatorCell& spinner) {
    // The value cycles 0, 1/12 … 11/12 and wraps back to 0 through fmod.
    spinner.setDoubleValue(std::fmod(spinner.doubleValue() + 1.0 / 12, 1.0));
}

} // namespace

BusyIndicator::BusyIndicator(QWidget* parent, QObject* timerOwner) {
    _background = new QWidget(parent);
    _background->setObjectName("spinnerBackground");
    _background->setStyleSheet("background: rgba(0, 0, 0, 130); border-radius: 40px;");
    _background->resize(80, 80);
    _background->hide();
    _spinner = new AMIndeterminateProgressIndicatorCell(parent);
    _spinner->setObjectName("effectCenterProgress");
    _spinner->resize(32, 32);
    _spinner->setDisplayedWhenStopped(false);
    _spinner->setSpinning(false);
    _timer = new QTimer(timerOwner);
    // animationDelay is in seconds and the interval in milliseconds, so a delay of 0.05 gives a 50
    // ms tick.
    _timer->setInterval(int(std::lround(_spinner->animationDelay() * 1000)));
    // The spinner's own context: the ticks end with it, whatever outlives the other.
    QObject::connect(_timer, &QTimer::timeout, _spinner, [spinner = _spinner] { turn(*spinner); });
    _timer->start();
}

void BusyIndicator::step() {
    turn(*_spinner);
}

void BusyIndicator::stopTimer() {
    _timer->stop();
}

bool BusyIndicator::isShown() const {
    return !_background->isHidden();
}

void BusyIndicator::centreOn(QPointF centre) {
    const QSize size = _spinner->size();
    _spinner->move(int(std::lround(centre.x() - size.width() / 2.0)),
                   int(std::lround(centre.y() - size.height() / 2.0)));
    // kDiscMargin is (80 − 32) / 2. Centring the 32-pixel spinner on (100, 60) puts it at (84, 44)
    // and the 80-pixel disc at (60, 20), around the same centre.
    _background->move(_spinner->x() - kDiscMargin, _spinner->y() - kDiscMargin);
}

void BusyIndicator::show() {
    _background->show();
    // The disc is raised before the spinner, so the spinner ends above its disc.
    _background->raise();
    _spinner->setSpinning(true);
    _spinner->raise();
}

void BusyIndicator::hide() {
    _background->hide();
    _spinner->setSpinning(false);
}
