#include "editor/UndoPictures.h"

#include "platform/appkit/BackgroundPool.h"
#include "platform/foundation/HandOver.h"
#include "platform/foundation/MainQueue.h"
#include "platform/graphics/PixelMemory.h"

#include <QLoggingCategory>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcUndoPictures, "opalene.undo", QtWarningMsg)

enum Write { kNotWritten, kWriting, kWritten, kFailed };

// A file without a name, so that closing it (or the process ending) removes it.
int unnamedFile(const std::string& folder) {
#ifdef O_TMPFILE
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
#endif
    // Filesystems without unnamed files: a named one, unlinked at once.
    std::string name = folder + "/opalene-undo-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0) ::unlink(name.c_str());
    return named;
}

bool writeAll(int fd, const uint8_t* bytes, size_t size, size_t offset = 0) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n =
            ::pwrite(fd, bytes + done, std::min<size_t>(size - done, size_t(8) << 20), off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool readAll(int fd, uint8_t* bytes, size_t size, size_t offset = 0) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n =
            ::pread(fd, bytes + done, std::min<size_t>(size - done, size_t(8) << 20), off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Letting go of a picture's file can take long: with its last descriptor or mapping the kernel
// drops the file's pages and, on a disk mounted with discard, waits for the disk to free its
// blocks (hundreds of milliseconds under load). Steps are dropped and pictures trimmed on the main
// thread, so the letting go is done here instead. One thread, never destroyed: a step may be
// dropped as statics are destroyed at exit.
class Releases {
  public:
    static Releases& shared() {
        static Releases& releases = *new Releases;
        return releases;
    }
    // Runs `release` on that thread, or at once when the thread or its queue cannot be had.
    static void start(const std::function<void()>& release) noexcept {
        try {
            Releases& releases = shared();
            {
                std::lock_guard lock(releases._mutex);
                releases._queue.push_back(release);
            }
            releases._queued.notify_one();
        } catch (...) {
            release();
        }
    }
    // Blocks until everything started before has been let go of.
    void wait() {
        std::unique_lock lock(_mutex);
        _ended.wait(lock, [this] { return _queue.empty() && !_busy; });
    }

  private:
    Releases() {
        std::thread([this] { run(); }).detach();
    }
    void run() {
        std::unique_lock lock(_mutex);
        for (;;) {
            _queued.wait(lock, [this] { return !_queue.empty(); });
            std::function<void()> release = std::move(_queue.front());
            _queue.pop_front();
            _busy = true;
            lock.unlock();
            release();
            release = nullptr;
            lock.lock();
            _busy = false;
            if (_queue.empty()) _ended.notify_all();
        }
    }
    std::mutex _mutex;
    std::condition_variable _queued, _ended;
    std::deque<std::function<void()>> _queue;
    bool _busy = false;
};

} // namespace

class UndoPictures::Kept {
  public:
    explicit Kept(graphics::ImagePtr image)
        : live(image), same(image), width(image->width()), height(image->height()),
          rowBytes(image->rowBytes()), format(image->format()), pointSize(image->pointSize()) {}
    ~Kept() {
        if (fd >= 0) Releases::start([fd = fd] { ::close(fd); });
    }
    size_t bytes() const { return rowBytes * size_t(height); }
    // Rows of the reduced copy without padding, as the file holds them after the picture.
    size_t reducedRowBytes() const { return size_t(reducedWidth) * 4; }
    size_t reducedBytes() const { return reducedRowBytes() * size_t(reducedHeight); }
    void setReduced(QImage copy) {
        if (copy.isNull() || copy.depth() != 32) return;
        reduced = std::move(copy);
        reducedWidth = reduced.width();
        reducedHeight = reduced.height();
        reducedFormat = reduced.format();
    }

    graphics::ImagePtr live;                   // held in memory by the store
    std::weak_ptr<const graphics::Image> same; // the object while anyone holds it
    const int width, height;
    const size_t rowBytes;
    const graphics::PixelFormat format;
    const graphics::Size pointSize;
    int fd = -1;
    std::atomic<int> write{kNotWritten};
    uint64_t used = 0;
    QImage reduced; // in memory while the store holds it
    int reducedWidth = 0, reducedHeight = 0;
    QImage::Format reducedFormat = QImage::Format_Invalid;
    bool reducedInFile = false; // set by the write before it says it is written
};

struct UndoPictures::State : std::enable_shared_from_this<State> {
    size_t budget;
    std::vector<std::weak_ptr<Kept>> entries;
    uint64_t clock = 0;
    bool trimQueued = false;
    std::mutex mutex;
    std::condition_variable writesEnded;
    int writes = 0; // under mutex

    void trimSoon() {
        if (trimQueued) return;
        trimQueued = true;
        foundation::MainQueue::async([weak = weak_from_this()] {
            if (auto state = weak.lock()) {
                state->trimQueued = false;
                state->trim();
            }
        });
    }

    // Keeps the most recently used pictures in memory within the budget; older ones go to files.
    void trim() {
        std::erase_if(entries, [](const std::weak_ptr<Kept>& e) { return e.expired(); });
        std::vector<std::shared_ptr<Kept>> held;
        for (const auto& e : entries)
            if (auto kept = e.lock(); kept && (kept->live || !kept->reduced.isNull()))
                held.push_back(std::move(kept));
        std::sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a->used > b->used; });
        size_t bytes = 0;
        for (const auto& kept : held) {
            bytes += inMemory(*kept);
            if (bytes <= budget) continue;
            if (kept->write == kWritten) {
                kept->live.reset();
                if (kept->reducedInFile) kept->reduced = QImage();
            } else if (kept->write == kNotWritten && kept->live) {
                startWrite(kept);
            }
        }
    }

    static size_t inMemory(const Kept& kept) {
        return (kept.live ? kept.bytes() : 0) + (kept.reduced.isNull() ? 0 : kept.reducedBytes());
    }

    void startWrite(const std::shared_ptr<Kept>& kept) {
        kept->fd = unnamedFile(folder());
        if (kept->fd < 0) {
            qCWarning(lcUndoPictures) << "No file for an undo picture in" << folder().c_str() << ":"
                                      << strerror(errno) << "; it stays in memory";
            kept->write = kFailed;
            return;
        }
        kept->write = kWriting;
        {
            std::lock_guard lock(mutex);
            ++writes;
        }
        appkit::backgroundPool().start(
            foundation::HandOver([state = shared_from_this(), kept = std::shared_ptr<Kept>(kept),
                                  image = kept->live, reduced = kept->reduced]() mutable {
                bool ok = writeAll(kept->fd, image->data(), kept->bytes());
                // The reduced copy after the picture; a step whose copy could not be written still
                // gives its picture back.
                if (ok && !reduced.isNull()) {
                    const size_t row = kept->reducedRowBytes();
                    bool whole = true;
                    if (size_t(reduced.bytesPerLine()) == row)
                        whole = writeAll(kept->fd, reduced.constBits(), kept->reducedBytes(), kept->bytes());
                    else
                        for (int y = 0; whole && y < kept->reducedHeight; ++y)
                            whole = writeAll(kept->fd, reduced.constScanLine(y), row,
                                             kept->bytes() + size_t(y) * row);
                    kept->reducedInFile = whole;
                }
                if (!ok) ::ftruncate(kept->fd, 0);
                kept->write = ok ? kWritten : kFailed;
                // Let go before the end is told, so that a step dropped meanwhile leaves no file behind.
                kept.reset();
                image.reset();
                reduced = QImage();
                foundation::MainQueue::async([weak = std::weak_ptr<State>(state)] {
                    if (auto s = weak.lock()) s->trim();
                });
                std::lock_guard lock(state->mutex);
                --state->writes;
                state->writesEnded.notify_all();
            }));
    }
};

