#pragma once
// SIGTERM as an event of the main loop: the handler only writes a byte to a pipe, and the loop
// reads it and emits `received`, where the program may ask about unsaved work like any quit.
// One at a time; the previous handler is put back when it goes.
#include <QObject>
#include <QSocketNotifier>
#include <csignal>
#include <memory>

class TerminationSignal : public QObject {
    Q_OBJECT
  public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

  signals:
    void received();

  private:
    int _pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> _notifier;
    struct sigaction _previous = {};
};
