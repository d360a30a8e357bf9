// Property dictionaries made from the input through the save's metadata path, for every writable
// type: the input's first byte picks the type, the rest makes the metadata dictionaries, options
// and carried metadata blocks. Pixels are not the subject, so the picture is one 4 x 4 image (an
// icon's smallest) and most inputs skip its encode: the dictionaries go through the writer's
// validation (addMetadataAttributes, the IPTC encoder) and the carried blocks through their check
// and writer (MetadataBlocks::writeTo) into that type's file of the picture, made once. One
// first-byte value per type (the type's second: a few in a hundred inputs) takes the whole save
// through ImageDestination instead: a whole save costs dozens of metadata steps (a HEIF encoder
// starts its threads for each), and one in eight of them took most of the fuzzer's time. A save or a
// metadata write either gives a whole file, which opens again, or fails with a reason; it never
// aborts.
#include "ScratchFile.h"
#include "platform/imageio/ColorConversion.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/IptcRecords.h"
#include "platform/imageio/MetadataBlocks.h"
#include "platform/imageio/PropertyMapping.h"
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

constexpr int kSide = 4;

// The one picture every input saves: opaque grey, 8 bits.
const graphics::ImagePtr& picture() {
    static const graphics::ImagePtr image = [] {
        graphics::PixelFormat format;
        format.order[3] = graphics::Channel::X;
        const std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4, 0x80);
        return graphics::Image::copy(pixels.data(), kSide, kSide, size_t(kSide) * 4, format);
    }();
    return image;
}

std::string extensionOf(const std::string& type) {
    const std::vector<std::string> extensions = imageio::extensionsForType(type);
    return extensions.empty() ? std::string("out") : extensions.front();
}

std::vector<unsigned char> bytesOf(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        unsigned char chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return bytes;
}

// A writable type, the image library's name of its format and its file of the picture without
// metadata (empty when it could not be made).
struct Sample {
    std::string type;
    std::string format;
    std::vector<unsigned char> file;
};

const std::vector<Sample>& samples() {
    static const std::vector<Sample> made = [] {
        std::vector<Sample> all;
        for (const std::string& type : imageio::destinationTypeIdentifiers()) {
            Sample sample{type, {}, {}};
            const ScratchFile output("sample." + extensionOf(type));
            if (auto writer = OIIO::ImageOutput::create(output.path())) sample.format = writer->format_name();
            auto destination = imageio::ImageDestination::createWithPath(output.path(), type);
            if (destination) {
                destination->addImage(picture(), {});
                if (destination->finalize()) sample.file = bytesOf(output.path());
            }
            all.push_back(std::move(sample));
        }
        return all;
    }();
    return made;
}

// A file written from the input opens again as one picture of the picture's size.
void expectWhole(const std::string& path, const std::string& type, const char* what) {
    auto source = imageio::ImageSource::createWithPath(path);
    const Dictionary none;
    const Dictionary& header = source ? source->copyProperties() : none;
    const auto side = [&](const char* key) {
        auto it = header.find(key);
        return it == header.end() ? 0 : it->second.getInt64().value_or(0);
    };
    if (!source || source->count() != 1 || side("PixelWidth") != kSide || side("PixelHeight") != kSide) {
        std::fprintf(stderr, "the %s %s does not open again: %s\n", what, type.c_str(),
                     source ? source->failureReason().c_str() : "no source");
        std::abort();
    }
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
    const std::vector<Sample>& all = samples();
    if (all.empty() || size == 0) return 0;
    const Sample& sample = all[data[0] % all.size()];
    const bool wholeSave = data[0] / all.size() == 1;
    FuzzedDataProvider in(data + 1, size - 1);
    Dictionary properties;
    for (int n = in.ConsumeIntegralInRange(0, 6); n > 0 && in.remaining_bytes() > 0; --n) {
        const std::string key =
            in.ConsumeBool() ? in.PickValueInArray(kTopKeys) : in.ConsumeRandomLengthString(16);
        properties[key] =
            key.front() == '{' && in.ConsumeBool() ? Value(fuzzedDictionary(in, 1)) : fuzzedValue(in, 1);
    }
    std::shared_ptr<const imageio::MetadataBlocks> blocks;
    if (in.ConsumeBool()) blocks = fuzzedBlocks(in);

    if (wholeSave) {
        if (blocks)
            properties[imageio::kMetadataBlocksProperty] = Value::object(blocks, "imageio.MetadataBlocks");
        const ScratchFile output("saved." + extensionOf(sample.type));
        auto destination = imageio::ImageDestination::createWithPath(output.path(), sample.type);
        if (!destination) return 0;
        destination->addImage(picture(), properties);
        if (!destination->finalize()) {
            if (destination->failureReason().empty()) {
                std::fprintf(stderr, "a failed save of %s gave no reason\n", sample.type.c_str());
                std::abort();
            }
            return 0;
        }
        expectWhole(output.path(), sample.type, "saved");
        return 0;
    }

    // The save's metadata steps without its encode, as ImageDestination takes them.
    OIIO::ImageSpec spec(kSide, kSide, 3, OIIO::TypeDesc::UINT8);
    imageio::addMetadataAttributes(properties, spec);
    if (sample.file.empty() || !imageio::MetadataBlocks::canTake(sample.format)) return 0;
    imageio::MetadataBlocks fromDictionary;
    if (!blocks) fromDictionary.iptc = imageio::iptcRecords(properties);
    (void)imageio::encodeIptcIim(imageio::validIptc(blocks ? blocks->iptc : fromDictionary.iptc));
    imageio::MetadataBlocks::Changes changes{kSide, kSide, {}, imageio::sRGBProfileBytes()};
    if (const Value* tiff = properties.count("{TIFF}") ? &properties.at("{TIFF}") : nullptr)
        if (const Value* software = tiff->find("Software"))
            if (const std::string* text = software->getString()) changes.software = *text;
    std::vector<unsigned char> file = sample.file;
    if (!(blocks ? *blocks : fromDictionary).writeTo(&file, changes, sample.format)) return 0;
    const ScratchFile written("written." + extensionOf(sample.type), file.data(), file.size());
    if (written.written()) expectWhole(written.path(), sample.type, "file with metadata written into");
    return 0;
}

// Shorter allocation stacks and a smaller quarantine: this target allocates for every tag, and
// the sanitizer's bookkeeping of each allocation took a third of its time. To run one input again
// with the whole of both, set ASAN_OPTIONS=malloc_context_size=30:quarantine_size_mb=256.
extern "C" const char* __asan_default_options() {
    return "malloc_context_size=2:quarantine_size_mb=16";
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:OpenImageIO_v2_4::ImageInput::geterror\n";
}
