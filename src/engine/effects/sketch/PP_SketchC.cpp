/*
 * Draws pen hatching in a blue ink tone. prepare_for_process loads three stroke textures, sets
 * contrast, brightness and an edge radius, tabulates pen_hatch for every byte sum and works out
 * where each stroke texture is read at the visited columns. process_pixel_x does one pixel and
 * chunk does n visited columns of row y; both pick a texture by brightness, turn its sample into a
 * hatch and hand it with the edge term to pen_ink, so both share one arithmetic. process_ended
 * frees the strokes and column tables.
 */
#include "engine/effects/sketch/PP_SketchC.h"

#include "engine/PostProcessParameter.h"
#include "platform/graphics/WideVectors.h"

#include <algorithm>

namespace {

// The hatch of a stroke sample whose three bytes sum to bytes.
float pen_hatch(int32_t bytes) {
    // 0.0013071896 is 1/765, so the sum of three bytes becomes their mean in 0 to 1; the hatch
    // doubles its distance from kPaper, then is held to 0 to 1.
    const float hatch =
        std::max(0.0f, 2.0f * (float(bytes) * 0.0013071896f - sketch::kPaper) + sketch::kPaper);
    return std::min(1.0f, hatch);
}

// The ink colour of pixels of brightness lum, hatch and edge e: written with selects, not
// branches, so that the compiler vectorises the loop; each lane does the same operations as one
// pixel alone.
OPALENE_WIDE_VECTORS void pen_ink(const float* lum, const float* hatch, const float* e, int32_t n,
                                  double contrast, double brightness, float* r, float* g, float* b) {
    for (int32_t i = 0; i < n; ++i) {
        // Contrast stretches brightness around 0.5 by a quarter of its value: lum 0.7 at contrast
        // 4.5 gives tone 0.5 + 0.2 · 1.125 = 0.725.
        float tone = float((double(lum[i]) - 0.5) * contrast * 0.25 + 0.5);
        tone = tone < 0.0f ? 0.0f : tone;
        tone = tone > 1.0f ? 1.0f : tone;
        const float k = hatch[i] * (e[i] + tone) * 0.5f;
        const float k2 = k * k;
        const double s2 = double(k) * 2.0;
        const auto channel = [&](double p, double white) {
            // Each channel is 2k times its first constant plus k² times its second, over 255, then
            // shifted by brightness and clamped: at k = 1 red is (36 + 219) / 255 = 1.
            const float c = float(s2 * p / 255.0 + double(k2) * white / 255.0);
            const float v = float(double(c) + brightness);
            const float low = v < 0.0f ? 0.0f : v;
            return low > 1.0f ? 1.0f : low;
        };
        r[i] = channel(18.0, 219.0);
        g[i] = channel(30.0, 195.0);
        b[i] = channel(125.0, 5.0);
    }
}

} // namespace

void PP_SketchC::prepare_for_process() {
    if (!sketch::load_strokes(m_strokes, sketch::kPencilStrokes)) {
        preparation_failed();
        return;
    }
    m_contrast = param_1()->value();
    m_brightness = param_2()->value();
    m_radius = sketch::radius(getEdgesScale(), 5.0);
    // A table of all 766 byte sums lets chunk look a hatch up instead of computing it.
    for (int32_t bytes = 0; bytes <= 3 * 255; ++bytes)
        m_hatch[size_t(bytes)] = pen_hatch(bytes);
    // Visited columns are rounded up: m_width 10 with step_x 3 gives 4 (x = 0, 3, 6, 9).
    const int32_t visited = (m_width + step_x - 1) / step_x;
    for (int i = 0; i < 3; ++i)
        m_columns[i] = sketch::columns(m_strokes[i].width, visited, step_x,
                                       [this](int32_t x) { return float(x) * 3.0f / float(m_width); });
}

void PP_SketchC::load_ahead() const {
    sketch::load_ahead(
        {sketch::kPencilStrokes.dark, sketch::kPencilStrokes.mid, sketch::kPencilStrokes.light});
}

void PP_SketchC::process_ended() {
    m_strokes.reset();
    for (auto& c : m_columns)
        c = {};
}

pixel_t PP_SketchC::process_pixel_x(int32_t x, int32_t y, int32_t /*pass*/) {
    const sketch::Source s = sketch::source(x, y);
    const float u = float(x) * 3.0f / float(m_width);
    const float v = float(y) * 3.0f / float(m_height);
    const uint32_t t = sketch::sample(m_strokes.at(s.lum), u, v);
    const float hatch = pen_hatch(int32_t(t & 0xFF) + int32_t((t >> 8) & 0xFF) + int32_t((t >> 16) & 0xFF));
    const float e = sketch::edge(x, y, m_radius, s.sum);
    pixel_t p;
    pen_ink(&s.lum, &hatch, &e, 1, m_contrast, m_brightness, &p.r, &p.g, &p.b);
    return p;
}

void PP_SketchC::chunk(int32_t y, int32_t first, int32_t n, float* r, float* g, float* b) const {
    float sums[kRowChunk], edges[kRowChunk];
    sketch::edges(y, first * step_x, step_x, n, m_radius, sums, edges);
    const float v = float(y) * 3.0f / float(m_height);
    const sketch::Axis rows[3] = {sketch::axis_of(m_strokes[0].height, v),
                                  sketch::axis_of(m_strokes[1].height, v),
                                  sketch::axis_of(m_strokes[2].height, v)};
    float lum[kRowChunk], hatch[kRowChunk];
    for (int32_t i = 0; i < n; ++i) {
        lum[i] = sums[i] / 3.0f;
        const int k = sketch::Strokes::index(lum[i]);
        const uint32_t t = sketch::sample(m_strokes[k], m_columns[k][size_t(first + i)], rows[k]);
        hatch[i] = m_hatch[(t & 0xFF) + ((t >> 8) & 0xFF) + ((t >> 16) & 0xFF)];
    }
    pen_ink(lum, hatch, edges, n, m_contrast, m_brightness, r, g, b);
}
