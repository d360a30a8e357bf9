// The crop tool: frame geometry, proportions, size limits, the pending straighten and flips, the
// apply button's state and the overlay drawing.
#include "imageview/KXImageView.h"

#include "imageview/CIFilterSetAlpha.h"
#include "imageview/KXImageViewDeferredCalls.h"
#include "imageview/LayerScopes.h"
#include "platform/appkit/DeferredCall.h"
#include "platform/coreimage/Context.h"
#include "platform/coreimage/Image.h"
#include "platform/graphics/SinglePrecision.h"
#include "platform/quartz/Transaction.h"
#include "platform/services/KXServiceUtils.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

using graphics::AffineTransform;
using graphics::f32;
using graphics::kPiF32;
using graphics::kTwoPiF32;
using graphics::Point;
using graphics::Rect;
using graphics::Size;
using quartz::Layer;
using quartz::Transaction;

namespace {

// The pixels the editor accepts in one image; a larger crop is refused.
constexpr double kMaxCropPixels = 16000000;

struct ProportionPreset {
    const char* text;
    double x, y;
};
constexpr ProportionPreset kPresets[] = {{"?:?", 0, 0},   {"1:1", 1, 1},   {"2:3", 2, 3},
                                         {"3:2", 3, 2},   {"3:4", 3, 4},   {"4:3", 4, 3},
                                         {"9:16", 9, 16}, {"16:9", 16, 9}, {"Image Size", 0, 0}};

} // namespace

// ---- Switching the tool

void KXImageView::setCropToolOn(bool on) {
    // Runs only when the tool is actually switched on, not when it is already on. The first frame
    // is the middle three-fifths of the extra visible area. For example, an area of 1000 x 500 at
    // the origin gives fifths of 200 x 100 and a frame of (200, 100, 600, 300).
    if (on && !_isCropOn) {
        cropLayer(); // made first, so the fit below brings it to the view's bounds
        validateCropLayerFrame();
        const Rect r = extraVisibleRect();
        const Size fifth{r.width() / 5, r.height() / 5};
        setCropFrame(Rect(r.minX() + fifth.width, r.minY() + fifth.height, r.width() - 2 * fifth.width,
                          r.height() - 2 * fifth.height));
        // The overlay's scale is set before the layer is shown, so its first drawing already
        // matches the screen's density.
        cropLayer().setContentsScale(overlayScale());
        // The flag is set before redrawCropLayer because that method runs the pixel limits only
        // while the tool is on, so the starting frame is limited too.
        _isCropOn = true;
        _cropLayer->setHidden(false);
        redrawCropLayer();
    } else if (!on && _isCropOn) {
        // Switching off drops the straighten shown on the image layer and zeroes the angle. The
        // flip flags are not touched here.
        _isCropOn = false;
        cropLayer().setHidden(true);
        setImageLayerTransformNow(AffineTransform::identity());
        _rotationAngle = 0;
    }
    // Runs in every case, including when `on` matches the current state. The fields are refreshed
    // 0.3 s later under their deferred-call key.
    validateCropButton();
    invalidateCursorRects();
    appkit::DeferredCall::perform(static_cast<const QObject*>(this),
                                  KXImageViewDeferredCalls::kUpdateCropFields, 0.3,
                                  [this] { updateCropFields(); });
}

// ---- Frame and corners

void KXImageView::setCropFrame(const Rect& frame) {
    // The four corner positions are always rebuilt from the frame, so the frame and the corners
    // never disagree. This method does not redraw the overlay; callers that change what is shown
    // follow it with redrawCropLayer.
    _cropFrame = frame;
    _previousBoundsRect = Rect(0, 0, width(), height());
    _ltCornerPosition = {frame.minX(), frame.minY()};
    _rtCornerPosition = {frame.maxX(), frame.minY()};
    _rbCornerPosition = {frame.maxX(), frame.maxY()};
    _lbCornerPosition = {frame.minX(), frame.maxY()};
    validateCropButton();
}

// Converts the pixel size to points with the current scale and keeps the frame's centre. For
// example, a 200-point-wide frame set to 100 pixels at scale 0.5 becomes 50 points wide, and its
// origin moves right by 75.
void KXImageView::setCropSize(Size pixels) {
    const Size size{pixels.width * _scale, pixels.height * _scale};
    Rect frame = _cropFrame;
    frame.origin.x += (frame.width() - size.width) / 2;
    frame.origin.y += (frame.height() - size.height) / 2;
    frame.size = size;
    setCropFrame(frame);
    redrawCropLayer();
}

