#pragma once
// An ICC profile put into the bytes of a WebP file: OpenImageIO's WebP writer embeds none, and
// Exiv2 0.27 writes the profile's chunk under a wrong name, which leaves a file no reader opens.
#include <cstdint>
#include <vector>

namespace imageio {

// Adds (or replaces) the "ICCP" chunk after the extended header, making that header when the file
// is a simple one. False, with the bytes unchanged, when they are no WebP file this can follow.
bool embedWebpProfile(std::vector<unsigned char>* file, const std::vector<uint8_t>& icc, int width,
                      int height, bool alpha);

} // namespace imageio
