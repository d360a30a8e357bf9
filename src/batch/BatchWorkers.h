#pragma once
// The batch's worker processes (BatchWorker.h): at most a fixed number run at once, each forked by
// the spawner (BatchSpawner.h) and taking task after task over its socket, urgent tasks (the
// list's previews) before the others. A worker with nothing left to do is let go, unless the
// workers are prepared: then it waits for the next, its memory ready (BatchWorker.h). Everything
// happens on the main thread through Qt's event loop; nothing here waits for a worker except a
// cancel, which kills it and waits for its socket to end, as it does when the process exits.
#include "batch/BatchRequest.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BatchSpawner;
class QSocketNotifier;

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
    // For the spawner started next.
    void setEnvironment(const QProcessEnvironment& environment) { _environment = environment; }
    // Starts the spawner now, so that the first task does not wait for it to load, and keeps
    // idle workers until release().
    void prepare();
    void release();
    void push(Task task, bool urgent = false);
    // Kills the group's running workers (their processes have ended when this returns) and drops
    // its queued tasks.
    void cancel(int group);
    bool busy(int group) const;
    // The worker processes' ids, those in a task first; a worker still being forked has none.
    std::vector<qint64> processIds() const;
    // The spawner's, 0 when none runs.
    qint64 spawnerProcessId() const;

  private:
    struct Worker {
        int serial = 0;
        int socket = -1; // the editor's end
        QSocketNotifier* notifier = nullptr;
        qint64 pid = 0;       // 0 until the spawner has forked it
        std::string received; // the start of a reply
        std::optional<Task> task;
        bool leaving = false; // told to end, its input closed
    };
    Worker* find(int serial);
    void startSpawner();
    void startNext();
    bool addWorker();
    void forked(qint64 answer);
    // Lets go of the workers it had not forked; false when it never forked one.
    bool spawnerEnded();
    void failNextTask();
    void letIdleWorkersGo();
    void readable(int serial);
    void ended(int serial);
    void remove(int serial);
    // Kills the workers and waits until each socket has ended, then lets them go.
    void killAndWait(std::vector<std::unique_ptr<Worker>> workers);

    QString _program;
    int _count;
    int _serial = 0;
    QProcessEnvironment _environment = QProcessEnvironment::systemEnvironment();
    std::deque<Task> _queue;
    std::vector<std::unique_ptr<Worker>> _workers;
    BatchSpawner* _spawner = nullptr;
    std::deque<int> _forking; // workers handed to the spawner, in order, not yet answered
    bool _prepared = false;
};
