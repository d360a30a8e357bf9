/*
 * Resamples a picture onto a rectangle of a buffer. For each axis, Taps lists the source pixels
 * and weights behind every covered output pixel: two-pixel linear blending when enlarging, area
 * averaging when reducing. Plan joins both axes' taps with a SourceRows reader, which turns source
 * bytes into premultiplied float RGBA, and the ContextRows target that composites the result.
 * drawRow resamples source rows across, keeping the last two in the Scratch, then sums them down.
 * drawColumn keeps one resampled column, and drawPixel resamples only the taps it needs. A
 * single-tap row that is an unscaled 8-bit copy skips floats and goes straight to compositeBytes.
 */
#include "platform/graphics/ScaledImage.h"

#include "platform/graphics/ContextRows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace graphics {

namespace {

// Positions before the first pixel or past the last become the edge pixel, so edges repeat rather
// than read outside the image; n must be at least 1.
int clampIndex(double i, int n) {
    return int(std::clamp(i, 0.0, double(n - 1)));
}

// Per output pixel along one axis: the source pixels it reads and their weights (summing to 1).
struct Taps {
    Span span;
    // Stride of weights per output pixel: a pixel may use fewer taps, and its unused weights stay
    // 0.
    int maxTaps = 1;
    std::vector<int> start; // first source index, per output pixel of the span
    std::vector<int> count;
    std::vector<float> weights; // maxTaps per output pixel
    bool identity = true;       // one tap of weight 1, consecutive sources

    const float* weightsOf(int k) const { return weights.data() + size_t(k) * size_t(maxTaps); }
    // Both ends need at least one output pixel. They rely on starts growing with the output index,
    // so the last pixel reads furthest.
    int sourceBegin() const { return start.front(); }
    int sourceEnd() const { return start.back() + count.back(); }
};

// The image's n source pixels spread over [start, start + length) of an axis of destN pixels.
Taps buildTaps(int n, double start, double length, int destN) {
    Taps t;
    t.span = coveredSpan(start, length, destN);
    const int outs = t.span.size();
    if (outs <= 0) return t;
    // Example: 1000 source pixels over a length of 250 give scale 4, a reduction, and maxTaps 5,
    // since a box 4 pixels wide that is not aligned can touch 5 of them; any enlargement needs at
    // most 2.
    const double scale = n / length;      // source pixels per output pixel
    if (!std::isfinite(scale)) return {}; // a rectangle too thin to place anything in
    const bool reducing = scale > 1;
    t.maxTaps = reducing ? int(std::min(std::ceil(scale), double(n))) + 1 : 2;
    t.start.resize(size_t(outs));
    t.count.resize(size_t(outs));
    t.weights.assign(size_t(outs) * size_t(t.maxTaps), 0.0f);
    for (int k = 0; k < outs; ++k) {
        const int o = t.span.first + k;
        float* w = t.weights.data() + size_t(k) * size_t(t.maxTaps);
        int first = 0;
        int taps = 0;
        if (!reducing) {
            // Example: 2 pixels enlarged over length 4 from 0. Output 1 gives s = 0.25, so pixel 0
            // weighs 0.75 and pixel 1 weighs 0.25. Output 0 gives s = -0.25: both neighbours clamp
            // to pixel 0, which takes the single weight 1.
            const double s = (o + 0.5 - start) * scale - 0.5; // source position, pixel centres at integers
            const double whole = std::floor(s);
            const double f = s - whole;
            first = clampIndex(whole, n);
            const int next = clampIndex(whole + 1, n);
            w[taps++] = 1.0f;
            // With no fraction, or with both neighbours clamped to the same edge pixel, the single
            // tap of weight 1 stands.
            if (f != 0 && next != first) {
                w[0] = float(1 - f);
                w[taps++] = float(f);
            }
        } else {
            // The output pixel's box in source coordinates, clipped to the image; each source
            // pixel it overlaps weighs its overlap over the box's width. Example: scale 4 and
            // output 1 give [4, 8), so pixels 4 to 7 weigh 0.25 each.
            const double lo = std::clamp((o - start) * scale, 0.0, double(n));
            const double hi = std::clamp((o + 1 - start) * scale, 0.0, double(n));
            const double total = hi - lo;
            first = clampIndex(std::floor(lo), n);
            for (int i = first; i < n && i < hi && taps < t.maxTaps; ++i)
                w[taps++] = float((std::min(hi, i + 1.0) - std::max(lo, double(i))) / total);
        }
        t.start[size_t(k)] = first;
        t.count[size_t(k)] = taps;
        // Any output pixel with more taps, a weight other than 1, or a source out of step with the
        // first clears identity for the whole axis.
        if (taps != 1 || w[0] != 1.0f || first != t.start[0] + k) t.identity = false;
    }
    return t;
}

// Reads source rows as premultiplied RGBA floats.
class SourceRows {
  public:
    explicit SourceRows(const PixelFormat& format) : format_(format) {
        const PixelFormat& f = format;
        index_ = {f.indexOf(Channel::R), f.indexOf(Channel::G), f.indexOf(Channel::B), f.indexOf(Channel::A)};
        // Only straight alpha is multiplied in; colour already premultiplied, or without alpha, is
        // taken as it is.
        premultiply_ = f.hasAlpha() && !f.premultiplied;
    }

