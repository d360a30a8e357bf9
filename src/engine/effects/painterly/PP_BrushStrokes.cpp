/*
 * Paints the working image once per run in prepare_for_process, then serves each pixel from that
 * painting in process_pixel_x. Full-size runs paint into the run's output texture; preview runs
 * paint a reduced grid into mp_tmp_buf, which m_painted describes so a later preview can reuse it.
 * process_ended and on_preview_exit decide when that buffer is dropped, the latter under
 * m_pp_lock.
 */
#include "engine/effects/painterly/PP_BrushStrokes.h"

#include "engine/Neighbourhood.h"
#include "engine/PostProcessParameter.h"
#include "kernels/Random.h"
#include "kernels/paint/oil_paint_filter.h"
#include "platform/graphics/ParallelRows.h"
#include "platform/imageio/NamedImage.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// One file per slot of m_brushes, indexed alike; each missing one is reported at most once.
constexpr const char* kBrushNames[4] = {"brushStroke1.png", "brushStroke2.png", "brushStroke3.png",
                                        "brushStroke4.png"};

} // namespace

namespace {

constexpr SliderSpec kScale = localizedSlider("Scale", 0.4, 2.5, 0.421);
// m_type indexes these: only look 0 has a second slider, read as its contrast.
constexpr LookSpec kLooks[] = {
    {"Brush Strokes", "Art", kScale, localizedSlider("Contrast", 1.15, 3.0, 1.631)},
    {"Brush Strokes Vivid", "Art", kScale},
};
constexpr LookSpec kPlaceholder{"None", "None", kScale};

} // namespace

int32_t PP_BrushStrokes::look_count() const {
    return int32_t(std::size(kLooks));
}

const LookSpec* PP_BrushStrokes::look_spec() const {
    return lookOfType(kLooks, m_type, &kPlaceholder);
}

float PP_BrushStrokes::painting_scale(int32_t width, int32_t height, double scale) {
    // Example: a 1280 x 960 image gives 960 x 0.7 / 640 = 1.05, and a "Scale" of 0.421 makes it
    // about 0.442.
    const float base = float(std::min(width, height)) * 0.7f / 640.0f;
    return float(double(base) * scale);
}

// FNV-1a over the size, the scale and a 64 x 64 grid of pixels: cheap, and two photos that differ
// anywhere visible differ in it.
uint64_t PP_BrushStrokes::strokes_seed(const uint8_t* pixels, int32_t width, int32_t height, float scale) {
    // The 64-bit FNV-1a offset basis and prime; mix feeds v's eight bytes, low byte first.
    uint64_t hash = 0xcbf29ce484222325u;
    const auto mix = [&hash](uint64_t v) {
        for (int i = 0; i < 8; ++i, v >>= 8)
            hash = (hash ^ (v & 0xff)) * 0x100000001b3u;
    };
    // The float's bits are hashed, so any change of scale changes the seed.
    uint32_t scaleBits;
    std::memcpy(&scaleBits, &scale, sizeof scaleBits);
    mix(uint64_t(uint32_t(width)) << 32 | uint32_t(height));
    mix(scaleBits);
    // Without pixels or with an empty size the seed rests on size and scale alone.
    if (!pixels || width <= 0 || height <= 0) return hash;
    constexpr int kGrid = 64;
    for (int j = 0; j < kGrid; ++j) {
        // Grid rows run from the first row (j = 0) to the last (j = 63); a height of 1000 gives
        // rows 0, 15, 31 and so on up to 999.
        const int64_t y = int64_t(height - 1) * j / (kGrid - 1);
        for (int i = 0; i < kGrid; ++i) {
            const int64_t x = int64_t(width - 1) * i / (kGrid - 1);
            uint32_t px;
            std::memcpy(&px, pixels + (size_t(y) * size_t(width) + size_t(x)) * 4, sizeof px);
            mix(px);
        }
    }
    return hash;
}

