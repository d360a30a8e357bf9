#include "engine/effects/halftone/PP_ComixHalftone.h"

#include "engine/PostProcessParameter.h"
#include "kernels/halftone/ColorHalftoneScreen.h"
#include "kernels/halftone/color_halftone.h"
#include "kernels/paint/smart_posterize.h"
#include "platform/graphics/ParallelRows.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// overlay_bytes of a base byte (times 1/255) and a layer byte, per channel, as a table indexed by
// base x 256 + layer: the blend of each channel depends on that channel's two bytes alone.
const uint8_t* overlay_table() {
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> t(256 * 256);
        constexpr float kb = 0.003921569f;
        for (int a = 0; a < 256; ++a)
            for (int l = 0; l < 256; ++l) {
                const uint8_t layer[3] = {uint8_t(l), uint8_t(l), uint8_t(l)};
                uint8_t out[3];
                const float base = float(a) * kb;
                PreparedTextureEffect::overlay_bytes({base, base, base}, layer, out);
                t[size_t(a) * 256 + size_t(l)] = out[0];
            }
        return t;
    }();
    return table.data();
}

// Side of the flat patches dot_tones prints: some hundred dots of the largest size a channel.
constexpr int kTonePatch = 96;
// Source bytes dot_tones prints patches of; the bytes between are interpolated, since a dot's
// size follows its byte linearly.
constexpr int kToneStep = 8;

// The colour bytes of the rows the outline factors read, each times 1/255 as the formula takes
// it, red, green and blue rows of floats apart: kept for the 2 d + 1 rows around the current
// one, so that a row is scaled once, not once for each of the eight neighbours that read it.
class ScaledRows {
  public:
    ScaledRows(int32_t w, int32_t d)
        : _w(w), _slots(2 * d + 1), _rows(new (std::nothrow) float[size_t(_slots) * 3 * size_t(w)]),
          _tags(size_t(_slots), -1) {}
    bool made() const { return _rows != nullptr; }

    // Row y of src (w pixels a row): red at [0, w), green at [w, 2 w), blue at [2 w, 3 w).
    const float* row(const uint8_t* src, int32_t y) {
        const size_t slot = size_t(y % _slots), n = size_t(_w);
        float* out = _rows.get() + slot * 3 * n;
        if (_tags[slot] == y) return out;
        _tags[slot] = y;
        const uint8_t* p = src + size_t(y) * n * 4;
        const __m128i byte = _mm_set1_epi32(0xff);
        const __m128 k = _mm_set1_ps(1.0f / 255.0f);
        size_t x = 0;
        for (; x + 4 <= n; x += 4) {
            const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x * 4));
            _mm_storeu_ps(out + x, _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(q, 8), byte)), k));
            _mm_storeu_ps(out + n + x,
                          _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(q, 16), byte)), k));
            _mm_storeu_ps(out + 2 * n + x, _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(q, 24)), k));
        }
        for (; x < n; ++x)
            for (size_t c = 0; c < 3; ++c)
                out[c * n + x] = float(p[x * 4 + 1 + c]) * (1.0f / 255.0f);
        return out;
    }

  private:
    int32_t _w, _slots;
    std::unique_ptr<float[]> _rows;
    std::vector<int32_t> _tags; // the row each slot holds, -1 for none
};

// PreparedTextureEffect::edge_factor of pixels x0 .. x1 - 1 of row y, four at a time: each lane
// takes the same samples and operations in the same order as the formula, so the factors are
// the same floats. Only for a whole radius d with every neighbour inside (d <= y < h - d, the
// columns d <= x < w - d); scaled holds rows of d.
void comix_edge_factors(const uint8_t* src, int32_t w, int32_t h, int32_t y, int32_t d, float gain,
                        int32_t x0, int32_t x1, float* out, ScaledRows& scaled) {
    const __m128i byte = _mm_set1_epi32(0xff);
    const __m128 inv = _mm_set1_ps(1.0f / 8.0f);
    const __m128 g = _mm_set1_ps(gain), third = _mm_set1_ps(0.33333334f), one = _mm_set1_ps(1.0f);
    const __m128 flat = _mm_set1_ps(-1e-5f), zero = _mm_setzero_ps(), full = _mm_set1_ps(255.0f);
    const float* up = scaled.row(src, y - d);
    const float* mid = scaled.row(src, y);
    const float* down = scaled.row(src, y + d);
    const size_t n = size_t(w);
    // The neighbours in the formula's order: up left, up, up right, left, right, down left, down,
    // down right.
    const float* at[8] = {up - d, up, up + d, mid - d, mid + d, down - d, down, down + d};
    int32_t x = x0;
    for (; x + 4 <= x1; x += 4) {
        __m128 r = zero, gr = zero, b = zero;
        for (const float* o : at) {
            r = _mm_add_ps(r, _mm_loadu_ps(o + x));
            gr = _mm_add_ps(gr, _mm_loadu_ps(o + n + x));
            b = _mm_add_ps(b, _mm_loadu_ps(o + 2 * n + x));
        }
        const uint8_t* c = src + (size_t(y) * n + size_t(x)) * 4;
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
        const __m128i sum = _mm_add_epi32(_mm_add_epi32(_mm_and_si128(_mm_srli_epi32(p, 8), byte),
                                                        _mm_and_si128(_mm_srli_epi32(p, 16), byte)),
                                          _mm_srli_epi32(p, 24));
        const __m128 blur =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(r, inv), _mm_mul_ps(gr, inv)), _mm_mul_ps(b, inv));
        const __m128 e = _mm_sub_ps(_mm_div_ps(_mm_cvtepi32_ps(sum), full), blur);
        const __m128 f = _mm_max_ps(_mm_add_ps(one, _mm_mul_ps(_mm_mul_ps(e, g), third)), zero);
        // Where e is above the flat-area threshold the factor is 1.
        const __m128 darker = _mm_cmple_ps(e, flat);
        _mm_storeu_ps(out + (x - x0), _mm_or_ps(_mm_and_ps(darker, f), _mm_andnot_ps(darker, one)));
    }
    for (; x < x1; ++x)
        out[x - x0] = PreparedTextureEffect::edge_factor(src, w, h, x, y, float(d), gain);
}