// Unconstrained (0) passes the size through unchanged. Otherwise the longer side of the ratio
// leads: at or above 1 the width is kept and the height derived, below 1 the height is kept and
// the width derived. For example, 16:9 with a width of 320 gives a height of 180, and 2:3 with a
// height of 300 gives a width of 200.
Size KXImageView::calc_constrained_size(const Rect& rect) const {
    Size size = rect.size;
    if (_proportionsConstrain == 0) return size;
    const double ratio = _proportionsConstrainAspect.x / f32(_proportionsConstrainAspect.y);
    if (ratio >= 1)
        size.height = size.width / ratio;
    else
        size.width = ratio * size.height;
    return size;
}

// The opposite corner (rb, at maxX/maxY) stays fixed, and the constrained size is measured back
// from it toward the dragged point.
void KXImageView::setLtCornerPosition(Point p) {
    const Point fixed = _rbCornerPosition;
    const Size s = calc_constrained_size(Rect(p.x, p.y, fixed.x - p.x, fixed.y - p.y));
    setCropFrame(Rect(fixed.x - s.width, fixed.y - s.height, s.width, s.height));
}

// The lb corner stays fixed: the frame keeps its left edge and its maxY, and the size is taken
// from there.
void KXImageView::setRtCornerPosition(Point p) {
    const Point fixed = _lbCornerPosition;
    const Size s = calc_constrained_size(Rect(fixed.x, p.y, p.x - fixed.x, fixed.y - p.y));
    setCropFrame(Rect(fixed.x, fixed.y - s.height, s.width, s.height));
}

// The lt corner stays fixed, so the constrained size simply grows from the frame's origin.
void KXImageView::setRbCornerPosition(Point p) {
    const Point fixed = _ltCornerPosition;
    const Size s = calc_constrained_size(Rect(fixed.x, fixed.y, p.x - fixed.x, p.y - fixed.y));
    setCropFrame(Rect(fixed.x, fixed.y, s.width, s.height));
}

// The rt corner stays fixed: the frame keeps its right edge and its minY.
void KXImageView::setLbCornerPosition(Point p) {
    const Point fixed = _rtCornerPosition;
    const Size s = calc_constrained_size(Rect(p.x, fixed.y, fixed.x - p.x, p.y - fixed.y));
    setCropFrame(Rect(fixed.x - s.width, fixed.y, s.width, s.height));
}

// ---- Proportions and sizes

void KXImageView::setProportionsConstrain(int value) {
    // The value is stored even outside 0 to 8, but only values in that range update the text and
    // the aspect. Value 0 keeps the previous aspect, and value 8 takes the photo's corrected size
    // as its aspect.
    _proportionsConstrain = value;
    if (value >= 0 && value <= 8) {
        _proportionsConstrainText = kPresets[value].text;
        if (value == 8)
            _proportionsConstrainAspect = {_correctedSize.width, _correctedSize.height};
        else if (value != 0)
            _proportionsConstrainAspect = {kPresets[value].x, kPresets[value].y};
    }
    // Value 8 makes the frame the whole photo at the current scale. Otherwise, on a landscape or
    // square photo the height is kept and the width follows the aspect; on a portrait photo the
    // width is kept instead. For example, a 4000 x 3000 photo with a 300-point frame height and
    // 16:9 gives about 533 x 300 before keptOnPhoto.
    if (value != 0) {
        const double W = _correctedSize.width, H = _correctedSize.height;
        const double x = _proportionsConstrainAspect.x, y = _proportionsConstrainAspect.y;
        Size size;
        if (value == 8) {
            size = {W * _scale, H * _scale};
        } else if (W >= H) {
            size.height = std::min(_cropFrame.height(), H);
            size.width = size.height * x / y;
        } else {
            size.width = std::min(_cropFrame.width(), W);
            size.height = size.width * y / x;
        }
        const Point c{_cropFrame.midX(), _cropFrame.midY()};
        setCropFrame(keptOnPhoto(Rect(c.x - size.width / 2, c.y - size.height / 2, size.width, size.height)));
        redrawCropLayer();
        if (_isCropOn) updateCropFields();
    }
    validateCropButton();
}

