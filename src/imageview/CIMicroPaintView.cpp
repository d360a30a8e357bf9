/*
 * Shows a background image A and a front image B blended through a painted mask, working on copies
 * reduced to a working size when the photo is large. The mask lives in an image accumulator that
 * starts black, and black shows A alone. viewBoundsDidChange builds the accumulator the first time
 * bounds arrive and loads the engine's stored mask or the owner's pending one. applyMask replaces
 * the whole mask and registers an undo that restores the previous mask through the owner. Output
 * goes back to full size: fullSizeMask scales by the factors set at construction, and resultImage
 * blends the original images.
 */
#include "imageview/CIMicroPaintView.h"

#include "controls/ImageAdditional.h"
#include "engine/PostProcessesManager.h"
#include "imageview/CICustomFilterTwoImages.h"
#include "imageview/CIFilterRadialBrush.h"
#include "imageview/CIMicroPaintViewOwner.h"
#include "imageview/MaskCompositing.h"
#include "platform/coreimage/Context.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"

#include <algorithm>
#include <cmath>

using namespace MaskCompositing;

namespace {

// The bitmap reduced to the working size with the kit's cover scaling.
coreimage::ImagePtr reduced(const graphics::ImagePtr& bitmap, QSizeF fit) {
    // Goes through QImage so the kit's cover scaling sets the size, then wraps the result back as
    // a Core Image picture.
    const QImage scaled = ImageAdditional::scaledImageToCover(ImageAdditional::toQImage(bitmap), fit);
    return coreimage::Image::imageWithCGImage(ImageAdditional::fromQImage(scaled));
}

} // namespace

CIMicroPaintView::CIMicroPaintView(const graphics::Rect& frame, graphics::ImagePtr frontImage,
                                   graphics::ImagePtr backgroundImage, QWidget* parent)
    : SampleCIView(parent), _originalFrontImage(std::move(frontImage)),
      _originalBackgroundImage(std::move(backgroundImage)) {
    setFrame(frame);
    setAttribute(Qt::WA_OpaquePaintEvent, false);

    registerFilters();
    _brushFilter = CIFilterRadialBrush::filterWithName("CIFilterRadialBrush");
    if (_brushFilter) {
        _brushFilter->setValue("inputColor0", graphics::Color{1, 1, 1, 0});
        _brushFilter->setValue("inputColor1", graphics::Color{1, 1, 1, 0});
        _brushFilter->setValue("inputRadius0", 10.0);
        _brushFilter->setValue("inputRadius1", 100.0);
        _brushFilter->setValue("inputSoftness", 1.0);
        _brushFilter->setValue("inputOpacity", _brushOpacity);
    }
    _compositeEraseFilter = coreimage::Filter::filterWithName("EraseFilter");
    _compositeFilter = coreimage::Filter::filterWithName("ComposeTwoMasks");

    _originA = coreimage::Image::imageWithCGImage(_originalBackgroundImage);
    _originB = coreimage::Image::imageWithCGImage(_originalFrontImage);
    _imageA = _originA;
    _imageB = _originB;
    // Working copies are made only when both images exist and the front's pixel count exceeds the
    // limit; otherwise A and B are the originals and the scale factors keep their initial values.
    if (_originalFrontImage && _originalBackgroundImage) {
        const QSize pixels(_originalFrontImage->width(), _originalFrontImage->height());
        const QSize working = workingSize(pixels);
        if (working != pixels) {
            // The kit's cover scaling rounds its target as workingSize does.
            _imageA = reduced(_originalBackgroundImage, QSizeF(working));
            _imageB = reduced(_originalFrontImage, QSizeF(working));
            // From pixel sizes, across and up: a photo whose points differ from its pixels, or a side
            // rounded on reduction, still gets a mask of exactly its size back.
            if (_imageB && _imageB->extent().width() > 0 && _imageB->extent().height() > 0) {
                // For example a 6000-pixel-wide original reduced to 2000 pixels gives 3.0.
                _scaleFactorFromOriginal = _originB->extent().width() / _imageB->extent().width();
                _scaleFactorFromOriginalY = _originB->extent().height() / _imageB->extent().height();
            }
        }
    }
    _pixelizeFilter = coreimage::Filter::filterWithName("CIPixellate");
    _pixelizeFilter->setValue("inputCenter", coreimage::Vector(1, 1));
    // The pixellate scale is the inverse of the horizontal factor, passed through float, so a
    // factor of 3 gives about 0.333.
    _pixelizeFilter->setValue("inputScale", double(float(1.0 / _scaleFactorFromOriginal)));
    resetCursorRects();
}

CIMicroPaintView::~CIMicroPaintView() {
    _needUndoAgainLater.cancel();
}

void CIMicroPaintView::registerFilters() {
    // A function-local static runs its initialiser once per process, so the three filters are
    // registered only once however many views are built.
    static const bool once = [] {
        CIFilterRadialBrush::registerFilter();
        CICustomFilterTwoImages::registerFilter("EraseFilter");
        CICustomFilterTwoImages::registerFilter("ComposeTwoMasks");
        return true;
    }();
    (void)once;
}

