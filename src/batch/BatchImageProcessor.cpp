/*
 * Reads photos through the image layer and turns them into what a batch needs. The upright size
 * comes from the header's pixel width, height and orientation. croppedImageFromUrl decodes a
 * thumbnail or the whole picture and draws it into a fresh ARGB bitmap of the requested size.
 * processRequest hands that bitmap to the shared engine. writeProcessedPhoto chains header,
 * processing and destination for one file, turning each failing stage into a short reason.
 */
#include "batch/BatchImageProcessor.h"

#include "batch/BatchLook.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessesManager.h"
#include "kernels/drawing/ARGBBitmapContext.h"
#include "platform/graphics/Drawing.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace BatchImageProcessor {

namespace {

// A missing key, or one whose value is not a number, reads as 0, so a header without sizes gives
// an empty size.
double number(const foundation::Dictionary& properties, const char* key) {
    auto found = properties.find(key);
    return found == properties.end() ? 0.0 : found->second.getDouble().value_or(0.0);
}

// The picture's size once its orientation is applied.
QSize uprightSize(const foundation::Dictionary& properties) {
    double width = number(properties, "PixelWidth"), height = number(properties, "PixelHeight");
    // Orientations above 4 turn the picture a quarter turn, so a 4000 x 3000 header with
    // orientation 6 comes out 3000 x 4000.
    if (number(properties, "Orientation") > 4) std::swap(width, height);
    return QSize(int(width), int(height));
}

} // namespace

QSize photoSize(const std::string& path) {
    std::unique_ptr<imageio::ImageSource> source = imageio::ImageSource::createWithPath(path);
    return source && source->count() > 0 ? uprightSize(source->copyProperties()) : QSize();
}

graphics::ImagePtr croppedImageFromUrl(const std::string& path, QSize size, bool isThumbnail) {
    std::unique_ptr<imageio::ImageSource> source = imageio::ImageSource::createWithPath(path);
    if (!source || source->count() == 0 || size.isEmpty()) return nullptr;
    const foundation::Dictionary& properties = source->copyProperties();
    const double W = size.width(), H = size.height();
    graphics::ImagePtr picture;
    graphics::Rect from;
    if (isThumbnail) {
        const QSize upright = uprightSize(properties);
        const double width = upright.width(), height = upright.height();
        if (width <= 0 || height <= 0) return nullptr;
        // Covers the size without enlarging: for 4000 x 3000 into 200 x 100, scale = max(0.05,
        // 0.033) = 0.05, and the thumbnail is asked for with its longer side at 4000 x 0.05 = 200.
        const double scale = std::min(1.0, std::max(W / width, H / height));
        picture = source->createThumbnail(int(std::max(width * scale, height * scale)));
        if (!picture) return nullptr;
        // Centres the W x H window: a 200 x 150 thumbnail gives from = (0, 25, 200, 100). A
        // picture smaller than the size (scale capped at 1) gets a negative origin, so it is drawn
        // centred at its own size.
        from = graphics::Rect((picture->width() - W) * 0.5, (picture->height() - H) * 0.5, W, H);
    } else {
        picture = source->createThumbnail(0); // the whole image, upright
        if (!picture) return nullptr;
        // Drawn at its own size an opaque picture keeps every pixel: it serves as it is, and a
        // photo of a batch costs two passes over its pixels less.
        if (picture->width() == size.width() && picture->height() == size.height() &&
            !picture->format().hasAlpha())
            return picture;
        // The whole picture is the source, so it is stretched into W x H and its proportions
        // follow the requested size.
        from = graphics::Rect(0, 0, picture->width(), picture->height());
    }
    auto context = CreateARGBBitmapContext(size_t(size.width()), size_t(size.height()));
    if (!context) return nullptr;
    uint8_t* pixels = context->data();
    // Draw the source rectangle into the whole of W x H: scale by W / from.width, placed so that
    // the rectangle's corner lands on the origin.
    const double sx = W / from.size.width, sy = H / from.size.height;
    // In the thumbnail example sx = sy = 1, and the picture lands at (0, -25, 200, 150), so its
    // rows 25 to 124 fill the bitmap.
    graphics::drawImage(*context,
                        graphics::Rect(-from.origin.x * sx, -from.origin.y * sy, picture->width() * sx,
                                       picture->height() * sy),
                        picture);
    // The bitmap's buffer passes to the image with free as its deleter; when adopt yields nothing,
    // it is freed here instead.
    graphics::ImagePtr result =
        graphics::Image::adopt(pixels, context->width(), context->height(), context->rowBytes(),
                               context->format(), [](void* p) { std::free(p); });
    context.reset();
    if (!result) std::free(pixels);
    return result;
}

graphics::ImagePtr processRequest(const KXBatchImageRequest& request, PostProcess* effect,
                                  const std::shared_ptr<CustomPreset>& preset) {
    graphics::ImagePtr scaled = croppedImageFromUrl(request.imageUrl, request.imageSize, request.isThumbnail);
    // A request that asks for no processing returns the scaled input unprocessed, and an
    // unreadable input returns null.
    if (!scaled || !request.shouldProcess) return scaled;
    PostProcessesManager& manager = PostProcessesManager::sharedPostProcessesManager();
    // Handed over: the engine frees the decoded picture once it has its working image.
    return manager.getProcessedImageForBatch(effect, preset, std::move(scaled));
}

std::string writeProcessedPhoto(const std::string& input, PostProcess* effect,
                                const std::shared_ptr<CustomPreset>& preset,
                                const BatchSaveSettings& settings, const std::string& output) {
    std::unique_ptr<imageio::ImageSource> source = imageio::ImageSource::createWithPath(input);
    if (!source || source->count() == 0) return "cannot be read as an image";
    const foundation::Dictionary metadata = source->copyProperties();
    const QSize size = uprightSize(metadata);
    // A header that gives no size reports the same reason as a file that cannot be opened.
    if (size.isEmpty()) return "cannot be read as an image";
    // A full request at the photo's upright size with processing on, so the whole photo is drawn
    // at its own size.
    const graphics::ImagePtr image =
        processRequest(KXBatchImageRequest{input, size, false, true}, effect, preset);
    if (!image) return "cannot be processed";
    auto destination = imageio::ImageDestination::createWithPath(output, settings.type);
    if (!destination) return "cannot be written";
    destination->addImage(image, settings.properties(metadata));
    // Only a finalize that succeeds yields the empty string that means written.
    return destination->finalize() ? std::string() : "cannot be written";
}

} // namespace BatchImageProcessor
