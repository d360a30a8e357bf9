// Property dictionaries made from the input through the save path: a small picture with fuzzed
// metadata dictionaries, options and carried metadata blocks, encoded into every writable type.
// A save either writes a whole file, which opens again, or fails with a reason; it never aborts.
#include "ScratchFile.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/MetadataBlocks.h"
#include "platform/imageio/TypeIdentifiers.h"

#include <OpenImageIO/imageio.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using foundation::Array;
using foundation::Dictionary;
using foundation::Value;

// Keys the writers look at, so most inputs reach them; other keys come from the input.
constexpr std::array kTopKeys = {"Depth",       imageio::kLossyCompressionQuality,
                                 "DPIWidth",    "DPIHeight",
                                 "Orientation", "{TIFF}",
                                 "{Exif}",      "{GPS}",
                                 "{IPTC}",      "{PNG}"};
constexpr std::array kDirectoryKeys = {"Make",
                                       "Model",
                                       "Software",
                                       "DateTime",
                                       "Artist",
                                       "Copyright",
                                       "ImageDescription",
                                       "HostComputer",
                                       "DocumentName",
                                       "Orientation",
                                       "XResolution",
                                       "YResolution",
                                       "ResolutionUnit",
                                       "Compression",
                                       "ExposureTime",
                                       "FNumber",
                                       "ISOSpeedRatings",
                                       "UserComment",
                                       "DateTimeOriginal",
                                       "LensModel",
                                       "PhotographicSensitivity",
                                       "Latitude",
                                       "LatitudeRef",
                                       "Longitude",
                                       "LongitudeRef",
                                       "Altitude",
                                       "VersionID",
                                       "Keywords",
                                       "Creator",
                                       "Caption",
                                       "CopyrightNotice",
                                       "City",
                                       "Country",
                                       "Headline",
                                       "SupplementalCategories",
                                       "Instructions",
                                       "Provider"};
constexpr std::array kExivKeys = {"Exif.Image.Artist",
                                  "Exif.Image.Copyright",
                                  "Exif.Image.Make",
                                  "Exif.Image.Orientation",
                                  "Exif.Photo.UserComment",
                                  "Exif.Photo.MakerNote",
                                  "Exif.GPSInfo.GPSLatitude",
                                  "Iptc.Application2.Byline",
                                  "Iptc.Application2.Keywords",
                                  "Iptc.Application2.Caption",
                                  "Iptc.Envelope.CharacterSet",
                                  "Xmp.dc.subject",
                                  "Xmp.dc.creator",
                                  "Xmp.xmp.Rating"};

Value fuzzedValue(FuzzedDataProvider& in, int depth);

std::string fuzzedKey(FuzzedDataProvider& in) {
    if (in.ConsumeBool()) return in.PickValueInArray(kDirectoryKeys);
    return in.ConsumeRandomLengthString(24);
}

Dictionary fuzzedDictionary(FuzzedDataProvider& in, int depth) {
    Dictionary d;
    for (int n = in.ConsumeIntegralInRange(0, 8); n > 0 && in.remaining_bytes() > 0; --n)
        d[fuzzedKey(in)] = fuzzedValue(in, depth + 1);
    return d;
}

Value fuzzedValue(FuzzedDataProvider& in, int depth) {
    switch (in.ConsumeIntegralInRange(0, depth > 3 ? 5 : 7)) {
    case 0:
        return Value();
    case 1:
        return in.ConsumeBool();
    case 2:
        return in.ConsumeIntegral<int64_t>();
    case 3: {
        constexpr std::array specials = {0.0,
                                         -0.0,
                                         1.0,
                                         1e300,
                                         -1e-300,
                                         std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::quiet_NaN()};
        return in.ConsumeBool() ? in.PickValueInArray(specials) : in.ConsumeFloatingPoint<double>();
    }
    case 4: {
        // Now and then one long string: the writers have fields of fixed size.
        const size_t length = in.ConsumeBool() ? in.ConsumeIntegralInRange<size_t>(0, 70000) : 0;
        std::string s = in.ConsumeRandomLengthString(64);
        if (length > s.size()) s.append(length - s.size(), s.empty() ? '\0' : s.back());
        return s;
    }
    case 5:
        return in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(0, 16));
    case 6: {
        Array a;
        for (int n = in.ConsumeIntegralInRange(0, 4); n > 0; --n)
            a.push_back(fuzzedValue(in, depth + 1));
        return a;
    }
    default:
        return fuzzedDictionary(in, depth);
    }
}

