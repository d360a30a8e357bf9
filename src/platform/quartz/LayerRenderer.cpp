#include "platform/quartz/LayerRenderer.h"

#include "platform/appkit/PictureMemory.h"
#include "platform/graphics/ParallelRows.h"
#include "platform/quartz/AreaScale.h"
#include "platform/quartz/Layer.h"
#include "platform/quartz/LayerRenderCache.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace quartz {

namespace {

QTransform toQt(const graphics::AffineTransform& t) {
    return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty);
}

bool sameContents(const std::weak_ptr<const QImage>& kept, const Contents& contents) {
    return !kept.expired() && kept.lock() == contents;
}

// One level down: each pixel the mean of a 2x2 block (edges repeat on odd sides). Every byte is
// averaged alone, so opaque R,G,B,X stays R,G,B,X.
QImage halved(const QImage& source) {
    const int w = std::max(1, source.width() / 2), h = std::max(1, source.height() / 2);
    QImage out = appkit::newPicture(
        w, h,
        source.format() == QImage::Format_RGBX8888 ? source.format() : QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return out;
    const int sw = source.width(), sh = source.height();
    const uchar* from = source.constBits();
    const size_t fromStride = size_t(source.bytesPerLine());
    uchar* to = out.bits(); // rows are written from several threads: no detaching in between
    const size_t toStride = size_t(out.bytesPerLine());
    graphics::parallelRows(h, size_t(w) * 4, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto* r0 =
                reinterpret_cast<const uint32_t*>(from + size_t(std::min(2 * y, sh - 1)) * fromStride);
            const auto* r1 =
                reinterpret_cast<const uint32_t*>(from + size_t(std::min(2 * y + 1, sh - 1)) * fromStride);
            auto* o = reinterpret_cast<uint32_t*>(to + size_t(y) * toStride);
            for (int x = 0; x < w; ++x) {
                const int x0 = std::min(2 * x, sw - 1), x1 = std::min(2 * x + 1, sw - 1);
                const uint32_t a = r0[x0], b = r0[x1], c = r1[x0], d = r1[x1];
                // Two channels at a time in 10-bit lanes: no carry between them.
                const uint32_t rb =
                    ((a & 0xff00ff) + (b & 0xff00ff) + (c & 0xff00ff) + (d & 0xff00ff) + 0x20002) >> 2;
                const uint32_t ag = (((a >> 8) & 0xff00ff) + ((b >> 8) & 0xff00ff) + ((c >> 8) & 0xff00ff) +
                                     ((d >> 8) & 0xff00ff) + 0x20002) >>
                                    2;
                o[x] = (rb & 0xff00ff) | ((ag & 0xff00ff) << 8);
            }
        }
    });
    return out;
}

