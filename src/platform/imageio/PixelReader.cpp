/*
 * Turns an opened file into a four-component sRGB graphics::Image. openImageInput picks a reader
 * from the file's first bytes, checks the header's claims and the opened spec, and does all of
 * this under headerMutex. readImage then either hands JPEGs to the JPEG library, or reads pixels
 * with OIIO (or, for Photoshop inks, readPhotoshopInks) into a packed or final buffer. It converts
 * through the embedded profile when one applies, otherwise expands grey or CMYK itself, and fills
 * a missing fourth component. channelLayout decides the colour model, alpha and component width
 * that every later step sizes buffers by.
 */
#include "platform/imageio/PixelReader.h"

#include "platform/graphics/ParallelRows.h"
#include "platform/imageio/FileSignature.h"
#include "platform/imageio/HeaderClaims.h"
#include "platform/imageio/JpegHeaderInput.h"
#include "platform/imageio/PhotoshopInks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace imageio {

namespace {

// Upper bound on the pixels of one tile; tile_height 0 counts as 1.
constexpr double kMaxTilePixels = 16e6;

// What of the spec the reads below divide or allocate by: each must be a known, non-zero size.
bool pixelTypesKnown(const OIIO::ImageSpec& spec) {
    const auto known = [](OIIO::TypeDesc t) {
        return t.basetype != OIIO::TypeDesc::UNKNOWN && t.basetype != OIIO::TypeDesc::NONE && t.size() > 0;
    };
    return known(spec.format) && std::all_of(spec.channelformats.begin(), spec.channelformats.end(), known);
}

} // namespace

std::string headerProblem(const OIIO::ImageSpec& spec, uintmax_t fileBytes) {
    if (spec.width <= 0 || spec.height <= 0) return "The image has no pixels.";
    if (spec.nchannels < 1) return "The image has no usable channels.";
    if (!pixelTypesKnown(spec)) return "The image's pixel type is not supported.";
    // Safe to derive here: the checks above guarantee a known pixel type, and channelLayout only
    // ever yields 8, 16 or 32 bits.
    const int componentBytes = channelLayout(spec).bitsPerComponent / 8;
    if (std::string why = sizeProblem(spec.width, spec.height, spec.nchannels, componentBytes, fileBytes);
        !why.empty())
        return why;
    if (spec.tile_width > 0 && double(spec.tile_width) * std::max(spec.tile_height, 1) > kMaxTilePixels)
        return "The image data is damaged: its tiles are too large.";
    if (spec.depth > 1 || spec.deep) return "Volume and deep images are not supported.";
    return {};
}

namespace {

template <typename T> constexpr T fullValue() {
    if constexpr (std::is_floating_point_v<T>)
        return T(1);
    else
        return std::numeric_limits<T>::max();
}

// Grey or CMYK components of `from` (packed, c per pixel) into RGBA of `to`, without profile.
template <typename T>
void expandToRGB(const ChannelLayout& layout, const uint8_t* from, size_t fromRow, uint8_t* to, size_t toRow,
                 int width, int height) {
    // Grey is copied into R, G and B, with alpha taken from the second component when present.
    // CMYK leaves the fourth output untouched, so callers fill it afterwards.
    const int c = layout.fileChannels();
    graphics::parallelRows(height, size_t(width), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const T* s = reinterpret_cast<const T*>(from + size_t(y) * fromRow);
            T* d = reinterpret_cast<T*>(to + size_t(y) * toRow);
            for (int x = 0; x < width; ++x, s += c, d += 4) {
                if (layout.model == ColorModel::Gray) {
                    d[0] = d[1] = d[2] = s[0];
                    if (layout.alpha) d[3] = s[1];
                } else { // CMYK: ink subtracts from white
                    const double full = double(fullValue<T>());
                    // Worked 8-bit example: C=0, M=255, Y=0, K=0 gives k=1, so R=255, G=0 and
                    // B=255; full K gives k=0, which is black.
                    const double k = 1.0 - double(s[3]) / full;
                    for (int i = 0; i < 3; ++i) {
                        const double v = (full - double(s[i])) * k;
                        d[i] = std::is_floating_point_v<T> ? T(v) : T(v + 0.5);
                    }
                }
            }
        }
    });
}

