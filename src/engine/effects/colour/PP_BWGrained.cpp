#include "engine/effects/colour/PP_BWGrained.h"

#include "engine/PostProcessParameter.h"
#include "kernels/Random.h"

#include <algorithm>

void PP_BWGrained::prepare_for_process() {
    m_grain = float(param_1()->value());
    m_contrast = float(param_2()->value());
}

pixel_t PP_BWGrained::process_pixel_x(int32_t x, int32_t y, int32_t /*pass*/) {
    const pixel_t p = get_source_pixel(x, y);
    const float t = ((p.g + p.r) + p.b) / 3.0f - 0.5f;
    float c = (m_contrast + 0.5f) * t + 0.5f;
    // One draw per visited pixel: film grain has no size of its own, so the saved picture gets one
    // value per pixel and a preview one per pixel it shows.
    const int n = Random::rand() & 255;
    c = c + float(n) * m_grain / 255.0f * 0.5f;
    const float v = std::clamp(c, 0.0f, 1.0f);
    return {v, v, v};
}
