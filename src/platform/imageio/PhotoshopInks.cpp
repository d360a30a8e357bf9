/*
 * Reads the C, M, Y and K planes of a Photoshop file's merged picture straight from the file,
 * bypassing the image library. File wraps one read-only descriptor, and every read goes by
 * absolute offset, so nothing depends on call order. readPhotoshopInks checks the header and skips
 * three length-prefixed sections to reach the picture data. It then reads each channel's rows, raw
 * or PackBits-packed through unpackBits. Each stored value is inverted into an ink amount and
 * interleaved into the caller's four-component buffer.
 */
#include "platform/imageio/PhotoshopInks.h"

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace imageio {

namespace {

const char* const kDamaged = "The image data is damaged: its inks are cut short.";

// Fields as decoded from the fixed 26-byte header; width and height stay unsigned because the file
// stores them as 32-bit values.
struct Header {
    int version = 0, channels = 0, depth = 0, mode = 0;
    uint32_t width = 0, height = 0;
};

class File {
  public:
    explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~File() {
        if (fd_ >= 0) ::close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    // True only when all n bytes arrive; a short read at the end of the file counts as failure,
    // and so does a descriptor that failed to open.
    bool read(uint64_t at, void* out, size_t n) const {
        return fd_ >= 0 && ::pread(fd_, out, n, off_t(at)) == ssize_t(n);
    }
    // A big-endian unsigned of n bytes at `at`.
    bool number(uint64_t at, int n, uint64_t* out) const {
        uint8_t b[8];
        if (n > 8 || !read(at, b, size_t(n))) return false;
        *out = 0;
        for (int i = 0; i < n; ++i)
            *out = *out << 8 | b[i];
        return true;
    }
    bool header(Header* h) const {
        uint8_t b[26];
        // The 26 bytes are: signature, version, six reserved bytes, channel count, height, width,
        // depth and colour mode, all big-endian.
        if (!read(0, b, sizeof b) || b[0] != '8' || b[1] != 'B' || b[2] != 'P' || b[3] != 'S') return false;
        h->version = b[4] << 8 | b[5];
        h->channels = b[12] << 8 | b[13];
        h->height = uint32_t(b[14]) << 24 | uint32_t(b[15]) << 16 | uint32_t(b[16]) << 8 | b[17];
        h->width = uint32_t(b[18]) << 24 | uint32_t(b[19]) << 16 | uint32_t(b[20]) << 8 | b[21];
        h->depth = b[22] << 8 | b[23];
        h->mode = b[24] << 8 | b[25];
        // Versions 1 and 2 differ in the width of some later length fields, which
        // readPhotoshopInks picks from `version`.
        return h->version == 1 || h->version == 2;
    }

  private:
    int fd_;
};

// PackBits: a count byte n, then n + 1 literal bytes (n >= 0) or one byte repeated 1 - n times (n < 0,
// -128 skipped). False unless the row comes out exactly `row.size()` bytes long.
bool unpackBits(const std::vector<uint8_t>& packed, std::vector<uint8_t>& row) {
    size_t in = 0, out = 0;
    while (in < packed.size() && out < row.size()) {
        const int n = int8_t(packed[in++]);
        // A count byte of -128 produces nothing; it is consumed and the next byte is read as a
        // count.
        if (n == -128) continue;
        if (n >= 0) {
            const size_t count = size_t(n) + 1;
            // Both checks are needed: one keeps the copy inside the packed input, the other keeps
            // it inside the row.
            if (count > packed.size() - in || count > row.size() - out) return false;
            std::copy(packed.begin() + std::ptrdiff_t(in), packed.begin() + std::ptrdiff_t(in + count),
                      row.begin() + std::ptrdiff_t(out));
            in += count;
            out += count;
        } else {
            const size_t count = size_t(1 - n);
            if (in >= packed.size() || count > row.size() - out) return false;
            std::fill_n(row.begin() + std::ptrdiff_t(out), count, packed[in++]);
            out += count;
        }
    }
    return out == row.size();
}

} // namespace

bool isPhotoshopInks(const std::string& path) {
    Header h;
    // The header's own mode, channel count and depth must match what readPhotoshopInks accepts, so
    // a true here lets that read proceed.
    return File(path).header(&h) && h.mode == 4 && h.channels >= 4 && (h.depth == 8 || h.depth == 16);
}

bool readPhotoshopInks(const std::string& path, int width, int height, int bitsPerComponent, uint8_t* out,
                       size_t outRow, std::string* failure) {
    const File f(path);
    Header h;
    if (!f.header(&h) || h.mode != 4 || h.channels < 4 || h.depth != bitsPerComponent ||
        (h.depth != 8 && h.depth != 16) || int64_t(h.width) != width || int64_t(h.height) != height) {
        *failure = "The image data is damaged: its header is not sound.";
        return false;
    }
    // Past the colour mode data, the resources and the layers to the merged picture.
    const int layersLengthBytes = h.version == 2 ? 8 : 4;
    // Each length is capped at 2^40 so that adding three of them to `at` cannot overflow 64 bits.
    uint64_t at = 26, length = 0;
    for (int bytes : {4, 4, layersLengthBytes}) {
        if (!f.number(at, bytes, &length) || length > (uint64_t(1) << 40)) {
            *failure = kDamaged;
            return false;
        }
        at += uint64_t(bytes) + length;
    }
    uint64_t compression = 0;
    // If the read itself fails, `compression` stays 0 and the message is the damaged one.
    if (!f.number(at, 2, &compression) || compression > 1) {
        *failure =
            compression > 1 ? "The image data uses a compression this program does not read." : kDamaged;
        return false;
    }
    at += 2;
    const size_t componentBytes = size_t(h.depth / 8);
    const size_t rowBytes = size_t(width) * componentBytes;
    const uint64_t rows = uint64_t(h.channels) * uint64_t(height);
    const int countBytes = h.version == 2 ? 4 : 2;
    // Where each row of each channel starts, channel by channel.
    uint64_t data = compression == 1 ? at + rows * uint64_t(countBytes) : at;
    std::vector<uint8_t> row(rowBytes), packed;
    // Only the first four channels are taken. Channels are stored one after another, so the rows
    // of later channels are never reached.
    for (int c = 0; c < 4; ++c) {
        for (int y = 0; y < height; ++y) {
            if (compression == 0) {
                if (!f.read(data, row.data(), rowBytes)) {
                    *failure = kDamaged;
                    return false;
                }
                data += rowBytes;
            } else {
                uint64_t size = 0;
                if (!f.number(at + (uint64_t(c) * uint64_t(height) + uint64_t(y)) * uint64_t(countBytes),
                              countBytes, &size) ||
                    size > 2 * rowBytes + 2) {
                    *failure = kDamaged;
                    return false;
                }
                packed.resize(size_t(size));
                if (!f.read(data, packed.data(), packed.size()) || !unpackBits(packed, row)) {
                    *failure = kDamaged;
                    return false;
                }
                data += size;
            }
            uint8_t* target = out + size_t(y) * outRow;
            // Stored as "full value, no ink".
            if (componentBytes == 1) {
                for (int x = 0; x < width; ++x)
                    target[size_t(x) * 4 + size_t(c)] = uint8_t(255 - row[size_t(x)]);
            } else {
                // Stored 16-bit values are big-endian; they are assembled byte by byte, inverted
                // the same way and written in native order.
                auto* target16 = reinterpret_cast<uint16_t*>(target);
                for (int x = 0; x < width; ++x)
                    target16[size_t(x) * 4 + size_t(c)] =
                        uint16_t(65535 - (row[2 * size_t(x)] << 8 | row[2 * size_t(x) + 1]));
            }
        }
    }
    return true;
}

} // namespace imageio
