#pragma once
// What the rotate and crop panels ask of the editor window that holds them: the image view that
// turns and crops, where the panels lie, the current tool, and the working image that takes what
// the image view made. The editor implements it; `GeometryPanel` keeps a reference and never owns it.
#include "platform/graphics/Image.h"

#include <cstdint>

class KXImageView;
class QMainWindow;
class QWidget;

class GeometryPanelOwner {
  public:
    // The photo on screen: it does the turning, flipping and cropping.
    virtual KXImageView* imageView() const = 0;
    // The panels are pinned to its right edge; the proportions list opens in it.
    virtual QWidget* contentView() const = 0;
    // A crop error's alert hangs from it.
    virtual QMainWindow* window() const = 0;
    // Tool numbers as `ToolHost` has them: the rotate tool's turns are animated.
    virtual int32_t tool() const = 0;

    // ---- The working image
    // A picture becomes the working image as an ordinary undoable change (a turn's gesture).
    virtual void _setImage(graphics::ImagePtr image, bool animated) = 0;
    // The image view's baked picture (a crop, or the rotate tool's turns and flips) becomes the
    // working image as one undo step named `actionName`.
    virtual void takeTransformedImage(const char* actionName) = 0;

    // ---- The top bar follows
    // The zoom buttons after the picture's shown size changed.
    virtual void validateResizebleButtons() = 0;
    // Undo and Redo after pending steps were dropped.
    virtual void validateUndoRedoButtonsState() = 0;

  protected:
    ~GeometryPanelOwner() = default;
};
