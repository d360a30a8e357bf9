/*
 * Manages the single working image that every effect reads and writes, together with two
 * downsampled preview buffers. global_pre_init draws the source picture into a full-size buffer,
 * sizes the previews by an integer step, and records which data generation holds the untouched
 * source. install_data switches which buffer is the working image: it builds the new context
 * first, then frees the old buffer or parks a full-size one as the spare. restore_source
 * reinstates that spare when it still holds the source, which saves redrawing it. Result images
 * are built from, or adopt, the current buffer, and global_clean frees everything. On the instance
 * side, the effect's picture is stored under a lock, pre_init copies the shared sizes and buffers
 * into the instance, and progress and look metadata are reported from here.
 */
#include "engine/PostProcess.h"

#include "engine/PostProcessParameter.h"
#include "engine/WorkingImageCaches.h"
#include "kernels/drawing/ARGBBitmapContext.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Drawing.h"
#include "platform/graphics/PixelMemory.h"
#include "platform/graphics/Rect.h"
#include "platform/services/KXServiceUtils.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

// Point size half the pixel size on high-density screens, as every image made here is shown.
graphics::ImagePtr forScreen(graphics::ImagePtr image) {
    // The point size is halved by integer division, so an odd side loses the half pixel: a width
    // of 1001 gives 500 points.
    if (!image || !services::KXServiceUtils::isRetina()) return image;
    return image->withPointSize({double(image->width() / 2), double(image->height() / 2)});
}

// floorf of the step converted to single precision; a step of 0 samples every pixel.
int32_t previewStep(double s) {
    // Example: s = 3.7 gives 3. Any s below 1 floors to 0, which becomes 1.
    const int32_t step = int32_t(std::floor(float(s)));
    return step == 0 ? 1 : step;
}

int32_t stepsToCover(int32_t size, int32_t step) {
    // The division rounds up, so a partial last step still gets a sample: 1001 pixels at step 3
    // give 334.
    return int32_t(std::ceil(double(size) / double(step)));
}

// One spare column and row beyond the preview size.
uint8_t* allocatePreview(int32_t w, int32_t h) {
    // Memory comes from malloc and is not cleared. It is released with std::free elsewhere in this
    // file.
    return static_cast<uint8_t*>(std::malloc((size_t(w) + 1) * 4 * (size_t(h) + 1)));
}

// The working image's size and layout: 8-bit channels, 4 bytes a pixel, rows without padding.
void setWorkingLayout(int32_t w, int32_t h) {
    // This is called at pre-init and again each time install_data switches buffers, so these
    // values always describe the buffer in gp_data.
    PostProcess::g_width = w;
    PostProcess::g_height = h;
    PostProcess::g_bpp = 32;
    PostProcess::g_bypr = 4 * w;
    PostProcess::g_bpc = 8;
}

} // namespace

// ---- Class side ----

bool PostProcess::global_pre_init(const graphics::ImagePtr& image) {
    // A second call returns true without looking at image, even when the image is a different
    // picture.
    if (g_global_pre_inited) return true;
    if (!image) return false;
    const int32_t w = image->width();
    const int32_t h = image->height();
    std::unique_ptr<graphics::BitmapContext> ctx = CreateUnclearedARGBBitmapContext(size_t(w), size_t(h));
    if (!ctx) return false;
    uint8_t* data = ctx->data();
    if (!data) return false;
    // A thumbnail whose photo changed must not keep the main thread's cancel waiting for a whole
    // picture drawn in.
    if (!graphics::drawImageOverUnclearedRows(*ctx, graphics::Rect(0, 0, w, h), image)) {
        // On this path the pixel memory is freed separately from the context, just as global_clean
        // frees gp_data after resetting g_cgctx.
        ctx.reset();
        std::free(data);
        return false;
    }

    // Read once: the preview buffers and the quality recorded for restore_source must agree.
    const int32_t quality = previewQuality();
    const graphics::Size target = previewSizeFor(quality);
    // ratio uses integer division: it is 0 for a landscape picture and at least 1 for a square or
    // portrait one, so 4000 x 3000 gives 0 and 3000 x 4000 gives 1.
    const int32_t ratio = h / w;
    // Example: a 4000 x 3000 picture at quality 1 (800 x 600) gives s = 5 whichever branch the
    // test picks (3000 / 600 or 4000 / 800). The step is then 5 and the preview 800 x 600.
    const double s =
        target.height / target.width > ratio ? double(h) / target.height : double(w) / target.width;
    const int32_t step = previewStep(s);
    const int32_t previewW = stepsToCover(w, step);
    const int32_t previewH = stepsToCover(h, step);

    // A landscape picture sets the small step from its width over 450, any other from its height
    // over 400. Example: 4000 x 3000 gives 8.89, so step 8 and a 500 x 375 small preview.
    const int32_t smallStep = previewStep(ratio > 0 ? double(w) / 450.0 : double(h) / 400.0);
    const int32_t smallW = stepsToCover(w, smallStep);
    const int32_t smallH = stepsToCover(h, smallStep);

    // Both buffers are allocated before any shared state changes, so a failure here leaves the
    // previous globals untouched.
    uint8_t* preview = allocatePreview(previewW, previewH);
    uint8_t* small = allocatePreview(smallW, smallH);
    if (!preview || !small) {
        std::free(preview);
        std::free(small);
        ctx.reset();
        std::free(data);
        return false;
    }

    // Shared state is committed only after every allocation has succeeded.
    gp_data = data;
    setWorkingLayout(w, h);
    gp_preview_buf = preview;
    g_preview_w = previewW;
    g_preview_h = previewH;
    g_preview_step_x = g_preview_step_y = step;
    gp_small_preview_buf = small;
    g_small_preview_w = smallW;
    g_small_preview_h = smallH;
    g_small_preview_step_x = g_small_preview_step_y = smallStep;
    g_cgctx = std::move(ctx);
    g_global_pre_inited = true;
    // Each new working image gets a new generation. g_source_generation names the generation that
    // holds untouched source pixels, and updateContextForData and restore_source compare against
    // it.
    ++g_data_generation;
    // g_source_image is read later through lock(), so it can expire without keeping the picture
    // alive.
    g_source_image = image;
    g_source_quality = quality;
    g_source_generation = g_data_generation;
    return true;
}

