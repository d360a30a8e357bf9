// Painter mode: the editor's names for what `PainterSession` does, and the effect toolbars' Draw
// and hide-mask buttons, which lead into the painter or change what the previews show.
#include "editor/RivorezIduvivViewController.h"

#include "controls/ViewAlpha.h"
#include "editor/FilterToolbarViewController.h"
#include "editor/PainterSession.h"
#include "editor/SelectPostProcessViewController.h"
#include "engine/CustomPresetsManager.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessesManager.h"
#include "imageview/KXImageView.h"

// ---- Entering and leaving

void RivorezIduvivViewController::_beginEnterPainter() {
    _painter->beginEnter();
}

void RivorezIduvivViewController::_finalizeEnterPainter() {
    _painter->finalizeEnter();
}

void RivorezIduvivViewController::_beginLeavePainter() {
    _painter->beginLeave();
}

void RivorezIduvivViewController::hideImageView() {
    ViewAlpha::setAlpha(_imageView, 0, true);
}

DrawingToolbarController* RivorezIduvivViewController::drawingToolbar() const {
    return _painter->toolbar();
}

CIMicroPaintView* RivorezIduvivViewController::painterView() const {
    return _painter->canvas();
}

KXScroller* RivorezIduvivViewController::hScroller() const {
    return _painter->hScroller();
}

KXScroller* RivorezIduvivViewController::vScroller() const {
    return _painter->vScroller();
}

QWidget* RivorezIduvivViewController::scrollerSquare() const {
    return _painter->scrollerSquare();
}

bool RivorezIduvivViewController::enteringPainter() const {
    return _painter->isEntering();
}

const graphics::ImagePtr& RivorezIduvivViewController::painterFrontImageForCanvas() const {
    return _painter->frontImage();
}

bool RivorezIduvivViewController::showingMask() const {
    return _painter->showingMask();
}

// ---- Leaving, and the undo pairs

void RivorezIduvivViewController::applyButtonDidClick(DrawingToolbarController* toolbar) {
    _painter->applyButtonDidClick(toolbar);
}

void RivorezIduvivViewController::exitFromPainter() {
    _painter->exitFromPainter();
}

void RivorezIduvivViewController::enterToPainterWithEffect(PostProcess* effect) {
    _painter->enterToPainterWithEffect(effect);
}

void RivorezIduvivViewController::cancelButtonDidClick(DrawingToolbarController* toolbar) {
    _painter->cancelButtonDidClick(toolbar);
}

void RivorezIduvivViewController::enterToPainterAfterCancelWithEffect(PostProcess* effect) {
    _painter->enterToPainterAfterCancelWithEffect(effect);
}

void RivorezIduvivViewController::cancelFromPainter() {
    _painter->cancelFromPainter();
}

// ---- The effect toolbars' buttons

void RivorezIduvivViewController::drawButtonDidClick() {
    enterToPainterAfterCancelWithEffect(_selectedPostProcess);
}

void RivorezIduvivViewController::drawButtonDidClick(FilterToolbarViewController* toolbar) {
    if (toolbar == _filterToolbarController) drawButtonDidClick();
}

void RivorezIduvivViewController::hideMaskButtonDidClick() {
    _painter->setShowingMask(!_painter->showingMask());
    _selectPostProcessViewController->reloadEffectsTableView();
}

void RivorezIduvivViewController::hideMaskButtonDidClick(FilterToolbarViewController* toolbar) {
    if (toolbar == _filterToolbarController) hideMaskButtonDidClick();
}

void RivorezIduvivViewController::hideMaskButtonStateWasChanged(
    const foundation::Notification& notification) {
    (void)notification;
    CustomPresetsManager::sharedCustomPresetsManager().resetAllPreviewImages();
    for (const auto& effect : PostProcessesManager::sharedPostProcessesManager().postProcesses())
        effect->setPreviewImage(nullptr);
    if (_selectedPostProcess) reloadPreview();
    _selectPostProcessViewController->reloadEffectsTableView();
}

// ---- The brush toolbar's messages and the canvas's questions

void RivorezIduvivViewController::invertMaskForDrawingToolbarController(DrawingToolbarController* toolbar) {
    _painter->invertMaskForDrawingToolbarController(toolbar);
}

void RivorezIduvivViewController::showMask(DrawingToolbarController* toolbar, bool show) {
    _painter->showMask(toolbar, show);
}

void RivorezIduvivViewController::eraseMask(DrawingToolbarController* toolbar, bool erase) {
    _painter->eraseMask(toolbar, erase);
}

void RivorezIduvivViewController::moveImage(DrawingToolbarController* toolbar, bool move) {
    _painter->moveImage(toolbar, move);
}

void RivorezIduvivViewController::clearMaskForDrawingToolbarController(DrawingToolbarController* toolbar) {
    _painter->clearMaskForDrawingToolbarController(toolbar);
}

void RivorezIduvivViewController::brushSizeDidChange(DrawingToolbarController* toolbar, double size) {
    _painter->brushSizeDidChange(toolbar, size);
}

void RivorezIduvivViewController::softnessDidChange(DrawingToolbarController* toolbar, double softness) {
    _painter->softnessDidChange(toolbar, softness);
}

void RivorezIduvivViewController::opacityDidChange(DrawingToolbarController* toolbar, double opacity) {
    _painter->opacityDidChange(toolbar, opacity);
}

graphics::ImagePtr RivorezIduvivViewController::previewImageForDrawingToolbarController(
    DrawingToolbarController* toolbar, QSize size, double brushSize, double brushSoftness,
    double brushOpacity) {
    return _painter->previewImageForDrawingToolbarController(toolbar, size, brushSize, brushSoftness,
                                                             brushOpacity);
}

void RivorezIduvivViewController::applyMask(DrawingToolbarController* toolbar, coreimage::ImagePtr mask) {
    _painter->applyMask(toolbar, std::move(mask));
}

void RivorezIduvivViewController::applyMask(coreimage::ImagePtr mask) {
    _painter->applyMask(std::move(mask));
}

coreimage::ImagePtr RivorezIduvivViewController::laterMaskApplying() const {
    return _painter->laterMaskApplying();
}

void RivorezIduvivViewController::setLaterMaskApplying(coreimage::ImagePtr mask) {
    _painter->setLaterMaskApplying(std::move(mask));
}

void RivorezIduvivViewController::setToolbarBrushSize(double size) {
    _painter->setToolbarBrushSize(size);
}
