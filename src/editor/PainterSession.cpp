/*
 * Runs the painter tool over the photo. Entering asks for a render of the chosen look; when it
 * arrives, a paint canvas is built with that render in front and the saved photo behind, along
 * with scrollers and a brush toolbar that slides in from the right edge. While the painter is
 * shown, the toolbar's messages are forwarded to the canvas. Apply and Cancel hand the canvas's
 * mask to the shared post-process manager, switch back to the look's tool and register an undo
 * that re-enters the painter, and each re-entry registers the opposite step again. Every member
 * that uses the canvas, scrollers or toolbar checks them for null, because they exist only between
 * finalizeEnter and beginLeave.
 */
#include "editor/PainterSession.h"

#include "controls/KXScroller.h"
#include "controls/SharedBundle.h"
#include "controls/ViewAlpha.h"
#include "editor/ApplySession.h"
#include "editor/EditorDeferredCalls.h"
#include "editor/PainterSessionHost.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "editor/document/EditorDocument.h"
#include "editor/tools/LookChoice.h"
#include "editor/tools/ToolHost.h"
#include "editor/tools/ToolServices.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessesManager.h"
#include "imageview/CIMicroPaintView.h"
#include "imageview/DrawingToolbarController.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/DeferredCall.h"
#include "platform/foundation/UndoManager.h"

#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>

namespace {

// The toolbar starts this far down, below the top bar, and takes the rest of the panel's height,
// never less than zero.
constexpr int kTopBarHeight = 42;
// Both scrollers and the corner square share this thickness.
constexpr int kScrollerThickness = 18;
// The canvas's clipping area ends this far from the right edge and this far above the bottom
// (its own layout); the scrollers sit along those edges.
constexpr int kCanvasRightInset = 309, kCanvasBottomInset = 49;

// Tolerates null; the widget is hidden at once and deleted only when control returns to the event
// loop, so events already queued for it do not reach a freed object.
void removeWidget(QWidget* widget) {
    if (!widget) return;
    widget->hide();
    widget->deleteLater();
}

} // namespace

// Only references are held; the undo manager is read from the document once, and the destructor
// uses it.
PainterSession::PainterSession(const EditorDocument& document, ToolServices& services, const ToolHost& tools,
                               LookChoice& choice, ApplySession& apply, PainterSessionHost& host)
    : _document(document), _services(services), _tools(tools), _choice(choice), _apply(apply), _host(host),
      _undo(document.undoManager()) {}

PainterSession::~PainterSession() {
    // Drops every deferred call keyed on this object, including the pending fade-out of the photo.
    appkit::DeferredCall::cancelPreviousPerformRequests(static_cast<const void*>(this));
    // The canvas's undo steps name its owner; the tool's own steps name this object.
    if (_undo) {
        _undo->removeAllActionsWithTarget(this);
        // With several bases, the base pointer can differ from this, so steps registered under
        // either address are removed.
        _undo->removeAllActionsWithTarget(static_cast<CIMicroPaintViewOwner*>(this));
    }
    // The window, which owns the toolbar and the canvas, outlives this object by a little.
    if (_toolbar) _toolbar->setDelegate(nullptr);
    // Clearing the owner stops the canvas from calling back into this object once it is gone.
    if (_canvas) _canvas->setOwner(nullptr);
}

// Guards every toolbar message: null never matches, even while _toolbar is null, and a released or
// replaced toolbar's messages are ignored.
bool PainterSession::isOwnToolbar(const DrawingToolbarController* toolbar) const {
    return toolbar && toolbar == _toolbar;
}

// ---- Entering

DrawingToolbarController* PainterSession::makeToolbar() {
    // An existing toolbar is given back to the services before a new one replaces it, so only one
    // toolbar is kept.
    QWidget* content = &_services.panelArea();
    if (_toolbar) _services.releasePanel(_toolbar);
    _toolbar = new DrawingToolbarController(content);
    _toolbar->setObjectName("drawingToolbar");
    _toolbar->setDelegate(this);
    // Beyond the right edge until the canvas is ready; then it moves in.
    _toolbar->setGeometry(content->width(), kTopBarHeight, DrawingToolbarController::kWidth,
                          std::max(0, content->height() - kTopBarHeight));
    _toolbar->show();
    _toolbar->raise();
    _services.raiseTopBar();
    // Raised again after the top bar so the toolbar ends above it.
    _toolbar->raise();
    return _toolbar;
}

