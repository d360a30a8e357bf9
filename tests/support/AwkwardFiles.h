#pragma once
// Photo files that are legal but awkward, made in code: Exif strings empty, a single NUL or 70 KB
// long, every orientation, maker notes, IPTC in Latin-1 and in UTF-8, XMP keywords, CMYK JPEG and
// Photoshop files, 16-bit and paletted PNGs with transparency, and every writable format cut off
// halfway. For the tests that run each through open, save and the batch, and for the fuzzers' seed
// corpora.
// Header only, without the test framework; a file that cannot be made throws std::runtime_error.
// Pictures are written by OpenImageIO and libjpeg (HEIF, which OpenImageIO's writer mishandles, by
// the program's own), metadata added by Exiv2, so the readers under test meet files of writers
// other than their own.
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/TypeIdentifiers.h"

#include <OpenImageIO/imageio.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations" // Exiv2 0.27 still names std::auto_ptr
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace awkward {

// A metadata tag by its Exiv2 key and the value Exiv2 reads from the made file, as text.
struct Tag {
    std::string key;
    std::string value;
};

struct AwkwardFile {
    std::string name;      // the row's name: "ArtistSingleNul"
    std::string extension; // of its format, without the dot
    std::vector<unsigned char> bytes;
    std::vector<Tag> tags; // what a save carries over where the format holds the tag's block
    int width = 0;         // the upright picture; 0 for a file cut off (truncated), which may not open
    int height = 0;
    int orientation = 1;    // as stored; the opened picture is upright
    bool quadrants = false; // upright, it shows kQuadrants (see quadrantColour)
    bool truncated = false; // cut off halfway: a named failure or a whole picture, nothing else
};

// The upright picture of the quadrant files: 32 x 16, its quarters red, green, blue and white
// (top left, top right, bottom left, bottom right), so every turn and mirror shows.
inline constexpr int kQuadrantWidth = 32, kQuadrantHeight = 16;
inline std::array<unsigned char, 3> quadrantColour(int x, int y) {
    const bool right = x >= kQuadrantWidth / 2, bottom = y >= kQuadrantHeight / 2;
    if (!right && !bottom) return {230, 20, 20};
    if (right && !bottom) return {20, 200, 20};
    if (!right && bottom) return {20, 20, 230};
    return {250, 250, 250};
}

namespace detail {

class Folder {
  public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "opalene-awkward-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for awkward files");
        path_ = pattern;
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

inline std::vector<unsigned char> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stored position of upright pixel (x, y) is found the other way round: the upright pixel
// that stored pixel (sx, sy) of a sw x sh file shows under Exif orientation o.
inline std::array<int, 2> uprightOf(int o, int sx, int sy, int sw, int sh) {
    switch (o) {
    case 2:
        return {sw - 1 - sx, sy};
    case 3:
        return {sw - 1 - sx, sh - 1 - sy};
    case 4:
        return {sx, sh - 1 - sy};
    case 5:
        return {sy, sx};
    case 6:
        return {sh - 1 - sy, sx};
    case 7:
        return {sh - 1 - sy, sw - 1 - sx};
    case 8:
        return {sy, sw - 1 - sx};
    default:
        return {sx, sy};
    }
}

// The quadrant picture stored for orientation o, written by OpenImageIO in the format of path's
// extension (without an orientation tag: Exiv2 adds it).
inline void writeQuadrants(const std::string& path, int o) {
    const bool across = o >= 5;
    const int sw = across ? kQuadrantHeight : kQuadrantWidth, sh = across ? kQuadrantWidth : kQuadrantHeight;
    std::vector<unsigned char> pixels(size_t(sw) * size_t(sh) * 3);
    for (int sy = 0; sy < sh; ++sy)
        for (int sx = 0; sx < sw; ++sx) {
            const auto [x, y] = uprightOf(o, sx, sy, sw, sh);
            const auto c = quadrantColour(x, y);
            std::copy(c.begin(), c.end(), &pixels[(size_t(sy) * size_t(sw) + size_t(sx)) * 3]);
        }
    auto out = OIIO::ImageOutput::create(path);
    OIIO::ImageSpec spec(sw, sh, 3, OIIO::TypeDesc::UINT8);
    if (!out || !out->open(path, spec) || !out->write_image(OIIO::TypeDesc::UINT8, pixels.data()) ||
        !out->close())
        throw std::runtime_error("cannot write " + path);
}

// The upright quadrant picture written by the program's own writer, for a format whose
// OpenImageIO writer reads past the rows it is handed (HEIF).
inline void writeQuadrantsOurselves(const std::string& path, const std::string& type) {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < kQuadrantHeight; ++y)
        for (int x = 0; x < kQuadrantWidth; ++x) {
            const auto c = quadrantColour(x, y);
            pixels.insert(pixels.end(), {c[0], c[1], c[2], 255});
        }
    graphics::PixelFormat format;
    format.order[3] = graphics::Channel::X;
    auto destination = imageio::ImageDestination::createWithPath(path, type);
    if (!destination) throw std::runtime_error("cannot write " + path);
    destination->addImage(graphics::Image::copy(pixels.data(), kQuadrantWidth, kQuadrantHeight,
                                                size_t(kQuadrantWidth) * 4, format),
                          {});
    if (!destination->finalize())
        throw std::runtime_error("cannot write " + path + ": " + destination->failureReason());
}

// A smooth RGBA picture of 16-bit components whose alpha runs from clear to opaque.
inline void writeTransparent16(const std::string& path, int w, int h) {
    std::vector<uint16_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int v : {x * 65535 / (w - 1), y * 65535 / (h - 1), 40000, (x + y) * 65535 / (w + h - 2)})
                pixels.push_back(uint16_t(v));
    auto out = OIIO::ImageOutput::create(path);
    OIIO::ImageSpec spec(w, h, 4, OIIO::TypeDesc::UINT16);
    if (!out || !out->open(path, spec) || !out->write_image(OIIO::TypeDesc::UINT16, pixels.data()) ||
        !out->close())
        throw std::runtime_error("cannot write " + path);
}

