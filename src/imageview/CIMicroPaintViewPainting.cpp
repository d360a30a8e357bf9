// The painting half of the mask canvas: strokes, whole-mask operations, undo, brush preview.
#include "imageview/CIFilterRadialBrush.h"
#include "imageview/CIMicroPaintView.h"
#include "imageview/CIMicroPaintViewOwner.h"
#include "imageview/DabStamp.h"
#include "imageview/DabWalk.h"
#include "imageview/MaskCompositing.h"
#include "platform/coreimage/BitmapImage.h"
#include "platform/coreimage/Context.h"
#include "platform/coreimage/PixelIO.h"
#include "platform/coreimage/PixelRect.h"
#include "platform/coreimage/ScratchBuffer.h"
#include "platform/graphics/ParallelRows.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPixmap>
#include <QTabletEvent>
#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace MaskCompositing;

namespace {

// The green of a row of a mask as the renderer reads it (8-bit levels times 1/255, 16-bit ones
// divided by 65535), straight from its stored bytes; false when the mask is not stored pixels of
// such a layout.
bool storedGreens(const coreimage::ImagePtr& mask, const coreimage::PixelRect& row, float* level) {
    const auto* bitmap = dynamic_cast<const coreimage::BitmapImage*>(mask.get());
    if (!bitmap) return false;
    const graphics::PixelFormat& f = bitmap->format();
    const int g = f.indexOf(graphics::Channel::G);
    // Straight-alpha layouts, layouts without a green channel and depths other than 8 or 16 bits
    // return false, and the caller then renders the row instead.
    if (g < 0 || (f.hasAlpha() && !f.premultiplied) || !(f.bitsPerComponent == 8 || f.bitsPerComponent == 16))
        return false;
    const size_t step = size_t(f.bytesPerPixel());
    for (int x = row.x; x < row.maxX();) {
        int run = 0;
        // A run is a stretch of contiguous stored pixels starting at x. It is clamped to the row's
        // end below, and the loop continues with the next run.
        const uint8_t* p = bitmap->storedPixels(x, row.y, run);
        if (!p) return false;
        run = std::min(run, row.maxX() - x);
        float* o = level + (x - row.x);
        int i = 0;
#if defined(__SSE2__)
        // Four pixels at a time where the green is the second component, as in the canvas's masks.
        if (g == 1 && f.bitsPerComponent == 8) {
            const __m128i byte = _mm_set1_epi32(0xff);
            const __m128 scale = _mm_set1_ps(1.0f / 255.0f);
            for (; i + 4 <= run; i += 4) {
                // Loads 16 bytes, which are four 4-byte pixels. Shifting each 32-bit pixel right
                // by 8 and masking with 0xff leaves its second byte, the green.
                const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + size_t(i) * 4));
                const __m128i green = _mm_and_si128(_mm_srli_epi32(four, 8), byte);
                _mm_storeu_ps(o + i, _mm_mul_ps(_mm_cvtepi32_ps(green), scale));
            }
        } else if (g == 1) {
            // Each 64-bit lane holds one pixel of four 16-bit components. Shifting right by 16 and
            // keeping the low 16 bits leaves that pixel's green.
            const __m128i word = _mm_set_epi32(0, 0xffff, 0, 0xffff);
            const __m128 full = _mm_set1_ps(65535.0f);
            for (; i + 4 <= run; i += 4) {
                const uint8_t* q = p + size_t(i) * 8;
                const __m128i two = _mm_and_si128(
                    _mm_srli_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), 16), word);
                const __m128i next = _mm_and_si128(
                    _mm_srli_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16)), 16), word);
                // Each shuffle moves its two greens into the low 64 bits, and the unpack joins
                // both halves into four greens in pixel order.
                const __m128i green = _mm_unpacklo_epi64(_mm_shuffle_epi32(two, _MM_SHUFFLE(3, 1, 2, 0)),
                                                         _mm_shuffle_epi32(next, _MM_SHUFFLE(3, 1, 2, 0)));
                _mm_storeu_ps(o + i, _mm_div_ps(_mm_cvtepi32_ps(green), full));
            }
        }