// Forgets the toolbar without touching it: its later messages fail isOwnToolbar, and the
// destructor no longer clears its delegate.
DrawingToolbarController* PainterSession::releaseToolbar() {
    DrawingToolbarController* toolbar = _toolbar;
    _toolbar = nullptr;
    return toolbar;
}

void PainterSession::beginEnter() {
    // Taken before the early return, so the back image always reflects the latest saved photo
    // without its frame.
    _backImage = _document.savedImageWithoutFrame();
    // Nothing chosen means nothing to paint: no render is started that nothing would finish.
    if (_choice.empty()) {
        _entering = false;
        return;
    }
    _entering = true;
    // The flag is set before the render is requested, so it affects this render; takeRenderedLook
    // is expected to receive the result.
    PostProcessesManager::sharedPostProcessesManager().setGenerateWithoutMask(true);
    _apply.generateImageForSelectedPostProcessOrPreset();
}

// finalizeEnter clears _entering even when its guard lets it build nothing.
void PainterSession::takeRenderedLook(graphics::ImagePtr image) {
    _frontImage = std::move(image);
    finalizeEnter();
}

void PainterSession::finalizeEnter() {
    _entering = false;
    // The user may have switched tools while the render ran, or either image may be missing; then
    // no canvas is built.
    if (_tools.current() != ToolHost::kPainter || !_frontImage || !_backImage) return;
    QWidget* content = &_services.panelArea();
    KXImageView* imageView = &_services.photoView();
    // Any earlier canvas goes first, so only one canvas lies over the photo.
    removeWidget(_canvas);
    const QSize size = imageView->size();
    // The canvas matches the photo view's size from the content's origin; a 1200×800 view gives
    // the rect 0,0,1200,800.
    _canvas = new CIMicroPaintView(graphics::Rect(0, 0, size.width(), size.height()), _frontImage, _backImage,
                                   content);
    _canvas->setObjectName("painterView");
    _canvas->setUndoManager(_undo);
    _canvas->setOwner(this);
    _canvas->show();

    // Built once per entry; beginLeave nulls these pointers, so the next entry builds new ones.
    // Their halfway values last only until syncScrollers.
    if (!_hScroller) {
        _hScroller = new KXScroller(content);
        _hScroller->setObjectName("hScroller");
        _vScroller = new KXScroller(content);
        _vScroller->setObjectName("vScroller");
        for (KXScroller* scroller : {_hScroller, _vScroller}) {
            scroller->setKnobProportion(0.5);
            scroller->setDoubleValue(0.5);
            scroller->setEnabled(true);
        }
        auto* square = new QLabel(content);
        square->setObjectName("scrollerSquare");
        const QImage corner = imageNamedAdditional("jrv_slider_square");
        // Without the picture, a flat dark fill stands in for the corner.
        if (!corner.isNull())
            square->setPixmap(QPixmap::fromImage(corner));
        else
            square->setStyleSheet("background: rgb(24, 27, 32);");
        square->setScaledContents(true);
        _scrollerSquare = square;
    }
    // The canvas keeps the scrollers in step with its visible area and pans on their presses.
    _canvas->setControlVerticalScroller(_vScroller, _hScroller, _scrollerSquare);
    placeControls();

    if (_toolbar) {
        const QRect target(content->width() - DrawingToolbarController::kWidth, kTopBarHeight,
                           DrawingToolbarController::kWidth, std::max(0, content->height() - kTopBarHeight));
        // A visible toolbar slides in over 250 ms; the animation is a child of the toolbar and
        // deletes itself when it stops. A hidden toolbar is placed directly.
        if (_toolbar->isVisible()) {
            auto* slide = new QPropertyAnimation(_toolbar, "geometry", _toolbar);
            slide->setDuration(250);
            slide->setEndValue(target);
            slide->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            _toolbar->setGeometry(target);
        }
        _toolbar->validateAllBrushes();
    }
    _canvas->zoomToFitRect(graphics::Rect(0, 0, 0, 0));
    // Called after the zoom so the scrollers show the layout the canvas has just computed.
    syncScrollers();
    // Disabled so the photo under the canvas takes no input.
    imageView->setDisabled(true);
    // The photo fades out behind the canvas; this object's teardown drops the pending call.
    appkit::DeferredCall::perform(static_cast<const void*>(this), EditorDeferredCalls::kHideImageView, 0.3,
                                  [view = QPointer<KXImageView>(imageView)] {
                                      // The QPointer turns the call into a no-op if the view was
                                      // destroyed; dropEntering cancels it by the same key.
                                      if (view) ViewAlpha::setAlpha(view, 0, true);
                                  });
    _services.validateZoomButtons();
}