// The mipmap level whose pixels are at least `needed` of the contents' (1 = full size), in a
// premultiplied format. Opaque R,G,B,X contents are halved as they are and only the level drawn
// is converted: a picture fitted to the view never converts its whole size.
QImage firstLevel(const QImage& contents) {
    const QImage::Format f = contents.format();
    return f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_RGB32 ||
                   f == QImage::Format_RGBX8888
               ? contents
               : contents.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Halves the last of `levels` until one is at `needed` of the first's pixels; answers its index.
size_t extendLevels(std::vector<QImage>& levels, double needed) {
    double scale = 1;
    size_t index = 0;
    while (scale / 2 >= needed) {
        if (index + 1 >= levels.size()) {
            const QImage& last = levels.back();
            if (last.width() == 1 && last.height() == 1) break;
            QImage next = halved(last);
            if (next.isNull()) break;
            levels.push_back(std::move(next));
        }
        ++index;
        scale /= 2;
    }
    return index;
}

std::vector<QImage>& levelsOf(LayerRenderCache& cache, const Contents& contents) {
    if (!sameContents(cache.mipContents, contents)) {
        cache.mipContents = contents;
        cache.levels.clear();
        cache.levels.push_back(firstLevel(*contents));
    }
    return cache.levels;
}

// The level a paint at `needed` of the first's pixels draws, converted in place where it is R,G,B,X.
QImage& drawnLevel(std::vector<QImage>& levels, double needed) {
    QImage& chosen = levels[extendLevels(levels, needed)];
    if (chosen.format() == QImage::Format_RGBX8888)
        chosen = chosen.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return chosen;
}

const QImage& level(LayerRenderCache& cache, const Contents& contents, double needed) {
    return drawnLevel(levelsOf(cache, contents), needed);
}

// The first level at `size` device pixels, as a steady paint draws it: its own pixels at that
// size, else reduced from the level nearest above.
QImage scaledTo(std::vector<QImage>& levels, QSize size) {
    const QImage& first = levels.front();
    if (size == first.size()) return drawnLevel(levels, 1);
    const double needed =
        std::max(double(size.width()) / first.width(), double(size.height()) / first.height());
    const QImage& from = drawnLevel(levels, needed);
    QImage reduced = areaScaled(from, size);
    // Larger one way (a layer stretched along one side): Qt's scaling.
    return reduced.isNull() ? from.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : reduced;
}

// Three box passes each way over premultiplied pixels: close to a Gaussian.
void boxBlur(QImage& image, int radius) {
    if (radius < 1) return;
    const int w = image.width(), h = image.height();
    // The rounded mean of a window by its sum: a look-up instead of a division per component.
    const uint32_t window = uint32_t(2 * radius + 1);
    std::vector<uint8_t> mean(255 * window + 1);
    for (uint32_t s = 0; s < mean.size(); ++s)
        mean[s] = uint8_t((s + window / 2) / window);
    // One row or column blurred in place through `line`.
    auto pass = [radius, &mean](uint32_t* first, int count, ptrdiff_t step, std::vector<uint32_t>& line) {
        for (int i = 0; i < count; ++i)
            line[size_t(i)] = first[i * step];
        uint32_t sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            if (i < 0 || i >= count) return;
            const uint32_t p = line[size_t(i)];
            for (int c = 0; c < 4; ++c)
                sum[c] += uint32_t(sign) * ((p >> (8 * c)) & 0xff);
        };
        for (int i = -radius; i < radius; ++i)
            add(i, 1);
        for (int i = 0; i < count; ++i) {
            add(i + radius, 1);
            uint32_t out = 0;
            for (int c = 0; c < 4; ++c)
                out |= uint32_t(mean[sum[c]]) << (8 * c);
            first[i * step] = out;
            add(i - radius, -1);
        }
    };
    uint32_t* base = reinterpret_cast<uint32_t*>(image.bits());
    const ptrdiff_t stride = image.bytesPerLine() / 4;
    // Rows, then columns, are blurred apart from each other: bands of them go to threads.
    for (int round = 0; round < 3; ++round) {
        graphics::parallelRows(h, size_t(w), [&](int y0, int y1) {
            auto line = std::vector<uint32_t>(size_t(w));
            for (int y = y0; y < y1; ++y)
                pass(base + y * stride, w, 1, line);
        });
        graphics::parallelRows(w, size_t(h), [&](int x0, int x1) {
            auto line = std::vector<uint32_t>(size_t(h));
            for (int x = x0; x < x1; ++x)
                pass(base + x, h, stride, line);
        });
    }
}