// A proportioned frame wider or taller than the photo would crop to a smaller picture of another
// shape than the one chosen: it shrinks, keeping its shape, and moves onto the photo.
Rect KXImageView::keptOnPhoto(Rect frame) const {
    // TransformAside lets the frame be read without the pending straighten and flips. Without a
    // layer or with an empty size the frame is returned unchanged.
    if (!_imageLayer) return frame;
    TransformAside aside(_imageLayer.get());
    const Rect F = _imageLayer->frame();
    if (F.width() <= 0 || F.height() <= 0 || frame.width() <= 0 || frame.height() <= 0) return frame;
    // k is the largest factor that fits the frame inside the photo, never above 1. For example, a
    // 600 x 200 frame on a 400 x 300 photo gives k = 0.667, so the frame becomes 400 x 133 about
    // its centre. After this shrink the clamp bounds cannot cross.
    const double k = std::min({1.0, F.width() / frame.width(), F.height() / frame.height()});
    if (k < 1) {
        const Point c{frame.midX(), frame.midY()};
        frame.size = {frame.width() * k, frame.height() * k};
        frame.origin = {c.x - frame.width() / 2, c.y - frame.height() / 2};
    }
    frame.origin.x = std::clamp(frame.minX(), F.minX(), F.maxX() - frame.width());
    frame.origin.y = std::clamp(frame.minY(), F.minY(), F.maxY() - frame.height());
    return frame;
}

// The result is in photo pixels: the shorter of the photo's sides and 90, taken as points on
// screen and converted to pixels, with a floor of 15. For example, at scale 0.25 a 4000 x 3000
// photo gives ceil(90 / 0.25) = 360 pixels.
double KXImageView::minimumCropSide() const {
    const double shortest = std::min({_correctedSize.width, _correctedSize.height, 90.0});
    return std::max(std::ceil(shortest / _scale), 15.0);
}

// Pixel counts are rounded to the nearest whole pixel from the frame in points divided by the
// scale.
uint64_t KXImageView::cropWidthInPixels() const {
    return uint64_t(std::round(_cropFrame.width() / _scale));
}
uint64_t KXImageView::cropHeightInPixels() const {
    return uint64_t(std::round(_cropFrame.height() / _scale));
}

// ---- Limits

void KXImageView::limitCropFrameAfterDrag(int64_t k) {
    // m and M are the minimum and maximum sides converted to points. Corner indices follow which
    // origin coordinates move: 0 is lt (both), 1 is rt (y only), 2 is rb (neither), 3 is lb (x
    // only).
    const double m = minimumCropSide() * _scale;
    const double M = _maxCropWidthHeight * _scale;
    const bool constrained = _proportionsConstrain != 0;
    const double x = _proportionsConstrainAspect.x, y = _proportionsConstrainAspect.y;
    const bool movesX = k == 0 || k == 3, movesY = k == 0 || k == 1;
    // Sets the sides, keeping the edges away from the dragged corner.
    const auto resize = [&](double w, double h) {
        Rect f = _cropFrame;
        if (movesX) f.origin.x += f.width() - w;
        if (movesY) f.origin.y += f.height() - h;
        f.size = {w, h};
        setCropFrame(f);
    };
    // The order of checks matters. The minimum height is applied first, then the maximum, and the
    // minimum width last, so a width shrunk by the maximum still cannot fall below the minimum.
    if (_cropFrame.height() < m) resize(_cropFrame.width(), m);
    const double w = _cropFrame.width(), h = _cropFrame.height();
    // The longer side is cut to the maximum. The other side follows the aspect when the frame is
    // constrained, and otherwise is just capped. A square frame gets both sides set to the
    // maximum.
    if (h >= M || w >= M) {
        const double Mf = f32(M);
        if (h > w)
            resize(constrained ? Mf * x / y : std::min(Mf, w), Mf);
        else if (w > h)
            resize(Mf, constrained ? Mf * y / x : std::min(Mf, h));
        else
            resize(Mf, Mf);
    }
    if (_cropFrame.width() < m) resize(m, _cropFrame.height());
}

