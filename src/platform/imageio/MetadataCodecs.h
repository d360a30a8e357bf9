#pragma once
// OpenImageIO's own Exif, XMP, IPTC and ICC codecs, as its readers and writers use them. Declared
// here because their header, tiffutils.h, needs libtiff's headers, which nothing else here needs.
#include <OpenImageIO/imageio.h>

#include <string>
#include <vector>

OIIO_NAMESPACE_BEGIN
OIIO_API bool decode_exif(cspan<uint8_t> exif, ImageSpec& spec);
OIIO_API bool decode_xmp(string_view xml, ImageSpec& spec);
OIIO_API bool decode_iptc_iim(const void* iptc, int length, ImageSpec& spec);
OIIO_API bool decode_icc_profile(cspan<uint8_t> icc, ImageSpec& spec, std::string& error);
OIIO_API void encode_exif(const ImageSpec& spec, std::vector<char>& blob, endian endianreq);
OIIO_NAMESPACE_END