void PainterSession::layout() {
    QWidget* content = &_services.panelArea();
    // Before the canvas exists, the toolbar waits beyond the right edge; moving it only once there
    // is a canvas keeps a relayout from pulling it in early.
    if (_toolbar && _canvas)
        _toolbar->setGeometry(content->width() - DrawingToolbarController::kWidth, kTopBarHeight,
                              DrawingToolbarController::kWidth,
                              std::max(0, content->height() - kTopBarHeight));
    placeControls();
}

// The scrollers along the canvas's bottom and right edges, left of the brush toolbar, above the
// background; the canvas lays itself out against their sizes.
void PainterSession::placeControls() {
    if (!_canvas || !_hScroller) return;
    QWidget* content = &_services.panelArea();
    const int width = content->width(), height = content->height();
    // With a 1600×900 area: clipWidth 1291 and vx 1273, so the horizontal scroller is 1273×18 at
    // (0,882), the vertical one is 18×833 at (1273,49), and the square is at (1273,882).
    const int clipWidth = std::max(0, width - kCanvasRightInset);
    const int vx = clipWidth - kScrollerThickness;
    _hScroller->setGeometry(0, height - kScrollerThickness, std::max(0, vx), kScrollerThickness);
    _vScroller->setGeometry(vx, kCanvasBottomInset, kScrollerThickness,
                            std::max(0, height - kCanvasBottomInset - kScrollerThickness));
    _scrollerSquare->setGeometry(vx, height - kScrollerThickness, kScrollerThickness, kScrollerThickness);
    // The canvas lays itself out against these sizes, so they must follow the scrollers' new
    // geometry.
    CanvasGeometry& geometry = _canvas->canvasGeometry();
    geometry.horizontalScroller = graphics::Size{double(_hScroller->width()), double(kScrollerThickness)};
    geometry.verticalScroller = graphics::Size{double(kScrollerThickness), double(_vScroller->height())};
    // Stacking from the bottom up: canvas, scrollers and square, top bar, then the toolbar on top.
    _canvas->raise();
    for (QWidget* control :
         {static_cast<QWidget*>(_hScroller), static_cast<QWidget*>(_vScroller), _scrollerSquare})
        control->raise();
    _services.raiseTopBar();
    if (_toolbar) _toolbar->raise();
}

// The scrollers show what the canvas's last layout decided.
void PainterSession::syncScrollers() {
    if (!_canvas || !_hScroller) return;
    // Each scroller's visibility, knob and value come from the canvas's last validated layout, so
    // nothing is computed here.
    const CanvasGeometry::Validated& state = _canvas->frameState();
    const std::pair<KXScroller*, const ScrollerState*> scrollers[] = {{_hScroller, &state.horizontal},
                                                                      {_vScroller, &state.vertical}};
    for (const auto& [scroller, scrollerState] : scrollers) {
        scroller->setVisible(scrollerState->shown);
        scroller->setKnobProportion(scrollerState->knobProportion);
        scroller->setDoubleValue(scrollerState->value);
    }
    _scrollerSquare->setVisible(state.squareShown);
}

