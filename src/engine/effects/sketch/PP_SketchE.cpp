/*
 * Blends a charcoal value over the source by soft light, channel by channel. prepare_for_process
 * loads the texture, sets contrast and brightness, and tabulates the charcoal value for each of 8
 * brightness levels and 256 texture bytes, held at least 0, together with its square root. It also
 * works out the texture column of each visited image column. process_pixel_x computes one pixel
 * directly, chunk does a run of a row through those tables, and process_ended frees all three.
 */
#include "engine/effects/sketch/PP_SketchE.h"

#include "engine/PostProcessParameter.h"

#include <algorithm>
#include <cmath>

void PP_SketchE::prepare_for_process() {
    m_tex = sketch::load("Scetch_black.jpg");
    if (!m_tex) {
        preparation_failed();
        return;
    }
    m_contrast = param_1()->value();
    m_brightness = param_2()->value();
    m_charcoal.resize(8 * 256);
    for (int32_t level = 0; level < 8; ++level)
        for (uint32_t byte = 0; byte < 256; ++byte) {
            // Negative values are raised to 0 so the square root stays defined; process_pixel_x
            // applies the same max before soft_light.
            const float a = std::max(sketch::charcoal_value(byte, level, m_contrast, m_brightness), 0.0f);
            m_charcoal[size_t(level) * 256 + byte] = {a, std::sqrt(double(a))};
        }
    m_columns = sketch::columns(m_tex->width, (m_width + step_x - 1) / step_x, step_x,
                                [this](int32_t x) { return float(x) / float(m_width); });
}

void PP_SketchE::load_ahead() const {
    sketch::load_ahead({"Scetch_black.jpg"});
}

void PP_SketchE::process_ended() {
    m_tex.reset();
    m_charcoal = {};
    m_columns = {};
}

namespace {

// Soft light of the charcoal value a (at least 0, root its square root) over the source channel c,
// at most 1.
float soft_light(float a, double root, float c) {
    const double A = a, C = c;
    // Below 0.5 the result is 2ac + a²(1 − 2c); above it, the result moves toward √a: a = 0.25 and
    // c = 0.75 give 0.5 · 0.5 + 0.5 · 0.25 = 0.375.
    const double out = c < 0.5f ? 2.0 * A * C + double(a * a) * (1.0 - 2.0 * C)
                                : root * (2.0 * C - 1.0) + 2.0 * A * (1.0 - C);
    return float(std::min(out, 1.0));
}

float soft_light(float a, float c) {
    return soft_light(a, std::sqrt(double(a)), c);
}

} // namespace

pixel_t PP_SketchE::process_pixel_x(int32_t x, int32_t y, int32_t /*pass*/) {
    const sketch::Source s = sketch::source(x, y);
    const pixel_t a = sketch::charcoal(s, *m_tex, x, y, m_width, m_height, m_contrast, m_brightness);
    return {soft_light(std::max(a.r, 0.0f), s.c.r), soft_light(std::max(a.g, 0.0f), s.c.g),
            soft_light(std::max(a.b, 0.0f), s.c.b)};
}

void PP_SketchE::chunk(int32_t y, int32_t first, int32_t n, float* r, float* g, float* b) const {
    const sketch::Axis row = sketch::axis_of(m_tex->height, float(y) / float(m_height));
    const size_t bpp = size_t(g_bpp_dv);
    // Source pixels are read straight from gp_data, g_bpp_dv bytes each and step_x pixels apart,
    // starting at column first · step_x.
    const uint8_t* src = gp_data + (size_t(y) * size_t(g_width) + size_t(first) * size_t(step_x)) * bpp;
    for (int32_t i = 0; i < n; ++i, src += size_t(step_x) * bpp) {
        const pixel_t c = colour_of_bytes(src);
        const float lum = (c.r + c.g + c.b) / 3.0f;
        const Charcoal* level = m_charcoal.data() + size_t(sketch::charcoal_level(lum)) * 256;
        const uint32_t t = sketch::sample(*m_tex, m_columns[size_t(first + i)], row);
        const Charcoal& cr = level[t & 0xFF];
        const Charcoal& cg = level[(t >> 8) & 0xFF];
        const Charcoal& cb = level[(t >> 16) & 0xFF];
        r[i] = soft_light(cr.a, cr.root, c.r);
        g[i] = soft_light(cg.a, cg.root, c.g);
        b[i] = soft_light(cb.a, cb.root, c.b);
    }
}