// Bytes 1, 2, 3 of n pixels of out overlaid by the same bytes of their dots, each scaled by its
// pixel's factor and truncated: the layer bytes of four pixels at a time in SSE2 lanes (one
// product each, the same floats), the blend from the table.
void overlay_dots(uint8_t* out, const uint8_t* dots, const float* factors, int32_t n,
                  const uint8_t* overlay) {
    const __m128i zero = _mm_setzero_si128();
    int32_t x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dots + size_t(x) * 4));
        const __m128 f = _mm_loadu_ps(factors + x);
        const __m128i lo = _mm_unpacklo_epi8(d, zero), hi = _mm_unpackhi_epi8(d, zero);
        const auto scaled = [](__m128i bytes, __m128 factor) {
            return _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(bytes), factor));
        };
        const __m128i a = scaled(_mm_unpacklo_epi16(lo, zero), _mm_shuffle_ps(f, f, 0x00));
        const __m128i b = scaled(_mm_unpackhi_epi16(lo, zero), _mm_shuffle_ps(f, f, 0x55));
        const __m128i c = scaled(_mm_unpacklo_epi16(hi, zero), _mm_shuffle_ps(f, f, 0xaa));
        const __m128i e = scaled(_mm_unpackhi_epi16(hi, zero), _mm_shuffle_ps(f, f, 0xff));
        alignas(16) uint8_t layer[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(layer),
                        _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, e)));
        uint8_t px[16];
        std::memcpy(px, out + size_t(x) * 4, 16);
        for (size_t i = 0; i < 16; i += 4)
            for (size_t k = 1; k <= 3; ++k)
                px[i + k] = overlay[size_t(px[i + k]) * 256 + layer[i + k]];
        std::memcpy(out + size_t(x) * 4, px, 16);
    }
    for (; x < n; ++x) {
        const float f = factors[x];
        const uint8_t* d = dots + size_t(x) * 4;
        uint8_t* p = out + size_t(x) * 4;
        for (int c = 1; c <= 3; ++c)
            p[c] = overlay[size_t(p[c]) * 256 + uint8_t(float(d[c]) * f)];
    }
}

} // namespace

bool PP_ComixHalftone::dot_tones(float size, DotTones& tones) {
    constexpr int side = kTonePatch;
    std::vector<uint8_t> flat(size_t(side) * side * 4), sheet(flat.size());
    std::array<std::array<double, 256>, 3> mean{};
    const auto print = [&](int v) {
        std::fill(flat.begin(), flat.end(), uint8_t(v));
        if (!color_halftone(flat.data(), sheet.data(), side, side, size)) return false;
        for (int c = 0; c < 3; ++c) {
            uint64_t sum = 0;
            for (size_t i = 0; i < size_t(side) * side; ++i)
                sum += sheet[4 * i + 1 + size_t(c)];
            mean[size_t(c)][size_t(v)] = double(sum) / double(side * side);
        }
        return true;
    };
    for (int v = 0; v < 256; v += kToneStep)
        if (!print(v)) return false;
    if (!print(255)) return false;
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) {
            const int lo = std::min(v / kToneStep * kToneStep, 255), hi = std::min(lo + kToneStep, 255);
            const double t = hi == lo ? 0.0 : double(v - lo) / double(hi - lo);
            const double m = mean[size_t(c)][size_t(lo)] * (1.0 - t) + mean[size_t(c)][size_t(hi)] * t;
            tones[size_t(c)][size_t(v)] = uint8_t(std::clamp(std::lround(m), 0L, 255L));
        }
    return true;
}

