#include "editor/ImageOpening.h"

#include "controls/ImageAdditional.h"
#include "platform/graphics/ParallelRows.h"
#include "platform/imageio/IsolatedRead.h"
#include "platform/imageio/TypeIdentifiers.h"

#include <QImage>
#include <algorithm>
#include <cmath>

#ifndef OPALENE_VERSION
#define OPALENE_VERSION ""
#endif

namespace ImageOpening {

namespace {

// The layout the image reader gives a photo without alpha.
const graphics::PixelFormat kReadRgbx{
    8, {graphics::Channel::R, graphics::Channel::G, graphics::Channel::B, graphics::Channel::X}, false};

// A scaled picture as premultiplied B,G,R,A bytes, the layout the editor's pictures from Qt have,
// turned in place and kept in the QImage's own memory rather than copied out of it.
graphics::ImagePtr adopted(QImage scaled) {
    if (scaled.isNull()) return nullptr;
    scaled.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (scaled.format() != QImage::Format_ARGB32_Premultiplied) return nullptr;
    const graphics::PixelFormat premultipliedBgra{
        8, {graphics::Channel::B, graphics::Channel::G, graphics::Channel::R, graphics::Channel::A}, true};
    auto kept = std::make_shared<QImage>(std::move(scaled));
    return graphics::Image::adopt(const_cast<uchar*>(kept->constBits()), kept->width(), kept->height(),
                                  size_t(kept->bytesPerLine()), premultipliedBgra,
                                  [kept](void*) mutable { kept.reset(); });
}

} // namespace

std::vector<std::string> readableFileTypes() {
    return imageio::readableExtensions();
}

std::string softwareName() {
    const std::string version = OPALENE_VERSION;
    return version.empty() ? "Opalene" : "Opalene " + version;
}

foundation::Dictionary keptProperties(const foundation::Dictionary& properties) {
    foundation::Dictionary kept = properties;
    kept.erase("Orientation");
    kept.erase("Depth");
    kept.erase("HasAlpha");
    foundation::Dictionary tiff;
    if (auto it = kept.find("{TIFF}"); it != kept.end())
        if (const foundation::Dictionary* stored = it->second.getDictionary()) tiff = *stored;
    tiff.erase("Orientation");
    tiff["Software"] = foundation::Value(softwareName());
    kept["{TIFF}"] = foundation::Value(std::move(tiff));
    return kept;
}

OpenedPhoto readPhoto(const std::string& path, const std::function<void(int width, int height)>& headerRead) {
    OpenedPhoto opened;
    // In the image helper's process: a decoder that aborts or runs away ends that process alone.
    imageio::IsolatedRead read = imageio::readIsolated(path, {}, [&](const imageio::IsolatedRead& header) {
        if (!headerRead || header.properties.empty()) return;
        const auto side = [&](const char* key) {
            auto it = header.properties.find(key);
            return it == header.properties.end() ? 0 : int(it->second.getInt64().value_or(0));
        };
        headerRead(side("PixelWidth"), side("PixelHeight"));
    });
    opened.hasSource = read.hasSource;
    opened.failure = std::move(read.failure);
    opened.readerStopped = read.stopped;
    // The whole picture decoded upright, so nothing downstream needs the orientation.
    if (!read.image) return opened;
    opened.image = std::move(read.image);
    opened.properties = std::move(read.properties);
    opened.keptProperties = keptProperties(opened.properties);
    opened.utType = std::move(read.type);
    return opened;
}

OpenedPhoto readPhotoForEditing(const std::string& path, double maxPixels,
                                const std::function<void()>& aboveCap) {
    // The size comes with the helper's header, before the pixels are decoded.
    OpenedPhoto opened = readPhoto(path, [&](int width, int height) {
        if (aboveCap && needsResize(width, height, maxPixels)) aboveCap();
    });
    if (opened.image && !graphics::workCancelled() &&
        needsResize(opened.image->width(), opened.image->height(), maxPixels)) {
        opened.storedWidth = opened.image->width();
        opened.storedHeight = opened.image->height();
        opened.image = resizeInBackgroundImage(opened.image, maxPixels);
    }
    if (graphics::workCancelled()) opened.image = nullptr;
    return opened;
}

bool needsResize(int width, int height, double maxPixels) {
    return double(width) * double(height) > maxPixels;
}

void cappedSize(int width, int height, int* outWidth, int* outHeight, double maxPixels) {
    const double w = width, h = height;
    const double side = std::floor(std::sqrt(std::max(w, h) / std::min(w, h) * maxPixels)) - 1;
    const QSizeF fitted = ImageAdditional::scaledSizeToFit(QSizeF(w, h), QSizeF(side, side));
    *outWidth = int(std::lround(fitted.width()));
    *outHeight = int(std::lround(fitted.height()));
}

graphics::ImagePtr resizeImage(const graphics::ImagePtr& image, double width, double height) {
    if (!image) return nullptr;
    const QSizeF fitted =
        ImageAdditional::scaledSizeToFit(QSizeF(image->width(), image->height()), QSizeF(width, height));
    const QSize size(std::max(1, int(std::lround(fitted.width()))),
                     std::max(1, int(std::lround(fitted.height()))));
    // Qt's smooth scaling averages the source over each target pixel and shares the rows out
    // among threads: much sooner than a smooth draw through a painter at camera sizes.
    if (image->format() == kReadRgbx) {
        // A photo as read is scaled over its own bytes, unconverted: Qt's opaque scaling gives
        // each colour what the premultiplied one gives it, and turning the result into that
        // layout where it lies makes the same picture with neither the source nor the result
        // copied.
        auto kept = std::make_unique<graphics::ImagePtr>(image);
        const QImage read(
            image->data(), image->width(), image->height(), qsizetype(image->rowBytes()),
            QImage::Format_RGBX8888, [](void* p) { delete static_cast<graphics::ImagePtr*>(p); }, kept.get());
        if (read.isNull()) return nullptr;
        kept.release();
        return adopted(read.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return adopted(
        ImageAdditional::toQImage(image).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

graphics::ImagePtr resizeInBackgroundImage(const graphics::ImagePtr& image, double maxPixels) {
    if (!image) return nullptr;
    int width = 0, height = 0;
    cappedSize(image->width(), image->height(), &width, &height, maxPixels);
    return resizeImage(image, width, height);
}

} // namespace ImageOpening