#endif
        // The scalar loop finishes what the four-pixel loop left over and handles every other
        // layout.
        if (f.bitsPerComponent == 8) {
            for (; i < run; ++i)
                o[i] = float(p[size_t(i) * step + size_t(g)]) * (1.0f / 255.0f);
        } else {
            for (; i < run; ++i) {
                uint16_t v;
                std::memcpy(&v, p + size_t(i) * step + 2 * size_t(g), 2);
                o[i] = float(v) / 65535.0f;
            }
        }
        x += run;
    }
    return true;
}

} // namespace

// Returns null until the committed accumulator exists. The buffer is then made with the same
// extent, 8-bit premultiplied, filled opaque black. If creation fails, the next call tries again.
coreimage::ImageAccumulator* CIMicroPaintView::imageAccumulatorDrawing() {
    if (!_imageAccumulator) return nullptr;
    if (!_imageAccumulatorDrawing) {
        _imageAccumulatorDrawing = coreimage::ImageAccumulator::imageAccumulatorWithExtent(
            _imageAccumulator->extent(), coreimage::kRGBA8Premultiplied);
        if (_imageAccumulatorDrawing) _imageAccumulatorDrawing->setImage(constant(0, 0, 0, 1));
    }
    return _imageAccumulatorDrawing.get();
}

