/*
 * Draws a blur of the whole working image into mp_tex during prepare_for_process, sharp inside a
 * zone and with a box radius that grows outside it, then has each pixel read back the blurred red,
 * green and blue bytes. Type 0 calls the radial kernel round the effect centre, and types 1 to 3
 * call the vertical one anchored at the centre's row, at row 0 or at g_height. A preview allocates
 * its own texture, while a full-size run borrows the output buffer through m_output. Types outside
 * 0..3 draw nothing and pass the source through.
 */
#include "engine/effects/blur/PP_RadialBlur.h"

#include "engine/effects/ColourTone.h"
#include "kernels/blur/special_blur.h"

#include <algorithm>
#include <cmath>

namespace {

// Truncated toward zero; values no slider gives are kept inside what an int holds.
int to_int(double value) {
    const double v = std::trunc(value);
    // v == v is false only for NaN, which becomes 0; the clamp keeps the int conversion in range.
    return v == v ? int(std::clamp(v, -1e9, 1e9)) : 0;
}

} // namespace

PP_RadialBlur::~PP_RadialBlur() {
    m_output.release(mp_tex);
}

namespace {

constexpr SliderSpec kAmount = localizedSlider("Amount", 0.0, 0.5, 0.32);
constexpr SliderSpec kRange = localizedSlider("Range", 0.005, 0.5, 0.04);
constexpr LookSpec kLooks[] = {
    {"Radial Blur", "Blur", localizedSlider("Amount", 0.0, 0.5, 0.45), kRange},
    {"Tilt-Shift", "Blur", kAmount, kRange},
    {"Upper Tilt-Shift", "Blur", kAmount, kRange},
    {"Upper Tilt-Shift", "Blur", kAmount, kRange},
};
constexpr LookSpec kPlaceholder{"AAAProblem!", "Blur", kAmount, kRange};

} // namespace

int32_t PP_RadialBlur::look_count() const {
    return int32_t(std::size(kLooks));
}

const LookSpec* PP_RadialBlur::look_spec() const {
    return lookOfType(kLooks, m_type, &kPlaceholder);
}

void PP_RadialBlur::prepare_for_process() {
    m_output.release(mp_tex);
    if (m_type < 0 || m_type > 3) return;
    const int32_t w = m_width, h = m_height;
    mp_tex = m_preview_mode ? tex_create_empty(w, h, 4) : m_output.take();
    if (!mp_tex) {
        preparation_failed(); // the blur would be missing from every pixel
        return;
    }

    // Amount is read inverted: 0.5 - Amount.
    const double a = param_1()->get_inverted_value();
    // Example: an inverted amount of 0.18 gives d = 9, and a shorter side of 1000 then gives a
    // limit of 250 / 9, truncated to 27. Below 0.02 a divisor just under 1 gives about a quarter
    // of the shorter side.
    const double d = a < 0.02 ? 0.9999999776482582 : 50.0 * a;
    int limit = to_int(double(float(std::min(w, h))) * 0.25 / d);
    if (limit <= 0) limit = 1;
    // Example: a Range of 0.04 on a longer side of 1500 gives a sharp zone of 60 pixels.
    const int sharp = to_int(param_2()->value() * double(std::max(w, h)));
    const int row_bytes = w * 4;
    const graphics::Point centre = newEffectCenter();
    switch (m_type) {
    case 0:
        blur_radial_argb(gp_data, mp_tex->data, w, h, row_bytes, row_bytes, to_int(centre.x),
                         to_int(centre.y), limit, sharp);
        break;
    case 1:
        blur_vertical_argb(gp_data, mp_tex->data, w, h, row_bytes, row_bytes, to_int(centre.y), limit, sharp);
        break;
    case 2:
        blur_vertical_argb(gp_data, mp_tex->data, w, h, row_bytes, row_bytes, 0, limit, sharp);
        break;
    default:
        blur_vertical_argb(gp_data, mp_tex->data, w, h, row_bytes, row_bytes, g_height, limit, sharp);
        break;
    }
    m_output.hand_back();
}

pixel_t PP_RadialBlur::process_pixel_x(int32_t x, int32_t y, int32_t /*pass*/) {
    if (!mp_tex) return get_source_pixel(x, y);
    const uint8_t* p = mp_tex->data + (size_t(y) * size_t(mp_tex->width) + size_t(x)) * 4;
    return {float(p[1]) / 255.0f, float(p[2]) / 255.0f, float(p[3]) / 255.0f};
}

void PP_RadialBlur::process_ended() {
    m_output.release(mp_tex);
}