    // Columns [x0, x1) of the row at `row` into out (4 floats a pixel).
    void load(const uint8_t* row, int x0, int x1, float* out) const {
        // 8- and 16-bit integer components; any other depth is read as float components.
        switch (format_.bitsPerComponent) {
        case 8:
            return loadAs<uint8_t>(row, x0, x1, out);
        case 16:
            return loadAs<uint16_t>(row, x0, x1, out);
        default:
            return loadAs<float>(row, x0, x1, out);
        }
    }

  private:
    // Turns the runtime flag into a template argument, so the per-pixel loop tests nothing.
    template <typename T> void loadAs(const uint8_t* row, int x0, int x1, float* out) const {
        if (premultiply_)
            loadAs<T, true>(row, x0, x1, out);
        else
            loadAs<T, false>(row, x0, x1, out);
    }

    template <typename T, bool Premultiply>
    void loadAs(const uint8_t* row, int x0, int x1, float* out) const {
        const uint8_t* p = row + size_t(x0) * 4 * sizeof(T);
        const int r = index_[0], g = index_[1], b = index_[2], a = index_[3];
        for (int x = x0; x < x1; ++x, p += 4 * sizeof(T), out += 4) {
            T px[4];
            std::memcpy(px, p, sizeof px); // rows of wide components need not be aligned
            // A format without alpha reads as opaque.
            const float alpha = a >= 0 ? unitOf(px[a]) : 1.0f;
            if constexpr (Premultiply) {
                out[0] = unitOf(px[r]) * alpha;
                out[1] = unitOf(px[g]) * alpha;
                out[2] = unitOf(px[b]) * alpha;
            } else {
                out[0] = unitOf(px[r]);
                out[1] = unitOf(px[g]);
                out[2] = unitOf(px[b]);
            }
            out[3] = alpha;
        }
    }

    PixelFormat format_;
    std::array<int, 4> index_{};
    bool premultiply_ = false;
};

// The sum of `taps` resampled pixels weighted by w, the i-th at at(i).
template <typename At> void sumPixel(const float* w, int taps, At&& at, float* out) {
#if defined(__SSE2__)
    // The four channels in one register: the same products and sums, in the same order.
    __m128 sum = _mm_setzero_ps();
    for (int t = 0; t < taps; ++t)
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(w[t]), _mm_loadu_ps(at(t))));
    _mm_storeu_ps(out, sum);
#else
    // Without SSE2 the same sums are made channel by channel, in the same order as the vector
    // loop.
    float r = 0, g = 0, b = 0, a = 0;
    for (int t = 0; t < taps; ++t) {
        const float* p = at(t);
        r += w[t] * p[0];
        g += w[t] * p[1];
        b += w[t] * p[2];
        a += w[t] * p[3];
    }
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
#endif
}

// One output pixel from `count` consecutive source pixels at s.
void resamplePixel(const float* s, const float* w, int count, float* out) {
    // The t-th tap is the t-th pixel after s, 4 floats on.
    sumPixel(
        w, count, [s](int t) { return s + size_t(t) * 4; }, out);
}

// line holds loaded source pixels from source column lineBegin, so each pixel's first source is
// found relative to it.
void resampleRow(const float* line, int lineBegin, const Taps& tx, float* out) {
    const int outs = tx.span.size();
    for (int k = 0; k < outs; ++k, out += 4)
        resamplePixel(line + size_t(tx.start[size_t(k)] - lineBegin) * 4, tx.weightsOf(k),
                      tx.count[size_t(k)], out);
}

} // namespace

struct ScaledImage::Plan {
    Plan(const ImagePtr& picture, int imageWidth, int imageHeight, const PixelFormat& imageFormat,
         const Rect& rect, int height, int width, const PixelFormat& format)
        : image(picture), imageFormat(imageFormat), source(imageFormat), target(format),
          // Rows are counted from the top of the buffer.
          tx(buildTaps(imageWidth, rect.minX(), rect.width(), width)),
          ty(buildTaps(imageHeight, height - rect.maxY(), rect.height(), height)) {}

    // True when a row reads one source row at weight 1 with no horizontal resampling, from 8-bit
    // components, so its bytes can go to the target as they are.
    bool bytesAtScale(int taps) const {
        return taps == 1 && tx.identity && imageFormat.bitsPerComponent == 8;
    }

