#include "platform/quartz/AreaScale.h"
#include "platform/graphics/ParallelRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using quartz::areaScaled;

namespace {

QImage pattern(int w, int h, QImage::Format format) {
    QImage image(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y * 3) & 255, (x ^ y) & 255, (x * y + 11) & 255));
    return image;
}

// The mean of the source area under output pixel (x, y) of one byte, in exact arithmetic.
double areaMean(const QImage& source, QSize size, int x, int y, int byte) {
    const double kx = double(source.width()) / size.width(), ky = double(source.height()) / size.height();
    double sum = 0;
    for (int j = int(y * ky); j < std::min(source.height(), int(std::ceil((y + 1) * ky))); ++j)
        for (int i = int(x * kx); i < std::min(source.width(), int(std::ceil((x + 1) * kx))); ++i) {
            const double cover = (std::min(double(i + 1), (x + 1) * kx) - std::max(double(i), x * kx)) *
                                 (std::min(double(j + 1), (y + 1) * ky) - std::max(double(j), y * ky));
            sum += cover * source.constScanLine(j)[i * 4 + byte];
        }
    return sum / (kx * ky);
}

} // namespace

// Each pixel is the mean of the area it covers, to within the last bit, for reductions by less
// than two, by exactly two and by more, on odd sizes.
TEST(AreaScale, EachPixelIsTheMeanOfTheAreaItCovers) {
    const QImage source = pattern(203, 121, QImage::Format_ARGB32_Premultiplied);
    for (const QSize size : {QSize(150, 100), QSize(101, 60), QSize(61, 23), QSize(203, 40), QSize(1, 1)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        const QImage out = areaScaled(source, size);
        ASSERT_EQ(out.size(), size);
        EXPECT_EQ(out.format(), source.format());
        int worst = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                for (int byte = 0; byte < 4; ++byte) {
                    const double want = areaMean(source, size, x, y, byte);
                    worst =
                        std::max(worst, int(std::ceil(std::fabs(out.constScanLine(y)[x * 4 + byte] - want))));
                }
        EXPECT_LE(worst, 1);
    }
}

// Halving is the rounded mean of each 2x2 block, as the renderer's halved copies are; a flat
// colour stays that colour at any size; the thread count changes no byte.
TEST(AreaScale, HalvesExactlyKeepsFlatColoursAndIgnoresThreads) {
    const QImage source = pattern(240, 130, QImage::Format_RGB32);
    const QImage half = areaScaled(source, QSize(120, 65));
    ASSERT_FALSE(half.isNull());
    for (int y = 0; y < 65; ++y)
        for (int x = 0; x < 120; ++x)
            for (int byte = 0; byte < 4; ++byte) {
                const auto at = [&](int i, int j) { return int(source.constScanLine(j)[i * 4 + byte]); };
                const int sum =
                    at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
                ASSERT_EQ(half.constScanLine(y)[x * 4 + byte], (sum + 2) >> 2) << x << "," << y;
            }

    QImage flat(317, 211, QImage::Format_ARGB32_Premultiplied);
    flat.fill(qRgba(90, 45, 12, 200));
    for (const QSize size : {QSize(316, 210), QSize(200, 97), QSize(7, 3)}) {
        QImage expected(size, flat.format());
        expected.fill(qRgba(90, 45, 12, 200));
        EXPECT_EQ(areaScaled(flat, size), expected);
    }

    const QImage large = pattern(1500, 900, QImage::Format_ARGB32_Premultiplied);
    graphics::setParallelThreads(1);
    const QImage one = areaScaled(large, QSize(1001, 577));
    graphics::setParallelThreads(4);
    const QImage four = areaScaled(large, QSize(1001, 577));
    graphics::setParallelThreads(0);
    EXPECT_EQ(one, four);
}

TEST(AreaScale, OnlyReduces) {
    const QImage source = pattern(40, 30, QImage::Format_RGB32);
    EXPECT_TRUE(areaScaled(source, QSize(41, 20)).isNull());
    EXPECT_TRUE(areaScaled(source, QSize(20, 31)).isNull());
    EXPECT_TRUE(areaScaled(source, QSize(0, 10)).isNull());
    EXPECT_TRUE(areaScaled(QImage(), QSize(1, 1)).isNull());
    EXPECT_TRUE(areaScaled(source.convertToFormat(QImage::Format_RGB888), QSize(20, 15)).isNull());
    EXPECT_EQ(areaScaled(source, source.size()), source);
}