int32_t PostProcess::previewQuality() {
    // An atomic_ref over a plain int lets one thread change the quality while renders read it.
    // Relaxed order is enough because only the value itself is read.
    return std::atomic_ref<int32_t>(g_preview_quality).load(std::memory_order_relaxed);
}

void PostProcess::setPreviewQuality(int32_t quality) {
    std::atomic_ref<int32_t>(g_preview_quality).store(quality, std::memory_order_relaxed);
}

graphics::Size PostProcess::getPreviewSize() {
    return previewSizeFor(previewQuality());
}

graphics::Size PostProcess::previewSizeFor(int32_t quality) {
    // Quality 0 gives 640 x 480, 2 gives 1024 x 768, and any other value gives 800 x 600.
    switch (quality) {
    case 0:
        return {640, 480};
    case 2:
        return {1024, 768};
    default:
        return {800, 600};
    }
}

bool PostProcess::updateContextForData(uint8_t* buffer) {
    // A full-size result taking the place of the source's own pixels keeps them as the spare, and
    // their averaged copies stay with them: thumbnails after the render find both again
    // (restore_source) instead of averaging the whole picture anew.
    const bool source_to_spare = buffer && buffer != gp_data && buffer != gp_preview_buf &&
                                 buffer != gp_small_preview_buf && g_data_generation == g_source_generation;
    return install_data(buffer, source_to_spare);
}

bool PostProcess::install_data(uint8_t* buffer, bool keep_source_copies) {
    // A null buffer, or no context yet, changes nothing and returns false.
    if (!buffer || !g_cgctx) return false;
    int32_t w = g_width, h = g_height;
    const bool preview = buffer == gp_preview_buf;
    // The preview buffer is tested first, so small is true only for a buffer that is not
    // gp_preview_buf.
    const bool small = !preview && buffer == gp_small_preview_buf;
    if (preview) {
        w = g_preview_w;
        h = g_preview_h;
    } else if (small) {
        w = g_small_preview_w;
        h = g_small_preview_h;
    }
    // The new context first: on failure the old working image stays whole.
    std::unique_ptr<graphics::BitmapContext> ctx =
        graphics::BitmapContext::create(buffer, w, h, 8, size_t(w) * 4, g_cgctx->bitmapInfo());
    if (!ctx) return false;
    // Reinstalling the buffer already in gp_data frees nothing. When a preview buffer takes over,
    // the old working image is freed. A full-size buffer instead parks the old image as the spare,
    // which frees any earlier spare, and tags it with the generation it held.
    if (gp_data != buffer) {
        if (preview || small) {
            std::free(gp_data);
        } else {
            keep_spare(gp_data, size_t(g_width) * size_t(g_height) * 4);
            g_spare_generation = g_data_generation;
        }
    }
    gp_data = buffer;
    // The source generation is passed when the averaged copies are to be kept, and 0 otherwise.
    release_preview_sources(keep_source_copies ? g_source_generation : 0);
    // The preview buffer now belongs to gp_data. Clearing the pointer keeps global_clean from
    // freeing it twice and makes restore_source refuse until a clean.
    if (preview) gp_preview_buf = nullptr;
    if (small) gp_small_preview_buf = nullptr;
    setWorkingLayout(w, h);
    g_cgctx = std::move(ctx);
    // After this increment the data generation differs from every earlier one, including the one
    // held by the source and the spare.
    ++g_data_generation;
    return true;
}

