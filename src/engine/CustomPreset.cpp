/*
 * Holds a preset's effect records, its name, preview and identifier, and reads and writes them
 * through the keyed archiver within fixed limits. Writing keeps only well-formed records. Reading
 * refuses the whole preset on any bad record, name, identifier or count, and returns a placeholder
 * flagged as refused, which fromValue hides and wasRefused reports. Changes to the name or preview
 * are posted as notifications that carry the preset.
 */
#include "engine/CustomPreset.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UUID.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>

// These are the keys of an effect record's dictionary: a record holds a name and at most these
// four numbers.
const char* const CustomPresetEffectNameKey = "EffectName";
const char* const CustomPresetParam1NumberValueKey = "Param1NumberValue";
const char* const CustomPresetParam2NumberValueKey = "Param2NumberValue";
const char* const CustomPresetCenterEffectXValueKey = "CenterEffectXValueKey";
const char* const CustomPresetCenterEffectYValueKey = "CenterEffectYValueKey";

const char* const CustomPresetNameDidChangeNotification = "CustomPresetNameDidChangeNotification";
const char* const CustomPresetImageDidChangeNotification = "CustomPresetImageDidChangeNotification";

namespace {

using foundation::Value;

// Bounds on what a file may hand us: far above anything the program writes, low enough that a
// foreign file cannot make a preset that stalls the renderer or the browser.
constexpr std::size_t kMaxRecords = 10000;
constexpr std::size_t kMaxNameBytes = 4096;

bool isFloatNumber(const Value& v) {
    if (v.type() != Value::Type::Integer && v.type() != Value::Type::Real) return false;
    const double d = *v.getDouble();
    return std::isfinite(d) && std::fabs(d) <= FLT_MAX;
}

// Null, a non-string, an empty string and a string over 4096 bytes are all refused.
bool isName(const Value* v) {
    const std::string* s = v ? v->getString() : nullptr;
    return s && !s->empty() && s->size() <= kMaxNameBytes;
}

} // namespace

bool isWellFormedEffectRecord(const EffectRecord& record) {
    auto name = record.find(CustomPresetEffectNameKey);
    // The name is required. Any other key outside the four number keys refuses the record, so a
    // record holding only a name passes.
    if (name == record.end() || !isName(&name->second)) return false;
    for (const auto& [key, value] : record) {
        if (key == CustomPresetEffectNameKey) continue;
        if (key != CustomPresetParam1NumberValueKey && key != CustomPresetParam2NumberValueKey &&
            key != CustomPresetCenterEffectXValueKey && key != CustomPresetCenterEffectYValueKey)
            return false;
        if (!isFloatNumber(value)) return false;
    }
    return true;
}

namespace {

// What the archive keeps of a preset's records: the well-formed ones.
std::size_t storedRecordCount(const std::vector<EffectRecord>& records) {
    // This counts what would be written, so a preset is not refused for extra records that are
    // malformed.
    return std::size_t(std::count_if(records.begin(), records.end(), isWellFormedEffectRecord));
}

} // namespace

CustomPreset::CustomPreset(std::vector<EffectRecord> ppStackArray, std::string name)
    : _ppStackArray(std::move(ppStackArray)), _name(std::move(name)) {}

bool CustomPreset::setName(std::string name, std::string* error) {
    // An unchanged name succeeds with no check and no notification.
    if (name == _name) return true;
    if (std::string refusal = storageRefusal(name, storedRecordCount(_ppStackArray)); !refusal.empty()) {
        // error is optional: a caller passing null gets only the false.
        if (error) *error = std::move(refusal);
        return false;
    }
    _name = std::move(name);
    foundation::NotificationCenter::defaultCenter().postNotificationName(
        CustomPresetNameDidChangeNotification, Value::reference(this, kClassName));
    return true;
}

// An empty result means the name and count may be stored. The name is checked before the count, so
// only the first reason is returned.
std::string CustomPreset::storageRefusal(const std::string& name, std::size_t recordCount) {
    if (name.size() > kMaxNameBytes)
        return "The preset's name is too long: a name may have at most " + std::to_string(kMaxNameBytes) +
               " bytes.";
    if (recordCount > kMaxRecords)
        return "The preset holds too many effects: a preset may hold at most " + std::to_string(kMaxRecords) +
               ".";
    return {};
}