void PainterSession::dropEntering() {
    _entering = false;
    // Left before the photo faded out behind the canvas: it stays shown.
    appkit::DeferredCall::cancelPreviousPerformRequests(static_cast<const void*>(this),
                                                        EditorDeferredCalls::kHideImageView);
}

// Nulling every pointer makes placeControls, syncScrollers and the toolbar handlers return early
// until the next entry builds a canvas.
void PainterSession::beginLeave() {
    for (QWidget* control :
         {static_cast<QWidget*>(_hScroller), static_cast<QWidget*>(_vScroller), _scrollerSquare})
        removeWidget(control);
    _hScroller = nullptr;
    _vScroller = nullptr;
    _scrollerSquare = nullptr;
    _frontImage = nullptr;
    _backImage = nullptr;
    removeWidget(_canvas);
    _canvas = nullptr;
    KXImageView& imageView = _services.photoView();
    imageView.setPreviewImage(imageView.image(), false);
}

// ---- Leaving, and the undo pairs

void PainterSession::returnToLookTool() {
    // The host's super filter effect goes back to the adjustments tool; every other effect, or
    // none, goes to the parameters tool.
    PostProcess* effect = _choice.effect();
    _services.switchTool(effect && effect == _host.superFilterEffect() ? ToolHost::kAdjust
                                                                       : ToolHost::kParameters);
}

void PainterSession::applyButtonDidClick(DrawingToolbarController* toolbar) {
    if (!isOwnToolbar(toolbar)) return;
    // The manager's working image is cleaned before the grouped exit, so the exit and its undo
    // form a single undo step.
    PostProcessesManager::sharedPostProcessesManager().cleanWorkingImage();
    if (_undo) _undo->beginUndoGrouping();
    exitFromPainter();
    if (_undo) _undo->endUndoGrouping();
    _host.reloadPreview();
}

void PainterSession::exitFromPainter() {
    auto& manager = PostProcessesManager::sharedPostProcessesManager();
    // As a redo the mask's own redo has put the painted mask back already, and the canvas, if any,
    // may still hold the older one. Without a canvas the engine's mask is kept as it is.
    const bool redoing = _undo && _undo->isRedoing();
    if (!redoing && _canvas) manager.setMask(_canvas->originalSizeMask());
    // Set when the engine holds a mask after the exit, whether or not this exit has just given it
    // one.
    if (manager.mask()) _showingMask = true;
    // Read before switching tools, since the tool switched to may change the choice; the undo
    // re-enters the painter with this effect.
    PostProcess* effect = _choice.effect();
    returnToLookTool();
    _services.browser().reloadEffectsTableView();
    if (_undo) _undo->registerUndo(this, [this, effect] { enterToPainterWithEffect(effect); });
    _host.validateUndoRedoButtonsState();
}

// Runs as the undo of exitFromPainter. Switching to the painter starts a new entry, and
// exitFromPainter is registered again, so undo and redo alternate between the two.
void PainterSession::enterToPainterWithEffect(PostProcess* effect) {
    _host.validateUndoRedoButtonsState();
    if (effect && effect != _choice.effect()) _choice.setEffect(effect);
    _services.switchTool(ToolHost::kPainter);
    if (_undo) _undo->registerUndo(this, [this] { exitFromPainter(); });
}

void PainterSession::cancelButtonDidClick(DrawingToolbarController* toolbar) {
    if (!isOwnToolbar(toolbar)) return;
    auto& manager = PostProcessesManager::sharedPostProcessesManager();
    if (_undo) _undo->beginUndoGrouping();
    // While undoing, the start mask is not restored; the mask the canvas holds then goes to the
    // engine.
    if (_canvas && !(_undo && _undo->isUndoing())) _canvas->restoreStartMask();
    manager.cleanWorkingImage();
    // Without a canvas (its render still running) the engine's mask is kept as it is.
    if (_canvas) manager.setMask(_canvas->originalSizeMask());
    _services.browser().reloadEffectsTableView();
    PostProcess* effect = _choice.effect();
    returnToLookTool();
    // Registered inside the group, so undoing a cancel is one step that re-enters the painter.
    if (_undo) _undo->registerUndo(this, [this, effect] { enterToPainterAfterCancelWithEffect(effect); });
    _host.validateUndoRedoButtonsState();
    if (_undo) _undo->endUndoGrouping();
}

