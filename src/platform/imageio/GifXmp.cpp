/*
 * Writes and finds an XMP packet in GIF bytes. insertGifXmp builds an application extension from
 * the introducer, the raw packet and the trailer from magicTrailer. It splices that extension in
 * right after the header and the global colour table. gifXmp finds the first introducer and
 * returns the bytes up to the trailer's first three bytes.
 */
#include "platform/imageio/GifXmp.h"

#include <algorithm>
#include <cstring>

namespace imageio {

namespace {

constexpr unsigned char kXmpIntroducer[] = {0x21, 0xFF, 0x0B, 'X', 'M', 'P', ' ',
                                            'D',  'a',  't',  'a', 'X', 'M', 'P'};

// Read as data sub-blocks, whichever byte of the packet a reader takes for a length, it lands in
// this run of falling lengths and from there on the terminator.
std::vector<unsigned char> magicTrailer() {
    // The trailer is 0x01, then every byte from 0xFF down to 0x00, then one more 0x00: 258 bytes
    // in all.
    std::vector<unsigned char> trailer = {0x01};
    for (int v = 0xFF; v >= 0; --v)
        trailer.push_back(uint8_t(v));
    trailer.push_back(0x00);
    return trailer;
}

} // namespace

bool insertGifXmp(std::vector<unsigned char>* file, const std::string& packet) {
    std::vector<unsigned char>& gif = *file;
    if (gif.size() < 13 || std::memcmp(gif.data(), "GIF8", 4) != 0 || (gif[4] != '7' && gif[4] != '9') ||
        gif[5] != 'a' || packet.find('\0') != std::string::npos)
        return false;
    const unsigned char flags = gif[10];
    // A set top flag bit means a global colour table of 2^(n+1) three-byte entries, n being the
    // low three bits. For example, flags 0xF7 give 3 << 8 = 768 bytes, so the extension goes in at
    // offset 781.
    const size_t table = flags & 0x80 ? 3u << ((flags & 7) + 1) : 0;
    const size_t at = 13 + table;
    // A file that ends at or before the insertion point is refused, with its bytes unchanged.
    if (at >= gif.size()) return false;
    std::vector<unsigned char> extension(std::begin(kXmpIntroducer), std::end(kXmpIntroducer));
    extension.insert(extension.end(), packet.begin(), packet.end());
    const std::vector<unsigned char> trailer = magicTrailer();
    extension.insert(extension.end(), trailer.begin(), trailer.end());
    gif.insert(gif.begin() + long(at), extension.begin(), extension.end());
    gif[4] = '9'; // extensions are GIF89a's
    return true;
}

std::string gifXmp(const std::vector<unsigned char>& file) {
    const auto begin =
        std::search(file.begin(), file.end(), std::begin(kXmpIntroducer), std::end(kXmpIntroducer));
    if (begin == file.end()) return {};
    const auto packet = begin + long(sizeof kXmpIntroducer);
    const unsigned char start[] = {0x01, 0xFF, 0xFE};
    // Searches from the packet start for the trailer's first three bytes. Without them the result
    // is empty.
    const auto end = std::search(packet, file.end(), start, start + 3);
    if (end == file.end()) return {};
    return std::string(packet, end);
}

} // namespace imageio
