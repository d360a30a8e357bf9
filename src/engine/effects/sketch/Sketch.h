#pragma once
// What the six sketch looks (PP_SketchA .. PP_SketchF) share: their stroke and paper textures,
// the choice of stroke by brightness, the edge term from a local blur, and the pencil and charcoal
// tones two looks each build on. Per-pixel parts are inline and read only.
#include "engine/Neighbourhood.h"
#include "engine/Pixel.h"
#include "kernels/Texture.h"
#include "platform/graphics/Image.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class PostProcessParameter;

namespace sketch {

// A bundle picture's red, green and blue bytes, `channels` a texel: 3, or 1 when every texel is
// grey. Rows of width x channels bytes, top row first. Smaller than a four-byte texture because a
// full-size run holds every texel of its pictures beside the working image and the output.
struct Texels {
    // Freed with std::free: a whole picture's texels are allocated as graphics::allocatePixels does,
    // whose huge pages spare a fault per page on first touch.
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t[], Free> data;
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 3;
};

// Shared and read only: the decoded pictures stay in a small cache between runs.
using Texture = std::shared_ptr<const Texels>;

// The picture as ImageEditable draws it over black at its own size. Memory that runs out throws
// std::bad_alloc. An 8-bit picture is read byte for byte, a grey one straight into one byte a
// texel; any other is drawn a row at a time and, given its only reference, freed before a grey
// one is copied to one byte a texel.
Texture texels(graphics::ImagePtr image);

// texels() of the decoded JPEG at path, the bytes texels(imageio::imageWithContentsOfFile(path))
// gives, decoded straight into texels a band of rows at a time. Null when the file is missing, not a
// colour or grey JPEG that imageio::decodeJpegBands takes, damaged, smaller than 2 x 2 or larger than
// 16 megapixels: the general decode decides about those. Memory that runs out throws std::bad_alloc.
Texture jpeg_texels(const std::string& path);

// Bilinear samples at (u, v), the picture repeated from 1 up: the bytes tex_get_pixel_bilinear_rgba
// gives on the picture's four-byte texture, red in bits 0-7, green 8-15, blue 16-23.
inline uint32_t sample(const Texels& t, float u, float v) {
    u = tex_detail::wrap(u);
    v = tex_detail::wrap(v);
    if (t.channels == 3) return tex_detail::bilinear_texels<3, 3>(t.data.get(), t.width, t.height, u, v);
    const uint32_t grey = tex_detail::bilinear_texels<1, 1>(t.data.get(), t.width, t.height, u, v);
    return grey | grey << 8 | grey << 16;
}

// The red byte of sample() alone.
inline uint32_t red(const Texels& t, float u, float v) {
    u = tex_detail::wrap(u);
    v = tex_detail::wrap(v);
    if (t.channels == 3) return tex_detail::bilinear_texels<3, 1>(t.data.get(), t.width, t.height, u, v);
    return tex_detail::bilinear_texels<1, 1>(t.data.get(), t.width, t.height, u, v);
}

// Where sample() and red() read along one side of a texture of n texels for coordinate t: the
// two texels and the weight of the second. Found once per row or column instead of per pixel.
using Axis = tex_detail::axis_t;
inline Axis axis_of(int32_t n, float t) {
    return tex_detail::axis(tex_detail::clamp01(tex_detail::wrap(t)), n);
}

// axis_of across the texture's width for each visited column x = i x step (i below count), the
// coordinate coord(x).
template <class Coord> std::vector<Axis> columns(int32_t n, int32_t count, int32_t step, Coord&& coord) {
    std::vector<Axis> out(size_t(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i)
        out[size_t(i)] = axis_of(n, coord(i * step));
    return out;
}

// sample() at the position whose axes across (x) and down (y) axis_of found.
inline uint32_t sample(const Texels& t, Axis x, Axis y) {
    const size_t stride = size_t(t.width) * size_t(t.channels);
    const uint8_t* r0 = t.data.get() + size_t(y.i0) * stride;
    const uint8_t* r1 = t.data.get() + size_t(y.i1) * stride;
    if (t.channels == 3) return tex_detail::blend_rows<3, 3>(r0, r1, x, y.a);
    const uint32_t grey = tex_detail::blend_rows<1, 1>(r0, r1, x, y.a);
    return grey | grey << 8 | grey << 16;
}

// red() at the position whose axes axis_of found.
inline uint32_t red(const Texels& t, Axis x, Axis y) {
    const size_t stride = size_t(t.width) * size_t(t.channels);
    const uint8_t* r0 = t.data.get() + size_t(y.i0) * stride;
    const uint8_t* r1 = t.data.get() + size_t(y.i1) * stride;
    if (t.channels == 3) return tex_detail::blend_rows<3, 1>(r0, r1, x, y.a);
    return tex_detail::blend_rows<1, 1>(r0, r1, x, y.a);
}

inline constexpr float kDark = 0.23529412f;  // 60/255: below it the darkest strokes
inline constexpr float kMid = 0.5882353f;    // 150/255: from it up the lightest strokes
inline constexpr float kPaper = 0.98039216f; // 250/255

// The bundle's picture as drawn into a texture of its own size (tex_create_from_file's bytes). One
// that is missing, undecodable or smaller than 2 x 2 gives 2 x 2 white texels instead (reported
// once per name), which leaves strokes and paper neutral. Null when not even those could be
// allocated; memory that runs out while a picture is decoded or kept throws std::bad_alloc.
// Decoded pictures are kept by name, the least recently used dropped beyond kCacheBytes.
Texture load(const std::string& name);
inline constexpr size_t kCacheBytes = size_t(64) << 20;
// Drops the kept pictures (a run holding one keeps it until it ends).
void release_cache();
// Bytes the kept pictures take.
size_t cache_bytes();
// load() of each name, one after the other on the calling thread: what a look's load_ahead keeps.
// Pictures loaded so stay through cleans of the working image, until release_cache().
void load_ahead(std::initializer_list<const char*> names);
// load() into each slot, the pictures decoded side by side. False when a slot stayed null: the
// look's preparation then fails.
[[nodiscard]] bool load_all(std::initializer_list<std::pair<Texture*, const char*>> slots);

// The source pixel with its channel sum and mean.
struct Source {
    pixel_t c;
    float sum;
    float lum;
};

inline Source source(int32_t x, int32_t y) {
    const pixel_t c = PostProcess::get_source_pixel(x, y);
    const float sum = c.r + c.g + c.b;
    return {c, sum, sum / 3.0f};
}

// The three stroke textures a hatching look picks from by brightness, darkest strokes first.
struct Strokes {
    Texture dark;
    Texture mid;
    Texture light;

    // 0 for the darkest strokes, 1 the middle, 2 the lightest.
    static int index(float lum) { return lum < kDark ? 0 : (lum < kMid ? 1 : 2); }
    const Texels& operator[](int i) const { return i == 0 ? *dark : (i == 1 ? *mid : *light); }
    const Texels& at(float lum) const { return (*this)[index(lum)]; }
    void reset() {
        dark.reset();
        mid.reset();
        light.reset();
    }
};

// The bundle's names of three strokes, darkest first.
struct StrokeNames {
    const char* dark;
    const char* mid;
    const char* light;
};
inline constexpr StrokeNames kPencilStrokes{"Scpaper-crs_2x.jpg", "Scpaper-obl_2x.jpg",
                                            "Scpaper-vert2_2x.jpg"};

// load_all() of the three strokes and, when given, one more picture beside them.
[[nodiscard]] bool load_strokes(Strokes& strokes, const StrokeNames& names, Texture* extra = nullptr,
                                const char* extra_name = nullptr);

// The blur radius: the integer part of edgesScale x factor, at least 1.
inline float radius(float edgesScale, double factor) {
    const int32_t k = int32_t(double(edgesScale) * factor);
    return k > 0 ? float(k) : 1.0f;
}

// 1 where the pixel is not darker than the mean of its neighbours at radius, less where it is.
inline float edge(int32_t x, int32_t y, float radius, float sum) {
    const pixel_t b = do_blur(x, y, radius);
    const float d = (sum - (b.r + b.g + b.b)) * 4.0f * 0.33333334f;
    const float e = d > 0.0f ? 1.0f : d + 1.0f;
    return e < 0.0f ? 0.0f : (e > 1.0f ? 1.0f : e);
}

// edge() and the channel sum of source() for n visited pixels of row y, columns x0, x0 + step, ...:
// the same floats, the pixels inside the blur's reach a vector of them at a time.
void edges(int32_t y, int32_t x0, int32_t step, int32_t n, float radius, float* sums, float* out);

// byte / 255 for each byte: a look up is cheaper than the division.
inline constexpr auto kUnit = [] {
    std::array<float, 256> out{};
    for (int i = 0; i < 256; ++i)
        out[size_t(i)] = float(i) / 255.0f;
    return out;
}();

// The red stroke byte raised in contrast around the paper white.
inline float hatch(uint32_t red_byte, double contrast) {
    const float h = kUnit[red_byte];
    const float out = float(double(h - kPaper) * contrast + double(kPaper));
    return out < 0.0f ? 0.0f : (out > 1.0f ? 1.0f : out);
}

// The grey pencil of the red stroke byte: its hatch times the mean of brightness and edge e.
inline float pencil(float lum, uint32_t red_byte, double contrast, float e) {
    return hatch(red_byte, contrast) * (lum + e) * 0.5f;
}

// The grey pencil value of PP_SketchA and PP_SketchF: the stroke sample at (u, v) and the edge at
// (x, y).
inline float pencil(const Source& s, int32_t x, int32_t y, float u, float v, const Strokes& strokes,
                    double contrast, float radius) {
    return pencil(s.lum, red(strokes.at(s.lum), u, v), contrast, edge(x, y, radius, s.sum));
}

// The brightness cut to eight levels, 0 .. 7, that the charcoal tone follows.
inline int32_t charcoal_level(float lum) {
    return (int32_t(lum * 255.0f) & 0xE0) >> 5;
}

// A charcoal value of PP_SketchD and PP_SketchE before its final limits: the texture byte plus the
// tone of the level, plus brightness.
inline float charcoal_value(uint32_t byte, int32_t level, double contrast, double brightness) {
    const double l = double(level << 5) / 255.0 - 0.5;
    float tone = float(l * contrast * 0.25 + 0.5);
    tone = tone < 0.0f ? 0.0f : (tone > 1.0f ? 1.0f : tone);
    return float(double(float(byte) / 255.0f + tone) + brightness);
}

// The charcoal values of PP_SketchD and PP_SketchE before their final limits: the texture sample
// at (x / W, y / H) plus a tone from the brightness cut to eight levels, plus brightness.
inline pixel_t charcoal(const Source& s, const Texels& tex, int32_t x, int32_t y, int32_t w, int32_t h,
                        double contrast, double brightness) {
    const int32_t level = charcoal_level(s.lum);
    const uint32_t t = sample(tex, float(x) / float(w), float(y) / float(h));
    const auto value = [&](uint32_t byte) { return charcoal_value(byte, level, contrast, brightness); };
    return {value(t & 0xFF), value((t >> 8) & 0xFF), value((t >> 16) & 0xFF)};
}

} // namespace sketch
