#pragma once
// What the window offers its tools: placing a panel along the content view's right edge, the
// image view, the top bar's tool buttons, the browser's strip and the switch to another tool. The
// editor's controller answers it; tools see nothing else of it.
#include <cstdint>

class KXImageView;
class QWidget;
class SelectPostProcessViewController;

class ToolServices {
  public:
    enum class ToolButton { Effects, Rotate, Crop, Adjust };

    virtual KXImageView& photoView() = 0;
    // Where the panels are placed: the window's content view.
    virtual QWidget& panelArea() = 0;

    // ---- Panels
    // Slides `panel` in from the right edge, hung `top` points below the content view's top; it
    // is redrawn under the deferred call named `redraw` once there.
    virtual void slideInPanel(QWidget* panel, int top, const char* redraw) = 0;
    // Slides `panel` out to the right edge; the deferred call named `removal` then hides it, or
    // deletes it when `release`.
    virtual void slideOutPanel(QWidget* panel, const char* removal, bool release) = 0;
    // A panel that comes back before its removal stays.
    virtual void cancelPanelRemoval(const char* removal) = 0;
    // The panel is in the content view and not hidden.
    virtual bool panelShown(const QWidget* panel) const = 0;
    // Hides `panel` and deletes it once the events in flight are done.
    virtual void releasePanel(QWidget* panel) = 0;

    // ---- The top bar
    // A current tool's button is pushed and takes no clicks; the others are plain and clickable.
    virtual void setToolButton(ToolButton button, bool current) = 0;
    // Only the button's state and picture, which stays clickable.
    virtual void showToolButtonPushed(ToolButton button, bool pushed) = 0;

    // The zoom buttons follow the tool and the image view.
    virtual void validateZoomButtons() = 0;
    // The tool buttons take clicks only with a photo to use them on, and never in the painter.
    virtual void validateToolButtons() = 0;
    // The top bar stays above a panel that slides in under its edge.
    virtual void raiseTopBar() = 0;
    // Compare and quick compare are offered while a tool shows a preview; taken away, a compare
    // under way ends.
    virtual void setCompareAllowed(bool allowed) = 0;
    // The busy indicator over the preview stops.
    virtual void stopBusyIndicator() = 0;

    // ---- The browser and the other tools
    // The looks' browser along the bottom: its choice, its strip and its buttons.
    virtual SelectPostProcessViewController& browser() = 0;
    // The browser's bottom strip, hidden while a tool with a tall panel is current.
    virtual void setBrowserStripHidden(bool hidden) = 0;
    // The looks' previews in that strip, slid up or down.
    virtual void setBrowserPreviewsShown(bool shown) = 0;
    // As the tool buttons do, with the editor's checks (a crop with changes asks first).
    virtual void switchTool(int32_t tool) = 0;
    // Before a tool lets the look's choice go: its undo chooses that look or preset again, with
    // the slider values it has now.
    virtual void recordChoiceReturn() = 0;

  protected:
    ~ToolServices() = default;
};
