#include "kernels/blur/GaussianBlur.h"

#include "platform/graphics/ParallelRows.h"
#include "platform/graphics/WideVectors.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

GaussianBlur* GaussianBlur::sharedGaussianBlur() {
    static GaussianBlur shared;
    return &shared;
}

GaussianBlur::GaussianBlur() {
    _cache.gaussianMatrixForRadius(kMaxRadius);
}

const float* GaussianBlur::gaussianMatrixForRadius(size_t r) {
    return _cache.gaussianMatrixForRadius(r);
}

void GaussianBlur::gaussianBlurFirstPassForData(const uint8_t* data, texture_t* texture, int32_t radius,
                                                int32_t stepX, int32_t X, int32_t Y) {
    firstPassTexel(data, texture->width, texture->height, radius, stepX, X, Y,
                   texture->data + (int64_t(Y) * texture->width + X) * 4);
}

void GaussianBlur::firstPassTexel(const uint8_t* data, int32_t width, int32_t height, int32_t radius,
                                  int32_t stepX, int32_t X, int32_t Y, uint8_t* texel) {
    const int32_t r = std::clamp(radius, 1, kMaxRadius);
    const float* k = gaussianMatrixForRadius(size_t(r));
    const int64_t w = width, h = height;
    // Past the bottom the row stepX above the end, kept inside the image for steps taller than it.
    const int64_t below_end = std::max<int64_t>(h - stepX, 0);
    float red = 0, green = 0, blue = 0;
    for (int32_t j = 0; j <= 2 * r; ++j) {
        int64_t row = int64_t(Y) + int64_t(j - r) * stepX;
        if (row < 0)
            row = 0;
        else if (row >= h)
            row = below_end;
        const uint8_t* p = data + (row * w + X) * 4;
        red += p[1] * k[j];
        green += p[2] * k[j];
        blue += p[3] * k[j];
    }
    texel[1] = uint8_t(int(red));
    texel[2] = uint8_t(int(green));
    texel[3] = uint8_t(int(blue));
}

GaussianBlurColor GaussianBlur::gaussianBlurSecondPassForTexture(const texture_t* texture, int32_t radius,
                                                                 int32_t stepX, int32_t X, int32_t Y) {
    return secondPassAlongLine(texture->data + int64_t(Y) * texture->width * 4, texture->width, radius, stepX,
                               X);
}

GaussianBlurColor GaussianBlur::secondPassAlongLine(const uint8_t* line, int32_t width, int32_t radius,
                                                    int32_t stepX, int32_t X) {
    const int32_t r = std::clamp(radius, 1, kMaxRadius);
    const float* k = gaussianMatrixForRadius(size_t(r));
    const int64_t w = width;
    const int64_t step = std::max(stepX, 1);
    // The last column the first pass wrote: texels between grid columns were never written.
    const int64_t last_visited = (w - 1) / step * step;
    float red = 0, green = 0, blue = 0;
    for (int32_t j = 0; j <= 2 * r; ++j) {
        int64_t col = int64_t(X) + int64_t(j - r) * stepX;
        if (col < 0)
            col = 0;
        else if (col >= w)
            col = last_visited;
        const uint8_t* p = line + col * 4;
        red += p[1] * k[j];
        green += p[2] * k[j];
        blue += p[3] * k[j];
    }
    const auto channel = [](float sum) { return secondPassChannel(uint8_t(int(sum) & 0xFF)); };
    return {channel(red), channel(green), channel(blue)};
}

namespace {

// Wider vectors where the processor has them: each element is still one multiply and one add in
// single precision (no fused multiply-add), so every width gives the same bytes.
// sum += byte x k over one source row's grid pixels; Dense (step 1) lets the loads vectorise.
template <bool Dense>
OPALENE_WIDE_VECTORS void addSourceRow(const uint8_t* __restrict line, int64_t pixelBytes, int64_t n, float k,
                                       float* __restrict red, float* __restrict green,
                                       float* __restrict blue) {
    const int64_t stride = Dense ? 4 : pixelBytes;
    for (int64_t i = 0; i < n; ++i) {
        const uint8_t* p = line + i * stride;
        red[i] += p[1] * k;
        green[i] += p[2] * k;
        blue[i] += p[3] * k;
    }
}

OPALENE_WIDE_VECTORS void addShifted(const float* __restrict values, int64_t n, float k,
                                     float* __restrict sum) {
    for (int64_t i = 0; i < n; ++i)
        sum[i] += values[i] * k;
}

} // namespace

