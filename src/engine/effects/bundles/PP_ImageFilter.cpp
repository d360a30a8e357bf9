/*
 * Blends the source picture with a texture file in one of modes 1 to 28, or grades its colours
 * without a texture in modes 29 to 41, with up to two sliders per mode. A look is set up either by
 * init or, from the fixed catalogue kTextureLooks, by init_texture_look. prepare_for_process loads
 * the texture through load_texture and copies the slider values into m_p1 and m_p2, which blend_as
 * and grade read. A full-size run loads it every time; a preview run loads it only when none is
 * held or the preview size changed. process_ended drops the texture unless a preview is live, and
 * on_preview_exit drops it in any case. Pixels go either one at a time through process_pixel_x or
 * a row at a time through process_row, which finds the texture line once per row and hands grading
 * to a per-thread colour memo.
 */
#include "engine/effects/bundles/PP_ImageFilter.h"

#include "engine/BlendFunctions.h"
#include "engine/ImageEditable.h"
#include "engine/Neighbourhood.h"
#include "engine/PostProcessParameter.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Clamp.h"
#include "platform/imageio/NamedImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <mutex>
#include <new>
#include <numbers>
#include <utility>

namespace {

using blend_detail::per_channel;

// Up to two slider specs for a mode; a default-constructed spec where the mode has fewer.
struct ModeParameters {
    SliderSpec first, second;
};

// Modes not listed here (0, 3, 6, 8, 9, 10, 17, 21, 24 and anything above 41 or below 0) get two
// empty specs, and their formulas in blend_as read neither m_p1 nor m_p2. The first slider feeds
// m_p1, the second m_p2.
ModeParameters mode_parameters(int32_t mode) {
    switch (mode) {
    case 1:
    case 18:
    case 19:
    case 20:
    case 26:
    case 27:
    case 28:
        return {{"Amount", 0.1, 2.0, 1.0}, {}};
    case 2:
        return {{"Amount", 0.5, 1.5, 1.0}, {}};
    case 4:
        return {{"Brightness", 1.0, 3.0, 1.2}, {"Amount", 1.0, 2.0, 1.0}};
    case 5:
        return {{"Brightness", 1.0, 3.0, 1.3}, {}};
    case 7:
        return {{"Brightness", 1.0, 3.0, 1.2}, {}};
    case 11:
        return {{"Brightness", 1.0, 3.0, 1.3}, {"Amount", 0.4, 1.6, 1.0}};
    case 12:
    case 13:
    case 14:
        return {{"Brightness", 2.0, 5.0, 3.0}, {"Amount", 0.4, 1.6, 1.0}};
    case 15:
        return {{"Contrast", 0.7, 1.5, 1.0}, {}};
    case 16:
        return {{"Amount", 0.1, 2.0, 1.44}, {}};
    case 22:
        return {{"Amount", 0.2, 1.0, 1.0}, {}};
    case 23:
        return {{"Amount", 0.1, 1.0, 1.0}, {}};
    case 25:
        return {{"Amount", 0.4, 1.0, 1.0}, {}};
    default:
        // Grading modes 29 to 41 share one pair: Amount fades the grade into the source and
        // Contrast sets the contrast factor in grade. The first bound is 0.1 rounded to single
        // precision, then widened.
        if (mode >= 29 && mode <= 41)
            return {{"Amount", double(0.1f), 1.0, 1.0}, {"Contrast", 0.0, 1.0, 0.5}};
        return {};
    }
}

// The extension after the last "." of the last path component; empty when there is none.
std::string path_extension(const std::string& name) {
    const size_t dot = name.rfind('.');
    const size_t slash = name.rfind('/');
    // For example "dir.v2/paper" gives empty, since its dot lies before the slash, and "a.b.jpg"
    // gives "jpg".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return name.substr(dot + 1);
}

// An empty bundle path gives null; otherwise the decoded file goes through ImageEditable::checked.
graphics::ImagePtr read_resource(const std::string& name, const std::string& type) {
    const std::string path = foundation::Bundle::pathForResource(name, type);
    return path.empty() ? nullptr : ImageEditable::checked(imageio::imageWithContentsOfFile(path));
}

template <typename F> pixel_t each(pixel_t p, F f) {
    return {f(p.r), f(p.g), f(p.b)};
}

// Compared strictly and in double; used to let near-white texture through unchanged.
bool all_above(pixel_t t, double k) {
    return double(t.r) > k && double(t.g) > k && double(t.b) > k;
}

// k = 0 gives from and k = 1 gives to. A k above 1, which Amount sliders up to 2 allow, goes past
// to without clamping.
pixel_t mix(pixel_t from, pixel_t to, float k) {
    return per_channel(from, to, [k](float a, float b) { return a + (b - a) * k; });
}

using graphics::clamp01;

pixel_t clamp01(pixel_t p) {
    return each(p, [](float v) { return clamp01(v); });
}

// The base class's clamp, through double.
float clamp_double(double v) {
    return float(PostProcess::clampMyPixel(v, 0.0, 1.0));
}

// ---- Colour-grading pieces ----

float bell3(float v) {
    // Both bells are 1 at v = 1 and 0 at v = 0, and stay within 0..1 between. The steeper exponent
    // makes bell3 lower in between: at v = 0.5, d = 0.25 gives about 0.35 for bell3 against about
    // 0.58 for bell1.
    const float d = (v - 1.0f) * (v - 1.0f);
    return std::exp(-3.0f * d) * (1.0f - d);
}

float bell1(float v) {
    const float d = (v - 1.0f) * (v - 1.0f);
    return std::exp(-d) * (1.0f - d);
}

// 0 at 0, 0.5 at 0.5, 1 at 1; the angle is rounded to single before the cosine.
float s_curve(float v) {
    const float angle = float(std::numbers::pi * double(v) - std::numbers::pi);
    return 0.5f * std::cos(angle) + 0.5f;
}

// Half-way between v and its S-curve when w = 0.5.
float toward_s_curve(float v, float w) {
    // w = 0 gives the full curve and w = 1 leaves v as it is.
    const float s = s_curve(v);
    return s + (v - s) * w;
}

// Full-range YCbCr with the luminance moved toward its S-curve by w, back to clamped RGB.
pixel_t toned(pixel_t c, float w) {
    // Example, grey 0.25 at w = 0.5: Cb and Cr are about 0, the curve gives about 0.146, and the
    // luminance becomes about 0.198, so the pixel comes out about 0.198 grey.
    const float y = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    const float cb = -0.1687f * c.r - 0.3313f * c.g + 0.5f * c.b;
    const float cr = 0.5f * c.r - 0.4187f * c.g - 0.0813f * c.b;
    const float yt = toward_s_curve(y, w);
    return clamp01(pixel_t{yt + 1.402f * cr, yt - 0.34414f * cb - 0.71414f * cr, yt + 1.772f * cb});
}

// Each channel keeps 1 - f of itself and gains f of the pixel's mean.
pixel_t grey_pulled(pixel_t c, float f) {
    // For f = 0.75, pure red (1, 0, 0) has m = 0.25 and becomes (0.5, 0.25, 0.25).
    const float m = (c.r + c.g + c.b) / 3.0f * f;
    const float keep = 1.0f - f;
    return {c.r * keep + m, c.g * keep + m, c.b * keep + m};
}

pixel_t scaled(pixel_t c, float k) {
    return each(c, [k](float v) { return k * v; });
}

pixel_t weighted(pixel_t a, float ka, pixel_t b, float kb) {
    return per_channel(a, b, [ka, kb](float x, float y) { return ka * x + kb * y; });
}

} // namespace

