#include "platform/imageio/HelperProcess.h"

#include "platform/foundation/Diagnostics.h"
#include "platform/imageio/HelperMessages.h"
#include "platform/imageio/ImageHelper.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace imageio {

namespace {

// How long a spawner may take to fork a helper and say so.
constexpr auto kForkWait = std::chrono::seconds(10);
// How long a killed helper may take to end before it is let go all the same.
constexpr int kEndWaitMs = 2000;

// The program with `argument` (none when null), its standard input the other end of a new socket
// pair; that socket, or -1 when it cannot be started (*pid then 0).
int spawnOnSocket(const std::string& program, const char* argument, pid_t* pid) {
    *pid = 0;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
    std::string name = program, given = argument ? argument : "";
    char* arguments[] = {name.data(), argument ? given.data() : nullptr, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
    const int failure = posix_spawn(pid, program.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    if (failure != 0) {
        *pid = 0;
        ::close(pair[0]);
        return -1;
    }
    return pair[0];
}

// The program's one spawner (ImageHelper.h), started on first use and again after an end.
class HelperSpawner {
  public:
    static HelperSpawner& shared() {
        static HelperSpawner spawner;
        return spawner;
    }
    // One end of a socket whose other end the spawner now serves with a helper; -1 when no
    // spawner of the program takes it.
    int hand(const std::string& program) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (program != program_ || !running()) start(program);
            if (control_ < 0) return -1;
            int pair[2];
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
            const bool sent = HelperChannel::sendDescriptor(control_, pair[1]);
            ::close(pair[1]);
            if (sent) return pair[0];
            ::close(pair[0]);
            stop(); // it has ended: started anew, once
        }
        return -1;
    }

  private:
    // The spawner never writes on its control socket: anything to read there is its end.
    bool running() const {
        pollfd ended{control_, POLLIN, 0};
        return control_ >= 0 && ::poll(&ended, 1, 0) == 0;
    }
    void start(const std::string& program) {
        stop();
        program_ = program;
        control_ = spawnOnSocket(program, kSpawnerArgument, &pid_);
    }
    // The end of its input ends it; one let go for another is killed and reaped.
    void stop() {
        if (control_ >= 0) ::close(control_);
        control_ = -1;
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        pid_ = 0;
    }

    std::mutex mutex_;
    std::string program_;
    pid_t pid_ = 0;
    int control_ = -1;
};

} // namespace

bool HelperProcess::start(const std::string& program) {
    // A spawner that ends before it forks is started anew by the second attempt.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int socket = HelperSpawner::shared().hand(program);
        if (socket < 0) break;
        channel_.emplace(socket);
        HelperChannel::Message forked;
        if (channel_->receive(forked, std::chrono::steady_clock::now() + kForkWait) ==
                HelperChannel::Received::Message &&
            forked.kind == helper::kProcess && forked.fd >= 0) {
            process_ = forked.fd;
            return true;
        }
        if (forked.fd >= 0) ::close(forked.fd);
        channel_.reset();
    }
    return startAlone(program);
}

HelperProcess::~HelperProcess() {
    channel_.reset();
    if (process_ >= 0) {
        ::syscall(SYS_pidfd_send_signal, process_, SIGKILL, nullptr, 0);
        // Readable once the process has ended.
        pollfd ended{process_, POLLIN, 0};
        ::poll(&ended, 1, kEndWaitMs);
        ::close(process_);
    }
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
        foundation::diagnostic("image helper %d ended by signal %d", int(pid_), WTERMSIG(status));
}

bool HelperProcess::startAlone(const std::string& program) {
    const int socket = spawnOnSocket(program, nullptr, &pid_);
    if (socket < 0) return false;
    channel_.emplace(socket);
    return true;
}

} // namespace imageio
