// Painter mode: the editor's names for what `PainterSession` does, and the effect toolbars' Draw
// and hide-mask buttons, which lead into the painter or change what the previews show.
#include "editor/RivorezIduvivViewController.h"
#include "editor/tools/LookTool.h"

#include "editor/FilterToolbarViewController.h"
#include "editor/PainterSession.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "engine/CustomPresetsManager.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessesManager.h"
#include "imageview/KXImageView.h"

// ---- Entering and leaving

void RivorezIduvivViewController::_beginEnterPainter() {
    // Entering and leaving the painter are carried out by `painterSession`; `_beginEnterPainter`
    // is followed by `_finalizeEnterPainter`, in that order.
    painterSession().beginEnter();
}

void RivorezIduvivViewController::_finalizeEnterPainter() {
    painterSession().finalizeEnter();
}

void RivorezIduvivViewController::_beginLeavePainter() {
    painterSession().beginLeave();
}

// The painter's toolbar, canvas, scrollers and corner square all belong to the painter session;
// these only pass them on.
DrawingToolbarController* RivorezIduvivViewController::drawingToolbar() const {
    return painterSession().toolbar();
}

CIMicroPaintView* RivorezIduvivViewController::painterView() const {
    return painterSession().canvas();
}

KXScroller* RivorezIduvivViewController::hScroller() const {
    return painterSession().hScroller();
}

KXScroller* RivorezIduvivViewController::vScroller() const {
    return painterSession().vScroller();
}

QWidget* RivorezIduvivViewController::scrollerSquare() const {
    return painterSession().scrollerSquare();
}

bool RivorezIduvivViewController::enteringPainter() const {
    // True while the painter session reports that it is entering painter mode.
    return painterSession().isEntering();
}

// A reference into the session's own front image, valid only while the session keeps it.
const graphics::ImagePtr& RivorezIduvivViewController::painterFrontImageForCanvas() const {
    return painterSession().frontImage();
}

bool RivorezIduvivViewController::showingMask() const {
    return painterSession().showingMask();
}

// ---- Leaving, and the undo pairs

void RivorezIduvivViewController::applyButtonDidClick(DrawingToolbarController* toolbar) {
    // The brush toolbar's Apply and Cancel, and the entries into and out of the painter, are all
    // handled by the painter session.
    painterSession().applyButtonDidClick(toolbar);
}

void RivorezIduvivViewController::exitFromPainter() {
    painterSession().exitFromPainter();
}

// The effect passed here is the one the painter session opens the painter with.
void RivorezIduvivViewController::enterToPainterWithEffect(PostProcess* effect) {
    painterSession().enterToPainterWithEffect(effect);
}

void RivorezIduvivViewController::cancelButtonDidClick(DrawingToolbarController* toolbar) {
    painterSession().cancelButtonDidClick(toolbar);
}

void RivorezIduvivViewController::enterToPainterAfterCancelWithEffect(PostProcess* effect) {
    painterSession().enterToPainterAfterCancelWithEffect(effect);
}

void RivorezIduvivViewController::cancelFromPainter() {
    painterSession().cancelFromPainter();
}

// ---- The effect toolbars' buttons

void RivorezIduvivViewController::drawButtonDidClick() {
    // The Draw button opens the painter on the selected effect through the after-cancel entry, not
    // through `enterToPainterWithEffect`.
    enterToPainterAfterCancelWithEffect(selectedPostProcess());
}

void RivorezIduvivViewController::drawButtonDidClick(FilterToolbarViewController* toolbar) {
    // Only the look tool's toolbar leads into the painter; a click from any other toolbar is
    // ignored.
    if (toolbar == lookTool().toolbar()) drawButtonDidClick();
}

void RivorezIduvivViewController::hideMaskButtonDidClick() {
    // The mask setting is toggled in the session, then the effects table is reloaded so its
    // previews follow the new setting.
    painterSession().setShowingMask(!painterSession().showingMask());
    _selectPostProcessViewController->reloadEffectsTableView();
}