void PP_ImageFilter::init(const foundation::Value& object, std::string name, std::string image_name,
                          int32_t blend_mode, int32_t index, std::string categorie) {
    // Base set-up first, then the fields this class reads later; m_bm picks the sliders, whether a
    // texture is loaded, and the formula.
    PostProcess::init(object, index);
    m_name = std::move(name);
    m_img_name = std::move(image_name);
    m_bm = blend_mode;
    m_categorie = std::move(categorie);
}

namespace {

// One catalogue entry: the shown name, the category, the texture file name with its extension, and
// the blend mode.
struct TextureLook {
    const char* name;
    const char* category;
    const char* texture;
    int32_t mode;
};

// Indexed by the type passed to init_texture_look. Atlantic Beach and Socorro name a texture but
// use grading modes 29 and 35, for which reads_texture is false, so their file is never loaded.
constexpr TextureLook kTextureLooks[] = {
    {"Midway", "Cross Processed", "Crosspro-3.jpg", 16},
    {"Rainbow Palette 1", "Color Fantasy", "pf_render_palette1.jpg", 16},
    {"Ancient Canvas", "Vintage", "pf_ancient_canvas1.jpg", 1},
    {"Old TV", "Vintage", "pf_oldtv1.jpg", 4},
    {"Atlantic Beach", "Cross Processed", "Crosspro-5.jpg", 29},
    {"Color Sunlight Spots", "Color Fantasy", "pf_color_sunlight_spots.jpg", 19},
    {"Socorro", "Cross Processed", "Crosspro-5.jpg", 35},
    {"Vintage", "Vintage", "pf_vintage_2.jpg", 11},
};

} // namespace

