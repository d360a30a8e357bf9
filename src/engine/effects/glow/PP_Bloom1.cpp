#include "engine/effects/glow/PP_Bloom1.h"

#include "engine/BlendFunctions.h"
#include "engine/Neighbourhood.h"
#include "engine/PostProcessParameter.h"
#include "kernels/blur/GaussianBlur.h"
#include "kernels/blur/fast_blur.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

constexpr SliderSpec brightness(double def) {
    return localizedSlider("Brightness", 0.1, 1.0, def);
}

constexpr SliderSpec glowAmount(double def) {
    return localizedSlider("Glow Amount", 0.1, 1.0, def);
}

constexpr LookSpec kLooks[] = {
    {"Glow Vivid Color", "Glow", brightness(0.6), glowAmount(0.76)},
    {"Glow Grayscale", "Glow", brightness(0.7), glowAmount(0.4)},
    {"Glowing Edges", "Glow", brightness(0.7), glowAmount(0.6)},
    {"Sepia Glow", "Glow", brightness(0.784), glowAmount(0.6)},
    {"Yellow Glow", "Glow", brightness(0.7), glowAmount(0.6)},
    {"Pink Glow", "Glow", brightness(0.7), glowAmount(0.6)},
};
constexpr LookSpec kPlaceholder{"none", "Glow"};

// The type's look; null for a type without one.
const LookSpec* variant(int32_t type) {
    return lookOfType(kLooks, type, nullptr);
}

float times(float a, double b) {
    return float(double(a) * b);
}

// Tinted glow of the tone looks: (k g) p2 scale + 0.3 per channel, in double.
pixel_t tint(const double k[3], float g, double p2, double scale) {
    const auto channel = [&](double kc) { return float(kc * double(g) * p2 * scale + 0.3); };
    return {channel(k[0]), channel(k[1]), channel(k[2])};
}

} // namespace

PP_Bloom1::~PP_Bloom1() {
    m_output.release(mp_tex);
}

int32_t PP_Bloom1::look_count() const {
    return int32_t(std::size(kLooks));
}

const LookSpec* PP_Bloom1::look_spec() const {
    return lookOfType(kLooks, m_type, &kPlaceholder);
}

void PP_Bloom1::prepare_for_process() {
    if (PostProcessParameter* p = param_1()) m_float_param1 = p->value();
    if (PostProcessParameter* p = param_2()) m_float_param2 = p->value();
    m_output.release(mp_tex);
    // A preview's blur needs only the texels of the grid the run visits, kept together: a texture
    // of the preview's size. The edge mask is made over the whole image.
    const bool grid = m_preview_mode && m_type != 2;
    m_texel_step_x = grid ? step_x : 1;
    m_texel_step_y = grid ? step_y : 1;
    if (grid)
        mp_tex = tex_create_empty((m_width - 1) / step_x + 1, (m_height - 1) / step_y + 1, 4);
    else
        mp_tex = m_preview_mode ? tex_create_empty(m_width, m_height, 4) : m_output.take();
    // The drawn texture becomes the run's output buffer, read through the passes.
    const OutputTexture::HandBackOnExit handBack(m_output);
    if (!mp_tex) {
        preparation_failed(); // a glow without its blurred copy would be black
        return;
    }

    if (m_type == 2) {
        const int32_t m = std::min(m_width, m_height);
        const int32_t r = std::max(int32_t(double(float(m)) / 100.0), 1);
        if (!fast_blur_ed_argb(gp_data, mp_tex->data, mp_tex->width, mp_tex->height, 4 * mp_tex->width,
                               4 * mp_tex->width, r, r))
            preparation_failed();
        return;
    }
    const int64_t w = m_preview_mode ? preview_w : m_width;
    _currentRadius = uint64_t(std::clamp<int64_t>(w / 100, 1, 100));
    if (variant(m_type)) make_tables();
    // The vertical and horizontal passes the two runs of the pixel loop would make, made at once.
    if (!variant(m_type)) return;
    GaussianBlur* blur = GaussianBlur::sharedGaussianBlur();
    if (!(grid ? blur->gaussianBlurGrid(gp_data, m_width, m_height, int32_t(_currentRadius), step_x, step_y,
                                        mp_tex)
               : blur->gaussianBlurBothPasses(gp_data, mp_tex, int32_t(_currentRadius), step_x, step_y)))
        preparation_failed();
}