namespace {

// The file's pages as the picture's pixels, shared with the page cache and mapped at once: no
// copy and no fresh memory to clear, where a read would do both.
graphics::ImagePtr mapped(const UndoPictures::Kept& kept) {
    const size_t bytes = kept.bytes();
    void* pixels = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED | MAP_POPULATE, kept.fd, 0);
    if (pixels == MAP_FAILED) return nullptr;
    graphics::ImagePtr image =
        graphics::Image::adopt(pixels, kept.width, kept.height, kept.rowBytes, kept.format,
                               [bytes](void* p) { Releases::start([p, bytes] { ::munmap(p, bytes); }); });
    if (!image) ::munmap(pixels, bytes);
    return image;
}

graphics::ImagePtr readBack(const UndoPictures::Kept& kept) {
    uint8_t* pixels = graphics::allocatePixels(kept.bytes());
    if (!pixels || !readAll(kept.fd, pixels, kept.bytes())) {
        std::free(pixels);
        return nullptr;
    }
    graphics::ImagePtr image =
        graphics::Image::adopt(pixels, kept.width, kept.height, kept.rowBytes, kept.format,
                               [](void* p) { Releases::start([p] { std::free(p); }); });
    if (!image) std::free(pixels);
    return image;
}

// The reduced copy as the file's pages too: read into fresh memory, its pages cleared and filled
// on the main thread took tens of milliseconds of a step under load.
QImage mappedReduced(const UndoPictures::Kept& kept) {
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const size_t offset = kept.bytes();
    const size_t start = offset / page * page;
    const size_t length = offset - start + kept.reducedBytes();
    void* base = ::mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, kept.fd, off_t(start));
    if (base == MAP_FAILED) return {};
    struct Mapping {
        void* base;
        size_t length;
    };
    auto* mapping = new Mapping{base, length};
    QImage image(
        static_cast<const uchar*>(base) + (offset - start), kept.reducedWidth, kept.reducedHeight,
        qsizetype(kept.reducedRowBytes()), kept.reducedFormat,
        [](void* info) {
            const Mapping* m = static_cast<const Mapping*>(info);
            Releases::start([base = m->base, length = m->length] { ::munmap(base, length); });
            delete m;
        },
        mapping);
    if (image.isNull()) {
        ::munmap(base, length);
        delete mapping;
    }
    return image;
}

} // namespace

