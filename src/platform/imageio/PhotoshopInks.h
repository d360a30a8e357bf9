#pragma once
// The inks of a CMYK Photoshop file's merged picture, read by our own code. The image library's
// Photoshop reader turns inks into RGB by the plain formula, and its raw channels take the black
// ink for alpha and blend it away; files with a CMYK profile need the inks as stored, for the
// profile (ColorConversion.h).
#include <cstddef>
#include <cstdint>
#include <string>

namespace imageio {

// Whether the Photoshop file at `path` holds CMYK of 8 or 16 bits a component.
bool isPhotoshopInks(const std::string& path);

// The four inks of every pixel of the merged picture (0 no ink, full value full ink), packed C, M, Y,
// K of `bitsPerComponent` (8 or 16, native order) into `out`, rows `outRow` bytes apart. The file's
// width and height must be `width` and `height`. False with *failure set when the data is damaged or
// cut short.
bool readPhotoshopInks(const std::string& path, int width, int height, int bitsPerComponent, uint8_t* out,
                       size_t outRow, std::string* failure);

} // namespace imageio
