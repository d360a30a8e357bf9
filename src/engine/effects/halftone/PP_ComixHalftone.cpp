#include "engine/effects/halftone/PP_ComixHalftone.h"

#include "engine/PostProcessParameter.h"
#include "kernels/halftone/ColorHalftoneScreen.h"
#include "kernels/halftone/color_halftone.h"
#include "kernels/paint/smart_posterize.h"
#include "platform/graphics/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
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
// radius) at k times its full-size value.
bool PP_ComixHalftone::draw(const uint8_t* src, uint8_t* out, int32_t w, int32_t h, float k,
                            const DotTones* tones) {
    const int blur = k == 1.0f ? 10 : 1 + int(std::lround(9.0f * k));
    ColorHalftoneScreen screen;
    if (!smart_posterize(src, out, w, h, posterize_levels(param_1()->value()), blur, 256)) return false;
    if (!tones && (!screen.lay_out(w, h, float(param_2()->value() * 5.0 * double(k)), 2.0f * k) ||
                   !screen.measure(out)))
        return false;
    const float radius = 4.0f * k;
    const uint8_t* overlay = overlay_table();
    // The dots of a few rows at a time, printed just before the overlay lays them over out: the
    // screen has measured out already, so no full-size sheet of dots is needed.
    const int32_t band = std::max<int32_t>(1, kDotBandPixels / w);
    std::atomic<bool> whole{true};
    graphics::parallelRows(h, size_t(w), [&](int32_t y0, int32_t y1) {
        const int32_t rows = std::min(band, y1 - y0);
        const std::unique_ptr<uint8_t[]> dots(new (std::nothrow) uint8_t[size_t(rows) * size_t(w) * 4]);
        if (!dots) {
            std::fprintf(stderr, "%s: not enough memory for %d rows of dots\n", class_name().c_str(), rows);
            whole = false;
            return;
        }
        for (int32_t b0 = y0; b0 < y1; b0 += rows) {
            const int32_t b1 = std::min(y1, b0 + rows);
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
            for (int32_t y = b0; y < b1; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const float f = edge_factor(src, w, h, x, y, radius, 4.0f);
                    const uint8_t* d = dots.get() + (size_t(y - b0) * size_t(w) + size_t(x)) * 4;
                    uint8_t* p = out + (size_t(y) * size_t(w) + size_t(x)) * 4;
                    for (int c = 1; c <= 3; ++c)
                        p[c] = overlay[size_t(p[c]) * 256 + uint8_t(float(d[c]) * f)];
                }
        }
    });
    return whole;
}

void PP_ComixHalftone::prepare_for_process() {
    if (!create_texture(true)) return;
    const int32_t w = mp_tex->width, h = mp_tex->height;
    if (!m_preview_mode) {
        // Drawn in the run's output buffer: the pixel hook reads texel (x, y) for pixel (x, y) alone.
        const bool drawn = draw(gp_data, mp_tex->data, w, h, 1.0f);
        release_source();
        if (!drawn) {
            free_texture();
            preparation_failed();
        }
        return;
    }
    // A reduced copy of the full-size look, every size scaled alike, drawn at the preview's own
    // size from the run's reduced source. Where its dots would be too small to print their
    // full-size tone, each pixel takes the tone the full-size dots give its colour: what the eye
    // sees of the screen from afar.
    float scale = 1.0f;
    const uint8_t* src = run_source(scale);
    if (!src) return;
    const float dot = std::max(1.0f, float(param_2()->value() * 5.0));
    const bool as_tones = dot * scale < kReducedDotSize;
    if (as_tones && _tones_size != dot) {
        _tones_size = -1.0f;
        if (dot_tones(dot, _tones)) _tones_size = dot;
    }
    const bool drawn = (!as_tones || _tones_size == dot) &&
                       draw(src, mp_tex->data, w, h, scale, as_tones ? &_tones : nullptr);
    release_source();
    if (!drawn) {
        free_texture();
        preparation_failed();
    }
}