// Where nothing new is produced the result is black: pass 0 of the blurred looks is rewritten by
// pass 1 at every pixel, and an unknown type never produced anything. A blur held in the output
// buffer is written back unchanged by pass 0, so that pass 1 still finds it.
pixel_t PP_Bloom1::process_pixel_x(int32_t x, int32_t y, int32_t pass) {
    if (!mp_tex || !variant(m_type)) return {0.0f, 0.0f, 0.0f};
    const uint8_t* texel =
        mp_tex->data + (size_t(y / m_texel_step_y) * size_t(mp_tex->width) + size_t(x / m_texel_step_x)) * 4;
    if (pass == 0 && m_type != 2) {
        return mp_tex == m_output.get() ? OutputTexture::unchanged(texel) : pixel_t{0.0f, 0.0f, 0.0f};
    }
    const double P1 = m_float_param1, P2 = m_float_param2;

    if (m_type == 2) {
        const pixel_t s = get_source_pixel(x, y);
        const auto contrast = [](float c) { return (c - 0.5f) * 1.5f + 0.5f; };
        const auto edge = [&](uint8_t byte) { return times(float(1.0 - byte / 255.0), P2 + P2); };
        const pixel_t base{times(contrast(s.r), P1), times(contrast(s.g), P1), times(contrast(s.b), P1)};
        return blend_add(base, {edge(texel[1]), edge(texel[2]), edge(texel[3])});
    }

    const pixel_t G{GaussianBlur::secondPassChannel(texel[1]), GaussianBlur::secondPassChannel(texel[2]),
                    GaussianBlur::secondPassChannel(texel[3])};
    const float g = ((G.g + G.r) + G.b) / 3.0f;
    pixel_t base, glow;
    switch (m_type) {
    case 0: {
        const pixel_t s = get_source_pixel(x, y);
        const auto contrast = [](float c) { return (c - 0.5f) + (c - 0.5f) + 0.5f; };
        const pixel_t sat = do_saturation({contrast(s.r), contrast(s.g), contrast(s.b)}, 2.0f);
        base = {times(sat.r, P1), times(sat.g, P1), times(sat.b, P1)};
        glow = {times(G.r, P2), times(G.g, P2), times(G.b, P2)};
        break;
    }
    case 1: {
        const float b = times(source_gray(x, y), P1);
        const float l = float(2.0 * double(g) * P2);
        base = {b, b, b};
        glow = {l, l, l};
        break;
    }
    default: {
        const float v = float(double(source_gray(x, y)) * P1 * 0.7);
        const float b = m_type == 3 ? (v - 0.5f) + (v - 0.5f) + 0.5f : (v - 0.5f) * 1.4f + 0.5f;
        base = {b, b, b};
        if (m_type == 3) {
            static constexpr double sepia[3] = {99.0 / 255.0, 44.0 / 255.0, 1.0 / 255.0};
            glow = tint(sepia, g, P2, 2.8);
        } else if (m_type == 4) {
            static constexpr double yellow[3] = {1.0, 158.0 / 255.0, 0.0}; // blue: exactly 0.3
            glow = tint(yellow, g, P2, 1.6);
        } else {
            static constexpr double pink[3] = {245.0 / 255.0, 36.0 / 255.0, 144.0 / 255.0};
            glow = tint(pink, g, P2, 1.6);
        }
        break;
    }
    }
    return blend_add(base, glow);
}

void PP_Bloom1::process_ended() {
    m_output.release(mp_tex);
    m_tables.reset();
}