// Layer spaces are mapped to device pixels; the painter is given them through `toPainter`, its
// own (logical) units, so a picture made at its device size is drawn one pixel for one.
void drawShadow(QPainter& painter, const Layer& layer, const QRectF& r, const QTransform& m,
                const QTransform& toPainter, bool moving) {
    const double s = std::sqrt(std::fabs(m.determinant()));
    if (s <= 0) return;
    const QSize size(std::max(1, int(std::lround(r.width() * s))),
                     std::max(1, int(std::lround(r.height() * s))));
    const double radius = layer.shadowRadius() * s;
    QColor colour = layer.shadowColor();
    colour.setAlphaF(float(colour.alphaF() * layer.shadowOpacity()));
    const Contents& contents = layer.contents();
    LayerRenderCache& cache = layer.renderCache();
    // An opaque picture casts the shadow of its bounds: a new one (an undo's photo) of the same
    // size keeps the blurred shadow instead of drawing and blurring it again.
    const bool ofContents = contents && contents->hasAlphaChannel();
    const bool sameShape = !cache.shadow.isNull() && cache.shadowColour == colour.rgba() &&
                           cache.shadowOfContents == ofContents &&
                           (!ofContents || sameContents(cache.shadowContents, contents));
    // While the layer changes size, the kept shadow is stretched rather than blurred every frame.
    const bool stretch = sameShape && moving && (cache.shadowSize != size || cache.shadowRadius != radius);
    if (!stretch && (!sameShape || cache.shadowSize != size || cache.shadowRadius != radius)) {
        const int box = int(std::lround(radius / 2));
        const int pad = 3 * box + 1;
        const QSize padded(size.width() + 2 * pad, size.height() + 2 * pad);
        // The kept shadow's memory serves again at the same size (a new picture of the same photo's
        // size), rather than fresh memory to fault in.
        QImage shadow = std::move(cache.shadow);
        if (shadow.size() != padded || !shadow.isDetached())
            shadow = QImage(padded, QImage::Format_ARGB32_Premultiplied);
        if (shadow.isNull()) return;
        shadow.fill(Qt::transparent);
        {
            QPainter p(&shadow);
            const QRect shape(pad, pad, size.width(), size.height());
            if (ofContents) {
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawImage(shape, level(cache, contents, double(size.width()) / contents->width()));
                p.setCompositionMode(QPainter::CompositionMode_SourceIn);
                p.fillRect(shadow.rect(), colour);
            } else {
                p.fillRect(shape, colour);
            }
        }
        boxBlur(shadow, box);
        cache.shadow = std::move(shadow);
        cache.shadowContents = contents;
        cache.shadowOfContents = ofContents;
        cache.shadowSize = size;
        cache.shadowRadius = radius;
        cache.shadowColour = colour.rgba();
        cache.shadowPad = pad;
    }
    const graphics::Size offset = layer.shadowOffset();
    // The kept shadow's shape covers the bounds; its pad scales with it.
    const double kx = r.width() / cache.shadowSize.width(), ky = r.height() / cache.shadowSize.height();
    const double padX = cache.shadowPad * kx, padY = cache.shadowPad * ky;
    // Shadow pixels map into the layer's y-up space with their top row at the top.
    const QTransform place(kx, 0, 0, -ky, r.x() + offset.width - padX, r.bottom() + offset.height + padY);
    painter.setTransform(place * m * toPainter);
    painter.drawImage(QPointF(0, 0), cache.shadow);
}

void drawContents(QPainter& painter, const Layer& layer, const QRectF& r, const QTransform& m,
                  const QTransform& toPainter, bool moving) {
    const Contents& contents = layer.contents();
    const int W = contents->width(), H = contents->height();
    if (W <= 0 || H <= 0 || r.width() <= 0 || r.height() <= 0) return;
    LayerRenderCache& cache = layer.renderCache();
    // Contents pixels (top row first) onto the bounds, whose top is their largest y.
    const QTransform picture = QTransform(r.width() / W, 0, 0, -r.height() / H, r.x(), r.bottom()) * m;
    if (picture.type() <= QTransform::TxScale && picture.m11() > 0 && picture.m22() > 0) {
        const QRectF target = picture.mapRect(QRectF(0, 0, W, H));
        const QSize size(std::max(1, int(std::lround(target.width()))),
                         std::max(1, int(std::lround(target.height()))));
        const bool kept = sameContents(cache.scaledContents, contents) && cache.scaled.size() == size;
        // Contents already at their size on the device (a reduced copy the view made for this
        // frame) are drawn one pixel for one. A size that changes every frame is drawn from the
        // halved copies, not scaled anew each time.
        const bool atSize = size == QSize(W, H);
        if ((atSize || size.width() < W * 3 / 4 || size.height() < H * 3 / 4) &&
            (kept || atSize || !moving)) {
            if (!kept) {
                cache.scaled = scaledTo(levelsOf(cache, contents), size);
                cache.scaledContents = contents;
            }
            painter.setTransform(toPainter);
            painter.drawImage(QPoint(int(std::lround(target.x())), int(std::lround(target.y()))),
                              cache.scaled);
            return;
        }
    }
    const double scale = std::sqrt(std::fabs(picture.determinant()));
    const QImage& source = level(cache, contents, scale);
    painter.setTransform(QTransform::fromScale(double(W) / source.width(), double(H) / source.height()) *
                         picture * toPainter);
    painter.drawImage(QPointF(0, 0), source);
}

