/*
 * Renders nineteen catalogue looks, each a row of kVariants that gives its sliders, the overlay
 * picture it uses and a tint. Types 0 to 7 put the grey of the source through contrast and blend
 * it with the tint by blend_hard_light2, 8 to 11 screen the grey with the tint (8 keeps it grey)
 * before contrast, and 12 to 18 are colour treatments of the source. Each pixel goes through
 * treated, the look's own step, then overlaid, which blends that result with the overlay texel.
 * prepare_for_process sets up the overlay and caches the slider values and tint that both read.
 * process_row picks a compiled version of the two per type, and process_ended clears the
 * per-thread memos and drops the overlay unless a live preview keeps it.
 */
#include "engine/effects/bundles/PP_Effects_Bundle1.h"

#include "engine/BlendFunctions.h"
#include "engine/ImageEditable.h"
#include "engine/Neighbourhood.h"
#include "engine/PostProcessParameter.h"
#include "platform/graphics/Clamp.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

struct Variant {
    LookSpec look;
    const char* overlay;
    uint8_t tint[3]; // the colour a Grunge type tints with (none for the black graffiti)
};

constexpr SliderSpec kGrungeContrast = localizedSlider("Contrast", 1.0, 20.0, 10.0);
constexpr SliderSpec kGrungeBrightness = localizedSlider("Brightness", 0.0, 0.4, 0.0);

// clang-format off
constexpr Variant kVariants[] = {
    {{"Stencil Poster Red", "Grunge", kGrungeContrast, kGrungeBrightness}, "red_poster_paper", {230, 154, 95}},
    {{"Stencil Poster Blue", "Grunge", kGrungeContrast, kGrungeBrightness}, "red_poster_paper", {95, 154, 230}},
    {{"Stencil Poster Green", "Grunge", kGrungeContrast, kGrungeBrightness}, "red_poster_paper", {154, 230, 95}},
    {{"Stencil Poster", "Grunge", kGrungeContrast, kGrungeBrightness}, "red_poster_paper", {215, 215, 215}},
    {{"Grunge Rays Sepia", "Grunge", kGrungeContrast, kGrungeBrightness}, "grunge_rays", {191, 152, 109}},
    {{"Grunge Rays Blue", "Grunge", kGrungeContrast, kGrungeBrightness}, "grunge_rays", {91, 152, 209}},
    {{"Grunge Rays Green", "Grunge", kGrungeContrast, kGrungeBrightness}, "grunge_rays", {91, 205, 109}},
    {{"Grunge Rays", "Grunge", localizedSlider("Contrast", 1.0, 20.0, 7.65), localizedSlider("Brightness", 0.0, 0.4, 0.188)}, "grunge_rays", {189, 189, 189}},
    {{"Stencil Graffiti Black", "Grunge", kGrungeContrast, kGrungeBrightness}, "wall_texture", {}},
    {{"Stencil Graffiti Red", "Grunge", kGrungeContrast, kGrungeBrightness}, "wall_texture", {255, 10, 10}},
    {{"Stencil Graffiti Green", "Grunge", kGrungeContrast, kGrungeBrightness}, "wall_texture", {10, 255, 10}},
    {{"Stencil Graffiti Blue", "Grunge", kGrungeContrast, kGrungeBrightness}, "wall_texture", {10, 10, 255}},
    {{"Derby", "Groovy Lo-Fi", localizedSlider("Contrast", 1.0, 3.0, 1.18), localizedSlider("Overlay", 0.5, 0.9, 0.755)}, "retro_1_overlayer", {}},
    {{"Turin", "Groovy Lo-Fi", localizedSlider("Contrast", 1.0, 3.0, 2.0), {}}, "paloroid_overlayer", {}},
    {{"Napa", "Groovy Lo-Fi", localizedSlider("Contrast", 1.0, 3.0, 1.54), localizedSlider("Color", 0.2, 0.9, 0.4)}, "retro_3_overlayer", {}},
    {{"Ancona", "Groovy Lo-Fi", localizedSlider("Contrast", 1.0, 3.0, 2.2), localizedSlider("Brightness", 1.0, 3.0, 2.0)}, "retro_2_overlayer", {}},
    {{"Bilbao", "Groovy Lo-Fi", localizedSlider("Amount", 1.0, 3.0, 1.4), {}}, "retro_2_overlayer", {}},
    {{"Ensley", "Groovy Lo-Fi", localizedSlider("Contrast", 1.0, 8.0, 2.4), localizedSlider("Brightness", 0.2, 1.5, 0.5)}, "retro_1_overlayer", {}},
    {{"Lantana", "Groovy Lo-Fi", localizedSlider("Contrast", 1.5, 4.0, 2.5), {}}, "red", {}},
};
// Returned for any type outside the table; such a type has no overlay, a black tint and its source
// pixels unchanged.
constexpr LookSpec kPlaceholder{"Test1", "Test"};
// clang-format on