QSize CIMicroPaintView::workingSize(QSize pixels) {
    const double limit = maxSizeForSmallResolution().width();
    const double w = pixels.width(), h = pixels.height();
    // The limit is compared with the pixel count. Empty sizes and photos within it come back
    // unchanged.
    if (w <= 0 || h <= 0 || w * h <= limit) return pixels;
    const double longer = std::max(w, h), shorter = std::min(w, h);
    // Suppose the limit were 4,000,000 and the photo 4000×3000. Then sqrt(4,000,000 × 4/3) ≈
    // 2309.4, floored and minus 1 gives 2308, and fitting into 2308×2308 gives 2308×1731, which is
    // 3,995,148 pixels, under the limit.
    const double side = std::floor(std::sqrt(limit * longer / shorter)) - 1;
    const QSizeF fit = ImageAdditional::scaledSizeToFit(QSizeF(pixels), QSizeF(side, side));
    return QSize(qRound(fit.width()), qRound(fit.height()));
}

// ---- Display ----

void CIMicroPaintView::setShowMask(bool show) {
    // An unchanged value returns early, avoiding a re-render.
    if (show == _showMask) return;
    _showMask = show;
    validateMask();
}

void CIMicroPaintView::validateMask() {
    // A null composite, when an image is missing, leaves the shown picture as it is.
    if (const coreimage::ImagePtr picture = composedImage()) setImage(picture);
}

coreimage::ImagePtr CIMicroPaintView::composedImage() const {
    if (!_imageA || !_imageB) return nullptr;
    // Nothing painted yet: the background alone, as a black mask would show it.
    if (!_mask) return _imageA;
    if (!_showMask) return blend(_imageB, _imageA, _mask);
    // Painted areas are tinted red over the background, through an overlay built from the mask and
    // a white of alpha 0.8.
    const coreimage::ImagePtr overlay = composite("CISourceInCompositing", _mask, constant(1, 1, 1, 0.8));
    // The constant colour is cropped to A's extent, so the blend works on a picture of A's size.
    const coreimage::ImagePtr red = constant(1, 0, 0, 1)->imageByCroppingToRect(_imageA->extent());
    return blend(red, _imageA, overlay);
}

void CIMicroPaintView::setImage(coreimage::ImagePtr image, const graphics::Rect& dirtyRect) {
    // Every picture shown passes through the pixellate filter; a null image is passed on as null
    // rather than through the filter.
    _pixelizeFilter->setValue("inputImage", image);
    // The base repaints the dirty rectangle (all of the view for an infinite one): a dab redraws
    // its square, never the whole canvas.
    SampleCIView::setImage(image ? _pixelizeFilter->outputImage() : nullptr, dirtyRect);
}

graphics::Rect CIMicroPaintView::realFrame() const {
    // An unset, zero-size real frame falls back to the view's frame.
    return _realFrame.width() == 0 && _realFrame.height() == 0 ? frame() : _realFrame;
}

void CIMicroPaintView::viewBoundsDidChange(const graphics::Rect& bounds) {
    // Runs only while nothing is shown yet and both images exist, and skips bounds equal to the
    // current accumulator's extent.
    if (image() || !_imageA || !_imageB) return;
    if (_imageAccumulator && _imageAccumulator->extent() == bounds) return;
    std::unique_ptr<coreimage::ImageAccumulator> fresh = blackAccumulator();
    if (!fresh) return;
    // Whatever was already accumulated is composited over the fresh black one, so painting
    // survives the rebuild.
    if (_imageAccumulator)
        fresh->setImage(composite("CISourceOverCompositing", _imageAccumulator->image(), fresh->image()));
    _imageAccumulator = std::move(fresh);
    // Shows the blend at once, through the current mask or the black accumulator.
    setImage(blend(_imageB, _imageA, _mask ? _mask : _imageAccumulator->image()));

    coreimage::ImagePtr candidate;
    // The engine's stored mask is scaled to the working size and becomes both the current and the
    // starting mask.
    if (const coreimage::ImagePtr& engineMask = PostProcessesManager::sharedPostProcessesManager().mask()) {
        _isMaskCleared = false;
        candidate = scaledToSize(engineMask, _imageA->extent().size);
        _imageAccumulator->setImage(candidate);
        _mask = _imageAccumulator->image();
        _startMask = _mask;
        validateMask();
    }
    // The owner's pending mask takes precedence over the engine's. With neither,
    // applyMask(nullptr) leaves a black mask marked cleared.
    if (_owner && _owner->laterMaskApplying()) candidate = _owner->laterMaskApplying();
    // Undo registration is off while loading, so the initial mask is no undo step; the pending
    // mask is cleared so it is used once.
    if (_undoManager) _undoManager->disableUndoRegistration();
    applyMask(candidate);
    if (_owner) _owner->setLaterMaskApplying(nullptr);
    if (_undoManager) _undoManager->enableUndoRegistration();
}

