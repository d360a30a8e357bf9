#pragma once
// A colour or grey JPEG decoded top to bottom in bands of rows of three bytes a pixel, R, G, B:
// the bytes readJpeg gives at the stored size and layout, without its fourth byte and without a
// buffer of the whole picture, for callers that keep the pixels in a layout of their own.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace imageio {

enum class JpegBandsOutcome {
    Decoded,
    NotHandled, // no file, not a JPEG, CMYK, or a profile other than sRGB's: decode it another way
    Damaged,
    NoMemory,
};

// Calls `size` once with the picture's width and height (false from it stops the decode, answered
// as NotHandled), then `band` for each band in order: its first row, its row count and its rows,
// `width` x 3 bytes each. Anything either throws is passed on once the decoder is released.
JpegBandsOutcome
decodeJpegBands(const std::string& path, const std::function<bool(int width, int height)>& size,
                const std::function<void(int y, int rows, const uint8_t* const* data)>& band);

} // namespace imageio
