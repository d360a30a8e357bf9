/*
 * Loads bundle pictures for effects and turns them into 8-bit byte buffers of width x height x 4.
 * Every load passes through checked, so a null that came from running out of memory becomes
 * std::bad_alloc. A picture that is simply absent is reported once per name and yields null. The
 * constructors allocate the buffer, fill it with a starting byte in parallel row bands, and then
 * draw the picture over it through a bitmap context, stretched to the buffer's size.
 * tex_create_from_file copies such a buffer into a texture record.
 */
#include "engine/ImageEditable.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Drawing.h"
#include "platform/graphics/ParallelRows.h"
#include "platform/imageio/NamedImage.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <set>

namespace {

// Once per name: effects load their overlays again for every preview.
void report_missing(const std::string& name) {
    // Function-local statics are initialised once, even with several threads. The set gains one
    // entry for each distinct missing name and keeps it for the program's life.
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard lock(mutex);
    // insert(...).second is true only the first time a name is seen, so a name requested on every
    // preview prints a single line.
    if (reported.insert(name).second) std::fprintf(stderr, "Missing image resource: %s\n", name.c_str());
}

} // namespace

graphics::ImagePtr ImageEditable::checked(graphics::ImagePtr loaded) {
    // A null result without a memory failure on the last load means the file is absent; that null
    // is returned for the caller to report.
    if (!loaded && imageio::lastLoadRanOutOfMemory()) throw std::bad_alloc();
    return loaded;
}

graphics::ImagePtr ImageEditable::overlay_picture(const std::string& name) {
    graphics::ImagePtr image =
        checked(imageio::imageWithContentsOfFile(foundation::Bundle::pathForImageResource(name)));
    if (!image) report_missing(name);
    return image;
}

std::pair<int32_t, int32_t> ImageEditable::overlay_size(const graphics::ImagePtr& picture, int32_t w,
                                                        int32_t h) {
    // A missing picture takes the same branch as a mismatched orientation: a (w, h) request gives
    // (h, w).
    return picture ? overlay_size(picture->width(), picture->height(), w, h) : std::pair{h, w};
}

std::pair<int32_t, int32_t> ImageEditable::overlay_size(int32_t picture_w, int32_t picture_h, int32_t w,
                                                        int32_t h) {
    // Example: a request of 800 x 600 over a 1200 x 900 picture gives {800, 600}, and over a 900 x
    // 1200 picture gives {600, 800}. A request of 600 x 800 fails w > h and always gives {800,
    // 600}.
    if (w > h && picture_w > picture_h) return {w, h};
    return {h, w};
}

std::unique_ptr<ImageEditable> ImageEditable::setup_overlay(const std::string& name, int32_t w, int32_t h) {
    const graphics::ImagePtr image = overlay_picture(name);
    const auto [width, height] = overlay_size(image, w, h);
    return std::make_unique<ImageEditable>(image, width, height);
}

std::unique_ptr<ImageEditable> ImageEditable::setup_overlay_e(const std::string& name) {
    return std::make_unique<ImageEditable>(overlay_picture(name));
}

graphics::ImagePtr ImageEditable::named_picture(const std::string& name) {
    graphics::ImagePtr image = checked(imageio::imageNamedAdditional(name));
    if (!image) report_missing(name);
    return image;
}

texture_t* tex_create_from_file(const std::string& name) {
    // A missing name leaves this texture at 0 x 0 with a null buffer, and those values are what is
    // handed to tex_create_copy.
    const ImageEditable texture(ImageEditable::named_picture(name));
    texture_t* copy = tex_create_copy(texture.width(), texture.height(), texture.img_data(), 4);
    if (!copy) throw std::bad_alloc();
    return copy;
}

bool ImageEditable::allocate(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return false;
    // The size is multiplied in size_t so that width x height x 4 cannot overflow int32. If new
    // throws, the old buffer and the old sizes stay as they were.
    m_img_data.reset(new uint8_t[size_t(width) * size_t(height) * 4]);
    m_width = width;
    m_height = height;
    return true;
}

// In bands across threads: on a full-size buffer the first touch of each fresh page is most of
// the cost.
void ImageEditable::clear(uint8_t value) {
    const size_t row = bytesPerRow();
    // Each band [y0, y1) is a contiguous run of whole rows because rows carry no padding, so one
    // memset covers it.
    graphics::parallelRows(m_height, size_t(m_width), [&](int32_t y0, int32_t y1) {
        std::memset(m_img_data.get() + size_t(y0) * row, value, size_t(y1 - y0) * row);
    });
}

void ImageEditable::draw(const graphics::ImagePtr& image) {
    // Big-endian with the last byte skipped lays out each pixel as R, G, B, X in memory, the order
    // the samplers read.
    auto ctx = graphics::BitmapContext::create(m_img_data.get(), m_width, m_height, 8, bytesPerRow(),
                                               graphics::kBitmapInfoBigEndianSkipLast);
    // The buffer is sound: only memory can fail the context or the draw.
    if (!ctx || !graphics::drawImage(*ctx, graphics::Rect(0, 0, m_width, m_height), image))
        throw std::bad_alloc();
}

ImageEditable::ImageEditable(const graphics::ImagePtr& image, uint8_t background) {
    // A null picture, or one with a non-positive side, leaves the texture at 0 x 0 with a null
    // buffer.
    if (!image || !allocate(image->width(), image->height())) return;
    // Cleared so that a transparent picture composites over the background, not over stale memory.
    clear(background);
    draw(image);
}

ImageEditable::ImageEditable(const graphics::ImagePtr& image, int32_t width, int32_t height) {
    // A non-positive requested size leaves the texture empty even when a picture is given.
    if (!allocate(width, height)) return;
    // When no picture is drawn, every byte stays at this 1.
    clear(1);
    if (image) draw(image);
}
