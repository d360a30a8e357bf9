/*
 * Converts image metadata between OpenImageIO's flat attributes on an ImageSpec and property
 * dictionaries grouped by directory. addMetadataProperties walks spec.extra_attribs and splits
 * each name at its first colon. It turns each attribute into a Value with valueOf and files it
 * under "{Exif}", "{GPS}", "{IPTC}" or "{TIFF}", renamed through the tables, then adds
 * format-specific and top-level entries. addMetadataAttributes goes the other way, filtering
 * through writableText and suitsTag and turning GPS degrees back into three numbers. IPTC is left
 * to iptcRecords, which builds Exiv2 records. platformName and attributeName read the same rename
 * tables in opposite directions.
 */
#include "platform/imageio/PropertyMapping.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations" // Exiv2 0.27 still names std::auto_ptr
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

namespace imageio {

using foundation::Array;
using foundation::Dictionary;
using foundation::Value;

namespace {

// Plain attribute names that belong to the TIFF directory.
constexpr std::array<std::string_view, 13> kTIFFKeys = {
    "Make",          "Model",       "Software",         "DateTime",
    "Artist",        "Copyright",   "ImageDescription", "HostComputer",
    "DocumentName",  "Orientation", "XResolution",      "YResolution",
    "ResolutionUnit"};

// Exif tags OpenImageIO names without the "Exif:" prefix.
constexpr std::array<std::string_view, 2> kPlainExifKeys = {"ExposureTime", "FNumber"};

// OpenImageIO's IPTC names and the platform's, where they differ.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kIPTCNames = {{
    {"Creator", "Byline"},
    {"AuthorsPosition", "BylineTitle"},
    {"Caption", "Caption/Abstract"},
    {"CaptionWriter", "Writer/Editor"},
    {"State", "Province/State"},
    {"Country", "Country/PrimaryLocationName"},
    {"CountryCode", "Country/PrimaryLocationCode"},
    {"Sublocation", "SubLocation"},
    {"TransmissionReference", "OriginalTransmissionReference"},
    {"Provider", "Credit"},
    {"Instructions", "SpecialInstructions"},
    {"SupplementalCategories", "SupplementalCategory"},
}};

// Other renamings: {directory, OpenImageIO name, platform name}.
struct Rename {
    std::string_view directory, attribute, key;
};
// Entries are matched on both directory and name, so a name is renamed only inside its own
// directory.
constexpr std::array<Rename, 2> kRenames = {{
    {"{Exif}", "PhotographicSensitivity", "ISOSpeedRatings"},
    {"{GPS}", "VersionID", "GPSVersion"},
}};

// GPS values stored as degrees, minutes, seconds.
constexpr std::array<std::string_view, 4> kGPSAngles = {"Latitude", "Longitude", "DestLatitude",
                                                        "DestLongitude"};

// A linear scan over any range whose items convert to string_view; the lists it is used with hold
// at most 13 names.
bool contains(auto& list, std::string_view name) {
    for (std::string_view k : list)
        if (k == name) return true;
    return false;
}

// The IPTC table is searched only for "{IPTC}", then kRenames, else the name is kept: ("{Exif}",
// "PhotographicSensitivity") gives "ISOSpeedRatings", ("{Exif}", "FNumber") stays "FNumber".
std::string platformName(std::string_view directory, std::string_view attribute) {
    if (directory == "{IPTC}")
        for (auto& [oiio, key] : kIPTCNames)
            if (oiio == attribute) return std::string(key);
    for (const Rename& r : kRenames)
        if (r.directory == directory && r.attribute == attribute) return std::string(r.key);
    return std::string(attribute);
}

// The inverse of platformName over the same tables: ("{GPS}", "GPSVersion") gives "VersionID";
// unknown keys pass through unchanged.
std::string attributeName(std::string_view directory, std::string_view key) {
    if (directory == "{IPTC}")
        for (auto& [oiio, name] : kIPTCNames)
            if (name == key) return std::string(oiio);
    for (const Rename& r : kRenames)
        if (r.directory == directory && r.key == key) return std::string(r.attribute);
    return std::string(key);
}

