#include "engine/effects/sketch/Sketch.h"

#include "engine/ImageEditable.h"
#include "engine/PostProcessParameter.h"
#include "engine/WorkingImageCaches.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ContextRows.h"
#include "platform/graphics/ParallelRows.h"
#include "platform/graphics/PixelMemory.h"
#include "platform/graphics/ScaledImage.h"
#include "platform/graphics/WideVectors.h"
#include "platform/imageio/JpegBands.h"
#include "platform/services/KXSLocalization.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <list>
#include <mutex>
#include <new>
#include <set>
#include <vector>

namespace sketch {

namespace {

// Once per name: a missing picture is not kept, so every run asks for it again.
void report_white(const std::string& name) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard lock(mutex);
    if (reported.insert(name).second)
        std::fprintf(stderr, "Sketch texture %s is missing or smaller than 2 x 2; white used\n",
                     name.c_str());
}

size_t texture_bytes(const Texels& t) {
    return size_t(t.width) * size_t(t.height) * size_t(t.channels);
}

// Texels of a whole picture; memory that runs out throws std::bad_alloc.
uint8_t* texel_memory(size_t bytes) {
    uint8_t* p = graphics::allocatePixels(bytes);
    if (!p) throw std::bad_alloc();
    return p;
}

// The byte order of ImageEditable's textures: R, G, B, skipped.
const graphics::PixelFormat& texture_format() {
    static const graphics::PixelFormat format =
        *graphics::pixelFormatForBitmapInfo(graphics::kBitmapInfoBigEndianSkipLast);
    return format;
}

// Most recently used first. Decoding a paper costs far more than a preview's run.
struct Cache {
    std::mutex mutex;
    std::list<std::pair<std::string, Texture>> entries;
    size_t bytes = 0;
    // Pictures loaded ahead: the bundle's, the same for every photo, so a clean of the working
    // image leaves them (loading ahead would only decode them again after each apply and undo).
    std::set<std::string> ahead;
};

Cache& cache() {
    static Cache c;
    return c;
}

// Released with the working image from the first load on, but for what was loaded ahead.
void release_on_clean() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    for (auto it = c.entries.begin(); it != c.entries.end();) {
        if (c.ahead.count(it->first)) {
            ++it;
            continue;
        }
        c.bytes -= texture_bytes(*it->second);
        it = c.entries.erase(it);
    }
}

void register_with_working_image() {
    static std::once_flag once;
    std::call_once(once, [] { WorkingImageCaches::add(&release_on_clean); });
}

// The name with where each bundle would find it, its size and time: a bundle or file changed
// under the same name is decoded anew.
std::string key(const std::string& name) {
    std::string k = name;
    for (const foundation::Bundle* bundle :
         {&foundation::Bundle::mainBundle(), &foundation::Bundle::sharedBundle()}) {
        const std::string path = bundle->pathForResourceOfType(name, "");
        std::error_code error;
        const auto size = path.empty() ? 0 : std::filesystem::file_size(path, error);
        const auto time =
            path.empty() ? std::filesystem::file_time_type() : std::filesystem::last_write_time(path, error);
        k += '\n' + path + '\n' + std::to_string(error ? 0 : size) + '\n' +
             std::to_string(time.time_since_epoch().count());
    }
    return k;
}

Texture cached(const std::string& name) {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    for (auto it = c.entries.begin(); it != c.entries.end(); ++it) {
        if (it->first != name) continue;
        c.entries.splice(c.entries.begin(), c.entries, it);
        return it->second;
    }
    return nullptr;
}

void keep(const std::string& name, const Texture& tex) {
    const size_t size = texture_bytes(*tex);
    if (size > kCacheBytes) return;
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    for (const auto& entry : c.entries)
        if (entry.first == name) return; // decoded meanwhile by another thread
    c.entries.emplace_front(name, tex);
    c.bytes += size;
    while (c.bytes > kCacheBytes) {
        c.bytes -= texture_bytes(*c.entries.back().second);
        c.entries.pop_back();
    }
}

