#pragma once
// What the painter's session asks of the editor window besides the tools' services: the
// adjustments' own effect, which decides the tool the painter returns to, and the window's
// answers to a step it made. The editor implements it privately; the session sees nothing else.
class PostProcess;

class PainterSessionHost {
  public:
    // The adjustments tool's effect (null before its first entry): leaving the painter with it
    // returns to the adjustments, with any other look to the look's tool.
    virtual PostProcess* superFilterEffect() const = 0;
    // The undo and redo buttons follow a step the painter registered or took back.
    virtual void validateUndoRedoButtonsState() = 0;
    // The chosen look's preview again, now through the painted mask.
    virtual void reloadPreview() = 0;

  protected:
    ~PainterSessionHost() = default;
};
