/*
 * Keeps a queue of tasks and runs each on a worker process that the spawner forks, talking to each
 * worker over one end of a socket pair. startNext hands the front task to an idle worker, or asks
 * for a new worker through addWorker; the spawner answers forks in the order they were asked, and
 * forked matches each answer to the oldest serial in _forking. Replies arrive through each
 * worker's QSocketNotifier in readable, which reports the task and starts the next one. Workers
 * are found by serial rather than by pointer, because any callback may remove them.
 */
#include "batch/BatchWorkers.h"

#include "batch/BatchWorker.h"

#include "batch/BatchSpawner.h"

#include "platform/foundation/UsableProcessors.h"
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// What one worker may take for a photo of 16 megapixels and the heavier looks.
constexpr long long kBytesPerWorker = 1LL << 30;

// Each line reads as a key, a number of kilobytes and a unit; ignore skips the rest of the line.
// The result is MemAvailable in bytes, or -1 when the file or the key is missing.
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

// How long a killed worker may take to end before its socket is let go all the same.
constexpr int kEndWaitMs = 5000;

} // namespace

BatchWorkers::BatchWorkers(QString program, int count, QObject* parent)
    : QObject(parent), _program(std::move(program)), _count(std::max(1, count)) {}

BatchWorkers::~BatchWorkers() {
    _queue.clear();
    killAndWait(std::move(_workers));
    delete _spawner;
}

// With 8 usable cores: 6 GiB available gives 6 workers, 512 MiB gives 1, and 64 GiB gives 8.
int BatchWorkers::defaultCount() {
    const int cores = int(foundation::usableProcessorCount());
    const long long memory = availableMemory();
    if (memory < 0) return cores;
    return int(std::clamp<long long>(memory / kBytesPerWorker, 1, cores));
}

void BatchWorkers::prepare() {
    startSpawner();
    _prepared = true;
}

void BatchWorkers::release() {
    _prepared = false;
    letIdleWorkersGo();
}

void BatchWorkers::startSpawner() {
    if (!_spawner) {
        _spawner = new BatchSpawner(_program, _environment.toStringList(), this);
        _spawner->forked = [this](qint64 answer) { forked(answer); };
        _spawner->ended = [this] {
            spawnerEnded();
            startNext();
        };
    }
    _spawner->start();
}

// Urgent tasks go to the front, so a preview runs before the full photos already waiting.
void BatchWorkers::push(Task task, bool urgent) {
    if (urgent)
        _queue.push_front(std::move(task));
    else
        _queue.push_back(std::move(task));
    startNext();
}

// Moving a worker out leaves a null pointer in _workers, which erase then removes. A cancelled
// task's done is never called.
void BatchWorkers::cancel(int group) {
    std::erase_if(_queue, [&](const Task& task) { return task.group == group; });
    std::vector<std::unique_ptr<Worker>> cancelled;
    for (auto& worker : _workers)
        if (worker->task && worker->task->group == group) cancelled.push_back(std::move(worker));
    std::erase(_workers, nullptr);
    killAndWait(std::move(cancelled));
    startNext();
}

bool BatchWorkers::busy(int group) const {
    return std::any_of(_queue.begin(), _queue.end(), [&](const Task& t) { return t.group == group; }) ||
           std::any_of(_workers.begin(), _workers.end(),
                       [&](const auto& worker) { return worker->task && worker->task->group == group; });
}

// Takes two passes so that workers in a task come first. A pid of 0 leaves out workers still being
// forked.
std::vector<qint64> BatchWorkers::processIds() const {
    std::vector<qint64> ids;
    for (bool inTask : {true, false})
        for (const auto& worker : _workers)
            if (worker->pid > 0 && worker->task.has_value() == inTask) ids.push_back(worker->pid);
    return ids;
}

qint64 BatchWorkers::spawnerProcessId() const {
    return _spawner ? _spawner->processId() : 0;
}

BatchWorkers::Worker* BatchWorkers::find(int serial) {
    const auto found = std::find_if(_workers.begin(), _workers.end(),
                                    [&](const auto& worker) { return worker->serial == serial; });
    return found == _workers.end() ? nullptr : found->get();
}

// Runs until the queue is empty or no worker can be added. Any idle worker will do.
void BatchWorkers::startNext() {
    while (!_queue.empty()) {
        Worker* idle = nullptr;
        for (const auto& worker : _workers)
            if (worker->pid > 0 && !worker->task && !worker->leaving) idle = worker.get();
        if (!idle) {
            const auto count = [&](auto&& which) {
                return size_t(std::count_if(_workers.begin(), _workers.end(),
                                            [&](const auto& worker) { return which(*worker); }));
            };
            // Each pending fork will serve one queued task. For example, with a count of 4, two
            // queued tasks and one fork pending, one more worker is asked for. Workers that are
            // leaving do not count toward the limit.
            const size_t forking = count([](const Worker& w) { return w.pid == 0; });
            const size_t working = count([](const Worker& w) { return !w.leaving; });
            if (forking >= _queue.size() || working >= size_t(_count)) return;
            // Failing a task when the fork cannot be asked for shrinks the queue, so the loop
            // still ends.
            if (!addWorker()) failNextTask();
            continue;
        }
        idle->task = std::move(_queue.front());
        _queue.pop_front();
        const int serial = idle->serial;
        // A write that fails means the worker is ending. ended reports this task as stopped and
        // removes the worker.
        if (!BatchWorker::writeWhole(idle->socket, BatchWorker::requestLine(idle->task->request) + "\n")) {
            ended(serial); // its end is on its way
            continue;
        }
        if (idle->task->started) idle->task->started();
    }
    // Runs only when the queue has emptied.
    letIdleWorkersGo();
}