void RivorezIduvivViewController::hideMaskButtonDidClick(FilterToolbarViewController* toolbar) {
    // As with Draw, only the look tool's toolbar toggles the mask here.
    if (toolbar == lookTool().toolbar()) hideMaskButtonDidClick();
}

void RivorezIduvivViewController::hideMaskButtonStateWasChanged(
    const foundation::Notification& notification) {
    (void)notification;
    // The notification's contents are not used. The preview images of every custom preset and of
    // every effect are cleared, so that each is made again with the new mask setting.
    CustomPresetsManager::sharedCustomPresetsManager().resetAllPreviewImages();
    for (const auto& effect : PostProcessesManager::sharedPostProcessesManager().postProcesses())
        effect->setPreviewImage(nullptr);
    // The main preview is reloaded only when an effect is selected; the effects table is reloaded
    // in either case.
    if (selectedPostProcess()) reloadPreview();
    _selectPostProcessViewController->reloadEffectsTableView();
}

// ---- The brush toolbar's messages and the canvas's questions

void RivorezIduvivViewController::invertMaskForDrawingToolbarController(DrawingToolbarController* toolbar) {
    // From here down, the brush toolbar's messages and the canvas's questions are answered by the
    // painter session with the same arguments; the controller keeps no brush or mask state itself.
    painterSession().invertMaskForDrawingToolbarController(toolbar);
}

void RivorezIduvivViewController::showMask(DrawingToolbarController* toolbar, bool show) {
    painterSession().showMask(toolbar, show);
}

void RivorezIduvivViewController::eraseMask(DrawingToolbarController* toolbar, bool erase) {
    painterSession().eraseMask(toolbar, erase);
}

void RivorezIduvivViewController::moveImage(DrawingToolbarController* toolbar, bool move) {
    painterSession().moveImage(toolbar, move);
}

void RivorezIduvivViewController::clearMaskForDrawingToolbarController(DrawingToolbarController* toolbar) {
    painterSession().clearMaskForDrawingToolbarController(toolbar);
}

void RivorezIduvivViewController::brushSizeDidChange(DrawingToolbarController* toolbar, double size) {
    painterSession().brushSizeDidChange(toolbar, size);
}

void RivorezIduvivViewController::softnessDidChange(DrawingToolbarController* toolbar, double softness) {
    painterSession().softnessDidChange(toolbar, softness);
}

void RivorezIduvivViewController::opacityDidChange(DrawingToolbarController* toolbar, double opacity) {
    painterSession().opacityDidChange(toolbar, opacity);
}

graphics::ImagePtr RivorezIduvivViewController::previewImageForDrawingToolbarController(
    DrawingToolbarController* toolbar, QSize size, double brushSize, double brushSoftness,
    double brushOpacity) {
    // The toolbar's brush preview is drawn by the session at the given size, using the brush's
    // size, softness and opacity.
    return painterSession().previewImageForDrawingToolbarController(toolbar, size, brushSize, brushSoftness,
                                                                    brushOpacity);
}

void RivorezIduvivViewController::applyMask(DrawingToolbarController* toolbar, coreimage::ImagePtr mask) {
    // The mask is moved into the session, so the caller's pointer is left empty after this call.
    painterSession().applyMask(toolbar, std::move(mask));
}

void RivorezIduvivViewController::applyMask(coreimage::ImagePtr mask) {
    painterSession().applyMask(std::move(mask));
}

// The mask that is waiting to be applied later is held by the painter session, and both its getter
// and setter pass through to it.
coreimage::ImagePtr RivorezIduvivViewController::laterMaskApplying() const {
    return painterSession().laterMaskApplying();
}

void RivorezIduvivViewController::setLaterMaskApplying(coreimage::ImagePtr mask) {
    painterSession().setLaterMaskApplying(std::move(mask));
}

void RivorezIduvivViewController::setToolbarBrushSize(double size) {
    painterSession().setToolbarBrushSize(size);
}
