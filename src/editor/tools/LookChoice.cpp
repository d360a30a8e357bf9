/*
 * Each choose call sets one side and nulls the other, and dropping or clearing asks the look to
 * free its memory before forgetting it.
 */
#include "editor/tools/LookChoice.h"

#include "engine/CustomPreset.h"
#include "engine/PostProcess.h"

void LookChoice::choose(PostProcess* effect) {
    _effect = effect;
    _preset = nullptr;
}

void LookChoice::choose(std::shared_ptr<CustomPreset> preset) {
    _preset = std::move(preset);
    _effect = nullptr;
}

void LookChoice::dropEffect() {
    if (_effect) _effect->freeMemory();
    _effect = nullptr;
}

void LookChoice::clear() {
    _preset = nullptr;
    dropEffect();
}
