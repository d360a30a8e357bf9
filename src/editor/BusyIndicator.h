#pragma once
// The busy indicator over the preview: a spinner on a dark disc, placed where the look's centre
// is while a preview renders. Its timer turns the spinner, which repaints only while it draws.
#include <QPointF>

class AMIndeterminateProgressIndicatorCell;
class QObject;
class QTimer;
class QWidget;

class BusyIndicator {
  public:
    // The disc and the spinner are made hidden in `parent` (the window's content view); the timer
    // is `timerOwner`'s child.
    BusyIndicator(QWidget* parent, QObject* timerOwner);
    BusyIndicator(const BusyIndicator&) = delete;
    BusyIndicator& operator=(const BusyIndicator&) = delete;

    AMIndeterminateProgressIndicatorCell* spinner() const { return _spinner; }
    QWidget* background() const { return _background; }
    bool isShown() const;

    // Centres the spinner, and the disc around it, on `centre` in the parent's coordinates.
    void centreOn(QPointF centre);
    // Over everything else, turning.
    void show();
    void hide();
    // One twelfth of a turn, as each of the timer's ticks does.
    void step();
    // Stops the turning for good: the window goes away.
    void stopTimer();

  private:
    AMIndeterminateProgressIndicatorCell* _spinner;
    QWidget* _background;
    QTimer* _timer;
};
