/*
 * Renders stored pixels, kept in blocks whose rows run top-down, into y-up float output at 4
 * floats per pixel, and finds the raw bytes of a single pixel. Both methods turn a y-up position
 * into a row counted from the image's top and a column from its left, then into a block and an
 * offset within it.
 */
#include "platform/coreimage/BitmapImage.h"

#include "platform/coreimage/PixelIO.h"

#include <algorithm>
#include <cstring>

namespace coreimage {

BitmapImage::BitmapImage(TiledPixels pixels, int originX, int originY)
    : Image(graphics::Rect(originX, originY, pixels.width, pixels.height)),
      pixels_(std::move(pixels)), bounds_{originX, originY, pixels_.width, pixels_.height} {}

void BitmapImage::render(const PixelRect& rect, float* out) const {
    const PixelRect inside = rect.intersection(bounds_);
    // The whole output is zeroed only when part of the requested rect lies outside the image, so
    // uncovered pixels come out transparent.
    if (inside != rect) std::memset(out, 0, rect.area() * 4 * sizeof(float));
    if (inside.isEmpty()) return;

    const TiledPixels& p = pixels_;
    const size_t pixelBytes = size_t(p.format.bytesPerPixel());
    const int tilesAcross = (p.width + p.tileWidth - 1) / p.tileWidth;
    for (int y = inside.y; y < inside.maxY(); ++y) {
        // Flips y into a row counted from the top: with bounds starting at y 0 and 10 pixels high,
        // y 0 is row 9.
        const int fromTop = bounds_.maxY() - 1 - y;
        const int tileRow = fromTop / p.tileHeight;
        const size_t rowOffset = size_t(fromTop % p.tileHeight) * p.rowBytes;
        // Output rows are rect.width pixels apart, and writing starts at the first column that
        // lies inside the image.
        float* dst = out + (size_t(y - rect.y) * size_t(rect.width) + size_t(inside.x - rect.x)) * 4;
        int column = inside.x - bounds_.x;
        const int endColumn = inside.maxX() - bounds_.x;
        while (column < endColumn) {
            const int tileColumn = column / p.tileWidth;
            // Each pass is limited to the current block: with blocks 256 wide, column 250 and
            // endColumn 300 give 6 pixels, then the next pass starts at column 256.
            const int count = std::min(endColumn, (tileColumn + 1) * p.tileWidth) - column;
            const uint8_t* tile = p.tiles[size_t(tileRow * tilesAcross + tileColumn)].get();
            readPixels(tile + rowOffset + size_t(column % p.tileWidth) * pixelBytes, p.format, count, dst);
            dst += size_t(count) * 4;
            column += count;
        }
    }
}

const uint8_t* BitmapImage::storedPixels(int x, int y, int& run) const {
    run = 0;
    if (x < bounds_.x || x >= bounds_.maxX() || y < bounds_.y || y >= bounds_.maxY()) return nullptr;
    const TiledPixels& p = pixels_;
    const int tilesAcross = (p.width + p.tileWidth - 1) / p.tileWidth;
    const int fromTop = bounds_.maxY() - 1 - y, column = x - bounds_.x;
    const int tileColumn = column / p.tileWidth;
    // The run ends at the block's right edge or at the image's right edge, whichever comes first,
    // so a final, narrower block column is not overrun.
    run = std::min(p.width, (tileColumn + 1) * p.tileWidth) - column;
    const uint8_t* tile = p.tiles[size_t((fromTop / p.tileHeight) * tilesAcross + tileColumn)].get();
    return tile + size_t(fromTop % p.tileHeight) * p.rowBytes +
           size_t(column % p.tileWidth) * size_t(p.format.bytesPerPixel());
}

} // namespace coreimage