bool PostProcess::updateContextForPreviewData() {
    return updateContextForData(gp_preview_buf);
}

bool PostProcess::updateContextForSmallPreviewData() {
    return updateContextForData(gp_small_preview_buf);
}

uint8_t* PostProcess::take_output_buffer(size_t bytes) {
    uint8_t* buffer = gp_spare_buf;
    // The spare is reused only when its byte count matches exactly. Ownership passes to the caller
    // and the spare's tag is cleared.
    if (buffer && g_spare_bytes == bytes) {
        gp_spare_buf = nullptr;
        g_spare_bytes = 0;
        g_spare_generation = 0;
        return buffer;
    }
    // This frees the mismatched spare before a fresh buffer is allocated.
    keep_spare(nullptr, 0); // a spare of another size is only in the way
    return graphics::allocatePixels(bytes);
}

void PostProcess::keep_spare(uint8_t* buffer, size_t bytes) {
    // Any previous spare is freed and the new one is taken over untagged. Callers that park source
    // pixels set g_spare_generation afterwards.
    std::free(gp_spare_buf);
    gp_spare_buf = buffer;
    g_spare_bytes = buffer ? bytes : 0;
    g_spare_generation = 0;
}

bool PostProcess::restore_source(const graphics::ImagePtr& image) {
    // Before pre-init there is nothing to restore, and that counts as success.
    if (!g_global_pre_inited) return true;
    // A preset chain gives a preview buffer to the working image; only a clean brings it back.
    if (!image || g_source_image.lock() != image || g_source_quality != previewQuality() || !gp_preview_buf ||
        !gp_small_preview_buf)
        return false;
    // The working image still holds the source, so there is nothing to swap.
    if (g_data_generation == g_source_generation) return true;
    const size_t bytes = size_t(g_width) * size_t(g_height) * 4;
    // The spare must carry the source's tag and hold exactly a full-size image of this picture's
    // dimensions.
    if (!gp_spare_buf || g_spare_generation != g_source_generation || g_spare_bytes != bytes ||
        g_width != image->width() || g_height != image->height())
        return false;
    // The spare is detached first, so the keep_spare call inside install_data, which parks the old
    // working image, does not free it.
    uint8_t* const source = gp_spare_buf;
    gp_spare_buf = nullptr;
    g_spare_bytes = 0;
    if (!install_data(source, true)) {
        // If installing fails, the spare goes back and is re-tagged, because keep_spare clears the
        // tag.
        keep_spare(source, bytes);
        g_spare_generation = g_source_generation;
        return false;
    }
    // The averaged copies and the source generation both move to the new generation, so a later
    // updateContextForData can park the source again.
    retag_preview_sources(g_source_generation, g_data_generation);
    g_source_generation = g_data_generation;
    return true;
}

graphics::ImagePtr PostProcess::resultImageFromCurrentDataType(int kind) {
    uint8_t* buffer = gp_data;
    int32_t w = g_width, h = g_height;
    // kind 1 selects the preview, kind 2 the small preview, and anything else the full image. When
    // the chosen preview buffer has been handed to the working image, the call falls back to
    // gp_data.
    if (kind == 1 && gp_preview_buf) {
        buffer = gp_preview_buf;
        w = g_preview_w;
        h = g_preview_h;
    } else if (kind == 2 && gp_small_preview_buf) {
        buffer = gp_small_preview_buf;
        w = g_small_preview_w;
        h = g_small_preview_h;
    }
    if (!buffer || !g_cgctx) return nullptr;
    std::unique_ptr<graphics::BitmapContext> ctx =
        graphics::BitmapContext::create(buffer, w, h, 8, size_t(w) * 4, g_cgctx->bitmapInfo());
    if (!ctx) return nullptr;
    return forScreen(graphics::createImage(*ctx));
}

graphics::ImagePtr PostProcess::takeResultImage() {
    if (!gp_data || !g_cgctx) return nullptr;
    // The image adopts gp_data with std::free as its release, so the pixels are not copied here.
    graphics::ImagePtr image = forScreen(graphics::Image::adopt(
        gp_data, g_width, g_height, g_cgctx->rowBytes(), g_cgctx->format(), [](void* p) { std::free(p); }));
    if (!image) return nullptr;
    // The pointer is cleared before global_clean so the cleanup does not free the buffer the image
    // now owns.
    gp_data = nullptr; // the image's now
    global_clean();
    return image;
}