int32_t PP_ImageFilter::texture_look_count() {
    return int32_t(std::size(kTextureLooks));
}

void PP_ImageFilter::init_texture_look(int32_t type, int32_t index) {
    // Out-of-range types get only the base set-up, with no name, texture or mode taken from the
    // catalogue.
    if (type < 0 || type >= texture_look_count()) {
        PostProcess::init({}, index);
        return;
    }
    const TextureLook& look = kTextureLooks[type];
    init({}, look.name, look.texture, look.mode, index, look.category);
}

PostProcessParameter* PP_ImageFilter::param_1() {
    // Rebuilt from m_bm at each call; a mode with no first slider passes an empty spec.
    const SliderSpec slider = mode_parameters(m_bm).first;
    return parameterFromSlider(m_param_1, &slider);
}

PostProcessParameter* PP_ImageFilter::param_2() {
    const SliderSpec slider = mode_parameters(m_bm).second;
    return parameterFromSlider(m_param_2, &slider);
}

// Modes 0, 21, 29 to 41 and unknown numbers never use the texture value: loading it would
// change nothing.
bool PP_ImageFilter::reads_texture() const {
    return m_bm >= 1 && m_bm <= 28 && m_bm != 21;
}

std::unique_ptr<StretchedOverlay> PP_ImageFilter::load_texture(bool preview, int32_t w, int32_t h) {
    // ext comes after the last dot but base stops at the first. So "Crosspro-3.jpg" gives base
    // "Crosspro-3" and ext "jpg", and every variant tried below is base plus a suffix with that
    // same extension.
    const std::string ext = path_extension(m_img_name);
    const std::string base = m_img_name.substr(0, m_img_name.find('.'));
    // Without its "_small" file a preview uses the full-size one instead of a blank texture.
    const std::string bases[2] = {preview ? base + "_small" : base, base};
    // A portrait picture ("_v") across a portrait run as it is; another across the run when it is
    // square or lies as the run does, else laid across.
    using Size = std::function<std::pair<int32_t, int32_t>(int32_t, int32_t)>;
    const Size upright = [w, h](int32_t, int32_t) { return std::pair(w, h); };
    // Example: a 600 by 800 run with a 1200 by 900 texture gets (800, 600), the texture laid
    // across. An 800 by 600 run with the same texture gets (800, 600) as it lies.
    const Size lying = [w, h](int32_t tw, int32_t th) {
        return tw == th || (w > h && tw > th) ? std::pair(w, h) : std::pair(h, w);
    };
    const auto stretched = [&](const std::string& name,
                               const Size& size) -> std::unique_ptr<StretchedOverlay> {
        // A full-size run reads its texture's rows from the file: held decoded, it would cost
        // more than the run itself.
        if (!preview)
            if (auto read =
                    StretchedOverlay::of_file(foundation::Bundle::pathForResource(name, ext), w, h, size))
                return read;
        // Preview runs decode the whole picture here, and so do full-size runs whose of_file
        // returned null.
        const graphics::ImagePtr image = read_resource(name, ext);
        if (!image) return nullptr;
        // Point sizes, whose proportions are the pixels'.
        const auto [sw, sh] = size(int32_t(image->pointSize().width), int32_t(image->pointSize().height));
        // May throw std::bad_alloc, which prepare_for_process catches.
        return std::make_unique<StretchedOverlay>(image, sw, sh);
    };
    // Order tried: for a portrait run the "_v" picture first, then the plain one. A preview does
    // this for the "_small" name before the full-size name.
    for (int i = 0; i < (preview ? 2 : 1); ++i) {
        if (h > w)
            if (auto texture = stretched(bases[i] + "_v", upright)) return texture;
        if (auto texture = stretched(bases[i], lying)) return texture;
    }
    // Reported once per object. Later misses print nothing, including the retry each preview run
    // makes while m_filter stays null.
    if (!m_reported_missing) {
        m_reported_missing = true;
        std::fprintf(stderr, "Missing image resource: %s\n", m_img_name.c_str());
    }
    return nullptr;
}

