#pragma once
// A file being written: one image with its properties, in the format of a type identifier.
// Nothing appears at the path until finalize() has encoded the image, written the bytes into a
// temporary file beside it (".opalene-save-XXXXXX.tmp"), checked every write and the close, and
// renamed that over the path, so a failed save (a full disk, a writer's error) never damages an
// existing file and leaves nothing behind. Temporaries older than a day that killed saves left
// in the folder are removed when a save starts; no other file is touched.
//
// Properties read (the rest is ignored):
// - "kCGImageDestinationLossyCompressionQuality": 0-1, for JPEG, WebP and HEIF;
// - "{TIFF}" "Compression": TIFF codes 1 (none, the default), 5 (LZW), 7 (JPEG), 8 and 32946
//   (deflate), 32773 (PackBits);
// - "Depth": 16 for 16 bits per component where the format has them, else 8; OpenEXR is
//   always written as half floats;
// - the metadata dictionaries ("{TIFF}", "{Exif}", "{GPS}") and "DPIWidth", "DPIHeight", written
//   as far as the format holds them, empty and over-long texts left out. When the properties
//   carry a source's blocks (kMetadataBlocksProperty) and carriesMetadata(type), those are copied
//   instead, checked first (MetadataBlocks::saved): IPTC where the format has an IPTC block, else
//   as XMP properties that the XMP does not have yet; GIF holds XMP alone, so Exif goes there too.
//   Either way the orientation is written as 1 and the pixel dimensions as the image's size.
// Files of sRGB pixels (all but OpenEXR and Radiance) embed the sRGB profile where the format
// holds one, and their Exif and XMP colour tags say sRGB. Alpha is written only where the format
// holds it and the image is not opaque throughout.
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <string>
#include <vector>

namespace imageio {

inline constexpr const char* kLossyCompressionQuality = "kCGImageDestinationLossyCompressionQuality";
// failureReason() when the disk (or the user's quota) had no room.
inline constexpr const char* kDiskFullReason = "There is not enough space on the disk.";

class ImageDestination {
  public:
    // Null for a type that cannot be written, or a path that is a folder or lies in a folder
    // that does not exist or cannot be written to.
    static std::unique_ptr<ImageDestination> createWithPath(const std::string& path, const std::string& type);
    // Whether files of the type keep a photo's Exif, IPTC and XMP (in some form), so that a save
    // panel can say when they would be lost.
    static bool carriesMetadata(const std::string& type);

    // The image to write; a destination takes one, so a second makes finalize() fail.
    void addImage(graphics::ImagePtr image, foundation::Dictionary properties);
    // Off: finalize() fails instead of replacing a file at the path, also one that appeared
    // while the image was being encoded. On by default, as a save over the opened file needs.
    void setReplacesExistingFile(bool replaces) { replaces_ = replaces; }
    // On: the image is encoded in the image helper's process (IsolatedWrite.h) while a helper
    // program is set, so that an encoder's abort or runaway fails the save instead of ending this
    // process; the file is still made, synced and renamed here. Off by default.
    void setEncodesApart(bool apart) { encodesApart_ = apart; }
    // Writes the file; true only when the image and its metadata were all written. Once.
    bool finalize();
    // The encoding half of finalize(), as the image helper runs it: the image encoded as `type`
    // and its bytes written into `fd`, an open file (named `file` for the writers that write a
    // file themselves), not yet synced. Empty when written, else why not, as failureReason().
    static std::string encodeIntoFile(int fd, const std::string& file, const std::string& type,
                                      graphics::ImagePtr image, foundation::Dictionary properties);
    // Why finalize() failed, in words for the user: kDiskFullReason for a full disk, else the
    // system's words when it gave a cause ("File too large" past the file size limit), also when
    // a writer that writes its own file did not say; empty before a failure.
    const std::string& failureReason() const { return failure_; }

  private:
    ImageDestination(std::string path, std::string type, std::string format)
        : path_(std::move(path)), type_(std::move(type)), format_(std::move(format)) {}
    // Encodes into `fd` (see encodeIntoFile).
    std::string writeEncoded(int fd, const std::string& file) const;
    // The whole file into *bytes; `file` is where writers that need a file write it.
    bool encode(const std::string& file, std::vector<unsigned char>* bytes) const;

    std::string path_;
    std::string type_;
    std::string format_; // OpenImageIO's name of the format
    graphics::ImagePtr image_;
    foundation::Dictionary properties_;
    int added_ = 0;
    bool finalized_ = false;
    bool replaces_ = true;
    bool encodesApart_ = false;
    std::string failure_;
};

} // namespace imageio
