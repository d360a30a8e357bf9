#include "platform/imageio/MetadataBlocks.h"

#include "platform/imageio/GifXmp.h"
#include "platform/imageio/HeifFile.h"
#include "platform/imageio/IptcRecords.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <mutex>
#include <new>
#include <string_view>

namespace imageio {

namespace {

void initializeExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        Exiv2::enableBMFF(true); // HEIF files' blocks read; Exiv2 writes none into them
    });
}

// Tags that describe how the source file stored its pixels, not the photo: carried into
// another file they would contradict it. The ICC profile goes too: pixels are sRGB once read.
bool describesSourceFile(const Exiv2::Exifdatum& d) {
    static constexpr std::array<std::string_view, 25> layoutTags = {"NewSubfileType",
                                                                    "SubfileType",
                                                                    "ImageWidth",
                                                                    "ImageLength",
                                                                    "BitsPerSample",
                                                                    "Compression",
                                                                    "PhotometricInterpretation",
                                                                    "FillOrder",
                                                                    "StripOffsets",
                                                                    "SamplesPerPixel",
                                                                    "RowsPerStrip",
                                                                    "StripByteCounts",
                                                                    "PlanarConfiguration",
                                                                    "Predictor",
                                                                    "TileWidth",
                                                                    "TileLength",
                                                                    "TileOffsets",
                                                                    "TileByteCounts",
                                                                    "SubIFDs",
                                                                    "ExtraSamples",
                                                                    "SampleFormat",
                                                                    "JPEGTables",
                                                                    "InterColorProfile",
                                                                    "XMLPacket",
                                                                    "IPTCNAA"};
    const std::string group = d.groupName();
    if (group == "Image") {
        const std::string name = d.tagName();
        for (std::string_view t : layoutTags)
            if (name == t) return true;
        return false;
    }
    // Other images of the file: thumbnails, sub-images, further pages.
    return group == "Thumbnail" || group.rfind("SubImage", 0) == 0 || group.rfind("SubThumb", 0) == 0 ||
           (group.rfind("Image", 0) == 0 && group.size() > 5);
}

void setIfPresent(Exiv2::XmpData& xmp, const char* key, const std::string& value) {
    auto it = xmp.findKey(Exiv2::XmpKey(key));
    if (it != xmp.end()) it->setValue(value);
}

// Formats with no IPTC block of their own.
bool iptcGoesInXmp(const std::string& format) {
    return format == "webp" || format == "heif" || format == "jpeg2000" || format == "gif";
}

// Formats whose only block is XMP.
bool onlyXmp(const std::string& format) {
    return format == "gif";
}

enum class Kind { Integer, Rational, Real, Text, Bytes };

Kind kindOf(Exiv2::TypeId type) {
    switch (type) {
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
    case Exiv2::tiffIfd:
        return Kind::Integer;
    case Exiv2::unsignedRational:
    case Exiv2::signedRational:
        return Kind::Rational;
    case Exiv2::tiffFloat:
    case Exiv2::tiffDouble:
        return Kind::Real;
    case Exiv2::asciiString:
        return Kind::Text;
    default:
        return Kind::Bytes;
    }
}

const Exiv2::TagInfo* tagInfoOf(const Exiv2::Exifdatum& d) {
    try {
        for (const Exiv2::TagInfo* t = Exiv2::ExifTags::tagList(d.groupName()); t && t->tag_ != 0xFFFF; ++t)
            if (t->tag_ == d.tag()) return t;
    } catch (const Exiv2::AnyError&) {
        // a group Exiv2 has no list for
    }
    return nullptr;
}

// A value a writer can take as it is: not empty, text that says something, and for a tag Exiv2
// knows, numbers of the kind and count the tag takes. Cameras write empty Artist and Copyright
// strings and a lone NUL; encoders that expect a value end the process on them.
bool writableExif(const Exiv2::Exifdatum& d) {
    if (d.count() == 0 || d.size() == 0) return false;
    const Kind kind = kindOf(d.typeId());
    if (kind == Kind::Text) {
        const std::string text = d.toString();
        return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c > ' '; });
    }
    const Exiv2::TagInfo* info = tagInfoOf(d);
    if (!info) return true;
    const Kind expected = kindOf(info->typeId_);
    if (expected == Kind::Integer || expected == Kind::Rational || expected == Kind::Real) {
        if (kind != expected) return false;
        return info->count_ <= 0 || long(d.count()) == info->count_;
    }
    return true;
}

void dropUnwritableExif(Exiv2::ExifData& exif) {
    for (auto it = exif.begin(); it != exif.end();)
        it = writableExif(*it) ? std::next(it) : exif.erase(it);
}

