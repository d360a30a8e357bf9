#pragma once
// The slider values an effect was applied with. Undoing the apply gives the picture before it back,
// and every look's sliders and the adjustments go back to their defaults with it; the user expects
// the values they had chosen instead, so the apply's undo step puts them back.
#include <optional>
#include <vector>

class PostProcess;
namespace foundation {
class UndoManager;
}

class AppliedSliders {
  public:
    // Registers on `undo`, for `target`, the return of `effect`'s two slider values as they are
    // now. Register it just before the picture change, so that its undo runs right after the
    // picture's (which resets the sliders) and before the look is selected again.
    static void registerUndo(foundation::UndoManager& undo, const void* target, PostProcess* effect);

    // Every value of `effect` (the adjustments) as it is now: taken before the apply resets them.
    static std::vector<double> values(PostProcess& effect);
    // Registers on `undo`, for `target`, the return of `applied` into `effect`: the adjustments tool
    // shows them, as a change still to apply, when it opens next. Register it first in the apply's
    // group, so that its undo runs after the picture's; its redo puts back the values it replaced.
    static void registerUndo(foundation::UndoManager& undo, const void* target, PostProcess* effect,
                             std::vector<double> applied);

  private:
    std::optional<double> _first, _second;
};
