#include "batch/BatchWorker.h"

#include "batch/BatchImageProcessor.h"
#include "batch/BatchLook.h"
#include "batch/BatchSaveSettings.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "engine/PostProcessesManager.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/PlainJson.h"
#include "platform/foundation/ProcessThreads.h"
#include "platform/graphics/ParallelRows.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/services/KXServiceUtils.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>

namespace BatchWorker {

namespace {

// Below the editor, so its previews and applies get the processors first.
constexpr int kNiceness = 10;
// What the heap keeps between photos instead of giving it back: a photo of 16 megapixels and
// its look's buffers.
constexpr int kKeptBytes = 1 << 30;
// How long the spawner waits for the libraries' threads to settle before its first fork; a
// loaded machine may leave a thread that has been told to end waiting its turn to run.
constexpr std::chrono::seconds kQuietThreadsWait{30};

const foundation::Value* entry(const foundation::Value& value, const char* key) {
    const foundation::Dictionary* d = value.getDictionary();
    if (!d) return nullptr;
    const auto found = d->find(key);
    return found == d->end() ? nullptr : &found->second;
}

// The catalogue's values as the process started: each job begins from them, as it would in a
// process of its own, whatever the jobs before it set.
class CatalogueValues {
  public:
    CatalogueValues() {
        for (const auto& effect : PostProcessesManager::sharedPostProcessesManager().postProcesses())
            _effects.push_back({effect.get(), valuesOf(*effect), effect->effectCenter()});
    }
    void restore() const {
        for (const Effect& saved : _effects) {
            const std::vector<PostProcessParameter*> parameters = parametersOf(*saved.effect);
            for (size_t i = 0; i < parameters.size(); ++i)
                if (parameters[i] && parameters[i]->value() != saved.values[i])
                    parameters[i]->setValue(saved.values[i]);
            saved.effect->setEffectCenter(saved.center);
        }
    }

  private:
    struct Effect {
        PostProcess* effect;
        std::vector<double> values;
        graphics::Point center;
    };
    static std::vector<PostProcessParameter*> parametersOf(PostProcess& effect) {
        std::vector<PostProcessParameter*> parameters{effect.param_1(), effect.param_2()};
        for (const auto& parameter : effect.params())
            parameters.push_back(parameter.get());
        return parameters;
    }
    static std::vector<double> valuesOf(PostProcess& effect) {
        std::vector<double> values;
        for (PostProcessParameter* parameter : parametersOf(effect))
            values.push_back(parameter ? parameter->value() : 0.0);
        return values;
    }
    std::vector<Effect> _effects;
};

// Memory the heap has had once costs nothing to use again; fresh memory costs a fault on its
// first touch of each page, which a virtual machine's host makes slow and several workers at once
// slower still. A worker that previewed a photo makes ready, after its reply, the memory to
// process that photo at full size, so the batch's first photo does not pay for it while the user
// waits: its decoded pixels and the look's working image, four bytes a pixel each.
class ReadyMemory {
  public:
    void expect(QSize photo) {
        const size_t bytes = size_t(std::max(0, photo.width())) * size_t(std::max(0, photo.height())) * 8;
        _wanted = std::max(_wanted, std::min(bytes, size_t(kKeptBytes)));
    }
    void makeReady() {
        if (_wanted <= _ready) return;
        // Written as volatile: a block only written and freed is no work to the compiler, which
        // may drop all three.
        auto* block = static_cast<volatile char*>(std::malloc(_wanted));
        if (!block) return;
        for (size_t at = 0; at < _wanted; at += 4096)
            block[at] = 0;
        std::free(const_cast<char*>(block)); // kept by the heap, under its trim threshold
        _ready = _wanted;
    }

  private:
    size_t _wanted = 0, _ready = 0;
};

// The job of the last request, made again only when its file says something else.
class LoadedJob {
  public:
    // Empty when ready, else why not.
    std::string load(const std::string& path) {
        std::string error;
        const std::optional<std::string> text = foundation::readWholeFile(path, &error);
        if (!text) return error;
        if (*text == _text) return _failure;
        _text = *text;
        _failure = make(*text);
        return _failure;
    }
    const BatchLook::Made& made() const { return _made; }
    const BatchSaveSettings& save() const { return _save; }

