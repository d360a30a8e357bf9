#include "kernels/halftone/ColorHalftoneScreen.h"

#include "platform/graphics/ParallelRows.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

namespace {

// Screen angles in radians, in channel order red, green, blue.
constexpr float kScreenAngles[3] = {0.2617994f, 1.3089969f, 0.0f};

// One axis of a dot's sampling window: the in-image pixels of the samples c + k - r for
// k = 0, 1, ... below d, in order, each with its squared distance from the centre c. A sample at a
// negative position lies off the image: truncated toward zero it would land on pixel 0 a second
// time, inking the first row and column twice (a dark line along the top and left edges).
struct WindowAxis {
    std::vector<int> pixel;
    std::vector<float> sq;
    int n = 0;

    // Three entries past the last sample lie beyond any dot (an infinite distance), so that the
    // samples can be taken four at a time to the end.
    explicit WindowAxis(int cells) : pixel(size_t(cells)), sq(size_t(cells) + 3) {}

    void place(int c, float r, int cells, int size) {
        n = 0;
        for (int k = 0; k < cells; ++k) {
            const float pos = float(c + k) - r;
            if (pos < 0.0f) continue;
            const int p = int(pos);
            if (p >= size) continue;
            const float e = float(c) - pos;
            pixel[size_t(n)] = p;
            sq[size_t(n)] = e * e;
            ++n;
        }
        for (int k = n; k < n + 3; ++k)
            sq[size_t(k)] = std::numeric_limits<float>::infinity();
    }
};

// A placed window axis: n pixels, their squared distances and three infinite ones after them.
struct Axis {
    const int* pixel;
    const float* sq;
    int n;
};

Axis view(const WindowAxis& a) {
    return {a.pixel.data(), a.sq.data(), a.n};
}

// The window axis of centre coordinate c: from the table laid out once where it holds c, else
// placed in scratch.
template <class Table>
Axis axis_at(const Table& table, WindowAxis& scratch, int c, float r, int cells, int size) {
    const int i = c - table.low;
    if (i >= 0 && i < table.count)
        return Axis{&table.pixel[size_t(i) * size_t(cells)], &table.sq[size_t(i) * size_t(cells + 3)],
                    table.n[size_t(i)]};
    scratch.place(c, r, cells, size);
    return view(scratch);
}

// A dot centre of lattice row v, rounded down, not toward zero: lattice points on both sides of 0
// would otherwise share the first column or row, which then gets twice the dots.
struct Lattice {
    float cos_a, sin_a, v;
    int cx(float u) const { return int(std::floor(u * cos_a - v * sin_a)); }
    int cy(float u) const { return int(std::floor(u * sin_a + v * cos_a)); }
};

// The truncated mean of colour byte c (1 red, 2 green, 3 blue) of the pixels of src over a window.
// A window's columns are consecutive pixels (the samples are a pixel apart), so each of its rows
// is summed four pixels at a time: the channel's byte of each masked out of 16 loaded bytes
// and added by a sum of absolute differences from zero. Sums of whole bytes: the same mean.
uint8_t window_mean(const uint8_t* src, int c, size_t row_bytes, const Axis& rows, const Axis& cols) {
    const __m128i mask = _mm_set1_epi32(int32_t(0xffu << (8 * c)));
    const __m128i zero = _mm_setzero_si128();
    const int n = cols.n;
    const size_t first = size_t(cols.pixel[0]) * 4;
    const int room = int(row_bytes / 4) - cols.pixel[0]; // pixels from the first to the row's end
    __m128i wide = zero;
    uint64_t sum = 0;
    if (cols.pixel[size_t(n - 1)] - cols.pixel[0] != n - 1) { // not one run of pixels: each on its own
        for (int j = 0; j < rows.n; ++j) {
            const uint8_t* line = src + size_t(rows.pixel[size_t(j)]) * row_bytes + size_t(c);
            for (int i = 0; i < n; ++i)
                sum += line[size_t(cols.pixel[size_t(i)]) * 4];
        }
        return uint8_t(sum / (uint64_t(rows.n) * uint64_t(cols.n)));
    }
    for (int j = 0; j < rows.n; ++j) {
        const uint8_t* line = src + size_t(rows.pixel[size_t(j)]) * row_bytes + first;
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + size_t(i) * 4));
            wide = _mm_add_epi64(wide, _mm_sad_epu8(_mm_and_si128(p, mask), zero));
        }
        if (i < n && i + 4 <= room) { // the last few, the pixels after them masked out
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + size_t(i) * 4));
            const __m128i lanes = _mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(n - i));
            wide = _mm_add_epi64(wide, _mm_sad_epu8(_mm_and_si128(p, _mm_and_si128(mask, lanes)), zero));
            i = n;
        }
        for (; i < n; ++i)
            sum += line[size_t(i) * 4 + size_t(c)];
    }
    sum += uint64_t(_mm_cvtsi128_si64(wide)) + uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(wide, wide)));
    return uint8_t(sum / (uint64_t(rows.n) * uint64_t(cols.n)));
}

