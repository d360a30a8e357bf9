#include "platform/imageio/ImageDestination.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/graphics/WideVectors.h"
#include "platform/imageio/ColorConversion.h"
#include "platform/imageio/HeaderClaims.h"
#include "platform/imageio/HeifFile.h"
#include "platform/imageio/HelperProgram.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/IsolatedWrite.h"
#include "platform/imageio/MetadataBlocks.h"
#include "platform/imageio/MetadataCodecs.h"
#include "platform/imageio/PixelReader.h"
#include "platform/imageio/PixelWriter.h"
#include "platform/imageio/PropertyMapping.h"
#include "platform/imageio/TypeIdentifiers.h"
#include "platform/imageio/TypeTable.h"
#include "platform/imageio/WebpProfile.h"

#include <OpenImageIO/filesystem.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace imageio {

namespace {

// The largest side the JPEG library takes.
constexpr int kMaxJPEGSide = 65500;

const foundation::Value* find(const foundation::Dictionary& d, const char* key) {
    auto it = d.find(key);
    return it == d.end() ? nullptr : &it->second;
}

std::string tiffCompression(const foundation::Dictionary& properties) {
    const foundation::Value* tiff = find(properties, "{TIFF}");
    const foundation::Value* code = tiff ? tiff->find("Compression") : nullptr;
    switch (code ? code->getInt64().value_or(1) : 1) {
    case 5:
        return "lzw";
    case 7:
        return "jpeg";
    case 8:
    case 32946:
        return "zip";
    case 32773:
        return "packbits";
    default:
        return "none";
    }
}

std::string folderOf(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

// Temporaries are ours by name alone, never a name the user might give a file.
constexpr std::string_view kTemporaryPrefix = ".opalene-save-";
constexpr std::string_view kTemporarySuffix = ".tmp";

bool isTemporary(const std::string& name) {
    return name.size() > kTemporaryPrefix.size() + kTemporarySuffix.size() &&
           name.compare(0, kTemporaryPrefix.size(), kTemporaryPrefix) == 0 &&
           name.compare(name.size() - kTemporarySuffix.size(), kTemporarySuffix.size(), kTemporarySuffix) ==
               0;
}

// Saves that were killed left their temporaries behind. One younger than a day may belong to a
// save still running in another window or program, so it stays.
void removeStaleTemporaries(const std::string& path) {
    const auto dayAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folderOf(path), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeError;
        if (!isTemporary(it->path().filename().string()) || it->is_symlink(typeError) ||
            !it->is_regular_file(typeError))
            continue;
        const auto written = it->last_write_time(typeError);
        if (!typeError && written < dayAgo) std::filesystem::remove(it->path(), typeError);
    }
}

// A new empty file beside `path`, open in *fd; "" when none can be made. Writers are chosen by
// format name, so its extension does not matter.
std::string createTemporaryBeside(const std::string& path, int* fd) {
    std::string name = (std::filesystem::path(folderOf(path)) /
                        (std::string(kTemporaryPrefix) + "XXXXXX" + std::string(kTemporarySuffix)))
                           .string();
    *fd = mkstemps(name.data(), int(kTemporarySuffix.size()));
    if (*fd < 0) return {};
    // A new file gets the usual mode, a replaced one keeps its own.
    struct stat existing;
    if (stat(path.c_str(), &existing) == 0) {
        fchmod(*fd, existing.st_mode & 07777);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(*fd, 0666 & ~mask);
    }
    return name;
}

bool isSpaceError(int code) {
    return code == ENOSPC || code == EDQUOT || code == EFBIG;
}

// The system's own words for what stopped a write ("File too large" past the file size limit),
// but for a full disk or quota our own.
std::string systemWords(int code, const char* otherwise) {
    return code == ENOSPC || code == EDQUOT ? kDiskFullReason : code != 0 ? std::strerror(code) : otherwise;
}

// Writers that write the file themselves do not always say why they stopped: the disk is full
// when the file cannot grow by a little more than it did. (The file is removed after a failure.)
bool fileCannotGrow(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && isSpaceError(posix_fallocate(fd, st.st_size, 1 << 16));
}

// Every byte written and on the disk; a full disk shows here, not later.
bool writeAll(int fd, const std::vector<unsigned char>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// A file name of the format ("image.jp2"), for OpenImageIO's calls that choose by name.
std::string nameOfFormat(const std::string& format) {
    for (const TypeEntry& entry : typeTable())
        if (format == entry.format && !entry.extensions.empty())
            return std::string("image.") + entry.extensions.front();
    return format;
}

// The file opens with the format's reader (the temporary's name says nothing of the format) at the
// size written, and all its pixels decode.
bool decodesWhole(OIIO::ImageInput& in, const std::string& file, const OIIO::ImageSpec* config, int width,
                  int height) {
    {
        std::lock_guard lock(headerMutex());
        OIIO::ImageSpec opened;
        if (!(config ? in.open(file, opened, *config) : in.open(file, opened))) return false;
    }
    const OIIO::ImageSpec& spec = in.spec();
    if (spec.width != width || spec.height != height) return false;
    // Row by row into one row: the library's whole-image read takes a 64 MB buffer whatever the
    // picture's size.
    std::vector<unsigned char> row;
    try {
        row.resize(spec.scanline_bytes(true));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = spec.y; y < spec.y + spec.height; ++y)
        if (!in.read_scanline(y, spec.z, OIIO::TypeDesc::UNKNOWN, row.data())) return false;
    return true;
}

// Writers that cannot write into memory write the file themselves and ignore some failed writes:
// what they wrote must read back whole. Its bytes into *bytes.
// An icon's one directory entry names the picture's size and where its bytes end.
bool iconDirectoryWhole(const std::vector<unsigned char>& b, int width, int height) {
    if (b.size() < 22) return false;
    auto le = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = v << 8 | b[at + size_t(i)];
        return v;
    };
    const int w = b[6] ? b[6] : 256, h = b[7] ? b[7] : 256;
    return le(0, 2) == 0 && le(2, 2) == 1 && le(4, 2) == 1 && w == width && h == height &&
           uint64_t(le(18, 4)) + le(14, 4) == b.size();
}

bool readBackWhole(const std::string& file, const std::string& format, int width, int height,
                   std::vector<unsigned char>* bytes) {
    if (format == "ico") {
        // The icon reader frees small pictures' rows with the wrong delete: the directory is checked instead.
        std::ifstream stream(file, std::ios::binary);
        bytes->assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
        return !stream.bad() && iconDirectoryWhole(*bytes, width, height);
    }
    auto in = OIIO::ImageInput::create(format);
    if (!in || !decodesWhole(*in, file, nullptr, width, height)) return false;
    in.reset();
    std::ifstream stream(file, std::ios::binary);
    bytes->assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return !stream.bad();
}

// The JPEG 2000 writer leaves a stump of a file, and says nothing, for pictures smaller than its
// resolution levels: what it wrote into memory must decode whole too.
bool memoryDecodesWhole(const std::vector<unsigned char>& bytes, const std::string& format, int width,
                        int height) {
    OIIO::Filesystem::IOMemReader reader(bytes.data(), bytes.size());
    OIIO::Filesystem::IOProxy* proxy = &reader;
    OIIO::ImageSpec config;
    config.attribute("oiio:ioproxy", OIIO::TypeDesc::PTR, &proxy);
    auto in = OIIO::ImageInput::create(format);
    return in && in->supports("ioproxy") && decodesWhole(*in, nameOfFormat(format), &config, width, height);
}

// The wide clones move many pixels a step with byte shuffles; the baseline one copies bytes.
OPALENE_WIDE_VECTORS void packRow(const uint8_t* __restrict from, uint8_t* __restrict to, int width) {
    for (int x = 0; x < width; ++x) {
        to[3 * x] = from[4 * x];
        to[3 * x + 1] = from[4 * x + 1];
        to[3 * x + 2] = from[4 * x + 2];
    }
}

// OpenImageIO converts a strided layout component by component; 8-bit colour over four-byte
// pixels is packed here in bands of rows instead. A band small enough to stay in the cache is
// still there when the encoder reads it, so the packing costs little more than the reads the
// encoder would make anyway. Only for writers whose scanline path reads what it is given (the
// HEIF writer reads past a band).
bool writePixels(OIIO::ImageOutput& out, const OutputPixels& pixels, const OIIO::ImageSpec& spec,
                 const std::string& format) {
    const int w = spec.width, h = spec.height;
    const bool banded = format == "jpeg" || format == "png" || format == "tiff";
    if (!banded || pixels.type != OIIO::TypeDesc::UINT8 || spec.format != OIIO::TypeDesc::UINT8 ||
        pixels.channels != 3 || pixels.xstride != 4)
        return out.write_image(pixels.type, pixels.data, pixels.xstride, pixels.ystride);
    constexpr int kBand = 16; // a whole row of 4:2:0 blocks
    const size_t row = size_t(w) * 3;
    std::vector<uint8_t> band;
    try {
        band.resize(row * size_t(std::min(h, kBand)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    const auto* data = static_cast<const uint8_t*>(pixels.data);
    for (int y0 = 0; y0 < h; y0 += kBand) {
        const int y1 = std::min(h, y0 + kBand);
        for (int y = y0; y < y1; ++y)
            packRow(data + size_t(y) * size_t(pixels.ystride), band.data() + size_t(y - y0) * row, w);
        if (!out.write_scanlines(y0, y1, 0, OIIO::TypeDesc::UINT8, band.data())) return false;
    }
    return true;
}

// Formats whose OpenImageIO writer fills an in-memory file correctly (TIFF's loses its Exif
// directory).
bool writesIntoMemory(const std::string& format) {
    if (format == "tiff") return false;
    auto out = OIIO::ImageOutput::create(format);
    return out && out->supports("ioproxy");
}

// The HEIF file with the source's blocks as a save leaves them, else the Exif of the spec.
bool encodeHeif(const OutputPixels& pixels, const OIIO::ImageSpec& spec, int quality,
                const MetadataBlocks* blocks, const MetadataBlocks::Changes& changes,
                std::vector<unsigned char>* bytes) {
    HeifContent content;
    content.quality = quality ? quality : 90;
    content.icc = changes.profile;
    try {
        if (blocks) {
            const MetadataBlocks saved = blocks->saved(changes, "heif");
            Exiv2::Blob exif;
            if (!saved.exif.empty()) Exiv2::ExifParser::encode(exif, Exiv2::littleEndian, saved.exif);
            content.exif.assign(exif.begin(), exif.end());
            if (!saved.xmp.empty() && Exiv2::XmpParser::encode(content.xmp, saved.xmp) != 0) return false;
        } else {
            OIIO::encode_exif(spec, content.exif, OIIO::endian::little);
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return false; // Exiv2 reports blocks it cannot encode by throwing
    }
    return writeHeif(pixels, spec.width, spec.height, content, bytes);
}

// Formats whose files have no alpha channel.
bool holdsAlpha(const std::string& format) {
    return format != "jpeg" && format != "pnm" && format != "hdr";
}

// The dictionary's resolution alone.
foundation::Dictionary resolutionOnly(const foundation::Dictionary& properties) {
    foundation::Dictionary kept;
    for (const char* key : {"DPIWidth", "DPIHeight"})
        if (const foundation::Value* v = find(properties, key)) kept[key] = *v;
    if (const foundation::Value* tiff = find(properties, "{TIFF}")) {
        foundation::Dictionary resolution;
        for (const char* key : {"XResolution", "YResolution", "ResolutionUnit"})
            if (const foundation::Value* v = tiff->find(key)) resolution[key] = *v;
        kept["{TIFF}"] = std::move(resolution);
    }
    return kept;
}

} // namespace

bool ImageDestination::carriesMetadata(const std::string& type) {
    const TypeEntry* entry = typeEntry(type);
    return entry && (MetadataBlocks::canTake(entry->format) || std::string(entry->format) == "heif");
}

std::unique_ptr<ImageDestination> ImageDestination::createWithPath(const std::string& path,
                                                                   const std::string& type) {
    const auto& writable = destinationTypeIdentifiers();
    const TypeEntry* entry = typeEntry(type);
    if (!entry || std::find(writable.begin(), writable.end(), type) == writable.end()) return nullptr;
    std::error_code ec;
    if (path.empty() || std::filesystem::is_directory(path, ec)) return nullptr;
    const std::string folder = folderOf(path);
    if (!std::filesystem::is_directory(folder, ec) || access(folder.c_str(), W_OK) != 0) return nullptr;
    return std::unique_ptr<ImageDestination>(new ImageDestination(path, type, entry->format));
}

void ImageDestination::addImage(graphics::ImagePtr image, foundation::Dictionary properties) {
    ++added_;
    image_ = std::move(image);
    properties_ = std::move(properties);
}

bool ImageDestination::finalize() {
    if (finalized_ || added_ != 1 || !image_) {
        failure_ = "There is not exactly one image to write.";
        return false;
    }
    finalized_ = true;
    if (format_ == "ico" && (image_->width() < kSmallestIconSide || image_->height() < kSmallestIconSide)) {
        failure_ = "An icon must be at least 4 pixels wide and high.";
        return false;
    }
    removeStaleTemporaries(path_);
    errno = 0;
    int fd = -1;
    const std::string temporary = createTemporaryBeside(path_, &fd);
    if (temporary.empty()) {
        failure_ = systemWords(errno, "The file cannot be created.");
        return false;
    }
    // The helper writes into the file this process made and will put in place: it needs no folder.
    std::string failure;
    if (encodesApart_ && !helperProgram().empty())
        failure = writeIsolated(fd, type_, image_, properties_).failure;
    else
        failure = writeEncoded(fd, temporary);
    errno = 0;
    bool written = failure.empty() && fsync(fd) == 0;
    int writeError = errno;
    if (close(fd) != 0 && written) {
        written = false;
        writeError = errno;
    }
    if (!written) {
        failure_ = failure.empty() ? systemWords(writeError, "The file cannot be written.") : failure;
        std::remove(temporary.c_str());
        return false;
    }
    errno = 0;
    const bool moved = replaces_ ? std::rename(temporary.c_str(), path_.c_str()) == 0
                                 : foundation::renameWithoutReplacing(temporary, path_) == 0;
    if (!moved) {
        failure_ = systemWords(errno, "The file cannot be put in place.");
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::string ImageDestination::encodeIntoFile(int fd, const std::string& file, const std::string& type,
                                             graphics::ImagePtr image, foundation::Dictionary properties) {
    const TypeEntry* entry = typeEntry(type);
    const auto& writable = destinationTypeIdentifiers();
    if (!entry || std::find(writable.begin(), writable.end(), type) == writable.end() || !image)
        return "The image cannot be written in this format.";
    ImageDestination destination(file, type, entry->format);
    destination.addImage(std::move(image), std::move(properties));
    if (destination.format_ == "ico" &&
        (destination.image_->width() < kSmallestIconSide || destination.image_->height() < kSmallestIconSide))
        return "An icon must be at least 4 pixels wide and high.";
    return destination.writeEncoded(fd, file);
}

std::string ImageDestination::writeEncoded(int fd, const std::string& file) const {
    std::vector<unsigned char> bytes;
    errno = 0;
    if (!encode(file, &bytes)) {
        // Writers that write the file themselves meet a full disk while encoding.
        const int code = isSpaceError(errno) ? errno : fileCannotGrow(fd) ? ENOSPC : 0;
        return systemWords(code, "The image cannot be written in this format.");
    }
    errno = 0;
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0 || !writeAll(fd, bytes))
        return systemWords(errno, "The file cannot be written.");
    return {};
}

bool ImageDestination::encode(const std::string& file, std::vector<unsigned char>* bytes) const {
    const bool exr = format_ == "openexr";
    // Radiance files hold linear light, as OpenEXR files do and as the sources read them.
    const bool linear = exr || format_ == "hdr";
    OutputPixels pixels;
    if (!outputPixels(*image_, linear, holdsAlpha(format_) && !isOpaque(*image_), &pixels)) return false;

    const foundation::Value* carried = find(properties_, kMetadataBlocksProperty);
    auto blocks = carried ? carried->getObject<const MetadataBlocks>("imageio.MetadataBlocks") : nullptr;
    if (blocks && !MetadataBlocks::canTake(format_) && format_ != "heif") blocks = nullptr;

    const foundation::Value* depth = find(properties_, "Depth");
    OIIO::TypeDesc type =
        depth && depth->getInt64().value_or(8) == 16 ? OIIO::TypeDesc::UINT16 : OIIO::TypeDesc::UINT8;
    if (exr) type = OIIO::TypeDesc::HALF;
    if (format_ == "hdr") type = OIIO::TypeDesc::FLOAT;
    OIIO::ImageSpec spec(image_->width(), image_->height(), pixels.channels, type);
    if (pixels.channels == 4 && !exr) spec.attribute("oiio:UnassociatedAlpha", 1);
    // Carried blocks replace what the writer would make of the dictionaries: it is given only the
    // resolution, and no text for its own encoders to stumble on.
    addMetadataAttributes(blocks ? resolutionOnly(properties_) : properties_, spec);
    spec.attribute("tiff:write_iptc", 0);
    // The pixels are sRGB (they were converted on opening): the file says so, whatever the
    // source's tags said.
    const std::vector<uint8_t> profile = linear ? std::vector<uint8_t>{} : sRGBProfileBytes();
    if (!linear) {
        spec.attribute("ICCProfile", OIIO::TypeDesc(OIIO::TypeDesc::UINT8, int(profile.size())),
                       profile.data());
        spec.attribute("Exif:ColorSpace", 1);
    }

    int quality = 0; // 0: the format's own default
    if (const foundation::Value* q = find(properties_, kLossyCompressionQuality)) {
        quality = std::clamp(int(std::lround(q->getDouble().value_or(1) * 100)), 1, 100);
        const char* codec = format_ == "jpeg" ? "jpeg" : format_ == "webp" ? "webp" : nullptr;
        if (codec) spec.attribute("Compression", std::string(codec) + ":" + std::to_string(quality));
    }
    if (format_ == "tiff") spec.attribute("Compression", tiffCompression(properties_));

    MetadataBlocks::Changes changes{image_->width(), image_->height(), {}, profile};
    if (const foundation::Value* tiff = find(properties_, "{TIFF}"))
        if (const foundation::Value* software = tiff->find("Software"))
            if (const std::string* s = software->getString()) changes.software = *s;

    if (format_ == "heif") return encodeHeif(pixels, spec, quality, blocks.get(), changes, bytes);

    // The JPEG library ends the process on errors it cannot report: keep its limits.
    if (format_ == "jpeg" && std::max(image_->width(), image_->height()) > kMaxJPEGSide) return false;
    auto out = OIIO::ImageOutput::create(format_);
    if (!out) return false;
    const bool inMemory = writesIntoMemory(format_);
    OIIO::Filesystem::IOVecOutput memory(*bytes);
    if (inMemory && !out->set_ioproxy(&memory)) return false;
    // A writer into memory is told only a name of the format's files: some choose their layout by
    // it (JPEG 2000's box file or bare code stream).
    if (!out->open(inMemory ? nameOfFormat(format_) : file, spec) ||
        !writePixels(*out, pixels, spec, format_) || !out->close())
        return false;
    out.reset();
    if (!inMemory && !readBackWhole(file, format_, image_->width(), image_->height(), bytes)) return false;
    if (inMemory && format_ == "jpeg2000" &&
        !memoryDecodesWhole(*bytes, format_, image_->width(), image_->height()))
        return false;

    // Without carried blocks, the dictionary's IPTC goes through the program's own encoder too (and
    // Exiv2 takes out any the writer made of its own accord: its JPEG writer turns Artist and
    // Copyright into IPTC).
    MetadataBlocks fromDictionary;
    if (!blocks && MetadataBlocks::canTake(format_)) fromDictionary.iptc = iptcRecords(properties_);
    const MetadataBlocks* written = blocks                             ? blocks.get()
                                    : MetadataBlocks::canTake(format_) ? &fromDictionary
                                                                       : nullptr;
    if (written && !written->writeTo(bytes, changes, format_)) return false;
    // The one writer that leaves the profile out.
    if (format_ == "webp")
        return embedWebpProfile(bytes, profile, image_->width(), image_->height(), pixels.channels == 4);
    return true;
}

} // namespace imageio