std::unique_ptr<coreimage::ImageAccumulator> CIMicroPaintView::blackAccumulator() const {
    std::unique_ptr<coreimage::ImageAccumulator> accumulator =
        coreimage::ImageAccumulator::imageAccumulatorWithExtent(_imageA->extent(), kRGBA16);
    if (accumulator) accumulator->setImage(constant(0, 0, 0, 1));
    return accumulator;
}

// ---- Mask and output ----

coreimage::ImagePtr CIMicroPaintView::scaledToSize(const coreimage::ImagePtr& mask,
                                                   const graphics::Size& size) {
    const graphics::Rect e = mask->extent();
    // Infinite or empty extents, and masks already of the target size, come back unchanged.
    // Otherwise each axis is scaled separately: a 1000×750 mask brought to 2000×1500 scales by 2
    // and 2.
    if (e.isInfinite() || e.width() <= 0 || e.height() <= 0) return mask;
    if (e.width() == size.width && e.height() == size.height) return mask;
    return PostProcessesManager::scaledImageFromImage(mask, size.width / e.width(), size.height / e.height());
}

void CIMicroPaintView::registerUndoStep() {
    if (_undoManager && _owner) {
        CIMicroPaintViewOwner* owner = _owner;
        // The undo captures the mask as undoMask() returns it at this moment, that is, before the
        // change.
        _undoManager->registerUndo(owner, [owner, previous = undoMask()] { owner->applyMask(previous); });
    }
    // The stack-changed notification is posted even without an undo manager or owner.
    foundation::NotificationCenter::defaultCenter().postNotificationName(UndoManagerStackChanged);
}

void CIMicroPaintView::applyMask(coreimage::ImagePtr mask) {
    if (!_imageA) return;
    // Registered before the accumulator changes, so the captured mask is the old one.
    registerUndoStep();
    if (!_imageAccumulator) _imageAccumulator = blackAccumulator();
    if (!_imageAccumulator) return;
    if (mask) {
        _imageAccumulator->setImage(scaledToSize(mask, _imageA->extent().size));
        _mask = _imageAccumulator->image();
        validateMask();
        _isMaskCleared = false;
    } else {
        _imageAccumulator->setImage(constant(0, 0, 0, 1));
        _mask = _imageAccumulator->image();
        validateMask();
        _isMaskCleared = true;
    }
    // undoMask then rebuilds a black accumulator with the new mask drawn in, so _mask comes from a
    // fresh accumulator. If setImage fails, the old one is kept.
    _neeUpdateAccumulator = true;
    undoMask();
}

coreimage::ImagePtr CIMicroPaintView::undoMask() {
    if (_neeUpdateAccumulator && _imageAccumulator) {
        std::unique_ptr<coreimage::ImageAccumulator> rebuilt = blackAccumulator();
        if (rebuilt && _mask && rebuilt->setImage(_mask)) {
            _imageAccumulator = std::move(rebuilt);
            _mask = _imageAccumulator->image();
        }
        _neeUpdateAccumulator = false;
    }
    return _mask;
}

coreimage::ImagePtr CIMicroPaintView::fullSizeMask() const {
    if (!_mask) return nullptr;
    // When the working size equals the original, the mask is returned as it is.
    if (_scaleFactorFromOriginal == 1 && _scaleFactorFromOriginalY == 1) return _mask;
    return PostProcessesManager::scaledImageFromImage(_mask, _scaleFactorFromOriginal,
                                                      _scaleFactorFromOriginalY);
}

graphics::ImagePtr CIMicroPaintView::resultImage() {
    if (!image() || !_mask || !_originA || !_originB) return nullptr;
    // Always the blend of the full-size images: the picture on screen may be the red mask overlay.
    return coreimage::render(blend(_originB, _originA, fullSizeMask()), 8);
}

coreimage::ImagePtr CIMicroPaintView::originalSizeMask() {
    // Returns null for a cleared mask; otherwise the full-size mask drawn into an 8-bit
    // premultiplied accumulator of the original's extent.
    if (isMaskCleared() || !_originA) return nullptr;
    std::unique_ptr<coreimage::ImageAccumulator> full =
        coreimage::ImageAccumulator::imageAccumulatorWithExtent(_originA->extent(),
                                                                coreimage::kRGBA8Premultiplied);
    if (!full || !full->setImage(fullSizeMask())) return nullptr;
    return full->image();
}

bool CIMicroPaintView::isMaskCleared() const {
    if (_isMaskCleared || !_mask) return true;
    // The mask is rendered and tested for all black, so a mask painted and then fully erased
    // counts as cleared, as does a failed render.
    const graphics::ImagePtr bitmap = coreimage::render(_mask, 8);
    if (!bitmap) return true;
    return ImageAdditional::isBlackColorImage(ImageAdditional::toQImage(bitmap));
}