template <typename T> void fillFourth(uint8_t* pixels, size_t rowBytes, int width, int height) {
    graphics::parallelRows(height, size_t(width), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            T* p = reinterpret_cast<T*>(pixels + size_t(y) * rowBytes);
            for (int x = 0; x < width; ++x)
                p[4 * x + 3] = fullValue<T>();
        }
    });
}

// Any width other than 8 or 16 is handled as 32-bit float, matching channelLayout.
void dispatch(int bits, auto&& fn) {
    if (bits == 8)
        fn(uint8_t{});
    else if (bits == 16)
        fn(uint16_t{});
    else
        fn(float{});
}

bool isLinear(const OIIO::ImageInput& in) {
    const std::string format = in.format_name();
    const std::string space = in.spec().get_string_attribute("oiio:ColorSpace");
    // Float files of these formats, or ones tagged linear, are later encoded to sRGB by readImage.
    return format == "openexr" || format == "hdr" || space == "Linear" || space == "linear";
}

} // namespace

std::recursive_mutex& headerMutex() {
    // A function-local static, created on first use and shared by every caller.
    static std::recursive_mutex mutex;
    return mutex;
}

namespace {

// A fresh reader of the table's format (never one chosen by probing every plugin), opened on path.
std::unique_ptr<OIIO::ImageInput> openAs(const std::string& format, const std::string& path,
                                         const OIIO::ImageSpec& config, std::string* why) {
    std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::create(format);
    OIIO::ImageSpec spec;
    if (in && in->open(path, spec, config)) return in;
    *why = in ? in->geterror() : OIIO::geterror();
    return nullptr;
}

// A descriptor, not a stream: a stream swallows a failed allocation and the file would look
// like no image at all.
std::string fileFormat(const std::string& path, uintmax_t bytes) {
    // Zero-filled, so a short or failed read hands formatOfContent zeros, with a length of 0 when
    // pread returns -1.
    uint8_t head[kSignatureBytes] = {};
    ssize_t got = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        got = ::pread(fd, head, sizeof head, 0);
        ::close(fd);
    }
    return formatOfContent(head, size_t(std::max<ssize_t>(got, 0)), bytes, path);
}

} // namespace

