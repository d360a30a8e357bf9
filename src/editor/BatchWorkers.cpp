#include "editor/BatchWorkers.h"

#include <QProcess>
#include <QThread>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

// What one worker may take for a photo of 16 megapixels and the heavier looks.
constexpr long long kBytesPerWorker = 1LL << 30;

long long availableMemory() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    long long kilobytes = 0;
    while (meminfo >> key >> kilobytes) {
        if (key == "MemAvailable:") return kilobytes * 1024;
        meminfo.ignore(256, '\n');
    }
    return -1;
}

QString reasonOf(QProcess& process) {
    if (process.exitStatus() != QProcess::NormalExit) return "stopped unexpectedly";
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString("could not be processed") : lines.last().trimmed();
}

} // namespace

BatchWorkers::BatchWorkers(QString program, int count, QObject* parent)
    : QObject(parent), _program(std::move(program)), _count(std::max(1, count)) {}

BatchWorkers::~BatchWorkers() {
    _queue.clear();
    for (const Running& running : _running) {
        running.process->disconnect(this);
        running.process->kill();
    }
    for (const Running& running : _running) {
        running.process->waitForFinished();
        delete running.process;
    }
}

int BatchWorkers::defaultCount() {
    const int cores = std::max(1, QThread::idealThreadCount());
    const long long memory = availableMemory();
    if (memory < 0) return cores;
    return int(std::clamp<long long>(memory / kBytesPerWorker, 1, cores));
}

void BatchWorkers::push(Task task, bool urgent) {
    if (urgent)
        _queue.push_front(std::move(task));
    else
        _queue.push_back(std::move(task));
    startNext();
}

void BatchWorkers::cancel(int group) {
    std::erase_if(_queue, [&](const Task& task) { return task.group == group; });
    const auto cancelled = std::stable_partition(_running.begin(), _running.end(),
                                                 [&](const Running& r) { return r.task.group != group; });
    // Every worker is told first, so their ends overlap.
    for (auto it = cancelled; it != _running.end(); ++it) {
        it->process->disconnect(this);
        it->process->kill();
    }
    for (auto it = cancelled; it != _running.end(); ++it) {
        it->process->waitForFinished();
        delete it->process;
    }
    _running.erase(cancelled, _running.end());
    startNext();
}

bool BatchWorkers::busy(int group) const {
    return std::any_of(_queue.begin(), _queue.end(), [&](const Task& t) { return t.group == group; }) ||
           std::any_of(_running.begin(), _running.end(),
                       [&](const Running& r) { return r.task.group == group; });
}

void BatchWorkers::startNext() {
    while (int(_running.size()) < _count && !_queue.empty()) {
        auto* process = new QProcess;
        process->setProcessEnvironment(_environment);
        process->setProgram(_program);
        process->setArguments(_queue.front().arguments);
        process->setStandardOutputFile(QProcess::nullDevice());
        _running.push_back({process, std::move(_queue.front())});
        _queue.pop_front();
        connect(process, &QProcess::finished, this, [this, process] { ended(process); });
        connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) ended(process);
        });
        process->start();
        if (_running.back().task.started) _running.back().task.started();
    }
}

void BatchWorkers::ended(QProcess* process) {
    const auto it = std::find_if(_running.begin(), _running.end(),
                                 [&](const Running& r) { return r.process == process; });
    if (it == _running.end()) return;
    Task task = std::move(it->task);
    _running.erase(it);
    const bool started = process->error() != QProcess::FailedToStart;
    const bool ok = started && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    const QString reason = ok        ? QString()
                           : started ? reasonOf(*process)
                                     : QString("the batch worker cannot be started");
    process->disconnect(this);
    process->deleteLater();
    if (task.done) task.done(ok, reason);
    startNext();
}