std::string CustomPreset::storageRefusal() const {
    return storageRefusal(_name, storedRecordCount(_ppStackArray));
}

void CustomPreset::setPreviewImage(graphics::ImagePtr image) {
    // Setting the same image again posts nothing.
    if (image == _previewImage) return;
    _previewImage = std::move(image);
    foundation::NotificationCenter::defaultCenter().postNotificationName(
        CustomPresetImageDidChangeNotification, Value::reference(this, kClassName));
}

const std::string& CustomPreset::uuidPreset() const {
    // The identifier is made on first request and then kept, so a preset that was never archived
    // still has one stable identifier for its life.
    if (_uuidPreset.empty()) _uuidPreset = foundation::makeUUIDString();
    return _uuidPreset;
}

Value CustomPreset::value(std::shared_ptr<CustomPreset> preset) {
    // A null preset becomes an empty Value rather than an object value.
    return preset ? Value::object(std::move(preset), kClassName) : Value();
}

std::shared_ptr<CustomPreset> CustomPreset::fromValue(const Value& value) {
    std::shared_ptr<CustomPreset> preset = value.getObject<CustomPreset>(kClassName);
    // A refused placeholder reads as no preset here; wasRefused tells it apart from a value that
    // held no preset.
    return preset && !preset->_refused ? preset : nullptr;
}

bool CustomPreset::wasRefused(const Value& value) {
    std::shared_ptr<CustomPreset> preset = value.getObject<CustomPreset>(kClassName);
    return preset && preset->_refused;
}

void CustomPreset::registerForArchiving() {
    // The function-local static runs the registration once, however often this is called.
    static const bool registered = foundation::KeyedArchiver::registerClass<CustomPreset>(
        kClassName,
        [](const CustomPreset& preset, foundation::KeyedArchiver& coder) {
            // A record the reader would refuse would cost the whole file: it is left out instead.
            foundation::Array records;
            for (const EffectRecord& record : preset._ppStackArray)
                if (isWellFormedEffectRecord(record)) records.push_back(Value(record));
            coder.encodeObject(Value(std::move(records)), "_ppStackArray");
            coder.encodeObject(Value(preset._name), "_name");
            // uuidPreset() makes the identifier if the preset has none yet, so every written
            // preset carries one.
            coder.encodeObject(Value(preset.uuidPreset()), "_uuidPreset");
        },
        [](const foundation::KeyedUnarchiver& coder) -> std::shared_ptr<CustomPreset> {
            const Value* stack = coder.decodeObjectForKey("_ppStackArray");
            const Value* name = coder.decodeObjectForKey("_name");
            const Value* uuid = coder.decodeObjectForKey("_uuidPreset");
            const foundation::Array* items = stack ? stack->getArray() : nullptr;
            // A refusal yields an empty placeholder flagged _refused rather than null, which lets
            // wasRefused tell it from an absent preset.
            auto refused = [] {
                auto placeholder = std::make_shared<CustomPreset>(std::vector<EffectRecord>{}, std::string());
                placeholder->_refused = true;
                return placeholder;
            };
            // A user may name a preset "", but every stored preset has an identifier.
            if (!items || !name || !name->getString() || !isName(uuid) ||
                !storageRefusal(*name->getString(), items->size()).empty())
                return refused();
            std::vector<EffectRecord> records;
            // items->size() has already passed the record limit above, so this reserve is bounded.
            records.reserve(items->size());
            for (const Value& item : *items) {
                const foundation::Dictionary* record = item.getDictionary();
                // One malformed record refuses the whole preset, and nothing half-read is kept.
                if (!record || !isWellFormedEffectRecord(*record)) return refused();
                records.push_back(*record);
            }
            auto preset = std::make_shared<CustomPreset>(std::move(records), *name->getString());
            // The stored identifier replaces the lazy one, so uuidPreset() keeps returning what
            // was written.
            preset->_uuidPreset = *uuid->getString();
            return preset;
        });
    (void)registered;
}