namespace {

// Where the grid texels of both passes go: grid row gy starts at data + gy x rowBytes, its texels
// texelBytes apart.
struct GridTexels {
    uint8_t* data;
    int64_t rowBytes, texelBytes;
};

// Row by row: the second pass reads only its own row of first-pass texels, and those depend only on
// the source, so one row's first pass is kept in scratch and its second pass follows at once. Every
// sum adds the same products in the same order as the per-texel passes, one array element per grid
// column, so the loops vectorise without changing a byte.
bool bothPassesRowByRow(const uint8_t* data, int64_t w, int64_t h, const GridTexels& out, const float* k,
                        int32_t r, int32_t stepX, int32_t stepY) {
    const int64_t sx = std::max(stepX, 1), sy = std::max(stepY, 1);
    const int64_t below_end = std::max<int64_t>(h - stepX, 0);
    const int64_t n = (w - 1) / sx + 1; // grid columns; the last is the last visited one
    const int64_t taps = 2 * int64_t(r) + 1;
    const int rows = int((h - 1) / sy + 1);

    std::atomic<bool> whole{true};
    graphics::parallelRows(rows, size_t(n * taps), [&](int firstRow, int endRow) {
        // Sums per channel, then the first-pass bytes of the row padded by r clamped columns a side.
        std::unique_ptr<float[]> scratchMemory(new (std::nothrow) float[size_t(3 * n + 3 * (n + taps))]);
        if (!scratchMemory) {
            whole = false;
            return;
        }
        float* const scratch = scratchMemory.get();
        float* sum[3] = {scratch, scratch + n, scratch + 2 * n};
        float* padded[3];
        for (int c = 0; c < 3; ++c)
            padded[c] = scratch + 3 * n + c * (n + taps);

        for (int gy = firstRow; gy < endRow; ++gy) {
            if (graphics::workCancelled()) return;
            const int64_t Y = gy * sy;
            for (float* s : sum)
                std::fill(s, s + n, 0.0f);
            for (int64_t j = 0; j < taps; ++j) {
                int64_t row = Y + (j - r) * stepX;
                if (row < 0)
                    row = 0;
                else if (row >= h)
                    row = below_end;
                const uint8_t* line = data + row * w * 4;
                if (sx == 1)
                    addSourceRow<true>(line, 4, n, k[j], sum[0], sum[1], sum[2]);
                else
                    addSourceRow<false>(line, sx * 4, n, k[j], sum[0], sum[1], sum[2]);
            }
            for (int c = 0; c < 3; ++c)
                for (int64_t q = 0; q < n + 2 * r; ++q)
                    padded[c][q] = float(uint8_t(int(sum[c][std::clamp<int64_t>(q - r, 0, n - 1)])));

            for (float* s : sum)
                std::fill(s, s + n, 0.0f);
            for (int c = 0; c < 3; ++c)
                for (int64_t j = 0; j < taps; ++j)
                    addShifted(padded[c] + j, n, k[j], sum[c]);
            uint8_t* texel = out.data + gy * out.rowBytes;
            for (int64_t i = 0; i < n; ++i)
                for (int c = 0; c < 3; ++c)
                    texel[i * out.texelBytes + 1 + c] = uint8_t(int(sum[c][i]) & 0xFF);
        }
    });
    return whole && !graphics::workCancelled();
}

} // namespace

