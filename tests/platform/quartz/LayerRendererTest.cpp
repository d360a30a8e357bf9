#include "platform/quartz/LayerRenderer.h"
#include "platform/quartz/Layer.h"
#include "platform/quartz/Transaction.h"
#include "support/UiApplication.h"
#include "support/VirtualClock.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>

using namespace quartz;
using graphics::Rect;

namespace {

// Vertical stripes `width` pixels wide, black and white in turn.
std::shared_ptr<const QImage> stripes(int w, int h, int width) {
    auto image = std::make_shared<QImage>(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->setPixel(x, y, (x / width) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

// The tree rendered into a device of `ratio` pixels per point, as a screen of that ratio paints.
QImage render(Layer& root, QSize points, double ratio) {
    QImage device(QSize(int(points.width() * ratio), int(points.height() * ratio)), QImage::Format_RGB32);
    device.setDevicePixelRatio(ratio);
    device.fill(Qt::red);
    QPainter painter(&device);
    LayerRenderer::render(painter, root, points.height(), Clock::now());
    painter.end();
    return device;
}

// The smallest difference in grey between neighbouring device columns along one row.
int weakestContrast(const QImage& image, int row, int from, int to) {
    int weakest = 255;
    for (int x = from; x < to - 1; ++x)
        weakest = std::min(weakest, std::abs(qGray(image.pixel(x, row)) - qGray(image.pixel(x + 1, row))));
    return weakest;
}

} // namespace

TEST(LayerRendererDensity, OnePixelStripesKeepTheirContrastAtTwoDevicePixelsAPoint) {
    QApplication& app = uiApplication();
    (void)app;
    VirtualClock clock;
    struct Case {
        int contentsWidth, stripeWidth;
        const char* what;
    } cases[] = {{200, 1, "one contents pixel a device pixel"},
                 {400, 2, "contents drawn at half size: the scaled copy"}};
    for (const Case& c : cases) {
        auto root = std::make_shared<Layer>();
        Transaction::begin();
        Transaction::setDisableActions(true);
        root->setFrame(Rect(0, 0, 120, 70));
        auto picture = std::make_shared<Layer>();
        root->addSublayer(picture);
        picture->setFrame(Rect(10, 10, 100, 50)); // 200 x 100 device pixels
        picture->setContents(stripes(c.contentsWidth, c.contentsWidth / 2, c.stripeWidth));
        Transaction::commit();
        const QImage shown = render(*root, QSize(120, 70), 2.0);
        ASSERT_EQ(shown.width(), 240);
        // Inside the picture every device column differs fully from the next.
        for (int row : {30, 70, 110})
            EXPECT_GT(weakestContrast(shown, row, 22, 218), 200) << c.what << ", row " << row;
        // The picture stands where its frame says, in device pixels.
        EXPECT_EQ(QColor(shown.pixel(19, 70)), QColor(Qt::red)) << c.what;
        EXPECT_NE(QColor(shown.pixel(21, 70)), QColor(Qt::red)) << c.what;
        // At one pixel a point the same stripes are too fine to show: they blend to grey.
        const QImage flat = render(*root, QSize(120, 70), 1.0);
        EXPECT_NEAR(qGray(flat.pixel(60, 35)), 128, 20) << c.what;
    }
}
