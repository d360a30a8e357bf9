#pragma once
// HEIF files written with libheif itself, and their metadata read with it: OpenImageIO's HEIF
// writer embeds neither XMP nor a profile, and Exiv2 0.27 finds neither Exif nor XMP in the files
// libheif writes. Written at 8 bits a component (deeper pixels are reduced), RGB or RGBA, at a
// quality 1-100.
#include "platform/imageio/PixelWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace imageio {

struct HeifContent {
    int quality = 90;
    std::vector<char> exif;   // a TIFF-headed Exif block; empty: none
    std::string xmp;          // an XMP packet; empty: none
    std::vector<uint8_t> icc; // the profile; empty: none
};

// The whole file into *bytes; false when the encoder is missing or fails.
bool writeHeif(const OutputPixels& pixels, int width, int height, const HeifContent& content,
               std::vector<unsigned char>* bytes);

// The Exif block (TIFF-headed) and XMP packet of the primary image; false when the file cannot
// be read as HEIF.
bool readHeifMetadata(const std::string& path, std::vector<char>* exif, std::string* xmp);

} // namespace imageio
