/*
 * Checks SampleCIView, which draws a core-image picture scaled over a virtual frame. The static
 * sourceRect and scaledImageFromImage helpers are tested as plain functions. The widget tests grab
 * or paint a real view and check which colour lands at given view pixels. Test pictures come from
 * two builders that fill a premultiplied RGBA QImage and copy its bytes into an engine image.
 * SpyView counts bounds-hook calls and records each paint rectangle before the base painting runs,
 * so a test can clear the record after the first paint and see what a later setImage repaints.
 */
#include "imageview/SampleCIView.h"
#include "platform/coreimage/Image.h"
#include "support/UiApplication.h"

#include <QPaintEvent>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

using graphics::Rect;

// Solid bitmaps, one colour per column band, as engine images.
coreimage::ImagePtr bands(int w, int h, std::vector<QColor> colours) {
    // The band index is x * count / w in integer division, so 8 columns and two colours give
    // columns 0-3 the first colour and 4-7 the second.
    QImage q(w, h, QImage::Format_RGBA8888_Premultiplied);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            q.setPixelColor(x, y, colours[size_t(x * int(colours.size()) / w)]);
    // The bytes are copied with the QImage's own row stride, and the channel list follows the R,
    // G, B, A byte order of Format_RGBA8888.
    graphics::PixelFormat format{
        8, {graphics::Channel::R, graphics::Channel::G, graphics::Channel::B, graphics::Channel::A}, true};
    return coreimage::Image::imageWithCGImage(
        graphics::Image::copy(q.constBits(), w, h, size_t(q.bytesPerLine()), format));
}

// Rows with y < h / 2 take the top colour, so for h = 4 the first two bitmap rows are top and the
// last two bottom.
coreimage::ImagePtr rows(int w, int h, QColor top, QColor bottom) {
    QImage q(w, h, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            q.setPixelColor(x, y, y < h / 2 ? top : bottom);
    graphics::PixelFormat format{
        8, {graphics::Channel::R, graphics::Channel::G, graphics::Channel::B, graphics::Channel::A}, true};
    return coreimage::Image::imageWithCGImage(
        graphics::Image::copy(q.constBits(), w, h, size_t(q.bytesPerLine()), format));
}

class SpyView : public SampleCIView {
  public:
    using SampleCIView::SampleCIView;
    int boundsChanges = 0;
    std::vector<QRect> painted;

  protected:
    void viewBoundsDidChange(const Rect&) override { ++boundsChanges; }
    void paintEvent(QPaintEvent* event) override {
        painted.push_back(event->rect());
        SampleCIView::paintEvent(event);
    }
};

// One sourceRect call and its answer; expected is empty where no pixels should be drawn.
struct SourceCase {
    const char* what;
    Rect realFrame, frame, extent, visible;
    std::optional<Rect> expected;
};

} // namespace

// First case: 1000 points over 500 pixels is two points per pixel, and the visible rectangle
// starts 200 points into the virtual frame, so it begins at pixel 100 and its 400 by 300 points
// cover 200 by 150 pixels.
TEST(SampleCIViewSource, MapsTheVisibleRectangleOntoImagePixels) {
    // In the right-edge case the left edge 5 / 2 = 2.5 lands on pixel 3 and the result is cut to
    // end at the image's right edge 10, giving width 7; the top case does the same along y.
    const SourceCase cases[] = {
        {"offset virtual frame, two points per pixel", Rect(-200, 0, 1000, 600), Rect(0, 0, 400, 300),
         Rect(0, 0, 500, 300), Rect(0, 0, 400, 300), Rect(100, 0, 200, 150)},
        {"one point per pixel, part of the view", Rect(0, 0, 50, 40), Rect(0, 0, 50, 40), Rect(0, 0, 50, 40),
         Rect(10, 20, 5, 6), Rect(10, 20, 5, 6)},
        {"a rounding overshoot on the right is trimmed", Rect(0, 0, 20, 20), Rect(0, 0, 20, 20),
         Rect(0, 0, 10, 10), Rect(5, 0, 15, 2), Rect(3, 0, 7, 1)},
        {"a rounding overshoot at the top is trimmed", Rect(0, 0, 20, 20), Rect(0, 0, 20, 20),
         Rect(0, 0, 10, 10), Rect(0, 5, 2, 15), Rect(0, 3, 1, 7)},
        {"zero virtual frame", Rect(0, 0, 0, 0), Rect(0, 0, 20, 20), Rect(0, 0, 10, 10), Rect(0, 0, 20, 20),
         std::nullopt},
        {"infinite extent", Rect(0, 0, 20, 20), Rect(0, 0, 20, 20), Rect::infinite(), Rect(0, 0, 20, 20),
         std::nullopt},
        {"visible part right of the image", Rect(0, 0, 20, 20), Rect(0, 0, 40, 20), Rect(0, 0, 10, 10),
         Rect(30, 0, 10, 10), std::nullopt},
    };
    for (const SourceCase& c : cases) {
        const std::optional<Rect> got = SampleCIView::sourceRect(c.realFrame, c.frame, c.extent, c.visible);
        // Checked first so that a missing or unwanted rectangle fails here before the optional is
        // dereferenced.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (got) {
            EXPECT_EQ(*got, *c.expected) << c.what;
        }
    }
}