// Copies what `from` has into `into` where `into` has no such property: XMP written by the
// photographer stays as it was.
void addMissingXmp(const Exiv2::XmpData& from, Exiv2::XmpData& into) {
    for (const Exiv2::Xmpdatum& d : from)
        if (into.findKey(Exiv2::XmpKey(d.key())) == into.end()) into.add(d);
}

foundation::Value number(const Exiv2::Exifdatum& d, long i, bool real) {
    if (real) return double(d.toFloat(i));
    return int64_t(d.toLong(i));
}

// Where a JPEG's first scan header ends; 0 when the file is no JPEG or its segments before the
// scan cannot be followed one by one.
size_t endOfFirstScanHeader(const std::vector<unsigned char>& file) {
    if (file.size() < 4 || file[0] != 0xFF || file[1] != 0xD8) return 0;
    size_t at = 2;
    while (at + 4 <= file.size()) {
        if (file[at] != 0xFF) return 0;
        const unsigned char marker = file[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) return 0; // no length follows
        const size_t length = size_t(file[at + 2]) << 8 | file[at + 3];
        if (length < 2 || length > file.size() - at - 2) return 0;
        at += 2 + length;
        if (marker == 0xDA) return at;
    }
    return 0;
}

} // namespace

std::shared_ptr<const MetadataBlocks> MetadataBlocks::read(const std::string& path) {
    initializeExiv2();
    try {
        auto image = Exiv2::ImageFactory::open(path);
        if (!image.get()) return nullptr;
        image->readMetadata();
        auto blocks = std::make_shared<MetadataBlocks>();
        for (const Exiv2::Exifdatum& d : image->exifData())
            if (!describesSourceFile(d)) blocks->exif.add(d);
        blocks->iptc = image->iptcData();
        blocks->xmp = image->xmpData();
        std::vector<char> heifExif;
        std::string heifXmp;
        if (image->imageType() == Exiv2::ImageType::bmff && blocks->exif.empty() && blocks->xmp.empty() &&
            readHeifMetadata(path, &heifExif, &heifXmp)) {
            Exiv2::ExifData exif;
            if (!heifExif.empty())
                Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(heifExif.data()),
                                          uint32_t(heifExif.size()));
            for (const Exiv2::Exifdatum& d : exif)
                if (!describesSourceFile(d)) blocks->exif.add(d);
            if (!heifXmp.empty()) Exiv2::XmpParser::decode(blocks->xmp, heifXmp);
        }
        if (blocks->exif.empty() && blocks->iptc.empty() && blocks->xmp.empty()) return nullptr;
        return blocks;
    } catch (const std::bad_alloc&) {
        throw; // not a damaged file: the caller must not go on without the blocks
    } catch (...) {
        // Exiv2 reports damaged or foreign files by throwing; the pixels may still be fine.
        return nullptr;
    }
}

MetadataBlocks MetadataBlocks::saved(const Changes& changes, const std::string& format) const {
    initializeExiv2();
    MetadataBlocks s{exif, validIptc(iptc), xmp};
    dropUnwritableExif(s.exif);
    if (!s.exif.empty()) {
        Exiv2::ExifThumb(s.exif).erase();
        s.exif["Exif.Image.Orientation"] = uint16_t(1);
        s.exif["Exif.Photo.PixelXDimension"] = uint32_t(changes.width);
        s.exif["Exif.Photo.PixelYDimension"] = uint32_t(changes.height);
        if (!changes.software.empty()) s.exif["Exif.Image.Software"] = changes.software;
    }
    setIfPresent(s.xmp, "Xmp.tiff.Orientation", "1");
    setIfPresent(s.xmp, "Xmp.exif.PixelXDimension", std::to_string(changes.width));
    setIfPresent(s.xmp, "Xmp.exif.PixelYDimension", std::to_string(changes.height));
    setIfPresent(s.xmp, "Xmp.tiff.ImageWidth", std::to_string(changes.width));
    setIfPresent(s.xmp, "Xmp.tiff.ImageLength", std::to_string(changes.height));
    if (!changes.profile.empty()) {
        // The pixels are sRGB: tags of another space (Adobe RGB's "uncalibrated" and R03) would
        // make other programs show them in the wrong colours.
        if (!s.exif.empty()) s.exif["Exif.Photo.ColorSpace"] = uint16_t(1);
        auto interop = s.exif.findKey(Exiv2::ExifKey("Exif.Iop.InteroperabilityIndex"));
        if (interop != s.exif.end()) interop->setValue("R98");
        setIfPresent(s.xmp, "Xmp.exif.ColorSpace", "1");
        setIfPresent(s.xmp, "Xmp.photoshop.ICCProfile", "sRGB IEC61966-2.1");
    }
    if (iptcGoesInXmp(format) && !s.iptc.empty()) {
        Exiv2::XmpData converted;
        Exiv2::copyIptcToXmp(s.iptc, converted);
        addMissingXmp(converted, s.xmp);
        s.iptc.clear();
    }
    if (onlyXmp(format) && !s.exif.empty()) {
        Exiv2::XmpData converted;
        Exiv2::copyExifToXmp(s.exif, converted);
        addMissingXmp(converted, s.xmp);
        s.exif.clear();
    }
    return s;
}

