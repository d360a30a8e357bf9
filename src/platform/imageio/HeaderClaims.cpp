/*
 * Compares the sizes a file's header claims with the file's real length before a reader decodes
 * it. headerClaimsProblem opens the file through ClaimedBytes and dispatches on the format name to
 * a per-format parser. Each parser reads fields through bounds-checked reads and passes the
 * claimed dimensions to sizeProblem. An empty string means nothing was found; anything else is a
 * message ready to show. Formats without a parser here return empty.
 */
#include "platform/imageio/HeaderClaims.h"

#include "platform/imageio/PixelReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace imageio {

namespace {

// Up to 16 million pixels pass whatever the file size. Above that, each file byte may claim at
// most kMaxPixelsPerFileByte pixels.
constexpr double kPixelsWithoutSizeCheck = 16e6;
// The best compression a format reaches: deflated one-bit pixels, about 8000 per byte.
constexpr double kMaxPixelsPerFileByte = 16384;
constexpr int kMaxFileChannels = 64;
// Lists no sound file comes near (a TIFF directory's entries, Photoshop resources, OpenEXR
// channels), so that a hostile one costs no time or memory.
constexpr uint64_t kMaxListEntries = 65536;
// One mebibyte caps the OpenEXR channel list read into memory.
constexpr uint64_t kMaxListBytes = 1 << 20;
const char* const kClaimsTooMuch =
    "The image data is damaged: its header claims more data than the file holds.";

// Reads at offsets of a file, every read checked against its end. Plain descriptor reads: a
// stream would swallow a failed allocation of its buffer and make a file look damaged.
class ClaimedBytes {
  public:
    // The size comes from the caller and is not measured here; every read is bounded by it. A
    // failed open leaves fd_ negative, and every read then returns false.
    ClaimedBytes(const std::string& path, uintmax_t size)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), size_(size) {}
    ~ClaimedBytes() {
        if (fd_ >= 0) ::close(fd_);
    }
    ClaimedBytes(const ClaimedBytes&) = delete;
    ClaimedBytes& operator=(const ClaimedBytes&) = delete;
    uintmax_t size() const { return size_; }
    bool read(uintmax_t at, void* out, size_t n) {
        // n > size_ - at is tested only after at <= size_ holds, so the subtraction cannot wrap. A
        // short pread also counts as failure.
        if (fd_ < 0 || at > size_ || n > size_ - at) return false;
        return ::pread(fd_, out, n, off_t(at)) == ssize_t(n);
    }
    // Big-endian (or little-endian) unsigned of n bytes at `at`; false past the end.
    bool number(uintmax_t at, int n, bool little, uint64_t* out) {
        // n must be 1 to 8. Byte i of a little-endian field, or byte n-1-i of a big-endian one,
        // lands at bits 8i. For example, bytes 01 02 read big-endian give 0x0102.
        uint8_t b[8];
        if (!read(at, b, size_t(n))) return false;
        *out = 0;
        for (int i = 0; i < n; ++i)
            *out |= uint64_t(b[little ? i : n - 1 - i]) << (8 * i);
        return true;
    }

  private:
    int fd_;
    uintmax_t size_;
};

// Rounds a depth up to whole bytes: 1 and 8 give 1, 12 and 16 give 2, anything above 16 gives 4.
int bytesOfComponent(int bits) {
    return bits <= 8 ? 1 : bits <= 16 ? 2 : 4;
}

std::string pngProblem(ClaimedBytes& f) {
    uint8_t ihdr[25];
    // 25 bytes from offset 8 cover the IHDR chunk's length, type, 13 data bytes and CRC. Width is
    // at ihdr[8], height at ihdr[12], depth at 16 and colour type at 17.
    if (!f.read(8, ihdr, sizeof ihdr)) return "The image data is damaged: its header is cut short.";
    // If the first chunk is not IHDR, the result is empty and the reader reports the problem.
    if (std::memcmp(ihdr + 4, "IHDR", 4) != 0) return {};
    auto be = [&](int at) {
        return uint32_t(ihdr[at]) << 24 | uint32_t(ihdr[at + 1]) << 16 | ihdr[at + 2] << 8 | ihdr[at + 3];
    };
    const int bits = ihdr[16], type = ihdr[17];
    // Colour types 0, 4 and 2 give 1, 2 and 3 channels. Palette, RGBA and any other value count as
    // 4.
    const int channels = type == 0 ? 1 : type == 4 ? 2 : type == 2 ? 3 : 4; // a palette may add alpha
    return sizeProblem(be(8), be(12), channels, bytesOfComponent(bits), f.size());
}