inline uint32_t crc32(const unsigned char* data, size_t size, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void putBig32(std::vector<unsigned char>& out, uint32_t v) {
    for (int shift : {24, 16, 8, 0})
        out.push_back((unsigned char)(v >> shift));
}

inline void pngChunk(std::vector<unsigned char>& png, const char* type,
                     const std::vector<unsigned char>& data) {
    putBig32(png, uint32_t(data.size()));
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    putBig32(png, crc32(body.data(), body.size()));
}

// A paletted PNG, written by hand since the libraries at hand write none: four palette entries,
// one clear and one half transparent, in bands across a w x h picture. Its image data is one
// stored (uncompressed) deflate block.
inline std::vector<unsigned char> palettedPng(int w, int h) {
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> header;
    putBig32(header, uint32_t(w));
    putBig32(header, uint32_t(h));
    header.insert(header.end(), {8, 3, 0, 0, 0}); // 8-bit indices, palette, no interlace
    pngChunk(png, "IHDR", header);
    pngChunk(png, "PLTE", {200, 30, 30, 30, 160, 30, 30, 30, 200, 240, 240, 240});
    pngChunk(png, "tRNS", {255, 128, 0, 255});
    std::vector<unsigned char> rows;
    for (int y = 0; y < h; ++y) {
        rows.push_back(0); // no filter
        for (int x = 0; x < w; ++x)
            rows.push_back((unsigned char)((x * 4 / w + y) % 4));
    }
    if (rows.size() > 65535) throw std::runtime_error("a paletted PNG this large needs several blocks");
    std::vector<unsigned char> zlib = {0x78, 0x01, 0x01};
    const auto length = uint16_t(rows.size());
    zlib.insert(zlib.end(), {(unsigned char)(length & 0xff), (unsigned char)(length >> 8),
                             (unsigned char)(~length & 0xff), (unsigned char)((~length >> 8) & 0xff)});
    zlib.insert(zlib.end(), rows.begin(), rows.end());
    uint32_t a = 1, b = 0;
    for (unsigned char c : rows) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    putBig32(zlib, (b << 16) | a);
    pngChunk(png, "IDAT", zlib);
    pngChunk(png, "IEND", {});
    return png;
}

// A CMYK JPEG written by libjpeg (with the Adobe marker it adds), in four bands of ink.
inline std::vector<unsigned char> cmykJpeg(int w, int h) {
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(size_t(w) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int band = x * 4 / w;
            for (int k = 0; k < 4; ++k)
                row[size_t(x) * 4 + size_t(k)] = k == band ? 200 : 20;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<unsigned char> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// A CMYK Photoshop file of uniform inks (0 no ink, 255 full), stored as such files are: the inks
// inverted, one plane per ink, uncompressed or packed by runs (`packed`), with `icc` (when not
// empty) in its colour profile resource.
inline std::vector<unsigned char> cmykPsd(int w, int h, const unsigned char inks[4],
                                          const std::vector<unsigned char>& icc, bool packed = false) {
    std::vector<unsigned char> b;
    const auto put = [&b](uint64_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            b.push_back((unsigned char)(v >> (8 * i)));
    };
    b.insert(b.end(), {'8', 'B', 'P', 'S'});
    put(1, 2); // version
    put(0, 6);
    put(4, 2); // channels
    put(uint64_t(h), 4);
    put(uint64_t(w), 4);
    put(8, 2); // bits per channel
    put(4, 2); // CMYK
    put(0, 4); // no colour mode data
    std::vector<unsigned char> resources;
    if (!icc.empty()) {
        resources = {'8', 'B', 'I', 'M', 0x04, 0x0F, 0, 0}; // the ICC profile, an empty name
        for (int i = 3; i >= 0; --i)
            resources.push_back((unsigned char)(icc.size() >> (8 * i)));
        resources.insert(resources.end(), icc.begin(), icc.end());
        if (icc.size() % 2) resources.push_back(0);
    }
    put(resources.size(), 4);
    b.insert(b.end(), resources.begin(), resources.end());
    put(0, 4); // no layers
    put(packed ? 1 : 0, 2);
    if (!packed) {
        for (int c = 0; c < 4; ++c)
            b.insert(b.end(), size_t(w) * size_t(h), (unsigned char)(255 - inks[c]));
        return b;
    }
    // Each row as runs of at most 128 bytes: a count byte of 1 - n, then the byte.
    const int runs = (w + 127) / 128;
    for (int c = 0; c < 4 * h; ++c)
        put(uint64_t(2 * runs), 2);
    for (int c = 0; c < 4; ++c)
        for (int y = 0; y < h; ++y)
            for (int left = w; left > 0; left -= 128) {
                b.push_back((unsigned char)(1 - std::min(left, 128)));
                b.push_back((unsigned char)(255 - inks[c]));
            }
    return b;
}

// The tags under `keys` as Exiv2 reads them from the file, every value of a repeated IPTC key.
inline std::vector<Tag> readTags(const std::string& path, const std::vector<std::string>& keys) {
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    std::vector<Tag> tags;
    for (const std::string& key : keys) {
        bool found = false;
        const auto add = [&](const auto& datum) {
            if (datum.key() != key) return;
            tags.push_back({key, datum.toString()});
            found = true;
        };
        for (const auto& d : image->exifData())
            add(d);
        for (const auto& d : image->iptcData())
            add(d);
        for (const auto& d : image->xmpData())
            add(d);
        if (!found) throw std::runtime_error("the made file " + path + " lacks " + key);
    }
    return tags;
}

} // namespace detail

// How to make one awkward file, by the row's name: tables of tests name their rows without
// making every file first.
struct AwkwardRecipe {
    std::string name;
    std::function<AwkwardFile()> make;
};

// Every awkward file: the quadrant ones as JPEGs, the large Exif in TIFF, and the cut-off
// files in each format of `truncatedExtensions` (by default, every type the program writes).
inline std::vector<AwkwardRecipe> awkwardRecipes(std::vector<std::string> truncatedExtensions = {}) {
    std::vector<AwkwardRecipe> recipes;
    // A quadrant file of orientation o with metadata set by `edit` on its Exiv2 image; the tags
    // under `keys` are read back as the row's expectations.
    const auto quadrantFile = [&](const std::string& name, const std::string& extension, int o,
                                  const std::vector<std::string>& keys,
                                  const std::function<void(Exiv2::Image&)>& edit) {
        recipes.push_back({name, [=] {
                               Exiv2::XmpParser::initialize();
                               Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
                               detail::Folder folder;
                               const std::string path = folder.file(name + "." + extension);
                               detail::writeQuadrants(path, o);
                               auto image = Exiv2::ImageFactory::open(path);
                               image->readMetadata();
                               image->exifData()["Exif.Image.Orientation"] = uint16_t(o);
                               if (edit) edit(*image);
                               image->writeMetadata();
                               AwkwardFile file;
                               file.name = name;
                               file.extension = extension;
                               file.bytes = detail::readAll(path);
                               file.tags = detail::readTags(path, keys);
                               file.width = kQuadrantWidth;
                               file.height = kQuadrantHeight;
                               file.orientation = o;
                               file.quadrants = true;
                               return file;
                           }});
    };

    for (int o = 1; o <= 8; ++o)
        quadrantFile("Orientation" + std::to_string(o), "jpg", o, {"Exif.Image.Make"},
                     [](Exiv2::Image& image) { image.exifData()["Exif.Image.Make"] = "Opalene Optics"; });
    // A JPEG segment holds no 70 KB of Exif, and Exiv2 keeps none that large in a PNG.
    quadrantFile("UserComment70KB", "tif", 1, {"Exif.Photo.UserComment", "Exif.Image.Artist"},
                 [](Exiv2::Image& image) {
                     std::string comment = "charset=Ascii ";
                     for (int i = 0; comment.size() < 70 * 1024; ++i)
                         comment += "line " + std::to_string(i) + " of a very long comment. ";
                     image.exifData()["Exif.Photo.UserComment"] = comment;
                     image.exifData()["Exif.Image.Artist"] = "After the comment";
                 });
    quadrantFile("MakerNote", "jpg", 6, {"Exif.Image.Make", "Exif.Photo.MakerNote", "Exif.Photo.FNumber"},
                 [](Exiv2::Image& image) {
                     image.exifData()["Exif.Image.Make"] = "Opalene Optics";
                     Exiv2::DataValue note(Exiv2::undefined);
                     const std::string bytes = std::string("OPALENE\0\1\2", 10) + std::string(200, '\x5a');
                     note.read(reinterpret_cast<const Exiv2::byte*>(bytes.data()), long(bytes.size()));
                     image.exifData().add(Exiv2::ExifKey("Exif.Photo.MakerNote"), &note);
                     image.exifData()["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
                 });
    quadrantFile("IptcLatin1", "jpg", 1,
                 {"Iptc.Application2.Byline", "Iptc.Application2.Caption", "Iptc.Application2.City"},
                 [](Exiv2::Image& image) {
                     image.iptcData()["Iptc.Application2.Byline"] = "Jos\xe9 M\xfcller";
                     image.iptcData()["Iptc.Application2.Caption"] = "Caf\xe9 au lait, \xa9 2026";
                     image.iptcData()["Iptc.Application2.City"] = "K\xf6ln";
                 });
    quadrantFile("IptcUtf8", "jpg", 1,
                 {"Iptc.Envelope.CharacterSet", "Iptc.Application2.Byline", "Iptc.Application2.Keywords"},
                 [](Exiv2::Image& image) {
                     image.iptcData()["Iptc.Envelope.CharacterSet"] = "\x1b%G";
                     image.iptcData()["Iptc.Application2.Byline"] = "Jos\xc3\xa9 M\xc3\xbcller";
                     for (const char* keyword : {"Stra\xc3\x9f"
                                                 "e",
                                                 "\xe6\x9d\xb1\xe4\xba\xac", "plain"}) {
                         Exiv2::StringValue value(keyword);
                         image.iptcData().add(Exiv2::IptcKey("Iptc.Application2.Keywords"), &value);
                     }
                 });
    quadrantFile("XmpKeywords", "jpg", 1, {"Xmp.dc.subject", "Xmp.xmp.Rating"}, [](Exiv2::Image& image) {
        auto subject = Exiv2::Value::create(Exiv2::xmpBag);
        for (const char* keyword : {"eins", "zwei", "drei \xe2\x82\xac"})
            subject->read(keyword);
        image.xmpData().add(Exiv2::XmpKey("Xmp.dc.subject"), subject.get());
        image.xmpData()["Xmp.xmp.Rating"] = "4";
    });

    const auto plainFile =
        [&](const std::string& name, const std::string& extension, int w, int h,
            const std::function<std::vector<unsigned char>(const detail::Folder&)>& bytes) {
            recipes.push_back({name, [=] {
                                   detail::Folder folder;
                                   AwkwardFile file;
                                   file.name = name;
                                   file.extension = extension;
                                   file.bytes = bytes(folder);
                                   file.width = w;
                                   file.height = h;
                                   return file;
                               }});
        };
    plainFile("CmykJpeg", "jpg", 24, 16, [](const detail::Folder&) { return detail::cmykJpeg(24, 16); });
    plainFile("Png16BitTransparent", "png", 20, 12, [](const detail::Folder& folder) {
        detail::writeTransparent16(folder.file("t16.png"), 20, 12);
        return detail::readAll(folder.file("t16.png"));
    });
    plainFile("PngPalettedTransparent", "png", 20, 12,
              [](const detail::Folder&) { return detail::palettedPng(20, 12); });
    if (truncatedExtensions.empty())
        for (const std::string& type : imageio::destinationTypeIdentifiers())
            if (const auto extensions = imageio::extensionsForType(type); !extensions.empty())
                truncatedExtensions.push_back(extensions.front());
    for (const std::string& extension : truncatedExtensions) {
        std::string name = "Truncated" + extension;
        name[9] = char(std::toupper((unsigned char)name[9]));
        recipes.push_back({name, [=] {
                               detail::Folder folder;
                               const std::string path = folder.file("whole." + extension);
                               if (extension == "heic")
                                   detail::writeQuadrantsOurselves(path, "public.heic");
                               else
                                   detail::writeQuadrants(path, 1);
                               AwkwardFile file;
                               file.name = name;
                               file.extension = extension;
                               file.bytes = detail::readAll(path);
                               file.bytes.resize(file.bytes.size() / 2);
                               file.truncated = true;
                               return file;
                           }});
    }
    // Last, so that an abort of the image library on one of these comes after the other rows of
    // its test process have run.
    quadrantFile("ArtistSingleNul", "jpg", 1, {"Exif.Image.Artist", "Exif.Image.Make"},
                 [](Exiv2::Image& image) {
                     image.exifData()["Exif.Image.Artist"] = std::string(1, '\0');
                     image.exifData()["Exif.Image.Make"] = "Opalene Optics";
                 });
    quadrantFile("CopyrightEmpty", "jpg", 1, {"Exif.Image.Copyright", "Exif.Image.Model"},
                 [](Exiv2::Image& image) {
                     image.exifData()["Exif.Image.Copyright"] = std::string();
                     image.exifData()["Exif.Image.Model"] = "Awkward 1";
                 });
    // A picture a few pixels small: icons and thumbnails of it stay that small.
    plainFile("TwoByOnePixels", "png", 2, 1, [](const detail::Folder& folder) {
        const std::string path = folder.file("tiny.png");
        const unsigned char pixels[] = {200, 40, 40, 40, 40, 200};
        auto out = OIIO::ImageOutput::create(path);
        OIIO::ImageSpec spec(2, 1, 3, OIIO::TypeDesc::UINT8);
        if (!out || !out->open(path, spec) || !out->write_image(OIIO::TypeDesc::UINT8, pixels) ||
            !out->close())
            throw std::runtime_error("cannot write " + path);
        return detail::readAll(path);
    });
    return recipes;
}

} // namespace awkward