graphics::ImagePtr fuzzedImage(FuzzedDataProvider& in) {
    graphics::PixelFormat format;
    format.bitsPerComponent = in.PickValueInArray({8, 16, 32});
    if (in.ConsumeBool()) format.order[3] = graphics::Channel::X;
    format.premultiplied = format.hasAlpha() && in.ConsumeBool();
    const int w = in.ConsumeIntegralInRange(1, 12), h = in.ConsumeIntegralInRange(1, 12);
    const size_t rowBytes = size_t(w) * size_t(format.bytesPerPixel());
    std::vector<uint8_t> pixels = in.ConsumeBytes<uint8_t>(rowBytes * size_t(h));
    pixels.resize(rowBytes * size_t(h), 0x80);
    if (format.bitsPerComponent == 32) // floats as a picture holds them: no NaN
        for (size_t i = 0; i + 4 <= pixels.size(); i += 4) {
            float f;
            std::memcpy(&f, &pixels[i], 4);
            if (!std::isfinite(f)) std::memset(&pixels[i], 0, 4);
        }
    return graphics::Image::copy(pixels.data(), w, h, rowBytes, format);
}

// Blocks as a source would carry them, with fuzzed values; null when the input makes none.
std::shared_ptr<const imageio::MetadataBlocks> fuzzedBlocks(FuzzedDataProvider& in) {
    auto blocks = std::make_shared<imageio::MetadataBlocks>();
    for (int n = in.ConsumeIntegralInRange(0, 6); n > 0; --n) {
        const std::string key = in.PickValueInArray(kExivKeys);
        const std::string value = in.ConsumeRandomLengthString(80);
        // The fuzzer's own setup: values Exiv2 refuses to hold are no input for the writer.
        try {
            if (key.rfind("Exif.", 0) == 0)
                blocks->exif[key] = value;
            else if (key.rfind("Iptc.", 0) == 0)
                blocks->iptc[key] = value;
            else
                blocks->xmp[key] = value;
        } catch (const std::exception&) {
        }
    }
    if (blocks->exif.empty() && blocks->iptc.empty() && blocks->xmp.empty()) return nullptr;
    return blocks;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    OIIO::attribute("threads", 1); // one thread: findings reproduce
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<std::string> types = imageio::destinationTypeIdentifiers();
    if (types.empty()) return 0;
    FuzzedDataProvider in(data, size);
    const std::string type = types[in.ConsumeIntegralInRange<size_t>(0, types.size() - 1)];
    graphics::ImagePtr image = fuzzedImage(in);
    if (!image) return 0;
    Dictionary properties;
    for (int n = in.ConsumeIntegralInRange(0, 6); n > 0 && in.remaining_bytes() > 0; --n) {
        const std::string key =
            in.ConsumeBool() ? in.PickValueInArray(kTopKeys) : in.ConsumeRandomLengthString(16);
        properties[key] =
            key.front() == '{' && in.ConsumeBool() ? Value(fuzzedDictionary(in, 1)) : fuzzedValue(in, 1);
    }
    if (in.ConsumeBool())
        if (auto blocks = fuzzedBlocks(in))
            properties[imageio::kMetadataBlocksProperty] = Value::object(blocks, "imageio.MetadataBlocks");

    const std::vector<std::string> extensions = imageio::extensionsForType(type);
    const ScratchFile output("saved." + (extensions.empty() ? std::string("out") : extensions.front()));
    auto destination = imageio::ImageDestination::createWithPath(output.path(), type);
    if (!destination) return 0;
    destination->addImage(image, properties);
    if (!destination->finalize()) {
        if (destination->failureReason().empty()) {
            std::fprintf(stderr, "a failed save of %s gave no reason\n", type.c_str());
            std::abort();
        }
        return 0;
    }
    // A save that succeeded wrote a file that opens again at the picture's size (finalize has
    // decoded it whole already).
    auto source = imageio::ImageSource::createWithPath(output.path());
    const Dictionary none;
    const Dictionary& header = source ? source->copyProperties() : none;
    const auto side = [&](const char* key) {
        auto it = header.find(key);
        return it == header.end() ? 0 : it->second.getInt64().value_or(0);
    };
    if (!source || source->count() != 1 || side("PixelWidth") != image->width() ||
        side("PixelHeight") != image->height()) {
        std::fprintf(stderr, "the saved %s does not open again: %s\n", type.c_str(),
                     source ? source->failureReason().c_str() : "no source");
        std::abort();
    }
    return 0;
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:OpenImageIO_v2_4::ImageInput::geterror\n";
}
