#pragma once
// The batch's worker processes (BatchWorker.h): at most a fixed number run at once, urgent tasks
// (the list's previews) before the others. Everything happens on the main thread through Qt's
// event loop; nothing here waits for a worker except a cancel, which kills and reaps at once.
#include <QObject>
#include <QProcessEnvironment>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

class QProcess;

class BatchWorkers : public QObject {
    Q_OBJECT
  public:
    struct Task {
        int group = 0;
        QStringList arguments;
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

  private:
    struct Running {
        QProcess* process;
        Task task;
    };
    void startNext();
    void ended(QProcess* process);

    QString _program;
    int _count;
    QProcessEnvironment _environment = QProcessEnvironment::systemEnvironment();
    std::deque<Task> _queue;
    std::vector<Running> _running;
};