UndoPictures::UndoPictures(size_t budgetBytes) : _state(std::make_shared<State>()) {
    _state->budget = budgetBytes;
}

UndoPictures::~UndoPictures() = default;

void UndoPictures::setBudget(size_t bytes) {
    _state->budget = bytes;
    trimSoon();
}

std::string UndoPictures::folder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/var/tmp";
}

std::shared_ptr<UndoPictures::Kept> UndoPictures::keep(graphics::ImagePtr image, QImage reduced) {
    if (!image) return nullptr;
    if (auto kept = keptFor(image)) {
        kept->used = ++_state->clock;
        addReducedCopy(*kept, std::move(reduced));
        return kept;
    }
    auto kept = std::make_shared<Kept>(std::move(image));
    kept->setReduced(std::move(reduced));
    kept->used = ++_state->clock;
    _state->entries.push_back(kept);
    trimSoon();
    return kept;
}

void UndoPictures::addReducedCopy(const graphics::ImagePtr& image, QImage reduced) {
    if (!image) return;
    if (auto kept = keptFor(image)) addReducedCopy(*kept, std::move(reduced));
}

std::shared_ptr<UndoPictures::Kept> UndoPictures::keptFor(const graphics::ImagePtr& image) const {
    for (const auto& e : _state->entries)
        if (auto kept = e.lock(); kept && kept->same.lock() == image) return kept;
    return nullptr;
}

void UndoPictures::addReducedCopy(Kept& kept, QImage reduced) {
    if (reduced.isNull() || kept.reducedWidth != 0 || kept.write != kNotWritten) return;
    kept.setReduced(std::move(reduced));
    trimSoon();
}

graphics::ImagePtr UndoPictures::picture(const std::shared_ptr<Kept>& kept) {
    if (!kept) return nullptr;
    kept->used = ++_state->clock;
    if (graphics::ImagePtr image = kept->same.lock()) return image;
    if (kept->write != kWritten) return kept->live;
    graphics::ImagePtr image = mapped(*kept);
    if (!image) image = readBack(*kept);
    if (!image) {
        qCWarning(lcUndoPictures) << "An undo picture could not be read back:" << strerror(errno);
        return nullptr;
    }
    if (image->pointSize() != kept->pointSize) image = image->withPointSize(kept->pointSize);
    kept->live = image;
    kept->same = image;
    trimSoon();
    return image;
}

QImage UndoPictures::reduced(const std::shared_ptr<Kept>& kept) {
    if (!kept || kept->reducedWidth == 0) return {};
    if (!kept->reduced.isNull()) return kept->reduced;
    if (kept->write != kWritten || !kept->reducedInFile) return {};
    if (QImage image = mappedReduced(*kept); !image.isNull()) {
        kept->reduced = image;
        trimSoon();
        return image;
    }
    QImage copy(kept->reducedWidth, kept->reducedHeight, kept->reducedFormat);
    if (copy.isNull()) return {};
    const size_t row = kept->reducedRowBytes();
    bool whole = true;
    if (size_t(copy.bytesPerLine()) == row)
        whole = readAll(kept->fd, copy.bits(), kept->reducedBytes(), kept->bytes());
    else
        for (int y = 0; whole && y < copy.height(); ++y)
            whole = readAll(kept->fd, copy.scanLine(y), row, kept->bytes() + size_t(y) * row);
    if (!whole) {
        qCWarning(lcUndoPictures) << "A reduced undo picture could not be read back:" << strerror(errno);
        return {};
    }
    kept->reduced = copy;
    trimSoon();
    return copy;
}

size_t UndoPictures::bytesInMemory() const {
    size_t bytes = 0;
    for (const auto& e : _state->entries)
        if (auto kept = e.lock()) bytes += State::inMemory(*kept);
    return bytes;
}

size_t UndoPictures::picturesInFiles() const {
    size_t count = 0;
    for (const auto& e : _state->entries)
        if (auto kept = e.lock(); kept && !kept->live && kept->write == kWritten) ++count;
    return count;
}

void UndoPictures::waitForWrites() {
    for (;;) {
        _state->trim();
        std::unique_lock lock(_state->mutex);
        if (_state->writes == 0) break;
        _state->writesEnded.wait(lock, [this] { return _state->writes == 0; });
        lock.unlock();
    }
    _state->trim();
    Releases::shared().wait();
}

void UndoPictures::trimSoon() {
    _state->trimSoon();
}