// The samples of one row of a dot's window whose columns are one run of pixels (pixels at row
// onward, room of them to the row's end), four at a time: each lane takes print's steps for its sample in the
// same order (the root and the division are exact operations), and only channel byte c of the lanes inside
// the dot changes. Answers how many samples it did; the rest are print's own.
int print_fours(uint8_t* row, int c, const Axis& cols, int room, float ey2, float beyond, float r,
                float radius, float rim, float inv_rim) {
    const __m128i shift = _mm_cvtsi32_si128(8 * c);
    const __m128i byte = _mm_set1_epi32(0xff);
    const __m128i channel = _mm_sll_epi32(byte, shift);
    const __m128 e2 = _mm_set1_ps(ey2), far = _mm_set1_ps(beyond), rv = _mm_set1_ps(r);
    const __m128 radiusv = _mm_set1_ps(radius), rimv = _mm_set1_ps(rim), inv = _mm_set1_ps(inv_rim);
    const __m128 one = _mm_set1_ps(1.0f), unit = _mm_set1_ps(0.003921569f), full = _mm_set1_ps(255.0f);
    // A last group reaching past the window's samples writes none of those: their distance is
    // infinite. It may read them only where they are still pixels of the row (room of them).
    const int groups = std::min(cols.n + 3, room) / 4 * 4;
    int i = 0;
    for (; i < groups; i += 4) {
        const __m128 s = _mm_add_ps(_mm_loadu_ps(&cols.sq[size_t(i)]), e2);
        const __m128 near = _mm_cmple_ps(s, far);
        if (_mm_movemask_ps(near) == 0) continue;
        const __m128 dist = _mm_div_ps(_mm_sqrt_ps(s), rv);
        const __m128 inside = _mm_and_ps(near, _mm_cmple_ps(dist, radiusv));
        if (_mm_movemask_ps(inside) == 0) continue;
        const __m128 t = _mm_mul_ps(_mm_sub_ps(radiusv, dist), rv);
        const __m128 f = _mm_and_ps(_mm_cmple_ps(t, rimv), _mm_sub_ps(one, _mm_mul_ps(inv, t)));
        uint8_t* at = row + size_t(i) * 4;
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128 b = _mm_cvtepi32_ps(_mm_and_si128(_mm_srl_epi32(p, shift), byte));
        const __m128i ink = _mm_cvttps_epi32(_mm_mul_ps(_mm_mul_ps(_mm_mul_ps(b, unit), f), full));
        const __m128i written = _mm_and_si128(channel, _mm_castps_si128(inside));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(at),
            _mm_or_si128(_mm_andnot_si128(written, p), _mm_and_si128(written, _mm_sll_epi32(ink, shift))));
    }
    return std::min(i, cols.n);
}

} // namespace

bool ColorHalftoneScreen::lay_out(int width, int height, float size, float rim) {
    _means.reset();
    _dots = 0;
    if (width <= 0 || height <= 0) return false;
    _width = width;
    _height = height;
    _r = std::max(1.0f, size);
    _rim = rim;
    const float r = _r, d = 2 * r;
    const float pitch = 0.75f * d;
    const float extent = std::sqrt(float(int64_t(width) * width + int64_t(height) * height));
    const float far_x = float(width) + r, far_y = float(height) + r;
    _cells = 0; // k = 0, 1, ... while k < d
    while (float(_cells) < d)
        ++_cells;
    try {
        _steps.clear();
        _runs.clear();
        // Lattice positions advance by repeated addition, as the dot placement depends on it.
        for (float u = -extent; u < extent; u += pitch)
            _steps.push_back(u);
        for (int c = 0; c < 3; ++c) {
            _cos[c] = std::cos(kScreenAngles[c]);
            _sin[c] = std::sin(kScreenAngles[c]);
            for (const float v : _steps) {
                // Neither cx nor cy decreases along a lattice row (both sines and cosines are not
                // negative), so the dots inside the image are one run of it.
                const Lattice at{_cos[c], _sin[c], v};
                const auto begin = std::partition_point(_steps.begin(), _steps.end(), [&](float u) {
                    return float(at.cx(u)) < -r || float(at.cy(u)) < -r;
                });
                const auto end = std::partition_point(begin, _steps.end(), [&](float u) {
                    return float(at.cx(u)) < far_x && float(at.cy(u)) < far_y;
                });
                if (begin == end) continue;
                _runs.push_back({c, v, int(begin - _steps.begin()), int(end - begin), _dots, at.cy(*begin),
                                 at.cy(*(end - 1))});
                _dots += size_t(end - begin);
            }
        }
        _col_axes = AxisTable();
        _row_axes = AxisTable();
        if (_cells <= kMaxTableCells) {
            lay_out_axes(_col_axes, width);
            lay_out_axes(_row_axes, height);
        }
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "color halftone: out of memory for the dot lattices\n");
        return false;
    }
    return true;
}

