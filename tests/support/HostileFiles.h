#pragma once
// Hostile image files made in code, for the suites and the fuzzer's seeds that check readers refuse
// them without crashing or allocating by their claims: files of formats the program never opens
// (to be saved under a photo's name), headers claiming far more than their files hold, and
// truncated files. Header only; every function returns the file's bytes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace hostile {

using Bytes = std::vector<uint8_t>;

inline void putBig(Bytes& b, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        b.push_back(uint8_t(v >> (8 * i)));
}
inline void putLittle(Bytes& b, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
inline void putText(Bytes& b, const std::string& s, bool withZero = false) {
    b.insert(b.end(), s.begin(), s.end());
    if (withZero) b.push_back(0);
}
inline void setBig(Bytes& b, size_t at, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * (bytes - 1 - i)));
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The first n bytes.
inline Bytes truncated(Bytes bytes, size_t n) {
    bytes.resize(std::min(n, bytes.size()));
    return bytes;
}

// An 8 x 8 RGB DPX whose user data length (bytes 32..35) reads ff 00 00 ff: the DPX reader trusts
// it, spends seconds and gigabytes, then fails an assertion that ends the process.
inline Bytes dpxClaimingUserData() {
    Bytes b(2048 + 8 * 8 * 4, 0);
    std::memcpy(b.data(), "SDPX", 4);
    setBig(b, 4, 2048, 4);
    std::memcpy(&b[8], "V2.0", 4);
    setBig(b, 16, b.size(), 4);
    setBig(b, 24, 1664, 4);
    setBig(b, 28, 384, 4);
    setBig(b, 32, 0xff0000ff, 4);
    setBig(b, 770, 1, 2);    // one image element
    setBig(b, 772, 8, 4);    // pixels per line
    setBig(b, 776, 8, 4);    // lines
    b[800] = 50;             // R,G,B
    b[803] = 10;             // bits
    setBig(b, 804, 1, 2);    // packed into 32-bit words
    setBig(b, 808, 2048, 4); // the element's data
    return b;
}

// An 8 x 8 FITS image whose BITPIX card has no value: the reader's pixel type is unknown, of size 0.
inline Bytes fitsWithEmptyBitpix() {
    Bytes b;
    auto card = [&b](const std::string& text) {
        std::string c = text;
        c.resize(80, ' ');
        putText(b, c);
    };
    card("SIMPLE  =                    T");
    card("BITPIX  =");
    card("NAXIS   =                    2");
    card("NAXIS1  =                    8");
    card("NAXIS2  =                    8");
    card("END");
    b.resize(2 * 2880, ' ');
    std::fill(b.begin() + 2880, b.end(), 0);
    return b;
}

// The first bytes of formats the program never opens, each followed by zeros: a reader chosen by
// content would take them. Name, bytes.
inline std::vector<std::pair<std::string, Bytes>> foreignSignatures() {
    auto padded = [](Bytes head) {
        head.resize(4096, 0);
        return head;
    };
    Bytes dicom(128, 0);
    putText(dicom, "DICM");
    Bytes rla;
    for (int v : {0, 7, 0, 7, 0, 7, 0, 7, 0, 0, 3, 0, 0})
        putBig(rla, uint64_t(uint16_t(v)), 2);
    putBig(rla, 0xFFFE, 2); // revision
    return {
        {"dpx", padded({'S', 'D', 'P', 'X'})},
        {"fits", padded({'S', 'I', 'M', 'P', 'L', 'E', ' ', ' ', '=', ' '})},
        {"rla", padded(rla)},
        {"iff", padded({'F', 'O', 'R', '4', 0, 0, 0, 0x40, 'C', 'I', 'M', 'G'})},
        {"zfile", padded({0x2f, 0x08, 0x67, 0xab})},
        {"softimage", padded({0x53, 0x80, 0xf6, 0x34})},
        {"dicom", padded(dicom)},
        {"cineon", padded({0x80, 0x2a, 0x5f, 0xd7})},
        {"dds", padded({'D', 'D', 'S', ' ', 124, 0, 0, 0})},
    };
}