void PP_ImageFilter::prepare_for_process() {
    // A texture kept from an earlier preview run is closed off before it is reused or replaced.
    if (m_filter) m_filter->end_run();
    try {
        if (reads_texture()) {
            const bool preview = m_preview_mode;
            const int32_t w = preview ? preview_w : m_width;
            const int32_t h = preview ? preview_h : m_height;
            // A full-size run always loads anew. A preview reloads only when it holds no texture,
            // so a missing file is looked up again every preview run, or when the preview size
            // changed.
            if (!preview || !m_filter || m_filter_w != w || m_filter_h != h) {
                m_filter.reset();
                m_filter = load_texture(preview, w, h);
                m_filter_w = w;
                m_filter_h = h;
            }
        }
        if (m_filter) m_filter->begin_run(m_width, m_height);
        if (grades()) m_grade_memos.start();
    } catch (const std::bad_alloc&) {
        // On failure the texture is dropped, the run is marked failed, and m_p1 and m_p2 keep the
        // previous run's values.
        std::fprintf(stderr, "PP_ImageFilter: out of memory for the texture\n");
        m_filter.reset();
        preparation_failed();
        return;
    }
    // Slider values are copied to floats once per run, so the per-pixel formulas read plain
    // members.
    if (PostProcessParameter* p = param_1()) m_float_param1 = p->value();
    if (PostProcessParameter* p = param_2()) m_float_param2 = p->value();
    m_p1 = float(m_float_param1);
    m_p2 = float(m_float_param2);
}

void PP_ImageFilter::process_ended() {
    // Memos are cleared after every run. The texture survives only while a preview is live, so the
    // next preview run can reuse it.
    m_grade_memos.clear();
    if (m_filter) m_filter->end_run();
    if (!m_in_preview) m_filter.reset();
}

void PP_ImageFilter::on_preview_entered() {
    PostProcess::on_preview_entered();
    m_in_preview = true;
}

void PP_ImageFilter::on_preview_exit() {
    // Waits for a run still sampling the texture.
    std::lock_guard guard(lock());
    PostProcess::on_preview_exit();
    // The next run, full-size or preview, then has to load the texture again.
    m_filter.reset();
    m_in_preview = false;
}

pixel_t PP_ImageFilter::process_pixel_x(int32_t x, int32_t y, int32_t /*pass*/) {
    const pixel_t s = get_source_pixel(x, y);
    // Grading modes ignore the texture. When the mode reads no texture, or none is loaded, the
    // source passes through unchanged.
    if (m_bm >= 29 && m_bm <= 41) return grade(s);
    if (!reads_texture() || !m_filter) return s;
    // Only mode 22 samples the texture's alpha; other modes get 0.
    return blend(s, m_filter->texel_at(x, y), m_bm == 22 ? m_filter->alpha_at(x, y) : 0.0f, x, y);
}

bool PP_ImageFilter::process_row(const foundation::Thread& thread, int32_t y, int32_t pass, uint8_t* dst) {
    if (grades()) {
        ColourMemo* const memo = ColourMemo::of_thread(m_grade_memos);
        // Without its memo a thread works out every pixel.
        if (!memo) return PixelRows::process_row(thread, y, pass, dst);
        // Source rows are g_width pixels of g_bpp_dv bytes each. grade reads only the pixel's
        // colour plus m_bm, m_p1 and m_p2, never x or y, so one graded result fits every pixel
        // with the same bytes.
        const uint8_t* const row = gp_data + size_t(y) * size_t(g_width) * size_t(g_bpp_dv);
        return write_row(thread, y, pass, dst, [this, memo, row](int32_t x, int32_t, int32_t) {
            const uint8_t* const p = row + size_t(x) * size_t(g_bpp_dv);
            return memo->get(p, [this, p] { return grade(colour_of_bytes(p)); });
        });
    }
    // Texture modes with no texture loaded, and modes that read none, fall back to one pixel at a
    // time.
    if (!reads_texture() || !m_filter) return PixelRows::process_row(thread, y, pass, dst);
    // The catalogue's modes with the choice made once a row, not at every pixel.
    switch (m_bm) {
    case 1:
        return blend_row<1>(thread, y, pass, dst);
    case 4:
        return blend_row<4>(thread, y, pass, dst);
    case 11:
        return blend_row<11>(thread, y, pass, dst);
    case 16:
        return blend_row<16>(thread, y, pass, dst);
    case 19:
        return blend_row<19>(thread, y, pass, dst);
    // Every other mode, including 22, is read from m_bm at each pixel through blend_row<0>.
    default:
        return blend_row<0>(thread, y, pass, dst);
    }
}

