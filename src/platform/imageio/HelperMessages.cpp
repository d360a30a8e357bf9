/*
 * Encodes and decodes the payloads exchanged with the image helper as dictionaries, through
 * encodeValue and decodeValue. Each ...OfMessage decoder checks the required keys and their types,
 * and answers false or null rather than trusting the other process. pixelsFile and imageOfMessage
 * form a pair: the first copies packed rows into a sealed memory file, the second maps such a file
 * read-only as an Image. Large mapped images keep their file open in a mutex-guarded map keyed by
 * their first pixel. This lets pixelsFile hand a duplicate of that file back instead of copying
 * the pixels again.
 */
#include "platform/imageio/HelperMessages.h"

#include "platform/imageio/ImageSource.h"
#include "platform/imageio/PixelReader.h"
#include "platform/imageio/ValueBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace imageio::helper {

namespace {

const foundation::Dictionary* dictionaryOf(const std::optional<foundation::Value>& value) {
    return value ? value->getDictionary() : nullptr;
}

// The fallback is used when the key is missing and when its value is not an integer. The default
// of -1 makes a missing size fail the positive checks in imageOfMessage.
int64_t integerIn(const foundation::Dictionary& d, const char* key, int64_t fallback = -1) {
    const auto it = d.find(key);
    return it == d.end() || it->second.type() != foundation::Value::Type::Integer ? fallback
                                                                                  : *it->second.getInt64();
}

// Null when the key is absent; otherwise whatever getString answers for the value.
const std::string* stringIn(const foundation::Dictionary& d, const char* key) {
    const auto it = d.find(key);
    return it == d.end() ? nullptr : it->second.getString();
}

// One row without padding; for example, width 100 at 4 bytes a pixel gives 400. pixelsFile lays
// out rows at exactly this pitch.
size_t packedRowBytes(const graphics::Image& image) {
    return size_t(image.width()) * size_t(image.format().bytesPerPixel());
}

// Pictures mapped from a helper's memory file that keep the file open, by their first pixel, so
// that a save hands the same file back instead of a copy. Only large ones: each holds a
// descriptor while it lives, and many thumbnails may live at once.
constexpr size_t kSharedFileMinimum = size_t(4) << 20;

// Function-local statics built on first use. The mutex guards every lookup, insertion and erasure
// in the map, which imageOfMessage, the image deleters and sharedPixelsFile all touch.
std::mutex& sharedFilesMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<const void*, int>& sharedFiles() {
    static std::map<const void*, int> files;
    return files;
}

// A new descriptor of the memory file `image` is mapped from, rows packed; -1 when none.
int sharedPixelsFile(const graphics::Image& image) {
    // Map entries exist only for packed images, so a padded image is never looked up.
    if (image.rowBytes() != packedRowBytes(image)) return -1;
    std::lock_guard<std::mutex> lock(sharedFilesMutex());
    const auto found = sharedFiles().find(image.data());
    if (found == sharedFiles().end()) return -1;
    // The file must still hold rowBytes times height bytes before it is handed out.
    struct stat file {};
    if (::fstat(found->second, &file) != 0 || file.st_size < 0 ||
        size_t(file.st_size) < image.rowBytes() * size_t(image.height()))
        return -1;
    // A duplicate, so sending and closing it leaves the map's own descriptor open; -1 when fcntl
    // fails.
    return ::fcntl(found->second, F_DUPFD_CLOEXEC, 0);
}

foundation::Dictionary imageDescription(const graphics::Image& image) {
    const graphics::PixelFormat& format = image.format();
    foundation::Bytes order;
    for (graphics::Channel channel : format.order)
        order.push_back(uint8_t(channel));
    // rowBytes is the packed pitch, not the image's own, because the pixels sent with it are
    // written packed.
    return foundation::Dictionary{{"width", image.width()},
                                  {"height", image.height()},
                                  {"rowBytes", uint64_t(packedRowBytes(image))},
                                  {"bitsPerComponent", format.bitsPerComponent},
                                  {"order", std::move(order)},
                                  {"premultiplied", format.premultiplied}};
}

} // namespace

std::string requestMessage(const std::string& path, const IsolatedRead::Request& request,
                           bool pauseAfterHeader) {
    return encodeValue(foundation::Dictionary{{"path", path},
                                              {"pauseAfterHeader", pauseAfterHeader},
                                              {"pixels", request.pixels},
                                              {"maxPixelSize", request.maxPixelSize},
                                              {"memoryBudget", uint64_t(request.memoryBudget)},
                                              {"timeLimit", int64_t(request.timeLimit.count())}});
}

