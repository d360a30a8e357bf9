#pragma once
// The batch's worker processes (BatchWorker.h): at most a fixed number run at once, each taking
// task after task over its pipe, urgent tasks (the list's previews) before the others. A worker
// with nothing left to do is let go. Everything happens on the main thread through Qt's event
// loop; nothing here waits for a worker except a cancel, which kills and reaps at once.
#include "editor/BatchRequest.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QProcess;

class BatchWorkers : public QObject {
    Q_OBJECT
  public:
    struct Task {
        int group = 0;
        BatchRequest request;
        std::function<void()> started;
        // ok, or else the worker's reason; not called for a cancelled task.
        std::function<void(bool ok, const QString& reason)> done;
    };

    BatchWorkers(QString program, int count, QObject* parent = nullptr);
    ~BatchWorkers() override;

    // One worker per processor core, as many as the free memory holds (at least one).
    static int defaultCount();

    int count() const { return _count; }
    void setEnvironment(const QProcessEnvironment& environment) { _environment = environment; }
    void push(Task task, bool urgent = false);
    // Kills the group's running workers (their processes have ended when this returns) and drops
    // its queued tasks.
    void cancel(int group);
    bool busy(int group) const;
    // The worker processes' ids, those in a task first.
    std::vector<qint64> processIds() const;

  private:
    struct Worker {
        int serial;
        QProcess* process;
        std::optional<Task> task;
        bool leaving = false; // told to end, its input closed
    };
    Worker* find(int serial);
    void startNext();
    void letIdleWorkersGo();
    void replied(int serial);
    void ended(int serial);
    void remove(int serial);

    QString _program;
    int _count;
    int _serial = 0;
    QProcessEnvironment _environment = QProcessEnvironment::systemEnvironment();
    std::deque<Task> _queue;
    std::vector<std::unique_ptr<Worker>> _workers;
};
