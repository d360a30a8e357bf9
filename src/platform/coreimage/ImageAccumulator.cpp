/*
 * Keeps a fixed pixel area as a grid of equal square tiles. Every tile starts out as one shared
 * all-zero block, and a tile is copied only when it is written while another owner still holds it.
 * image() wraps the current tile pointers in a BitmapImage and caches it; every write drops that
 * cache first, so its tiles count as in use and are copied, while an old snapshot keeps the
 * contents it had. setImage renders an image into the tiles, and updatePixels lets a caller edit
 * the bytes in place, one tile piece at a time.
 */
#include "platform/coreimage/ImageAccumulator.h"

#include "platform/coreimage/BitmapImage.h"
#include "platform/coreimage/Tiling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>

namespace coreimage {

namespace {

// Upper bound, in pixels, on each side of the extent and on the distance of its origin from zero.
constexpr double kMaxSide = double(1 << 20);

std::shared_ptr<uint8_t> newTile(size_t bytes) {
    uint8_t* p = new uint8_t[bytes];
    // The array deleter is required because the block comes from new[].
    return std::shared_ptr<uint8_t>(p, std::default_delete<uint8_t[]>());
}

} // namespace

std::unique_ptr<ImageAccumulator>
ImageAccumulator::imageAccumulatorWithExtent(const graphics::Rect& extent,
                                             const graphics::PixelFormat& format) {
    if (extent.isEmpty() || extent.isInfinite()) return nullptr;
    // Rejects formats that have no alpha and formats with 32-bit components.
    if (!format.isValid() || !format.hasAlpha() || format.bitsPerComponent == 32) return nullptr;
    const graphics::Rect whole = extent.integral();
    if (!(whole.width() <= kMaxSide && whole.height() <= kMaxSide && std::fabs(whole.minX()) <= kMaxSide &&
          std::fabs(whole.minY()) <= kMaxSide))
        return nullptr;
    try {
        const size_t bytes = size_t(kTileSize) * kTileSize * size_t(format.bytesPerPixel());
        auto zero = newTile(bytes);
        // This all-zero block is the transparent contents of every tile that has not been written
        // yet.
        std::memset(zero.get(), 0, bytes);
        return std::unique_ptr<ImageAccumulator>(new ImageAccumulator(whole, format, std::move(zero)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

ImageAccumulator::ImageAccumulator(const graphics::Rect& extent, const graphics::PixelFormat& format,
                                   std::shared_ptr<uint8_t> zeroTile)
    : extent_(extent), format_(format), pixels_(pixelsInside(extent)),
      tileBytes_(size_t(kTileSize) * kTileSize * size_t(format.bytesPerPixel())),
      tileRowBytes_(size_t(kTileSize) * size_t(format.bytesPerPixel())),
      tilesAcross_((pixels_.width + kTileSize - 1) / kTileSize), zeroTile_(std::move(zeroTile)) {
    const size_t tilesDown = size_t((pixels_.height + kTileSize - 1) / kTileSize);
    // Every slot starts out sharing zeroTile_; the member keeps that block's use count above one,
    // so the first write to any tile copies it.
    tiles_.assign(size_t(tilesAcross_) * tilesDown, zeroTile_);
}

ImagePtr ImageAccumulator::image() const {
    if (!snapshot_) {
        TiledPixels pixels{format_,
                           pixels_.width,
                           pixels_.height,
                           kTileSize,
                           kTileSize,
                           tileRowBytes_,
                           {tiles_.begin(), tiles_.end()}};
        snapshot_ = std::make_shared<BitmapImage>(std::move(pixels), pixels_.x, pixels_.y);
    }
    return snapshot_;
}

bool ImageAccumulator::setImage(const ImagePtr& image) {
    return setImage(image, extent_);
}

bool ImageAccumulator::setImage(const ImagePtr& image, const graphics::Rect& dirtyRect) {
    if (!image) return false;
    // Let go of the cached snapshot first: if nobody else holds it, its blocks are ours again.
    snapshot_.reset();
    // A dirty rect that lies entirely outside the extent leaves nothing to render, yet the call
    // still answers true.
    const PixelRect area = pixelsCovering(dirtyRect).intersection(pixels_);
    const int top = pixels_.maxY();
    const size_t pixelBytes = size_t(format_.bytesPerPixel());
    try {
        forEachTile(area, pixels_.x, top, [&](const PixelRect& piece) {
            // Each piece is placed in a tile by its top-left corner, so it must fit within a
            // single tile.
            const int column = (piece.x - pixels_.x) / kTileSize, fromTop = top - piece.maxY();
            uint8_t* tile = writableTile(size_t(fromTop / kTileSize) * size_t(tilesAcross_) + size_t(column));
            uint8_t* dst = tile + size_t(fromTop % kTileSize) * tileRowBytes_ +
                           size_t((piece.x - pixels_.x) % kTileSize) * pixelBytes;
            renderRows(*image, piece, dst, tileRowBytes_, format_);
        });
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

uint8_t* ImageAccumulator::writableTile(size_t index) {
    std::shared_ptr<uint8_t>& tile = tiles_[index];
    // Only snapshots (and the shared transparent block) add users, and they never write.
    if (tile.use_count() > 1) {
        auto own = newTile(tileBytes_);
        std::memcpy(own.get(), tile.get(), tileBytes_);
        tile = std::move(own);
    }
    return tile.get();
}

void ImageAccumulator::updatePixels(const PixelRect& area, PieceWriter fn, void* state) {
    const PixelRect inside = area.intersection(pixels_);
    if (inside.isEmpty()) return;
    snapshot_.reset();
    const int top = pixels_.maxY();
    const size_t pixelBytes = size_t(format_.bytesPerPixel());
    // Walks band by band of tile rows from the top. With 4-pixel tiles, covering rows 2 through 8
    // from the top gives bands 2–3, 4–7 and 8, and each band is split along tile columns in the
    // same way.
    for (int fromTop = top - inside.maxY(); fromTop < top - inside.y;) {
        const int tileRow = fromTop / kTileSize;
        const int rows = std::min((tileRow + 1) * kTileSize, top - inside.y) - fromTop;
        for (int column = inside.x - pixels_.x; column < inside.maxX() - pixels_.x;) {
            const int tileColumn = column / kTileSize;
            const int count = std::min((tileColumn + 1) * kTileSize, inside.maxX() - pixels_.x) - column;
            uint8_t* tile = writableTile(size_t(tileRow) * size_t(tilesAcross_) + size_t(tileColumn));
            uint8_t* row =
                tile + size_t(fromTop % kTileSize) * tileRowBytes_ + size_t(column % kTileSize) * pixelBytes;
            // The piece's y is its bottom edge in y-up pixels, recovered from the band's top row
            // and its height.
            fn(state, PixelRect{pixels_.x + column, top - fromTop - rows, count, rows}, row, tileRowBytes_);
            column += count;
        }
        fromTop += rows;
    }
}

void ImageAccumulator::clear() {
    snapshot_.reset();
    // No memory is allocated; a snapshot still holding the old tiles keeps them alive.
    for (auto& tile : tiles_)
        tile = zeroTile_;
}

} // namespace coreimage