TEST(SampleCIViewSource, ScalingByExactlyOneKeepsTheImageObject) {
    const coreimage::ImagePtr image = bands(4, 4, {Qt::red});
    // Scale 1.0 must return the very same pointer, while 0.5 makes a new image whose 4 by 4 extent
    // halves to 2 by 2.
    EXPECT_EQ(SampleCIView::scaledImageFromImage(image, 1.0), image);
    const coreimage::ImagePtr half = SampleCIView::scaledImageFromImage(image, 0.5);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->extent(), Rect(0, 0, 2, 2));
}

class SampleCIViewWidget : public ::testing::Test {
  protected:
    QApplication& app = uiApplication();
};

TEST_F(SampleCIViewWidget, DrawsTheImageScaledOntoTheViewYUp) {
    SampleCIView view;
    // A 40 by 20 view over an 8 by 4 image is five points per pixel, so red columns 0-3 fill view
    // x 0-19 and the first two bitmap rows fill the top ten view rows.
    view.resize(40, 20);
    // Left half red, right half blue; top rows green over bottom rows yellow in the second picture.
    view.setImage(bands(8, 4, {Qt::red, Qt::blue}));
    QImage shown = view.grab().toImage();
    EXPECT_EQ(shown.pixelColor(5, 10), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(35, 10), QColor(Qt::blue));
    view.setImage(rows(8, 4, Qt::green, Qt::yellow));
    shown = view.grab().toImage();
    EXPECT_EQ(shown.pixelColor(20, 2), QColor(Qt::green));
    EXPECT_EQ(shown.pixelColor(20, 18), QColor(Qt::yellow));
}

TEST_F(SampleCIViewWidget, DrawsOnlyThePartOfTheVirtualFrameTheViewCovers) {
    class Shifted : public SampleCIView {
      public:
        Rect realFrame() const override { return Rect(-20, 0, 80, 20); } // the view shows its second quarter
    } view;
    // 80 points over 8 pixels is 10 points per pixel, so each of the four bands is 20 points wide;
    // the view starts 20 points into the frame and shows only the green band.
    view.resize(20, 20);
    view.setImage(bands(8, 2, {Qt::red, Qt::green, Qt::blue, Qt::yellow}));
    const QImage shown = view.grab().toImage();
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::green));
}

TEST_F(SampleCIViewWidget, TheSameImageAgainRepaintsNothingAndADirtyRectangleOnlyItself) {
    SpyView view;
    view.resize(40, 20);
    view.show();
    const coreimage::ImagePtr first = bands(8, 4, {Qt::red});
    view.setImage(first);
    // Flushes the first full paint so the record cleared next holds only what later setImage calls
    // cause.
    QApplication::processEvents();
    view.painted.clear();
    view.setImage(first, Rect(0, 0, 10, 10));
    QApplication::processEvents();
    // Passing the image already held schedules no paint, even with a dirty rectangle.
    EXPECT_TRUE(view.painted.empty());
    view.setImage(bands(8, 4, {Qt::blue}), Rect(0, 0, 10, 10)); // bottom-left corner, y-up
    QApplication::processEvents();
    ASSERT_EQ(view.painted.size(), 1u);
    // The y-up rectangle (0, 0, 10, 10) in a 20-high view becomes Qt rows 10-19, the bottom-left
    // corner.
    EXPECT_EQ(view.painted[0], QRect(0, 10, 10, 10));
}

