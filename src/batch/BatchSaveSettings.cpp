/*
 * Converts between three forms: the writer properties from the export options, the stored settings
 * value, and the properties handed to the image destination for each photo.
 */
#include "batch/BatchSaveSettings.h"

#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/TypeIdentifiers.h"

namespace {

constexpr const char* kTiff = "{TIFF}";
constexpr const char* kCompression = "Compression";
constexpr const char* kDepth = "Depth";

} // namespace

BatchSaveSettings BatchSaveSettings::fromExportOptions(const std::string& type,
                                                       const foundation::Dictionary& properties) {
    BatchSaveSettings settings;
    // An empty type keeps the JPEG default. The default quality is cleared, so only what the
    // export options carry remains.
    if (!type.empty()) settings.type = type;
    settings.options.clear();
    for (const char* key : {imageio::kLossyCompressionQuality, kDepth})
        if (auto found = properties.find(key); found != properties.end())
            settings.options[key] = found->second;
    // Only the compression is taken from the TIFF dictionary; its other entries are dropped.
    if (auto tiff = properties.find(kTiff); tiff != properties.end() && tiff->second.getDictionary())
        if (auto c = tiff->second.getDictionary()->find(kCompression);
            c != tiff->second.getDictionary()->end())
            settings.options[kTiff] = foundation::Dictionary{{kCompression, c->second}};
    return settings;
}

foundation::Dictionary BatchSaveSettings::properties(const foundation::Dictionary& metadata) const {
    foundation::Dictionary result = metadata;
    for (const auto& [key, value] : options) {
        // TIFF options merge entry by entry: metadata {TIFF}{Compression: 1, Software: s} under
        // options {TIFF}{Compression: 5} gives {Compression: 5, Software: s}. A TIFF entry that is
        // not a dictionary is replaced.
        if (key == kTiff && value.getDictionary()) {
            foundation::Value& tiff = result[kTiff];
            if (!tiff.getDictionary()) tiff = foundation::Dictionary{};
            for (const auto& [entry, entryValue] : *value.getDictionary())
                (*tiff.getDictionary())[entry] = entryValue;
        } else {
            result[key] = value;
        }
    }
    return result;
}

std::string BatchSaveSettings::extension() const {
    const std::vector<std::string> extensions = imageio::extensionsForType(type);
    // Empty when the type has no known extension.
    return extensions.empty() ? std::string() : "." + extensions.front();
}

foundation::Value BatchSaveSettings::value() const {
    return foundation::Dictionary{{"type", type}, {"options", options}};
}

BatchSaveSettings BatchSaveSettings::fromValue(const foundation::Value& value) {
    BatchSaveSettings settings;
    const foundation::Dictionary* d = value.getDictionary();
    // A value that is not a dictionary, or an entry missing from it, keeps the defaults.
    if (!d) return settings;
    if (auto t = d->find("type"); t != d->end() && t->second.getString())
        settings.type = *t->second.getString();
    if (auto o = d->find("options"); o != d->end() && o->second.getDictionary())
        settings.options = *o->second.getDictionary();
    return settings;
}
