#include "platform/quartz/AreaScale.h"

#include "platform/appkit/PictureMemory.h"
#include "platform/graphics/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quartz {

namespace {

// Weights are in 1/16384ths and reduced rows keep 7 more bits than a byte: every product and sum
// fits the signed 16- and 32-bit lanes that multiply two taps at once.
constexpr int kWeightBits = 14;
constexpr int kRowBits = 7;
// Output pixels in a band of rows: enough that reducing its first rows again costs little.
constexpr size_t kRowsPerBandPixels = 1 << 16;

// Which source pixels each of `to` pixels covers along one side of `from`, and by how much: a
// window of the same even length for every pixel, shifted back from the side's end, zero weights
// where it reaches past the pixel's area. The weights go in pairs, the first in the low half: one
// pair multiplies two neighbours at once.
struct Taps {
    int from, window = 2;
    std::vector<int> start;
    std::vector<uint32_t> pairs; // window / 2 for each pixel

    Taps(int from_, int to) : from(from_), start(size_t(to)) {
        // In units of 1/to source pixels, pixel i covers [i x from, (i + 1) x from).
        const auto firstOf = [&](int i) { return int(int64_t(i) * from / to); };
        const auto endOf = [&](int i) { return int((int64_t(i + 1) * from + to - 1) / to); };
        for (int i = 0; i < to; ++i)
            window = std::max(window, (endOf(i) - firstOf(i) + 1) / 2 * 2);
        pairs.assign(size_t(to) * size_t(window / 2), 0);
        std::vector<uint32_t> weights(size_t(window), 0u);
        for (int i = 0; i < to; ++i) {
            const int64_t begin = int64_t(i) * from, end = begin + from;
            const int j0 = firstOf(i), j1 = endOf(i);
            const int s = std::max(0, std::min(j0, from - window));
            start[size_t(i)] = s;
            std::fill(weights.begin(), weights.end(), 0u);
            // Rounded running sums: the weights add up to exactly 1, so a flat colour stays flat.
            int64_t covered = 0;
            uint32_t given = 0;
            for (int j = j0; j < j1; ++j) {
                covered +=
                    std::min<int64_t>(end, int64_t(j + 1) * to) - std::max<int64_t>(begin, int64_t(j) * to);
                const auto upTo = uint32_t((covered * (1 << kWeightBits) + from / 2) / from);
                weights[size_t(j - s)] = upTo - given;
                given = upTo;
            }
            for (int t = 0; t < window; t += 2)
                pairs[size_t(i) * size_t(window / 2) + size_t(t / 2)] =
                    weights[size_t(t)] | weights[size_t(t + 1)] << 16;
        }
    }
    const uint32_t* pairsOf(int i) const { return &pairs[size_t(i) * size_t(window / 2)]; }
    // The window's pixels that are inside the side: all but where the side is shorter.
    int countOf(int i) const { return std::min(window, from - start[size_t(i)]); }
};

#if defined(__SSE2__)
// The weighted sum of a pixel's window, two neighbours at a time: their bytes side by side in
// 16-bit lanes, times their two weights. `n` pixels of the window are read; Pairs > 0 says that
// it is the whole window, Pairs pairs long.
template <int Pairs> __m128i windowSum(const uint8_t* p, const uint32_t* pair, int n) {
    const __m128i zero = _mm_setzero_si128();
    __m128i sum = zero;
    const int pairs = Pairs > 0 ? Pairs : (n + 1) / 2;
    for (int k = 0; k < pairs; ++k, p += 8) {
        __m128i two;
        if (Pairs > 0 || 2 * k + 1 < n) {
            two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        } else {
            uint32_t one;
            std::memcpy(&one, p, 4);
            two = _mm_cvtsi32_si128(int(one));
        }
        const __m128i words = _mm_unpacklo_epi8(two, zero);
        const __m128i both = _mm_unpacklo_epi16(words, _mm_srli_si128(words, 8));
        sum = _mm_add_epi32(sum, _mm_madd_epi16(both, _mm_set1_epi32(int(pair[k]))));
    }
    return sum;
}

template <int Pairs> void reduceRowAs(const uint8_t* from, const Taps& taps, int width, int16_t* to) {
    const __m128i half = _mm_set1_epi32(1 << (kWeightBits - kRowBits - 1));
    for (int x = 0; x < width; ++x) {
        const __m128i sum = windowSum<Pairs>(from + size_t(taps.start[size_t(x)]) * 4, taps.pairsOf(x),
                                             Pairs > 0 ? 2 * Pairs : taps.countOf(x));
        const __m128i scaled = _mm_srli_epi32(_mm_add_epi32(sum, half), kWeightBits - kRowBits);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + size_t(x) * 4), _mm_packs_epi32(scaled, scaled));
    }
}
#endif