// Tries at most twice. The spawner gets pair[1] and the worker keeps pair[0]. SOCK_CLOEXEC keeps
// both ends out of any program the editor executes later.
bool BatchWorkers::addWorker() {
    int pair[2] = {-1, -1};
    // A spawner whose end is not yet read fails the fork: it is started anew, once.
    for (int attempt = 0; pair[0] < 0 && attempt < 2; ++attempt) {
        startSpawner();
        if (!_spawner->running()) return false;
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
        if (_spawner->fork(pair[1])) break;
        ::close(pair[0]);
        pair[0] = -1;
        if (!spawnerEnded()) return false;
    }
    if (pair[0] < 0) return false;
    ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    // Serials only grow and are never reused, so a late callback for a removed worker finds
    // nothing.
    const int serial = ++_serial;
    auto* notifier = new QSocketNotifier(qintptr(pair[0]), QSocketNotifier::Read);
    connect(notifier, &QSocketNotifier::activated, this, [this, serial] { readable(serial); });
    auto worker = std::make_unique<Worker>();
    worker->serial = serial;
    worker->socket = pair[0];
    worker->notifier = notifier;
    _workers.push_back(std::move(worker));
    _forking.push_back(serial);
    return true;
}

// answer is a process id, or minus the fork's error when it is 0 or below.
void BatchWorkers::forked(qint64 answer) {
    if (_forking.empty()) return;
    const int serial = _forking.front();
    _forking.pop_front();
    Worker* worker = find(serial);
    // A serial with no worker was already removed, so its answer is dropped.
    if (!worker) return; // let go before it was forked
    if (answer <= 0) {
        remove(serial);
        failNextTask(); // a fork that fails fails again at once: a task each, not a loop
    } else {
        worker->pid = answer;
    }
    startNext();
}

// Every worker still waiting for an answer is dropped, because no answer will come for it.
bool BatchWorkers::spawnerEnded() {
    const bool started = _spawner->answered();
    for (int serial : std::exchange(_forking, {}))
        remove(serial);
    // One that never forked cannot be started: every waiting task fails, not only the next.
    if (!started)
        while (!_queue.empty())
            failNextTask();
    return started;
}

void BatchWorkers::failNextTask() {
    if (_queue.empty()) return;
    Task task = std::move(_queue.front());
    _queue.pop_front();
    if (task.done) task.done(false, "the batch worker cannot be started");
}

// Closing the write side ends the worker's input, so its request loop returns and the process
// exits. Its socket then reads as ended, and ended removes it.
void BatchWorkers::letIdleWorkersGo() {
    if (!_queue.empty() || _prepared) return;
    // Each holds the memory of its last photo; the end of its input ends it.
    for (const auto& worker : _workers)
        if (!worker->task && !worker->leaving) {
            worker->leaving = true;
            ::shutdown(worker->socket, SHUT_WR);
        }
}

// Lines that are not replies, and replies that arrive when no task is running, are ignored.
void BatchWorkers::readable(int serial) {
    Worker* worker = find(serial);
    if (!worker) return;
    const BatchWorker::ReadLines read = BatchWorker::readLines(worker->socket, worker->received);
    for (const std::string& line : read.lines) {
        const std::optional<std::string> failure = BatchWorker::failureOfReply(line);
        if (!failure || !worker->task) continue;
        Task task = std::move(*worker->task);
        worker->task.reset();
        // The worker takes the next task before this one's end is told, which may cancel or push.
        startNext();
        if (task.done) task.done(failure->empty(), QString::fromStdString(*failure));
        // The done callback may have cancelled this worker, so it is looked up again before the
        // next line.
        if (!(worker = find(serial))) return;
    }
    // Handled after the lines, so a reply written just before the close still completes its task.
    if (read.ended) ended(serial);
}

// The task is taken out before the worker is removed, so its failure can still be reported.
void BatchWorkers::ended(int serial) {
    Worker* worker = find(serial);
    if (!worker) return;
    std::optional<Task> task = std::move(worker->task);
    remove(serial);
    if (task && task->done) task->done(false, "stopped unexpectedly");
    startNext();
}

// The notifier is deleted before the socket is closed, so it never watches a closed descriptor.
void BatchWorkers::remove(int serial) {
    const auto found = std::find_if(_workers.begin(), _workers.end(),
                                    [&](const auto& worker) { return worker->serial == serial; });
    if (found == _workers.end()) return;
    const std::unique_ptr<Worker> worker = std::move(*found);
    _workers.erase(found);
    delete worker->notifier;
    ::close(worker->socket);
}

// All workers share one deadline of kEndWaitMs in total, not 5000 ms each.
void BatchWorkers::killAndWait(std::vector<std::unique_ptr<Worker>> workers) {
    // Every worker is told first, so their ends overlap. One not yet forked reads the end of its
    // input as soon as it is, and ends with nothing done.
    for (const auto& worker : workers) {
        delete worker->notifier;
        if (worker->pid > 0) ::kill(pid_t(worker->pid), SIGKILL);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndWaitMs);
    for (const auto& worker : workers) {
        // The socket ends when the process has closed its files: what it was writing is let go.
        char buffer[4096];
        // Workers with no pid are closed without waiting. Data that arrives is discarded until the
        // socket ends; on EAGAIN, poll waits for the time that is left.
        while (worker->pid > 0) {
            const ssize_t n = ::read(worker->socket, buffer, sizeof(buffer));
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
            if (n > 0) continue;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd end{worker->socket, POLLIN, 0};
            ::poll(&end, 1, int(left.count()));
        }
        ::close(worker->socket);
    }
}