// A rational is stored as two 32-bit integers, numerator then denominator, so value i sits at 2i
// and 2i+1; the base type decides signed or unsigned reading. {1, 250} gives 0.004, and a zero
// denominator gives 0 instead of an infinity or NaN.
double rationalAt(const OIIO::ParamValue& p, int i) {
    double num, den;
    if (p.type().basetype == OIIO::TypeDesc::UINT32) {
        const auto* v = static_cast<const uint32_t*>(p.data());
        num = v[2 * i], den = v[2 * i + 1];
    } else {
        const auto* v = static_cast<const int32_t*>(p.data());
        num = v[2 * i], den = v[2 * i + 1];
    }
    return den != 0 ? num / den : 0.0;
}

// One attribute as a value: a number, a string, or an array when it holds several.
Value valueOf(const OIIO::ParamValue& p) {
    const OIIO::TypeDesc t = p.type();
    // A string attribute yields only its first string, even when it holds several.
    if (t.basetype == OIIO::TypeDesc::STRING) return Value(p.get_string_indexed(0));
    const bool rational = t.vecsemantics == OIIO::TypeDesc::RATIONAL;
    const bool integral = !rational && t.basetype != OIIO::TypeDesc::FLOAT &&
                          t.basetype != OIIO::TypeDesc::DOUBLE && t.basetype != OIIO::TypeDesc::HALF;
    // Scalars per value times array length times aggregate, halved for rationals because each one
    // spans two integers: three rationals with aggregate 2 give 1×3×2/2 = 3.
    const int count = p.nvalues() * int(t.numelements()) * t.aggregate / (rational ? 2 : 1);
    // An empty or implausibly long attribute gives a null Value, which put then drops.
    if (count <= 0 || count > 4096) return {};
    Array values;
    for (int i = 0; i < count; ++i) {
        if (rational) {
            values.push_back(rationalAt(p, i));
        } else if (integral) {
            values.push_back(p.get_int_indexed(i));
        } else {
            values.push_back(double(p.get_float_indexed(i)));
        }
    }
    // A single value is returned bare, not as a one-item array.
    if (count == 1) return values[0];
    return Value(std::move(values));
}

// Array parts are divided by 1, 60, 3600 in turn: {48, 51, 29.5} gives 48 + 0.85 + 0.0082 =
// 48.8582. A bare number is taken as degrees already, and a part that is not a number counts as 0.
double degreesOf(const Value& v) {
    const Array* a = v.getArray();
    if (!a) return v.getDouble().value_or(0);
    double degrees = 0, scale = 1;
    for (const Value& part : *a) {
        degrees += part.getDouble().value_or(0) / scale;
        scale *= 60;
    }
    return degrees;
}

// Splits on ';' and drops leading spaces; items that are empty or all spaces are left out, while
// trailing spaces stay. "a; b;" gives ["a", "b"], and "" gives an empty array. The loop runs while
// begin <= size, so the text after the last ';' is still read.
Array splitList(const std::string& s) {
    Array items;
    size_t begin = 0;
    while (begin <= s.size()) {
        size_t end = s.find(';', begin);
        if (end == std::string::npos) end = s.size();
        std::string item = s.substr(begin, end - begin);
        const size_t first = item.find_first_not_of(' ');
        if (first != std::string::npos) items.push_back(item.substr(first));
        begin = end + 1;
    }
    return items;
}

// ResolutionUnit as the TIFF code: 1 none, 2 inch, 3 centimetre.
int resolutionUnitCode(const std::string& unit) {
    // Any other text, "none" or empty included, maps to 1.
    if (unit == "in" || unit == "inch") return 2;
    if (unit == "cm") return 3;
    return 1;
}

void put(Dictionary& properties, const std::string& directory, const std::string& key, Value value) {
    // Null values are skipped, so a directory is created only when it gets an entry.
    if (value.isNull()) return;
    Value& dict = properties[directory];
    // A directory entry that is not a dictionary is replaced by an empty one.
    if (!dict.getDictionary()) dict = Dictionary{};
    (*dict.getDictionary())[key] = std::move(value);
}

// Texts longer than this are cut: no tag needs more, and the Exif block must fit a JPEG segment.
constexpr size_t kMaxText = 1024;

// The text as a writer may take it: without the NULs and blanks cameras pad with, cut on a
// character boundary; empty when it says nothing.
std::string writableText(std::string s) {
    // find gives npos when there is no NUL, so min keeps the whole string.
    s.resize(std::min(s.size(), s.find('\0')));
    // Drops trailing control characters and spaces (bytes up to 0x20); leading ones stay.
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.pop_back();
    if (s.size() > kMaxText) {
        size_t cut = kMaxText;
        // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut lands before a lead byte.
        // If a two-byte character starts at 1023, s[1024] is a continuation, and the result is
        // 1023 bytes long.
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
            --cut;
        s.resize(cut);
    }
    return s;
}

