/*
 * Checks the paint canvas's brush cursor. The static brushCursorImage draws an outline picture
 * from a diameter, a softness, an erase flag, an opacity flag and optionally a screen pixel ratio,
 * and brushCursor turns such a picture into a QCursor whose hot spot the last test measures. The
 * picture tests read single pixels at fixed offsets from the centre. The canvas tests build a
 * widget over a solid photo and check which cursor shape it shows, or that it paints the ring
 * itself for large brushes.
 */
#include "imageview/CIMicroPaintView.h"
#include "support/UiApplication.h"

#include <QMouseEvent>
#include <gtest/gtest.h>
#include <vector>

namespace {

using graphics::Rect;

// An opaque w x h picture of one colour, RGBA at 8 bits per channel, with rows packed at w * 4
// bytes.
graphics::ImagePtr solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    return graphics::Image::copy(
        px.data(), w, h, size_t(w) * 4,
        {8, {graphics::Channel::R, graphics::Channel::G, graphics::Channel::B, graphics::Channel::A}, true});
}

// The member is initialised before each test body, so every test has the application object that
// widgets, images and cursors need.
class CanvasCursor : public ::testing::Test {
  protected:
    QApplication& app = uiApplication();
};

} // namespace

TEST_F(CanvasCursor, TheOutlineShowsAPlusWhenPaintingAndAMinusWhenErasing) {
    const QImage paint = CIMicroPaintView::brushCursorImage(40, 100, false, false);
    const QImage erase = CIMicroPaintView::brushCursorImage(40, 100, true, false);
    // ASSERT stops the test here because every pixel read below assumes the 40 x 40 layout.
    ASSERT_EQ(paint.size(), QSize(40, 40));
    // The black bar of the plus runs up through the centre (20, 20), y-up; the minus has none.
    const QColor up = paint.pixelColor(20, 17), flat = erase.pixelColor(20, 17);
    EXPECT_LT(up.value(), 80); // black at 0.7 over white at 0.7
    EXPECT_GT(up.alpha(), 150);
    EXPECT_LT(flat.alpha(), 60);
    // Both cross the centre row.
    EXPECT_LT(erase.pixelColor(19, 19).value(), 80);
    EXPECT_GT(erase.pixelColor(19, 19).alpha(), 150);
    // Outer rings and the empty corner.
    EXPECT_GT(paint.pixelColor(1, 20).alpha(), 100);
    // The corner lies outside the outline: about 28 pixels from the centre against a radius of 20.
    EXPECT_EQ(paint.pixelColor(0, 0).alpha(), 0);
}

TEST_F(CanvasCursor, SmallOutlinesHaveNoMarkAndOpaqueOnesAtLeastEightPoints) {
    const QImage small = CIMicroPaintView::brushCursorImage(20, 0, false, false);
    EXPECT_LT(small.pixelColor(10, 8).alpha(), 60);
    // With the opacity flag set, a 3-point outline is enlarged to 8 x 8; without it, it stays 3 x
    // 3. An outline of 0.2 points gives no picture at all.
    EXPECT_EQ(CIMicroPaintView::brushCursorImage(3, 100, false, true).size(), QSize(8, 8));
    EXPECT_EQ(CIMicroPaintView::brushCursorImage(3, 100, false, false).size(), QSize(3, 3));
    EXPECT_TRUE(CIMicroPaintView::brushCursorImage(0.2, 100, false, false).isNull());
}

TEST_F(CanvasCursor, TheSoftnessRingSitsWhereTheSoftEdgeBegins) {
    // Softness 100 on 40 points: the yellow ring's diameter is 20 - 2.
    const QImage soft = CIMicroPaintView::brushCursorImage(40, 100, true, true);
    // x 29 is 9 pixels right of the centre at 20, that is, on the ring's radius of (20 - 2) / 2.
    const QColor ring = soft.pixelColor(29, 19);
    EXPECT_GT(ring.red(), 150);
    EXPECT_GT(ring.green(), 150);
    EXPECT_LT(ring.blue(), 100);
    const QColor inside = CIMicroPaintView::brushCursorImage(40, 0, true, true).pixelColor(29, 19);
    EXPECT_GT(inside.blue(), 100); // only the light fill: no yellow there without softness
}

TEST_F(CanvasCursor, ALargeBrushIsPaintedAsARingAtItsTrueSizeAtAnyZoom) {
    // A fresh canvas for each zoom, so nothing set at one zoom carries into the next; the same
    // probe positions must pass at both.
    for (double zoom : {1.0, 2.5}) {
        CIMicroPaintView canvas(Rect(0, 0, 400, 300), solid(400, 300, 200, 40, 40),
                                solid(400, 300, 200, 40, 40));
        canvas.updateMatrices();
        canvas.setScale(zoom);
        canvas.setBrushSize(200);
        EXPECT_TRUE(canvas.drawsBrushRing());
        EXPECT_EQ(canvas.cursor().shape(), Qt::BlankCursor);
        QMouseEvent move(QEvent::MouseMove, QPointF(200, 150), QPointF(200, 150), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // sendEvent delivers the move at once, so the grab just after already shows the ring
        // around (200, 150).
        QApplication::sendEvent(&canvas, &move);
        const QImage shown = canvas.grab().toImage();
        // The black ring at radius 98 left of the pointer, the photo beyond the outline.
        EXPECT_LT(shown.pixelColor(200 - 98, 150).value(), 120) << zoom;
        // x 95 is 105 pixels from the pointer, outside the ring of radius 98, so the photo's
        // colour shows there unchanged.
        EXPECT_EQ(shown.pixelColor(200 - 105, 150), QColor(200, 40, 40)) << zoom;
        EXPECT_EQ(shown.pixelColor(5, 5), QColor(200, 40, 40)) << zoom;
    }
}

TEST_F(CanvasCursor, ASmallBrushIsAPictureCursorAndTheHandToolAHand) {
    CIMicroPaintView canvas(Rect(0, 0, 100, 100), solid(100, 100, 0, 0, 0), solid(100, 100, 0, 0, 0));
    canvas.setBrushSize(30);
    EXPECT_FALSE(canvas.drawsBrushRing());
    EXPECT_EQ(canvas.cursor().shape(), Qt::BitmapCursor);
    canvas.setMoveImage(true);
    EXPECT_EQ(canvas.cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(CanvasCursor, TheHotSpotSitsOnTheBrushCentreInPointsAtEveryScreenDensity) {
    struct Case {
        double ratio, diameter;
    } cases[] = {{1, 41}, {1.25, 41}, {1.5, 41}, {2, 41}, {1, 60}, {1.25, 60}, {1.5, 60}, {2, 60}, {1.25, 8}};
    for (const Case& c : cases) {
        for (bool opaque : {false, true}) {
            const QImage picture = CIMicroPaintView::brushCursorImage(c.diameter, 50, false, opaque, c.ratio);
            ASSERT_FALSE(picture.isNull());
            const QCursor cursor = CIMicroPaintView::brushCursor(picture);
            // Within half a point of the outline's centre, in points whatever the density.
            EXPECT_NEAR(cursor.hotSpot().x(), c.diameter / 2, 0.5) << c.ratio << " " << c.diameter;
            EXPECT_NEAR(cursor.hotSpot().y(), c.diameter / 2, 0.5) << c.ratio << " " << c.diameter;
            EXPECT_EQ(cursor.pixmap().devicePixelRatio(), c.ratio);
        }
    }
}
