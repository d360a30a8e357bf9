// The image view's geometry: visible area, fits, zoom steps, centring and the frame animation.
#include "imageview/KXImageView.h"

#include "imageview/LayerScopes.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/SinglePrecision.h"
#include "platform/quartz/AnimationGroup.h"
#include "platform/quartz/BasicAnimation.h"
#include "platform/quartz/Clock.h"
#include "platform/quartz/Transaction.h"

#include <algorithm>
#include <cmath>

using graphics::Point;
using graphics::Rect;
using graphics::Size;
using quartz::Layer;
using quartz::Transaction;

namespace {

// Subtracted from both the visible width and height before any fit, so a fitted picture leaves
// this many points spare on each axis, half of it on each side once centred.
constexpr float kFitMargin = 40;
// Two zoom-in steps double the scale (1.414214 × 1.414214 ≈ 2), and zoomInAnimated clamps the
// result at 1.0.
constexpr double kZoomInFactor = 1.414214;
// The reciprocal of the zoom-in factor, so one step out undoes one step in.
constexpr double kZoomOutFactor = 0.7071068;
// canZoomOut stays true while either scaled side of the corrected size is longer than this many
// points.
constexpr double kSmallestZoomSide = 300;
// Transaction and animation length for the handleLayerZoomSetAnimated overload that has no
// caller's completion block.
constexpr double kFrameDuration = 0.3;
// Length used by the handleLayerZoomSetAnimated overload that runs a caller's completion block.
constexpr double kFrameDurationWithCompletion = 0.2;

// Used to skip starting an animation when the target frame already equals the layer's current
// frame; true only when both the rectangle comparison and the origin comparison hold.
bool sameFrame(const Rect& a, const Rect& b) {
    return a == b && a.origin == b.origin;
}

// The on-screen values to the new frame: position to its centre, bounds to its size.
quartz::AnimationGroup frameAnimation(const Layer& layer, const Rect& frame, double duration) {
    // Starts from the presentation values, so a frame animation interrupted mid-flight carries on
    // from where the layer appears rather than jumping from its model values.
    const quartz::LayerValues shown = layer.presentation();
    auto position = std::make_shared<quartz::BasicAnimation>("position");
    position->setFromValue(shown.position);
    position->setToValue(Point{frame.midX(), frame.midY()});
    auto bounds = std::make_shared<quartz::BasicAnimation>("bounds");
    bounds->setFromValue(shown.bounds);
    bounds->setToValue(Rect(0, 0, frame.width(), frame.height()));
    quartz::AnimationGroup group;
    // Position and bounds share the group's duration and timing, so centre and size arrive
    // together.
    group.setAnimations({position, bounds});
    group.setDuration(duration);
    group.setTimingFunction(quartz::TimingFunction::easeInEaseOut());
    return group;
}

} // namespace

// Every fit and centring below is measured against this root layer's bounds.
Rect KXImageView::visibleRect() const {
    // The root takes the widget's size first, so its sublayers have followed it before any placing.
    return layer().bounds();
}

// The right and bottom margins are taken off, and the origin moves up by the bottom margin. For
// example, 800×600 with margins of 200 and 50 gives (0, 50, 600, 550).
Rect KXImageView::extraVisibleRect() const {
    Rect e = visibleRect();
    e.size.width -= _rightMargin;
    e.size.height -= _bottomMargin;
    e.origin.y += _bottomMargin;
    // In compare mode the data source's bottom content height also comes off the height, without
    // moving the origin.
    if (_isCompareMode && _dataSource) e.size.height -= double(_dataSource->appButtomContentViewHeight());
    return e;
}

double KXImageView::contentScaleForLayer(const Layer* layer) {
    // A missing layer counts as a contents scale of 1.
    return layer ? layer->contentsScale() : 1.0;
}

// With a preview, or when the picture fits at full point size inside the margin, the answer is
// whether it does not fit. Otherwise it is true unless auto-centring is on, there is no rotation
// and the shown size already touches the available area. For example, with 760×560 available, a
// picture shown at 746×560 gives false.
bool KXImageView::canZoomToFit() const {
    const Size s = _image ? _image->pointSize() : Size{};
    const Rect e = extraVisibleRect();
    const float aw = float(e.width()) - kFitMargin, ah = float(e.height()) - kFitMargin;
    const bool fits = aw >= float(s.width) && ah >= float(s.height);
    if (_previewImage || fits) return !fits;
    if (!_autoCenterEnabled || _rotationAngle != 0) return true;
    const float dw = float(s.width * _scale), dh = float(s.height * _scale);
    if (aw > dw && std::fabs(ah - dh) < 1) return false;
    if (ah > dh && std::fabs(aw - dw) < 1) return false;
    if (std::fabs(ah - dh) < 1 && std::fabs(aw - dw) < 1) return false;
    return true;
}

