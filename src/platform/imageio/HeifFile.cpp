/*
 * Encodes pixels as HEVC-compressed HEIF through libheif, and reads the Exif and XMP back out of a
 * HEIF file. Each libheif object is held by a unique_ptr with one of the small deleters below, so
 * every early false return releases what has been allocated so far. writeHeif builds the context,
 * encoder, image and plane, encodes to a handle, attaches the metadata, then serialises the
 * context into a byte vector through append. readHeifMetadata walks the metadata blocks of the
 * primary image.
 */
#include "platform/imageio/HeifFile.h"

#include <libheif/heif.h>

#include <algorithm>
#include <memory>

namespace imageio {

namespace {

// Deleters that let unique_ptr pass each libheif object to its matching free or release call.
struct ContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct ImageRelease {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct EncoderRelease {
    void operator()(heif_encoder* e) const { heif_encoder_release(e); }
};
struct HandleRelease {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};

bool ok(const heif_error& e) {
    return e.code == heif_error_Ok;
}

// libheif's writer callback: appends each chunk to the vector passed as userdata. A failed
// allocation becomes a libheif error, so no exception has to unwind through libheif's C code.
heif_error append(heif_context*, const void* data, size_t size, void* userdata) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(userdata);
    try {
        const auto* p = static_cast<const unsigned char*>(data);
        bytes->insert(bytes->end(), p, p + size);
    } catch (const std::bad_alloc&) {
        return {heif_error_Memory_allocation_error, heif_suberror_Unspecified, "out of memory"};
    }
    return {heif_error_Ok, heif_suberror_Unspecified, ""};
}

// The pixels as 8-bit interleaved rows of the plane.
bool fill(const OutputPixels& pixels, int width, int height, uint8_t* plane, int stride) {
    // Converts from the caller's component type and strides to UINT8 with the same channel count:
    // `c` bytes between pixels, and the plane's stride between rows. For example, 16-bit RGBA
    // becomes 4 bytes a pixel.
    const int c = pixels.channels;
    return OIIO::convert_image(c, width, height, 1, pixels.data, pixels.type, pixels.xstride, pixels.ystride,
                               OIIO::AutoStride, plane, OIIO::TypeDesc::UINT8, c, stride, OIIO::AutoStride);
}

} // namespace

bool writeHeif(const OutputPixels& pixels, int width, int height, const HeifContent& content,
               std::vector<unsigned char>* bytes) {
    // Four channels choose interleaved RGBA and any other count interleaved RGB, so fill writes
    // the matching number of components a pixel.
    const bool alpha = pixels.channels == 4;
    std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    heif_encoder* encoderPtr = nullptr;
    if (!context ||
        !ok(heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &encoderPtr)))
        return false;
    std::unique_ptr<heif_encoder, EncoderRelease> encoder(encoderPtr);
    heif_encoder_set_lossy_quality(encoder.get(), content.quality);

    heif_image* imagePtr = nullptr;
    if (!ok(heif_image_create(width, height, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &imagePtr)))
        return false;
    std::unique_ptr<heif_image, ImageRelease> image(imagePtr);
    // One interleaved plane at 8 bits a component; libheif's stride can exceed width times
    // channels, which is why fill takes it.
    if (!ok(heif_image_add_plane(image.get(), heif_channel_interleaved, width, height, 8))) return false;
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    if (!plane || !fill(pixels, width, height, plane, stride)) return false;
    if (!content.icc.empty() &&
        !ok(heif_image_set_raw_color_profile(image.get(), "prof", content.icc.data(), content.icc.size())))
        return false;

    heif_image_handle* handlePtr = nullptr;
    if (!ok(heif_context_encode_image(context.get(), image.get(), encoder.get(), nullptr, &handlePtr)))
        return false;
    std::unique_ptr<heif_image_handle, HandleRelease> handle(handlePtr);
    // Exif and XMP go in only after encoding, because they are attached to the handle the encoding
    // returned.
    if (!content.exif.empty() &&
        !ok(heif_context_add_exif_metadata(context.get(), handle.get(), content.exif.data(),
                                           int(content.exif.size()))))
        return false;
    if (!content.xmp.empty() &&
        !ok(heif_context_add_XMP_metadata(context.get(), handle.get(), content.xmp.data(),
                                          int(content.xmp.size()))))
        return false;
    // Version 1 of the writer interface. The vector is cleared first so that it ends up holding
    // only this file.
    heif_writer writer{1, append};
    bytes->clear();
    return ok(heif_context_write(context.get(), &writer, bytes));
}

// True once the primary image opens, even with no metadata, leaving *exif and *xmp untouched. When
// a file holds several blocks of one kind, the last one read wins.
bool readHeifMetadata(const std::string& path, std::vector<char>* exif, std::string* xmp) {
    std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (!context || !ok(heif_context_read_from_file(context.get(), path.c_str(), nullptr))) return false;
    heif_image_handle* handlePtr = nullptr;
    if (!ok(heif_context_get_primary_image_handle(context.get(), &handlePtr))) return false;
    std::unique_ptr<heif_image_handle, HandleRelease> handle(handlePtr);
    const int count = heif_image_handle_get_number_of_metadata_blocks(handle.get(), nullptr);
    std::vector<heif_item_id> ids(size_t(std::max(count, 0)));
    heif_image_handle_get_list_of_metadata_block_IDs(handle.get(), nullptr, ids.data(), count);
    for (heif_item_id id : ids) {
        const std::string type = heif_image_handle_get_metadata_type(handle.get(), id);
        const std::string content = heif_image_handle_get_metadata_content_type(handle.get(), id);
        std::vector<char> data(heif_image_handle_get_metadata_size(handle.get(), id));
        if (!ok(heif_image_handle_get_metadata(handle.get(), id, data.data()))) continue;
        if (type == "Exif" && data.size() > 4) {
            // A big-endian offset to the TIFF header comes first.
            const size_t offset = size_t(uint8_t(data[0])) << 24 | size_t(uint8_t(data[1])) << 16 |
                                  size_t(uint8_t(data[2])) << 8 | size_t(uint8_t(data[3]));
            // Example: a block starting 00 00 00 06 has offset 6, so its TIFF header begins at
            // byte 4 + 6 = 10, and bytes 10 to the end are kept. An offset that reaches past the
            // block leaves *exif as it was.
            if (offset < data.size() - 4) exif->assign(data.begin() + 4 + long(offset), data.end());
        } else if (type == "mime" && content == "application/rdf+xml") {
            xmp->assign(data.begin(), data.end());
        }
    }
    return true;
}

} // namespace imageio
