/*
 * Draws grey pencil hatching over a paper texture that spans the picture once. prepare_for_process
 * loads the three pencil strokes and the paper side by side, fixes radius and contrast, and fills
 * per-column texture axes and a hatch table. chunk reads that state a row of visited columns at a
 * time, while process_pixel_x works out the same value for one pixel from scratch. process_ended
 * drops the textures and axes, so preparation must come first.
 */
#include "engine/effects/sketch/PP_SketchF.h"

#include "engine/PostProcessParameter.h"

void PP_SketchF::prepare_for_process() {
    if (!sketch::load_strokes(m_strokes, sketch::kPencilStrokes, &m_tex, "pf_old_paper.jpg")) {
        preparation_failed();
        return;
    }
    m_radius = sketch::radius(getEdgesScale(), param_1()->value());
    m_contrast = param_2()->value();
    // The number of visited columns, rounded up: a width of 1000 with step 3 gives 334 entries in
    // each axis vector.
    const int32_t visited = (m_width + step_x - 1) / step_x;
    for (int i = 0; i < 3; ++i)
        m_columns[i] = sketch::columns(m_strokes[i].width, visited, step_x,
                                       [this](int32_t x) { return float(x) * 2.5f / float(m_width); });
    // The paper's rows are chosen by x because the paper lies transposed. x / width spans the
    // paper once, while the strokes repeat 2.5 times.
    m_paper_rows = sketch::columns(m_tex->height, visited, step_x,
                                   [this](int32_t x) { return float(x) / float(m_width); });
    // The hatch depends only on the byte and the contrast, so 256 entries cover every red stroke
    // byte.
    for (uint32_t byte = 0; byte < 256; ++byte)
        m_hatch[byte] = sketch::hatch(byte, m_contrast);
}

void PP_SketchF::load_ahead() const {
    sketch::load_ahead({"pf_old_paper.jpg", sketch::kPencilStrokes.dark, sketch::kPencilStrokes.mid,
                        sketch::kPencilStrokes.light});
}

void PP_SketchF::process_ended() {
    m_strokes.reset();
    m_tex.reset();
    for (auto& c : m_columns)
        c = {};
    m_paper_rows = {};
}

namespace {

// The paper's colour times the pencil value.
pixel_t on_paper(uint32_t p, float out) {
    return {sketch::kUnit[p & 0xFF] * out, sketch::kUnit[(p >> 8) & 0xFF] * out,
            sketch::kUnit[(p >> 16) & 0xFF] * out};
}

} // namespace

pixel_t PP_SketchF::process_pixel_x(int32_t x, int32_t y, int32_t /*pass*/) {
    const sketch::Source s = sketch::source(x, y);
    const float u = float(x) * 2.5f / float(m_width);
    const float v = float(y) * 2.5f / float(m_height);
    const float out = sketch::pencil(s, x, y, u, v, m_strokes, m_contrast, m_radius);
    // Vertical position first: the paper lies transposed.
    return on_paper(sketch::sample(*m_tex, float(y) / float(m_height), float(x) / float(m_width)), out);
}

void PP_SketchF::chunk(int32_t y, int32_t first, int32_t n, float* r, float* g, float* b) const {
    float sums[kRowChunk], edges[kRowChunk];
    sketch::edges(y, first * step_x, step_x, n, m_radius, sums, edges);
    const float v = float(y) * 2.5f / float(m_height);
    const sketch::Axis rows[3] = {sketch::axis_of(m_strokes[0].height, v),
                                  sketch::axis_of(m_strokes[1].height, v),
                                  sketch::axis_of(m_strokes[2].height, v)};
    const sketch::Axis paper = sketch::axis_of(m_tex->width, float(y) / float(m_height));
    // The texture reads first, then the arithmetic, which the compiler vectorises.
    float hatch[kRowChunk];
    for (int32_t i = 0; i < n; ++i) {
        const size_t at = size_t(first + i);
        // Mean brightness picks the stroke. For example, 0.4 lies between kDark and kMid, so the
        // middle strokes are used.
        const int k = sketch::Strokes::index(sums[i] / 3.0f);
        hatch[i] = m_hatch[sketch::red(m_strokes[k], m_columns[k][at], rows[k])];
        const uint32_t p = sketch::sample(*m_tex, paper, m_paper_rows[at]);
        r[i] = sketch::kUnit[p & 0xFF];
        g[i] = sketch::kUnit[(p >> 8) & 0xFF];
        b[i] = sketch::kUnit[(p >> 16) & 0xFF];
    }
    for (int32_t i = 0; i < n; ++i) {
        // This is pencil()'s formula. With hatch 1, brightness 0.6 and edge 1, the value is 0.8,
        // which then scales the paper colour.
        const float out = hatch[i] * (sums[i] / 3.0f + edges[i]) * 0.5f;
        r[i] *= out;
        g[i] *= out;
        b[i] *= out;
    }
}