void CIMicroPaintView::mouseDown(graphics::Point location, double pressure) {
    if (isHandTool()) {
        const graphics::Rect own = frame(), real = realFrame();
        _dragged = true;
        _drawing = false;
        // The anchor is the pointer in the parent minus the image's origin, which panTo uses to
        // move the image with the pointer.
        _startPoint = {own.minX() + location.x - real.minX(), own.minY() + location.y - real.minY()};
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    _dragged = false;
    _drawing = true;
    // While painting the outline is drawn opaque, at the pen's pressure.
    if (!_drawsBrushRing && !_moveImage) {
        const QImage picture =
            brushCursorImage(_brushSize * pressure, _brushSoftness, _eraseMask, true, devicePixelRatioF());
        if (!picture.isNull()) setCursor(brushCursor(picture));
    }
    // The undo step records the mask as it was before this stroke.
    if (_needUndo) registerUndoStep();
    if (_brushFilter) _brushFilter->setValue("inputOpacity", 1.0);
    // Fixing the mode here keeps a mid-stroke setEraseMask from mixing modes within one stroke.
    _strokeErases = _eraseMask;
    // Erasing works on the committed mask itself: at its own depth, so a stroke loses no levels.
    const graphics::PixelFormat strokeFormat = _strokeErases ? kRGBA16 : coreimage::kRGBA8Premultiplied;
    // The buffer is remade when the stroke's format differs from its own. For example, an erase
    // after a paint stroke replaces the 8-bit buffer with a 16-bit one.
    if (_imageAccumulatorDrawing && !(_imageAccumulatorDrawing->format() == strokeFormat) &&
        _imageAccumulator)
        _imageAccumulatorDrawing = coreimage::ImageAccumulator::imageAccumulatorWithExtent(
            _imageAccumulator->extent(), strokeFormat);
    coreimage::ImageAccumulator* stroke = imageAccumulatorDrawing();
    if (stroke) {
        stroke->clear();
        // Erasing starts from the current mask, or black, and the dabs wear it down. Painting
        // starts from black, and the old mask is kept in _previousMask to be combined in
        // mouseDragged.
        if (_strokeErases) {
            stroke->setImage(_mask ? _mask : constant(0, 0, 0, 1));
        } else {
            _previousMask = _mask;
            stroke->setImage(constant(0, 0, 0, 1));
        }
    }
    // The press itself stamps the first dab.
    mouseDragged(location, pressure);
}

void CIMicroPaintView::stampDab(graphics::Point at, double outerRadius) {
    coreimage::ImageAccumulator* stroke = imageAccumulatorDrawing();
    const coreimage::FilterPtr& combine = _strokeErases ? _compositeEraseFilter : _compositeFilter;
    if (!stroke || !combine) return;
    _brushFilter->setValue("inputCenter", coreimage::Vector(at.x, at.y));
    // The brush written into the buffer directly; the filters below give the same bytes, slower.
    const std::optional<graphics::Color> colour0 = coreimage::asColor(_brushFilter->value("inputColor0"));
    const std::optional<graphics::Color> colour1 = coreimage::asColor(_brushFilter->value("inputColor1"));
    const std::optional<double> radius0 = coreimage::asNumber(_brushFilter->value("inputRadius0"));
    const std::optional<double> radius1 = coreimage::asNumber(_brushFilter->value("inputRadius1"));
    const std::optional<double> opacity = coreimage::asNumber(_brushFilter->value("inputOpacity"));
    // The direct stamp is used only when all five brush values read back and DabStamp accepts
    // them. Otherwise the filters below are used.
    if (colour0 && colour1 && radius0 && radius1 && opacity &&
        DabStamp{at, *colour0, *colour1, *radius0, *radius1, *opacity}.stamp(*stroke, _strokeErases,
                                                                             outerRadius))
        return;
    combine->setValue("inputImage", _brushFilter->outputImage());
    combine->setValue("inputImageSecond", stroke->image());
    // Only the pixels the combined image covers (centres inside the dab's square): a pixel of the
    // rim outside it would be written transparent, a black seam in the stroke.
    const coreimage::PixelRect covered = coreimage::pixelsInside(
        graphics::Rect(at.x - outerRadius, at.y - outerRadius, 2 * outerRadius, 2 * outerRadius));
    if (covered.isEmpty()) return;
    if (const coreimage::ImagePtr combined = combine->outputImage())
        stroke->setImage(combined, graphics::Rect(covered.x, covered.y, covered.width, covered.height));
}

void CIMicroPaintView::mouseDragged(graphics::Point location, double pressure) {
    if (isHandTool()) {
        if (_dragged) panTo({frame().minX() + location.x, frame().minY() + location.y});
        return;
    }
    // A drag without a running stroke, for example one whose press went to the hand tool, starts
    // one here.
    if (!_drawing) {
        mouseDown(location, pressure);
        return;
    }
    if (!_brushFilter || !imageAccumulatorDrawing() || !_imageA || !(scale() > 0)) return;
    const graphics::Rect real = realFrame(), own = frame();
    // Converts to working pixels. The location is offset by the view's position inside the whole
    // zoomed image and then divided by the scale. For example, x 100 with an offset of 20 at scale
    // 0.5 gives 240.
    const graphics::Point next{(location.x + (own.minX() - real.minX())) / scale(),
                               (location.y + (own.minY() - real.minY())) / scale()};
    const std::optional<graphics::Point> previous = _lastDrawedPoint;
    _lastDrawedPoint = next;

    const DabWalk::Radii radii = DabWalk::radii(_brushSize, scale(), pressure, _brushSoftness);
    _brushFilter->setValue("inputRadius0", radii.inner);
    _brushFilter->setValue("inputRadius1", radii.outer);
    // Erasing applies the opacity squared in the dab. Painting stamps at full strength and applies
    // the stroke's alpha afterwards.
    _brushFilter->setValue("inputOpacity", _strokeErases ? _brushOpacity * _brushOpacity : 1.0);
    _brushFilter->setValue("inputColor0", graphics::Color{1, 1, 1, 1});

    const DabWalk walk = DabWalk::walk(previous, next, radii.outer);
    // A deferred walk stamps nothing and restores the previous point. The next event is then
    // measured from the last stamped point.
    if (walk.deferred) {
        _lastDrawedPoint = previous;
        return;
    }
    if (walk.dabs.empty()) return;
    // The last event's picture, mask and filters hold the stroke buffer's snapshot, so each dab
    // would copy every block it touches. They are made again below: let go of them, and the dabs
    // write in place. A snapshot held elsewhere (an undo step) still keeps its bytes.
    if (_strokePicture.shown && image() == _strokePicture.shown) releaseImage();
    _strokePicture = {};
    _mask.reset();
    if (_compositeFilter) _compositeFilter->setValue("inputImageSecond", coreimage::FilterValue{});
    _pixelizeFilter->setValue("inputImage", coreimage::FilterValue{});
    for (const graphics::Point& dab : walk.dabs)
        stampDab(dab, radii.outer);
    _neeUpdateAccumulator = true;

    // For example, opacity 0.5 gives alpha 1 - 0.25 = 0.75. The same alpha is used in the brush
    // preview.
    const double alpha = 1 - (1 - _brushOpacity) * (1 - _brushOpacity);
    const coreimage::ImagePtr strokeBuffer = _imageAccumulatorDrawing->image();
    const coreimage::ImagePtr strokeImage =
        _strokeErases ? strokeBuffer
                      : composite("CISourceInCompositing", strokeBuffer, constant(1, 1, 1, alpha));
    // When painting with an earlier mask, the new mask is the stroke combined with that mask.
    // fillCachePixels reproduces this as the larger of the two.
    if (_previousMask && !_strokeErases) {
        _compositeFilter->setValue("inputImage", _previousMask);
        _compositeFilter->setValue("inputImageSecond", strokeImage);
        _mask = _compositeFilter->outputImage();
    } else {
        _mask = strokeImage;
    }

    // View points per working pixel: a 1000-point image of a 2000-pixel working width gives 0.5.
    // The walk's redraw area is mapped back into the view with the offset used above, reversed.
    const double toView = real.width() / _imageA->extent().width();
    const graphics::Rect area = walk.redrawArea;
    const graphics::Rect inView(area.minX() * toView - (own.minX() - real.minX()),
                                area.minY() * toView - (own.minY() - real.minY()), area.width() * toView,
                                area.height() * toView);
    _strokePicture = {};
    if (const coreimage::ImagePtr picture = composedImage()) {
        setImage(picture, inView);
        // The shortcut picture is kept only for a paint stroke with an earlier mask and the
        // overlay off, the one case fillCachePixels reproduces.
        if (_previousMask && !_strokeErases && !_showMask)
            _strokePicture = {image(), _imageB, _imageA, _previousMask, strokeBuffer, float(alpha)};
    }
    _isMaskCleared = false;
}

bool CIMicroPaintView::pixellatesInPlace(const coreimage::PixelRect& pixels) const {
    const std::optional<double> scale = coreimage::asNumber(_pixelizeFilter->value("inputScale"));
    const std::optional<coreimage::Vector> centre =
        coreimage::asVector(_pixelizeFilter->value("inputCenter"));
    // For example, scale 1 with centre 0 maps each pixel i to floor(i + 0.5) = i. Scale 2 maps
    // pixel 0 to 1, so this returns false.
    if (!scale || !centre || !(*scale > 0)) return false;
    // The pixellate stage's choice of source pixel along an axis.
    const auto source = [s = *scale](int i, double c) {
        const double cell = std::floor((i + 0.5 - c) / s);
        return std::floor(c + (cell + 0.5) * s);
    };
    for (int x = pixels.x; x < pixels.maxX(); ++x)
        if (source(x, centre->x()) != x) return false;
    for (int y = pixels.y; y < pixels.maxY(); ++y)
        if (source(y, centre->y()) != y) return false;
    return true;
}

bool CIMicroPaintView::fillCachePixels(const coreimage::PixelRect& pixels, uint8_t* top, size_t rowBytes) {
    const StrokePicture& p = _strokePicture;
    // Returning false leaves the area to the renderer's usual evaluation of the filter chain.
    if (!p.shown || image() != p.shown || pixels.isEmpty()) return false;
    // Outside either mask's extent the chain's masks are transparent, which the rows below do not
    // reproduce; the canvas never draws there, but the renderer would.
    const coreimage::PixelRect masks = coreimage::pixelsInside(p.previous->extent())
                                           .intersection(coreimage::pixelsInside(p.stroke->extent()));
    if (masks.intersection(pixels) != pixels || !pixellatesInPlace(pixels)) return false;
    // Bands of rows on the row threads, as the renderer would split them.
    struct Band {
        const StrokePicture& picture;
        const coreimage::PixelRect& pixels;
        uint8_t* top;
        size_t rowBytes;
    } band{p, pixels, top, rowBytes};
    graphics::parallelRows(pixels.height, size_t(pixels.width), [b = &band](int first, int end) {
        const size_t width = size_t(b->pixels.width), floats = width * 4;
        // One scratch block holds front, back and out at four floats per pixel, then the two green
        // rows at one float per pixel.
        coreimage::ScratchBuffer rows(floats * 3 + width * 2);
        float* front = rows.get();
        float* back = front + floats;
        float* out = back + floats;
        float* previous = out + floats;
        float* stroke = previous + width;
        // Of the masks only the green counts: read from their bytes, or rendered (into `out`,
        // written only later) when they are not stored pixels.
        const auto greens = [&](const coreimage::ImagePtr& mask, const coreimage::PixelRect& row,
                                float* level) {
            if (storedGreens(mask, row, level)) return;
            // out is free to use here, because it is rendered into before the blend writes the
            // row.
            mask->render(row, out);
            for (size_t i = 0; i < width; ++i)
                level[i] = out[4 * i + 1];
        };
        for (int r = first; r < end; ++r) {
            // r counts from the top while pixel rows are y-up. For pixels starting at y 10 with
            // height 4, r = 0 reads row 13.
            const coreimage::PixelRect row{b->pixels.x, b->pixels.maxY() - 1 - r, b->pixels.width, 1};
            b->picture.front->render(row, front);
            b->picture.back->render(row, back);
            greens(b->picture.previous, row, previous);
            greens(b->picture.stroke, row, stroke);
            const float alpha = b->picture.alpha;
            for (size_t i = 0; i < width; ++i) {
                // "ComposeTwoMasks" of the first mask and the stroke in its alpha
                // ("CISourceInCompositing"); "CIBlendWithMask" reads its green.
                const float w = std::max(previous[i], stroke[i] * alpha), rest = 1.0f - w;
                for (size_t k = 0; k < 4; ++k)
                    out[4 * i + k] = front[4 * i + k] * w + back[4 * i + k] * rest;
            }
            coreimage::writePixels(out, b->pixels.width, b->top + size_t(r) * b->rowBytes,
                                   coreimage::kRGBA8Premultiplied);
        }
    });
    return true;
}

void CIMicroPaintView::mouseUp() {
    _lastDrawedPoint.reset();
    // Ends a hand drag and gives back the open hand or brush cursor.
    if (_dragged) {
        _dragged = false;
        _drawing = false;
        resetCursorRects();
        return;
    }
    if (!_drawing) return;
    _needUndo = false;
    _needUndoAgainLater.cancel();
    // needUndoAgain runs at once and again 0.1 seconds later. Any earlier pending call is
    // cancelled, so only one stays queued.
    _needUndoAgainLater = foundation::MainQueue::after(0.1, [this] { needUndoAgain(); });
    needUndoAgain();
    // Committing through the accumulator makes the mask its rendered pixels rather than the
    // stroke's filter chain.
    if (_imageAccumulator && _mask) {
        _imageAccumulator->clear();
        _imageAccumulator->setImage(_mask);
        _mask = _imageAccumulator->image();
    }
    _previousMask.reset();
    _drawing = false;
    _dragged = false;
    resetCursorRects();
}

void CIMicroPaintView::needUndoAgain() {
    _needUndo = true;
    undoMask();
}

void CIMicroPaintView::clearMask() {
    // The flag is set before applyMask, which is passed null and clears the mask to black.
    _isMaskCleared = true;
    applyMask(nullptr);
}

void CIMicroPaintView::invertMask() {
    if (!_imageAccumulator) return;
    // The undo step is registered before the mask changes, so undo returns to the mask before
    // inversion.
    registerUndoStep();
    coreimage::FilterPtr invert = coreimage::Filter::filterWithName("CIColorInvert");
    // On an opaque grey mask, each level v becomes 1 - v.
    invert->setValue("inputImage", _imageAccumulator->image());
    _imageAccumulator->setImage(invert->outputImage());
    _mask = _imageAccumulator->image();
    validateMask();
    // An inverted mask is no longer known to be black; the pixels decide.
    _isMaskCleared = false;
    _neeUpdateAccumulator = true;
    undoMask();
}

void CIMicroPaintView::restoreStartMask() {
    if (_startMask)
        applyMask(_startMask);
    else
        clearMask();
}

// A transparent-to-white dab is drawn over opaque black. For example, brush 40 with softness 100
// gives radii 0 and 20, centred in the picture.
graphics::ImagePtr CIMicroPaintView::previewImageWithSize(QSize size, double brushSize, double brushSoftness,
                                                          double brushOpacity) {
    const double w = size.width(), h = size.height();
    if (w < 1 || h < 1) return nullptr;
    // A brush of its own: the strokes' opacity and centre never reach the preview.
    coreimage::FilterPtr brush = CIFilterRadialBrush::filterWithName("CIFilterRadialBrush");
    if (!brush) return nullptr;
    brush->setValue("inputRadius0", (1 - brushSoftness / 100) * brushSize * 0.5);
    brush->setValue("inputRadius1", brushSize * 0.5);
    brush->setValue("inputColor0", graphics::Color{1, 1, 1, brushOpacity * brushOpacity});
    brush->setValue("inputColor1", graphics::Color{1, 1, 1, 0});
    brush->setValue("inputSoftness", 1.0);
    brush->setValue("inputOpacity", 1.0);
    brush->setValue("inputCenter", coreimage::Vector(w / 2, h / 2));
    // Mirrors a paint stroke's opacity: the colour's alpha is opacity squared and the source-in
    // alpha is 1 - (1 - opacity) squared.
    const coreimage::ImagePtr dab = composite("CISourceInCompositing", brush->outputImage(),
                                              constant(1, 1, 1, 1 - (1 - brushOpacity) * (1 - brushOpacity)));
    std::unique_ptr<coreimage::ImageAccumulator> background =
        coreimage::ImageAccumulator::imageAccumulatorWithExtent(
            graphics::Rect(0, 0, std::max(brushSize, w), std::max(brushSize, h)),
            coreimage::kRGBA8Premultiplied);
    if (!background || !dab) return nullptr;
    background->setImage(constant(0, 0, 0, 1));
    const coreimage::ImagePtr shown = composite("CISourceOverCompositing", dab, background->image())
                                          ->imageByCroppingToRect(graphics::Rect(0, 0, w, h));
    return coreimage::Context().createCGImage(shown, graphics::Rect(0, 0, w, h));
}

// ---- Pointer events: y-up locations in the view ----

void CIMicroPaintView::mousePressEvent(QMouseEvent* event) {
    // The ring follows every press. Only the left button paints, with y flipped from Qt's y-down
    // to y-up and pressure 1.
    movePointer(event->position());
    if (event->button() != Qt::LeftButton) return;
    mouseDown(graphics::Point{event->position().x(), height() - event->position().y()}, 1.0);
}

void CIMicroPaintView::mouseMoveEvent(QMouseEvent* event) {
    movePointer(event->position());
    // Moves without the left button only move the ring.
    if (!(event->buttons() & Qt::LeftButton)) return;
    mouseDragged(graphics::Point{event->position().x(), height() - event->position().y()}, 1.0);
}

void CIMicroPaintView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click with the hand fits the image; painting takes it as another press.
    if (isHandTool())
        zoomToFitRect(graphics::Rect(0, 0, 0, 0));
    else
        mousePressEvent(event);
}

void CIMicroPaintView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) mouseUp();
}

void CIMicroPaintView::tabletEvent(QTabletEvent* event) {
    const graphics::Point at{event->position().x(), height() - event->position().y()};
    switch (event->type()) {
    case QEvent::TabletPress:
        mouseDown(at, event->pressure());
        break;
    case QEvent::TabletMove:
        // A pen hovering or dragging without a running stroke is ignored here, because
        // mouseDragged would otherwise start a stroke.
        if (_drawing) mouseDragged(at, event->pressure());
        break;
    case QEvent::TabletRelease:
        mouseUp();
        break;
    default:
        return;
    }
    // Accepting the event keeps Qt from sending the same pen action again as a mouse event. Other
    // tablet events return above without being accepted.
    event->accept();
}
