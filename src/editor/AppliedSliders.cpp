/*
 * Puts an effect's slider values back when an apply is undone. One overload saves the first two
 * sliders now and restores whichever were present; the other restores a full list of values by
 * index, and first saves the current ones so redo can return them.
 */
#include "editor/AppliedSliders.h"

#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "platform/foundation/UndoManager.h"

void AppliedSliders::registerUndo(foundation::UndoManager& undo, const void* target, PostProcess* effect) {
    if (!effect) return;
    AppliedSliders values;
    if (PostProcessParameter* p = effect->param_1()) values._first = p->value();
    if (PostProcessParameter* p = effect->param_2()) values._second = p->value();
    undo.registerUndo(target, [effect, values] {
        if (PostProcessParameter* p = effect->param_1(); p && values._first) p->setValue(*values._first);
        if (PostProcessParameter* p = effect->param_2(); p && values._second) p->setValue(*values._second);
    });
}

// A missing parameter gives 0, so each value keeps the index of its slot in params().
std::vector<double> AppliedSliders::values(PostProcess& effect) {
    std::vector<double> out;
    for (const auto& p : effect.params())
        out.push_back(p ? p->value() : 0);
    return out;
}

void AppliedSliders::registerUndo(foundation::UndoManager& undo, const void* target, PostProcess* effect,
                                  std::vector<double> applied) {
    if (!effect) return;
    // The manager owns its actions: it outlives every one of them.
    undo.registerUndo(target, [&undo, target, effect, applied = std::move(applied)] {
        // Registers the values it is about to replace before writing, which makes redo of this
        // undo put them back.
        registerUndo(undo, target, effect, values(*effect));
        const auto& params = effect->params();
        // Stops at the shorter list: with 5 params and 3 saved values, only the first 3 are set.
        for (size_t i = 0; i < params.size() && i < applied.size(); ++i)
            if (params[i]) params[i]->setValue(applied[i]);
    });
}
