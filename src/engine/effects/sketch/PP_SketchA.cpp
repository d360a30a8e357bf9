/*
 * Draws each pixel as a grey pencil value: prepare_for_process loads the strokes and sets radius
 * and contrast for the run, process_pixel_x reads them, and process_ended frees the strokes.
 */
#include "engine/effects/sketch/PP_SketchA.h"

#include "engine/PostProcessParameter.h"

void PP_SketchA::prepare_for_process() {
    if (!sketch::load_strokes(m_strokes, sketch::kPencilStrokes)) preparation_failed();
    m_radius = sketch::radius(getEdgesScale(), param_1()->value());
    m_contrast = param_2()->value();
}

void PP_SketchA::process_ended() {
    m_strokes.reset();
}

pixel_t PP_SketchA::process_pixel_x(int32_t x, int32_t y, int32_t /*pass*/) {
    const sketch::Source s = sketch::source(x, y);
    // u and v run from 0 to just under 2.5 across the image: x = m_width / 2 gives u = 1.25.
    const float u = float(x) * 2.5f / float(m_width);
    const float v = float(y) * 2.5f / float(m_height);
    const float out = sketch::pencil(s, x, y, u, v, m_strokes, m_contrast, m_radius);
    return {out, out, out};
}
