#pragma once
// Photo files and pictures made in code for the suites that open, edit and save photos. Header only.
#include "controls/ImageAdditional.h"
#include "platform/graphics/Image.h"

#include <OpenImageIO/imageio.h>
#include <QImage>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

// An 8-bit RGB photo of width x height written to path in the format its extension names, pixel
// (x, y) (row 0 on top) of colour(x, y), with the given attributes (say {"Make", "Testmaker"}) and
// an EXIF orientation when orientation > 0. Returns path.
inline std::string writePhoto(const std::string& path, int width, int height,
                              const std::function<std::array<unsigned char, 3>(int x, int y)>& colour,
                              const std::vector<std::pair<std::string, std::string>>& attributes = {},
                              int orientation = 0) {
    auto out = OIIO::ImageOutput::create(path);
    OIIO::ImageSpec spec(width, height, 3, OIIO::TypeDesc::UINT8);
    for (const auto& [name, value] : attributes)
        spec.attribute(name, value);
    if (orientation > 0) spec.attribute("Orientation", orientation);
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::array<unsigned char, 3> c = colour(x, y);
            std::copy(c.begin(), c.end(), &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3]);
        }
    EXPECT_TRUE(out && out->open(path, spec) && out->write_image(OIIO::TypeDesc::UINT8, pixels.data()) &&
                out->close());
    return path;
}

// The same photo in one grey.
inline std::string writePhoto(const std::string& path, int width, int height, unsigned char grey) {
    return writePhoto(path, width, height, [grey](int, int) {
        return std::array<unsigned char, 3>{grey, grey, grey};
    });
}

// A picture of width x height that differs at every pixel: red grows to the right, green downwards.
inline graphics::ImagePtr photo(int width = 96, int height = 64) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(40 + x, 90 + y, 160));
    return ImageAdditional::fromQImage(image);
}