// Sixteen four-byte pixels from p, step pixels apart, into words. Plain words, not a vector: a
// vector returned would cross into the wide-vector code by another convention.
inline void gather_pixels(const uint8_t* p, int32_t step, uint32_t* words) {
    if (step == 1) {
        std::memcpy(words, p, 16 * 4);
        return;
    }
    for (size_t k = 0; k < 16; ++k)
        std::memcpy(&words[k], p + k * size_t(step) * 4, 4);
}

// edges() of n pixels from c, step pixels apart, every neighbour at the whole radius d inside the
// image: each lane takes do_blur's samples and edge()'s operations in the same order, so the
// values are the same floats. Sixteen pixels a vector; the rest are left to the caller.
OPALENE_WIDE_VECTORS int32_t inner_edges(const uint8_t* c, int32_t w, int32_t d, int32_t step, int32_t n,
                                         float* sums, float* out) {
    constexpr int lanes = 16;
    typedef float floatv __attribute__((vector_size(4 * lanes)));
    typedef int32_t intv __attribute__((vector_size(4 * lanes)));
    typedef uint32_t wordv __attribute__((vector_size(4 * lanes)));
    const ptrdiff_t dx = ptrdiff_t(d) * 4, dy = ptrdiff_t(d) * ptrdiff_t(w) * 4;
    const ptrdiff_t at[8] = {-dy - dx, -dy, -dy + dx, -dx, dx, dy - dx, dy, dy + dx};
    constexpr float k = 1.0f / 255.0f;
    int32_t i = 0;
    for (; i + lanes <= n; i += lanes) {
        const uint8_t* p = c + size_t(i) * size_t(step) * 4;
        floatv r = {}, g = {}, b = {};
        for (const ptrdiff_t o : at) {
            uint32_t words[lanes];
            gather_pixels(p + o, step, words);
            wordv v;
            std::memcpy(&v, words, sizeof v);
            r += __builtin_convertvector(__builtin_convertvector((v >> 8) & 0xffu, intv), floatv) * k;
            g += __builtin_convertvector(__builtin_convertvector((v >> 16) & 0xffu, intv), floatv) * k;
            b += __builtin_convertvector(__builtin_convertvector(v >> 24, intv), floatv) * k;
        }
        constexpr float inv = 1.0f / 8.0f;
        const floatv blur = r * inv + g * inv + b * inv;
        uint32_t words[lanes];
        gather_pixels(p, step, words);
        wordv v;
        std::memcpy(&v, words, sizeof v);
        const floatv sum =
            __builtin_convertvector(__builtin_convertvector((v >> 8) & 0xffu, intv), floatv) * k +
            __builtin_convertvector(__builtin_convertvector((v >> 16) & 0xffu, intv), floatv) * k +
            __builtin_convertvector(__builtin_convertvector(v >> 24, intv), floatv) * k;
        const floatv e = (sum - blur) * 4.0f * 0.33333334f;
        const floatv zero = {}, one = zero + 1.0f;
        const floatv raw = e > zero ? one : e + one;
        const floatv low = raw < zero ? zero : raw;
        const floatv clamped = low > one ? one : low;
        std::memcpy(sums + i, &sum, sizeof sum);
        std::memcpy(out + i, &clamped, sizeof clamped);
    }
    return i;
}

} // namespace

void edges(int32_t y, int32_t x0, int32_t step, int32_t n, float radius, float* sums, float* out) {
    const int32_t w = PostProcess::g_width, h = PostProcess::g_height;
    const int32_t d = int32_t(radius);
    // The pixels whose whole neighbourhood lies inside: i0 .. i1 - 1.
    int32_t i0 = 0, i1 = 0;
    if (PostProcess::gp_data && PostProcess::g_bpp_dv == 4 && step >= 1 && d > 0 && float(d) == radius &&
        y >= d && y + d < h && w > 2 * d) {
        // Visited pixel i is column x0 + i x step.
        const auto first_from = [step](int32_t v) { return v > 0 ? (v + step - 1) / step : 0; };
        i0 = std::clamp(first_from(d - x0), 0, n);
        i1 = std::clamp(first_from(w - d - x0), i0, n);
        const uint8_t* c =
            PostProcess::gp_data + (size_t(y) * size_t(w) + size_t(x0) + size_t(i0) * size_t(step)) * 4;
        i1 = i0 + inner_edges(c, w, d, step, i1 - i0, sums + i0, out + i0);
    }
    for (int32_t i = 0; i < n; ++i) {
        if (i >= i0 && i < i1) continue;
        const int32_t x = x0 + i * step;
        const Source s = source(x, y);
        sums[i] = s.sum;
        out[i] = edge(x, y, radius, s.sum);
    }
}