std::unique_ptr<OIIO::ImageInput> openImageInput(const std::string& path, std::string* failure) {
    std::error_code ec;
    uintmax_t bytes = std::filesystem::file_size(path, ec);
    // An unknown size is passed on as 0.
    if (ec) bytes = 0;
    const std::string format = fileFormat(path, bytes);
    if (format.empty()) {
        *failure = "The file \u201c" + std::filesystem::path(path).filename().string() +
                   "\u201d is not a kind of image this program opens.";
        return nullptr;
    }
    *failure = headerClaimsProblem(format, path, bytes);
    if (!failure->empty()) return nullptr;

    OIIO::ImageSpec config;
    // Straight alpha as stored: premultiplying 8-bit colour would lose precision.
    config.attribute("oiio:UnassociatedAlpha", 1);
    // JPEGs get their header from JpegHeaderInput; other formats, and a JPEG it does not open, go
    // through openAs.
    std::unique_ptr<OIIO::ImageInput> in = format == "jpeg" ? JpegHeaderInput::open(path) : nullptr;
    std::string why;
    try {
        std::lock_guard lock(headerMutex());
        if (!in) in = openAs(format, path, config, &why);
        // The TIFF reader turns ink into RGB without the file's profile: take the inks as stored.
        if (in && in->spec().get_int_attribute("tiff:PhotometricInterpretation", -1) == 5 &&
            in->spec().nchannels == 3) {
            config.attribute("oiio:RawColor", 1);
            in = openAs(format, path, config, &why);
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory is not reported as an unreadable file; it reaches the caller.
        throw;
    } catch (const std::exception&) {
        // Some readers throw on damaged headers (the GIF reader's canvas size overflows).
        in.reset();
    }
    if (!in) {
        *failure =
            "The file is not an image that can be read" + (why.empty() ? std::string(".") : ": " + why);
        return nullptr;
    }
    *failure = headerProblem(in->spec(), bytes);
    if (!failure->empty()) return nullptr;
    return in;
}

ChannelLayout channelLayout(const OIIO::ImageSpec& spec) {
    ChannelLayout layout;
    // Ink data counts as CMYK only when it is still raw: four or more channels whose first is not
    // named R.
    const bool separated = spec.get_int_attribute("tiff:PhotometricInterpretation", -1) == 5 &&
                           spec.nchannels >= 4 && spec.channelnames.size() >= 1 &&
                           spec.channelnames[0] != "R";
    if (separated) {
        layout.model = ColorModel::CMYK;
    } else if (spec.nchannels < 3) {
        layout.model = ColorModel::Gray;
        layout.alpha = spec.nchannels == 2;
    } else {
        // The GIF reader names its fourth channel "A" but gives it an alpha index past the end.
        layout.alpha = spec.nchannels >= 4 && (spec.alpha_channel == 3 ||
                                               (spec.channelnames.size() > 3 && spec.channelnames[3] == "A"));
    }
    const OIIO::TypeDesc::BASETYPE base = OIIO::TypeDesc::BASETYPE(spec.format.basetype);
    // Every other base type, including half and 32-bit integers, is read as 32-bit float.
    if (base == OIIO::TypeDesc::UINT8 || base == OIIO::TypeDesc::INT8)
        layout.bitsPerComponent = 8;
    else if (base == OIIO::TypeDesc::UINT16 || base == OIIO::TypeDesc::INT16)
        layout.bitsPerComponent = 16;
    else
        layout.bitsPerComponent = 32;
    return layout;
}

std::vector<uint8_t> iccProfileOf(const OIIO::ImageSpec& spec) {
    const OIIO::ParamValue* icc = spec.find_attribute("ICCProfile");
    if (!icc || icc->type().basetype != OIIO::TypeDesc::UINT8) return {};
    const auto* data = static_cast<const uint8_t*>(icc->data());
    // Byte length is the element size times the value count; a profile stored as anything but
    // bytes is ignored.
    return {data, data + icc->type().size() * size_t(icc->nvalues())};
}

namespace {

bool hasCmykProfile(const std::vector<uint8_t>& profile) {
    ColorModel model = ColorModel::RGB;
    std::string name;
    return describeProfile(profile, &model, &name) && model == ColorModel::CMYK;
}

graphics::PixelFormat formatOf(int bits, bool alpha, bool premultiplied) {
    graphics::PixelFormat format;
    format.bitsPerComponent = bits;
    // Without alpha the fourth component is marked as padding, and readers fill it with the full
    // value.
    if (!alpha) format.order[3] = graphics::Channel::X;
    format.premultiplied = premultiplied;
    return format;
}

enum class ReadResult { Read, Damaged, OutOfMemory };

// Channels 0 .. channels - 1 of every pixel as `type` into target. OIIO reads straight into the
// buffer only in the file's own layout; any other read of scanlines converts through a buffer of
// 64 MB, however small the picture (mostly never touched, but allocated). Those reads go a band of
// rows at a time through a buffer of the file's own rows and OIIO's conversion.
ReadResult readPixelsOrThrow(OIIO::ImageInput& in, int channels, OIIO::TypeDesc type, uint8_t* target,
                             OIIO::stride_t xstride, OIIO::stride_t ystride) {
    const OIIO::ImageSpec& spec = in.spec();
    const OIIO::stride_t pixelBytes = OIIO::stride_t(type.size()) * channels;
    // True only when the target matches the file exactly: same type, packed pixels, and rows
    // exactly width pixels apart.
    const bool fileLayout = type == spec.format && (xstride == OIIO::AutoStride || xstride == pixelBytes) &&
                            ystride == pixelBytes * spec.width;
    // Tiled files and files with per-channel formats always go through read_image, whatever the
    // layout.
    if (fileLayout || spec.tile_width > 0 || !spec.channelformats.empty())
        return in.read_image(0, 0, 0, channels, type, target, xstride, ystride) ? ReadResult::Read
                                                                                : ReadResult::Damaged;
    constexpr size_t kBandBytes = size_t(1) << 20;
    const size_t fileRow = spec.pixel_bytes(0, channels, true) * size_t(spec.width);
    if (fileRow == 0) return ReadResult::Damaged; // openImageInput refuses such specs; never divide by it
    // For example, 1000 pixels of 3 byte channels make a 3000-byte file row, so 349 rows fit in 1
    // MB. A row over 1 MB still gives a band of 1, and the count never exceeds the height.
    const int rows = int(std::clamp<size_t>(kBandBytes / fileRow, 1, size_t(spec.height)));
    std::unique_ptr<uint8_t[]> band(new (std::nothrow) uint8_t[fileRow * size_t(rows)]);
    if (!band) return ReadResult::OutOfMemory;
    for (int y = 0; y < spec.height; y += rows) {
        const int count = std::min(rows, spec.height - y);
        // Rows are read in the file's own format (UNKNOWN), offset by the spec's origin y, then
        // converted into the target at this band's row.
        if (!in.read_scanlines(0, 0, spec.y + y, spec.y + y + count, 0, 0, channels, OIIO::TypeDesc::UNKNOWN,
                               band.get()) ||
            !OIIO::convert_image(channels, spec.width, count, 1, band.get(), spec.format, OIIO::AutoStride,
                                 OIIO::AutoStride, OIIO::AutoStride, target + ptrdiff_t(y) * ystride, type,
                                 xstride, ystride, OIIO::AutoStride))
            return ReadResult::Damaged;
    }
    return ReadResult::Read;
}

// Readers may throw on damaged data instead of answering false.
ReadResult readPixels(OIIO::ImageInput& in, int channels, OIIO::TypeDesc type, uint8_t* target,
                      OIIO::stride_t xstride, OIIO::stride_t ystride) {
    try {
        return readPixelsOrThrow(in, channels, type, target, xstride, ystride);
    } catch (const std::bad_alloc&) {
        return ReadResult::OutOfMemory;
    } catch (const std::exception&) {
        return ReadResult::Damaged;
    }
}

} // namespace

bool decodesDirectly(const OIIO::ImageInput& in) {
    const OIIO::ImageSpec& spec = in.spec();
    if (std::string(in.format_name()) != "jpeg") return false;
    const std::string space = spec.get_string_attribute("jpeg:ColorSpace");
    // Inks stored as YCCK come out of the JPEG library as CMYK too.
    if (space == "CMYK" || space == "YCbCrK") return hasCmykProfile(iccProfileOf(spec));
    if (!space.empty()) return false;
    // Without a colour space attribute, colour always qualifies, and grey qualifies only without a
    // profile, since the profile path is not taken here.
    return spec.nchannels == 3 || (spec.nchannels == 1 && !spec.find_attribute("ICCProfile"));
}

graphics::ImagePtr readJpegImage(const OIIO::ImageInput& in, const std::string& path,
                                 const JpegRequest& request, std::string* failure) {
    const OIIO::ImageSpec& spec = in.spec();
    JpegPixels read;
    if (!readJpeg(path, spec.width, spec.height, request, &read, failure)) return nullptr;
    uint8_t* pixels = read.data.get();
    const std::vector<uint8_t> profile = iccProfileOf(spec);
    const ColorModel model = read.inks ? ColorModel::CMYK : ColorModel::RGB;
    // In place: every model here takes four bytes a pixel.
    const bool converted =
        !profile.empty() && convertProfileToSRGB(profile, model, !read.inks, 8, pixels, read.rowBytes, pixels,
                                                 read.rowBytes, read.width, read.height);
    if (read.inks) {
        // Without a usable profile the inks fall back to the plain subtractive formula, written
        // over themselves in place.
        if (!converted)
            expandToRGB<uint8_t>(ChannelLayout{ColorModel::CMYK, false, 8}, pixels, read.rowBytes, pixels,
                                 read.rowBytes, read.width, read.height);
        fillFourth<uint8_t>(pixels, read.rowBytes, read.width, read.height);
    }
    graphics::ImagePtr image =
        graphics::Image::adopt(pixels, read.width, read.height, read.rowBytes, formatOf(8, false, false),
                               [](void* p) { std::free(p); });
    // Ownership passes to the image only on success; otherwise read.data still frees the buffer.
    if (image)
        read.data.release();
    else
        *failure = kNotEnoughMemory; // the sizes are the decoder's own: only the image's record failed
    return image;
}

graphics::ImagePtr readImage(OIIO::ImageInput& in, const std::string& path, std::string* failure) {
    if (decodesDirectly(in)) return readJpegImage(in, path, {}, failure);
    const OIIO::ImageSpec& spec = in.spec();
    ChannelLayout layout = channelLayout(spec);
    const std::vector<uint8_t> profile = iccProfileOf(spec);
    // The Photoshop reader turns inks into RGB without the profile: with one, the inks are read as
    // stored, by our own code (PhotoshopInks.h).
    const bool photoshopInks = std::string(in.format_name()) == "psd" && layout.bitsPerComponent <= 16 &&
                               hasCmykProfile(profile) && isPhotoshopInks(path);
    if (photoshopInks) {
        layout.model = ColorModel::CMYK;
        // Exactly the four ink planes are read, so any alpha the reader saw is dropped.
        layout.alpha = false;
    }
    const int width = spec.width, height = spec.height, bits = layout.bitsPerComponent;
    const size_t bytes = size_t(bits / 8);
    // Four components per pixel whatever the file holds; for example, 100 pixels of 16 bits make
    // 800 bytes.
    const size_t rowBytes = size_t(width) * 4 * bytes;
    const OIIO::TypeDesc type = bits == 8    ? OIIO::TypeDesc::UINT8
                                : bits == 16 ? OIIO::TypeDesc::UINT16
                                             : OIIO::TypeDesc::FLOAT;

    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[rowBytes * size_t(height)]);
    if (!pixels) {
        *failure = kNotEnoughMemory;
        return nullptr;
    }
    // RGB lands in place; grey and CMYK are read packed and expanded.
    const int channels = layout.fileChannels();
    std::vector<uint8_t> packed;
    uint8_t* target = pixels.get();
    OIIO::stride_t xstride = OIIO::stride_t(4 * bytes), ystride = OIIO::stride_t(rowBytes);
    size_t packedRow = 0;
    // Grey and CMYK land first in a packed buffer of the file's own channel count. For example,
    // grey with alpha at 8 bits and 100 pixels gives 200-byte rows.
    if (layout.model != ColorModel::RGB) {
        packedRow = size_t(width) * size_t(channels) * bytes;
        try {
            packed.resize(packedRow * size_t(height));
        } catch (const std::bad_alloc&) {
            *failure = kNotEnoughMemory;
            return nullptr;
        }
        target = packed.data();
        xstride = OIIO::AutoStride;
        ystride = OIIO::stride_t(packedRow);
    }
    // The inks go into the packed buffer; rows are packedRow apart, four components each.
    if (photoshopInks && !readPhotoshopInks(path, width, height, bits, target, packedRow, failure))
        return nullptr;
    const ReadResult read =
        photoshopInks ? ReadResult::Read : readPixels(in, channels, type, target, xstride, ystride);
    if (read == ReadResult::OutOfMemory) {
        *failure = kNotEnoughMemory;
        return nullptr;
    }
    // A reader that answered true but recorded an error still counts as damaged.
    if (read == ReadResult::Damaged || in.has_error()) {
        std::string why = in.geterror();
        *failure = "The image data is damaged" + (why.empty() ? std::string(".") : ": " + why);
        return nullptr;
    }

    bool converted = false;
    if (!profile.empty()) {
        // RGB always has a fourth component to carry along, and grey or CMYK carry one only when
        // they have alpha.
        const bool extra = layout.model == ColorModel::RGB || layout.alpha;
        const uint8_t* src = packed.empty() ? pixels.get() : packed.data();
        converted = convertProfileToSRGB(profile, layout.model, extra, bits, src,
                                         packed.empty() ? rowBytes : packedRow, pixels.get(), rowBytes, width,
                                         height);
    }
    // Reached when there is no profile or conversion failed; RGB is already in place and needs
    // nothing.
    if (!converted && layout.model != ColorModel::RGB)
        dispatch(bits, [&](auto t) {
            expandToRGB<decltype(t)>(layout, packed.data(), packedRow, pixels.get(), rowBytes, width, height);
        });
    // Alpha counts as premultiplied unless the spec reports it unassociated.
    const bool premultiplied = layout.alpha && !spec.get_int_attribute("oiio:UnassociatedAlpha", 0);
    const bool linear = bits == 32 && isLinear(in);
    if (linear)
        encodeLinearToSRGB(reinterpret_cast<float*>(pixels.get()), rowBytes, width, height, premultiplied);
    // Without alpha, the fourth component is set to the full value.
    if (!layout.alpha)
        dispatch(bits, [&](auto t) { fillFourth<decltype(t)>(pixels.get(), rowBytes, width, height); });

    graphics::ImagePtr image = graphics::Image::adopt(pixels.get(), width, height, rowBytes,
                                                      formatOf(bits, layout.alpha, premultiplied && !linear),
                                                      [](void* p) { delete[] static_cast<uint8_t*>(p); });
    // On failure `pixels` keeps ownership and frees the buffer on return.
    if (image)
        pixels.release();
    else
        *failure = kNotEnoughMemory; // the sizes passed the header checks: only the record failed
    return image;
}

} // namespace imageio
