/*
 * Packs the editor's selection into a dictionary of plain values and rebuilds it in another
 * engine. of() records either the preset's effect records or one effect's name, catalogue index,
 * adjustments flag, two slider values, every parameter value and its centre. value() and
 * fromValue() carry that dictionary across as it is. make() checks the dictionary against this
 * process's catalogue and sets the recorded values on the effect it finds or builds.
 */
#include "batch/BatchLook.h"

#include "engine/CustomPreset.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "engine/PostProcessesManager.h"
#include "engine/effects/adjustments/PP_SuperFilter.h"

using foundation::Array;
using foundation::Dictionary;
using foundation::Value;

namespace {

constexpr const char* kPreset = "preset";
constexpr const char* kEffect = "effect";
constexpr const char* kIndex = "index";
constexpr const char* kAdjustments = "adjustments";
constexpr const char* kSliders = "sliders"; // the first and the second parameter
constexpr const char* kParameters = "parameters";
constexpr const char* kCenter = "center";

const Value* entry(const Dictionary& d, const char* key) {
    const auto found = d.find(key);
    return found == d.end() ? nullptr : &found->second;
}

} // namespace

// Defined here, where PostProcess is complete, because the unique_ptr member's deleter needs the
// full type.
BatchLook::BatchLook() = default;
BatchLook::~BatchLook() = default;
BatchLook::BatchLook(BatchLook&&) noexcept = default;
BatchLook& BatchLook::operator=(BatchLook&&) noexcept = default;

BatchLook BatchLook::of(PostProcess* effect, const std::shared_ptr<CustomPreset>& preset) {
    BatchLook look;
    // A preset wins over an effect; with neither, the value stays empty and make() later returns
    // an empty Made.
    if (preset) {
        Array records;
        for (const EffectRecord& record : preset->ppStackArray())
            records.push_back(record);
        look._value = Dictionary{{kPreset, records}};
    } else if (effect) {
        Array parameters;
        // A missing parameter is kept as an empty value, so positions still line up with params()
        // when the look is made.
        for (const auto& parameter : effect->params())
            parameters.push_back(parameter ? Value(parameter->value()) : Value());
        Array sliders;
        for (PostProcessParameter* slider : {effect->param_1(), effect->param_2()})
            sliders.push_back(slider ? Value(slider->value()) : Value());
        const graphics::Point center = effect->effectCenter();
        // Marks the editor's adjustments effect, which make() does not look up in the catalogue
        // but builds afresh.
        const bool adjustments = effect == PostProcessesManager::sharedPostProcessesManager().superFilter();
        look._value = Dictionary{{kEffect, effect->get_name()}, {kIndex, effect->get_index()},
                                 {kAdjustments, adjustments},   {kSliders, sliders},
                                 {kParameters, parameters},     {kCenter, Array{center.x, center.y}}};
    }
    return look;
}

BatchLook BatchLook::fromValue(Value value) {
    BatchLook look;
    look._value = std::move(value);
    return look;
}

std::optional<BatchLook::Made> BatchLook::make() {
    const Dictionary* d = _value.getDictionary();
    // A value that is not a dictionary is the empty look: no effect and no preset.
    if (!d) return Made{};
    PostProcessesManager& manager = PostProcessesManager::sharedPostProcessesManager();
    if (const Value* records = entry(*d, kPreset)) {
        std::vector<EffectRecord> steps;
        // A preset entry that is not an array gives a preset with no steps; any record that is not
        // a well-formed dictionary rejects the whole look.
        for (const Value& record : records->getArray() ? *records->getArray() : Array{})
            if (record.getDictionary() && isWellFormedEffectRecord(*record.getDictionary()))
                steps.push_back(*record.getDictionary());
            else
                return std::nullopt;
        return Made{nullptr, std::make_shared<CustomPreset>(std::move(steps), "Batch")};
    }
    const Value* name = entry(*d, kEffect);
    const Value* index = entry(*d, kIndex);
    const Value* adjustments = entry(*d, kAdjustments);
    // Both a name string and an integer index are required, even for the adjustments effect, whose
    // index goes unused.
    if (!name || !name->getString() || !index || !index->getInt64()) return std::nullopt;
    PostProcess* effect = nullptr;
    if (adjustments && adjustments->getBool().value_or(false)) {
        // Made as the editor makes its own, after the whole catalogue.
        _adjustments = std::make_unique<PP_SuperFilter>();
        // Given the index just past the catalogue. The manager receives a raw pointer to this
        // look's own effect, so the look must outlive its use.
        _adjustments->init(Value(), int32_t(manager.postProcesses().size()));
        manager.setSuperFilter(_adjustments.get());
        effect = _adjustments.get();
    } else {
        const auto& catalogue = manager.postProcesses();
        const int64_t i = *index->getInt64();
        // An index outside this catalogue, or a different name at that index (checked below),
        // means nothing is made.
        if (i < 0 || size_t(i) >= catalogue.size()) return std::nullopt;
        effect = catalogue[size_t(i)].get();
    }
    if (effect->get_name() != *name->getString()) return std::nullopt;
    const auto array = [&](const char* key) {
        const Value* found = entry(*d, key);
        return found && found->getArray() ? *found->getArray() : Array{};
    };
    const Array sliders = array(kSliders), values = array(kParameters);
    auto& params = effect->params();
    // Exactly two sliders and one value per parameter are required. Sliders are set first, then
    // every parameter, and entries that are not numbers are skipped.
    if (sliders.size() != 2 || values.size() != params.size()) return std::nullopt;
    PostProcessParameter* const own[] = {effect->param_1(), effect->param_2()};
    for (size_t i = 0; i < 2; ++i)
        if (own[i] && sliders[i].getDouble()) own[i]->setValue(*sliders[i].getDouble());
    for (size_t i = 0; i < values.size(); ++i)
        if (params[i] && values[i].getDouble()) params[i]->setValue(*values[i].getDouble());
    const Array center = array(kCenter);
    // A coordinate that is not a number falls back to 0.5.
    if (center.size() == 2)
        effect->setEffectCenter({center[0].getDouble().value_or(0.5), center[1].getDouble().value_or(0.5)});
    return Made{effect, nullptr};
}