void ColorHalftoneScreen::lay_out_axes(AxisTable& table, int size) const {
    // A dot's centre lies within r of the sheet; a coordinate to spare on each side.
    table.low = int(std::floor(-_r)) - 1;
    table.count = size + int(std::ceil(_r)) + 2 - table.low;
    const size_t cells = size_t(_cells), count = size_t(table.count);
    table.pixel.resize(count * cells);
    table.sq.resize(count * (cells + 3));
    table.n.resize(count);
    WindowAxis axis(_cells);
    for (size_t i = 0; i < count; ++i) {
        axis.place(table.low + int(i), _r, _cells, size);
        std::copy(axis.pixel.begin(), axis.pixel.end(), table.pixel.begin() + std::ptrdiff_t(i * cells));
        std::copy(axis.sq.begin(), axis.sq.end(), table.sq.begin() + std::ptrdiff_t(i * (cells + 3)));
        table.n[i] = axis.n;
    }
}

bool ColorHalftoneScreen::measure(const uint8_t* src) {
    if (!src) return false;
    _means.reset(new (std::nothrow) uint8_t[_dots]);
    if (!_means) {
        std::fprintf(stderr, "color halftone: out of memory for %zu dot means\n", _dots);
        return false;
    }
    if (_runs.empty()) return true;
    // Each dot's mean depends on the source alone, so the dots are measured in any grouping: by
    // stripes of centre rows, every thread a share of the stripes.
    int low = std::numeric_limits<int>::max(), high = std::numeric_limits<int>::min();
    for (const Run& run : _runs) {
        low = std::min(low, run.first_cy);
        high = std::max(high, run.last_cy);
    }
    const int64_t stripes = (int64_t(high) - low) / kMeasureRows + 1;
    std::atomic<bool> cancelled{false};
    // Stripes are taken in turn by whichever thread is free: on a busy machine a thread that is
    // held up delays the screen by a stripe at most.
    std::atomic<int64_t> next{0};
    const int workers =
        int(std::clamp<int64_t>(int64_t(_width) * (int64_t(high) - low + 1) / kMinPixelsPerWorker, 1,
                                int64_t(std::max(1u, graphics::parallelThreads()))));
    try {
        graphics::parallelFor(int(std::min<int64_t>(workers, stripes)), 1, [&](int, int) {
            for (int64_t taken = next++; taken < stripes && !cancelled; taken = next++)
                if (!measure_rows(src, int(low + taken * kMeasureRows),
                                  int(low + (taken + 1) * kMeasureRows)))
                    cancelled = true;
        });
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "color halftone: out of memory for a dot window\n");
        _means.reset();
        return false;
    }
    if (cancelled) _means.reset();
    return !cancelled;
}

bool ColorHalftoneScreen::measure_rows(const uint8_t* src, int first, int end) {
    const size_t row_bytes = size_t(_width) * 4;
    WindowAxis col_scratch(_cells), row_scratch(_cells);
    const auto axis = [&](const AxisTable& table, WindowAxis& scratch, int c, int size) {
        return axis_at(table, scratch, c, _r, _cells, size);
    };
    for (int top = first; top < end; top += kMeasureRows) {
        if (graphics::workCancelled()) return false;
        const int bottom = std::min(end, top + kMeasureRows);
        for (const Run& run : _runs) {
            if (run.last_cy < top || run.first_cy >= bottom) continue;
            const Lattice at{_cos[run.channel], _sin[run.channel], run.v};
            const auto all = _steps.begin() + run.begin;
            // cy does not decrease along a run: its dots centred in these rows are one stretch.
            const auto begin =
                std::partition_point(all, all + run.count, [&](float u) { return at.cy(u) < top; });
            const auto stop =
                std::partition_point(begin, all + run.count, [&](float u) { return at.cy(u) < bottom; });
            for (auto it = begin; it != stop; ++it) {
                const float u = *it;
                const Axis rows = axis(_row_axes, row_scratch, at.cy(u), _height);
                const Axis cols = axis(_col_axes, col_scratch, at.cx(u), _width);
                if (rows.n == 0 || cols.n == 0) continue; // never printed
                _means[run.offset + size_t(it - all)] =
                    window_mean(src, run.channel + 1, row_bytes, rows, cols);
            }
        }
    }
    return true;
}