namespace {

// texels() of an 8-bit picture, whose rows drawn at its own size are its bytes: an opaque pixel's
// colour bytes as they are, any other composited over black as drawing does. The picture is
// looked at for grey first, so that a grey one is written at once to one byte a texel instead of
// through three.
Texture texels_of_bytes(graphics::ImagePtr image) {
    const int32_t w = image->width(), h = image->height();
    const graphics::PixelFormat& format = image->format();
    const int r = format.indexOf(graphics::Channel::R), g = format.indexOf(graphics::Channel::G),
              b = format.indexOf(graphics::Channel::B), a = format.indexOf(graphics::Channel::A);
    const graphics::ContextRows drawn(texture_format());
    // The colour the drawing gives the four bytes at p, in texture_format()'s order.
    const auto colour = [&](const uint8_t* p, uint8_t* out) {
        if (a < 0 || p[a] == 255) {
            out[0] = p[r];
            out[1] = p[g];
            out[2] = p[b];
            return;
        }
        uint8_t px[4] = {};
        drawn.compositeBytes(p, format, 1, px);
        out[0] = px[0];
        out[1] = px[1];
        out[2] = px[2];
    };
    // Rows all of whose pixels are opaque, the common case, go through loops without a branch.
    const auto opaque = [&](const uint8_t* p) {
        if (a < 0) return true;
        uint8_t all = 255;
        for (int32_t x = 0; x < w; ++x)
            all &= p[size_t(x) * 4 + size_t(a)];
        return all == 255;
    };
    std::atomic<bool> grey{true};
    graphics::parallelRows(h, size_t(w), [&](int32_t y0, int32_t y1) {
        for (int32_t y = y0; y < y1 && grey.load(std::memory_order_relaxed); ++y) {
            const uint8_t* p = image->row(y);
            bool rowGrey = true;
            if (opaque(p)) {
                uint8_t differ = 0;
                for (int32_t x = 0; x < w; ++x, p += 4)
                    differ |= uint8_t((p[r] ^ p[g]) | (p[g] ^ p[b]));
                rowGrey = differ == 0;
            } else {
                for (int32_t x = 0; x < w && rowGrey; ++x, p += 4) {
                    uint8_t c[3];
                    colour(p, c);
                    rowGrey = c[0] == c[1] && c[1] == c[2];
                }
            }
            if (!rowGrey) grey.store(false, std::memory_order_relaxed);
        }
    });
    auto out = std::make_shared<Texels>();
    out->width = w;
    out->height = h;
    out->channels = grey.load() ? 1 : 3;
    const size_t stride = size_t(w) * size_t(out->channels);
    out->data.reset(texel_memory(stride * size_t(h)));
    graphics::parallelRows(h, size_t(w), [&](int32_t y0, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y) {
            const uint8_t* p = image->row(y);
            uint8_t* to = out->data.get() + size_t(y) * stride;
            const bool whole = opaque(p);
            if (out->channels == 1 && whole) {
                for (int32_t x = 0; x < w; ++x)
                    to[x] = p[size_t(x) * 4 + size_t(r)];
            } else if (out->channels == 1) {
                for (int32_t x = 0; x < w; ++x, p += 4) {
                    uint8_t c[3];
                    colour(p, c);
                    to[x] = c[0];
                }
            } else if (whole && r == 0 && g == 1 && b == 2) {
                // Four bytes copied a pixel, the fourth overwritten by the next pixel's.
                for (int32_t x = 0; x + 1 < w; ++x, p += 4, to += 3)
                    std::memcpy(to, p, 4);
                std::memcpy(to, p, 3);
            } else if (whole) {
                for (int32_t x = 0; x < w; ++x, p += 4, to += 3) {
                    to[0] = p[r];
                    to[1] = p[g];
                    to[2] = p[b];
                }
            } else {
                for (int32_t x = 0; x < w; ++x, p += 4, to += 3)
                    colour(p, to);
            }
        }
    });
    return out;
}

} // namespace

