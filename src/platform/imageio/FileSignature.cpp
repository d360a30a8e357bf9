/*
 * Picks an OpenImageIO format name from a file's first bytes and, for raw and Targa, from its
 * extension. formatOfContent wraps the bytes in Head, whose readers check every span and return
 * false or 0 past the end. It then tries each signature in a fixed order and returns the first
 * match. Raw comes first because raw files carry TIFF signatures. Targa comes last because it has
 * no magic and is judged only by plausible header fields.
 */
#include "platform/imageio/FileSignature.h"

#include "platform/imageio/TypeTable.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace imageio {

namespace {

// Drops the leading dot and lower-cases byte by byte, so "Photo.TGA" gives "tga" and a name
// without an extension gives an empty string.
std::string lowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// size is capped at kSignatureBytes by formatOfContent, so every reader checks that its span fits
// before touching data.
struct Head {
    const uint8_t* data;
    size_t size;
    bool has(size_t at, const void* bytes, size_t n) const {
        return at + n <= size && std::memcmp(data + at, bytes, n) == 0;
    }
    bool has(size_t at, const char* text) const { return has(at, text, std::strlen(text)); }
    // Reads past the end give 0 rather than failing, so fields beyond a short head read as zero.
    unsigned le16(size_t at) const { return at + 2 <= size ? unsigned(data[at] | data[at + 1] << 8) : 0; }
    unsigned be16(size_t at) const { return at + 2 <= size ? unsigned(data[at] << 8 | data[at + 1]) : 0; }
    uint32_t le32(size_t at) const {
        return at + 4 <= size ? uint32_t(le16(at) | uint32_t(le16(at + 2)) << 16) : 0;
    }
    uint32_t be32(size_t at) const { return at + 4 <= size ? uint32_t(be16(at)) << 16 | be16(at + 2) : 0; }
};

bool isTiff(const Head& h) {
    static const uint8_t kSignatures[][4] = {
        {'I', 'I', 42, 0}, {'M', 'M', 0, 42}, {'I', 'I', 43, 0}, {'M', 'M', 0, 43}}; // classic, big
    return std::any_of(std::begin(kSignatures), std::end(kSignatures),
                       [&](const uint8_t* s) { return h.has(0, s, 4); });
}

// The ISO media file's brands (major, then compatible) within the first bytes.
bool hasBrand(const Head& h, std::initializer_list<const char*> brands) {
    // The box size at offset 0 limits the scan, never beyond the head and at least 16 so the major
    // brand is always seen. For example, a box size of 24 checks offsets 8, 16 and 20 and skips
    // 12.
    if (!h.has(4, "ftyp")) return false;
    const size_t end = std::min<size_t>(h.size, std::max<uint32_t>(h.be32(0), 16));
    for (size_t at = 8; at + 4 <= end; at += 4) {
        if (at == 12) continue; // the minor version
        for (const char* brand : brands)
            if (h.has(at, brand)) return true;
    }
    return false;
}

bool isCameraRawContainer(const Head& h) {
    static const uint8_t kCrw[] = {'I', 'I', 0x1a, 0, 0, 0, 'H', 'E', 'A', 'P', 'C', 'C', 'D', 'R'};
    // Accepts TIFF itself, several raw container signatures and the "crx " brand. It is only
    // reached once the extension is already a raw one.
    return isTiff(h) || h.has(0, "IIRO") || h.has(0, "IIRS") || h.has(0, "MMOR") || h.has(0, "IIU\0", 4) ||
           h.has(0, kCrw, sizeof kCrw) || h.has(0, "FUJIFILMCCD-RAW") || hasBrand(h, {"crx "});
}

// Checks the 18-byte header field by field. The image type must be one of the mapped, true-colour,
// gray or run-length kinds, with a colour map only when mapped. Depths must be supported, the
// reserved descriptor bits clear, width and height non-zero, and the file long enough for the ID
// and the map.
bool isSoundTarga(const Head& h, uintmax_t fileBytes) {
    if (h.size < 18) return false;
    const unsigned idLength = h.data[0], mapType = h.data[1], imageType = h.data[2];
    const unsigned mapLength = h.le16(5), mapBits = h.data[7], bits = h.data[16], descriptor = h.data[17];
    const bool mapped = imageType == 1 || imageType == 9;
    const bool knownType = mapped || imageType == 2 || imageType == 3 || imageType == 10 || imageType == 11;
    if (!knownType || mapType > 1 || (mapped && (mapType != 1 || mapLength == 0))) return false;
    if (mapType == 1 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return false;
    if (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return false;
    if ((descriptor & 0xC0) != 0 || (descriptor & 0x0F) > 8) return false;
    if (h.le16(12) == 0 || h.le16(14) == 0) return false;
    // For example, an empty ID and a 256-entry map of 24-bit entries need at least 18 + 256 * 3 =
    // 786 bytes.
    return fileBytes >= 18 + idLength + uintmax_t(mapType) * mapLength * ((mapBits + 7) / 8);
}

bool isIcon(const Head& h, uintmax_t fileBytes) {
    static const uint8_t kIcon[] = {0, 0, 1, 0};
    const unsigned count = h.le16(4);
    // Each directory entry takes 16 bytes after the 6-byte header, so a count of 2 needs a file of
    // at least 38 bytes.
    return h.has(0, kIcon, 4) && count > 0 && fileBytes >= 6 + 16 * uintmax_t(count);
}

bool isBitmap(const Head& h) {
    static const uint32_t kInfoSizes[] = {12, 16, 40, 52, 56, 64, 108, 124};
    // The info header size at offset 14 must be one of the listed sizes, so the two letters "BM"
    // alone are not enough.
    return h.has(0, "BM") &&
           std::find(std::begin(kInfoSizes), std::end(kInfoSizes), h.le32(14)) != std::end(kInfoSizes);
}

bool isPortableMap(const Head& h) {
    if (h.size < 3 || h.data[0] != 'P') return false;
    const char kind = char(h.data[1]);
    return ((kind >= '1' && kind <= '6') || kind == 'f' || kind == 'F') && std::isspace(h.data[2]);
}

bool isRawExtension(const std::string& ext) {
    // Scans the type table on each call. An extension listed only under another format does not
    // count.
    for (const TypeEntry& e : typeTable())
        if (std::string(e.format) == "raw" &&
            std::find_if(e.extensions.begin(), e.extensions.end(), [&](const char* x) { return ext == x; }) !=
                e.extensions.end())
            return true;
    return false;
}

} // namespace

std::string formatOfContent(const uint8_t* head, size_t size, uintmax_t fileBytes, const std::string& path) {
    // The head is capped at kSignatureBytes even when the caller passes more.
    const Head h{head, std::min(size, kSignatureBytes)};
    const std::string ext = lowerExtension(path);
    static const uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    static const uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
    static const uint8_t kJp2[] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', '\r', '\n', 0x87, '\n'};
    static const uint8_t kJ2k[] = {0xFF, 0x4F, 0xFF, 0x51};
    static const uint8_t kExr[] = {0x76, 0x2F, 0x31, 0x01};
    static const uint8_t kSgi[] = {0x01, 0xDA};

    // Raw files are TIFF containers too: their extension decides which reader takes them.
    if (isRawExtension(ext) && isCameraRawContainer(h)) return "raw";
    if (h.has(0, kJpeg, sizeof kJpeg)) return "jpeg";
    if (h.has(0, kPng, sizeof kPng)) return "png";
    if (h.has(0, "GIF87a") || h.has(0, "GIF89a")) return "gif";
    if (isTiff(h)) return "tiff";
    if (h.has(0, kJp2, sizeof kJp2) || h.has(0, kJ2k, sizeof kJ2k)) return "jpeg2000";
    if (h.has(0, kExr, sizeof kExr)) return "openexr";
    // Any of these brands, as major or compatible brand, counts as HEIF, AVIF included.
    if (hasBrand(h, {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1", "avif", "avis"}))
        return "heif";
    if (h.has(0, "RIFF") && h.has(8, "WEBP")) return "webp";
    // The version at offset 4 must be 1 or 2, the two layouts psdProblem reads.
    if (h.has(0, "8BPS") && (h.be16(4) == 1 || h.be16(4) == 2)) return "psd";
    if (isBitmap(h)) return "bmp";
    if (isIcon(h, fileBytes)) return "ico";
    // Beyond the two magic bytes, the storage byte must be 0 or 1 and the bytes-per-channel byte 1
    // or 2.
    if (h.size >= 4 && h.has(0, kSgi, sizeof kSgi) && h.data[2] <= 1 && (h.data[3] == 1 || h.data[3] == 2))
        return "sgi";
    if (isPortableMap(h)) return "pnm";
    if (h.has(0, "#?")) return "hdr";
    if (ext == "tga" && isSoundTarga(h, fileBytes)) return "targa";
    // Empty string: none of the table's formats matched.
    return {};
}

} // namespace imageio