constexpr int32_t kVariantCount = int32_t(sizeof(kVariants) / sizeof(kVariants[0]));

const Variant* variant(int32_t type) {
    return type >= 0 && type < kVariantCount ? &kVariants[type] : nullptr;
}

constexpr pixel_t colour(uint8_t r, uint8_t g, uint8_t b) {
    return {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f};
}

constexpr pixel_t kDerbyAdd = colour(40, 0, 222);
constexpr pixel_t kNapaTint = colour(247, 241, 186);
constexpr pixel_t kNapaSoftLight = colour(70, 15, 255);
constexpr pixel_t kLantanaHardLight = colour(204, 116, 104);

pixel_t contrast(pixel_t p, float k) {
    return {(p.r - 0.5f) * k + 0.5f, (p.g - 0.5f) * k + 0.5f, (p.b - 0.5f) * k + 0.5f};
}

pixel_t scaled(pixel_t p, float k) {
    return {p.r * k, p.g * k, p.b * k};
}

pixel_t product(pixel_t a, pixel_t b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}

pixel_t clamped(pixel_t p) {
    PostProcess::clapmPixel(&p);
    return p;
}

using graphics::clamp01;

// (R + G + B) x 1/255 x 1/3 of the working image's bytes, rounded to single after each product;
// 0 outside the image.
float grey_at(int32_t x, int32_t y) {
    const uint8_t* data = PostProcess::gp_data;
    if (!data || x < 0 || y < 0 || x >= PostProcess::g_width || y >= PostProcess::g_height) return 0.0f;
    const uint8_t* p =
        data + (size_t(y) * size_t(PostProcess::g_width) + size_t(x)) * size_t(PostProcess::g_bpp_dv);
    // Example: bytes 90, 120 and 150 sum to 360, which gives 1.4118 and then 0.4706.
    const float sum = float(double(int32_t(p[1]) + p[2] + p[3]) * (1.0 / 255.0));
    return float(double(sum) * (1.0 / 3.0));
}

} // namespace

PP_Effects_Bundle1::PP_Effects_Bundle1() = default;
PP_Effects_Bundle1::~PP_Effects_Bundle1() = default;

int32_t PP_Effects_Bundle1::look_count() const {
    return kVariantCount;
}

const LookSpec* PP_Effects_Bundle1::look_spec() const {
    const Variant* v = variant(m_type);
    return v ? &v->look : &kPlaceholder;
}

void PP_Effects_Bundle1::setup_overlays() {
    const Variant* v = variant(m_type);
    if (!v) return;
    // A preview keeps its small overlay decoded through a live preview's runs.
    m_overlay = m_preview_mode ? StretchedOverlay::of_overlay(std::string(v->overlay) + "_small", preview_w,
                                                              preview_h, false)
                               : StretchedOverlay::of_overlay(v->overlay, m_width, m_height, true);
}

void PP_Effects_Bundle1::on_preview_entered() {
    PostProcess::on_preview_entered();
    // Marks a live preview, so that process_ended keeps the preview's overlay between its runs.
    m_in_preview = true;
}

void PP_Effects_Bundle1::on_preview_exit() {
    PostProcess::on_preview_exit();
    // A run still going would be reading the overlay.
    std::lock_guard guard(m_pp_lock);
    m_overlay.reset();
    m_in_preview = false;
}

