/*
 * Runs a pool of worker processes of _program, fed from a task queue with urgent tasks in front,
 * and keeps at most _count of them that are not leaving. A task's request goes to its worker's
 * standard input as one line. The first reply line read back from standard output ends the task,
 * calls done and lets startNext hand that worker the next task. Workers are found by serial
 * because a callback, a cancel or an exit can remove one before a queued signal arrives. Once the
 * queue is empty, idle workers have their input closed and leave.
 */
#include "editor/BatchWorkers.h"

#include "editor/BatchWorker.h"

#include <QProcess>
#include <QThread>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

// What one worker may take for a photo of 16 megapixels and the heavier looks.
constexpr long long kBytesPerWorker = 1LL << 30;

// Reads the MemAvailable line, given in kilobytes: "MemAvailable: 8388608 kB" gives 8 GiB. The
// ignore skips the unit and the rest of each line; -1 when the file or the line is missing.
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

void killAndReap(const std::vector<QProcess*>& processes) {
    // Every worker is told first, so their ends overlap.
    for (QProcess* process : processes)
        process->kill();
    for (QProcess* process : processes) {
        process->waitForFinished();
        delete process;
    }
}

} // namespace

BatchWorkers::BatchWorkers(QString program, int count, QObject* parent)
    : QObject(parent), _program(std::move(program)), _count(std::max(1, count)) {}

// The queue is emptied and the processes disconnected before the kill, so their ends reach no
// handler and start nothing new; tasks in flight get no done call.
BatchWorkers::~BatchWorkers() {
    _queue.clear();
    std::vector<QProcess*> processes;
    for (const auto& worker : _workers) {
        worker->process->disconnect(this);
        processes.push_back(worker->process);
    }
    _workers.clear();
    killAndReap(processes);
}

// One worker per GiB of available memory, between 1 and the core count: with 8 cores, 6 GiB gives
// 6, 512 MiB gives 1 and 32 GiB gives 8; unknown memory gives the core count.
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

// The group's tasks, queued or running, are dropped without a done call; their workers are killed
// and startNext fills the freed places with other groups' tasks.
void BatchWorkers::cancel(int group) {
    std::erase_if(_queue, [&](const Task& task) { return task.group == group; });
    std::vector<QProcess*> processes;
    std::erase_if(_workers, [&](const std::unique_ptr<Worker>& worker) {
        if (!worker->task || worker->task->group != group) return false;
        worker->process->disconnect(this);
        processes.push_back(worker->process);
        return true;
    });
    killAndReap(processes);
    startNext();
}

bool BatchWorkers::busy(int group) const {
    return std::any_of(_queue.begin(), _queue.end(), [&](const Task& t) { return t.group == group; }) ||
           std::any_of(_workers.begin(), _workers.end(),
                       [&](const auto& worker) { return worker->task && worker->task->group == group; });
}

std::vector<qint64> BatchWorkers::processIds() const {
    std::vector<qint64> ids;
    for (bool inTask : {true, false})
        for (const auto& worker : _workers)
            if (worker->task.has_value() == inTask) ids.push_back(worker->process->processId());
    return ids;
}

BatchWorkers::Worker* BatchWorkers::find(int serial) {
    const auto found = std::find_if(_workers.begin(), _workers.end(),
                                    [&](const auto& worker) { return worker->serial == serial; });
    return found == _workers.end() ? nullptr : found->get();
}

void BatchWorkers::startNext() {
    // Leaving workers are neither given tasks nor counted against _count, so a replacement can
    // start while they wind down.
    while (!_queue.empty()) {
        Worker* idle = nullptr;
        for (const auto& worker : _workers)
            if (!worker->task && !worker->leaving) idle = worker.get();
        const auto working = std::count_if(_workers.begin(), _workers.end(),
                                           [](const auto& worker) { return !worker->leaving; });
        if (!idle && working >= _count) break;
        if (!idle) {
            auto* process = new QProcess;
            process->setProcessEnvironment(_environment);
            process->setProgram(_program);
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Serials only grow, starting at 1, so a serial captured by a connection never names a
            // later worker.
            const int serial = ++_serial;
            _workers.push_back(std::make_unique<Worker>(Worker{serial, process, std::nullopt}));
            idle = _workers.back().get();
            // Queued: a program that cannot start reports it from inside start(), in this loop.
            connect(process, &QProcess::readyReadStandardOutput, this, [this, serial] { replied(serial); });
            connect(
                process, &QProcess::finished, this, [this, serial] { ended(serial); }, Qt::QueuedConnection);
            connect(
                process, &QProcess::errorOccurred, this,
                [this, serial](QProcess::ProcessError error) {
                    // Only a failed start is handled here; other errors are left to the finished
                    // signal.
                    if (error == QProcess::FailedToStart) ended(serial);
                },
                Qt::QueuedConnection);
            process->start();
        }
        idle->task = std::move(_queue.front());
        _queue.pop_front();
        idle->process->write(QByteArray::fromStdString(BatchWorker::requestLine(idle->task->request) + "\n"));
        if (idle->task->started) idle->task->started();
    }
    if (_queue.empty()) letIdleWorkersGo();
}

void BatchWorkers::letIdleWorkersGo() {
    // Each holds the memory of its last photo; the end of its input ends it.
    for (const auto& worker : _workers)
        if (!worker->task && !worker->leaving) {
            // The flag keeps the worker out of startNext's choice while its closed input lets it
            // end; ended() then removes it.
            worker->leaving = true;
            worker->process->closeWriteChannel();
        }
}

void BatchWorkers::replied(int serial) {
    Worker* worker = find(serial);
    while (worker && worker->process->canReadLine()) {
        const std::string line = worker->process->readLine().trimmed().toStdString();
        // A line that is no reply (no value) is skipped, as is any line once the worker has no
        // task; an empty failure counts as success.
        const std::optional<std::string> failure = BatchWorker::failureOfReply(line);
        if (!failure || !worker->task) continue;
        Task task = std::move(*worker->task);
        worker->task.reset();
        // The worker takes the next task before this one's end is told, which may cancel or push.
        startNext();
        if (task.done) task.done(failure->empty(), QString::fromStdString(*failure));
        // Looked up again because done may have cancelled or removed this worker.
        worker = find(serial);
    }
}

void BatchWorkers::ended(int serial) {
    replied(serial); // a reply written just before the end
    Worker* worker = find(serial);
    if (!worker) return;
    std::optional<Task> task = std::move(worker->task);
    // A process that never started is told apart, so done gets a reason naming the start rather
    // than an unexpected stop.
    const bool started = worker->process->error() != QProcess::FailedToStart;
    // Removed before done runs, so a cancel or push from done no longer sees it; startNext then
    // replaces it if tasks wait.
    remove(serial);
    if (task && task->done)
        task->done(false,
                   started ? QString("stopped unexpectedly") : QString("the batch worker cannot be started"));
    startNext();
}

void BatchWorkers::remove(int serial) {
    const auto found = std::find_if(_workers.begin(), _workers.end(),
                                    [&](const auto& worker) { return worker->serial == serial; });
    if (found == _workers.end()) return;
    QProcess* process = (*found)->process;
    _workers.erase(found);
    process->disconnect(this);
    process->deleteLater();
}
