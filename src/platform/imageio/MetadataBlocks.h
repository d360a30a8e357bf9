#pragma once
// The Exif, IPTC and XMP blocks of a source file, kept whole so that a save carries every tag
// over in its own directory (maker notes, lens and serial numbers, the XMP rating), which a
// trip through OpenImageIO's attributes would lose or move. Read and written with Exiv2.
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations" // Exiv2 0.27 still names std::auto_ptr
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace imageio {

struct MetadataBlocks {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;

    // The blocks of a file; null when it holds none or Exiv2 cannot parse it. Throws std::bad_alloc
    // when memory runs out.
    static std::shared_ptr<const MetadataBlocks> read(const std::string& path);

    // The GPS directory in the platform's key shape ("Latitude" in degrees, "LatitudeRef", ...),
    // for files whose GPS OpenImageIO does not read (TIFF); empty when there is none.
    foundation::Dictionary gpsProperties() const;

    // What a save changes in the carried blocks.
    struct Changes {
        int width = 0;
        int height = 0;
        std::string software;         // empty: kept as it was
        std::vector<uint8_t> profile; // the sRGB profile the file embeds; empty: colour tags kept
    };
    // The blocks as a save writes them into a file of `format`: only values a writer can take
    // (no empty or blank text, no Exif value of a type or count its tag does not take, IPTC as
    // validIptc leaves it); orientation 1, the pixel size, the software, no embedded thumbnail (it
    // shows the old picture); with a profile, Exif and XMP colour tags that say sRGB (ColorSpace 1,
    // interoperability index R98). Where the format has no IPTC block (WebP, HEIF, JPEG 2000, GIF)
    // IPTC becomes the XMP properties the XMP does not have yet; GIF, which keeps XMP alone, gets
    // the Exif the same way.
    MetadataBlocks saved(const Changes& changes, const std::string& format) const;
    // Writes saved(changes, format) into the bytes of an image file of that format (the profile is
    // the writer's to embed): with Exiv2, IPTC encoded by IptcRecords, and GIF's XMP by GifXmp.
    // False, with the bytes unchanged, when they cannot be written.
    bool writeTo(std::vector<unsigned char>* file, const Changes& changes, const std::string& format) const;

    // Formats whose files take the blocks whole through writeTo, as Exiv2 and the sources read
    // them back (OpenImageIO format names).
    static bool canHold(const std::string& format);
    // Those and the formats that take what they can of the blocks through writeTo: JPEG 2000
    // (Exif and XMP boxes) and GIF (XMP alone), whose metadata the sources do not read.
    static bool canTake(const std::string& format);
};

} // namespace imageio