  private:
    std::string make(const std::string& text) {
        PostProcessesManager& manager = PostProcessesManager::sharedPostProcessesManager();
        // The last look's own adjustments go with it; the manager must not keep them.
        if (_made.effect && manager.superFilter() == _made.effect) manager.setSuperFilter(nullptr);
        _made = {};
        _look = BatchLook();
        _fresh.restore();
        const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
        const std::optional<foundation::Value> job =
            json.is_discarded() ? std::nullopt : foundation::fromPlainJson(json);
        if (!job) return "the job cannot be read";
        if (const foundation::Value* scale = entry(*job, "backingScale"); scale && scale->getDouble())
            services::KXServiceUtils::setBackingScaleFactor(*scale->getDouble());
        const foundation::Value* look = entry(*job, "look");
        _look = BatchLook::fromValue(look ? *look : foundation::Value());
        const std::optional<BatchLook::Made> made = _look.make();
        if (!made) return "the look is not in this program's catalogue";
        _made = *made;
        const foundation::Value* save = entry(*job, "save");
        _save = BatchSaveSettings::fromValue(save ? *save : foundation::Value());
        return {};
    }

    CatalogueValues _fresh;
    std::string _text, _failure;
    BatchLook _look;
    BatchLook::Made _made;
    BatchSaveSettings _save;
};

std::string serve(const BatchRequest& request, LoadedJob& job, ReadyMemory& memory) {
    graphics::setParallelThreads(unsigned(std::max(0, request.threads)));
    if (const std::string failure = job.load(request.job); !failure.empty()) return failure;
    const BatchLook::Made& made = job.made();
    if (request.thumbnail > 0) {
        const QSize side(request.thumbnail, request.thumbnail);
        const graphics::ImagePtr preview = BatchImageProcessor::processRequest(
            KXBatchImageRequest{request.input, side, true, true}, made.effect, made.preset);
        if (!preview) return "cannot be read as an image";
        auto destination = imageio::ImageDestination::createWithPath(request.output, "public.png");
        if (!destination) return "cannot be written";
        destination->addImage(preview, {});
        if (!destination->finalize()) return "cannot be written";
        memory.expect(BatchImageProcessor::photoSize(request.input));
        return {};
    }
    return BatchImageProcessor::writeProcessedPhoto(request.input, made.effect, made.preset, job.save(),
                                                    request.output);
}

} // namespace

namespace {

// One byte with room for one descriptor attached.
struct SocketMessage {
    char byte = 0;
    iovec data{&byte, 1};
    alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    SocketMessage() {
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = space;
        message.msg_controllen = sizeof(space);
    }
};

} // namespace

bool writeWhole(int fd, const std::string& text) {
    // A socket whose reader has gone answers an error, not a signal that ends this process.
    bool socket = true;
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = socket ? ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL)
                                 : ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && socket && errno == ENOTSOCK) {
            socket = false; // a pipe
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

ReadLines readLines(int fd, std::string& pending) {
    ReadLines read;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n > 0) {
            pending.append(buffer, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        read.ended = n == 0 || errno != EAGAIN;
        break;
    }
    size_t start = 0;
    for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n', start)) {
        read.lines.push_back(pending.substr(start, end - start));
        start = end + 1;
    }
    pending.erase(0, start);
    return read;
}

