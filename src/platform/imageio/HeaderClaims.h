#pragma once
// The sizes a file's header claims, checked against the file's own size and a memory budget before
// any reader allocates by them. Readers trust their headers: a few kilobytes claiming huge layers
// or attributes would otherwise cost gigabytes before the reader finds the data missing. The
// headers of PNG, TIFF, OpenEXR and Photoshop files are read here by our own small parsers.
#include <cstdint>
#include <string>

namespace imageio {

// Decoding may take this much memory whatever the file's size (the image made plus the file's own
// rows); beyond it, at most kMaxDecodeBytesPerFileByte per byte of the file, and never more than
// kMaxDecodeBytes.
inline constexpr double kDecodeBytesWithoutSizeCheck = 256.0 * 1024 * 1024;
inline constexpr double kMaxDecodeBytesPerFileByte = 16384;
inline constexpr double kMaxDecodeBytes = 4.0 * 1024 * 1024 * 1024;

// Why an image of width x height pixels with `channels` channels in the file, decoded at
// componentBytes a component, cannot be read from a file of fileBytes bytes; empty when it can.
std::string sizeProblem(double width, double height, int channels, int componentBytes, uintmax_t fileBytes);

// The smallest side of an icon the program reads or writes: the icon reader corrupts its heap
// on smaller ones.
inline constexpr int kSmallestIconSide = 4;

// Why the header of the file at `path`, read by OpenImageIO's `format` reader, is damaged or claims
// more than the budget allows; empty when it is sound or its format has no check here.
std::string headerClaimsProblem(const std::string& format, const std::string& path, uintmax_t fileBytes);

} // namespace imageio