    ImagePtr image; // null when the drawing threads give the rows
    PixelFormat imageFormat;
    SourceRows source;
    ContextRows target;
    Taps tx, ty;
};

// Leaves plan_ null, and so empty(), for a null image, an empty rectangle, or taps that cover no
// pixel of the buffer.
ScaledImage::ScaledImage(const ImagePtr& image, const Rect& rect, int width, int height,
                         const PixelFormat& format) {
    if (!image || rect.isEmpty()) return;
    auto plan = std::make_unique<Plan>(image, image->width(), image->height(), image->format(),
                                       rect.standardized(), height, width, format);
    if (plan->tx.span.size() > 0 && plan->ty.span.size() > 0) plan_ = std::move(plan);
}

// Rows are asked for later through the Scratch's sourceRows rather than read from a held image.
ScaledImage::ScaledImage(int imageWidth, int imageHeight, const PixelFormat& imageFormat, const Rect& rect,
                         int width, int height, const PixelFormat& format) {
    if (imageWidth <= 0 || imageHeight <= 0 || rect.isEmpty()) return;
    auto plan = std::make_unique<Plan>(nullptr, imageWidth, imageHeight, imageFormat, rect.standardized(),
                                       height, width, format);
    if (plan->tx.span.size() > 0 && plan->ty.span.size() > 0) plan_ = std::move(plan);
}

// A row from sourceRows lasts only until the next call, so every caller loads it at once.
const uint8_t* ScaledImage::bytesOfRow(int y, Scratch& s) const {
    return plan_->image ? plan_->image->row(y) : s.sourceRows(y);
}

ScaledImage::~ScaledImage() = default;

bool ScaledImage::empty() const {
    return !plan_;
}
int ScaledImage::firstColumn() const {
    return plan_ ? plan_->tx.span.first : 0;
}
int ScaledImage::endColumn() const {
    return plan_ ? plan_->tx.span.end : 0;
}
int ScaledImage::firstRow() const {
    return plan_ ? plan_->ty.span.first : 0;
}
int ScaledImage::endRow() const {
    return plan_ ? plan_->ty.span.end : 0;
}

// Example: 1000 source columns read for 250 drawn columns, with up to 5 vertical taps, give (1000
// + 250) * 5 = 6250.
size_t ScaledImage::rowWork() const {
    if (!plan_) return 0;
    const Taps& tx = plan_->tx;
    return (size_t(tx.sourceEnd() - tx.sourceBegin()) + size_t(tx.span.size())) * size_t(plan_->ty.maxTaps);
}

ScaledImage::Scratch ScaledImage::scratch() const {
    Scratch s;
    if (!plan_) return s;
    const Taps &tx = plan_->tx, &ty = plan_->ty;
    const size_t lineFloats = size_t(tx.sourceEnd() - tx.sourceBegin()) * 4;
    // A cached row holds loaded source pixels when horizontal taps are identity, resampled ones
    // otherwise, so it takes the larger size.
    const size_t rowFloats = std::max(lineFloats, size_t(tx.span.size()) * 4);
    s.line.resize(lineFloats);
    s.sum.resize(size_t(tx.span.size()) * 4);
    for (std::vector<float>& r : s.rows)
        r.resize(rowFloats);
    // One resampled pixel for every source row the vertical taps read.
    s.column.resize(size_t(ty.sourceEnd() - ty.sourceBegin()) * 4);
    // The source pixels of one output pixel's horizontal taps.
    s.pixels.resize(size_t(tx.maxTaps) * 4);
    return s;
}

// Source row y resampled across, from the scratch's last two when it is one of them.
const float* ScaledImage::sourceRow(int y, Scratch& s) const {
    for (int i = 0; i < 2; ++i)
        if (s.rowIndex[i] == y) return s.rows[i].data();
    // Replaces the lower row index; both start at -1. Example: with rows 5 and 6 held, row 7
    // replaces 5.
    const int slot = s.rowIndex[0] < s.rowIndex[1] ? 0 : 1; // the older, as rows are drawn in order
    const Taps& tx = plan_->tx;
    float* out = s.rows[slot].data();
    // Identity taps map source columns one to one onto drawn columns, so the loaded pixels are
    // already the resampled row.
    if (tx.identity) {
        plan_->source.load(bytesOfRow(y, s), tx.sourceBegin(), tx.sourceEnd(), out);
    } else {
        plan_->source.load(bytesOfRow(y, s), tx.sourceBegin(), tx.sourceEnd(), s.line.data());
        resampleRow(s.line.data(), tx.sourceBegin(), tx, out);
    }
    // Recorded only once the slot is filled, so a cached index always matches its contents.
    s.rowIndex[slot] = y;
    return out;
}

