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