void KXImageView::limitCropFrameInPixels() {
    // Without a positive scale, pixel sizes cannot be computed, so nothing is limited.
    if (_scale <= 0) return;
    const double minimum = minimumCropSide(), maximum = _maxCropWidthHeight;
    const bool constrained = _proportionsConstrain != 0;
    const double x = _proportionsConstrainAspect.x, y = _proportionsConstrainAspect.y;
    Rect f = _cropFrame;
    // Each side change moves the origin by half of it, so the centre stays.
    const auto setWidth = [&f](double w) {
        f.origin.x += (f.width() - w) / 2;
        f.size.width = w;
    };
    const auto setHeight = [&f](double h) {
        f.origin.y += (f.height() - h) / 2;
        f.size.height = h;
    };
    // The height minimum and the maximums are exclusive branches, so one call applies only one of
    // them. For example, with a maximum of 8000 at scale 0.1, a 900 x 500-point frame (9000 x 5000
    // px) gets a width of 800 points; its height stays unconstrained, or becomes 533.3 at 3:2.
    const double pw = double(cropWidthInPixels()), ph = double(cropHeightInPixels());
    if (ph < minimum) {
        setHeight(minimum * _scale);
    } else if (pw >= maximum || ph >= maximum) {
        const double Mf = f32(maximum * _scale);
        if (ph > pw) {
            setHeight(Mf);
            if (constrained)
                setWidth(Mf * x / y);
            else if (pw > maximum)
                setWidth(Mf);
        } else if (pw > ph) {
            setWidth(Mf);
            if (constrained)
                setHeight(Mf * y / x);
            else if (ph > maximum)
                setHeight(Mf);
        } else {
            setWidth(Mf);
            setHeight(Mf);
        }
    }
    // The width is measured again here because f may have just changed. This check runs last, so
    // the minimum width wins over every earlier change.
    if (std::round(f.width() / _scale) < minimum) setWidth(minimum * _scale);
    setCropFrame(f);
}

void KXImageView::redrawCropLayer() {
    // The limits change the model, so they run here rather than while painting.
    if (_isCropOn) limitCropFrameInPixels();
    // Only asks for a redraw; drawLayer then paints the overlay. When the tool is off the frame is
    // left as it is.
    cropLayer().setNeedsDisplay();
}

// ---- Straighten and flips

AffineTransform KXImageView::pendingTransform() const {
    // The angle comes first, then each flag mirrors one axis of the rotated transform. This
    // matches how the flips negate the angle.
    AffineTransform t = AffineTransform::makeRotation(_rotationAngle);
    if (_isFlippedVertical) t = t.scaled(1, -1);
    if (_isFlippedHorizontal) t = t.scaled(-1, 1);
    return t;
}

void KXImageView::setImageLayerTransformNow(const AffineTransform& transform) {
    // A zero-length transaction with actions disabled makes the transform jump at once instead of
    // running an implicit animation.
    Transaction::begin();
    Transaction::setAnimationDuration(0);
    Transaction::setDisableActions(true);
    imageLayer().setTransform(transform);
    Transaction::commit();
}

double KXImageView::rotationAngle() const {
    // The angle is stored in radians with the opposite sign. For example, 10 degrees are stored as
    // about -0.1745 and read back here as 10.
    return -_rotationAngle * 180 / kPiF32;
}

// The animated flag is ignored. The button is checked 0.1 s later under its deferred-call key,
// rather than on every step of a slider.
void KXImageView::rotateImageForCropToAngle(double degrees, bool) {
    _haveChanges = true;
    _rotationAngle = degrees / 180 * -kPiF32;
    setImageLayerTransformNow(pendingTransform());
    appkit::DeferredCall::perform(static_cast<const QObject*>(this),
                                  KXImageViewDeferredCalls::kValidateCropButton, 0.1,
                                  [this] { validateCropButton(); });
}

void KXImageView::rotate(double r) {
    // Only one full turn is removed, and only beyond ±360 degrees. For example, 400 degrees
    // becomes 40, while 800 becomes 440. The value is stored as given, without the sign change
    // rotateImageForCropToAngle applies.
    if (r / kPiF32 * 180 > 360) r -= kTwoPiF32;
    if (r / kPiF32 * 180 < -360) r += kTwoPiF32;
    _rotationAngle = r;
    setImageLayerTransformNow(pendingTransform());
}