// Whether a value suits the Exif tag `key` ("Exif.Photo.FNumber") as Exiv2 knows it: text for a
// text tag, numbers for a numeric one, as many as the tag takes. Tags it does not know pass.
bool suitsTag(const std::string& key, const Value& v) {
    Exiv2::TypeId type;
    long count = 0;
    // ExifKey throws for a key Exiv2 does not know, which is what lets unknown tags pass.
    try {
        const Exiv2::ExifKey exifKey(key);
        type = exifKey.defaultTypeId();
        // Walks the group's tag table up to its 0xFFFF end marker to find how many values the tag
        // takes.
        for (const Exiv2::TagInfo* t = Exiv2::ExifTags::tagList(exifKey.groupName()); t && t->tag_ != 0xFFFF;
             ++t)
            if (t->tag_ == exifKey.tag()) count = t->count_;
    } catch (const Exiv2::AnyError&) {
        return true;
    }
    // An array counts as text when its first item is a string.
    const bool text =
        v.getString() || (v.getArray() && !v.getArray()->empty() && (*v.getArray())[0].getString());
    if (type == Exiv2::asciiString) return text;
    // These types take any value.
    if (type == Exiv2::undefined || type == Exiv2::comment || type == Exiv2::unsignedByte) return true;
    if (text) return false;
    const long given = v.getArray() ? long(v.getArray()->size()) : 1;
    // A count of 0 or less in the table means any count. Otherwise the number of values must
    // match: a tag whose table count is 1 rejects a two-item array.
    return count <= 0 || given == count;
}

// The attribute for a value: strings, numbers and arrays of numbers; arrays of strings are
// joined as OpenImageIO lists them ("a; b"). Texts that say nothing are left out.
void setAttribute(OIIO::ImageSpec& spec, const std::string& name, const Value& v) {
    if (const std::string* s = v.getString()) {
        const std::string text = writableText(*s);
        if (!text.empty()) spec.attribute(name, text);
    } else if (v.type() == Value::Type::Real) {
        // Reals become float attributes; other numbers at 240 become int, which narrows int64
        // values.
        spec.attribute(name, float(*v.getDouble()));
    } else if (v.isNumber()) {
        spec.attribute(name, int(*v.getInt64()));
    } else if (const Array* a = v.getArray()) {
        if (a->empty()) return;
        // The first item decides the kind of array; later items that are not strings are skipped
        // in the join.
        if ((*a)[0].getString()) {
            std::string joined;
            for (const Value& item : *a)
                if (const std::string* s = item.getString())
                    if (const std::string text = writableText(*s); !text.empty())
                        joined += (joined.empty() ? "" : "; ") + text;
            // The joined list is passed through writableText again, so the whole list also stays
            // within kMaxText.
            joined = writableText(joined);
            if (!joined.empty()) spec.attribute(name, joined);
            return;
        }
        bool integral = true;
        for (const Value& item : *a) {
            // Any non-number item drops the whole attribute.
            if (!item.isNumber()) return;
            integral = integral && item.type() != Value::Type::Real;
        }
        // A single real makes the whole array float: [1, 2] is written as INT[2], [1, 2.5] as
        // FLOAT[2].
        if (integral) {
            std::vector<int> ints;
            for (const Value& item : *a)
                ints.push_back(int(*item.getInt64()));
            spec.attribute(name, OIIO::TypeDesc(OIIO::TypeDesc::INT, int(ints.size())), ints.data());
        } else {
            std::vector<float> floats;
            for (const Value& item : *a)
                floats.push_back(float(*item.getDouble()));
            spec.attribute(name, OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, int(floats.size())), floats.data());
        }
    }
}

// Null when the key is absent or its value is not a dictionary.
const Dictionary* dictionaryAt(const Dictionary& properties, const char* key) {
    auto it = properties.find(key);
    return it == properties.end() ? nullptr : it->second.getDictionary();
}

// The platform's IPTC names and Exiv2's dataset names, where they differ.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kIPTCDataSets = {{
    {"Caption/Abstract", "Caption"},
    {"Writer/Editor", "Writer"},
    {"Province/State", "ProvinceState"},
    {"Country/PrimaryLocationName", "CountryName"},
    {"Country/PrimaryLocationCode", "CountryCode"},
    {"OriginalTransmissionReference", "TransmissionReference"},
    {"SupplementalCategory", "SuppCategory"},
    {"CopyrightNotice", "Copyright"},
    {"OriginatingProgram", "Program"},
    {"Sublocation", "SubLocation"},
}};

} // namespace