// Runs as the undo of a cancel and registers cancelFromPainter, so the cancel can be redone.
void PainterSession::enterToPainterAfterCancelWithEffect(PostProcess* effect) {
    _host.validateUndoRedoButtonsState();
    // The adjustments tool drops its selection on entry: the painter needs the effect back.
    if (effect && effect != _choice.effect()) _choice.setEffect(effect);
    _services.switchTool(ToolHost::kPainter);
    if (_undo) _undo->registerUndo(this, [this] { cancelFromPainter(); });
}

void PainterSession::cancelFromPainter() {
    // Goes through the toolbar path; with no toolbar, isOwnToolbar fails and nothing happens, not
    // even an undo registration.
    cancelButtonDidClick(_toolbar);
}

// ---- The brush toolbar's messages

void PainterSession::invertMaskForDrawingToolbarController(DrawingToolbarController* toolbar) {
    // These handlers ignore messages while no canvas exists, for example while the render is still
    // running, and messages from any other toolbar.
    if (isOwnToolbar(toolbar) && _canvas) _canvas->invertMask();
}

void PainterSession::showMask(DrawingToolbarController* toolbar, bool show) {
    if (isOwnToolbar(toolbar) && _canvas) _canvas->setShowMask(show);
}

void PainterSession::eraseMask(DrawingToolbarController* toolbar, bool erase) {
    if (isOwnToolbar(toolbar) && _canvas) _canvas->setEraseMask(erase);
}

void PainterSession::moveImage(DrawingToolbarController* toolbar, bool move) {
    if (isOwnToolbar(toolbar) && _canvas) _canvas->setMoveImage(move);
}

void PainterSession::clearMaskForDrawingToolbarController(DrawingToolbarController* toolbar) {
    if (isOwnToolbar(toolbar) && _canvas) _canvas->clearMask();
}

void PainterSession::brushSizeDidChange(DrawingToolbarController* toolbar, double size) {
    if (isOwnToolbar(toolbar) && _canvas) _canvas->setBrushSize(size);
}

void PainterSession::softnessDidChange(DrawingToolbarController* toolbar, double softness) {
    if (isOwnToolbar(toolbar) && _canvas) _canvas->setBrushSoftness(softness);
}

void PainterSession::opacityDidChange(DrawingToolbarController* toolbar, double opacity) {
    if (isOwnToolbar(toolbar) && _canvas) _canvas->setBrushOpacity(opacity);
}

graphics::ImagePtr PainterSession::previewImageForDrawingToolbarController(DrawingToolbarController* toolbar,
                                                                           QSize size, double brushSize,
                                                                           double brushSoftness,
                                                                           double brushOpacity) {
    // Null on the same conditions under which the other handlers do nothing.
    if (!isOwnToolbar(toolbar) || !_canvas) return nullptr;
    return _canvas->previewImageWithSize(size, brushSize, brushSoftness, brushOpacity);
}

void PainterSession::applyMask(DrawingToolbarController* toolbar, coreimage::ImagePtr mask) {
    if (isOwnToolbar(toolbar) && _canvas) _canvas->applyMask(std::move(mask));
}

// For callers without a toolbar. Without a canvas, the mask is kept in _laterMaskApplying,
// replacing any mask stored earlier.
void PainterSession::applyMask(coreimage::ImagePtr mask) {
    if (_canvas)
        _canvas->applyMask(std::move(mask));
    else
        _laterMaskApplying = std::move(mask);
}

// Does nothing while no toolbar is held.
void PainterSession::setToolbarBrushSize(double size) {
    if (_toolbar) _toolbar->setBrushSize(size);
}