bool requestOfMessage(const std::string& payload, std::string* path, IsolatedRead::Request* request,
                      bool* pauseAfterHeader) {
    const std::optional<foundation::Value> value = decodeValue(payload);
    const foundation::Dictionary* d = dictionaryOf(value);
    const std::string* given = d ? stringIn(*d, "path") : nullptr;
    // A missing, non-string or empty path refuses the request before anything is filled in.
    if (!given || given->empty()) return false;
    *path = *given;
    const auto pixels = d->find("pixels");
    // Booleans that are absent or not booleans read as false.
    request->pixels = pixels != d->end() && pixels->second.getBool().value_or(false);
    const auto pause = d->find("pauseAfterHeader");
    if (pauseAfterHeader) *pauseAfterHeader = pause != d->end() && pause->second.getBool().value_or(false);
    request->maxPixelSize = int(integerIn(*d, "maxPixelSize", 0));
    // Missing or negative amounts become 0, and a zero budget or time limit refuses the request.
    // *path and *request may already be partly filled when false is returned.
    request->memoryBudget = size_t(std::max<int64_t>(0, integerIn(*d, "memoryBudget", 0)));
    request->timeLimit = std::chrono::milliseconds(std::max<int64_t>(0, integerIn(*d, "timeLimit", 0)));
    return request->memoryBudget > 0 && request->timeLimit.count() > 0;
}

std::string headerMessage(const IsolatedRead& header) {
    return encodeValue(foundation::Dictionary{{"hasSource", header.hasSource},
                                              {"type", header.type},
                                              {"properties", header.properties},
                                              {"failure", header.failure}});
}

bool headerOfMessage(const std::string& payload, IsolatedRead* header) {
    const std::optional<foundation::Value> value = decodeValue(payload);
    const foundation::Dictionary* d = dictionaryOf(value);
    if (!d) return false;
    const std::string* type = stringIn(*d, "type");
    const std::string* failure = stringIn(*d, "failure");
    const auto properties = d->find("properties");
    const auto hasSource = d->find("hasSource");
    // All four keys are required with their types; hasSource must be a boolean, not merely
    // present.
    if (!type || !failure || properties == d->end() || !properties->second.getDictionary() ||
        hasSource == d->end() || !hasSource->second.getBool())
        return false;
    header->hasSource = *hasSource->second.getBool();
    header->type = *type;
    header->failure = *failure;
    header->properties = *properties->second.getDictionary();
    // Blocks that could not be taken over are left out, not carried as a null.
    if (auto blocks = header->properties.find(kMetadataBlocksProperty);
        blocks != header->properties.end() && blocks->second.isNull())
        header->properties.erase(blocks);
    return true;
}

// The payload is a bare string value, not a dictionary.
std::string failureMessage(const std::string& failure) {
    return encodeValue(foundation::Value(failure));
}

bool failureOfMessage(const std::string& payload, std::string* failure) {
    const std::optional<foundation::Value> value = decodeValue(payload);
    const std::string* text = value ? value->getString() : nullptr;
    if (!text) return false;
    *failure = *text;
    return true;
}