void PP_Bloom1::make_tables() {
    m_tables.reset(new (std::nothrow) GlowTables);
    if (!m_tables) return; // the hook makes every pixel then
    GlowTables& t = *m_tables;
    const double P1 = m_float_param1, P2 = m_float_param2;
    for (int v = 0; v < 256; ++v) {
        t.blurred[v] = GaussianBlur::secondPassChannel(uint8_t(v));
        t.glow[v] = times(t.blurred[v], P2);
        const float c = float(v) * (1.0f / 255.0f);
        t.contrast[v] = (c - 0.5f) + (c - 0.5f) + 0.5f;
    }
    for (int sum = 0; sum <= 3 * 255; ++sum) {
        const float scaled = float(double(float(sum)) * (1.0 / 255.0));
        const float gray = float(double(scaled) * (1.0 / 3.0));
        if (m_type == 1) {
            t.base[sum] = times(gray, P1);
            continue;
        }
        const float v = float(double(gray) * P1 * 0.7);
        t.base[sum] = m_type == 3 ? (v - 0.5f) + (v - 0.5f) + 0.5f : (v - 0.5f) * 1.4f + 0.5f;
    }
}

// Pass 1 of process_pixel_x for a row, its steps in the same order and precision, a chunk of pixels
// at a time into store_pixels as the run loop's own row loop does.
bool PP_Bloom1::glow_row(const foundation::Thread& thread, int32_t y, uint8_t* dst) {
    const GlowTables& t = *m_tables;
    const size_t bpp = size_t(g_bpp_dv);
    const uint8_t* const src = gp_data + size_t(y) * size_t(g_width) * bpp;
    const uint8_t* const tex = mp_tex->data + size_t(y / m_texel_step_y) * size_t(mp_tex->width) * 4;
    const double P1 = m_float_param1, P2 = m_float_param2;
    const int32_t w = g_width, sx = step_x;
    // Texels of consecutive visited pixels lie this far apart.
    const size_t texel_bytes = size_t(sx / m_texel_step_x) * 4;
    const uint8_t* next_texel = tex;
    float r[kRowChunk], g[kRowChunk], b[kRowChunk];
    for (int32_t x = 0; x < w;) {
        const int32_t first = x;
        int32_t n = 0;
        for (; n < kRowChunk && x < w; ++n, x += sx, next_texel += texel_bytes) {
            const uint8_t* s = src + size_t(x) * bpp;
            const uint8_t* texel = next_texel;
            if (m_type == 0) {
                const float c1r = t.contrast[s[1]], c1g = t.contrast[s[2]], c1b = t.contrast[s[3]];
                const float l = float(0.33 * double(c1r) + 0.59 * double(c1g) + 0.11 * double(c1b));
                r[n] = times((c1r - l) * 2.0f + l, P1) + t.glow[texel[1]];
                g[n] = times((c1g - l) * 2.0f + l, P1) + t.glow[texel[2]];
                b[n] = times((c1b - l) * 2.0f + l, P1) + t.glow[texel[3]];
                continue;
            }
            const float gl = ((t.blurred[texel[2]] + t.blurred[texel[1]]) + t.blurred[texel[3]]) / 3.0f;
            const float base = t.base[int(s[1]) + int(s[2]) + int(s[3])];
            if (m_type == 1) {
                const float l = float(2.0 * double(gl) * P2);
                r[n] = g[n] = b[n] = base + l;
                continue;
            }
            static constexpr double sepia[3] = {99.0 / 255.0, 44.0 / 255.0, 1.0 / 255.0};
            static constexpr double yellow[3] = {1.0, 158.0 / 255.0, 0.0};
            static constexpr double pink[3] = {245.0 / 255.0, 36.0 / 255.0, 144.0 / 255.0};
            const pixel_t glow = m_type == 3   ? tint(sepia, gl, P2, 2.8)
                                 : m_type == 4 ? tint(yellow, gl, P2, 1.6)
                                               : tint(pink, gl, P2, 1.6);
            r[n] = base + glow.r;
            g[n] = base + glow.g;
            b[n] = base + glow.b;
        }
        store_pixels(r, g, b, n, src + size_t(first) * bpp, size_t(sx) * bpp, dst);
        dst += size_t(n) * bpp;
        if (thread.isCancelled()) return false;
    }
    return true;
}