// src into out, both w x h, with every size in pixels (posterize blur, dot size and rim, outline
// radius) at k times its full-size value; the outlines are found in edges (src's size), the outline
// radius at least a pixel. tones: each pixel's dot layer is the tone of its posterised colour
// instead of the printed screen.
bool PP_ComixHalftone::draw(const uint8_t* src, const uint8_t* edges, uint8_t* out, int32_t w, int32_t h,
                            float k, const DotTones* tones) {
    const int blur = k == 1.0f ? 10 : 1 + int(std::lround(9.0f * k));
    ColorHalftoneScreen screen;
    if (!smart_posterize(src, out, w, h, posterize_levels(param_1()->value()), blur, 256)) return false;
    if (!tones && (!screen.lay_out(w, h, float(param_2()->value() * 5.0 * double(k)), 2.0f * k) ||
                   !screen.measure(out)))
        return false;
    const float radius = std::max(1.0f, 4.0f * k);
    const int32_t reach = int32_t(radius);
    const bool whole_radius = float(reach) == radius;
    const uint8_t* overlay = overlay_table();
    // The dots of a few rows at a time, printed just before the overlay lays them over out: the
    // screen has measured out already, so no full-size sheet of dots is needed.
    const int32_t band = std::max<int32_t>(1, kDotBandPixels / w);
    std::atomic<bool> whole{true};
    // Bands are taken in turn by whichever thread is free, not split in equal shares beforehand:
    // on a busy machine a thread that is held up then delays the picture by a band at most.
    const int32_t bands = (h + band - 1) / band;
    std::atomic<int32_t> next{0};
    const int32_t workers = int32_t(std::clamp<size_t>(size_t(w) * size_t(h) / kMinPixelsPerWorker, 1,
                                                       std::max(1u, graphics::parallelThreads())));
    graphics::parallelFor(std::min(workers, bands), 1, [&](int32_t, int32_t) {
        const int32_t rows = std::min(band, h);
        const std::unique_ptr<uint8_t[]> dots(new (std::nothrow) uint8_t[size_t(rows) * size_t(w) * 4]);
        const std::unique_ptr<float[]> factors(new (std::nothrow) float[size_t(w)]);
        ScaledRows scaled(w, whole_radius ? reach : 0);
        if (!dots || !factors || !scaled.made()) {
            std::fprintf(stderr, "%s: not enough memory for %d rows of dots\n", class_name().c_str(), rows);
            whole = false;
            return;
        }
        for (int32_t taken = next++; taken < bands && whole; taken = next++) {
            const int32_t b0 = taken * band, b1 = std::min(h, b0 + band);
            if (tones) {
                if (graphics::workCancelled()) {
                    whole = false;
                    return;
                }
                for (size_t i = 0; i < size_t(b1 - b0) * size_t(w); ++i)
                    for (size_t c = 0; c < 3; ++c)
                        dots[4 * i + 1 + c] = (*tones)[c][out[(size_t(b0) * size_t(w) + i) * 4 + 1 + c]];
            } else if (!screen.print(dots.get(), b0, b1)) {
                whole = false;
                return;
            }
            for (int32_t y = b0; y < b1; ++y) {
                // Four factors at a time where the radius is whole and every neighbour inside.
                int32_t x0 = 0, x1 = 0;
                if (whole_radius && y >= reach && y + reach < h && w > 2 * reach) {
                    x0 = reach;
                    x1 = w - reach;
                    comix_edge_factors(edges, w, h, y, reach, 4.0f, x0, x1, factors.get() + x0, scaled);
                }
                for (int32_t x = 0; x < w; ++x)
                    if (x < x0 || x >= x1) factors[size_t(x)] = edge_factor(edges, w, h, x, y, radius, 4.0f);
                overlay_dots(out + size_t(y) * size_t(w) * 4, dots.get() + size_t(y - b0) * size_t(w) * 4,
                             factors.get(), w, overlay);
            }
        }
    });
    return whole;
}

