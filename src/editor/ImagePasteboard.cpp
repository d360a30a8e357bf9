/*
 * Moves the editor's picture to and from QMimeData. Outgoing data is an ImageMimeData that lists
 * PNG and TIFF and encodes a format only when a reader retrieves it, keeping the bytes for later
 * requests. Incoming data is checked by hasImageData, hasEncodedImage or canRead. It is decoded
 * either by writing the encoded bytes to a file and reading that through ImageOpening::readPhoto,
 * or by converting a QImage the clipboard already holds.
 */
#include "editor/ImagePasteboard.h"

#include "controls/ImageAdditional.h"
#include "editor/ImageOpening.h"
#include "platform/imageio/ImageDestination.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>

namespace ImagePasteboard {

namespace {

// TIFF goes through the image files' own writer and reader, which have no in-memory form: a
// private temporary folder carries the bytes.
QByteArray encodedTIFF(const graphics::ImagePtr& image) {
    QTemporaryDir dir;
    // The folder and everything in it are removed when dir goes out of scope, so the file is read
    // into memory before returning.
    if (!dir.isValid()) return {};
    const std::string path = dir.filePath("copy.tiff").toStdString();
    auto destination = imageio::ImageDestination::createWithPath(path, "public.tiff");
    if (!destination) return {};
    destination->addImage(image, {});
    // Nothing is on disk until finalize succeeds; a failed finalize yields empty bytes.
    if (!destination->finalize()) return {};
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

bool nonEmpty(const graphics::ImagePtr& image) {
    return image && image->width() > 0 && image->height() > 0;
}

} // namespace

std::vector<std::string> readablePasteboardTypes() {
    return {kTIFF, kPNG, kURIList};
}

std::vector<std::string> writableTypesForPasteboard() {
    return {kPNG, kTIFF};
}

QByteArray encodedImage(const graphics::ImagePtr& image, const std::string& type) {
    if (!nonEmpty(image)) return {};
    if (type == kTIFF) return encodedTIFF(image);
    // Any type other than TIFF or PNG, or an empty or null picture above, gives an empty array.
    if (type != kPNG) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The PNG goes straight into the QByteArray through the buffer, with no file needed.
    if (!ImageAdditional::toQImage(image).save(&buffer, "PNG")) return {};
    return bytes;
}

QStringList ImageMimeData::formats() const {
    QStringList list;
    for (const std::string& type : writableTypesForPasteboard())
        list << QString::fromStdString(type);
    return list;
}

bool ImageMimeData::hasFormat(const QString& type) const {
    return formats().contains(type);
}

QVariant ImageMimeData::retrieveData(const QString& type, QMetaType preferred) const {
    (void)preferred;
    // A type outside formats() is never encoded or stored.
    if (!hasFormat(type)) return {};
    auto found = _encoded.find(type);
    if (found == _encoded.end()) {
        // The counter goes up once for each type actually encoded. A second request for the same
        // type is answered from _encoded, so asking for PNG twice leaves encodings() at 1.
        ++_encodings;
        found = _encoded.emplace(type, encodedImage(_image, type.toStdString())).first;
    }
    return found->second;
}

bool hasImageData(const QMimeData* data) {
    return data && (data->hasFormat(kTIFF) || data->hasFormat(kPNG) || data->hasImage());
}

namespace {

// The first type of the data holding an encoded picture: PNG, TIFF, then any other image type in
// the order offered; empty when none holds bytes.
QString encodedImageType(const QMimeData* data) {
    if (!data) return {};
    // PNG and TIFF are tried first whatever order the data lists them in, and then other image/
    // types in the order offered. With the offer [image/jpeg, image/tiff], the order tried is png,
    // tiff, jpeg, and tiff wins if its bytes are not empty.
    QStringList types{kPNG, kTIFF};
    for (const QString& type : data->formats())
        if (type.startsWith("image/") && !types.contains(type)) types << type;
    for (const QString& type : types)
        if (data->hasFormat(type) && !data->data(type).isEmpty()) return type;
    return {};
}

} // namespace

bool hasEncodedImage(const QMimeData* data) {
    return !encodedImageType(data).isEmpty();
}

std::string writePastedFile(const QMimeData* data, const std::string& folder) {
    const QString type = encodedImageType(data);
    if (type.isEmpty()) return {};
    const QByteArray bytes = data->data(type);
    const QString path = QString::fromStdString(folder) + "/Untitled";
    QFile file(path);
    // The path is returned only when every byte was written and flushed; a short write or a failed
    // open gives an empty string.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) return {};
    return path.toStdString();
}

std::optional<std::string> firstFilePath(const QMimeData* data) {
    if (!data || !data->hasUrls()) return std::nullopt;
    const QList<QUrl> urls = data->urls();
    // Only the first URL counts: if it is remote, later local files are not looked at.
    if (urls.isEmpty() || !urls.first().isLocalFile()) return std::nullopt;
    return urls.first().toLocalFile().toStdString();
}

bool isReadableFile(const std::string& path, const std::vector<std::string>& readableTypes) {
    // Only the last suffix is used and it is lower-cased: "IMG.JPG" gives "jpg", "a.tar.gz" gives
    // "gz", and "README" gives an empty string, which is rejected below.
    const std::string extension = QFileInfo(QString::fromStdString(path)).suffix().toLower().toStdString();
    if (extension.empty()) return false;
    return std::find(readableTypes.begin(), readableTypes.end(), extension) != readableTypes.end();
}

bool canRead(const QMimeData* data, const std::vector<std::string>& readableTypes) {
    // Image data in the clipboard wins before any file URL is considered.
    if (hasImageData(data)) return true;
    const std::optional<std::string> path = firstFilePath(data);
    return path && isReadableFile(*path, readableTypes);
}

graphics::ImagePtr imageFromPasteboard(const QMimeData* data, std::string* failure) {
    if (!data) return nullptr;
    graphics::ImagePtr image;
    if (hasEncodedImage(data)) {
        // The temporary folder lives until the end of this block, so readPhoto has finished with
        // the file before the folder is removed.
        QTemporaryDir dir;
        const std::string path =
            dir.isValid() ? writePastedFile(data, dir.path().toStdString()) : std::string();
        ImageOpening::OpenedPhoto opened;
        if (!path.empty()) opened = ImageOpening::readPhoto(path);
        image = std::move(opened.image);
        // The failure is copied even when no file could be written; in that case opened is left
        // default and its failure is empty.
        if (failure) *failure = std::move(opened.failure);
    } else if (data->hasImage()) {
        // Pixels another program has already decoded, in this process's own picture type.
        const QImage decoded = qvariant_cast<QImage>(data->imageData());
        if (!decoded.isNull()) image = ImageAdditional::fromQImage(decoded);
    }
    // A picture with zero width or height is turned into null, as is an unreadable one.
    return nonEmpty(image) ? image : nullptr;
}

} // namespace ImagePasteboard
