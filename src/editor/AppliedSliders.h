#pragma once
// The slider values a look was applied with. Undoing the apply gives the picture before it back,
// and every look's sliders go back to their defaults with it; the user expects the values they
// had chosen instead, so the apply's undo step puts them back.
#include <optional>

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

  private:
    std::optional<double> _first, _second;
};