template <int32_t Mode>
bool PP_ImageFilter::blend_row(const foundation::Thread& thread, int32_t y, int32_t pass, uint8_t* dst) {
    // The texture's line for this row is found once and reused for every pixel of the row.
    const uint8_t* line = m_filter->line_for_row(y);
    // Mode 22 has no compiled instance, so for Mode 0 the alpha test reads m_bm.
    const bool reads_alpha = (Mode ? Mode : m_bm) == 22;
    return write_row(thread, y, pass, dst, [this, line, reads_alpha](int32_t x, int32_t y, int32_t) {
        const float a = reads_alpha ? m_filter->alpha(line, x) : 0.0f;
        return blend_as<Mode>(get_source_pixel(x, y), m_filter->texel(line, x), a, x, y);
    });
}

template <int32_t Mode>
pixel_t PP_ImageFilter::blend_as(pixel_t s, pixel_t t, float a, int32_t x, int32_t y) const {
    const float p1 = m_p1, p2 = m_p2;
    // Mode 0 means the mode in m_bm; a nonzero Mode fixes the case at compile time.
    const int32_t mode = Mode ? Mode : m_bm;
    switch (mode) {
    case 1:
    case 2: {
        // Example, mode 1 with s = 0.5 and t = 0.8: the multiply gives 1.1 × 0.4 = 0.44, so Amount
        // 1 yields 0.44 and Amount 0.5 yields 0.47.
        const double k = mode == 1 ? 1.1 : 0.9;
        return mix(s, per_channel(s, t, [k](float a, float b) { return float(k * a * b); }), p1);
    }
    case 3:
        return per_channel(s, t, [](float a, float b) { return float((double(b) + 0.04) * a * 1.6); });
    case 4: {
        // The texture is lit by the source's grey times Brightness. Amount 1 gives texel × m;
        // Amount 0 gives m alone.
        const float m = float(double(source_gray(x, y)) * p1);
        return each(t, [m, p2](float b) { return m + (b * m - m) * p2; });
    }
    case 5:
        // Texture above 0.96 on every channel replaces the pixel, so near-white texture areas stay
        // white.
        if (all_above(t, 0.96)) return t;
        return per_channel(s, t, [p1](float a, float b) { return float(double(a * b) * p1); });
    case 6:
        // Where the texture is near white the source shows; everywhere else the texture shows
        // alone.
        return all_above(t, 0.9) ? s : t;
    case 7: {
        // The source grey is read six pixels down and right where the texel's mean is above 0.5,
        // else six pixels up and left.
        const int32_t d = (t.r + t.g + t.b) / 3.0f > 0.5f ? 6 : -6;
        const float g = float(double(source_gray(x + d, y + d)) * p1);
        return scaled(t, g);
    }
    case 8:
        return per_channel(s, t, [](float a, float b) { return std::max(a - b, 0.0f); });
    case 9: {
        // The texel's red channel serves as the texture's opacity over the source.
        const double o = t.r;
        return per_channel(s, t, [o](float a, float b) { return float(b * o + a * (1.0 - o)); });
    }
    case 10:
        return per_channel(s, t, [](float a, float b) { return float(0.6 * a + 0.4 * b); });
    case 11: {
        // Like mode 5, but Amount mixes source and multiply before Brightness scales the result.
        if (all_above(t, 0.96)) return t;
        return per_channel(s, t, [p1, p2](float a, float b) {
            const float m = a + (b * a - a) * p2;
            return float(double(m) * p1);
        });
    }
    case 12:
    case 13:
    case 14: {
        // One channel takes the saturated source, the other two a darkened multiply.
        const pixel_t q = do_saturation(s, p1);
        const auto one = [p2](float sc, float tc, float qc, bool saturated) {
            const float v = saturated ? qc * tc : 0.8f * sc * tc;
            return sc + (v - sc) * p2;
        };
        return {one(s.r, t.r, q.r, mode == 12), one(s.g, t.g, q.g, mode == 13),
                one(s.b, t.b, q.b, mode == 14)};
    }
    case 15: {
        // Example: source mean 0.6 and texel mean 0.5 give v = 0.3. Contrast 1.5 then gives (0.3 -
        // 0.5) × 1.5 + 0.5 = 0.2 on all channels.
        const float v = (s.r + s.g + s.b) / 3.0f * ((t.r + t.g + t.b) / 3.0f);
        const float o = (v - 0.5f) * p1 + 0.5f;
        return {o, o, o};
    }
    case 16:
        return mix(s, blend_overlay(s, t), p1);
    case 17:
        // The texture is the overlay's base here, and no slider applies.
        return blend_overlay(t, s);
    case 18:
        return mix(s, blend_screen(s, t), p1);
    case 19:
        return mix(s, blend_soft_light(s, t), p1);
    case 20:
        return mix(s, blend_hard_light(s, t), p1);
    case 22:
        // The texture's alpha weights it over the source, and Amount then mixes that with the
        // source.
        return mix(
            s, per_channel(s, t, [a](float c, float b) { return float(b * double(a) + c * (1.0 - a)); }), p1);
    case 23:
        return mix(s, blend_hard_mix(s, t), p1);
    case 24:
        return per_channel(s, t, [](float a, float b) { return float(double(a) + 1.0 - 0.5 * b); });
    case 25:
        return mix(s, per_channel(s, t, [](float a, float b) { return std::max(b, a); }), p1);
    case 26:
        return mix(s, blend_overlay(do_saturation(t, 0.6f), s), p1);
    case 27: {
        // The texel's mean, halved, becomes a flat grey for soft light.
        const float l = float(double(t.r + t.g + t.b) / 3.0 * 0.5);
        // flat halves contrast about 0.5, so 0.8 becomes 0.65. Red is then scaled by 252/255 and
        // blue by 57/255.
        const auto flat = [](float v) { return (double(v) - 0.5) * 0.5 + 0.5; };
        const pixel_t f{float(flat(s.r) * (252.0 / 255.0)), float(flat(s.g)),
                        float(flat(s.b) * (57.0 / 255.0))};
        return mix(f, blend_soft_light(f, {l, l, l}), p1);
    }
    case 28: {
        // Contrast 1.5 about 0.5: 0.8 becomes 0.95 and 0.2 becomes 0.05.
        const pixel_t f = each(s, [](float a) { return (a - 0.5f) * 1.5f + 0.5f; });
        return mix(f, blend_overlay(f, t), p1);
    }
    default:
        // Modes 0 and 21 and unknown numbers leave the source as it is.
        return s;
    }
}