void PP_BrushStrokes::prepare_for_process() {
    if (m_type == 0) m_contrast = float(param_2()->value());
    const float scale = painting_scale(g_width, g_height, param_1()->value());
    // A preview paints only the pixels its run visits, every step_x-th of every step_y-th row.
    const int32_t sx = m_preview_mode ? step_x : 1, sy = m_preview_mode ? step_y : 1;
    // The key a kept preview painting must match to be reused.
    const Painted painted{g_data_generation, g_width, g_height, sx, sy, scale};
    m_painting_step_x = sx;
    m_painting_step_y = sy;
    // Columns visited, rounded up: a width of 1000 at step 3 gives 334.
    m_painting_width = (g_width + sx - 1) / sx;
    // Reuse only inside preview, when the kept buffer was painted from the same image, steps and
    // scale.
    if (m_preview_mode && m_in_preview && mp_tmp_buf && m_painted == painted) {
        m_painting = mp_tmp_buf.get();
        return;
    }
    image_t brushes[4];
    int count = 0;
    // Decoded side by side: a preview waits for them.
    graphics::parallelFor(int(m_brushes.size()), 1, [this](int begin, int end) {
        for (int i = begin; i < end; ++i)
            m_brushes[size_t(i)] = std::make_unique<ImageEditable>(
                ImageEditable::checked(imageio::imageNamedAdditional(kBrushNames[i])), 255);
    });
    for (size_t i = 0; i < m_brushes.size(); ++i) {
        const ImageEditable& brush = *m_brushes[i];
        // A missing picture is left out: an empty first brush would set a grid of one-pixel cells,
        // millions of stamps of the other brushes.
        if (!brush.img_data()) {
            // exchange makes one thread report a given missing brush, once per process.
            static std::atomic<bool> reported[4];
            if (!reported[i].exchange(true))
                std::fprintf(stderr, "Missing image resource: %s\n", kBrushNames[i]);
            continue;
        }
        brushes[count++] = {brush.img_data(), brush.width(), brush.height(), int32_t(brush.bytesPerRow())};
    }

    // Everything kept is dropped before painting, so a failed paint leaves no stale painting
    // behind.
    m_painting = nullptr;
    mp_tmp_buf.reset();
    m_output.forget();
    m_painted = {};
    uint8_t* painting = nullptr;
    if (m_preview_mode) {
        const size_t rows = size_t((g_height + sy - 1) / sy);
        mp_tmp_buf.reset(new (std::nothrow) uint8_t[size_t(m_painting_width) * rows * 4]);
        painting = mp_tmp_buf.get();
    } else if (texture_t* out = m_output.take()) {
        painting = out->data;
    }
    if (!painting)
        std::fprintf(stderr, "PP_BrushStrokes: not enough memory to paint %dx%d pixels\n", g_width, g_height);
    // Painted from the photo itself at full size, or at a preview's pixels of the full-size painting,
    // so that every render shows the same strokes.
    const uint8_t* photo = sharp_data();
    // Seeds the strokes' random sequence for as long as this scope lasts, which spans the painting
    // call.
    const Random::Scoped sequence(strokes_seed(photo, g_width, g_height, scale));
    const bool painted_whole =
        painting &&
        (m_preview_mode ? oil_paint_filter_sampled(photo, painting, g_width, g_height, 4 * g_width,
                                                   4 * m_painting_width, brushes, count, scale, sx, sy)
                        : oil_paint_filter(photo, painting, g_width, g_height, 4 * g_width, 4 * g_width,
                                           brushes, count, scale));
    // Only a preview buffer gets a key: the output texture is not reused across runs.
    if (painted_whole) {
        m_painting = painting;
        if (m_preview_mode) m_painted = painted;
    } else {
        m_painting = nullptr;
        mp_tmp_buf.reset();
        m_output.forget();
        preparation_failed();
    }
    // Called on success and on failure alike.
    m_output.hand_back();

    // The brush pictures are needed only while painting.
    for (std::unique_ptr<ImageEditable>& brush : m_brushes)
        brush.reset();
}

pixel_t PP_BrushStrokes::process_pixel_x(int32_t x, int32_t y, int32_t pass) {
    (void)pass;
    if (!m_painting) return get_source_pixel(x, y);
    // No division at full size, where every pixel comes here.
    const size_t column = m_painting_step_x == 1 ? size_t(x) : size_t(x / m_painting_step_x);
    const size_t row = m_painting_step_y == 1 ? size_t(y) : size_t(y / m_painting_step_y);
    const uint8_t* b = m_painting + (row * size_t(m_painting_width) + column) * 4;
    constexpr double k = 1.0 / 255.0;
    // Bytes 1 to 3 hold red, green and blue.
    const pixel_t p{float(b[1] * k), float(b[2] * k), float(b[3] * k)};
    switch (m_type) {
    case 0: {
        // Around mid grey: 0.8 at the default 1.631 becomes 0.3 x 1.631 + 0.5, about 0.99.
        const auto contrast = [this](float v) { return (v - 0.5f) * m_contrast + 0.5f; };
        return {contrast(p.r), contrast(p.g), contrast(p.b)};
    }
    case 1: {
        // A fixed contrast of 2 (0.8 becomes 1.1) before saturation is raised threefold.
        const auto contrast = [](float v) { return (v - 0.5f) * 2.0f + 0.5f; };
        return do_saturation({contrast(p.r), contrast(p.g), contrast(p.b)}, 3.0f);
    }
    default:
        return p;
    }
}

void PP_BrushStrokes::process_ended() {
    m_painting = nullptr;
    m_output.forget();
    // The preview buffer survives only a preview run while the effect is still the live preview.
    if (!m_in_preview || !m_preview_mode) {
        mp_tmp_buf.reset();
        m_painted = {};
    }
}

void PP_BrushStrokes::on_preview_entered() {
    PostProcess::on_preview_entered();
    m_in_preview = true;
}

void PP_BrushStrokes::on_preview_exit() {
    PostProcess::on_preview_exit();
    // A run still going would be reading the painting.
    std::lock_guard guard(m_pp_lock);
    m_in_preview = false;
    mp_tmp_buf.reset();
    m_painted = {};
}