// A flip mirrors the picture as shown, across the view's vertical (horizontal flip) or horizontal
// axis, also when it is turned: mirroring a turned picture is the picture mirrored, then turned
// the other way, so the flag toggles and the angle changes sign.
void KXImageView::flipHorizontalAnimated(bool) {
    _isFlippedHorizontal = !_isFlippedHorizontal;
    _rotationAngle = -_rotationAngle;
    setImageLayerTransformNow(pendingTransform());
    _haveChanges = true;
    validateCropButton();
    // The image layer is also marked to redraw its contents after the transform change.
    imageLayer().setNeedsDisplay();
}

void KXImageView::flipVerticalAnimated(bool) {
    _isFlippedVertical = !_isFlippedVertical;
    _rotationAngle = -_rotationAngle;
    setImageLayerTransformNow(pendingTransform());
    _haveChanges = true;
    validateCropButton();
    imageLayer().setNeedsDisplay();
}

void KXImageView::cancelChangesForRotationTab() {
    // Clears the flags and the change mark only; the angle and the layer's transform are left as
    // they are.
    _isFlippedHorizontal = false;
    _isFlippedVertical = false;
    _haveChanges = false;
}

// ---- The editor's fields and button

void KXImageView::updateCropFields() {
    // Gives the delegate the frame's current size in whole photo pixels.
    if (_delegate) _delegate->cropResolutionWidth(cropWidthInPixels(), cropHeightInPixels(), this);
}

void KXImageView::validateCropButton() {
    const Rect F = _imageLayer ? _imageLayer->frame() : Rect(0, 0, 0, 0);
    const Rect& C = _cropFrame;
    // A turn counts as a change only from one whole degree up: truncation makes 0.6 degrees count
    // as none.
    const bool changed =
        std::fmod(std::trunc(rotationAngle()), 360.0) != 0 || _isFlippedHorizontal || _isFlippedVertical;
    const bool covers = C.contains(F);
    bool state;
    if (changed) {
        // With a pending turn or flip the button is on even when the frame covers the whole photo.
        // Without one it is on only when the frame would cut something, and the change mark is
        // cleared.
        state = _haveChanges || !covers;
    } else {
        state = !covers;
        _haveChanges = false;
    }
    // A frame that misses the photo entirely always turns the button off.
    if (!covers && !C.intersects(F)) state = false;
    if (_delegate) _delegate->setStateForCropButton(state);
}

bool KXImageView::isCanCrop() const {
    if (!_imageLayer || _scale <= 0) return false;
    const Rect shown = _cropFrame.intersection(_imageLayer->frame());
    if (shown.isNull()) return false;
    // The size is taken from the part of the frame that lies over the photo, in pixels. For
    // example, 1000 x 800 points at scale 0.2 is 5000 x 4000 = 20 million pixels, which is above
    // the limit, so the answer is true.
    return shown.width() * shown.height() / (_scale * _scale) > kMaxCropPixels;
}

// ---- Applying

bool KXImageView::applyCrop() {
    _haveChanges = false;
    if (!_image || _scale <= 0) return false;
    const double W = _image->width(), H = _image->height(), s = _scale;
    // The transform is dropped first so the frame read below is the upright one the crop frame was
    // drawn against.
    if (!imageLayer().transform().isIdentity()) setImageLayerTransformNow(AffineTransform::identity());
    // In the photo's own pixels, measured from its shown frame: whole pixels, so nothing is resampled
    // by a fraction, and the sizes the fields show (a frame over the whole photo is all of it).
    const Rect F = _imageLayer->frame();
    // For example, a layer at (100, 50) that is 400 wide for a 2000-pixel photo gives k = 0.2. A
    // frame at (150, 70) of 200 x 100 then becomes the crop (250, 100, 1000, 500). Layers and Core
    // Image are both y-up, so y needs no flip.
    const double k = F.width() > 0 ? F.width() / W : s; // points per pixel
    const Rect crop(std::round((_cropFrame.minX() - F.minX()) / k),
                    std::round((_cropFrame.minY() - F.minY()) / k), std::round(_cropFrame.width() / k),
                    std::round(_cropFrame.height() / k));
    Rect extent;
    // The flags and the angle are still set here: bakeTransform reads them. They are cleared only
    // after it returns.
    graphics::ImagePtr result = bakeTransform(Point{W / 2, H / 2}, crop, extent);
    if (!result) return false;
    // Through setImage, so the diagonal limit follows the new size.
    setImage(std::move(result));
    _rotationAngle = 0;
    // The layer is dropped and made again by imageLayer(). It is then placed where the cropped
    // extent lay, which may be smaller than the frame where the frame ran past the photo.
    _imageLayer->removeFromSuperlayer();
    _imageLayer.reset();
    imageLayer().setFrame(Rect(F.minX() + extent.minX() * k, F.minY() + extent.minY() * k, extent.width() * k,
                               extent.height() * k));
    _imageLayer->setNeedsDisplay();
    _isFlippedHorizontal = false;
    _isFlippedVertical = false;
    return true;
}

