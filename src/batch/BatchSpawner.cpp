/*
 * Runs the spawner program with one end of a socket pair as its standard input. Worker sockets are
 * passed to it over that pair, and its answers come back as text lines read on the main thread's
 * event loop. start() must succeed before fork(). readable() turns each complete line into a
 * forked call and, when the stream ends, stops and calls ended.
 */
#include "batch/BatchSpawner.h"

#include "batch/BatchWorker.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

BatchSpawner::BatchSpawner(const QString& program, const QStringList& environment, QObject* parent)
    : QObject(parent), _program(program), _environment(environment) {}

BatchSpawner::~BatchSpawner() {
    stop();
}

void BatchSpawner::stop() {
    // The notifier is deleted before its descriptor is closed.
    delete _notifier;
    _notifier = nullptr;
    if (_control >= 0) ::close(_control);
    _control = -1;
    // Killed, it ends at once: the reaping does not wait.
    if (_pid > 0) {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
    }
    _pid = 0;
}

bool BatchSpawner::start() {
    if (running()) return true;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
    const std::string program = _program.toStdString();
    std::vector<std::string> strings{program, BatchWorker::kSpawnerArgument};
    for (const QString& variable : _environment)
        strings.push_back(variable.toStdString());
    std::vector<char*> arguments{strings[0].data(), strings[1].data(), nullptr};
    // The child's environment holds only the given variables; nothing is inherited.
    std::vector<char*> environment;
    for (size_t i = 2; i < strings.size(); ++i)
        environment.push_back(strings[i].data());
    environment.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Close-on-exec keeps the parent's end out of the child. dup2 clears that flag on the copy, so
    // the child's end survives exec as standard input.
    posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
    pid_t pid = 0;
    const int failure =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    if (failure != 0) {
        ::close(pair[0]);
        return false;
    }
    _pid = pid;
    _control = pair[0];
    _answered = false;
    ::fcntl(_control, F_SETFL, ::fcntl(_control, F_GETFL) | O_NONBLOCK);
    // The descriptor was just made non-blocking, so readable() never stalls the main thread.
    _notifier = new QSocketNotifier(qintptr(_control), QSocketNotifier::Read);
    connect(_notifier, &QSocketNotifier::activated, this, [this] { readable(); });
    return true;
}

bool BatchSpawner::fork(int socket) {
    const bool sent = running() && BatchWorker::sendSocket(_control, socket);
    ::close(socket);
    if (sent) return true;
    stop();
    return false;
}

void BatchSpawner::readable() {
    const BatchWorker::ReadLines read = BatchWorker::readLines(_control, _received);
    for (const std::string& line : read.lines) {
        char* end = nullptr;
        const long long answer = std::strtoll(line.c_str(), &end, 10);
        // Lines that are not wholly a decimal number are skipped: "4123" gives forked(4123), "-12"
        // reports a failed fork, and "12x" gives nothing.
        if (line.empty() || *end != '\0') continue;
        _answered = true;
        if (forked) forked(answer);
    }
    if (read.ended) {
        // Stopped before ended runs, so running() is already false inside that callback and
        // start() can begin a new spawner.
        stop();
        if (ended) ended();
    }
}