namespace {

// The fast form of both passes: outputs sixteen at a time, taps sharing a weight added first, in
// compiler vector types that keep a block's sums in registers across all taps.
constexpr int kPassLanes = 16;
typedef float passFloatv __attribute__((vector_size(4 * kPassLanes)));
typedef int32_t passIntv __attribute__((vector_size(4 * kPassLanes)));
typedef uint8_t passBytev __attribute__((vector_size(kPassLanes)));

// Grid columns of a strip and grid rows of an item of the vertical pass.
constexpr int kPassStrip = kPassLanes;
constexpr int kPassItemRows = 128;

#define PASS_INLINE inline __attribute__((always_inline))
// Sixteen-lane vectors pass through no call: everything taking them is inlined.
#pragma GCC diagnostic ignored "-Wpsabi"

struct PassWeights {
    const float* k; // 2r + 1 weights, k[j] == k[2r - j]
    int r;
    float slack;         // see passSlack
    const uint8_t* flat; // the formula's byte for 2r + 1 samples of one level, by level
};

// A window of one level sums to a hair off that level, where the fast sum cannot decide (flat sky,
// white and grey areas): the formula's byte for each of the 256 levels, summed in its own order.
void makeFlatBytes(const float* k, int r, uint8_t flat[256]) {
    for (int v = 0; v < 256; ++v) {
        float sum = 0;
        for (int t = 0; t <= 2 * r; ++t)
            sum += float(v) * k[t];
        flat[v] = uint8_t(int(sum) & 0xFF);
    }
}

// The fast sum and the formula's own (products added one by one in tap order, in single precision)
// each lie within their rounding errors of the exact sum of the products: 2^-24 of each product and
// of each partial sum made, the fast sum's partials all below 256 (its r + 4 additions), the
// formula's below 255 times the weights added so far plus what its earlier roundings added (under
// one level). Where the fast sum widened by both bounds truncates to one byte, the formula truncates
// to it too; the margin of 2^-14 covers the widening's own roundings. Elsewhere the block is summed
// as the formula sums it.
float passSlack(const float* k, int r) {
    const double u = std::ldexp(1.0, -24);
    double total = 0, partials = 0;
    for (int j = 0; j <= 2 * r; ++j) {
        total += double(k[j]);
        if (j > 0) partials += 255.0 * total + 1.0;
    }
    const double formula = u * (255.0 * total + partials);
    const double fast = u * (255.0 * total + 256.0 * double(r + 4));
    return float((formula + fast) * 1.01 + std::ldexp(1.0, -14));
}

// The fast form needs weights that pair up and whose sums of 255 x weight stay below 255.5.
bool fastPassesFit(const float* k, int r) {
    double total = 0;
    for (int j = 0; j <= 2 * r; ++j) {
        if (!(k[j] >= 0.0f) || !std::isfinite(k[j]) || k[j] != k[2 * r - j]) return false;
        total += double(k[j]);
    }
    return total * 255.0 < 255.5;
}

PASS_INLINE passFloatv passLoad(const float* p) {
    passFloatv v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Samples of tap j of a block: p points at tap 0's, taps stride floats apart.
struct PassSamples {
    const float* p;
    size_t stride;
    PASS_INLINE passFloatv operator()(int j) const { return passLoad(p + size_t(j) * stride); }
};

// Sixteen outputs of the formula's sum over taps 0..2r, truncated, as bytes (low 8 bits), where the
// fast sum or a window of one level decides them; false where only the formula's own order can.
PASS_INLINE bool passBlockFast(const PassSamples& sample, const PassWeights& w, passBytev& out) {
    const float* k = w.k;
    const int r = w.r, last = 2 * r;
    // Four sums in turn: one would wait on each addition before the next.
    passFloatv f0 = {}, f1 = {}, f2 = {}, f3 = {};
    int j = 0;
    for (; j + 4 <= r; j += 4) {
        f0 += (sample(j) + sample(last - j)) * k[j];
        f1 += (sample(j + 1) + sample(last - j - 1)) * k[j + 1];
        f2 += (sample(j + 2) + sample(last - j - 2)) * k[j + 2];
        f3 += (sample(j + 3) + sample(last - j - 3)) * k[j + 3];
    }
    for (; j < r; ++j)
        f0 += (sample(j) + sample(last - j)) * k[j];
    f1 += sample(r) * k[r];
    const passFloatv f = (f0 + f1) + (f2 + f3);
    const passFloatv zero = {};
    passFloatv lo = f - w.slack;
    lo = lo < zero ? zero : lo;
    const passIntv a = __builtin_convertvector(lo, passIntv),
                   b = __builtin_convertvector(f + w.slack, passIntv);
    const passIntv differ = a ^ b;
    bool decided = true;
    for (int l = 0; l < kPassLanes; ++l)
        decided &= differ[l] == 0;
    if (decided) {
        out = __builtin_convertvector(a, passBytev);
        return true;
    }
    // Windows of one level take that level's byte; the formula's chain of dependent additions
    // costs several times the comparisons that find them.
    const passFloatv level = sample(0);
    passIntv o0 = {}, o1 = {}, o2 = {}, o3 = {};
    int t = 1;
    for (; t + 4 <= last + 1; t += 4) {
        o0 |= sample(t) != level;
        o1 |= sample(t + 1) != level;
        o2 |= sample(t + 2) != level;
        o3 |= sample(t + 3) != level;
    }
    for (; t <= last; ++t)
        o0 |= sample(t) != level;
    const passIntv other = (o0 | o1) | (o2 | o3);
    bool flat = true;
    for (int l = 0; l < kPassLanes; ++l)
        flat &= other[l] == 0;
    if (flat) {
        for (int l = 0; l < kPassLanes; ++l)
            out[l] = w.flat[int(level[l])];
    }
    return flat;
}

// Blocks the fast sum left to the formula, summed four at a time: each block's sum is one chain of
// dependent additions, and four chains side by side keep the adder busy.
struct FormulaBlocks {
    static constexpr int kAtOnce = 4;
    PassSamples samples[kAtOnce];
    uint8_t* out[kAtOnce]; // sixteen bytes each
    int count = 0;

    PASS_INLINE void add(const PassSamples& s, uint8_t* o, const PassWeights& w) {
        samples[count] = s;
        out[count] = o;
        if (++count == kAtOnce) flush(w);
    }
    PASS_INLINE void flush(const PassWeights& w) {
        if (count == 0) return;
        for (int i = count; i < kAtOnce; ++i)
            samples[i] = samples[0];
        const float* k = w.k;
        passFloatv s0 = {}, s1 = {}, s2 = {}, s3 = {};
        for (int t = 0; t <= 2 * w.r; ++t) {
            s0 += samples[0](t) * k[t];
            s1 += samples[1](t) * k[t];
            s2 += samples[2](t) * k[t];
            s3 += samples[3](t) * k[t];
        }
        const passFloatv sums[kAtOnce] = {s0, s1, s2, s3};
        for (int i = 0; i < count; ++i) {
            const passBytev bytes =
                __builtin_convertvector(__builtin_convertvector(sums[i], passIntv) & 0xFF, passBytev);
            std::memcpy(out[i], &bytes, sizeof bytes);
        }
        count = 0;
    }
};

// Grid rows g0 .. g1 - 1 of the vertical pass, a strip of sixteen grid columns at a time, into the
// colour bytes of their grid texels; the rows' taps read the grid's own rows (step apart), clamped
// as the formula clamps them. A strip's floats of one channel stay in the first-level cache while
// all its rows are summed; the bytes are laid into the texels a row at a time once all three are.
// window holds 3 (kPassItemRows + 2r) x kPassStrip floats, made 3 kPassItemRows x kPassStrip bytes.
OPALENE_WIDE_VECTORS bool verticalPassRows(const uint8_t* data, const GridTexels& out, int64_t w, int64_t h,
                                           int64_t step, int64_t n, const PassWeights& pw, int g0, int g1,
                                           float* window, uint8_t* made) {
    typedef uint32_t wordv __attribute__((vector_size(4 * kPassLanes)));
    const int r = pw.r;
    const int count = g1 - g0 + 2 * r;
    const size_t plane = size_t(count) * kPassStrip;
    const int64_t below_end = std::max<int64_t>(h - step, 0);
    for (int64_t c0 = 0; c0 < n; c0 += kPassStrip) {
        if (graphics::workCancelled()) return false;
        const int columns = int(std::min<int64_t>(kPassStrip, n - c0));
        for (int i = 0; i < count; ++i) {
            const int64_t v = int64_t(g0) - r + i;
            const int64_t row = v < 0 ? 0 : (v * step >= h ? below_end : v * step);
            const uint8_t* p = data + (row * w + c0 * step) * 4;
            float* l0 = window + size_t(i) * kPassStrip;
            if (step == 1 && columns == kPassStrip) {
                wordv px;
                std::memcpy(&px, p, sizeof px);
                for (int c = 0; c < 3; ++c) {
                    const passFloatv f = __builtin_convertvector((px >> (8 * (c + 1))) & 0xFF, passFloatv);
                    std::memcpy(l0 + size_t(c) * plane, &f, sizeof f);
                }
                continue;
            }
            for (int x = 0; x < columns; ++x, p += step * 4) {
                l0[x] = p[1];
                l0[plane + size_t(x)] = p[2];
                l0[2 * plane + size_t(x)] = p[3];
            }
            for (int x = columns; x < kPassStrip; ++x)
                l0[x] = l0[plane + size_t(x)] = l0[2 * plane + size_t(x)] = 0.0f;
        }
        FormulaBlocks undecided;
        for (int c = 0; c < 3; ++c)
            for (int gy = g0; gy < g1; ++gy) {
                const PassSamples samples{window + size_t(c) * plane + size_t(gy - g0) * kPassStrip,
                                          kPassStrip};
                uint8_t* bytes = made + (size_t(c) * kPassItemRows + size_t(gy - g0)) * kPassStrip;
                passBytev fast;
                if (passBlockFast(samples, pw, fast))
                    std::memcpy(bytes, &fast, sizeof fast);
                else
                    undecided.add(samples, bytes, pw);
            }
        undecided.flush(pw);
        for (int gy = g0; gy < g1; ++gy) {
            uint8_t* line = out.data + int64_t(gy) * out.rowBytes + c0 * out.texelBytes;
            for (int c = 0; c < 3; ++c) {
                const uint8_t* m = made + (size_t(c) * kPassItemRows + size_t(gy - g0)) * kPassStrip;
                for (int x = 0; x < columns; ++x)
                    line[int64_t(x) * out.texelBytes + 1 + c] = m[x];
            }
        }
    }
    return true;
}

// The horizontal pass over grid row gy's first-pass bytes, in place; padded holds 3 lines of
// n + 2r + kPassLanes floats.
OPALENE_WIDE_VECTORS void horizontalPassRow(const GridTexels& out, int64_t n, const PassWeights& pw, int gy,
                                            float* padded) {
    const int r = pw.r;
    const size_t span = size_t(n + 2 * r + kPassLanes);
    const int64_t step = out.texelBytes / 4;
    uint8_t* line = out.data + int64_t(gy) * out.rowBytes;
    int64_t x = 0;
    if (step == 1) {
        // Sixteen texels at a time into the three channels' lines.
        typedef uint32_t wordv __attribute__((vector_size(4 * kPassLanes)));
        for (; x + kPassLanes <= n; x += kPassLanes) {
            wordv px;
            std::memcpy(&px, line + x * 4, sizeof px);
            for (int c = 0; c < 3; ++c) {
                const passFloatv f = __builtin_convertvector((px >> (8 * (c + 1))) & 0xFF, passFloatv);
                std::memcpy(padded + size_t(c) * span + size_t(r + x), &f, sizeof f);
            }
        }
    }
    for (int c = 0; c < 3; ++c) {
        float* l = padded + size_t(c) * span;
        for (int64_t i = x; i < n; ++i)
            l[r + i] = line[i * step * 4 + 1 + c];
        std::fill(l, l + r, l[r]);
        std::fill(l + r + n, l + n + 2 * r, l[r + n - 1]);
        std::fill(l + n + 2 * r, l + span, 0.0f);
    }
    for (int64_t i = 0; i < n; i += kPassLanes) {
        const int lanes = int(std::min<int64_t>(kPassLanes, n - i));
        passBytev bytes[3];
        FormulaBlocks undecided;
        for (int c = 0; c < 3; ++c) {
            const PassSamples samples{padded + size_t(c) * span + size_t(i), 1};
            if (!passBlockFast(samples, pw, bytes[c]))
                undecided.add(samples, reinterpret_cast<uint8_t*>(&bytes[c]), pw);
        }
        undecided.flush(pw);
        for (int c = 0; c < 3; ++c)
            for (int l = 0; l < lanes; ++l)
                line[(i + l) * step * 4 + 1 + c] = bytes[c][l];
    }
}

// Items of kPassItemRows grid rows go to whichever thread is free: the vertical pass of all the
// item's rows into their texels, then their horizontal pass, which reads only its own row.
bool bothPassesFast(const uint8_t* data, int64_t w, int64_t h, const GridTexels& out, const float* k,
                    int32_t r, int32_t step) {
    const int64_t n = (w - 1) / step + 1;
    const int rows = int((h - 1) / step + 1);
    uint8_t flat[256];
    makeFlatBytes(k, r, flat);
    const PassWeights pw{k, r, passSlack(k, r), flat};
    const int items = (rows + kPassItemRows - 1) / kPassItemRows;
    const int tasks = int(std::min<unsigned>(graphics::parallelThreads(), unsigned(items)));
    std::atomic<int> next{0};
    std::atomic<bool> whole{true};
    graphics::parallelFor(std::max(tasks, 1), 1, [&](int, int) {
        const size_t window = size_t(3) * size_t(kPassItemRows + 2 * r) * kPassStrip;
        const size_t padded = size_t(3) * size_t(n + 2 * r + kPassLanes);
        const size_t made = size_t(3) * kPassItemRows * kPassStrip / sizeof(float);
        std::unique_ptr<float[]> scratch(new (std::nothrow) float[window + padded + made]);
        if (!scratch) {
            std::fprintf(stderr, "gaussian passes: cannot allocate %zu floats of scratch\n",
                         window + padded + made);
            whole = false;
            return;
        }
        uint8_t* const madeBytes = reinterpret_cast<uint8_t*>(scratch.get() + window + padded);
        for (int item; (item = next.fetch_add(1, std::memory_order_relaxed)) < items;) {
            const int g0 = item * kPassItemRows, g1 = std::min(rows, g0 + kPassItemRows);
            if (!verticalPassRows(data, out, w, h, step, n, pw, g0, g1, scratch.get(), madeBytes)) {
                whole = false;
                return;
            }
            for (int gy = g0; gy < g1; ++gy) {
                if (graphics::workCancelled()) {
                    whole = false;
                    return;
                }
                horizontalPassRow(out, n, pw, gy, scratch.get() + window);
            }
        }
    });
    return whole && !graphics::workCancelled();
}

bool bothPasses(const uint8_t* data, int64_t w, int64_t h, const GridTexels& out, const float* k, int32_t r,
                int32_t stepX, int32_t stepY) {
    if (w <= 0 || h <= 0) return true;
    if (stepX >= 1 && stepX == stepY && fastPassesFit(k, r))
        return bothPassesFast(data, w, h, out, k, r, stepX);
    return bothPassesRowByRow(data, w, h, out, k, r, stepX, stepY);
}

} // namespace

bool GaussianBlur::gaussianBlurBothPasses(const uint8_t* data, texture_t* texture, int32_t radius,
                                          int32_t stepX, int32_t stepY) {
    const int32_t r = std::clamp(radius, 1, kMaxRadius);
    const float* k = gaussianMatrixForRadius(size_t(r));
    if (!k) return false;
    const int64_t w = texture->width;
    const GridTexels out{texture->data, w * std::max(stepY, 1) * 4, int64_t(std::max(stepX, 1)) * 4};
    return bothPasses(data, texture->width, texture->height, out, k, r, stepX, stepY);
}

bool GaussianBlur::gaussianBlurGrid(const uint8_t* data, int32_t width, int32_t height, int32_t radius,
                                    int32_t stepX, int32_t stepY, texture_t* grid) {
    const int32_t r = std::clamp(radius, 1, kMaxRadius);
    const float* k = gaussianMatrixForRadius(size_t(r));
    if (!k) return false;
    const GridTexels out{grid->data, int64_t(grid->width) * 4, 4};
    return bothPasses(data, width, height, out, k, r, stepX, stepY);
}
