#include "kernels/blur/gaussian_blur.h"

#include "platform/graphics/ParallelRows.h"
#include "platform/graphics/PixelMemory.h"
#include "platform/graphics/WideVectors.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

float* gaussianMatrixForRadius(unsigned r) {
    if (r == 0) return nullptr;
    const size_t row_len = 2 * size_t(r) + 1;
    auto* table = static_cast<float*>(std::calloc(row_len, size_t(r) * sizeof(float)));
    if (!table) {
        std::fprintf(stderr, "gaussian table: cannot allocate radius %u\n", r);
        return nullptr;
    }
    for (unsigned k = 1; k <= r; ++k) {
        float* row = table + (k - 1) * row_len;
        const double c = 1 / (k * 2.5066282746310002 * k * 0.25);
        double sum = 0;
        for (int64_t i = -int64_t(k); i <= int64_t(k); ++i) {
            const float e = float(std::exp(-(double(i * i) * c)) * c);
            row[i + k] = e;
            sum += e;
        }
        const float s = float(sum);
        for (size_t j = 0; j < 2 * size_t(k) + 1; ++j)
            row[j] /= s;
    }
    return table;
}

namespace {

// Sample index of tap offset d around grid index i of a line of n samples.
inline int mirror(int i, int d, int n) {
    int c = i + d;
    if (c < 0 || c >= n) c = std::clamp(i - d, 0, n - 1);
    return c;
}

// The same sum for one sample of a line, taps mirrored at its ends: single-precision products
// accumulated in double, j ascending.
double mirrored_sum(const float* line, int i, int n, const float* k, int ntaps, int half) {
    double a = 0;
    for (int j = 0; j < ntaps; ++j)
        a += double(line[mirror(i, j - half, n)] * k[j]);
    return a;
}

// Zeroed unless every entry is written before it is read: padding and strip tails are read too.
template <typename T> std::unique_ptr<T[]> scratch(size_t count, bool zeroed = true) {
    std::unique_ptr<T[]> p(zeroed ? new (std::nothrow) T[count]() : new (std::nothrow) T[count]);
    if (!p) std::fprintf(stderr, "gaussian blur: cannot allocate %zu scratch entries\n", count);
    return p;
}

inline uint8_t truncated(double sum) {
    return uint8_t(int(sum));
}

// Weights summing to a hair under one would take a whole level off flat areas when truncated.
inline uint8_t nearest(double sum) {
    return uint8_t(std::clamp(int(std::lround(sum)), 0, 255));
}

// Outputs are made sixteen at a time; compiler vector types keep a block's sums in registers
// across all taps, which plain loops do not get vectorised into.
constexpr int kLanes = 16;
typedef float floatv __attribute__((vector_size(4 * kLanes)));
typedef int32_t intv __attribute__((vector_size(4 * kLanes)));
typedef uint32_t uintv __attribute__((vector_size(4 * kLanes)));
typedef double half_doublev __attribute__((vector_size(4 * kLanes)));
typedef uint8_t bytev __attribute__((vector_size(kLanes)));

// Grid columns of a strip of the vertical pass: its floats stay in the second-level cache.
constexpr int kStrip = 64;

// The weights of a blur and what the fast sums need of them.
struct Weights {
    const float* k;
    int ntaps, half;
    bool fast;   // the fast sums are sound for these weights (see fast_sums_are_sound)
    bool paired; // k[j] == k[ntaps - 1 - j] for all j, ntaps odd: taps sharing a weight are added first
    float slack; // how far a fast sum may lie from the double sum, in levels (see fast_slack)
    bool rounded;
};

// The fast sums accumulate single-precision products in single precision. The samples are
// whole levels, so a pair of taps sharing a weight adds exactly before its one product. Where
// the fast sum F, widened by the slack either way, gives one byte, that byte is the one the
// double sum gives; elsewhere (a sum within a few ten-thousandths of a level step) the block is
// summed in double. Sound for non-negative weights whose sums of 255 x weight stay below
// 255.25; other kernels take the double sums throughout.
bool fast_sums_are_sound(const float* k, int ntaps) {
    if (ntaps < 1 || ntaps > (1 << 16)) return false;
    double total = 0;
    for (int j = 0; j < ntaps; ++j) {
        if (!(k[j] >= 0.0f) || !std::isfinite(k[j])) return false;
        total += k[j];
    }
    return total * 255.0 * (1.0 + 1e-6) < 255.25;
}

// Every partial sum, fast or double, lies in [0, S] with S = 255 x total weight < 2^8. The
// double sum's single-precision products are each off by at most 2^-24 of themselves, 2^-16 in
// all, and its additions by far less; the fast products likewise 2^-16 in all, and each of its
// `adds` additions by at most 2^-24 x S < 2^-16. Widening F and adding the rounding bias, each
// rounded below 2^9, moves the ends by under 2^-15 each.
float fast_slack(int adds) {
    return std::ldexp(float(adds + 2), -16) + std::ldexp(1.0f, -14) + std::ldexp(1.0f, -20);
}

bool symmetric(const float* k, int ntaps) {
    if (ntaps % 2 == 0) return false;
    for (int j = 0; j < ntaps / 2; ++j)
        if (k[j] != k[ntaps - 1 - j]) return false;
    return true;
}

#define ALWAYS_INLINE inline __attribute__((always_inline))
#define ALWAYS_INLINE_LAMBDA __attribute__((always_inline))
// The fast sums' multiply-adds fused: one rounding where there were two, so the slack above still
// bounds them, in fewer instructions. The double sums convert each single product before adding
// it, which no fusing can reach.
#define FUSED __attribute__((optimize("fp-contract=fast")))
// Sixteen-lane vectors pass through no call: everything taking them is inlined.
#pragma GCC diagnostic ignored "-Wpsabi"

// True when a and b agree in every lane: the lanes' verdicts narrowed to bytes and read as two
// words, fewer steps than folding the 32-bit lanes together.
ALWAYS_INLINE bool all_equal(intv a, intv b) {
    typedef int8_t verdictv __attribute__((vector_size(kLanes)));
    const verdictv differ = __builtin_convertvector(a != b, verdictv);
    uint64_t words[2];
    std::memcpy(words, &differ, sizeof words);
    return (words[0] | words[1]) == 0;
}

ALWAYS_INLINE floatv load(const float* p) {
    floatv v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Samples of tap j for the block at index i of a line (rows of the vertical pass, a line's
// inside), one pointer per tap.
struct TapRows {
    const float* const* taps;
    int i;
    ALWAYS_INLINE floatv operator()(int j) const { return load(taps[j] + i); }
};

// Samples of tap j for a block wholly inside a line (stride 1) or a column strip (stride its
// width), p pointing at the samples of tap 0.
struct Along {
    const float* p;
    size_t stride;
    ALWAYS_INLINE floatv operator()(int j) const { return load(p + size_t(j) * stride); }
};

// Samples of tap j for a block of a line that reaches one of its ends: where i + d leaves the
// line the tap reads i - d, mirrored about the output sample. Needs n >= ntaps, so that the
// mirrored index is always inside, and padding around the line for the lanes not used.
struct MirroredLine {
    const float* line;
    int i, n, half;
    ALWAYS_INLINE floatv operator()(int j) const {
        // One unsigned test for both ends: the compiler made two signed ones lane by lane, and a
        // line's four end blocks then cost a third of the line.
        const uintv lanes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        const int d = j - half;
        const uintv index = lanes + unsigned(i + d);
        return index >= unsigned(n) ? load(line + i - d) : load(line + i + d);
    }
};

ALWAYS_INLINE uint8_t to_byte(double sum, bool rounded) {
    return rounded ? nearest(sum) : truncated(sum);
}

// Writes the sixteen bytes of the fast sums f into out and answers true where, widened by the
// slack either way, each gives one byte; false (nothing written) where the double sums must decide.
ALWAYS_INLINE bool settled(floatv f, const Weights& w, uint8_t* out) {
    const float bias = w.rounded ? 0.5f : 0.0f;
    const floatv zero = {};
    floatv lo = f - w.slack + bias;
    lo = lo < zero ? zero : lo;
    const intv a = __builtin_convertvector(lo, intv), b = __builtin_convertvector(f + w.slack + bias, intv);
    if (!all_equal(a, b)) return false;
    const intv limit = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    const bytev bytes = __builtin_convertvector(a < limit ? a : limit, bytev);
    std::memcpy(out, &bytes, sizeof bytes);
    return true;
}

// Sixteen outputs of sum over j of double(sample(j) x k[j]), j ascending, as bytes into out.
template <class Samples>
ALWAYS_INLINE void exact_block(const Samples& sample, const Weights& w, uint8_t* out) {
    half_doublev low = {}, high = {};
    for (int j = 0; j < w.ntaps; ++j) {
        const floatv p = sample(j) * w.k[j];
        low += __builtin_convertvector(__builtin_shufflevector(p, p, 0, 1, 2, 3, 4, 5, 6, 7), half_doublev);
        high += __builtin_convertvector(__builtin_shufflevector(p, p, 8, 9, 10, 11, 12, 13, 14, 15),
                                        half_doublev);
    }
    for (int l = 0; l < kLanes / 2; ++l) {
        out[l] = to_byte(low[l], w.rounded);
        out[l + kLanes / 2] = to_byte(high[l], w.rounded);
    }
}

// The same bytes as exact_block, through the fast sums where they settle the byte.
template <class Samples> ALWAYS_INLINE void block(const Samples& sample, const Weights& w, uint8_t* out) {
    if (w.fast) {
        // Four sums in turn: one would wait on each addition before the next. Unpaired weights
        // (no caller's kernel is lopsided) take one.
        floatv f0 = {}, f1 = {}, f2 = {}, f3 = {};
        if (w.paired) {
            const int n = w.half, last = w.ntaps - 1;
            int j = 0;
            for (; j + 4 <= n; j += 4) {
                f0 += (sample(j) + sample(last - j)) * w.k[j];
                f1 += (sample(j + 1) + sample(last - j - 1)) * w.k[j + 1];
                f2 += (sample(j + 2) + sample(last - j - 2)) * w.k[j + 2];
                f3 += (sample(j + 3) + sample(last - j - 3)) * w.k[j + 3];
            }
            for (; j < n; ++j)
                f0 += (sample(j) + sample(last - j)) * w.k[j];
            f1 += sample(n) * w.k[n];
        } else {
            for (int j = 0; j < w.ntaps; ++j)
                f0 += sample(j) * w.k[j];
        }
        if (settled((f0 + f1) + (f2 + f3), w, out)) return;
    }
    exact_block(sample, w, out);
}

// Four neighbouring blocks, block b's samples of tap j at p + j x stride + 16 b (along a line,
// stride 1, or across a strip's rows), into out .. out + 63: each weight is loaded once for the
// four, one sum a block, so that loads of samples are most of what the taps cost.
ALWAYS_INLINE void four_blocks(const float* p, size_t stride, const Weights& w, uint8_t* out) {
    constexpr int K = 4;
    if (!w.fast || !w.paired) {
        for (int b = 0; b < K; ++b)
            block(Along{p + b * kLanes, stride}, w, out + b * kLanes);
        return;
    }
    floatv f0 = {}, f1 = {}, f2 = {}, f3 = {};
    const int n = w.half, last = w.ntaps - 1;
    for (int j = 0; j < n; ++j) {
        const float k = w.k[j];
        const float* a = p + size_t(j) * stride;
        const float* z = p + size_t(last - j) * stride;
        f0 += (load(a) + load(z)) * k;
        f1 += (load(a + kLanes) + load(z + kLanes)) * k;
        f2 += (load(a + 2 * kLanes) + load(z + 2 * kLanes)) * k;
        f3 += (load(a + 3 * kLanes) + load(z + 3 * kLanes)) * k;
    }
    const float k = w.k[n];
    const float* c = p + size_t(n) * stride;
    f0 += load(c) * k;
    f1 += load(c + kLanes) * k;
    f2 += load(c + 2 * kLanes) * k;
    f3 += load(c + 3 * kLanes) * k;
    const floatv f[K] = {f0, f1, f2, f3};
    for (int b = 0; b < K; ++b)
        if (!settled(f[b], w, out + b * kLanes))
            exact_block(Along{p + b * kLanes, stride}, w, out + b * kLanes);
}

// four_blocks along a line (taps of block b at p + 16 b + j), for fast paired sums. A block's
// sample sixteen along is its right-hand neighbour's own sample, so pair j of one block and pair
// 2 half - 16 - j of the next share a load: taken together, ten loads make eight pair sums where
// they took sixteen. The middle pair shares with itself a block along, and the pair sixteen out
// from the centre reads the neighbours' centres; pairs without a partner load as in four_blocks.
ALWAYS_INLINE void four_blocks_along_line(const float* p, const Weights& w, uint8_t* out) {
    constexpr int K = 4;
    const int h = w.half, last = w.ntaps - 1;
    const float* k = w.k;
    // Two sums a block, so that no addition waits on the one before.
    floatv f[K] = {}, g[K] = {};
    const auto load_at = [p](int offset) ALWAYS_INLINE_LAMBDA { return load(p + offset); };
    bool centre_done = false;
    for (int j = 0; j < h; ++j) {
        const int partner = 2 * h - kLanes - j;
        const bool has_partner = partner >= 0 && partner < h;
        if (has_partner && partner > j) {
            // x[b]: block b's left sample of pair j, block b - 1's right of the partner pair;
            // y[b + 1]: block b's right of pair j, block b + 1's left of the partner pair.
            floatv x[K + 1], y[K + 1];
            for (int b = 0; b <= K; ++b) {
                x[b] = load_at(kLanes * b + j);
                y[b] = load_at(kLanes * (b - 1) + last - j);
            }
            for (int b = 0; b < K; ++b) {
                f[b] += (x[b] + y[b + 1]) * k[j];
                g[b] += (y[b] + x[b + 1]) * k[partner];
            }
        } else if (has_partner && partner == j) {
            floatv z[K + 1];
            for (int b = 0; b <= K; ++b)
                z[b] = load_at(kLanes * b + j);
            for (int b = 0; b < K; ++b)
                f[b] += (z[b] + z[b + 1]) * k[j];
        } else if (has_partner) {
            continue; // taken with its partner
        } else if (j + kLanes == h) {
            // The pair's samples are the centres of the blocks either side.
            floatv c[K + 2];
            for (int b = 0; b < K + 2; ++b)
                c[b] = load_at(kLanes * (b - 1) + h);
            for (int b = 0; b < K; ++b) {
                f[b] += (c[b] + c[b + 2]) * k[j];
                g[b] += c[b + 1] * k[h];
            }
            centre_done = true;
        } else {
            for (int b = 0; b < K; ++b)
                f[b] += (load_at(kLanes * b + j) + load_at(kLanes * b + last - j)) * k[j];
        }
    }
    if (!centre_done)
        for (int b = 0; b < K; ++b)
            g[b] += load_at(kLanes * b + h) * k[h];
    for (int b = 0; b < K; ++b)
        if (!settled(f[b] + g[b], w, out + b * kLanes))
            exact_block(Along{p + b * kLanes, 1}, w, out + b * kLanes);
}

// Outputs begin .. end - 1, sixteen at a time, written every pitch bytes; the last block's extra
// lanes are computed from whatever the samples hold past the end and dropped.
template <class Samples, class At>
ALWAYS_INLINE void blocks(int begin, int end, const Weights& w, uint8_t* out, int64_t pitch, At at) {
    uint8_t bytes[kLanes];
    for (int i = begin; i < end; i += kLanes) {
        const Samples sample = at(i);
        if (pitch == 1 && i + kLanes <= end) {
            block(sample, w, out + i);
            continue;
        }
        block(sample, w, bytes);
        uint8_t* o = out + i * pitch;
        for (int l = 0, m = std::min(kLanes, end - i); l < m; ++l, o += pitch)
            *o = bytes[l];
    }
}

// Two neighbouring output rows of four blocks across a strip (row 0's taps at p + j x stride +
// 16 b, row 1's a row further) into out0 and out1, 64 bytes each. Row 1's pair of taps j is row 0's
// inner sample of pair j + 1 with its own outer one, so each sample row loaded serves both rows:
// one load per pair of taps instead of two. Fast paired sums only.
ALWAYS_INLINE void four_blocks_two_rows(const float* p, size_t stride, const Weights& w, uint8_t* out0,
                                        uint8_t* out1) {
    const int n = w.half, last = w.ntaps - 1;
    floatv a0 = {}, a1 = {}, a2 = {}, a3 = {}, b0 = {}, b1 = {}, b2 = {}, b3 = {};
    // low: sample row j; high: sample row last + 1 - j (the outer tap of row 1's pair j).
    const float* hp = p + size_t(last + 1) * stride;
    floatv l0 = load(p), l1 = load(p + kLanes), l2 = load(p + 2 * kLanes), l3 = load(p + 3 * kLanes);
    floatv h0 = load(hp), h1 = load(hp + kLanes), h2 = load(hp + 2 * kLanes), h3 = load(hp + 3 * kLanes);
    for (int j = 0; j < n; ++j) {
        const float k = w.k[j];
        const float* up = p + size_t(j + 1) * stride;
        const float* down = p + size_t(last - j) * stride;
        const floatv u0 = load(up), d0 = load(down);
        a0 += (l0 + d0) * k;
        b0 += (u0 + h0) * k;
        const floatv u1 = load(up + kLanes), d1 = load(down + kLanes);
        a1 += (l1 + d1) * k;
        b1 += (u1 + h1) * k;
        const floatv u2 = load(up + 2 * kLanes), d2 = load(down + 2 * kLanes);
        a2 += (l2 + d2) * k;
        b2 += (u2 + h2) * k;
        const floatv u3 = load(up + 3 * kLanes), d3 = load(down + 3 * kLanes);
        a3 += (l3 + d3) * k;
        b3 += (u3 + h3) * k;
        l0 = u0, l1 = u1, l2 = u2, l3 = u3;
        h0 = d0, h1 = d1, h2 = d2, h3 = d3;
    }
    // Now low is sample row n, row 0's centre, and high row n + 1, row 1's.
    const float k = w.k[n];
    a0 += l0 * k, a1 += l1 * k, a2 += l2 * k, a3 += l3 * k;
    b0 += h0 * k, b1 += h1 * k, b2 += h2 * k, b3 += h3 * k;
    const floatv sums[2][4] = {{a0, a1, a2, a3}, {b0, b1, b2, b3}};
    uint8_t* const outs[2] = {out0, out1};
    for (int row = 0; row < 2; ++row)
        for (int b = 0; b < 4; ++b) {
            const float* first = p + size_t(row) * stride + b * kLanes;
            if (!settled(sums[row][b], w, outs[row] + b * kLanes))
                exact_block(Along{first, stride}, w, outs[row] + b * kLanes);
        }
}

// One line of n samples (with ntaps + kLanes floats of padding before and after) into n bytes.
OPALENE_WIDE_VECTORS FUSED void blur_line(const float* line, int n, const Weights& w, uint8_t* out) {
    if (n < w.ntaps) {
        for (int i = 0; i < n; ++i)
            out[i] = to_byte(mirrored_sum(line, i, n, w.k, w.ntaps, w.half), w.rounded);
        return;
    }
    // Blocks wholly inside read their taps straight along the line.
    const int inner_begin = (w.half + kLanes - 1) / kLanes * kLanes;
    const int inner_end =
        std::max(inner_begin, inner_begin + (n - (w.ntaps - 1 - w.half) - inner_begin) / kLanes * kLanes);
    const auto mirrored = [&](int i) { return MirroredLine{line, i, n, w.half}; };
    blocks<MirroredLine>(0, std::min(inner_begin, n), w, out, 1, mirrored);
    const float* const base = line - w.half;
    int i = inner_begin;
    for (; i + 4 * kLanes <= inner_end; i += 4 * kLanes) {
        if (w.fast && w.paired)
            four_blocks_along_line(base + i, w, out + i);
        else
            four_blocks(base + i, 1, w, out + i);
    }
    for (; i < inner_end; i += kLanes)
        block(Along{base + i, 1}, w, out + i);
    blocks<MirroredLine>(inner_end, n, w, out, 1, mirrored);
}

// One output row of a strip's plane in the vertical pass: n columns from the rows the taps point
// at.
OPALENE_WIDE_VECTORS FUSED void blur_columns(const float* const* taps, int n, const Weights& w,
                                             uint8_t* out) {
    blocks<TapRows>(0, n, w, out, 1, [&](int i) { return TapRows{taps, i}; });
}

// The same where the taps are consecutive rows of a strip, the first at first.
OPALENE_WIDE_VECTORS FUSED void blur_strip_rows(const float* first, size_t strip, int n, const Weights& w,
                                                uint8_t* out) {
    if (n == 4 * kLanes) {
        four_blocks(first, strip, w, out);
        return;
    }
    blocks<Along>(0, n, w, out, 1, [&](int i) { return Along{first + i, strip}; });
}

// Two neighbouring output rows of a whole strip's plane, the taps of the first from first on, for
// fast paired sums.
OPALENE_WIDE_VECTORS FUSED void blur_strip_two_rows(const float* first, size_t strip, const Weights& w,
                                                    uint8_t* out0, uint8_t* out1) {
    four_blocks_two_rows(first, strip, w, out0, out1);
}

// n pixels of one output row from the bytes of each channel's plane: channel c of pixel l to
// out[l x pitch + c]. Three channels in 4-byte pixels (bytes 1 to 3) go a whole pixel at a time,
// its first byte kept, so that each line of the picture is fetched and written once, not once a
// channel a byte at a time.
OPALENE_WIDE_VECTORS void put_pixels(const uint8_t (*bytes)[kStrip], int channels, int n, uint8_t* out,
                                     int64_t pitch) {
    if constexpr (std::endian::native == std::endian::little) {
        if (channels == 3 && pitch == 4) {
            uint8_t* __restrict pixels = out - 1;
            const uint8_t* __restrict b0 = bytes[0];
            const uint8_t* __restrict b1 = bytes[1];
            const uint8_t* __restrict b2 = bytes[2];
            for (int l = 0; l < n; ++l) {
                uint32_t p;
                std::memcpy(&p, pixels + 4 * l, 4);
                p = (p & 0xffu) | uint32_t(b0[l]) << 8 | uint32_t(b1[l]) << 16 | uint32_t(b2[l]) << 24;
                std::memcpy(pixels + 4 * l, &p, 4);
            }
            return;
        }
    }
    for (int c = 0; c < channels; ++c) {
        uint8_t* o = out + c;
        for (int l = 0; l < n; ++l, o += pitch)
            *o = bytes[c][l];
    }
}

// The three colour bytes of n 4-byte pixels as floats into three lines span floats apart, in one
// pass over the row.
OPALENE_WIDE_VECTORS void widen_colours(const uint8_t* __restrict s, int n, float* __restrict lines,
                                        size_t span) {
    float* __restrict l0 = lines;
    float* __restrict l1 = lines + span;
    float* __restrict l2 = lines + 2 * span;
    for (int i = 0; i < n; ++i) {
        l0[i] = s[4 * i];
        l1[i] = s[4 * i + 1];
        l2[i] = s[4 * i + 2];
    }
}

// Grid rows of output per band when the caller leaves it to the kernel: the intermediate stays a
// small part of a large picture, and each band's work outweighs starting its passes' threads
// (bands of 256 made small radii a tenth slower on eight threads).
constexpr int kBandRows = 512;

// The blur runs on the grid of every step-th row and column only, with step 1 on that grid.
struct Grid {
    int width, step; // of the image
    int nx, ny;      // grid columns and rows
    int channels;    // neighbouring bytes of a pixel blurred, each through its own plane
    Weights w;
    // The intermediate planes hold strips of kStrip grid columns, each strip's rows one after
    // the other, so that the vertical pass reads along memory. They hold a window of `window`
    // rows, grid row y in row y % window, so that a band's rows and its taps' reach fit and the
    // rows shared with the next band are made once.
    int strips, window;
    size_t strip_bytes() const { return size_t(window) * kStrip; }
    size_t plane_bytes() const { return strip_bytes() * size_t(strips); }
};

// Runs work(grab) on as many threads as parallelFor gives count items of min_items; grab(begin,
// end) hands out the next per_grab items, false when none are left. Items go to whichever thread
// is free, so that one held up by other load does not hold up the end of each band's pass.
template <class Work> void share_items(int count, int min_items, int per_grab, const Work& work) {
    std::atomic<int> next{0};
    const int tasks = std::clamp(count / std::max(1, min_items), 1,
                                 int(std::min<unsigned>(graphics::parallelThreads(), unsigned(count))));
    graphics::parallelFor(tasks, 1, [&](int, int) {
        work([&](int& begin, int& end) {
            begin = next.fetch_add(per_grab, std::memory_order_relaxed);
            end = std::min(count, begin + per_grab);
            return begin < count;
        });
    });
}

// Grid rows r_begin .. r_end - 1, all channels of a row read at once and widened to floats, into
// one intermediate plane per channel. False when scratch memory ran out or the work was cancelled.
bool horizontal_pass(const Grid& g, const uint8_t* src, int src_stride, uint8_t* inter, int r_begin,
                     int r_end) {
    std::atomic<bool> whole{true};
    const int64_t ops_per_row = int64_t(g.nx) * g.channels * std::max(g.w.ntaps, 1);
    const int min_rows = int(std::max<int64_t>(1, (1 << 16) / ops_per_row));
    share_items(r_end - r_begin, min_rows, min_rows, [&](const auto& grab) {
        // Locals, not members: byte stores may alias anything, and would force reloads.
        const int nx = g.nx, channels = g.channels;
        const int64_t pitch = int64_t(g.step) * src_stride,
                      row_pitch = int64_t(g.step) * g.width * src_stride;
        const size_t pad = size_t(g.w.ntaps) + kLanes, span = size_t(nx) + 2 * pad;
        auto lines = scratch<float>(span * size_t(channels));
        auto bytes = scratch<uint8_t>(size_t(g.strips) * kStrip);
        if (!lines || !bytes) {
            whole = false;
            return;
        }
        for (int i0, i1; grab(i0, i1);)
            for (int r = r_begin + i0; r < r_begin + i1; ++r) {
                if (graphics::workCancelled()) return;
                const uint8_t* s = src + r * row_pitch;
                if (channels == 3 && pitch == 4) {
                    widen_colours(s, nx, lines.get() + pad, span);
                } else {
                    for (int c = 0; c < channels; ++c) {
                        float* l = lines.get() + size_t(c) * span + pad;
                        for (int i = 0; i < nx; ++i)
                            l[i] = s[i * pitch + c];
                    }
                }
                for (int c = 0; c < channels; ++c) {
                    blur_line(lines.get() + size_t(c) * span + pad, nx, g.w, bytes.get());
                    uint8_t* tile = inter + size_t(c) * g.plane_bytes() + size_t(r % g.window) * kStrip;
                    for (int t = 0; t < g.strips; ++t)
                        std::memcpy(tile + size_t(t) * g.strip_bytes(), bytes.get() + size_t(t) * kStrip,
                                    kStrip);
                }
            }
    });
    return whole && !graphics::workCancelled();
}

// Output grid rows b0 .. b1 - 1 from the intermediate rows lo .. hi - 1 (all their taps reach)
// into dst, a strip at a time: its planes first widened to floats, so that the rows it reads stay
// in cache, then each output row made in every plane and written as whole pixels. False when
// scratch memory ran out or the work was cancelled.
bool vertical_pass(const Grid& g, const uint8_t* inter, uint8_t* dst, int dst_stride, int b0, int b1, int lo,
                   int hi) {
    std::atomic<bool> whole{true};
    constexpr int strip = kStrip;
    const int64_t ops_per_strip =
        int64_t(std::min(g.nx, strip)) * (b1 - b0) * g.channels * std::max(g.w.ntaps, 1);
    const int min_items = int(std::max<int64_t>(1, (1 << 16) / ops_per_strip));
    const auto work = [&](const auto& grab) {
        const int nx = g.nx, ny = g.ny, channels = g.channels;
        const int64_t pitch = int64_t(g.step) * dst_stride,
                      row_pitch = int64_t(g.step) * g.width * dst_stride;
        const size_t plane = size_t(hi - lo) * strip;
        // Every float is written before it is read, so none need clearing.
        auto columns = scratch<float>(plane * size_t(channels), false);
        auto taps = scratch<const float*>(size_t(g.w.ntaps) + 1);
        auto bytes = scratch<uint8_t[strip]>(size_t(2 * channels));
        if (!columns || !taps || !bytes) {
            whole = false;
            return;
        }
        const bool pairs = g.w.fast && g.w.paired;
        // The window's rows from lo on, in two runs where they wrap round its end.
        const int wrap = std::min(hi, lo - lo % g.window + g.window);
        const size_t first = size_t(wrap - lo) * strip;
        for (int s0, s1; grab(s0, s1);)
            for (int s = s0; s < s1; ++s) {
                const int c0 = s * strip, n = std::min(nx - c0, strip);
                for (int c = 0; c < channels; ++c) {
                    const uint8_t* in = inter + size_t(c) * g.plane_bytes() + size_t(s) * g.strip_bytes();
                    const uint8_t* from = in + size_t(lo % g.window) * strip;
                    float* col = columns.get() + size_t(c) * plane;
                    for (size_t i = 0; i < first; ++i)
                        col[i] = from[i];
                    for (size_t i = first; i < plane; ++i)
                        col[i] = in[i - first];
                }
                for (int r = b0; r < b1;) {
                    if (graphics::workCancelled()) return;
                    const bool inside = r >= g.w.half && r + g.w.ntaps - g.w.half <= ny;
                    const bool two =
                        inside && pairs && n == strip && r + 1 < b1 && r + 1 + g.w.ntaps - g.w.half <= ny;
                    const int rows = two ? 2 : 1;
                    for (int c = 0; c < channels; ++c) {
                        const float* col = columns.get() + size_t(c) * plane;
                        uint8_t* out0 = bytes[size_t(c)];
                        if (rows == 2) {
                            blur_strip_two_rows(col + size_t(r - g.w.half - lo) * strip, strip, g.w, out0,
                                                bytes[size_t(channels + c)]);
                        } else if (inside) {
                            blur_strip_rows(col + size_t(r - g.w.half - lo) * strip, strip, n, g.w, out0);
                        } else {
                            for (int j = 0; j < g.w.ntaps; ++j)
                                taps[j] = col + size_t(mirror(r, j - g.w.half, ny) - lo) * strip;
                            blur_columns(taps.get(), n, g.w, out0);
                        }
                    }
                    for (int k = 0; k < rows; ++k, ++r)
                        put_pixels(&bytes[size_t(k * channels)], channels, n,
                                   dst + r * row_pitch + c0 * pitch, pitch);
                }
            }
    };
    share_items(g.strips, min_items, min_items, work);
    return whole && !graphics::workCancelled();
}

// gaussianBlur of `channels` neighbouring bytes of each pixel.
bool gaussian_channels(const uint8_t* src, uint8_t* dst, int width, int height, const float* kernel,
                       int kernel_size, int src_stride, int dst_stride, int step, int channels, bool rounded,
                       int band_rows) {
    if (width <= 0 || height <= 0) return true;
    step = std::max(step, 1);
    Grid g{};
    g.width = width;
    g.step = step;
    g.nx = (width - 1) / step + 1;
    g.ny = (height - 1) / step + 1;
    g.channels = channels;
    g.w.k = kernel;
    g.w.ntaps = std::max(kernel_size, 0);
    g.w.half = std::max((kernel_size - 1) / 2, 0);
    g.w.rounded = rounded;
    g.w.fast = fast_sums_are_sound(kernel, g.w.ntaps);
    g.w.paired = symmetric(kernel, g.w.ntaps);
    g.w.slack = fast_slack((g.w.paired ? g.w.half + 1 : g.w.ntaps) + 3);
    g.strips = (g.nx + kStrip - 1) / kStrip;
    // A tap reaches this far from its output row, either way once mirrored.
    const int reach = std::max(g.w.ntaps - 1 - g.w.half, g.w.half);
    const int band = band_rows > 0 ? band_rows : kBandRows;
    g.window = int(std::min<int64_t>(g.ny, int64_t(band) + 2 * int64_t(reach)));
    // Whole strips, tails included, are copied in by the horizontal pass.
    const size_t planes = g.plane_bytes() * size_t(channels);
    const std::unique_ptr<uint8_t, void (*)(void*)> inter(graphics::allocatePixels(planes), std::free);
    if (!inter) std::fprintf(stderr, "gaussian blur: cannot allocate %zu bytes of planes\n", planes);
    if (!inter) return false;
    int made = 0;
    for (int b0 = 0; b0 < g.ny; b0 += band) {
        const int b1 = int(std::min<int64_t>(g.ny, int64_t(b0) + band));
        const int lo = std::max(0, b0 - reach), hi = int(std::min<int64_t>(g.ny, int64_t(b1) + reach));
        if (!horizontal_pass(g, src, src_stride, inter.get(), made, hi) ||
            !vertical_pass(g, inter.get(), dst, dst_stride, b0, b1, lo, hi))
            return false;
        made = hi;
    }
    return true;
}

} // namespace

bool gaussianBlur(const uint8_t* src, uint8_t* dst, int width, int height, const float* kernel,
                  int kernel_size, int src_stride, int dst_stride, int step, bool rounded, int band_rows) {
    return gaussian_channels(src, dst, width, height, kernel, kernel_size, src_stride, dst_stride, step, 1,
                             rounded, band_rows);
}

bool gaussianBlurARGB(const uint8_t* src, uint8_t* dst, int width, int height, const float* kernel,
                      int kernel_size, int step, bool rounded, int band_rows) {
    return gaussian_channels(src + 1, dst + 1, width, height, kernel, kernel_size, 4, 4, step, 3, rounded,
                             band_rows);
}