void PostProcess::global_clean() {
    // Before pre-init this does nothing, so a second clean is harmless.
    if (!g_global_pre_inited) return;
    // The context is dropped before the buffers it was built over are freed.
    g_cgctx.reset();
    std::free(gp_data);
    std::free(gp_preview_buf);
    std::free(gp_small_preview_buf);
    gp_data = gp_preview_buf = gp_small_preview_buf = nullptr;
    keep_spare(nullptr, 0);
    release_preview_sources();
    WorkingImageCaches::release_all();
    g_source_image.reset();
    g_global_pre_inited = false;
}

void PostProcess::_postNotificationName(const foundation::Dictionary& info) {
    // A key that is absent gives a default Value.
    const auto entry = [&](const char* key) {
        const auto it = info.find(key);
        return it == info.end() ? foundation::Value() : it->second;
    };
    const foundation::Value name = entry("name");
    // Without a string under "name", nothing is posted.
    if (!name.getString()) return;
    foundation::NotificationCenter::defaultCenter().postNotificationName(*name.getString(), entry("object"),
                                                                         entry("userInfo"));
}

graphics::ImagePtr PostProcess::create_nsimage_from_data(uint8_t* data, int32_t width, int32_t height,
                                                         uint32_t bitmapInfo, bool releaseDataBuffer) {
    const std::optional<graphics::PixelFormat> format = graphics::pixelFormatForBitmapInfo(bitmapInfo);
    // An unknown bitmap info or a non-positive width gives null. In that case the data stays with
    // the caller even when releaseDataBuffer is set.
    if (!format || width <= 0) return nullptr;
    graphics::Image::Release release;
    // Without a release function, the caller must keep data alive for as long as the image lives.
    if (releaseDataBuffer) release = [](void* p) { std::free(p); };
    return forScreen(graphics::Image::adopt(data, width, height, size_t(width) * 4, *format, release));
}

// ---- Instance side ----

PostProcess::PostProcess() = default;

PostProcess::~PostProcess() {
    ci_dealloc();
}

void PostProcess::init(const foundation::Value& object, int32_t index) {
    (void)object;
    m_idx = index;
    // The effect centre defaults to the middle of the picture, in 0..1 coordinates.
    _effectCenter = {0.5, 0.5};
    ci_init();
}

void PostProcess::prepare(graphics::ImagePtr image) {
    // The lock pairs with freeMemory, which can drop the picture from another thread.
    std::lock_guard guard(m_pp_lock);
    m_img = std::move(image);
}

bool PostProcess::pre_init() {
    // pre_init returns true whatever global_pre_init returns, and copies whatever shared sizes are
    // current.
    global_pre_init(m_img);
    m_width = g_width;
    m_height = g_height;
    // Preview runs take the step, size and buffer of the small or the normal preview. Full-size
    // runs use step 1 and no preview buffer.
    if (m_preview_mode) {
        if (m_small_preview) {
            step_x = g_small_preview_step_x;
            step_y = g_small_preview_step_y;
            preview_w = g_small_preview_w;
            preview_h = g_small_preview_h;
            p_preview_buf = gp_small_preview_buf;
        } else {
            step_x = g_preview_step_x;
            step_y = g_preview_step_y;
            preview_w = g_preview_w;
            preview_h = g_preview_h;
            p_preview_buf = gp_preview_buf;
        }
    } else {
        p_preview_buf = nullptr;
        preview_w = preview_h = 0;
        step_x = step_y = 1;
    }
    return true;
}

void PostProcess::post_clean() {
    m_img.reset();
}

void PostProcess::freeMemory() {
    std::lock_guard guard(m_pp_lock);
    post_clean();
}

void PostProcess::report_changed_percent(int64_t percent) {
    // Repeating the same percentage does not call the progress callback again.
    if (percent == m_prev_precent) return;
    m_prev_precent = percent;
    // The atomic store lets other threads read progress while the run writes it.
    m_precent.store(percent, std::memory_order_relaxed);
    call_progress_callback();
}

std::string PostProcess::get_name() {
    const LookSpec* look = look_spec();
    // Without a look spec the name falls back to "Noname", and the category below falls back to
    // "Uncategorized".
    return look ? look->name : "Noname";
}

std::string PostProcess::get_categorie() {
    const LookSpec* look = look_spec();
    return look ? look->category : "Uncategorized";
}

PostProcessParameter* PostProcess::param_1() {
    const LookSpec* look = look_spec();
    return parameterFromSlider(m_param_1, look ? &look->param1 : nullptr);
}

PostProcessParameter* PostProcess::param_2() {
    const LookSpec* look = look_spec();
    return parameterFromSlider(m_param_2, look ? &look->param2 : nullptr);
}

graphics::Point PostProcess::newEffectCenter() const {
    // The normalised centre becomes pixel coordinates by truncation: 0.5 on a width of 1001 gives
    // 500.
    return {std::trunc(_effectCenter.x * g_width), std::trunc(_effectCenter.y * g_height)};
}
