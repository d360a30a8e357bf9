#pragma once
// What pressing Apply asks of the editor window besides the tools' services: the window its
// alerts sit on, the tools whose state an apply reads and resets, the picture change that makes
// the undo step, and the window's own steps around an apply. The editor implements it privately;
// the apply sees nothing else of it.
#include "platform/graphics/Image.h"

class AdjustTool;
class BrowserTool;
class LookTool;
class PainterSession;
class QMainWindow;

class ApplySessionHost {
  public:
    // The window the "no look chosen" alert sits on; while it is minimised, what follows an apply
    // waits for its return.
    virtual QMainWindow* window() const = 0;

    // ---- The tools an apply reads and resets
    // The look's tool, which owns the choice and the look's panel.
    virtual LookTool& lookTool() const = 0;
    // The adjustments tool: its effect, its panel and its defaults.
    virtual AdjustTool& adjustTool() const = 0;
    // Whether the browser's strip stays down after the apply.
    virtual BrowserTool& browserTool() const = 0;
    // The painter's session, waiting for the look at full size to paint in.
    virtual PainterSession& painterSession() const = 0;

    // ---- The window's own steps
    // The applied picture becomes the photo, as the undo step the apply groups.
    virtual void _setImage(graphics::ImagePtr image, bool animated) = 0;
    // The wait of a large open gives way to the progress panel.
    virtual void hideResizeWaitDialog() = 0;
    // The chosen look's preview again, after a cancelled apply.
    virtual void reloadPreview() = 0;
    // The busy indicator over the adjustments' preview while it renders again.
    virtual void showAdjustmentsSpinner() = 0;
    // A pending crop or turn on screen applied at once: whether the photo changed.
    virtual bool applyCropIfShown() = 0;
    // Whether a save or export must apply the chosen look (or the painted mask) first.
    virtual bool needApplyCurrentPostProcessOrPreset() const = 0;

  protected:
    ~ApplySessionHost() = default;
};