// An 8 x 8 RGB Photoshop file with one layer 8 pixels wide whose bounds claim `layerHeight` rows,
// its channels stored raw: sound for 8 rows; above that its channel lengths claim data the file
// does not hold, which the reader allocates before finding it missing.
inline Bytes psdClaimingLayer(uint32_t layerHeight) {
    Bytes b;
    putText(b, "8BPS");
    putBig(b, 1, 2);
    b.resize(b.size() + 6, 0);
    putBig(b, 3, 2); // channels
    putBig(b, 8, 4); // height
    putBig(b, 8, 4); // width
    putBig(b, 8, 2); // depth
    putBig(b, 3, 2); // RGB
    putBig(b, 0, 4); // colour mode data
    putBig(b, 0, 4); // image resources
    Bytes layer;
    putBig(layer, 1, 2); // one layer
    for (uint32_t v : {0u, 0u, layerHeight, 8u})
        putBig(layer, v, 4);
    putBig(layer, 4, 2);
    for (int id : {-1, 0, 1, 2}) {
        putBig(layer, uint16_t(id), 2);
        putBig(layer, 2 + uint64_t(layerHeight) * 8, 4);
    }
    putText(layer, "8BIMnorm");
    layer.insert(layer.end(), {255, 0, 0, 0});
    putBig(layer, 12, 4); // extra data: no mask, no blending ranges, an empty name padded to 4
    layer.resize(layer.size() + 12, 0);
    for (int c = 0; c < 4; ++c) {
        putBig(layer, 0, 2); // raw rows
        layer.resize(layer.size() + 8 * std::min<uint32_t>(layerHeight, 8), uint8_t(0x40 * c + 0x3f));
    }
    if (layer.size() % 2) layer.push_back(0);
    putBig(b, layer.size() + 8, 4);
    putBig(b, layer.size(), 4);
    b.insert(b.end(), layer.begin(), layer.end());
    putBig(b, 0, 4); // global mask
    putBig(b, 0, 2); // raw merged image
    b.resize(b.size() + 8 * 8 * 3, 0x80);
    return b;
}

// An 8 x 8 half RGB OpenEXR whose "comments" string claims `size` bytes; 576 bytes in all.
inline Bytes exrClaimingComment(uint32_t size) {
    Bytes b = {0x76, 0x2f, 0x31, 0x01, 2, 0, 0, 0};
    auto attribute = [&b](const std::string& name, const std::string& type, const Bytes& value,
                          uint32_t claimed) {
        putText(b, name, true);
        putText(b, type, true);
        putLittle(b, claimed, 4);
        b.insert(b.end(), value.begin(), value.end());
    };
    auto sized = [&](const std::string& name, const std::string& type, const Bytes& value) {
        attribute(name, type, value, uint32_t(value.size()));
    };
    Bytes channels;
    for (const char* c : {"B", "G", "R"}) {
        putText(channels, c, true);
        for (uint32_t v : {1u, 0u, 1u, 1u})
            putLittle(channels, v, 4); // half, linear and reserved, sampling
    }
    channels.push_back(0);
    Bytes box;
    for (uint32_t v : {0u, 0u, 7u, 7u})
        putLittle(box, v, 4);
    sized("channels", "chlist", channels);
    sized("compression", "compression", {0});
    sized("dataWindow", "box2i", box);
    sized("displayWindow", "box2i", box);
    sized("lineOrder", "lineOrder", {0});
    sized("pixelAspectRatio", "float", {0, 0, 0x80, 0x3f});
    sized("screenWindowCenter", "v2f", Bytes(8, 0));
    sized("screenWindowWidth", "float", {0, 0, 0x80, 0x3f});
    attribute("comments", "string", {'h', 'i'}, size);
    b.push_back(0);
    b.resize(576, 0);
    return b;
}

