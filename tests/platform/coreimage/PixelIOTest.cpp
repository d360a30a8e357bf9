/*
 * Checks coreimage::readPixels, which converts packed 8- or 16-bit pixels in several channel
 * orders into premultiplied RGBA floats, against formulaRead, a plain per-component version of the
 * same conversion. Every layout is run over several lengths, and the floats must match bit for
 * bit. The first eight bytes alternate 0 and 255, so the extreme values are always covered.
 */
#include "platform/coreimage/PixelIO.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using graphics::Channel;
using graphics::PixelFormat;

// The documented reading, one component at a time: stored value over its maximum, colour
// multiplied by alpha when stored straight, opaque without alpha; R, G, B, A out.
std::vector<float> formulaRead(const std::vector<uint8_t>& src, const PixelFormat& format, int count) {
    // Four floats for each pixel, always in R, G, B, A order, whatever the stored order.
    std::vector<float> out(size_t(count) * 4);
    const int size = format.bitsPerComponent / 8;
    const auto load = [&](size_t at) {
        // 8-bit values are divided by 255 and 16-bit values by 65535, so both maxima read as
        // exactly 1.
        if (size == 1) return float(src[at]) * (1.0f / 255.0f);
        uint16_t v;
        // memcpy reads the 16-bit value in host byte order without assuming src is aligned.
        std::memcpy(&v, &src[at], 2);
        return float(v) / 65535.0f;
    };
    for (int i = 0; i < count; ++i) {
        const size_t pixel = size_t(i) * 4 * size_t(size);
        const int a = format.indexOf(Channel::A);
        // A format with no A channel, such as the X layout, reads as opaque.
        const float alpha = a >= 0 ? load(pixel + size_t(a * size)) : 1.0f;
        const Channel colours[3] = {Channel::R, Channel::G, Channel::B};
        for (int c = 0; c < 3; ++c) {
            float v = load(pixel + size_t(format.indexOf(colours[c]) * size));
            // Straight colour is premultiplied here, so a stored 255 with alpha 0 reads as 0.
            if (a >= 0 && !format.premultiplied) v *= alpha;
            out[size_t(i) * 4 + size_t(c)] = v;
        }
        out[size_t(i) * 4 + 3] = alpha;
    }
    return out;
}

} // namespace

// The vectorised spans (16-bit RGBA, 8-bit BGRA premultiplied) and the general ones read every
// pixel exactly as the formula does, at lengths that leave every kind of tail.
TEST(PixelIO, ReadingGivesTheFormulasFloatsForEveryLayoutAndLength) {
    struct Case {
        int bits;
        std::array<Channel, 4> order;
        bool premultiplied;
    };
    const Case cases[] = {
        {16, {Channel::R, Channel::G, Channel::B, Channel::A}, true},
        {8, {Channel::B, Channel::G, Channel::R, Channel::A}, true},
        {8, {Channel::R, Channel::G, Channel::B, Channel::A}, true},
        {8, {Channel::B, Channel::G, Channel::R, Channel::A}, false},
        {8, {Channel::A, Channel::R, Channel::G, Channel::B}, true},
        {8, {Channel::B, Channel::G, Channel::R, Channel::X}, false},
        {16, {Channel::R, Channel::G, Channel::B, Channel::A}, false},
        {16, {Channel::B, Channel::G, Channel::R, Channel::A}, true},
    };
    std::mt19937 random(7);
    for (const Case& c : cases) {
        PixelFormat format;
        format.bitsPerComponent = c.bits;
        format.order = c.order;
        format.premultiplied = c.premultiplied;
        ASSERT_TRUE(format.isValid());
        // The counts fall just below, on and just above multiples of 4 and 16, plus one long run
        // of 333.
        for (int count : {1, 3, 4, 5, 16, 17, 333}) {
            std::vector<uint8_t> src(size_t(count) * size_t(format.bytesPerPixel()));
            for (size_t i = 0; i < src.size(); ++i)
                src[i] = i < 8 ? uint8_t(i % 2 ? 255 : 0) : uint8_t(random());
            // Filled with -1 so that any component readPixels leaves unwritten fails the
            // comparison.
            std::vector<float> out(size_t(count) * 4, -1.0f);
            coreimage::readPixels(src.data(), format, count, out.data());
            const std::vector<float> expected = formulaRead(src, format, count);
            // ASSERT_EQ compares the floats exactly, with no tolerance.
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ(out[i], expected[i]) << c.bits << " bits, layout " << int(c.order[0]) << ", count "
                                               << count << ", component " << i;
        }
    }
}
