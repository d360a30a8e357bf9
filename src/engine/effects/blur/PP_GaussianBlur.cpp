#include "engine/effects/blur/PP_GaussianBlur.h"

#include "engine/PostProcessParameter.h"
#include "kernels/blur/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace {

// Truncated toward zero, then 0 becomes 1 and anything above 100 becomes 100; huge and NaN values
// are caught before the conversion.
int32_t clampRadius(double value) {
    if (!(value >= 1.0)) return 1;
    if (value >= 100.0) return 100;
    return int32_t(value);
}

} // namespace

PP_GaussianBlur::~PP_GaussianBlur() {
    m_output.release(mp_tex);
}

namespace {

constexpr SliderSpec kAmount = localizedSlider("Amount", 1.0, 25.0, 12.0);
constexpr SliderSpec kRadius = localizedSlider("Radius", 0.01, 1.0, 0.01);
constexpr LookSpec kLooks[] = {
    {"Blur", "Blur", kAmount},
    {"Radial Blur", "Blur", kAmount, kRadius},
    {"Tilt-Shift", "Blur", kAmount, kRadius},
};
constexpr LookSpec kPlaceholder{"none", "Blur", kAmount, kRadius};

} // namespace

int32_t PP_GaussianBlur::look_count() const {
    return int32_t(std::size(kLooks));
}

const LookSpec* PP_GaussianBlur::look_spec() const {
    return lookOfType(kLooks, m_type, &kPlaceholder);
}

void PP_GaussianBlur::prepare_for_process() {
    m_output.release(mp_tex);
    const double radius = param_2() ? param_2()->value() : 0.0;
    // A sharp zone reaching the image edge would leave no distance to grow over (a division by zero).
    if (m_type == 1) {
        const int64_t side = std::max(m_width, m_height);
        _radiusFromCenter = uint64_t(std::max(0.0, std::trunc(radius * double(side) * 0.5)));
        _blurWidth = uint64_t(std::max<int64_t>(side / 2 - int64_t(_radiusFromCenter), 1));
    } else if (m_type == 2) {
        _radiusFromCenter = uint64_t(std::max(0.0, std::trunc(radius * double(m_height) * 0.5)));
        _blurWidth = uint64_t(std::max<int64_t>(m_height / 2 - int64_t(_radiusFromCenter), 1));
    }
    m_exponent = radius + 1.0;
    m_center = newEffectCenter();
    const int32_t w = m_preview_mode ? preview_w : m_width;
    _currentRadius = uint64_t(clampRadius(float(double(w) * param_1()->value() / 1000.0)));
    if (m_type != 0) {
        m_lines.start();
        return;
    }
    mp_tex = m_preview_mode ? tex_create_empty(m_width, m_height, 4) : m_output.take();
    if (!mp_tex) {
        preparation_failed();
        return;
    }
    // One radius everywhere: both passes of the pixel loop, made at once.
    if (m_type == 0 && !GaussianBlur::sharedGaussianBlur()->gaussianBlurBothPasses(
                           gp_data, mp_tex, int32_t(_currentRadius), step_x, step_y))
        preparation_failed();
    m_output.hand_back();
}

int32_t PP_GaussianBlur::radiusAt(int32_t x, int32_t y) const {
    int64_t d;
    if (m_type == 1) {
        const float dy = float(m_center.y - double(y));
        const float dx = float(m_center.x - double(x));
        d = int64_t(std::sqrt(double(dy * dy + dx * dx)));
    } else {
        d = std::abs(int64_t(std::trunc(m_center.y - double(y))));
    }
    if (d <= int64_t(_radiusFromCenter)) return 0;
    const double t = double(d - int64_t(_radiusFromCenter)) / double(_blurWidth);
    if (m_type == 1) return clampRadius(float(_currentRadius) * powf(float(t), float(m_exponent)));
    return clampRadius(double(_currentRadius) * t * t);
}

// Texels of row y of the first pass (the vertical blur at each grid column, or the source inside
// the sharp zone) at the grid columns within reach of x, made by the calling thread as the second
// pass asks for them: that pass reads nothing but its own row of them. A row visited in order
// makes each texel once; a pixel asked for out of order makes only its own reach.
const uint8_t* PP_GaussianBlur::first_pass_texels(int32_t x, int32_t y, int32_t reach) {
    Line* line = m_lines.get([this] {
        auto made = std::make_unique<Line>();
        made->texels.resize(size_t(m_width) * 4);
        return made;
    });
    if (!line) throw std::bad_alloc();
    const int32_t step = std::max(step_x, 1);
    const int32_t lo = std::max(0, x - reach);
    const int32_t hi = std::min((m_width - 1) / step * step, x + reach);
    if (line->y != y || lo < line->lo || lo > line->hi + step) {
        line->y = y;
        line->lo = lo;
        line->hi = lo - step;
    }
    GaussianBlur* blur = GaussianBlur::sharedGaussianBlur();
    for (int32_t c = line->hi + step; c <= hi; c += step) {
        uint8_t* texel = line->texels.data() + size_t(c) * 4;
        const int32_t r = radiusAt(c, y);
        if (r == 0) {
            const uint8_t* s = gp_data + (size_t(y) * size_t(m_width) + size_t(c)) * 4;
            std::copy(s + 1, s + 4, texel + 1);
        } else {
            blur->firstPassTexel(gp_data, m_width, m_height, r, step_x, c, y, texel);
        }
        line->hi = c;
    }
    return line->texels.data();
}

pixel_t PP_GaussianBlur::process_pixel_x(int32_t x, int32_t y, int32_t pass) {
    if (m_type < 0 || m_type > 2) return {0.0f, 0.0f, 0.0f};
    if (m_type == 0) {
        if (!mp_tex) return {0.0f, 0.0f, 0.0f};
        const uint8_t* texel = mp_tex->data + (size_t(y) * size_t(mp_tex->width) + size_t(x)) * 4;
        // Pass 1 rewrites every pixel; a blur held in the output buffer must outlast pass 0.
        if (pass == 0)
            return mp_tex == m_output.get() ? OutputTexture::unchanged(texel) : pixel_t{0.0f, 0.0f, 0.0f};
        return {GaussianBlur::secondPassChannel(texel[1]), GaussianBlur::secondPassChannel(texel[2]),
                GaussianBlur::secondPassChannel(texel[3])};
    }
    if (pass == 0 || !m_lines.started()) return {0.0f, 0.0f, 0.0f};
    const int32_t r = radiusAt(x, y);
    const uint8_t* line = first_pass_texels(x, y, r * std::max(step_x, 1));
    if (r == 0) {
        const uint8_t* texel = line + size_t(x) * 4;
        return {float(texel[1] / 255.0), float(texel[2] / 255.0), float(texel[3] / 255.0)};
    }
    const GaussianBlurColor c =
        GaussianBlur::sharedGaussianBlur()->secondPassAlongLine(line, m_width, r, step_x, x);
    return {c.red, c.green, c.blue};
}

void PP_GaussianBlur::process_ended() {
    m_output.release(mp_tex);
    m_lines.clear();
}