bool ColorHalftoneScreen::print(uint8_t* rows_out, int first, int end, const uint8_t* source) const {
    if (graphics::workCancelled()) return false;
    const size_t row_bytes = size_t(_width) * 4;
    for (uint8_t *p = rows_out, *stop = rows_out + size_t(end - first) * row_bytes; p < stop; p += 4) {
        p[1] = 255;
        p[2] = 255;
        p[3] = 255;
    }
    const float r = _r, rim = _rim;
    const float inv_rim = 1.0f / rim;
    const int cells = _cells;
    // Dot centres whose window can reach the band, a row to spare on each side for rounding: the
    // window's rows lie from cy - r to cy - r + cells - 1. The exact test follows.
    const float low_y = float(first) - float(cells) + r - 1.0f;
    const float high_y = float(end) + r + 1.0f;
    try {
        WindowAxis col_scratch(cells), row_scratch(cells);
        const auto axis = [&](const AxisTable& table, WindowAxis& scratch, int c, int size) {
            return axis_at(table, scratch, c, r, cells, size);
        };
        for (const Run& run : _runs) {
            if (graphics::workCancelled()) return false;
            // A run lying wholly above or below the band has no dot centre near it.
            if (float(run.last_cy) < low_y || float(run.first_cy) >= high_y) continue;
            const Lattice at{_cos[run.channel], _sin[run.channel], run.v};
            const auto all = _steps.begin() + run.begin;
            const auto begin =
                std::partition_point(all, all + run.count, [&](float u) { return float(at.cy(u)) < low_y; });
            const auto stop = std::partition_point(begin, all + run.count,
                                                   [&](float u) { return float(at.cy(u)) < high_y; });
            for (auto it = begin; it != stop; ++it) {
                const float u = *it;
                const Axis rows = axis(_row_axes, row_scratch, at.cy(u), _height);
                bool reaches = false;
                for (int j = 0; j < rows.n; ++j)
                    reaches |= rows.pixel[size_t(j)] >= first && rows.pixel[size_t(j)] < end;
                if (!reaches) continue;
                const Axis cols = axis(_col_axes, col_scratch, at.cx(u), _width);
                if (cols.n == 0) continue;

                const float mean = float(source ? window_mean(source, run.channel + 1, row_bytes, rows, cols)
                                                : _means[run.offset + size_t(it - all)]);
                const float radius = (255.0f - 0.5f * mean) / 255.0f;
                // Samples whose squared distance exceeds this lie outside the dot however the root
                // and the division round (each is within 2^-24 of exact), so they skip both.
                const float reach = radius * r;
                const float beyond = reach * reach * 1.0001f;

                for (int j = 0; j < rows.n; ++j) {
                    if (rows.pixel[size_t(j)] < first || rows.pixel[size_t(j)] >= end) continue;
                    uint8_t* line =
                        rows_out + run.channel + 1 + size_t(rows.pixel[size_t(j)] - first) * row_bytes;
                    const float ey2 = rows.sq[size_t(j)];
                    int i = 0;
                    if (cols.pixel[size_t(cols.n - 1)] - cols.pixel[0] == cols.n - 1)
                        i = print_fours(line - (run.channel + 1) + size_t(cols.pixel[0]) * 4, run.channel + 1,
                                        cols, _width - cols.pixel[0], ey2, beyond, r, radius, rim, inv_rim);
                    for (; i < cols.n; ++i) {
                        const float s = cols.sq[size_t(i)] + ey2;
                        if (s > beyond) continue;
                        const float dist = std::sqrt(s) / r;
                        if (!(dist <= radius)) continue;
                        // A rim fades the ink in; deeper inside it is full.
                        const float t = (radius - dist) * r;
                        const float f = t <= rim ? 1.0f - inv_rim * t : 0.0f;
                        uint8_t& b = line[size_t(cols.pixel[size_t(i)]) * 4];
                        // The other two channels would come back unchanged from the same round
                        // trip through floats, so only this channel's byte is written.
                        b = uint8_t(float(b) * 0.003921569f * f * 255.0f);
                    }
                }
            }
        }
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "color halftone: out of memory for a dot window\n");
        return false;
    }
    return true;
}