Exiv2::IptcData iptcRecords(const Dictionary& properties) {
    Exiv2::IptcData records;
    const Dictionary* iptc = dictionaryAt(properties, "{IPTC}");
    if (!iptc) return records;
    for (const auto& [name, value] : *iptc) {
        // Platform names are mapped to Exiv2 dataset names; names absent from kIPTCDataSets are
        // used as they stand.
        std::string dataSet = name;
        for (auto& [platform, exiv2] : kIPTCDataSets)
            if (platform == name) dataSet = std::string(exiv2);
        try {
            // IptcKey throws for an unknown dataset, so the catch below skips that entry and the
            // others go on.
            const Exiv2::IptcKey key("Iptc.Application2." + dataSet);
            const Array* list = value.getArray();
            // A list gives one record per item under the same key; a single value gives one
            // record.
            const size_t count = list ? list->size() : 1;
            for (size_t i = 0; i < count; ++i) {
                const Value& item = list ? (*list)[i] : value;
                const std::string* text = item.getString();
                // Numbers are written as decimal text, since each record is a StringValue.
                const std::string number = item.isNumber() ? std::to_string(item.getInt64().value_or(0)) : "";
                Exiv2::StringValue record(text ? *text : number);
                records.add(key, &record);
            }
        } catch (const Exiv2::AnyError&) {
            // a name that is no dataset
        }
    }
    return records;
}

void addMetadataProperties(const OIIO::ImageSpec& spec, const std::string& format, Dictionary& properties) {
    for (const OIIO::ParamValue& p : spec.extra_attribs) {
        const std::string name = p.name().string();
        // With no colon, colon is npos and npos + 1 wraps to 0, so rest is the whole name.
        const size_t colon = name.find(':');
        const std::string prefix = colon == std::string::npos ? "" : name.substr(0, colon);
        const std::string rest = name.substr(colon + 1);
        Value value = valueOf(p);
        // Attributes that match none of the branches below are not carried.
        if (prefix.empty() && contains(kPlainExifKeys, name)) {
            put(properties, "{Exif}", name, std::move(value));
        } else if (prefix == "Exif") {
            // ISO is always stored as an array, even when the file gives one number.
            if (rest == "PhotographicSensitivity" && !value.getArray()) value = Array{value};
            put(properties, "{Exif}", platformName("{Exif}", rest), std::move(value));
        } else if (prefix == "GPS") {
            // GPS angles become decimal degrees.
            if (contains(kGPSAngles, rest)) value = degreesOf(value);
            put(properties, "{GPS}", platformName("{GPS}", rest), std::move(value));
        } else if (prefix == "IPTC") {
            // A keyword list read as one string is split back into items.
            if (rest == "Keywords" || rest == "SupplementalCategories")
                if (const std::string* s = value.getString()) value = splitList(*s);
            put(properties, "{IPTC}", platformName("{IPTC}", rest), std::move(value));
        } else if (prefix.empty() && contains(kTIFFKeys, name)) {
            // TIFF keeps the unit as its code, for example "cm" as 3.
            if (name == "ResolutionUnit")
                value = resolutionUnitCode(value.getString() ? *value.getString() : "");
            put(properties, "{TIFF}", name, std::move(value));
        }
    }
    if (format == "tiff") {
        // Zero means absent, so only a nonzero compression code is recorded.
        if (int code = spec.get_int_attribute("tiff:Compression", 0))
            put(properties, "{TIFF}", "Compression", code);
    }
    if (format == "png") {
        if (float gamma = spec.get_float_attribute("oiio:Gamma", 0))
            put(properties, "{PNG}", "Gamma", double(gamma));
    }

    const int orientation = spec.get_int_attribute("Orientation", 0);
    // Only the eight valid TIFF orientations are recorded.
    if (orientation >= 1 && orientation <= 8) properties["Orientation"] = orientation;
    const float xres = spec.get_float_attribute("XResolution", 0);
    const float yres = spec.get_float_attribute("YResolution", 0);
    const int unit = resolutionUnitCode(spec.get_string_attribute("ResolutionUnit"));
    // DPI is derived only for inch or centimetre units. At 118.11 pixels per cm, 118.11 × 2.54
    // gives 300 DPI.
    if (xres > 0 && yres > 0 && unit != 1) {
        const double perInch = unit == 3 ? 2.54 : 1.0;
        properties["DPIWidth"] = xres * perInch;
        properties["DPIHeight"] = yres * perInch;
        if (format == "jpeg") {
            put(properties, "{JFIF}", "XDensity", double(xres));
            put(properties, "{JFIF}", "YDensity", double(yres));
            // JFIF codes the units as 1 for inch and 2 for centimetre, unlike TIFF's 2 and 3.
            put(properties, "{JFIF}", "DensityUnit", unit == 3 ? 2 : 1);
        }
    }
}

