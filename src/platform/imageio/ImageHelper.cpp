#include "platform/imageio/ImageHelper.h"

#include "platform/imageio/HelperChannel.h"
#include "platform/imageio/HelperMessages.h"
#include "platform/imageio/IsolatedRead.h"
#include "platform/imageio/JpegReader.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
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

void limitItself(const IsolatedRead::Request& request) {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // Each thread's malloc arena reserves 64 MB of address space: a few are enough.
    ::mallopt(M_ARENA_MAX, 2);
    // Over what is taken already: a sanitizer's shadow memory alone reserves terabytes.
    if (const size_t inUse = addressSpaceInUse(); inUse > 0) {
        const rlimit memory{rlim_t(inUse + request.memoryBudget), rlim_t(inUse + request.memoryBudget)};
        ::setrlimit(RLIMIT_AS, &memory);
    }
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(request.timeLimit).count();
    const rlimit processor{rlim_t(seconds), rlim_t(seconds + 1)};
    ::setrlimit(RLIMIT_CPU, &processor);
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
    if (channel.receive(message, std::chrono::steady_clock::now() + kRequestWait) !=
            HelperChannel::Received::Message ||
        message.kind != helper::kRequest || !helper::requestOfMessage(message.payload, &path, &request))
        return 1;
    limitItself(request);
    bool answered = true;
    const IsolatedRead read = readInProcess(path, request, [&](const IsolatedRead& header) {
        answered = channel.send(helper::kHeader, helper::headerMessage(header));
        if (const char* pause = std::getenv("OPALENE_IMAGE_HELPER_PAUSE");
            pause && std::string(pause) == "header")
            ::raise(SIGSTOP);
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

} // namespace imageio