void PP_ComixHalftone::prepare_for_process() {
    _columns.clear();
    if (!create_texture(true)) return;
    const int32_t w = mp_tex->width, h = mp_tex->height;
    const int32_t visited = (m_width + step_x - 1) / step_x;
    _columns.resize(size_t(visited));
    for (int32_t i = 0; i < visited; ++i)
        _columns[size_t(i)] = int32_t(int64_t(i) * step_x * w / m_width);
    if (!m_preview_mode) {
        // Drawn in the run's output buffer: the pixel hook reads texel (x, y) for pixel (x, y) alone.
        const bool drawn = draw(gp_data, gp_data, mp_tex->data, w, h, 1.0f, nullptr);
        release_source();
        if (!drawn) {
            free_texture();
            preparation_failed();
        }
        return;
    }
    // A reduced copy of the full-size look drawn at the preview's own size, every size scaled
    // alike. Where its dots would be too small to print their full-size tone, each pixel takes the
    // tone the full-size dots give its colour. The outlines are found in samples of the photo's own
    // pixels, not in a thumbnail's block means: at full size the grain sets them off everywhere,
    // and means would smooth it away, and with it that share of the tone.
    const float k = float(w) / float(m_width);
    const size_t bytes = size_t(w) * size_t(h) * 4;
    const bool grainless = sharp_data() != gp_data;
    std::unique_ptr<uint8_t[]> src(new (std::nothrow) uint8_t[bytes]);
    std::unique_ptr<uint8_t[]> sharp(grainless ? new (std::nothrow) uint8_t[bytes] : nullptr);
    if (!src || (grainless && !sharp)) {
        std::fprintf(stderr, "%s: not enough memory for a %dx%d preview\n", class_name().c_str(), w, h);
        free_texture();
        preparation_failed();
        return;
    }
    copy_sampled(gp_data, sharp_data(), src.get(), sharp.get(), w, h);
    const uint8_t* edges = grainless ? sharp.get() : src.get();
    const float dot = std::max(1.0f, float(param_2()->value() * 5.0));
    const bool as_tones = dot * k < kReducedDotSize;
    if (as_tones && _tones_size != dot) {
        _tones_size = -1.0f;
        if (dot_tones(dot, _tones)) _tones_size = dot;
    }
    if (!(!as_tones || _tones_size == dot) ||
        !draw(src.get(), edges, mp_tex->data, w, h, k, as_tones ? &_tones : nullptr)) {
        free_texture();
        preparation_failed();
    }
}

bool PP_ComixHalftone::process_row(const foundation::Thread& thread, int32_t y, int32_t pass, uint8_t* dst) {
    if (!mp_tex || _columns.empty()) return PreparedTextureEffect::process_row(thread, y, pass, dst);
    // byte / 255, as the hook divides.
    static constexpr auto unit = [] {
        std::array<float, 256> out{};
        for (int i = 0; i < 256; ++i)
            out[size_t(i)] = float(i) / 255.0f;
        return out;
    }();
    const size_t bpp = size_t(g_bpp_dv);
    const uint8_t* alpha = gp_data + size_t(y) * size_t(g_width) * bpp;
    const int32_t w = mp_tex->width, h = mp_tex->height;
    const uint8_t* line = mp_tex->data + size_t(int64_t(y) * h / m_height) * size_t(w) * 4;
    const int32_t visited = int32_t(_columns.size());
    float r[kRowChunk], g[kRowChunk], b[kRowChunk];
    const std::atomic<bool>& flag = thread.cancelledFlag();
    // At full size the texture is the output itself: a chunk's texels are all read before any of
    // its pixels is written.
    for (int32_t first = 0; first < visited; first += kRowChunk) {
        const int32_t n = std::min(kRowChunk, visited - first);
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* p = line + size_t(_columns[size_t(first + i)]) * 4;
            r[i] = unit[p[1]];
            g[i] = unit[p[2]];
            b[i] = unit[p[3]];
        }
        store_pixels(r, g, b, n, alpha + size_t(first) * size_t(step_x) * bpp, size_t(step_x) * bpp, dst);
        dst += size_t(n) * bpp;
        if (cancel_seen(flag)) return false;
    }
    return true;
}

void PP_ComixHalftone::copy_sampled(const uint8_t* from, const uint8_t* sharp, uint8_t* out,
                                    uint8_t* sharp_out, int32_t w, int32_t h) const {
    std::vector<size_t> cols(static_cast<size_t>(w));
    for (int32_t i = 0; i < w; ++i)
        cols[size_t(i)] = size_t(int64_t(m_width) * i / w) * 4;
    const auto copyRow = [&](const uint8_t* source, uint8_t* target) {
        for (int32_t i = 0; i < w; ++i) {
            const uint8_t* p = source + cols[size_t(i)];
            uint8_t* q = target + size_t(i) * 4;
            q[0] = 0;
            q[1] = p[1];
            q[2] = p[2];
            q[3] = p[3];
        }
    };
    graphics::parallelRows(h, size_t(w), [&](int32_t j0, int32_t j1) {
        for (int32_t j = j0; j < j1; ++j) {
            const size_t row = size_t(int64_t(m_height) * j / h) * size_t(m_width) * 4;
            const size_t at = size_t(j) * size_t(w) * 4;
            copyRow(from + row, out + at);
            if (sharp_out) copyRow(sharp + row, sharp_out + at);
        }
    });
}
