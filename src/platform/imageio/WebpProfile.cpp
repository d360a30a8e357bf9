/*
 * Rebuilds a WebP file's bytes with an ICC profile chunk placed right after the extended header.
 * chunks walks the RIFF chunk list after the 12-byte header. embedWebpProfile copies that header,
 * reuses a leading VP8X chunk or writes a new one with the profile flag set, writes the ICCP
 * chunk, then copies every other chunk in order and rewrites the RIFF size. Output is built in a
 * separate buffer and swapped in only at the end, so a false return leaves the caller's bytes as
 * they were.
 */
#include "platform/imageio/WebpProfile.h"

#include <cstring>
#include <string>

namespace imageio {

namespace {

// Little-endian, as every RIFF size field is; the caller must supply four readable bytes.
uint32_t read32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Appends the low `bytes` bytes of v, least significant first; VP8X's 24-bit fields use three.
void put(std::vector<unsigned char>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

struct Chunk {
    std::string name;
    size_t at;   // of its header
    size_t size; // header, payload and padding
};

// The chunks after the RIFF header; empty when one runs past the end.
std::vector<Chunk> chunks(const std::vector<unsigned char>& file) {
    std::vector<Chunk> list;
    size_t at = 12;
    while (at + 8 <= file.size()) {
        const size_t payload = read32(&file[at + 4]);
        // An odd payload carries one pad byte: a payload of 5 takes 8 + 5 + 1 = 14 bytes.
        const size_t size = 8 + payload + (payload & 1);
        // Compared against what remains instead of adding to `at`, so a size near 2^32 read from
        // the file cannot wrap the sum.
        if (size > file.size() - at) return {};
        list.push_back({std::string(reinterpret_cast<const char*>(&file[at]), 4), at, size});
        at += size;
    }
    // Leftover bytes too few for a chunk header also make the list empty.
    return at == file.size() ? list : std::vector<Chunk>{};
}

constexpr unsigned char kProfileFlag = 0x20, kAlphaFlag = 0x10;

} // namespace

bool embedWebpProfile(std::vector<unsigned char>* file, const std::vector<uint8_t>& icc, int width,
                      int height, bool alpha) {
    const std::vector<unsigned char>& in = *file;
    if (in.size() < 12 || std::memcmp(in.data(), "RIFF", 4) != 0 || std::memcmp(&in[8], "WEBP", 4) != 0)
        return false;
    const std::vector<Chunk> list = chunks(in);
    if (list.empty()) return false;
    std::vector<unsigned char> out(in.begin(), in.begin() + 12);
    // The extended header first, with the profile's flag, then the profile, then the rest.
    if (list.front().name == "VP8X") {
        const Chunk& header = list.front();
        out.insert(out.end(), in.begin() + long(header.at), in.begin() + long(header.at + header.size));
        // Byte 20 is the VP8X flags byte: 12 bytes of RIFF header plus 8 of chunk header.
        out[12 + 8] |= kProfileFlag;
    } else {
        out.insert(out.end(), {'V', 'P', '8', 'X'});
        // A 10-byte payload: flags, three reserved bytes, then canvas width and height minus one,
        // 24 bits each.
        put(out, 10, 4);
        out.push_back(kProfileFlag | (alpha ? kAlphaFlag : 0));
        put(out, 0, 3);
        put(out, uint32_t(width - 1), 3);
        put(out, uint32_t(height - 1), 3);
    }
    out.insert(out.end(), {'I', 'C', 'C', 'P'});
    put(out, uint32_t(icc.size()), 4);
    out.insert(out.end(), icc.begin(), icc.end());
    if (icc.size() & 1) out.push_back(0);
    // Any VP8X or ICCP chunk beyond those just written is dropped, leaving one of each.
    for (const Chunk& c : list)
        if (c.name != "VP8X" && c.name != "ICCP")
            out.insert(out.end(), in.begin() + long(c.at), in.begin() + long(c.at + c.size));
    const uint32_t riff = uint32_t(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + size_t(i)] = static_cast<unsigned char>(riff >> (8 * i));
    file->swap(out);
    return true;
}

} // namespace imageio