bool KXImageView::hasPendingTransform() const {
    // Unlike the button check, this rounds, so 359.6 degrees counts as no turn.
    return _isFlippedHorizontal || _isFlippedVertical || std::fmod(std::round(rotationAngle()), 360.0) != 0;
}

bool KXImageView::applyPendingTransform() {
    if (!_image || !hasPendingTransform()) return false;
    const double W = _image->width(), H = _image->height();
    // Quarter turns swap the sides exactly; what is left of the angle (under 45 degrees) is
    // straightening, whose wedges outside the photo are cut off: the largest centred rectangle of
    // the photo's proportions inside the turned picture. Anchored at the origin, so no sub-pixel
    // shift blurs a quarter turn.
    const double quarters = std::round(_rotationAngle / (kPiF32 / 2));
    // For example, -100 degrees gives quarters = -1 and rest = -10 degrees. The sides swap, so a
    // 4000 x 3000 photo gives sideW 3000 and sideH 4000, and fit is min(0.822, 0.897). The result
    // is about 2466 x 3288.
    const double rest = _rotationAngle - quarters * (kPiF32 / 2);
    const bool swapped = std::fmod(std::abs(quarters), 2.0) == 1;
    const double sideW = swapped ? H : W, sideH = swapped ? W : H;
    const double c = std::abs(std::cos(rest)), n = std::abs(std::sin(rest));
    const double fit =
        n < 1e-6 ? 1.0 : std::min(sideW / (sideW * c + sideH * n), sideH / (sideW * n + sideH * c));
    // The small epsilon keeps floor from dropping a whole pixel when the product lands just below
    // an exact value. Each side is at least 1.
    const double outW = std::max(1.0, std::floor(sideW * fit + 1e-6)),
                 outH = std::max(1.0, std::floor(sideH * fit + 1e-6));
    Rect extent;
    // Centring on the output's middle and cropping from the origin maps the photo's centre to the
    // result's centre.
    graphics::ImagePtr result = bakeTransform(Point{outW / 2, outH / 2}, Rect(0, 0, outW, outH), extent);
    if (!result) return false;
    setImageLayerTransformNow(AffineTransform::identity());
    _rotationAngle = 0;
    _isFlippedHorizontal = false;
    _isFlippedVertical = false;
    _haveChanges = false;
    setImage(std::move(result));
    return true;
}

graphics::ImagePtr KXImageView::bakeTransform(Point centre, const Rect& crop, Rect& extent) const {
    // The flips are done within the photo's own bounds (the W and H translations keep them in 0..W
    // and 0..H). The photo's centre is then moved to the origin, turned, and placed at `centre`.
    const double W = _image->width(), H = _image->height();
    // Every step in point order, folded into one resample.
    AffineTransform t = AffineTransform::identity();
    if (_isFlippedVertical) t = concat(t, AffineTransform{1, 0, 0, -1, 0, H});
    if (_isFlippedHorizontal) t = concat(t, AffineTransform{-1, 0, 0, 1, W, 0});
    t = concat(t, AffineTransform::makeTranslation(-W / 2, -H / 2));
    t = concat(t, AffineTransform::makeRotation(_rotationAngle));
    t = concat(t, AffineTransform::makeTranslation(centre.x, centre.y));
    coreimage::ImagePtr placed = coreimage::Image::imageWithCGImage(_image)->imageByApplyingTransform(t);
    coreimage::ImagePtr cropped = placed ? placed->imageByCroppingToRect(crop) : nullptr;
    // The result is null when the crop misses the photo or the filter cannot be made. Otherwise
    // `extent` is the part of `crop` the photo actually covers.
    if (!cropped || cropped->extent().isEmpty()) return nullptr; // nothing of the photo inside the frame
    extent = cropped->extent();
    // The result is moved to the origin, made fully opaque, and rendered at the photo's bits per
    // component.
    coreimage::ImagePtr moved =
        cropped->imageByApplyingTransform(AffineTransform::makeTranslation(-extent.minX(), -extent.minY()));
    auto opaque = CIFilterSetAlpha::filterWithName("SetAlpha");
    if (!opaque) return nullptr;
    opaque->setValue("inputImage", moved);
    opaque->setValue("inputParam1", 1.0);
    return coreimage::render(opaque->outputImage(), _image->format().bitsPerComponent);
}

