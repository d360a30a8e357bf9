// Any bytes as a stored preset: the keyed archive reader and the preset's decoder. A preset read
// back is whole, so archiving it again and reading that gives the same preset. Built from the
// preset's own file and the foundation layer, not the whole engine, whose clang build would take
// longer than the fuzzing.
#include "engine/CustomPreset.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void checkRoundTrip(const std::shared_ptr<CustomPreset>& preset) {
    std::string error;
    const std::optional<std::string> archived =
        foundation::KeyedArchiver::archivedDataWithRootObject(CustomPreset::value(preset), &error);
    const std::optional<foundation::Value> value =
        archived ? foundation::KeyedUnarchiver::unarchiveObjectWithData(*archived, &error) : std::nullopt;
    const std::shared_ptr<CustomPreset> back = value ? CustomPreset::fromValue(*value) : nullptr;
    if (!back || back->name() != preset->name() || back->uuidPreset() != preset->uuidPreset() ||
        back->ppStackArray() != preset->ppStackArray()) {
        std::fprintf(stderr, "a preset read back does not survive archiving again: %s\n", error.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    CustomPreset::registerForArchiving();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<foundation::Value> root = foundation::KeyedUnarchiver::unarchiveObjectWithData(
        std::string(reinterpret_cast<const char*>(data), size));
    if (!root) return 0;
    // One preset, or a list of them as the presets' saved state keeps them.
    if (auto preset = CustomPreset::fromValue(*root)) checkRoundTrip(preset);
    if (const foundation::Array* items = root->getArray())
        for (const foundation::Value& item : *items)
            if (auto preset = CustomPreset::fromValue(item)) checkRoundTrip(preset);
    return 0;
}
