#include "platform/imageio/JpegHeaderInput.h"

#include "platform/imageio/JpegReader.h"
#include "platform/imageio/MetadataCodecs.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace imageio {

namespace {

bool startsWith(const std::vector<uint8_t>& data, const char* prefix) {
    const size_t n = std::strlen(prefix) + 1; // with its terminating zero
    return data.size() >= n && std::memcmp(data.data(), prefix, n) == 0;
}

// The IPTC records of a Photoshop segment: "Photoshop 3.0", then resource blocks "8BIM", id,
// a padded Pascal name, a size and the data; the IPTC block has id 1028. Every length checked.
void decodeIptc(const std::vector<uint8_t>& data, OIIO::ImageSpec& spec) {
    size_t at = std::strlen("Photoshop 3.0") + 1;
    while (at + 12 <= data.size() && std::memcmp(&data[at], "8BIM", 4) == 0) {
        const int id = data[at + 4] << 8 | data[at + 5];
        size_t nameBytes = 1 + size_t(data[at + 6]);
        nameBytes += nameBytes % 2;
        const size_t sizeAt = at + 6 + nameBytes;
        if (sizeAt + 4 > data.size()) return;
        const size_t size = size_t(data[sizeAt]) << 24 | size_t(data[sizeAt + 1]) << 16 |
                            size_t(data[sizeAt + 2]) << 8 | size_t(data[sizeAt + 3]);
        const size_t start = sizeAt + 4;
        if (size > data.size() - start) return;
        if (id == 1028) {
            OIIO::decode_iptc_iim(&data[start], int(size), spec);
            return;
        }
        at = start + size + size % 2;
    }
}

// The profile split over numbered "ICC_PROFILE" segments; empty when a part is missing or doubled.
std::vector<uint8_t> iccProfile(const std::vector<JpegHeader::Segment>& segments) {
    constexpr size_t kHeader = 14; // "ICC_PROFILE\0", number, count
    std::map<int, const std::vector<uint8_t>*> parts;
    int count = 0;
    for (const JpegHeader::Segment& s : segments) {
        if (s.marker != 0xE2 || !startsWith(s.data, "ICC_PROFILE") || s.data.size() < kHeader) continue;
        const int number = s.data[12];
        if (count == 0) count = s.data[13];
        if (s.data[13] != count || number < 1 || number > count || !parts.emplace(number, &s.data).second)
            return {};
    }
    if (count == 0 || int(parts.size()) != count) return {};
    std::vector<uint8_t> profile;
    for (const auto& [number, data] : parts)
        profile.insert(profile.end(), data->begin() + kHeader, data->end());
    return profile;
}

std::string subsampling(const JpegHeader& h) {
    if (h.components < 3) return {};
    for (int c = 1; c < 3; ++c)
        if (h.horizontalSampling[c] != 1 || h.verticalSampling[c] != 1) return {};
    const int x = h.horizontalSampling[0], y = h.verticalSampling[0];
    if (x == 1 && y == 1) return "4:4:4";
    if (x == 2 && y == 1) return "4:2:2";
    if (x == 2 && y == 2) return "4:2:0";
    if (x == 4 && y == 1) return "4:1:1";
    return {};
}

} // namespace

std::unique_ptr<OIIO::ImageInput> JpegHeaderInput::open(const std::string& path) {
    std::unique_ptr<JpegHeaderInput> input(new JpegHeaderInput);
    OIIO::ImageSpec spec;
    if (!input->open(path, spec)) return nullptr;
    return input;
}

bool JpegHeaderInput::open(const std::string& name, OIIO::ImageSpec& newspec) {
    JpegHeader h;
    if (!readJpegHeader(name, &h) || h.inks || (h.components != 3 && h.components != 1)) return false;
    const std::vector<uint8_t> profile = iccProfile(h.segments);
    if (h.components == 1 && !profile.empty()) return false; // converted through OpenImageIO

    // In the order OpenImageIO's reader sets them, so that later entries win as they do there.
    OIIO::ImageSpec spec(h.width, h.height, h.components, OIIO::TypeDesc::UINT8);
    spec.attribute("oiio:ColorSpace", "sRGB");
    if (const std::string s = subsampling(h); !s.empty()) spec.attribute("jpeg:subsampling", s);
    for (const JpegHeader::Segment& s : h.segments) {
        if (s.marker == 0xE1 && startsWith(s.data, "Exif") && s.data.size() > 6) {
            OIIO::decode_exif(OIIO::cspan<uint8_t>(s.data.data() + 6, s.data.size() - 6), spec);
        } else if (s.marker == 0xE1 && startsWith(s.data, "http://ns.adobe.com/xap/1.0/")) {
            OIIO::decode_xmp(OIIO::string_view(reinterpret_cast<const char*>(s.data.data()), s.data.size()),
                             spec);
        } else if (s.marker == 0xED && startsWith(s.data, "Photoshop 3.0")) {
            decodeIptc(s.data, spec);
        } else if (s.marker == 0xFE && !spec.find_attribute("ImageDescription", OIIO::TypeDesc::STRING)) {
            spec.attribute("ImageDescription", std::string(s.data.begin(), s.data.end()));
        }
    }
    // The JFIF density replaces Exif's unless it only gives the pixels' aspect (a side of 1).
    float x = spec.get_float_attribute("XResolution"), y = spec.get_float_attribute("YResolution");
    if (h.xDensity && h.yDensity) {
        x = float(h.xDensity);
        y = float(h.yDensity);
        if (x > 1 && y > 1) {
            spec.attribute("XResolution", x);
            spec.attribute("YResolution", y);
        }
    }
    if (x && y) {
        if (x / y != 1.0f) spec.attribute("PixelAspectRatio", x / y); // width over height, as OpenImageIO
        static const char* const units[] = {"none", "in", "cm"};
        if (spec.extra_attribs.contains("XResolution") && h.densityUnit >= 0 && h.densityUnit <= 2)
            spec.attribute("ResolutionUnit", units[h.densityUnit]);
    }
    if (!profile.empty()) {
        spec.attribute("ICCProfile", OIIO::TypeDesc(OIIO::TypeDesc::UINT8, int(profile.size())),
                       profile.data());
        std::string ignored; // a profile that cannot be described is still kept, as OpenImageIO keeps it
        OIIO::decode_icc_profile(profile, spec, ignored);
    }
    m_spec = spec;
    newspec = spec;
    return true;
}

bool JpegHeaderInput::read_native_scanline(int, int, int, int, void*) {
    errorf("%s", "The pixels of this JPEG are read by its own decoder.");
    return false;
}

} // namespace imageio
