#pragma once
// The editor's side of the worker program's spawner (BatchWorker.h): one process that has loaded
// the libraries once and forks a worker for each socket handed to it, so that a worker starts in
// milliseconds instead of most of a second. All on the main thread; nothing here waits for the
// spawner but its end.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <sys/types.h>

class QSocketNotifier;

class BatchSpawner : public QObject {
    Q_OBJECT
  public:
    BatchSpawner(const QString& program, const QStringList& environment, QObject* parent = nullptr);
    // Kills and reaps the spawner. Its workers live on until their sockets end.
    ~BatchSpawner() override;

    // Starts the program, again after an end; false when it cannot be started.
    bool start();
    bool running() const { return _control >= 0; }
    // Hands the spawner one end of a worker's socket pair, closed here whatever the outcome.
    // False when the spawner has ended; it is then stopped, and `ended` not called.
    bool fork(int socket);
    // Kills and reaps it, without `ended`.
    void stop();
    // Each fork's answer, in the order of the calls: the worker's process id, or minus the error
    // of a fork that failed.
    std::function<void(qint64 answer)> forked;
    // Once, when the spawner has ended: no fork not yet answered will be.
    std::function<void()> ended;
    // Whether it ever answered a fork: a spawner that ends before cannot be started.
    bool answered() const { return _answered; }
    qint64 processId() const { return _pid; }

  private:
    void readable();

    QString _program;
    QStringList _environment;
    pid_t _pid = 0;
    int _control = -1;
    QSocketNotifier* _notifier = nullptr;
    std::string _received; // the start of an answer
    bool _answered = false;
};