bool MetadataBlocks::writeTo(std::vector<unsigned char>* file, const Changes& changes,
                             const std::string& format) const {
    initializeExiv2();
    try {
        const MetadataBlocks s = saved(changes, format);
        if (format == "gif") {
            std::string packet;
            if (s.xmp.empty()) return true;
            return Exiv2::XmpParser::encode(packet, s.xmp) == 0 && insertGifXmp(file, packet);
        }
        // IPTC is encoded here: a JPEG gets the bytes as they are, the other formats' writer only
        // the records read back from them.
        const std::vector<unsigned char> iim =
            s.iptc.empty() ? std::vector<unsigned char>{} : encodeIptcIim(s.iptc);
        Exiv2::IptcData iptcRecords;
        if (format != "jpeg" && !iim.empty() &&
            Exiv2::IptcParser::decode(iptcRecords, iim.data(), uint32_t(iim.size())) != 0)
            return false;
        // Exiv2 reads and rewrites a JPEG only up to its first scan and copies the rest as it is, so
        // it is handed no more than that: the compressed pixels are not copied through it.
        const size_t head = endOfFirstScanHeader(*file);
        const size_t given = head ? head : file->size();
        auto image = Exiv2::ImageFactory::open(file->data(), long(given));
        if (!image.get()) return false;
        image->readMetadata();
        // Blocks the source did not have keep what the writer put there (the resolution, the size).
        if (!s.exif.empty()) image->setExifData(s.exif);
        image->setIptcData(iptcRecords);
        if (!s.xmp.empty()) image->setXmpData(s.xmp);
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        if (io.open() != 0 || io.seek(0, Exiv2::BasicIo::beg) != 0) return false;
        const Exiv2::DataBuf written = io.read(io.size());
        if (written.size_ != long(io.size())) return false;
        std::vector<unsigned char> rewritten(written.pData_, written.pData_ + written.size_);
        if (format == "jpeg" && !iim.empty() && !insertJpegIptc(&rewritten, iim)) return false;
        // The rewritten part in place of the given one (an insertion that fails leaves *file as it was).
        const size_t size = rewritten.size();
        if (size >= given)
            file->insert(file->begin() + long(given), rewritten.begin() + long(given), rewritten.end());
        else
            file->erase(file->begin() + long(size), file->begin() + long(given));
        std::copy(rewritten.begin(), rewritten.begin() + long(std::min(size, given)), file->begin());
        return true;
    } catch (...) {
        return false;
    }
}

foundation::Dictionary MetadataBlocks::gpsProperties() const {
    foundation::Dictionary gps;
    for (const Exiv2::Exifdatum& d : exif) {
        if (d.groupName() != "GPSInfo" || d.count() == 0) continue;
        const std::string tag = d.tagName();
        const std::string key = tag == "GPSVersionID"      ? "GPSVersion"
                                : tag.rfind("GPS", 0) == 0 ? tag.substr(3)
                                                           : tag;
        const Exiv2::TypeId type = d.typeId();
        if (type == Exiv2::asciiString) {
            gps[key] = d.toString();
            continue;
        }
        const bool real = type == Exiv2::unsignedRational || type == Exiv2::signedRational;
        const bool angle =
            key == "Latitude" || key == "Longitude" || key == "DestLatitude" || key == "DestLongitude";
        if (angle && d.count() == 3) {
            gps[key] = d.toFloat(0) + d.toFloat(1) / 60.0 + d.toFloat(2) / 3600.0;
        } else if (d.count() == 1) {
            gps[key] = number(d, 0, real);
        } else {
            foundation::Array values;
            for (long i = 0; i < long(d.count()); ++i)
                values.push_back(number(d, i, real));
            gps[key] = std::move(values);
        }
    }
    return gps;
}

bool MetadataBlocks::canHold(const std::string& format) {
    return format == "jpeg" || format == "tiff" || format == "png" || format == "webp";
}

bool MetadataBlocks::canTake(const std::string& format) {
    return canHold(format) || format == "jpeg2000" || format == "gif";
}

} // namespace imageio