// One source row reduced along its length, each byte kept with kRowBits more bits.
void reduceRow(const uint8_t* from, const Taps& taps, int width, int16_t* to) {
#if defined(__SSE2__)
    // Every window inside the row (all but in the smallest pictures): a fixed number of pairs.
    const bool whole = taps.from >= taps.window;
    if (whole && taps.window == 2) return reduceRowAs<1>(from, taps, width, to);
    if (whole && taps.window == 4) return reduceRowAs<2>(from, taps, width, to);
    reduceRowAs<0>(from, taps, width, to);
#else
    for (int x = 0; x < width; ++x) {
        const uint8_t* p = from + size_t(taps.start[size_t(x)]) * 4;
        const uint32_t* pair = taps.pairsOf(x);
        int32_t sum[4] = {0, 0, 0, 0};
        for (int t = 0; t < taps.countOf(x); ++t)
            for (int c = 0; c < 4; ++c)
                sum[c] += int32_t(p[t * 4 + c]) * int32_t((pair[t / 2] >> (16 * (t % 2))) & 0xffffu);
        for (int c = 0; c < 4; ++c)
            to[size_t(x) * 4 + size_t(c)] =
                int16_t((sum[c] + (1 << (kWeightBits - kRowBits - 1))) >> (kWeightBits - kRowBits));
    }
#endif
}

// One output row from the reduced rows `rows` (count of them) and their weight pairs.
void combineRows(const int16_t* const* rows, int count, const uint32_t* pair, size_t lanes, uint8_t* out) {
    constexpr int shift = kWeightBits + kRowBits;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi32(1 << (shift - 1));
    for (; i + 8 <= lanes; i += 8) {
        __m128i low = zero, high = zero;
        for (int t = 0; t < count; t += 2) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + i));
            const __m128i b =
                t + 1 < count ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t + 1] + i)) : zero;
            const __m128i w = _mm_set1_epi32(int(pair[t / 2]));
            low = _mm_add_epi32(low, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), w));
            high = _mm_add_epi32(high, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), w));
        }
        low = _mm_srli_epi32(_mm_add_epi32(low, half), shift);
        high = _mm_srli_epi32(_mm_add_epi32(high, half), shift);
        const __m128i words = _mm_packs_epi32(low, high);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words, words));
    }
#endif
    for (; i < lanes; ++i) {
        int32_t sum = 0;
        for (int t = 0; t < count; ++t)
            sum += int32_t(rows[t][i]) * int32_t((pair[t / 2] >> (16 * (t % 2))) & 0xffffu);
        out[i] = uint8_t((sum + (1 << (shift - 1))) >> shift);
    }
}

} // namespace

QImage areaScaled(const QImage& source, QSize size) {
    const int sw = source.width(), sh = source.height(), w = size.width(), h = size.height();
    if (source.isNull() || source.depth() != 32 || size.isEmpty() || w > sw || h > sh) return {};
    QImage out = appkit::newPicture(w, h, source.format());
    if (out.isNull()) return out;
    const Taps across(sw, w), down(sh, h);
    const uchar* from = source.constBits();
    const size_t fromStride = size_t(source.bytesPerLine());
    uchar* to = out.bits(); // rows are written from several threads: no detaching in between
    const size_t toStride = size_t(out.bytesPerLine());
    const size_t lanes = size_t(w) * 4;
    // Bands of rows taken in turn by whichever thread is free: threads that run slower (a busy
    // core) take fewer. A band reduces again the source rows it shares with the band before it.
    const int bandRows = std::max(16, int(kRowsPerBandPixels / std::max<size_t>(1, size_t(w))));
    const int bands = (h + bandRows - 1) / bandRows;
    std::atomic<int> next{0};
    graphics::parallelFor(std::min(bands, int(graphics::parallelThreads())), 1, [&](int, int) {
        // The reduced rows an output row needs, each in slot (source row % ring): an output row's
        // rows are consecutive, and the next row's start at or after its first.
        const int ring = down.window;
        std::vector<int16_t> kept(size_t(ring) * lanes);
        std::vector<int> held(size_t(ring), -1);
        std::vector<const int16_t*> rows(size_t(ring), nullptr);
        for (int band; (band = next.fetch_add(1, std::memory_order_relaxed)) < bands;) {
            for (int y = band * bandRows; y < std::min(h, (band + 1) * bandRows); ++y) {
                const int count = down.countOf(y);
                for (int t = 0; t < count; ++t) {
                    const int r = down.start[size_t(y)] + t;
                    const size_t slot = size_t(r % ring);
                    int16_t* row = &kept[slot * lanes];
                    if (held[slot] != r) {
                        reduceRow(from + size_t(r) * fromStride, across, w, row);
                        held[slot] = r;
                    }
                    rows[size_t(t)] = row;
                }
                combineRows(rows.data(), count, down.pairsOf(y), lanes, to + size_t(y) * toStride);
            }
        }
    });
    return out;
}

} // namespace quartz