// The first image directory of a classic or big TIFF.
std::string tiffProblem(ClaimedBytes& f) {
    uint64_t order = 0, magic = 0;
    // Not a TIFF byte order or magic: nothing is checked and the result is empty.
    if (!f.number(0, 2, true, &order) || (order != 0x4949 && order != 0x4D4D)) return {};
    const bool le = order == 0x4949;
    if (!f.number(2, 2, le, &magic) || (magic != 42 && magic != 43)) return {};
    const bool big = magic == 43;
    // BigTIFF widens offsets and counts to 8 bytes and entries to 20; classic TIFF uses 4, 2 and
    // 12.
    const int offsetBytes = big ? 8 : 4, countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12;
    uint64_t ifd = 0, entries = 0;
    if (!f.number(big ? 8 : 4, offsetBytes, le, &ifd) || !f.number(ifd, countBytes, le, &entries))
        return "The image data is damaged: its first directory is missing.";
    // The entry count must fit in the bytes after the directory, so a huge count is refused before
    // the loop.
    if (entries > kMaxListEntries || entries > (f.size() - ifd) / entryBytes) return kClaimsTooMuch;
    uint64_t width = 0, height = 0, bits = 1, samples = 1;
    for (uint64_t i = 0; i < entries; ++i) {
        const uint64_t at = ifd + countBytes + i * entryBytes;
        uint64_t tag = 0, type = 0, count = 0;
        if (!f.number(at, 2, le, &tag) || !f.number(at + 2, 2, le, &type) ||
            !f.number(at + 4, offsetBytes, le, &count))
            return kClaimsTooMuch;
        // Only image width, image length, bits per sample and samples per pixel are read.
        if (tag != 256 && tag != 257 && tag != 258 && tag != 277) continue;
        // Only SHORT, LONG and LONG8 values are read; entries of other types are skipped.
        const int size = type == 3 ? 2 : type == 4 ? 4 : type == 16 ? 8 : 0;
        if (size == 0 || count == 0) continue;
        uint64_t valueAt = at + 4 + offsetBytes;
        // A value wider than the offset field lives elsewhere, and the field holds its offset. For
        // example, three SHORT bits-per-sample values take 6 bytes, more than classic TIFF's 4, so
        // the field is followed and only the first value is read.
        if (count * size > uint64_t(offsetBytes) && !f.number(valueAt, offsetBytes, le, &valueAt))
            return kClaimsTooMuch;
        uint64_t value = 0;
        if (!f.number(valueAt, size, le, &value)) return kClaimsTooMuch;
        (tag == 256 ? width : tag == 257 ? height : tag == 258 ? bits : samples) = value;
    }
    if (width == 0 || height == 0) return {}; // the reader says what is missing
    // Samples are capped at 65536 and bits at 64 before the narrowing to int. sizeProblem then
    // rejects an out-of-range channel count.
    return sizeProblem(double(width), double(height), int(std::min<uint64_t>(samples, 1 << 16)),
                       bytesOfComponent(int(std::min<uint64_t>(bits, 64))), f.size());
}

