#pragma once
// The painter tool's side of the editor: the brush toolbar, the mask canvas over the photo with
// its scrollers, the two pictures the canvas is built from, an entry still waiting for its render,
// a mask chosen while no canvas exists and whether previews show the painted mask. It passes the
// brush toolbar's messages to the canvas, and makes leaving by Apply or Cancel and entering again
// undo pairs. Which tool is current stays with the tool host; this object asks the window's
// services to switch.
#include "imageview/CIMicroPaintViewOwner.h"
#include "imageview/DrawingToolbarControllerDelegate.h"
#include "platform/coreimage/Image.h"
#include "platform/graphics/Image.h"

class ApplySession;
class CIMicroPaintView;
class DrawingToolbarController;
class EditorDocument;
class KXScroller;
class LookChoice;
class PainterSessionHost;
class PostProcess;
class QWidget;
class ToolHost;
class ToolServices;
namespace foundation {
class UndoManager;
} // namespace foundation

class PainterSession : public DrawingToolbarControllerDelegate, public CIMicroPaintViewOwner {
  public:
    // Paints the look of `choice` over the document's picture, rendered through `apply`; its undo
    // steps go to the document's undo manager. None of them is owned.
    PainterSession(const EditorDocument& document, ToolServices& services, const ToolHost& tools,
                   LookChoice& choice, ApplySession& apply, PainterSessionHost& host);
    ~PainterSession() override;

    DrawingToolbarController* toolbar() const { return _toolbar; }
    CIMicroPaintView* canvas() const { return _canvas; }
    KXScroller* hScroller() const { return _hScroller; }
    KXScroller* vScroller() const { return _vScroller; }
    QWidget* scrollerSquare() const { return _scrollerSquare; }
    const graphics::ImagePtr& frontImage() const { return _frontImage; }
    bool showingMask() const { return _showingMask; }
    void setShowingMask(bool showing) { _showingMask = showing; }

    // ---- Entering and leaving the tool (the editor's tool switch calls these)
    // A new brush toolbar beyond the right edge of the content view, in place of any old one.
    DrawingToolbarController* makeToolbar();
    // Hands the toolbar over for its slide out; the painter has none from here on.
    DrawingToolbarController* releaseToolbar();
    // Starts the full-size render of the chosen look without the mask; false when nothing is chosen.
    void beginEnter();
    // An entry's render arrived: the look without the mask, which the canvas paints over the photo.
    void takeRenderedLook(graphics::ImagePtr image);
    bool isEntering() const { return _entering; }
    // The entry's render is not coming any more (left, or cancelled), nor the photo's fade-out.
    void dropEntering();
    void finalizeEnter();
    void beginLeave();
    // Keeps the toolbar, the canvas and its scrollers along the content view's edges.
    void layout();

    // ---- Leaving by Apply or Cancel, and their undo pairs
    void exitFromPainter();
    void cancelFromPainter();
    void enterToPainterWithEffect(PostProcess* effect);
    void enterToPainterAfterCancelWithEffect(PostProcess* effect);

    // ---- The brush toolbar's messages: only this painter's own toolbar reaches the canvas
    void applyButtonDidClick(DrawingToolbarController* toolbar) override;
    void cancelButtonDidClick(DrawingToolbarController* toolbar) override;
    void invertMaskForDrawingToolbarController(DrawingToolbarController* toolbar) override;
    void showMask(DrawingToolbarController* toolbar, bool show) override;
    void eraseMask(DrawingToolbarController* toolbar, bool erase) override;
    void moveImage(DrawingToolbarController* toolbar, bool move) override;
    void clearMaskForDrawingToolbarController(DrawingToolbarController* toolbar) override;
    void brushSizeDidChange(DrawingToolbarController* toolbar, double size) override;
    void softnessDidChange(DrawingToolbarController* toolbar, double softness) override;
    void opacityDidChange(DrawingToolbarController* toolbar, double opacity) override;
    graphics::ImagePtr previewImageForDrawingToolbarController(DrawingToolbarController* toolbar, QSize size,
                                                               double brushSize, double brushSoftness,
                                                               double brushOpacity) override;
    void applyMask(DrawingToolbarController* toolbar, coreimage::ImagePtr mask) override;

    // ---- The canvas's questions
    coreimage::ImagePtr laterMaskApplying() const override { return _laterMaskApplying; }
    void setLaterMaskApplying(coreimage::ImagePtr mask) override { _laterMaskApplying = std::move(mask); }
    void applyMask(coreimage::ImagePtr mask) override;
    void setToolbarBrushSize(double size) override;

  private:
    bool isOwnToolbar(const DrawingToolbarController* toolbar) const;
    void placeControls();
    void syncScrollers();
    // After Apply or Cancel: back to the look's own tool.
    void returnToLookTool();

    const EditorDocument& _document;
    ToolServices& _services;
    const ToolHost& _tools;
    LookChoice& _choice;
    ApplySession& _apply;
    PainterSessionHost& _host;
    foundation::UndoManager* _undo;
    DrawingToolbarController* _toolbar = nullptr;
    CIMicroPaintView* _canvas = nullptr;
    KXScroller* _hScroller = nullptr;
    KXScroller* _vScroller = nullptr;
    QWidget* _scrollerSquare = nullptr;
    // The photo as it is and the look rendered over it without the mask.
    graphics::ImagePtr _backImage;
    graphics::ImagePtr _frontImage;
    bool _entering = false;
    bool _showingMask = true;
    coreimage::ImagePtr _laterMaskApplying;
};