int pixelsFile(const graphics::Image& image) {
    if (const int shared = sharedPixelsFile(image); shared >= 0) return shared;
    // Sealing must be allowed at creation, or F_ADD_SEALS below fails.
    const int fd = ::memfd_create("opalene-image", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    const size_t rowBytes = packedRowBytes(image);
    const size_t size = rowBytes * size_t(image.height());
    bool written = ::ftruncate(fd, off_t(size)) == 0;
    // Written, not mapped: the file's pages do not count against the helper's address space.
    for (int y = 0; written && y < image.height(); ++y) {
        const char* row = reinterpret_cast<const char*>(image.row(y));
        for (size_t done = 0; written && done < rowBytes;) {
            const ssize_t n = ::pwrite(fd, row + done, rowBytes - done, off_t(size_t(y) * rowBytes + done));
            if (n < 0 && errno == EINTR) continue;
            // A zero-byte or failed write ends the copy, and the file is discarded below.
            written = n > 0;
            if (written) done += size_t(n);
        }
    }
    // F_SEAL_SEAL stops either side from changing the seals later; any failure closes the file and
    // returns -1.
    if (!written || ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string imageMessage(const graphics::Image& image) {
    return encodeValue(imageDescription(image));
}

graphics::ImagePtr imageOfMessage(const std::string& payload, int fd) {
    // Closes fd on every return unless ownership passes to the shared-files map below.
    struct FileCloser {
        int fd;
        ~FileCloser() {
            if (fd >= 0) ::close(fd);
        }
    } closer{fd};
    const std::optional<foundation::Value> value = decodeValue(payload);
    const foundation::Dictionary* d = dictionaryOf(value);
    if (!d || fd < 0) return nullptr;
    const int64_t width = integerIn(*d, "width"), height = integerIn(*d, "height");
    const int64_t rowBytes = integerIn(*d, "rowBytes");
    const auto order = d->find("order");
    const auto premultiplied = d->find("premultiplied");
    // Width and height must be positive and at most kMaxSide, and rowBytes must be positive. order
    // must be exactly four bytes, and premultiplied a boolean.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || rowBytes <= 0 ||
        order == d->end() || !order->second.getBytes() || order->second.getBytes()->size() != 4 ||
        premultiplied == d->end() || !premultiplied->second.getBool())
        return nullptr;
    graphics::PixelFormat format;
    format.bitsPerComponent = int(integerIn(*d, "bitsPerComponent"));
    for (size_t i = 0; i < 4; ++i) {
        const uint8_t channel = (*order->second.getBytes())[i];
        // Channel bytes above Channel::X are refused before the cast.
        if (channel > uint8_t(graphics::Channel::X)) return nullptr;
        format.order[i] = graphics::Channel(channel);
    }
    format.premultiplied = *premultiplied->second.getBool();
    // rowBytes may exceed the packed pitch but never fall below it.
    if (!format.isValid() || size_t(rowBytes) < size_t(width) * size_t(format.bytesPerPixel()))
        return nullptr;
    // Sealed against shrinking, the file cannot be cut under the mapping (a fault on reading);
    // against writing, its bytes stay those the image was made of.
    const int seals = ::fcntl(fd, F_GET_SEALS);
    struct stat file {};
    const size_t size = size_t(rowBytes) * size_t(height);
    // Both seals are required, and the file must hold rowBytes times height bytes.
    if (seals < 0 || (seals & (F_SEAL_SHRINK | F_SEAL_WRITE)) != (F_SEAL_SHRINK | F_SEAL_WRITE) ||
        ::fstat(fd, &file) != 0 || file.st_size < 0 || size_t(file.st_size) < size)
        return nullptr;
    // Read-only and shared; the mapping stays valid after the descriptor is closed.
    void* pixels = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return nullptr;
    // Only packed images of at least 4 MiB keep their file, for example 1024 by 1024 at 4 bytes a
    // pixel. This matches the packed-only lookup in sharedPixelsFile.
    const bool shared =
        size >= kSharedFileMinimum && size_t(rowBytes) == size_t(width) * size_t(format.bytesPerPixel());
    graphics::ImagePtr image = graphics::Image::adopt(
        pixels, int(width), int(height), size_t(rowBytes), format, [size, shared](void* p) {
            // The deleter drops the map entry and closes its file before unmapping, so the entry
            // is gone before that address can be mapped again.
            if (shared) {
                std::lock_guard<std::mutex> lock(sharedFilesMutex());
                const auto found = sharedFiles().find(p);
                if (found != sharedFiles().end()) {
                    ::close(found->second);
                    sharedFiles().erase(found);
                }
            }
            ::munmap(p, size);
        });
    // On failure the mapping is undone here, and the closer still closes the file.
    if (!image) {
        ::munmap(pixels, size);
        return nullptr;
    }
    if (shared) {
        std::lock_guard<std::mutex> lock(sharedFilesMutex());
        // Keyed by the mapping's address, which is the image's data pointer. closer.fd is cleared
        // so that the file stays open for the entry.
        sharedFiles()[pixels] = closer.fd;
        closer.fd = -1;
    }
    return image;
}

std::string encodeMessage(const std::string& type, const foundation::Dictionary& properties,
                          const graphics::Image& image, const IsolatedWrite::Request& request,
                          bool pauseWhenWritten) {
    // The image's description is nested, so the receiver can pass it unchanged to imageOfMessage.
    return encodeValue(foundation::Dictionary{{"type", type},
                                              {"properties", properties},
                                              {"image", imageDescription(image)},
                                              {"pauseWhenWritten", pauseWhenWritten},
                                              {"memoryBudget", uint64_t(request.memoryBudget)},
                                              {"timeLimit", int64_t(request.timeLimit.count())}});
}

bool encodeOfMessage(const std::string& payload, std::string* type, foundation::Dictionary* properties,
                     std::string* image, IsolatedWrite::Request* request, bool* pauseWhenWritten) {
    const std::optional<foundation::Value> value = decodeValue(payload);
    const foundation::Dictionary* d = dictionaryOf(value);
    const std::string* given = d ? stringIn(*d, "type") : nullptr;
    if (!given || given->empty()) return false;
    // The properties and the image description must both be dictionaries. The description is
    // re-encoded into *image so it can go to imageOfMessage with the attached file.
    const auto found = d->find("properties");
    const auto description = d->find("image");
    if (found == d->end() || !found->second.getDictionary() || description == d->end() ||
        !description->second.getDictionary())
        return false;
    *type = *given;
    *properties = *found->second.getDictionary();
    *image = encodeValue(description->second);
    const auto pause = d->find("pauseWhenWritten");
    if (pauseWhenWritten) *pauseWhenWritten = pause != d->end() && pause->second.getBool().value_or(false);
    request->memoryBudget = size_t(std::max<int64_t>(0, integerIn(*d, "memoryBudget", 0)));
    request->timeLimit = std::chrono::milliseconds(std::max<int64_t>(0, integerIn(*d, "timeLimit", 0)));
    // As with a read request, a zero budget or time limit refuses the encoding, possibly after
    // *type, *properties and *image were set.
    return request->memoryBudget > 0 && request->timeLimit.count() > 0;
}

} // namespace imageio::helper