void paintLayer(QPainter& painter, Layer& layer, const QTransform& parent, const QTransform& toPainter,
                double parentOpacity, double time) {
    if (layer.isHidden()) return;
    const LayerValues v = layer.presentationAt(time);
    const double opacity = parentOpacity * std::clamp(v.opacity, 0.0, 1.0);
    if (opacity <= 0) return;
    const graphics::Rect b = v.bounds.standardized();
    const double ax = b.minX() + v.anchorPoint.x * b.width(), ay = b.minY() + v.anchorPoint.y * b.height();
    const QTransform m = QTransform::fromTranslate(-ax, -ay) * toQt(v.transform) *
                         QTransform::fromTranslate(v.position.x, v.position.y) * parent;
    if (!m.isInvertible()) return;
    layer.displayIfNeeded();
    const QRectF r(b.minX(), b.minY(), b.width(), b.height());
    painter.setOpacity(opacity);
    const bool moving = layer.hasRunningAnimations(time);
    if (layer.shadowOpacity() > 0 && r.width() > 0 && r.height() > 0)
        drawShadow(painter, layer, r, m, toPainter, moving);
    if (layer.backgroundColor().alpha() > 0) {
        painter.setTransform(m * toPainter);
        painter.fillRect(r, layer.backgroundColor());
    }
    if (layer.contents() && !layer.contents()->isNull())
        drawContents(painter, layer, r, m, toPainter, moving);
    std::vector<Layer*> order;
    order.reserve(layer.sublayers().size());
    for (const auto& sublayer : layer.sublayers())
        order.push_back(sublayer.get());
    std::stable_sort(order.begin(), order.end(),
                     [](Layer* a, Layer* b) { return a->zPosition() < b->zPosition(); });
    for (Layer* sublayer : order)
        paintLayer(painter, *sublayer, m, toPainter, opacity, time);
}

} // namespace

std::vector<QImage> LayerRenderer::levelsFor(const QImage& contents, double needed) {
    std::vector<QImage> levels;
    if (contents.isNull()) return levels;
    levels.push_back(firstLevel(contents));
    extendLevels(levels, needed);
    return levels;
}

QImage LayerRenderer::scaledFrom(std::vector<QImage>& levels, QSize size) {
    if (levels.empty() || size.isEmpty() || size.width() > levels.front().width() ||
        size.height() > levels.front().height())
        return {};
    return scaledTo(levels, size);
}

void LayerRenderer::adoptLevels(Layer& layer, const Contents& contents, std::vector<QImage> levels,
                                QImage scaled) {
    if (!contents || levels.empty() || levels.front().size() != contents->size()) return;
    LayerRenderCache& cache = layer.renderCache();
    cache.mipContents = contents;
    cache.levels = std::move(levels);
    if (scaled.isNull()) return;
    cache.scaledContents = contents;
    cache.scaled = std::move(scaled);
}

QImage LayerRenderer::keptScaled(Layer& layer, const Contents& contents) {
    const LayerRenderCache& cache = layer.renderCache();
    if (!contents || !sameContents(cache.scaledContents, contents)) return {};
    return cache.scaled;
}

QSize LayerRenderer::lastScaledSize(Layer& layer) {
    return layer.renderCache().scaled.size();
}

void LayerRenderer::render(QPainter& painter, Layer& root, double height, double time) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pictures are scaled to the device's pixels (a HiDPI screen has several per point), never to
    // points and then stretched by the device.
    const double dpr = painter.device() ? std::max(1e-3, painter.device()->devicePixelRatio()) : 1.0;
    const QTransform toDevice = QTransform::fromScale(dpr, dpr);
    const QTransform toPainter = QTransform::fromScale(1 / dpr, 1 / dpr);
    const QTransform base = QTransform(1, 0, 0, -1, 0, height) * painter.transform() * toDevice;
    paintLayer(painter, root, base, toPainter, painter.opacity(), time);
    painter.restore();
}

} // namespace quartz