// Every attribute of every part's header, each no larger than what follows it.
std::string exrProblem(ClaimedBytes& f) {
    uint64_t version = 0;
    if (!f.number(4, 4, true, &version)) return kClaimsTooMuch;
    // Bit 0x1000 of the version field marks a multipart file. Its headers each end with an empty
    // name, and the list ends with one more.
    const bool multipart = version & 0x1000;
    uint64_t at = 8;
    bool partStart = true;
    double width = 0, height = 0;
    int channels = 0;
    for (;;) {
        char text[600] = {};
        // Reads at most 599 bytes and no more than remain, so the last byte of text stays NUL.
        const size_t got = size_t(std::min<uintmax_t>(sizeof text - 1, f.size() - std::min(at, f.size())));
        if (!f.read(at, text, got)) return kClaimsTooMuch;
        const size_t nameLength = strnlen(text, got);
        // No NUL within what was read means the name runs past the window or past the file.
        if (nameLength == got) return kClaimsTooMuch;
        if (nameLength == 0) { // the end of a header, or of them all
            ++at;
            // A single-part file ends at its first empty name. A multipart file ends at an empty
            // name that directly follows another.
            if (!multipart || partStart) break;
            partStart = true;
            continue;
        }
        partStart = false;
        const std::string name(text, nameLength);
        const size_t typeLength = strnlen(text + nameLength + 1, got - nameLength - 1);
        if (nameLength + 1 + typeLength == got) return kClaimsTooMuch;
        const std::string type(text + nameLength + 1, typeLength);
        at += nameLength + typeLength + 2;
        uint64_t size = 0;
        // The attribute's size must fit in what follows it, so the next name always starts inside
        // the file.
        if (!f.number(at, 4, true, &size) || size > 0x7fffffff || size > f.size() - (at + 4))
            return kClaimsTooMuch;
        at += 4;
        if (name == "dataWindow" && type == "box2i" && size == 16) {
            uint64_t box[4] = {};
            for (int i = 0; i < 4; ++i)
                f.number(at + 4 * i, 4, true, &box[i]);
            // Bounds are signed 32-bit and inclusive, so xMin 0 and xMax 1919 give a width of
            // 1920. Working in double keeps extreme bounds from overflowing.
            width = double(int32_t(uint32_t(box[2]))) - double(int32_t(uint32_t(box[0]))) + 1;
            height = double(int32_t(uint32_t(box[3]))) - double(int32_t(uint32_t(box[1]))) + 1;
        } else if (name == "channels" && type == "chlist") {
            if (size > kMaxListBytes) return kClaimsTooMuch;
            std::vector<char> list(size);
            if (!f.read(at, list.data(), list.size())) return kClaimsTooMuch;
            channels = 0;
            // Each channel entry is a NUL-terminated name plus 16 bytes of fields. A NUL where a
            // name would start ends the list.
            for (size_t c = 0; c < list.size() && list[c] != 0; ++channels)
                c += strnlen(&list[c], list.size() - c) + 1 + 16;
        }
        at += size;
        // Once a data window is known, it is checked after every attribute, with at least one
        // channel and 4 bytes per component.
        if (width != 0 || height != 0) {
            if (std::string why = sizeProblem(width, height, std::max(channels, 1), 4, f.size());
                !why.empty())
                return why;
        }
    }
    return {};
}