void ScaledImage::drawRow(int y, Scratch& s, uint8_t* out) const {
    if (!plan_ || y < plan_->ty.span.first || y >= plan_->ty.span.end) return;
    const Plan& p = *plan_;
    const int k = y - p.ty.span.first;
    const int cols = p.tx.span.size();
    const int taps = p.ty.count[size_t(k)];
    const int y0 = p.ty.start[size_t(k)];
    if (p.bytesAtScale(taps)) {
        p.target.compositeBytes(bytesOfRow(y0, s) + size_t(p.tx.sourceBegin()) * 4, p.imageFormat, cols, out);
        return;
    }
    const float* result;
    // The cached row is used in place. It stays valid until a later sourceRow call on this scratch
    // evicts it.
    if (taps == 1) {
        result = sourceRow(y0, s);
    } else {
        const float* w = p.ty.weightsOf(k);
        // Each row returned is summed before the next call, which may evict it.
        std::fill(s.sum.begin(), s.sum.end(), 0.0f);
        for (int t = 0; t < taps; ++t) {
            const float* row = sourceRow(y0 + t, s);
            for (size_t i = 0; i < s.sum.size(); ++i)
                s.sum[i] += w[t] * row[i];
        }
        result = s.sum.data();
    }
    p.target.composite(result, cols, out);
}

// Source row y resampled across at drawn column `column` (counted from the first drawn one).
void ScaledImage::sourcePixel(int y, int column, Scratch& s, float* out) const {
    const Taps& tx = plan_->tx;
    // column counts from the first drawn column, not from the buffer edge.
    const int first = tx.start[size_t(column)], count = tx.count[size_t(column)];
    if (tx.identity) {
        plan_->source.load(bytesOfRow(y, s), first, first + 1, out);
    } else {
        plan_->source.load(bytesOfRow(y, s), first, first + count, s.pixels.data());
        resamplePixel(s.pixels.data(), tx.weightsOf(column), count, out);
    }
}

// Keeps no rows: each call loads only the source pixels its taps read, which suits pixels visited
// in no order.
void ScaledImage::drawPixel(int x, int y, Scratch& s, uint8_t* out) const {
    if (!plan_ || x < plan_->tx.span.first || x >= plan_->tx.span.end || y < plan_->ty.span.first ||
        y >= plan_->ty.span.end)
        return;
    const Plan& p = *plan_;
    const int c = x - p.tx.span.first, k = y - p.ty.span.first;
    const int taps = p.ty.count[size_t(k)];
    const int y0 = p.ty.start[size_t(k)];
    if (p.bytesAtScale(taps)) {
        p.target.compositeBytes(bytesOfRow(y0, s) + size_t(p.tx.start[size_t(c)]) * 4, p.imageFormat, 1, out);
        return;
    }
    float px[4];
    if (taps == 1) {
        sourcePixel(y0, c, s, px);
        p.target.composite(px, 1, out);
        return;
    }
    float sum[4];
    sumPixel(
        p.ty.weightsOf(k), taps,
        [&](int t) {
            // One px serves every tap, since sumPixel finishes with at(t) before it calls at(t +
            // 1).
            sourcePixel(y0 + t, c, s, px);
            return px;
        },
        sum);
    p.target.composite(sum, 1, out);
}

void ScaledImage::drawColumn(int x, Scratch& s, uint8_t* out, size_t stride) const {
    if (!plan_ || x < plan_->tx.span.first || x >= plan_->tx.span.end) return;
    const Plan& p = *plan_;
    const Taps &tx = p.tx, &ty = p.ty;
    const int c = x - tx.span.first;
    const int first = tx.start[size_t(c)];
    const int begin = ty.sourceBegin();
    // The column resampled across from every source row the drawing reads, as drawRow's rows hold it.
    if (s.columnIndex != x) {
        for (int y = begin; y < ty.sourceEnd(); ++y)
            sourcePixel(y, c, s, s.column.data() + size_t(y - begin) * 4);
        s.columnIndex = x;
    }
    const auto columnAt = [&](int y) { return s.column.data() + size_t(y - begin) * 4; };
    // Each drawn row's pixel lies stride bytes after the one above it.
    for (int k = 0; k < ty.span.size(); ++k, out += stride) {
        const int taps = ty.count[size_t(k)];
        const int y0 = ty.start[size_t(k)];
        if (p.bytesAtScale(taps)) {
            // first is this column's single source column, as identity taps require for this path.
            p.target.compositeBytes(bytesOfRow(y0, s) + size_t(first) * 4, p.imageFormat, 1, out);
            continue;
        }
        if (taps == 1) {
            p.target.composite(columnAt(y0), 1, out);
            continue;
        }
        float px[4];
        sumPixel(
            ty.weightsOf(k), taps, [&](int t) { return columnAt(y0 + t); }, px);
        p.target.composite(px, 1, out);
    }
}

} // namespace graphics
