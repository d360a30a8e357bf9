#pragma once
// A value tree as bytes, for the image helper's messages (IsolatedRead.h): every kind of value
// kept exactly, strings whatever their bytes (the files' metadata is not always UTF-8, which JSON
// cannot carry), and a source's metadata blocks (kMetadataBlocksProperty) as their Exif, IPTC and
// XMP blocks. Other objects have no byte form and are left out. Decoding checks every length
// against what is there, since the bytes come from a process that read a hostile file.
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace imageio {

std::string encodeValue(const foundation::Value& value);
// Empty for bytes that are not a whole encoded value.
std::optional<foundation::Value> decodeValue(std::string_view bytes);

} // namespace imageio
