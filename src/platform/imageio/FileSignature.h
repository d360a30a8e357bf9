#pragma once
// Which reader opens a file, told by our own code from the file's first bytes: only the formats of
// the type table (TypeTable.h) are ever opened, never a reader the library would pick by probing
// all of its plugins (some of those end the process on hostile headers).
#include <cstddef>
#include <cstdint>
#include <string>

namespace imageio {

// How many of a file's first bytes formatOfContent looks at.
inline constexpr size_t kSignatureBytes = 64;

// The OpenImageIO format name of the table's reader for a file starting with `head` (its first
// kSignatureBytes, fewer when the file is shorter) of `fileBytes` bytes, named `path`; empty when
// none of the table's formats matches. Formats with a signature go by content whatever the name;
// Targa, which has none, only by its extension and a sound header; camera raw only by a raw
// extension of the table and a raw or TIFF container signature.
std::string formatOfContent(const uint8_t* head, size_t size, uintmax_t fileBytes, const std::string& path);

} // namespace imageio
