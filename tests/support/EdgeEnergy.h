#pragma once
// How much fine detail a picture holds: the mean absolute difference of grey between neighbouring
// pixels, across and down. An enlarged picture has less of it than one made at that size, so a
// picture drawn for a sharp screen can be told from a small one blown up. Header only.
#include <QImage>
#include <cstdlib>

inline double edgeEnergy(const QImage& picture) {
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    if (grey.width() < 2 || grey.height() < 2) return 0;
    double sum = 0;
    for (int y = 0; y + 1 < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        const uchar* below = grey.constScanLine(y + 1);
        for (int x = 0; x + 1 < grey.width(); ++x)
            sum += std::abs(int(row[x + 1]) - int(row[x])) + std::abs(int(below[x]) - int(row[x]));
    }
    return sum / (double(grey.width() - 1) * double(grey.height() - 1));
}

// A picture of grey noise, one random value per pixel from a fixed seed: all detail.
inline QImage greyNoise(int width, int height, unsigned seed = 1) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int v = int(seed >> 24);
            line[x] = qRgb(v, v, v);
        }
    }
    return image;
}