void addMetadataAttributes(const Dictionary& properties, OIIO::ImageSpec& spec) {
    if (const Dictionary* tiff = dictionaryAt(properties, "{TIFF}")) {
        for (const auto& [key, value] : *tiff) {
            // Orientation is skipped here because it is written as 1 below; keys outside kTIFFKeys
            // are not written.
            if (key == "Orientation" || !contains(kTIFFKeys, key)) continue;
            if (key == "ResolutionUnit") {
                const int64_t code = value.getInt64().value_or(1);
                spec.attribute("ResolutionUnit", code == 2 ? "in" : code == 3 ? "cm" : "none");
            } else if (key == "XResolution" || key == "YResolution") {
                if (auto d = value.getDouble()) spec.attribute(key, float(*d));
            } else if (suitsTag("Exif.Image." + key, value)) {
                setAttribute(spec, key, value);
            }
        }
    }
    const foundation::Value* dpiWidth = properties.count("DPIWidth") ? &properties.at("DPIWidth") : nullptr;
    const foundation::Value* dpiHeight =
        properties.count("DPIHeight") ? &properties.at("DPIHeight") : nullptr;
    const double xdpi = dpiWidth ? dpiWidth->getDouble().value_or(0) : 0;
    const double ydpi = dpiHeight ? dpiHeight->getDouble().value_or(0) : 0;
    // Written after the "{TIFF}" loop, so valid top-level DPI replaces any XResolution,
    // YResolution and unit set there, always in inches.
    if (xdpi > 0 && ydpi > 0) {
        spec.attribute("XResolution", float(xdpi));
        spec.attribute("YResolution", float(ydpi));
        spec.attribute("ResolutionUnit", "in");
    }
    spec.attribute("Orientation", 1);

    // IPTC is not given to the writers: their IPTC encoder ends the process on an empty value, and
    // carried IPTC is encoded by this program itself (IptcRecords).
    for (const char* directory : {"{Exif}", "{GPS}"}) {
        const Dictionary* dict = dictionaryAt(properties, directory);
        if (!dict) continue;
        // Strips the braces and adds a colon: "{GPS}" becomes "GPS:".
        const std::string prefix = std::string(directory).substr(1, std::string(directory).size() - 2) + ":";
        for (const auto& [key, value] : *dict) {
            const bool plain = prefix == "Exif:" && contains(kPlainExifKeys, key);
            const std::string name = plain ? key : prefix + attributeName(directory, key);
            // ISO arrays write only their first item.
            if (name == "Exif:PhotographicSensitivity" && value.getArray()) {
                if (!value.getArray()->empty()) setAttribute(spec, name, value.getArray()->front());
            } else if (prefix == "GPS:" && contains(kGPSAngles, key)) {
                // The sign is dropped, and the value is split into degrees, minutes and seconds:
                // 48.8582 gives 48, then 0.8582×60 = 51.49 gives 51, then 0.49×60 = 29.5.
                const double deg = std::fabs(value.getDouble().value_or(0));
                const double minutes = (deg - std::floor(deg)) * 60;
                const float dms[3] = {float(std::floor(deg)), float(std::floor(minutes)),
                                      float((minutes - std::floor(minutes)) * 60)};
                spec.attribute(name, OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, 3), dms);
            } else if (name != "GPS:VersionID" &&
                       suitsTag((prefix == "GPS:" ? "Exif.GPSInfo.GPS" : "Exif.Photo.") + key, value)) {
                setAttribute(spec, name, value);
            }
        }
    }
    // Set from the spec's own size, so these replace any value carried in "{Exif}".
    spec.attribute("Exif:PixelXDimension", spec.width);
    spec.attribute("Exif:PixelYDimension", spec.height);
}

} // namespace imageio
