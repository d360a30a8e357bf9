#pragma once
// An XMP packet put into the bytes of a GIF file, as the application extension "XMP DataXMP"
// that other programs read: GIF has no other place for metadata, and neither the image library
// nor Exiv2 writes one.
#include <string>
#include <vector>

namespace imageio {

// Inserts the packet after the logical screen descriptor and its colour table, making the file
// GIF89a. False, with the bytes unchanged, when they are no GIF or the packet holds a NUL byte,
// which would end the extension early.
bool insertGifXmp(std::vector<unsigned char>* file, const std::string& packet);

// The packet of a GIF's XMP extension; empty when there is none.
std::string gifXmp(const std::vector<unsigned char>& file);

} // namespace imageio