// A row at a time per thread, so that no four-byte copy is made beside the decoded picture.
Texture texels(graphics::ImagePtr image) {
    if (image->format().bitsPerComponent == 8) return texels_of_bytes(std::move(image));
    const int32_t w = image->width(), h = image->height();
    auto out = std::make_shared<Texels>();
    out->width = w;
    out->height = h;
    out->data.reset(texel_memory(size_t(w) * size_t(h) * 3));
    std::atomic<bool> grey{true};
    {
        const graphics::ScaledImage scaled(image, graphics::Rect(0, 0, w, h), w, h, texture_format());
        graphics::parallelRows(h, size_t(w), [&](int32_t y0, int32_t y1) {
            graphics::ScaledImage::Scratch scratch = scaled.scratch();
            std::vector<uint8_t> row(size_t(w) * 4);
            bool rowsGrey = true;
            for (int32_t y = y0; y < y1; ++y) {
                std::fill(row.begin(), row.end(), uint8_t(0));
                if (!scaled.empty())
                    scaled.drawRow(y, scratch, row.data() + size_t(scaled.firstColumn()) * 4);
                uint8_t* to = out->data.get() + size_t(y) * size_t(w) * 3;
                for (const uint8_t* p = row.data(); p != row.data() + row.size(); p += 4, to += 3) {
                    to[0] = p[0];
                    to[1] = p[1];
                    to[2] = p[2];
                    rowsGrey &= p[0] == p[1] && p[1] == p[2];
                }
            }
            if (!rowsGrey) grey.store(false, std::memory_order_relaxed);
        });
    }
    // The decoded picture goes before the grey copy is made, when the caller gave its only reference.
    image.reset();
    if (grey.load()) {
        std::unique_ptr<uint8_t[], Texels::Free> one(texel_memory(size_t(w) * size_t(h)));
        for (size_t i = 0; i < size_t(w) * size_t(h); ++i)
            one[i] = out->data[i * 3];
        out->data = std::move(one);
        out->channels = 1;
    }
    return out;
}

namespace {
// Beyond this many texels the general decode, with its checks of what a file may claim, decides.
constexpr size_t kMaxBandTexels = size_t(16) << 20;
} // namespace

// Rows go to one byte a texel while every row so far is grey, and are widened to three the first
// time one is not: no four-byte picture is made, faulted in and read again.
Texture jpeg_texels(const std::string& path) {
    auto out = std::make_shared<Texels>();
    std::unique_ptr<uint8_t[], Texels::Free> grey;
    int32_t w = 0, h = 0;
    const auto size = [&](int width, int height) {
        if (width < 2 || height < 2 || size_t(width) * size_t(height) > kMaxBandTexels) return false;
        w = width;
        h = height;
        grey.reset(texel_memory(size_t(w) * size_t(h)));
        return true;
    };
    const auto band = [&](int y, int n, const uint8_t* const* rows) {
        for (int j = 0; j < n; ++j) {
            const uint8_t* p = rows[j];
            const size_t row = size_t(y + j);
            if (grey) {
                uint8_t differ = 0;
                for (int32_t x = 0; x < w; ++x)
                    differ |= uint8_t((p[3 * x] ^ p[3 * x + 1]) | (p[3 * x + 1] ^ p[3 * x + 2]));
                if (differ == 0) {
                    uint8_t* to = grey.get() + row * size_t(w);
                    for (int32_t x = 0; x < w; ++x)
                        to[x] = p[3 * x];
                    continue;
                }
                // The first row in colour: the grey rows above it widened to three bytes.
                out->data.reset(texel_memory(size_t(w) * size_t(h) * 3));
                for (size_t i = 0; i < row * size_t(w); ++i)
                    std::memset(out->data.get() + i * 3, grey[i], 3);
                grey.reset();
            }
            std::memcpy(out->data.get() + row * size_t(w) * 3, p, size_t(w) * 3);
        }
    };
    const imageio::JpegBandsOutcome outcome = imageio::decodeJpegBands(path, size, band);
    if (outcome == imageio::JpegBandsOutcome::NoMemory) throw std::bad_alloc();
    if (outcome != imageio::JpegBandsOutcome::Decoded) return nullptr;
    out->width = w;
    out->height = h;
    out->channels = grey ? 1 : 3;
    if (grey) out->data = std::move(grey);
    return out;
}