// ---- Drawing

double KXImageView::overlayScale() const {
    // The overlay never draws below 2 on a screen the service reports as Retina, nor below the
    // widget's device pixel ratio.
    return std::max(services::KXServiceUtils::isRetina() ? 2.0 : 1.0, devicePixelRatioF());
}

void KXImageView::paintEvent(QPaintEvent* event) {
    // On a screen of another density (the window moved, or the scaling changed) the overlay is
    // drawn again at that density before it is shown.
    if (_cropLayer && _isCropOn && _cropLayer->contentsScale() != overlayScale()) {
        _cropLayer->setContentsScale(overlayScale());
        _cropLayer->setNeedsDisplay();
    }
    quartz::LayerHostWidget::paintEvent(event);
}

void KXImageView::drawLayer(Layer& layer, QPainter& painter) {
    // Only the crop overlay is painted here; the photo's and the preview's contents come from
    // displayLayer.
    if (&layer == _cropLayer.get()) drawCropOverlay(painter);
}

void KXImageView::drawCropOverlay(QPainter& painter) {
    // The painter is y-up over the crop layer's bounds; the frame is in view points.
    const Rect layerFrame = _cropLayer->frame();
    // Converts view points to the crop layer's own coordinates.
    const auto local = [&layerFrame](const Rect& r) {
        return QRectF(r.minX() - layerFrame.minX(), r.minY() - layerFrame.minY(), r.width(), r.height());
    };
    const QRectF C = local(_cropFrame);
    const QRectF all(0, 0, layerFrame.width(), layerFrame.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Dim everything but the frame (clearing would punch through to the window).
    QPainterPath dim;
    // With the odd-even rule, the area inside both rectangles is left unfilled, so only the part
    // outside the frame is dimmed.
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(all);
    dim.addRect(C);
    painter.fillPath(dim, layerBackgroundColor());

    QPainterPath grid;
    // Two lines each way at one third and two thirds of the frame give the rule-of-thirds grid.
    for (int i = 1; i <= 2; ++i) {
        const double gx = C.left() + C.width() / 3 * i, gy = C.top() + C.height() / 3 * i;
        grid.moveTo(gx, C.top());
        grid.lineTo(gx, C.bottom());
        grid.moveTo(C.left(), gy);
        grid.lineTo(C.right(), gy);
    }
    for (int pass = 0; pass < 2; ++pass) {
        painter.save();
        // The second pass draws a black copy shifted one point right and one down (y-up) after the
        // white one.
        if (pass == 1) painter.translate(1, -1);
        QPen pen(pass == 0 ? whiteColor() : blackColor(), 1);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pen);
        painter.drawRect(C);
        pen.setDashPattern({6, 6});
        pen.setDashOffset(10);
        painter.setPen(pen);
        painter.drawPath(grid);
        painter.restore();
    }
    const auto circle = [&](const Rect& square) {
        // Each 40-point handle square inset by 14 gives a 12-point circle.
        const QRectF r = local(square.inset(14, 14));
        painter.drawEllipse(r);
    };
    painter.setPen(Qt::NoPen);
    painter.setBrush(redColor());
    // The frame's centre gets a solid red dot with no outline. The four corner handles are drawn
    // green at half opacity with a 2-point white outline.
    circle(cornerRect({_cropFrame.midX(), _cropFrame.midY()}));
    painter.setOpacity(0.5);
    painter.setBrush(greenColor());
    painter.setPen(QPen(whiteColor(), 2));
    for (const Rect& handle : {ltCornerRect(), rtCornerRect(), rbCornerRect(), lbCornerRect()})
        circle(handle);
    painter.setOpacity(1);
    painter.restore();
}