bool sendSocket(int control, int socket) {
    SocketMessage sent;
    cmsghdr* header = CMSG_FIRSTHDR(&sent.message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &socket, sizeof(int));
    ssize_t n = -1;
    do
        n = ::sendmsg(control, &sent.message, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n == 1;
}

int receiveSocket(int control) {
    SocketMessage received;
    ssize_t n = -1;
    do
        n = ::recvmsg(control, &received.message, MSG_CMSG_CLOEXEC);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return -1;
    const cmsghdr* header = CMSG_FIRSTHDR(&received.message);
    if (!header || header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) return -1;
    int fd = -1;
    std::memcpy(&fd, CMSG_DATA(header), sizeof(fd));
    return fd;
}

foundation::Value job(const foundation::Value& look, const foundation::Value& save, double backingScale) {
    return foundation::Dictionary{{"look", look}, {"save", save}, {"backingScale", backingScale}};
}

std::string requestLine(const BatchRequest& request) {
    nlohmann::json line = {{"job", request.job}, {"input", request.input}, {"output", request.output}};
    if (request.thumbnail > 0) line["thumbnail"] = request.thumbnail;
    if (request.threads > 0) line["threads"] = request.threads;
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<BatchRequest> requestOfLine(const std::string& line) {
    const nlohmann::json json = nlohmann::json::parse(line, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    BatchRequest request;
    for (auto [key, field] : {std::pair{"job", &request.job}, std::pair{"input", &request.input},
                              std::pair{"output", &request.output}}) {
        const auto found = json.find(key);
        if (found == json.end() || !found->is_string() || found->get<std::string>().empty())
            return std::nullopt;
        *field = found->get<std::string>();
    }
    for (auto [key, field] :
         {std::pair{"thumbnail", &request.thumbnail}, std::pair{"threads", &request.threads}})
        if (const auto found = json.find(key); found != json.end() && found->is_number_integer())
            *field = found->get<int>();
    return request;
}

std::string replyLine(const std::string& failure) {
    return nlohmann::json{{"failure", failure}}.dump(-1, ' ', false,
                                                     nlohmann::json::error_handler_t::replace);
}

std::optional<std::string> failureOfReply(const std::string& line) {
    const nlohmann::json json = nlohmann::json::parse(line, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto found = json.find("failure");
    if (found == json.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

namespace {

// The requests on standard input until their end, each answered on standard output.
int serveRequests() {
    setpriority(PRIO_PROCESS, 0, kNiceness);
    // A photo's pixel buffers are larger than the allocator's mapping threshold: each would be
    // mapped afresh and its every page faulted in and cleared again for the next photo. Kept in
    // the heap, the next photo's buffers take the pages of the last.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, kKeptBytes);
    // Standard output carries the replies alone: what the libraries print goes to standard error.
    const int replies = ::dup(STDOUT_FILENO);
    if (replies < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return 1;
    LoadedJob job;
    ReadyMemory memory;
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::optional<BatchRequest> request = requestOfLine(line);
        const std::string failure = request ? serve(*request, job, memory) : "the request cannot be read";
        if (!writeWhole(replies, replyLine(failure) + "\n")) return 1;
        memory.makeReady();
    }
    return 0;
}

// The spawner: true in a forked worker, whose standard input and output are then its socket;
// false when the control socket has ended.
bool forkWorkers() {
    const int control = STDIN_FILENO;
    // What the libraries print goes to standard error, as in a worker.
    if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return false;
    // Made once here, for every worker: forked, each starts with it. A fork copies only the
    // thread that forks, so nothing of ours may run another: the libraries' own, started as they
    // load, are idle pools the workers never use.
    // Threads may end meanwhile (a library's pool shrinking to the processors it may use): only a
    // new one matters.
    const std::set<std::string> loaded = foundation::processThreadIds();
    PostProcessesManager::sharedPostProcessesManager();
    const std::set<std::string> made = foundation::processThreadIds();
    if (!std::includes(loaded.begin(), loaded.end(), made.begin(), made.end())) {
        std::cerr << "opalene-batch-worker: making the catalogue started a thread; workers cannot be forked"
                  << std::endl;
        return false;
    }
    // Those told to end must have: one forked mid-way out may hold its pool's lock in every worker.
    if (!foundation::waitUntilOtherThreadsSleep(kQuietThreadsWait)) {
        std::cerr << "opalene-batch-worker: the libraries' threads do not settle; workers cannot be forked"
                  << std::endl;
        return false;
    }
    // Workers are reaped by the system: the editor learns of their end from their sockets.
    std::signal(SIGCHLD, SIG_IGN);
    for (;;) {
        const int socket = receiveSocket(control);
        if (socket < 0) return false;
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::signal(SIGCHLD, SIG_DFL);
            const bool ready = ::dup2(socket, STDIN_FILENO) >= 0 && ::dup2(socket, STDOUT_FILENO) >= 0;
            ::close(socket);
            if (!ready) ::_exit(1);
            return true;
        }
        const int forkError = errno;
        ::close(socket);
        if (!writeWhole(control, std::to_string(pid > 0 ? pid : -forkError) + "\n")) return false;
    }
}

} // namespace

int run(const std::vector<std::string>& arguments) {
    if (arguments == std::vector<std::string>{kSpawnerArgument}) {
        if (!forkWorkers()) return 0;
        // A forked worker ends without the libraries' exit handlers, which would wait for their
        // pools' threads, not copied into it. Its replies and files are written by then.
        const int code = serveRequests();
        std::fflush(nullptr);
        ::_exit(code);
    } else if (!arguments.empty()) {
        std::cerr << "usage: opalene-batch-worker [--spawner], with requests on standard input" << std::endl;
        return 1;
    }
    return serveRequests();
}

} // namespace BatchWorker