bool KXImageView::canZoomIn() const {
    // Never past actual size; the layer's larger side in device pixels must also stay within
    // kLargestZoomSide. A missing layer gives a zero frame, which passes that check.
    if (_scale >= 1.0) return false;
    const Rect f = _imageLayer ? _imageLayer->frame() : Rect(0, 0, 0, 0);
    return std::max(f.width(), f.height()) * contentScaleForLayer(_imageLayer.get()) <= kLargestZoomSide;
}

bool KXImageView::canZoomOut() const {
    // Either scaled side being long enough allows another step out.
    return _scale * _correctedSize.width > kSmallestZoomSide ||
           _scale * _correctedSize.height > kSmallestZoomSide;
}

bool KXImageView::canZoomToActualSize() const {
    // Actual size is refused while a preview is shown.
    return _scale != 1.0 && !_previewImage;
}

// Moves the active layer and, outside compare mode while the preview is active, the image layer
// with it. Without animation the frame is set at once. With animation, the group runs from the
// on-screen values and the model values are set to the end state, so the layer stays there once
// the animation is gone.
void KXImageView::moveActiveLayer(bool animated, const Rect& frame, const char* key, double duration,
                                  bool asFrame) {
    Layer* active = activeLayer();
    // As the preview moves, the unedited photo under it moves with it (also when the preview
    // layer does not exist yet).
    const bool imageFollows = !_isCompareMode && active == _previewLayer.get() && _imageLayer;
    std::vector<Layer*> moved;
    if (active) moved.push_back(active);
    // The image layer is added only when it is not already the active layer, so no layer is moved
    // twice.
    if (imageFollows && active != _imageLayer.get()) moved.push_back(_imageLayer.get());
    for (Layer* layer : moved) {
        if (!animated) {
            layer->setFrame(frame);
            continue;
        }
        layer->addAnimation(frameAnimation(*layer, frame, duration), key);
        // Three ways of setting the end state: in compare mode the active layer gets the whole
        // frame as its bounds; asFrame uses setFrame; otherwise the position goes to the frame's
        // centre and the bounds to a zero-origin rectangle of its size.
        if (_isCompareMode && layer == active) {
            layer->setPosition(Point{frame.midX(), frame.midY()});
            layer->setBounds(frame);
        } else if (asFrame) {
            layer->setFrame(frame);
        } else {
            layer->setPosition(Point{frame.midX(), frame.midY()});
            layer->setBounds(Rect(0, 0, frame.width(), frame.height()));
        }
    }
}

// A duration of zero makes the change immediate. The completion block holds only a weak copy of
// _alive, so nothing runs for a view destroyed before the transaction ends.
void KXImageView::handleLayerZoomSetAnimated(bool animated, const Rect& frame) {
    Transaction::begin();
    Transaction::setAnimationDuration(animated ? kFrameDuration : 0);
    Transaction::setAnimationTimingFunction(quartz::TimingFunction::easeInEaseOut());
    std::weak_ptr<bool> alive = _alive;
    Transaction::setCompletionBlock([this, alive] {
        if (alive.expired()) return;
        // After a zoom out, which sets _operation to 0, the completion re-centres the picture if
        // needed. Because _moveImageInContent sets 7 first, the completion of its own centring
        // move leaves the state alone and does not recurse. Other values are kept.
        if (_operation == 6) {
            _operation = 7;
        } else if (_operation == 0) {
            _operation = 7;
            _moveImageInContent();
        }
        invalidateCursorRects();
    });
    moveActiveLayer(animated, frame, "frame", kFrameDuration, true);
    Transaction::commit();
    // The background and the shadow strip are refitted after the commit.
    _fitRightShadow();
}