namespace {

// The file imageio::imageNamedAdditional decodes first for the name.
std::string first_path(const std::string& name) {
    const std::string main = foundation::Bundle::mainBundle().pathForResourceOfType(name, "");
    return main.empty() ? foundation::Bundle::sharedBundle().pathForResourceOfType(name, "") : main;
}

// load() of the name whose key is stamp.
Texture load_stamped(const std::string& name, const std::string& stamp) {
    register_with_working_image();
    if (Texture hit = cached(stamp)) return hit;
    // The bundle's pictures are JPEGs: decoded straight into texels, the general decode deciding
    // about any file that way does not take.
    if (Texture tex = jpeg_texels(first_path(name))) {
        keep(stamp, tex);
        return tex;
    }
    graphics::ImagePtr image = ImageEditable::named_picture(name);
    if (image && image->width() >= 2 && image->height() >= 2) {
        Texture tex = texels(std::move(image));
        keep(stamp, tex);
        return tex;
    }
    // An empty texture samples black, which would blacken the whole look; white leaves it neutral.
    report_white(name);
    auto white = std::shared_ptr<Texels>(new (std::nothrow) Texels);
    if (!white) return nullptr;
    white->data.reset(static_cast<uint8_t*>(std::malloc(2 * 2)));
    if (!white->data) return nullptr;
    std::memset(white->data.get(), 255, 2 * 2);
    white->width = white->height = 2;
    white->channels = 1;
    return white;
}

} // namespace

Texture load(const std::string& name) {
    return load_stamped(name, key(name));
}

void release_cache() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    c.entries.clear();
    c.bytes = 0;
    c.ahead.clear();
}

size_t cache_bytes() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    return c.bytes;
}

void load_ahead(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (graphics::workCancelled()) return;
        const std::string stamp = key(name);
        load_stamped(name, stamp);
        Cache& c = cache();
        std::lock_guard lock(c.mutex);
        c.ahead.insert(stamp);
    }
}

bool load_all(std::initializer_list<std::pair<Texture*, const char*>> slots) {
    const std::pair<Texture*, const char*>* const list = slots.begin();
    const int count = int(slots.size());
    // Each thread takes the next picture as it comes free, in the order given: pictures differ in
    // size, and fixed shares would leave one thread decoding two while the others wait.
    std::atomic<int> next{0};
    graphics::parallelFor(count, 1, [&](int, int) {
        for (int i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;)
            *list[i].first = load(list[i].second);
    });
    for (const auto& slot : slots)
        if (!*slot.first) return false;
    return true;
}

bool load_strokes(Strokes& strokes, const StrokeNames& names, Texture* extra, const char* extra_name) {
    if (!extra)
        return load_all(
            {{&strokes.dark, names.dark}, {&strokes.mid, names.mid}, {&strokes.light, names.light}});
    // The extra picture first: a paper, larger than the strokes, which other threads decode while
    // it is.
    return load_all({{extra, extra_name},
                     {&strokes.dark, names.dark},
                     {&strokes.mid, names.mid},
                     {&strokes.light, names.light}});
}

} // namespace sketch