pixel_t PP_ImageFilter::grade(pixel_t s) const {
    // The Contrast slider's 0 to 1 gives a factor of 0.5 to 1.5. A value of 0.5 gives 1, which
    // leaves c equal to s.
    const float k = m_p2 + 0.5f;
    const pixel_t c = each(s, [k](float a) { return clamp01((a - 0.5f) * k + 0.5f); });
    pixel_t x = c;
    switch (m_bm) {
    case 29:
        // Modes 29 and 30 swap the steep and gentle bells between red and green. Blue is squeezed
        // into 0.15..0.85.
        x = toned({1.1f * bell3(c.r) + 0.1f, bell1(c.g) + 0.1f, 0.7f * c.b + 0.15f}, 0.5f);
        break;
    case 30:
        x = toned({bell1(c.r) + 0.1f, 1.1f * bell3(c.g) + 0.1f, 0.7f * c.b + 0.15f}, 0.5f);
        break;
    case 31: {
        const double angle = std::numbers::pi * (0.64 * double(c.r) - 0.64);
        // The cosine takes red from about 0.10 at 0 to 1.1 at 1, which the clamps after it bring
        // back to 1.
        x = toned({0.7f * float(std::cos(angle)) + 0.3f + 0.1f, 0.85f * c.g + 0.1f, c.b * c.b / 1.5f}, 0.5f);
        break;
    }
    case 32: {
        // Example: red 0.5 gives 0.5 × 215/192 + 40/255 ≈ 0.717 before the 0.7 power.
        const float r = clamp_double(c.r * (215.0f / 255.0f) / (192.0f / 255.0f) + 40.0f / 255.0f);
        x = scaled({std::pow(r, 0.7f), std::pow(std::pow(c.g, 0.8f), 0.7f), std::pow(c.b, 0.7f)}, 1.1f);
        break;
    }
    // Green is 0 below about 0.26 and rises to 1 at 1; 0.5 gives about 0.49.
    case 33:
        // log10(0) is -inf, which the clamp makes 0.
        x = scaled({clamp_double(std::pow(c.r, 0.8f)), clamp_double(1.7f * std::log10(c.g) + 1.0f),
                    clamp_double(c.b * (210.0f / 255.0f))},
                   1.1f);
        break;
    case 34: {
        const auto curve = [](double v) { return toward_s_curve(clamp_double(v), 0.5f); };
        // Levels first: red and blue map 33/255..1 onto 0..1, and green maps 0..219/255 onto 0..1,
        // clamped. Each then goes half-way toward the S-curve.
        x = scaled({curve((double(c.r) - 33.0 / 255.0) / (222.0 / 255.0)),
                    curve(double(c.g) / (219.0 / 255.0)),
                    curve((double(c.b) - 33.0 / 255.0) / (222.0 / 255.0))},
                   1.1f);
        break;
    }
    case 35: {
        // Three quarters of the way to grey before the bells. Blue is squeezed into 0.39..0.74,
        // with only a slight S-curve after.
        const pixel_t g = grey_pulled(c, 0.75f);
        x = toned({bell1(g.r), bell1(g.g), 0.35f * g.b + 0.39f}, 0.1f);
        break;
    }
    case 36: {
        const pixel_t g = grey_pulled(c, 0.75f);
        x = toned({0.5f * g.r + 0.25f, 0.9f * g.g, g.b * g.b}, 0.1f);
        break;
    }
    case 37: {
        // The case-30 mixture, clamped before it is pulled 70% of the way to grey.
        const pixel_t m = clamp01(pixel_t{bell1(c.r) + 0.1f, 1.1f * bell3(c.g) + 0.1f, 0.7f * c.b + 0.15f});
        x = toned(grey_pulled(m, 0.7f), 0.1f);
        break;
    }
    case 38:
    case 39: {
        const pixel_t d =
            clamp01(pixel_t{0.52f * c.r + 1.24f * c.g - 0.76f * c.b, -0.52f * c.r + 1.46f * c.g + 0.02f * c.b,
                            -1.52f * c.r + 1.40f * c.g - 0.64f * c.b});
        // Mode 38 overlays the mixed colour on the contrast-set source; mode 39 does it the other
        // way round.
        x = m_bm == 38 ? blend_overlay(c, d) : blend_overlay(d, c);
        break;
    }
    case 40: {
        // The orange takes the lightness of the source before the contrast step.
        const pixel_t orange = HSLToRGB({31.0f / 360.0f, 0.73f, RGBToHSL(s).l});
        // 19% of the contrast-set colour plus 81% of its overlay with the orange.
        x = weighted(c, 0.19f, blend_overlay(c, orange), 0.81f);
        break;
    }
    case 41: {
        // A grey from a weighted red, green and blue mix is the overlay base under c, and half of
        // that result is mixed with c.
        const float d = clamp01(0.49f * c.r + 0.38f * c.g - 0.19f * c.b);
        x = weighted(c, 0.5f, blend_overlay({d, d, d}, c), 0.5f);
        break;
    }
    default:
        break;
    }
    // One clamp for every case, since several leave values outside 0..1.
    x = clamp01(x);
    const float p1 = m_p1;
    // Amount fades the whole grade, contrast step included, back into the original source. 1 gives
    // x; 0.1 keeps 90% of s.
    return per_channel(s, x, [p1](float a, float b) { return a * (1.0f - p1) + b * p1; });
}