// Unlike the other overload, there is no liveness check and no change to _operation. The caller's
// block runs when the transaction completes, and the layers move under the "animation" key with
// position and bounds rather than setFrame.
void KXImageView::handleLayerZoomSetAnimated(bool animated, const Rect& frame,
                                             std::function<void()> completionBlock) {
    if (_backgroundLayer) _backgroundLayer->setNeedsDisplay();
    Transaction::begin();
    Transaction::setAnimationDuration(animated ? kFrameDurationWithCompletion : 0);
    Transaction::setAnimationTimingFunction(quartz::TimingFunction::easeInEaseOut());
    Transaction::setCompletionBlock([block = std::move(completionBlock)] {
        if (block) block();
    });
    moveActiveLayer(animated, frame, "animation", kFrameDurationWithCompletion, false);
    Transaction::commit();
}

void KXImageView::_moveImageInContent() {
    // Set before the early returns, so a later transaction completion never re-centres off the
    // back of this call.
    _operation = 7;
    if (!_imageLayer) return;
    TransformAside aside(_imageLayer.get());
    const Rect f = _imageLayer->frame();
    const Rect e = extraVisibleRect();
    // The centre is tested against the whole widget, not the narrower extra visible area.
    const bool centreInside = f.midX() > 0 && f.midX() < width() && f.midY() > 0 && f.midY() < height();
    // A picture that now fits the visible area is shown whole; a larger one the user moved about
    // stays where it is while its centre is in the view.
    const bool fitsButHangsOut = f.width() <= e.width() && f.height() <= e.height() && !e.contains(f);
    // Nothing moves when the centre is inside and the picture is either larger than the area or
    // already wholly within it.
    if (centreInside && !fitsButHangsOut) return;
    // Into the middle of the visible area (centring would only follow the view's change of size).
    _autoCenterEnabled = true;
    _activeLayer = _imageLayer;
    const Rect centred(graphics::roundf32(e.midX() - f.width() / 2),
                       graphics::roundf32(e.midY() - f.height() / 2), f.width(), f.height());
    handleLayerZoomSetAnimated(true, centred);
    // The crop frame keeps its place on the photo, as with centring.
    if (_isCropOn) {
        // The crop frame is shifted by the same offset as the picture. For example, a picture
        // moved from x 100 to 140 takes a crop frame at x 120 to 160.
        setCropFrame(Rect(_cropFrame.minX() + centred.minX() - f.minX(),
                          _cropFrame.minY() + centred.minY() - f.minY(), _cropFrame.width(),
                          _cropFrame.height()));
        redrawCropLayer();
    }
}

void KXImageView::zoomToFitAnimated(bool animated) {
    // Compare mode has its own fit and always animates it, whatever was asked.
    if (_isCompareMode) {
        fitCompareModeAnimated(true);
        return;
    }
    Layer* active = _previewImage ? _previewLayer.get() : _imageLayer.get();
    const Size p = _previewImage ? _correctedPreviewSize : _correctedSize;
    // An empty corrected size returns before the active layer or the scale changes.
    if (p.width == 0 || p.height == 0) return;
    _activeLayer = _previewImage ? _previewLayer : _imageLayer;
    // The picture's size turned by the crop tool's angle (through degrees, with a float pi).
    const double degrees = _rotationAngle * 180.0 / graphics::kPiF32;
    const double radians = degrees * graphics::kPiF32 / 180.0;
    const Size r = graphics::AffineTransform::makeRotation(radians).apply(p);
    const Rect e = extraVisibleRect();
    // fabs is needed because a rotated size can come out negative.
    const float sx = (float(e.width()) - kFitMargin) / float(std::fabs(r.width));
    const float sy = (float(e.height()) - kFitMargin) / float(std::fabs(r.height));
    _autoCenterEnabled = true;
    // Shrinks only. For example, 840×640 visible and a 1600×1200 picture give sx = sy = 800/1600 =
    // 0.5, so the frame is 800×600 at (20, 20); a picture that fits stays at 1.0.
    setScale(sx <= 1 || sy <= 1 ? double(std::min(sx, sy)) : 1.0);
    // The frame uses the unrotated size at the new scale; the rotated size only chose the scale.
    const double w = p.width * _scale, h = p.height * _scale;
    const Rect frame(graphics::roundf32(e.minX() + e.width() / 2 - w / 2),
                     graphics::roundf32(e.minY() + e.height() / 2 - h / 2), w, h);
    {
        TransformAside aside(active);
        const Rect current = active ? active->frame() : Rect(0, 0, 0, 0);
        if (!sameFrame(frame, current)) handleLayerZoomSetAnimated(animated, frame);
    }
    _fitRightShadow();
    // The frame holds the whole photo again, its corner handles with it, and nothing is left to
    // apply.
    if ((_proportionsConstrain == 0 || _proportionsConstrain == 8) && _imageLayer) {
        setCropFrame(_imageLayer->frame());
        if (_isCropOn) updateCropFields();
    } else if (_imageLayer) {
        // A fixed shape takes the largest frame of that shape on the photo.
        setCropFrame(_imageLayer->frame());
        setProportionsConstrain(_proportionsConstrain);
    }
    if (active) active->setNeedsDisplay();
    if (_imageLayer) _imageLayer->setNeedsDisplay();
    if (_cropLayer) _cropLayer->setNeedsDisplay();
    _fitRightShadow();
}

