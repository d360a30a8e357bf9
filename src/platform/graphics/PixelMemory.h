#pragma once
// Memory for whole pictures. A fresh buffer of a whole picture costs a page fault per page on its
// first touch; in large ones those faults took longer than decoding a JPEG into them. Large
// buffers are therefore asked for in huge pages where the system gives them.
#include <cstddef>
#include <cstdint>

namespace graphics {

// A buffer of `bytes` bytes, to be freed with std::free; null when memory ran out. Never throws.
uint8_t* allocatePixels(size_t bytes);
// The same, every byte 0.
uint8_t* allocateClearedPixels(size_t bytes);

} // namespace graphics
