#include "platform/graphics/PixelConversion.h"

#include "platform/graphics/ParallelRows.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace graphics {

namespace {

bool usable(const PixelFormat& f, size_t rowBytes, int width) {
    return f.isValid() && f.bitsPerComponent == 8 && rowBytes >= size_t(width) * 4;
}

uint8_t premultiplied(unsigned c, unsigned a) {
    return uint8_t((c * a + 127) / 255);
}
uint8_t unpremultiplied(unsigned c, unsigned a) {
    return a == 0 ? 0 : uint8_t(std::min(255u, (c * 255 + a / 2) / a));
}

// A conversion that only moves bytes (and fills skipped or missing alpha with 255), on whole
// pixels read as little-endian words: the compiler turns the row loop into vector code, where the
// byte-by-byte loop below costs several times as much on a photo.
struct ByteMove {
    int shift[4];
    uint32_t mask[4];
    uint32_t fill = 0;

    void row(const uint8_t* s, uint8_t* d, int width) const {
        const int s0 = shift[0], s1 = shift[1], s2 = shift[2], s3 = shift[3];
        const uint32_t m0 = mask[0], m1 = mask[1], m2 = mask[2], m3 = mask[3], f = fill;
        for (int x = 0; x < width; ++x) {
            uint32_t p;
            std::memcpy(&p, s + size_t(x) * 4, 4);
            const uint32_t q = ((p >> s0) & m0) | (((p >> s1) & m1) << 8) | (((p >> s2) & m2) << 16) |
                               (((p >> s3) & m3) << 24) | f;
            std::memcpy(d + size_t(x) * 4, &q, 4);
        }
    }
};

static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");

ByteMove byteMove(const PixelFormat& from, const PixelFormat& to) {
    ByteMove move{};
    for (int i = 0; i < 4; ++i) {
        const Channel ch = to.order[size_t(i)];
        const int source = ch == Channel::X ? -1 : from.indexOf(ch);
        move.shift[i] = source < 0 ? 0 : 8 * source;
        move.mask[i] = source < 0 ? 0 : 0xff;
        if (source < 0) move.fill |= 0xffu << (8 * i);
    }
    return move;
}

} // namespace

bool convertPixels(const uint8_t* src, size_t srcRowBytes, const PixelFormat& srcFormat, uint8_t* dst,
                   size_t dstRowBytes, const PixelFormat& dstFormat, int width, int height) {
    if (!src || !dst || width <= 0 || height <= 0) return false;
    if (!usable(srcFormat, srcRowBytes, width) || !usable(dstFormat, dstRowBytes, width)) return false;

    const int sr = srcFormat.indexOf(Channel::R), sg = srcFormat.indexOf(Channel::G),
              sb = srcFormat.indexOf(Channel::B), sa = srcFormat.indexOf(Channel::A);
    const int dr = dstFormat.indexOf(Channel::R), dg = dstFormat.indexOf(Channel::G),
              db = dstFormat.indexOf(Channel::B), da = dstFormat.indexOf(Channel::A),
              dx = dstFormat.indexOf(Channel::X);
    // Colour needs premultiplying for a premultiplied target or one without alpha (onto black).
    const bool srcPremultiplied = sa < 0 || srcFormat.premultiplied;
    const bool dstPremultiplied = da < 0 || dstFormat.premultiplied;

    // Colour that stays as it is: only its bytes move. Rows may be the same buffer: each pixel is
    // read whole before it is written.
    if (srcPremultiplied == dstPremultiplied) {
        const ByteMove move = byteMove(srcFormat, dstFormat);
        parallelRows(height, size_t(width), [=](int firstRow, int endRow) {
            for (int y = firstRow; y < endRow; ++y)
                move.row(src + size_t(y) * srcRowBytes, dst + size_t(y) * dstRowBytes, width);
        });
        return true;
    }

    // Captured by value: byte stores could alias captured references and force reloads.
    parallelRows(height, size_t(width), [=](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const uint8_t* s = src + size_t(y) * srcRowBytes;
            uint8_t* d = dst + size_t(y) * dstRowBytes;
            for (int x = 0; x < width; ++x, s += 4, d += 4) {
                const unsigned a = sa >= 0 ? s[sa] : 255u;
                uint8_t c[3] = {s[sr], s[sg], s[sb]};
                for (uint8_t& v : c)
                    v = dstPremultiplied ? premultiplied(v, a) : unpremultiplied(v, a);
                d[dr] = c[0];
                d[dg] = c[1];
                d[db] = c[2];
                if (da >= 0) d[da] = uint8_t(a);
                if (dx >= 0) d[dx] = 255;
            }
        }
    });
    return true;
}

} // namespace graphics