// When there is nothing to size, the completion block is still called at once, so the caller is
// not left waiting.
void KXImageView::zoomToFitAnimated(bool animated, std::function<void()> completionBlock) {
    // The preview layer as it is: made here, the first preview would have nothing to fade in.
    Layer* active = _previewImage ? _previewLayer.get() : _imageLayer.get();
    _activeLayer = _previewImage ? _previewLayer : _imageLayer;
    const Size s = _previewImage ? _previewImage->pointSize() : _image ? _image->pointSize() : Size{};
    if (s.width <= 0 || s.height <= 0) {
        if (completionBlock) completionBlock();
        return;
    }
    const Rect e = extraVisibleRect();
    float sx = (float(e.width()) - kFitMargin) / float(s.width);
    float sy = (float(e.height()) - kFitMargin) / float(s.height);
    // For example, a 2000×1500 photo with a 500×375 preview gives sx = sy = 4, so the preview is
    // drawn 2000×1500.
    if (!canZoomToFit() && _previewImage && _image) {
        // Shown at the size at which the unedited photo would be shown.
        sx = float(_image->pointSize().width) / float(s.width);
        sy = float(_image->pointSize().height) / float(s.height);
    }
    // With a preview the smaller ratio is always used, even above 1.
    setScale(sx < 1 || sy < 1 || _previewImage ? double(std::min(sx, sy)) : 1.0);
    // The transform is reset so that the frame read next and the frame set describe the same
    // geometry.
    if (active && !active->transform().isIdentity())
        active->setTransform(graphics::AffineTransform::identity());
    const double w = graphics::roundf32(s.width * _scale), h = graphics::roundf32(s.height * _scale);
    const Rect frame(graphics::roundf32(e.minX() + e.width() / 2 - w / 2),
                     graphics::roundf32(e.minY() + e.height() / 2 - h / 2), w, h);
    const Rect current = active ? active->frame() : Rect(0, 0, 0, 0);
    // Along every path here the completion block runs exactly once: through the transaction, or
    // directly when the frame is already right.
    if (!sameFrame(frame, current))
        handleLayerZoomSetAnimated(animated, frame, std::move(completionBlock));
    else if (completionBlock)
        completionBlock();
    _autoCenterEnabled = true;
    _fitRightShadow();
}

void KXImageView::zoomInAnimated(bool animated) {
    if (_previewImage || !_imageLayer) return;
    // While an animated zoom is still running, a repeated request is ignored rather than stacked.
    if (animated && _imageLayer->hasRunningAnimations(quartz::Clock::now())) return;
    const double oldScale = _scale;
    setScale(std::min(_scale * kZoomInFactor, 1.0));
    {
        TransformAside aside(_imageLayer.get());
        const Rect f = _imageLayer->frame();
        const double w = _correctedSize.width * _scale, h = _correctedSize.height * _scale;
        // The picture grows about its current centre.
        const Rect frame(std::round(f.midX() - w / 2), std::round(f.midY() - h / 2), w, h);
        _activeLayer = _imageLayer;
        handleLayerZoomSetAnimated(animated, frame);
    }
    // Only when both the old and the new scale are at or past 1.0 are the drawn contents left
    // alone.
    if (!(oldScale >= 1 && _scale >= 1)) _imageLayer->setNeedsDisplay();
}