TEST_F(SampleCIViewWidget, ADirtyRectangleRenewsOnlyThosePixels) {
    SampleCIView view;
    view.resize(40, 20);
    view.setImage(bands(8, 4, {Qt::red}));
    (void)view.grab();
    // The new picture differs everywhere, but only the bottom-left quarter is said to have changed.
    view.setImage(bands(8, 4, {Qt::blue}), Rect(0, 0, 20, 10));
    // Only the bottom-left quarter takes the new image; (35, 2), top right, keeps the old red even
    // though the new image is blue there too.
    const QImage shown = view.grab().toImage();
    EXPECT_EQ(shown.pixelColor(2, 18), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(35, 2), QColor(Qt::red));
    view.setImage(bands(8, 4, {Qt::green}));
    EXPECT_EQ(view.grab().toImage().pixelColor(35, 2), QColor(Qt::green));
}

// A released image is no longer held, and what was shown stays: the next picture of the same
// size renews only its dirty rectangle, as if the released one were still there. Releasing and
// then showing nothing clears the view.
TEST_F(SampleCIViewWidget, AReleasedImageIsLetGoAndItsPixelsStayShown) {
    struct Releasing : SpyView {
        using SampleCIView::releaseImage;
    } view;
    view.resize(40, 20);
    view.show();
    coreimage::ImagePtr red = bands(8, 4, {Qt::red});
    // The image was moved into the view, so the weak pointer expiring after releaseImage shows the
    // view held the last reference.
    const std::weak_ptr<const coreimage::Image> watch = red;
    view.setImage(std::move(red));
    QApplication::processEvents();
    view.releaseImage();
    EXPECT_EQ(view.image(), nullptr);
    EXPECT_TRUE(watch.expired());
    view.painted.clear();
    // Same 8 by 4 size as the released image, so only the dirty rectangle is repainted and the old
    // red stays elsewhere.
    view.setImage(bands(8, 4, {Qt::blue}), Rect(0, 0, 20, 10));
    QApplication::processEvents();
    ASSERT_EQ(view.painted.size(), 1u);
    EXPECT_EQ(view.painted[0], QRect(0, 10, 20, 10));
    QImage shown = view.grab().toImage();
    EXPECT_EQ(shown.pixelColor(2, 18), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(35, 2), QColor(Qt::red));

    view.releaseImage();
    view.setImage(nullptr, Rect(0, 0, 10, 10));
    QApplication::processEvents();
    EXPECT_EQ(view.image(), nullptr);
    shown = view.grab().toImage();
    EXPECT_NE(shown.pixelColor(2, 18), QColor(Qt::blue));
    EXPECT_NE(shown.pixelColor(35, 2), QColor(Qt::red));
}

TEST_F(SampleCIViewWidget, ABoundsChangeCallsTheHookOnce) {
    SpyView view;
    view.resize(30, 20);
    (void)view.grab();
    (void)view.grab();
    // Two grabs at one size call the hook once; only a size change makes the next paint call it
    // again.
    EXPECT_EQ(view.boundsChanges, 1);
    view.resize(31, 20);
    (void)view.grab();
    EXPECT_EQ(view.boundsChanges, 2);
}

TEST_F(SampleCIViewWidget, AnInfiniteImageDrawsNothingAndDoesNotHang) {
    SampleCIView view;
    view.resize(20, 20);
    view.setImage(coreimage::Image::imageWithColor({1, 0, 0, 1}));
    const QImage shown = view.grab().toImage();
    EXPECT_NE(shown.pixelColor(10, 10), QColor(Qt::red));
}