// Photoshop files: the canvas, every section and resource length, each layer's bounds and
// channel lengths.
std::string psdProblem(ClaimedBytes& f) {
    uint8_t h[26];
    if (!f.read(0, h, sizeof h)) return kClaimsTooMuch;
    // Version 2 at byte 5 selects the large-document layout, whose layer section lengths take 8
    // bytes.
    const bool big = h[5] == 2;
    const int lengthBytes = big ? 8 : 4;
    const int channels = h[12] << 8 | h[13], depth = h[22] << 8 | h[23];
    const uint32_t height = uint32_t(h[14]) << 24 | uint32_t(h[15]) << 16 | h[16] << 8 | h[17];
    const uint32_t width = uint32_t(h[18]) << 24 | uint32_t(h[19]) << 16 | h[20] << 8 | h[21];
    // A channel count outside 1 to 56, or a depth other than 1, 8, 16 or 32, is refused before any
    // size check.
    if (channels < 1 || channels > 56 || (depth != 1 && depth != 8 && depth != 16 && depth != 32))
        return "The image data is damaged: its header is not sound.";
    const int componentBytes = bytesOfComponent(depth);
    if (std::string why = sizeProblem(width, height, channels, componentBytes, f.size()); !why.empty())
        return why;
    uint64_t at = sizeof h, length = 0;
    // A section's length, no larger than what follows it.
    auto section = [&](uint64_t from, int bytes, uint64_t end, uint64_t* out) {
        // Reads a length of `bytes` bytes at `from`. The field and the length it gives must both
        // end by `end`. The comparison against end - (from + bytes) runs only after from + bytes
        // <= end, so it cannot wrap.
        return f.number(from, bytes, false, out) && from + bytes <= end && *out <= end - (from + bytes);
    };
    if (!section(at, 4, f.size(), &length)) return kClaimsTooMuch; // colour mode data
    at += 4 + length;
    if (!section(at, 4, f.size(), &length)) return kClaimsTooMuch; // image resources
    const uint64_t resourcesEnd = at + 4 + length;
    uint64_t resources = 0;
    // Each resource has a 4-byte signature, a 2-byte id, a name padded to even length, a 4-byte
    // size and data padded to even length. For example, an empty name puts the size field at r +
    // 8.
    for (uint64_t r = at + 4; r + 12 <= resourcesEnd; ++resources) {
        if (resources == kMaxListEntries) return kClaimsTooMuch;
        uint64_t nameLength = 0;
        if (!f.number(r + 6, 1, false, &nameLength)) return kClaimsTooMuch;
        const uint64_t sizeAt = r + 6 + ((nameLength + 2) & ~uint64_t(1));
        if (!section(sizeAt, 4, resourcesEnd, &length)) return kClaimsTooMuch;
        r = sizeAt + 4 + length + (length & 1);
    }
    at = resourcesEnd;
    if (!section(at, lengthBytes, f.size(), &length)) return kClaimsTooMuch; // layers and masks
    const uint64_t layersEnd = at + lengthBytes + length;
    uint64_t layerInfo = 0;
    if (length > 0 && !section(at + lengthBytes, lengthBytes, layersEnd, &layerInfo)) return kClaimsTooMuch;
    if (layerInfo > 0) {
        const uint64_t infoEnd = at + 2 * lengthBytes + layerInfo;
        uint64_t count = 0;
        uint64_t r = at + 2 * lengthBytes;
        if (!f.number(r, 2, false, &count)) return kClaimsTooMuch;
        // The layer count is a signed 16-bit field whose magnitude is the number of records, so
        // 0xFFFD gives 3.
        count = uint64_t(std::abs(int16_t(uint16_t(count)))); // negative: the first alpha is transparency
        r += 2;
        uint64_t channelData = 0;
        for (uint64_t i = 0; i < count; ++i) {
            uint64_t bounds[4], layerChannels = 0, extra = 0;
            for (int b = 0; b < 4; ++b)
                if (!f.number(r + 4 * b, 4, false, &bounds[b])) return kClaimsTooMuch;
            // Bounds are top, left, bottom and right as signed 32-bit values, so height is bottom
            // minus top.
            const double layerHeight =
                double(int32_t(uint32_t(bounds[2]))) - double(int32_t(uint32_t(bounds[0])));
            const double layerWidth =
                double(int32_t(uint32_t(bounds[3]))) - double(int32_t(uint32_t(bounds[1])));
            if (!f.number(r + 16, 2, false, &layerChannels) || layerChannels > 56) return kClaimsTooMuch;
            if (layerHeight < 0 || layerWidth < 0)
                return "The image data is damaged: a layer's bounds are not sound.";
            if (layerHeight > 0 && layerWidth > 0)
                if (std::string why =
                        sizeProblem(layerWidth, layerHeight, int(std::max<uint64_t>(layerChannels, 1)),
                                    componentBytes, f.size());
                    !why.empty())
                    return why;
            r += 18;
            // Each channel record holds a 2-byte id and a length of lengthBytes. The lengths are
            // summed and checked once all records are read.
            for (uint64_t c = 0; c < layerChannels; ++c, r += 2 + lengthBytes) {
                uint64_t bytes = 0;
                if (!f.number(r + 2, lengthBytes, false, &bytes) || bytes > f.size()) return kClaimsTooMuch;
                channelData += bytes;
            }
            r += 12; // blend mode signature and key, opacity, clipping, flags, filler
            if (!section(r, 4, infoEnd, &extra)) return kClaimsTooMuch;
            r += 4 + extra;
        }
        // All channel data claimed by the records must fit between the last record and the end of
        // the layer info.
        if (channelData > infoEnd - std::min(r, infoEnd)) return kClaimsTooMuch;
    }
    at = layersEnd;
    uint64_t compression = 0;
    // Compression 0 means raw rows. Compression 1 is run-length, whose per-row byte counts alone
    // take 2 bytes each, or 4 in the large layout. Other methods are not sized here.
    if (!f.number(at, 2, false, &compression)) return {}; // no merged image: the reader says so
    const double rows = double(height) * channels;
    // For example, 100 x 50 pixels at depth 8 with 3 channels and no compression gives 150 rows of
    // 100 bytes, so 15000 bytes must follow the compression field.
    const double needed = compression == 0   ? rows * double((uint64_t(width) * depth + 7) / 8)
                          : compression == 1 ? rows * (big ? 4 : 2)
                                             : 0;
    if (needed > double(f.size() - at - 2)) return kClaimsTooMuch;
    return {};
}

