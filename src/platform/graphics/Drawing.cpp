/*
 * Draws into bitmap contexts on several threads. drawScaled builds one ScaledImage and hands its
 * rows, or every context row when clearing, to parallelRows in chunks. fillRect premultiplies the
 * colour once into a single row of pixels and composites that row onto each covered context row
 * through ContextRows.
 */
#include "platform/graphics/Drawing.h"

#include "platform/graphics/ContextRows.h"
#include "platform/graphics/ParallelRows.h"
#include "platform/graphics/ScaledImage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace graphics {

namespace {

uint8_t* contextPixel(BitmapContext& ctx, int x, int y) {
    // Four bytes per pixel; widening to size_t first keeps the offset from overflowing int.
    return ctx.data() + size_t(y) * ctx.rowBytes() + size_t(x) * 4;
}

} // namespace

namespace {

// overClearing: every row of the context is cleared just before it is drawn, and the work stops
// at a cancel.
bool drawScaled(BitmapContext& ctx, const Rect& rect, const ImagePtr& image, bool overClearing) {
    try {
        const ScaledImage scaled(image, rect, ctx.width(), ctx.height(), ctx.format());
        // Nothing to draw and nothing to clear.
        if (scaled.empty() && !overClearing) return true;
        const int first = overClearing ? 0 : scaled.firstRow();
        const int end = overClearing ? ctx.height() : scaled.endRow();
        // Each row costs the larger of the scaling work and the clearing width, so parallelRows
        // can split by the heavier part.
        const size_t work =
            std::max(scaled.empty() ? 0 : scaled.rowWork(), overClearing ? size_t(ctx.width()) : 0);
        parallelRows(end - first, work, [&](int firstRow, int endRow) {
            // Made once per chunk, and only when a row of the image is actually drawn.
            std::optional<ScaledImage::Scratch> scratch;
            for (int y = first + firstRow; y < first + endRow; ++y) {
                if (overClearing) {
                    if (workCancelled()) return;
                    std::memset(contextPixel(ctx, 0, y), 0, ctx.rowBytes());
                    // Rows outside the image are only cleared.
                    if (scaled.empty() || y < scaled.firstRow() || y >= scaled.endRow()) continue;
                }
                if (!scratch) scratch = scaled.scratch();
                scaled.drawRow(y, *scratch, contextPixel(ctx, scaled.firstColumn(), y));
            }
        });
    } catch (const std::bad_alloc&) {
        // Out of memory for its tables or row buffers: the draw stops where it was.
        return false;
    }
    // A cancel that arrives after the last row still reports the draw as stopped.
    return !(overClearing && workCancelled());
}

} // namespace

bool drawImage(BitmapContext& ctx, const Rect& rect, const ImagePtr& image) {
    return drawScaled(ctx, rect, image, false);
}

bool drawImageOverUnclearedRows(BitmapContext& ctx, const Rect& rect, const ImagePtr& image) {
    return drawScaled(ctx, rect, image, true);
}

void fillRect(BitmapContext& ctx, const Rect& rect, const Color& color) {
    if (rect.isEmpty()) return;
    const Rect r = rect.standardized();
    const Span xs = coveredSpan(r.minX(), r.width(), ctx.width());
    // Flips y-up to memory rows. With height 100 and a rectangle from y 10, height 20, maxY is 30,
    // so rows 70 to 89 are filled.
    const Span ys = coveredSpan(ctx.height() - r.maxY(), r.height(), ctx.height());
    if (xs.size() <= 0 || ys.size() <= 0) return;
    const float a = float(std::clamp(color.alpha, 0.0, 1.0));
    const std::array<float, 4> premultiplied = {float(std::clamp(color.red, 0.0, 1.0)) * a,
                                                float(std::clamp(color.green, 0.0, 1.0)) * a,
                                                float(std::clamp(color.blue, 0.0, 1.0)) * a, a};
    std::vector<float> row;
    // One row as wide as the span is shared by every thread and row.
    for (int i = 0; i < xs.size(); ++i)
        row.insert(row.end(), premultiplied.begin(), premultiplied.end());
    const ContextRows target(ctx.format());
    parallelRows(ys.size(), size_t(xs.size()), [&](int firstRow, int endRow) {
        for (int k = firstRow; k < endRow; ++k)
            target.composite(row.data(), xs.size(), contextPixel(ctx, xs.first, ys.first + k));
    });
}

ImagePtr createImage(const BitmapContext& ctx) {
    return Image::copy(ctx.data(), ctx.width(), ctx.height(), ctx.rowBytes(), ctx.format());
}

} // namespace graphics