void PP_Effects_Bundle1::process_ended() {
    m_memos.clear();
    if (m_overlay) m_overlay->end_run();
    // Only a live preview's own overlay is kept: a full-size one would stand in for the small
    // picture in the previews after it.
    if (!m_in_preview || !m_preview_mode) m_overlay.reset();
}

void PP_Effects_Bundle1::prepare_for_process() {
    // end_run is called on an overlay left from a previous run, and a full-size run then drops it
    // so that setup_overlays rebuilds it at full size.
    if (m_overlay) m_overlay->end_run();
    if (!m_preview_mode) m_overlay.reset();
    m_has_overlay = false;
    try {
        if (!m_preview_mode || !m_overlay) setup_overlays();
        // An overlay that is there but empty counts as none, and pixels then skip the overlay
        // step.
        m_has_overlay = m_overlay && !m_overlay->empty();
        if (m_has_overlay) m_overlay->begin_run(m_width, m_height);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "PP_Effects_Bundle1: out of memory for the overlay\n");
        m_overlay.reset();
        m_has_overlay = false;
        preparation_failed();
        return;
    }
    // A missing slider reads as 0.
    m_prm1 = param_1() ? float(param_1()->value()) : 0.0f;
    m_prm2 = param_2() ? float(param_2()->value()) : 0.0f;
    const Variant* v = variant(m_type);
    // The black graffiti's empty tint is zero, as is the tint of any type outside the table.
    m_tint = v ? colour(v->tint[0], v->tint[1], v->tint[2]) : pixel_t{0.0f, 0.0f, 0.0f};
    // Starts the per-thread colour memos that typed_row uses and process_ended clears.
    m_memos.start();
}

// Each look before its overlay step.
template <int32_t Type> pixel_t PP_Effects_Bundle1::treated(int32_t x, int32_t y) const {
    const float p1 = m_prm1, p2 = m_prm2;
    // A Type of -1 is the generic instance, which reads m_type at each call; any other Type fixes
    // the look at compile time.
    const int32_t type = Type >= 0 ? Type : m_type;
    if (type >= 0 && type <= 7) {
        // Example: grey 0.47 with Brightness 0 and Contrast 10 gives (0.47 - 0.5) x 10 + 0.5 =
        // 0.2, kept within 0..1 before the blend.
        const float v = clamp01((grey_at(x, y) + p2 - 0.5f) * p1 + 0.5f);
        return blend_hard_light2({v, v, v}, m_tint);
    }
    if (type >= 8 && type <= 11) {
        const float s = grey_at(x, y) + p2;
        // Type 8 stays grey, while the coloured graffiti first screen the grey with their tint.
        // Contrast can push values past 0..1, so the result is clamped.
        const pixel_t c = type == 8 ? pixel_t{s, s, s} : blend_screen({s, s, s}, m_tint);
        return clamped(contrast(c, p1));
    }
    // From here on each look depends only on the source colour and the run's slider values.
    const pixel_t src = get_source_pixel(x, y);
    switch (type) {
    case 12: {
        const pixel_t s = do_saturation(src, 0.5f);
        // Each channel is scaled by 0.7 before contrast round 0.5, and then the second slider
        // mixes in the add of kDerbyAdd.
        const auto channel = [p1](float c) { return (float(double(c) * 0.7) - 0.5f) * p1 + 0.5f; };
        const pixel_t a = clamped({channel(s.r), channel(s.g), channel(s.b)});
        return blend_alpha(a, blend_add(a, kDerbyAdd), p2);
    }
    case 13:
        // Turin is contrast alone, not clamped here.
        return contrast(src, p1);
    case 14: {
        const pixel_t a = clamped(contrast(src, p1));
        // Napa mixes in half of the colour multiplied by kNapaTint, and then the second slider
        // mixes in a soft light with kNapaSoftLight.
        const pixel_t d = clamped(blend_alpha(a, product(a, kNapaTint), 0.5f));
        return blend_alpha(d, blend_soft_light(d, kNapaSoftLight), p2);
    }
    case 15:
        // Ancona scales by its second slider after the contrast, while Ensley (17) scales before
        // it.
        return clamped(do_saturation(scaled(contrast(src, p1), p2), 0.5f));
    case 16:
        return clamped(do_saturation(src, 0.5f));
    case 17:
        return contrast(scaled(do_saturation(src, 0.7f), p2), p1);
    case 18:
        return blend_hard_light(clamped(contrast(src, p1)), kLantanaHardLight);
    default:
        return src;
    }
}