void KXImageView::zoomOutAnimated(bool animated) {
    // Unlike zoom in, this checks its own limit first.
    if (_previewImage || !_imageLayer || !canZoomOut()) return;
    if (animated && _imageLayer->hasRunningAnimations(quartz::Clock::now())) return;
    // Makes the transaction's completion block re-centre the picture if it ends up hanging out of
    // the view.
    _operation = 0;
    const double oldScale = _scale;
    setScale(_scale * kZoomOutFactor);
    {
        TransformAside aside(_imageLayer.get());
        const Rect f = _imageLayer->frame();
        const double w = _correctedSize.width * _scale, h = _correctedSize.height * _scale;
        const Rect frame(std::round(f.midX() - w / 2), std::round(f.midY() - h / 2), w, h);
        _activeLayer = _imageLayer;
        handleLayerZoomSetAnimated(animated, frame);
    }
    if (!(oldScale >= 1 && _scale >= 1)) _imageLayer->setNeedsDisplay();
}

void KXImageView::zoomToActualSizeAnimated(bool animated) {
    if (_previewImage || !_imageLayer) return;
    // With this value the completion block neither re-centres nor changes the operation.
    _operation = 2;
    setScale(1.0);
    {
        TransformAside aside(_imageLayer.get());
        const double contentScale = contentScaleForLayer(_imageLayer.get());
        // The size is divided by the layer's contents scale, so with a scale of 2 a width of 3000
        // gives a 1500-point frame.
        const double w = _correctedSize.width / contentScale, h = _correctedSize.height / contentScale;
        const Rect e = extraVisibleRect();
        const Rect frame(std::round(e.minX() + e.width() / 2 - w / 2),
                         std::round(e.minY() + e.height() / 2 - h / 2), w, h);
        _activeLayer = _imageLayer;
        handleLayerZoomSetAnimated(animated, frame);
    }
    _imageLayer->setNeedsDisplay();
}

void KXImageView::centerImageAnimated(bool animated) {
    if (_backgroundLayer) _backgroundLayer->setNeedsDisplay();
    _autoCenterEnabled = true;
    if (!_imageLayer) return;
    const Size s = _image ? _image->pointSize() : Size{};
    const double w = s.width * _scale, h = s.height * _scale;
    // Half the change in width since the previous bounds. For example, growing from 800 to 1000
    // moves the picture 100 to the right. The vertical offset is applied with the opposite sign.
    const float dx = float(width()) / 2 - float(_previousBoundsRect.width()) / 2;
    const float dy = float(height()) / 2 - float(_previousBoundsRect.height()) / 2;
    {
        TransformAside aside(_imageLayer.get());
        const Point position = _imageLayer->position();
        const Rect frame(position.x + dx - w / 2, position.y - dy - h / 2, w, h);
        _activeLayer = _imageLayer;
        handleLayerZoomSetAnimated(animated, frame);
    }
    // The crop frame takes the same offsets as the picture, so it stays on the same part of the
    // photo.
    setCropFrame(
        Rect(_cropFrame.minX() + dx, _cropFrame.minY() - dy, _cropFrame.width(), _cropFrame.height()));
    validateCropLayerFrame();
}

void KXImageView::validateCropLayerFrame() {
    {
        NoActions noActions;
        const double cropHeight = _cropLayer ? _cropLayer->frame().height() : 0;
        // The crop frame is moved by the difference between the crop layer's old height and the
        // widget's height. For example, a 600-tall crop layer in a 700-tall widget moves it up
        // 100.
        setCropFrame(Rect(_cropFrame.minX(), _cropFrame.minY() - (cropHeight - height()), _cropFrame.width(),
                          _cropFrame.height()));
        if (_cropLayer) {
            // The crop layer is then made to cover the whole widget.
            _cropLayer->setFrame(Rect(0, 0, width(), height()));
            _cropLayer->setNeedsDisplay();
        }
    }
    _fitRightShadow();
}

void KXImageView::_fitRightShadow() {
    {
        NoActions noActions;
        const Rect visible = visibleRect();
        if (_backgroundLayer) _backgroundLayer->setFrame(visible);
        if (_rightShadowLayer) {
            Rect f = _rightShadowLayer->frame();
            // The shadow strip keeps its own size and vertical place; only its x moves, so its
            // right edge meets the visible area's right edge.
            f.origin.x = visible.minX() + visible.width() - kShadowStripWidth;
            _rightShadowLayer->setFrame(f);
        }
    }
    if (_backgroundLayer) _backgroundLayer->setNeedsDisplay();
}
