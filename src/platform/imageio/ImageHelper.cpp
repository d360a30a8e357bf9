#include "platform/imageio/ImageHelper.h"

#include "platform/imageio/HelperChannel.h"
#include "platform/imageio/HelperMessages.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/IsolatedRead.h"
#include "platform/imageio/IsolatedWrite.h"
#include "platform/imageio/JpegReader.h"
#include "platform/imageio/LibraryThreads.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <new>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace imageio {

namespace {

// How long the program that started it may take to send the request.
constexpr auto kRequestWait = std::chrono::seconds(30);

// The address space the process holds now, in bytes; 0 when unknown.
size_t addressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    if (!(statm >> pages)) return 0;
    return pages * size_t(::sysconf(_SC_PAGESIZE));
}

// `processors`: how many the work may keep busy at once, each for the whole time limit.
void limitItself(size_t memoryBudget, std::chrono::milliseconds timeLimit, unsigned processors = 1) {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // Each thread's malloc arena reserves 64 MB of address space: a few are enough.
    ::mallopt(M_ARENA_MAX, 2);
    // Over what is taken already: a sanitizer's shadow memory alone reserves terabytes.
    if (const size_t inUse = addressSpaceInUse(); inUse > 0) {
        const rlimit memory{rlim_t(inUse + memoryBudget), rlim_t(inUse + memoryBudget)};
        ::setrlimit(RLIMIT_AS, &memory);
    }
    const auto seconds =
        std::chrono::ceil<std::chrono::seconds>(timeLimit).count() * std::max(1u, processors);
    const rlimit processor{rlim_t(seconds), rlim_t(seconds + 1)};
    ::setrlimit(RLIMIT_CPU, &processor);
}

// A save's encoding (IsolatedWrite.h): the picture mapped from the memory file that came with the
// request, written into the file that follows it.
int serveEncode(HelperChannel& channel, HelperChannel::Message& request) {
    std::string type, description;
    foundation::Dictionary properties;
    IsolatedWrite::Request limits;
    bool pause = false;
    const int pixels = request.fd;
    HelperChannel::Message target;
    if (pixels < 0 ||
        !helper::encodeOfMessage(request.payload, &type, &properties, &description, &limits, &pause) ||
        channel.receive(target, std::chrono::steady_clock::now() + kRequestWait) !=
            HelperChannel::Received::Message ||
        target.kind != helper::kTarget || target.fd < 0) {
        if (pixels >= 0) ::close(pixels);
        if (target.fd >= 0) ::close(target.fd);
        return 1;
    }
    // Behind the window that waits for the save; the encoder's threads, started later, inherit it.
    errno = 0;
    if (const int now = ::getpriority(PRIO_PROCESS, 0); errno == 0)
        ::setpriority(PRIO_PROCESS, 0, std::min(19, now + kSavePriorityDrop));
    // Encoders run on several threads: the time limit is the wall clock's, on each processor.
    limitLibraryThreads();
    limitItself(limits.memoryBudget, limits.timeLimit, unsigned(libraryThreads()));
    std::string failure;
    try {
        // Mapped once limited: the picture counts against the budget.
        graphics::ImagePtr image = helper::imageOfMessage(description, pixels);
        // Writers that write a file themselves open it by name; this one needs no folder.
        failure =
            image ? ImageDestination::encodeIntoFile(target.fd, "/proc/self/fd/" + std::to_string(target.fd),
                                                     type, std::move(image), std::move(properties))
                  : kNotEnoughMemory;
    } catch (const std::bad_alloc&) {
        failure = kNotEnoughMemory;
    }
    if (pause) ::raise(SIGSTOP);
    channel.send(helper::kWritten, helper::failureMessage(failure));
    std::fflush(stderr);
    ::_exit(0);
}

// How often the spawner reaps its ended helpers while no request comes.
constexpr int kReapIntervalMs = 200;

// The socket attached to the next byte of the control socket; -1 when none came with it, -2 at
// its end.
int receiveSocket(int control) {
    char byte = 0;
    iovec part{&byte, 1};
    union {
        char buffer[CMSG_SPACE(sizeof(int))];
        cmsghdr align;
    } attached{};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = attached.buffer;
    message.msg_controllen = sizeof(attached.buffer);
    ssize_t n = -1;
    do
        n = ::recvmsg(control, &message, MSG_CMSG_CLOEXEC);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return -2;
    const cmsghdr* header = CMSG_FIRSTHDR(&message);
    if (!header || header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) return -1;
    int fd = -1;
    std::memcpy(&fd, CMSG_DATA(header), sizeof(fd));
    return fd;
}

} // namespace

int runImageHelper() {
    // A starter that has gone already closed the socket: no request comes.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The starter's other files are none of its business.
    ::close_range(3, ~0U, 0);
    HelperChannel channel(::dup(STDIN_FILENO));
    HelperChannel::Message message;
    std::string path;
    IsolatedRead::Request request;
    bool pause = false;
    if (channel.receive(message, std::chrono::steady_clock::now() + kRequestWait) !=
        HelperChannel::Received::Message)
        return 1;
    if (message.kind == helper::kEncode) return serveEncode(channel, message);
    if (message.fd >= 0) ::close(message.fd);
    if (message.kind != helper::kRequest ||
        !helper::requestOfMessage(message.payload, &path, &request, &pause))
        return 1;
    limitLibraryThreads();
    limitItself(request.memoryBudget, request.timeLimit);
    bool answered = true;
    const IsolatedRead read = readInProcess(path, request, [&](const IsolatedRead& header) {
        answered = channel.send(helper::kHeader, helper::headerMessage(header));
        if (pause) ::raise(SIGSTOP);
    });
    if (answered && read.hasSource && request.pixels && !read.properties.empty()) {
        const int pixels = read.image ? helper::pixelsFile(*read.image) : -1;
        if (pixels >= 0) {
            channel.send(helper::kImage, helper::imageMessage(*read.image), pixels);
            ::close(pixels);
        } else {
            channel.send(helper::kFailure,
                         helper::failureMessage(read.image ? kNotEnoughMemory : read.failure));
        }
    }
    // What the libraries would free on the way out is the system's to take back.
    std::fflush(stderr);
    ::_exit(0);
}

int runImageHelperSpawner() {
    ::close_range(3, ~0U, 0);
    // A fork copies only the thread that forks, and nothing here starts another: the libraries'
    // own, started as they load, are short-lived or idle pools a helper never needs.
    for (;;) {
        // The ended helpers are reaped between hand-overs, never before their process file is open.
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        pollfd control{STDIN_FILENO, POLLIN, 0};
        if (::poll(&control, 1, kReapIntervalMs) <= 0) continue;
        const int socket = receiveSocket(STDIN_FILENO);
        if (socket == -2) ::_exit(0); // the program has ended; the libraries' memory goes with it
        if (socket < 0) continue;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(socket, STDIN_FILENO);
            ::_exit(runImageHelper());
        }
        const int process = pid > 0 ? int(::syscall(SYS_pidfd_open, pid, 0)) : -1;
        HelperChannel(socket).send(helper::kProcess, std::string(), process);
        if (process >= 0) ::close(process);
    }
}

} // namespace imageio