template <int32_t Type> pixel_t PP_Effects_Bundle1::overlaid(pixel_t c, pixel_t t) const {
    switch (Type >= 0 ? Type : m_type) {
    case 12:
        // Derby blends its overlay on the colour, while the Grunge looks at the default multiply
        // by it, channel by channel.
        return blend_overlay(c, t);
    case 15:
        return blend_hard_light(c, t);
    case 16:
        // Bilbao's single slider scales the overlay texel before the overlay blend.
        return blend_overlay(c, scaled(t, m_prm1));
    case 17:
        // Ensley mixes in a fifth of the screen blend.
        return blend_alpha(c, blend_screen(c, t), 0.2f);
    case 13:
    case 14:
    case 18:
        return blend_screen(c, t);
    default: // the Grunge looks
        return product(c, t);
    }
}

pixel_t PP_Effects_Bundle1::process_pixel_x(int32_t x, int32_t y, int32_t /*pass*/) {
    const pixel_t c = treated<-1>(x, y);
    if (!m_has_overlay) return c;
    return overlaid<-1>(c, m_overlay->texel_at(x, y));
}

// The catalogue's looks with their type's formulas chosen once a row, not at every pixel.
bool PP_Effects_Bundle1::process_row(const foundation::Thread& thread, int32_t y, int32_t pass,
                                     uint8_t* dst) {
    // Types 7, 12, 13 and 14 get an instance compiled for their type; every other type runs the
    // generic instance, which switches on m_type at each pixel.
    switch (m_type) {
    case 7:
        return typed_row<7>(thread, y, pass, dst);
    case 12:
        return typed_row<12>(thread, y, pass, dst);
    case 13:
        return typed_row<13>(thread, y, pass, dst);
    case 14:
        return typed_row<14>(thread, y, pass, dst);
    default:
        return typed_row<-1>(thread, y, pass, dst);
    }
}

// The row's overlay line found once, not at every pixel. From Lo-Fi's Derby on, a look's step before
// its overlay is a function of the source colour alone: those steps come from the thread's memo.
template <int32_t Type>
bool PP_Effects_Bundle1::typed_row(const foundation::Thread& thread, int32_t y, int32_t pass, uint8_t* dst) {
    // Memos serve only the compiled instances from type 12 on, and only with an overlay; the
    // generic instance's Type of -1 never takes this path.
    ColourMemo* const memo = Type >= 12 && m_has_overlay ? ColourMemo::of_thread(m_memos) : nullptr;
    if (memo) {
        // The source row is reached with the image's own pixel stride g_bpp_dv; p below, the
        // pixel's bytes, goes to the memo along with a function that makes the colour from (x, y).
        const uint8_t* const row = gp_data + size_t(y) * size_t(g_width) * size_t(g_bpp_dv);
        // The overlay line for row y is looked up once, and texel then indexes it by x.
        const uint8_t* line = m_overlay->line_for_row(y);
        return write_row(thread, y, pass, dst, [this, memo, row, line](int32_t x, int32_t y, int32_t) {
            const uint8_t* const p = row + size_t(x) * size_t(g_bpp_dv);
            const pixel_t c = memo->get(p, [this, x, y] { return treated<Type>(x, y); });
            return overlaid<Type>(c, m_overlay->texel(line, x));
        });
    }
    // Without an overlay there is nothing to blend, so only the look's step runs.
    if (!m_has_overlay)
        return write_row(thread, y, pass, dst,
                         [this](int32_t x, int32_t y, int32_t) { return treated<Type>(x, y); });
    const uint8_t* line = m_overlay->line_for_row(y);
    return write_row(thread, y, pass, dst, [this, line](int32_t x, int32_t y, int32_t) {
        return overlaid<Type>(treated<Type>(x, y), m_overlay->texel(line, x));
    });
}
