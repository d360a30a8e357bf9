/*
 * Prepares a graphics::Image's pixels for an OIIO writer as packed R, G, B with alpha optional, in
 * 8 bits, 16 bits or float. outputPixels either points straight into the image when its layout
 * already suits, or fills out->storage with repack. In the second case it can then decode sRGB to
 * linear float. isOpaque scans the alpha component so callers can tell whether alpha carries
 * anything.
 */
#include "platform/imageio/PixelWriter.h"

#include "platform/graphics/ParallelRows.h"
#include "platform/imageio/ColorConversion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <type_traits>

namespace imageio {

namespace {

using graphics::Channel;

template <typename T> constexpr double fullValue() {
    if constexpr (std::is_floating_point_v<T>)
        return 1.0;
    else
        return double(std::numeric_limits<T>::max());
}

// Copies into packed R, G, B(, A) of type Out, dividing premultiplied colour by alpha.
template <typename In, typename Out> void repack(const graphics::Image& image, int channels, uint8_t* to) {
    const graphics::PixelFormat& f = image.format();
    const int index[4] = {f.indexOf(Channel::R), f.indexOf(Channel::G), f.indexOf(Channel::B),
                          f.indexOf(Channel::A)};
    const bool divide = f.premultiplied && index[3] >= 0;
    // For example, 16-bit into float scales by 1/65535; same-type copies scale by 1.
    const double scale = fullValue<Out>() / fullValue<In>();
    const int width = image.width();
    graphics::parallelRows(image.height(), size_t(width), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const In* s = reinterpret_cast<const In*>(image.row(y));
            Out* d = reinterpret_cast<Out*>(to) + size_t(y) * size_t(width) * size_t(channels);
            for (int x = 0; x < width; ++x, s += 4, d += channels) {
                const double a = index[3] >= 0 ? double(s[index[3]]) : fullValue<In>();
                for (int c = 0; c < channels; ++c) {
                    double v = double(s[index[c]]);
                    // 8-bit example: R=64 with A=128 gives 64·255/128 = 127.5, which rounds to
                    // 128; alpha 0 gives colour 0.
                    if (divide && c < 3) v = a > 0 ? v * fullValue<In>() / a : 0;
                    v *= scale;
                    if constexpr (std::is_floating_point_v<Out>)
                        d[c] = Out(v);
                    else
                        d[c] = Out(std::clamp(std::round(v), 0.0, fullValue<Out>()));
                }
            }
        }
    });
}

template <typename In> void repackAs(const graphics::Image& image, int channels, bool toFloat, uint8_t* to) {
    // Output keeps the input's type unless float is asked for.
    if (toFloat)
        repack<In, float>(image, channels, to);
    else
        repack<In, In>(image, channels, to);
}

template <typename T> bool opaqueRows(const graphics::Image& image, int a) {
    const T full = T(fullValue<T>());
    for (int y = 0; y < image.height(); ++y) {
        const T* s = reinterpret_cast<const T*>(image.row(y));
        for (int x = 0; x < image.width(); ++x)
            if (s[4 * x + a] < full) return false;
    }
    return true;
}

} // namespace

bool isOpaque(const graphics::Image& image) {
    const graphics::PixelFormat& f = image.format();
    if (!f.hasAlpha()) return true;
    const int a = f.indexOf(Channel::A);
    if (f.bitsPerComponent == 8) return opaqueRows<uint8_t>(image, a);
    if (f.bitsPerComponent == 16) return opaqueRows<uint16_t>(image, a);
    return opaqueRows<float>(image, a);
}

bool outputPixels(const graphics::Image& image, bool linear, bool alpha, OutputPixels* out) {
    const graphics::PixelFormat& f = image.format();
    const int bits = f.bitsPerComponent;
    out->channels = f.hasAlpha() && alpha ? 4 : 3;
    const int r = f.indexOf(Channel::R);
    // Colour alone is read in place from any four-byte layout with R, G, B in a row.
    const bool alphaInPlace = out->channels == 3 || f.indexOf(Channel::A) == r + 3;
    // Linear output or premultiplied alpha always needs a copy. For example, B,G,R,A has R at 2
    // and B at 0, so it is repacked.
    const bool inPlace = !linear && r + 2 == f.indexOf(Channel::B) && f.indexOf(Channel::G) == r + 1 &&
                         (!f.hasAlpha() || (alphaInPlace && !f.premultiplied));
    const bool toFloat = linear || bits == 32;
    out->type = toFloat ? OIIO::TypeDesc::FLOAT : bits == 16 ? OIIO::TypeDesc::UINT16 : OIIO::TypeDesc::UINT8;
    const size_t bytes = out->type.size();
    if (inPlace) {
        // Data starts at R's component, so X,R,G,B begins one component in, and each pixel still
        // steps 4 components.
        out->data = image.data() + size_t(r) * bytes;
        out->xstride = OIIO::stride_t(4 * bytes);
        out->ystride = OIIO::stride_t(image.rowBytes());
        return true;
    }
    const size_t row = size_t(image.width()) * size_t(out->channels) * bytes;
    try {
        // Out of memory is reported as false rather than thrown.
        out->storage.resize(row * size_t(image.height()));
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint8_t* to = out->storage.data();
    if (bits == 8)
        repackAs<uint8_t>(image, out->channels, toFloat, to);
    else if (bits == 16)
        repackAs<uint16_t>(image, out->channels, toFloat, to);
    else
        repackAs<float>(image, out->channels, toFloat, to);
    // Runs on the repacked floats, so repack's division by alpha has already happened.
    if (linear)
        decodeSRGBToLinear(reinterpret_cast<float*>(to), row, image.width(), image.height(), out->channels);
    out->data = to;
    out->xstride = OIIO::stride_t(size_t(out->channels) * bytes);
    out->ystride = OIIO::stride_t(row);
    return true;
}

} // namespace imageio