namespace detail {

inline uint32_t crc32(const uint8_t* data, size_t n) {
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

inline void pngChunk(Bytes& png, const char* type, const Bytes& data) {
    putBig(png, data.size(), 4);
    const size_t start = png.size();
    putText(png, type);
    png.insert(png.end(), data.begin(), data.end());
    putBig(png, crc32(&png[start], png.size() - start), 4);
}

// Bits in deflate's order: values from their lowest bit, Huffman codes from their highest.
struct DeflateBits {
    Bytes out;
    int used = 8;
    void bit(int v) {
        if (used == 8) {
            out.push_back(0);
            used = 0;
        }
        out.back() |= uint8_t(v << used++);
    }
    void value(uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            bit((v >> i) & 1);
    }
    void code(uint32_t c, int n) {
        for (int i = n - 1; i >= 0; --i)
            bit((c >> i) & 1);
    }
};

// A zlib stream of n zero bytes as small as deflate makes it: one dynamic block whose codes are
// literal 0 (10), end (11) and a match of 258 (0) at distance 1 (0), two bits per 258 bytes.
inline Bytes zerosStream(uint64_t n) {
    DeflateBits d;
    d.out = {0x78, 0x01};
    d.value(1, 1); // final block
    d.value(2, 2); // dynamic codes
    d.value(286 - 257, 5);
    d.value(0, 5);      // one distance code
    d.value(18 - 4, 4); // code length codes up to that of length 1
    const int order[] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
    for (int symbol : order)
        d.value(symbol == 18 ? 1 : symbol == 1 || symbol == 2 ? 2 : 0, 3);
    // Code length codes: 18 is 0, 1 is 10, 2 is 11.
    auto zeros = [&d](int count) {
        while (count > 0) {
            const int run = std::min(count, 138);
            d.code(0, 1);
            d.value(uint32_t(run - 11), 7);
            count -= run;
        }
    };
    d.code(3, 2); // literal 0: length 2
    zeros(255);
    d.code(3, 2); // end: length 2
    zeros(28);
    d.code(2, 2); // 258: length 1
    d.code(2, 2); // distance 1: length 1
    const uint64_t literals = n <= 258 ? n : (n % 258 == 0 ? 258 : n % 258);
    for (uint64_t i = 0; i < literals; ++i)
        d.code(2, 2);
    for (uint64_t i = 0; i < (n - literals) / 258; ++i) {
        d.code(0, 1);
        d.code(0, 1);
    }
    d.code(3, 2);
    putBig(d.out, ((n % 65521) << 16) | 1, 4); // Adler-32 of zeros
    return d.out;
}

} // namespace detail

// A sound PNG of w x h zero pixels at bitDepth and colourType (0 grey, 2 RGB, 4 grey and alpha, 6
// RGBA), compressed as far as deflate goes: 30000 x 16000 one-bit pixels take 58 KB.
inline Bytes pngOfZeros(uint32_t w, uint32_t h, int bitDepth, int colourType) {
    const int channels = colourType == 0 ? 1 : colourType == 2 ? 3 : colourType == 4 ? 2 : 4;
    const uint64_t row = 1 + (uint64_t(w) * uint64_t(bitDepth) * uint64_t(channels) + 7) / 8;
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    putBig(ihdr, w, 4);
    putBig(ihdr, h, 4);
    ihdr.insert(ihdr.end(), {uint8_t(bitDepth), uint8_t(colourType), 0, 0, 0});
    detail::pngChunk(png, "IHDR", ihdr);
    detail::pngChunk(png, "IDAT", detail::zerosStream(row * h));
    detail::pngChunk(png, "IEND", {});
    return png;
}

// A little-endian TIFF of `samples` components of `bits` whose first directory claims w x h pixels
// in one strip it does not hold; 484 bytes.
inline Bytes tiffClaiming(uint32_t w, uint32_t h, uint16_t bits, uint16_t samples = 3) {
    Bytes b = {'I', 'I', 42, 0};
    putLittle(b, 8, 4);
    const uint32_t tags[][3] = {{256, 4, w},
                                {257, 4, h},
                                {258, 3, bits},
                                {259, 3, 1},
                                {262, 3, samples >= 3 ? 2u : 1u},
                                {273, 4, 200},
                                {277, 3, samples},
                                {278, 4, h},
                                {279, 4, uint32_t(uint64_t(w) * h * samples * bits / 8)},
                                {284, 3, 1}};
    putLittle(b, std::size(tags), 2);
    for (const auto& t : tags) {
        putLittle(b, t[0], 2);
        putLittle(b, t[1], 2);
        putLittle(b, 1, 4);
        putLittle(b, t[2], 4);
    }
    putLittle(b, 0, 4);
    b.resize(484, 0);
    return b;
}

} // namespace hostile
