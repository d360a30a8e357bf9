#include "platform/imageio/IsolatedRead.h"

#include "platform/foundation/Diagnostics.h"
#include "platform/graphics/ParallelRows.h"
#include "platform/imageio/HelperChannel.h"
#include "platform/imageio/HelperMessages.h"
#include "platform/imageio/HelperProgram.h"
#include "platform/imageio/ImageHelper.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/JpegReader.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace imageio {

namespace {

// How long a spawner may take to fork a helper and say so.
constexpr auto kForkWait = std::chrono::seconds(10);
// How long a killed helper may take to end before it is let go all the same.
constexpr int kEndWaitMs = 2000;

// The program's one spawner (ImageHelper.h), started on the first read and again after an end.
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
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
        std::string name = program, argument = kSpawnerArgument;
        char* arguments[] = {name.data(), argument.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
        const int failure = posix_spawn(&pid_, program.c_str(), &actions, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pair[1]);
        if (failure != 0) {
            pid_ = 0;
            ::close(pair[0]);
            return;
        }
        control_ = pair[0];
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

// A helper forked by the spawner, or started alone when no spawner serves; killed when let go,
// once it has answered or when it has not.
class HelperProcess {
  public:
    // False when no helper can be started.
    bool start(const std::string& program) {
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
    HelperChannel& channel() { return *channel_; }
    ~HelperProcess() {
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

  private:
    bool startAlone(const std::string& program) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
        std::string name = program;
        char* arguments[] = {name.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
        const int failure = posix_spawn(&pid_, program.c_str(), &actions, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pair[1]);
        if (failure != 0) {
            pid_ = 0;
            ::close(pair[0]);
            return false;
        }
        channel_.emplace(pair[0]);
        return true;
    }

    pid_t pid_ = 0;    // started alone
    int process_ = -1; // forked by the spawner
    std::optional<HelperChannel> channel_;
};

IsolatedRead stoppedRead(IsolatedRead read, const char* why) {
    read.image = nullptr;
    read.failure = why;
    read.stopped = true;
    return read;
}

// Memory that ran out in the helper is its budget: the file asks more than a photo may.
void budgetMeansStopped(IsolatedRead& read) {
    if (read.failure != kNotEnoughMemory) return;
    read.failure = kHelperStopped;
    read.stopped = true;
}

} // namespace

IsolatedRead readInProcess(const std::string& path, const IsolatedRead::Request& request,
                           const HeaderRead& headerRead) {
    IsolatedRead read;
    std::unique_ptr<ImageSource> source = ImageSource::createWithPath(path, &read.failure);
    if (source) {
        read.hasSource = true;
        read.type = source->type();
        read.properties = source->copyProperties();
        if (source->count() == 0) read.failure = source->failureReason();
    }
    if (headerRead) headerRead(read);
    if (!source || source->count() == 0 || !request.pixels || graphics::workCancelled()) return read;
    read.image = source->createThumbnail(request.maxPixelSize);
    if (!read.image) read.failure = source->failureReason();
    return read;
}

IsolatedRead readIsolated(const std::string& path, const IsolatedRead::Request& request,
                          const HeaderRead& headerRead) {
    const std::string program = helperProgram();
    if (program.empty()) return readInProcess(path, request, headerRead);
    IsolatedRead read;
    HelperProcess helper;
    const char* pause = std::getenv("OPALENE_IMAGE_HELPER_PAUSE");
    if (!helper.start(program) ||
        !helper.channel().send(
            helper::kRequest, helper::requestMessage(path, request, pause && std::string(pause) == "header")))
        return stoppedRead(std::move(read), kHelperMissing);
    const auto deadline = std::chrono::steady_clock::now() + request.timeLimit;
    const auto cancelled = [] { return graphics::workCancelled(); };
    bool headerHeard = false;
    for (;;) {
        HelperChannel::Message message;
        switch (helper.channel().receive(message, deadline, cancelled)) {
        case HelperChannel::Received::Cancelled:
            read.image = nullptr;
            return read;
        case HelperChannel::Received::TimedOut:
            return stoppedRead(std::move(read), kHelperTimedOut);
        case HelperChannel::Received::Ended:
            return stoppedRead(std::move(read), kHelperStopped);
        case HelperChannel::Received::Message:
            break;
        }
        if (!headerHeard) {
            if (message.kind != helper::kHeader || !helper::headerOfMessage(message.payload, &read)) {
                if (message.fd >= 0) ::close(message.fd);
                return stoppedRead(std::move(read), kHelperStopped);
            }
            headerHeard = true;
            budgetMeansStopped(read);
            if (headerRead) headerRead(read);
            if (!read.hasSource || !request.pixels || read.properties.empty()) return read;
            continue;
        }
        if (message.kind == helper::kImage) {
            read.image = helper::imageOfMessage(message.payload, message.fd);
            if (!read.image) return stoppedRead(std::move(read), kHelperStopped);
            read.failure.clear();
            return read;
        }
        if (message.fd >= 0) ::close(message.fd);
        if (message.kind != helper::kFailure || !helper::failureOfMessage(message.payload, &read.failure))
            return stoppedRead(std::move(read), kHelperStopped);
        budgetMeansStopped(read);
        return read;
    }
}

} // namespace imageio