// The GIF reader lays every frame on a canvas of the logical screen's size.
std::string gifProblem(ClaimedBytes& f) {
    uint64_t width = 0, height = 0;
    if (!f.number(6, 2, true, &width) || !f.number(8, 2, true, &height))
        return "The image data is damaged: its header is cut short.";
    // Four one-byte channels for every canvas pixel, since each frame is laid on a canvas of the
    // screen's size.
    return sizeProblem(double(width), double(height), 4, 1, f.size());
}

// The icon reader corrupts its heap on pictures of three pixels or fewer a side (0 means 256).
std::string iconProblem(ClaimedBytes& f) {
    uint64_t count = 0;
    if (!f.number(4, 2, true, &count)) return kClaimsTooMuch;
    // Entry i starts at 6 + 16i with its width and height bytes. A count larger than the file
    // holds fails at the first missing entry.
    for (uint64_t i = 0; i < count; ++i) {
        uint8_t side[2];
        if (!f.read(6 + 16 * i, side, 2)) return kClaimsTooMuch;
        for (const uint8_t s : side)
            if (s != 0 && s < kSmallestIconSide)
                return "The icon is too small to open: a side has fewer than 4 pixels.";
    }
    return {};
}

} // namespace

// The tests run in order: no pixels, absolute limits, pixels against file size, channels, then
// decode memory. For example, 1000 x 1000 RGB at 1 byte costs 1e6 * 1 * 7 = 7e6. That cost must
// stay under kMaxDecodeBytes and under the larger of the unchecked allowance and fileBytes times
// the per-byte allowance.
std::string sizeProblem(double width, double height, int channels, int componentBytes, uintmax_t fileBytes) {
    if (width <= 0 || height <= 0) return "The image has no pixels.";
    const double pixels = width * height;
    // Claims may lie beyond any integer type: printed as they stand.
    const auto whole = [](double v) {
        char text[48];
        // %.0f prints any finite double without overflow, so 4e12 prints as 4000000000000.
        std::snprintf(text, sizeof text, "%.0f", v);
        return std::string(text);
    };
    const std::string size = " (" + whole(width) + " x " + whole(height) + " pixels).";
    if (width > kMaxSide || height > kMaxSide || pixels > kMaxPixels) return "The image is too large" + size;
    if (pixels > std::max(kPixelsWithoutSizeCheck, double(fileBytes) * kMaxPixelsPerFileByte))
        return "The image data is damaged: the file is too small for its size" + size;
    if (channels < 1 || channels > kMaxFileChannels) return "The image has no usable channels.";
    const double cost = pixels * componentBytes * (4 + channels);
    if (cost > kMaxDecodeBytes ||
        cost > std::max(kDecodeBytesWithoutSizeCheck, double(fileBytes) * kMaxDecodeBytesPerFileByte))
        return "The image is too large for the memory it may take" + size;
    return {};
}

std::string headerClaimsProblem(const std::string& format, const std::string& path, uintmax_t fileBytes) {
    // Opened once per call. Every parser reads through this descriptor, which closes when the
    // function returns.
    ClaimedBytes file(path, fileBytes);
    if (format == "png") return pngProblem(file);
    if (format == "tiff") return tiffProblem(file);
    if (format == "openexr") return exrProblem(file);
    if (format == "psd") return psdProblem(file);
    if (format == "ico") return iconProblem(file);
    if (format == "gif") return gifProblem(file);
    // Formats not listed above return empty, with no claims checked.
    return {};
}

} // namespace imageio
