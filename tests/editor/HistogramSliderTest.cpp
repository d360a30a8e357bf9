/*
 * Exercises DSSUISlider, a slider with several handles, and HistogramSlider, which puts a
 * HistogramView inside its frame. Handle positions are in points, and a value is its position
 * times 0.85 worked out in single precision; handles keep set distances from each other and stay
 * within fixed ends. Mouse input goes through send, which takes points measured up from the bottom
 * and converts them to Qt's downward coordinates, and a recording delegate logs each callback as a
 * string so that order can be compared. The drawing tests grab or render the widgets and check
 * pixel colours and transparency.
 */
#include "editor/HistogramSlider.h"
#include "editor/HistogramView.h"
#include "support/UiApplication.h"

#include <QMouseEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct RecordingDelegate : DSSUISliderDelegate {
    std::vector<std::string> messages;
    void valueDidChangedForButtonWithIndex(DSSUISlider*, uint64_t i) override {
        messages.push_back("released " + std::to_string(i));
    }
    void dragDidEndForButtonWithIndex(DSSUISlider*, uint64_t i) override {
        messages.push_back("drag end " + std::to_string(i));
    }
    void valueIsChangingForButtonAtIndex(DSSUISlider*, uint64_t i) override {
        messages.push_back("changing " + std::to_string(i));
    }
};

// A plain two-handle slider with handle 1 placed before handle 0, as the rest positions need.
std::unique_ptr<DSSUISlider> restingSlider(float pos0, float pos1) {
    // A QApplication has to exist before the slider widget is constructed.
    uiApplication();
    auto slider = std::make_unique<DSSUISlider>(QRectF(0, 0, 314, 40), 2, QSizeF(12, 14), 0, 255, 15, 299);
    slider->setValue(pos1, 1, false);
    slider->setValue(pos0, 0, false);
    return slider;
}

void send(QWidget& widget, QEvent::Type type, QPointF yUpPoint) {
    // The y axis is flipped: on a 40-high slider a y-up 5 becomes local y 35.
    const QPointF local(yUpPoint.x(), widget.height() - yUpPoint.y());
    // A release carries no held buttons; a press or move carries the left button, as a real drag
    // does.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, widget.mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

TEST(DSSUISlider, ValuesArePositionsTimesSinglePrecisionPointEightFive) {
    auto slider = restingSlider(5, 294);
    // 5 * 0.85f is 4.25 exactly, while 294 * 0.85f rounds in float to 249.90000915527344 once
    // widened to double.
    EXPECT_EQ(slider->valueForButtonWithIndex(0), 4.25);
    EXPECT_EQ(slider->valueForButtonWithIndex(1), 249.90000915527344);
    EXPECT_EQ(slider->valueForButtonWithIndex(7), 0); // an index it does not hold
    // A handle index outside the slider's two handles is set here only so that the call is made.
    slider->setValue(300, 2, false);
    DSSUISlider wide(QRectF(0, 0, 400, 40), 0, QSizeF(), 0, 255, 0, 400);
    EXPECT_EQ(wide.valueForButtonWithIndex(0), -0.85f); // rangeMin - 1, as made
}

// From the table: handle 0 stays 40 below handle 1 (294 - 40 = 254, 290 - 40 = 250) and not below
// 5; handle 1 stays 40 above handle 0 (5 + 40 = 45) and not above 294; index 2 stays between
// handle 0 + 30 and handle 1 - 10, so 80 and 120 give 110.
TEST(DSSUISlider, HandleLimitsAgainstEachOther) {
    struct Case {
        uint64_t handle;
        double requested;
        float pos0, pos1;
        float expected;
    };
    const Case cases[] = {
        {0, 280, 5, 294, 254}, {1, 30, 5, 294, 45},   {2, 300, 5, 294, 284}, {2, 0, 5, 294, 35},
        {0, 260, 5, 290, 250}, {0, -20, 100, 294, 5}, {1, 400, 5, 294, 294}, {2, 0, 80, 120, 110},
    };
    for (const Case& c : cases) {
        auto slider = restingSlider(c.pos0, c.pos1);
        slider->setValue(c.requested, c.handle, false);
        // The expected position is scaled by the same 0.85f, so only the clamping is compared.
        EXPECT_FLOAT_EQ(slider->valueForButtonWithIndex(c.handle), c.expected * 0.85f)
            << "handle " << c.handle << " to " << c.requested;
    }
}

TEST(DSSUISlider, HandleViewFollowsItsPosition) {
    auto slider = restingSlider(5, 294);
    slider->setValue(120, 0, false);
    EXPECT_EQ(slider->frameOfView(slider->buttons()[0]).topLeft(), QPointF(120, 0));
    // The y-up frame origin 0 lands on Qt's bottom row, height - 1.
    EXPECT_EQ(slider->buttons()[0]->geometry().bottom(), slider->height() - 1); // y-up 0 is the bottom
}

TEST(DSSUISlider, DragSendsChangingOnEveryMoveAndOneReleaseOnMouseUp) {
    auto slider = restingSlider(5, 294);
    RecordingDelegate delegate;
    slider->setDelegate(&delegate);
    // Pressing 5 points into the handle and moving to x 60 leaves it at 60 - 5 = 55.
    send(*slider, QEvent::MouseButtonPress, QPointF(10, 5)); // on handle 0 (5..17)
    send(*slider, QEvent::MouseMove, QPointF(30, 5));
    send(*slider, QEvent::MouseMove, QPointF(60, 9));
    send(*slider, QEvent::MouseButtonRelease, QPointF(60, 9));
    EXPECT_EQ(delegate.messages,
              (std::vector<std::string>{"changing 0", "changing 0", "changing 0", "released 0"}));
    EXPECT_FLOAT_EQ(slider->valueForButtonWithIndex(0), 55 * 0.85f);
    // The release clears the dragged index, so later moves do not drag anything.
    EXPECT_EQ(slider->draggedButtonIndex(), DSSUISlider::kNoButton);
}

TEST(DSSUISlider, ClickWithoutMoveSendsNothingNowOrOnTheNextProgrammaticMove) {
    auto slider = restingSlider(5, 294);
    RecordingDelegate delegate;
    slider->setDelegate(&delegate);
    send(*slider, QEvent::MouseButtonPress, QPointF(10, 5));
    send(*slider, QEvent::MouseButtonRelease, QPointF(10, 5));
    slider->setValue(40, 0, false); // a reset, say
    // The release after a press with no movement sends no released message, and setValue called
    // with false sends nothing either.
    EXPECT_EQ(delegate.messages, (std::vector<std::string>{"changing 0"}));
}

TEST(DSSUISlider, PressOutsideHandlesDragsNothingAndDragEndTellsOnce) {
    auto slider = restingSlider(5, 294);
    RecordingDelegate delegate;
    slider->setDelegate(&delegate);
    send(*slider, QEvent::MouseButtonPress, QPointF(150, 30));
    send(*slider, QEvent::MouseMove, QPointF(170, 30));
    // A press away from every handle starts no drag, so the move reports nothing.
    EXPECT_TRUE(delegate.messages.empty());
    send(*slider, QEvent::MouseButtonPress, QPointF(295, 5)); // handle 1
    slider->drag_end();
    // A second drag_end sends nothing, because the first one ended the drag.
    slider->drag_end();
    EXPECT_EQ(delegate.messages, (std::vector<std::string>{"drag end 1"}));
}

TEST(HistogramSlider, RestsAtBlackWhiteAndMidwayGamma) {
    uiApplication();
    HistogramSlider slider(QRectF(0, 0, 314, 60));
    // Black and white rest at 5 and 294, as on the plain slider, and gamma rests at (5 + 294) / 2
    // = 149.5.
    EXPECT_EQ(slider.valueForButtonWithIndex(0), 4.25);
    EXPECT_EQ(slider.valueForButtonWithIndex(1), 249.90000915527344);
    EXPECT_FLOAT_EQ(slider.valueForButtonWithIndex(2), 149.5f * 0.85f);
    // 157 is half of the 314-point width, and the handles may range 139 points to either side of
    // it.
    EXPECT_EQ(slider.xPosMin(), 157 - 139);
    EXPECT_EQ(slider.xPosMax(), 157 + 139);
    const QRectF histogramFrame = slider.frameOfView(slider.histogram_view());
    // 314 - 2 * 12 = 290 wide and 60 - 2 * 4 = 52 high.
    EXPECT_EQ(histogramFrame, QRectF(12, 4, 290, 52)); // the inside of the frame
}

TEST(HistogramSlider, GammaDragSendsNoChangingButOneRelease) {
    uiApplication();
    HistogramSlider slider(QRectF(0, 0, 314, 60));
    RecordingDelegate delegate;
    slider.setDelegate(&delegate);
    const QRectF gamma = slider.frameOfView(slider.thirdSlider());
    send(slider, QEvent::MouseButtonPress, gamma.center());
    send(slider, QEvent::MouseMove, gamma.center() + QPointF(30, 0));
    send(slider, QEvent::MouseButtonRelease, gamma.center() + QPointF(30, 0));
    // Unlike black and white, dragging the gamma handle reports nothing while it moves, and only
    // released 2 on release.
    EXPECT_EQ(delegate.messages, (std::vector<std::string>{"released 2"}));
    EXPECT_FLOAT_EQ(slider.valueForButtonWithIndex(2), float(gamma.x() + 30) * 0.85f);
}

TEST(HistogramSlider, CloseHandlesHandTheOverlayAFortyPointGap) {
    uiApplication();
    HistogramSlider slider(QRectF(0, 0, 314, 60));
    slider.setValue(120, 1, false);
    // Pushed to 40 below the white point at 120, it lands at 80, and the overlay spans that 80 to
    // 120 gap.
    slider.setValue(100, 0, false); // 20 left of the white point
    EXPECT_FLOAT_EQ(slider.histogram_view()->overlayPositionLeft(), 80);
    EXPECT_FLOAT_EQ(slider.histogram_view()->overlayPositionRight(), 120);
    EXPECT_FLOAT_EQ(slider.valueForButtonWithIndex(0), 80 * 0.85f);
}

TEST(HistogramSlider, FrameImageIsAWhiteRoundedRectInsetByThree) {
    uiApplication();
    const QImage frame = HistogramSlider::get_background_image_of_size(QSizeF(298, 60));
    ASSERT_EQ(frame.size(), QSize(298, 60));
    const QColor top = frame.pixelColor(149, 3);
    EXPECT_GT(top.alpha(), 200);
    EXPECT_GT(top.red(), 200);
    // A corner pixel stays transparent because the rectangle's corners are rounded.
    EXPECT_EQ(frame.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(frame.pixelColor(149, 30).alpha(), 0); // the inside stays clear for the histogram
    const QImage doubled = HistogramSlider::get_background_image_of_size(QSizeF(298, 60), 2);
    // The second argument scales the pixel size, so 2 gives 596x120.
    EXPECT_EQ(doubled.size(), QSize(596, 120));
}

// The levels control as the adjustments toolbar makes it: every curve stays inside the white
// frame, whatever the counts (clipped tones pile up in bins 0 and 255 once levels are stretched).
TEST(HistogramSlider, CurvesStayInsideTheFrame) {
    uiApplication();
    struct Case {
        const char* name;
        uint64_t low, middle, high;
    };
    const Case cases[] = {{"flat", 40, 40, 40}, {"clipped ends", 900, 30, 900}};
    // A pixel counts as curve when its channels differ by more than 40, so the white frame and the
    // grey or clear parts never count.
    const auto curve = [](QColor c) {
        return std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40;
    };
    for (const Case& c : cases) {
        HistogramSlider slider(QRectF(0, 0, 314, 96));
        // All 256 bins get the middle count, and the two end bins then take the low and high
        // counts.
        HistogramView::Table table(256, c.middle);
        table[0] = c.low;
        table[255] = c.high;
        HistogramView* view = slider.histogram_view();
        view->setHistogram(table);
        view->setRedHistogram(table);
        view->setGreenHistogram(table);
        view->setBlueHistogram(table);
        const QImage image = slider.grab().toImage();
        ASSERT_EQ(image.width(), 314);
        // The frame's line runs from 10 to 12 points in from each side; its inside is the box.
        EXPECT_TRUE(curve(image.pixelColor(301, 60))) << c.name; // the last bins are drawn
        // These columns lie outside the frame's line on each side, from 0 to 9 and from 305 to
        // 313, over rows 20 to 75.
        for (int y = 20; y < 76; ++y)
            for (int x : {0, 5, 9, 305, 308, 313})
                EXPECT_FALSE(curve(image.pixelColor(x, y))) << c.name << " at " << x << ", " << y;
    }
}

TEST(HistogramView, PeakLeavesOutBinZero) {
    uiApplication();
    HistogramView view;
    HistogramView::Table red(256, 0), flat(256, 0);
    red[0] = 1000000;
    red[128] = 100;
    view.setHistogram(flat);
    view.setRedHistogram(red);
    view.setGreenHistogram(flat);
    view.setBlueHistogram(flat);
    // The million in red's bin 0 is ignored, so the peak is 100, from bin 128.
    EXPECT_EQ(view.peak(), 100u);
    view.setHistogram(HistogramView::Table(1, 0));
    EXPECT_EQ(view.peak(), 0u); // fewer than two bins
}

TEST(HistogramView, DrawsRedThenGreenThenBlueRisingFromTheBottom) {
    uiApplication();
    HistogramView view;
    view.resize(256, 100);
    HistogramView::Table red(256, 50), green(256, 0), blue(256, 0);
    // Green is half of red's 50 in the left half only, so it rises halfway up a 100-high view, to
    // y 50.
    for (int i = 0; i < 128; ++i)
        green[i] = 25;
    view.setHistogram(HistogramView::Table(256, 1));
    view.setRedHistogram(red);
    view.setGreenHistogram(green);
    view.setBlueHistogram(blue);
    const QImage image = view.grab().toImage();
    // At y 80 the left half shows green over red, while y 20 lies above green's reach and shows
    // red; the right half, where green is 0, shows red at both heights.
    EXPECT_EQ(image.pixelColor(60, 80), QColor(0, 146, 123)); // green over red in the lower left
    EXPECT_EQ(image.pixelColor(60, 20), QColor(208, 45, 53));
    EXPECT_EQ(image.pixelColor(200, 20), QColor(208, 45, 53));
    EXPECT_EQ(image.pixelColor(200, 80), QColor(208, 45, 53));
}

TEST(HistogramView, OnlyBinZeroDrawsNothing) {
    uiApplication();
    HistogramView view;
    view.resize(64, 32);
    HistogramView::Table black(256, 0);
    black[0] = 5000;
    view.setHistogram(black);
    view.setRedHistogram(black);
    view.setGreenHistogram(black);
    view.setBlueHistogram(black);
    // Rendering into a transparent canvas means any drawing, background included, would show up as
    // alpha.
    QImage canvas(64, 32, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    view.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            ASSERT_EQ(qAlpha(canvas.pixel(x, y)), 0) << x << "," << y;
}

TEST(HistogramView, OverlayPositionsAreClamped) {
    uiApplication();
    HistogramView view;
    view.setOverlayForLeftPosition(-10, 400);
    // The overlay is held to the same 5 to 294 range as the handles.
    EXPECT_FLOAT_EQ(view.overlayPositionLeft(), 5);
    EXPECT_FLOAT_EQ(view.overlayPositionRight(), 294);
}

TEST(HistogramSlider, HandlesWearTheLevelsSkin) {
    uiApplication();
    const QImage skin = HistogramSlider::get_button_image_of_size(QSizeF(12, 14));
    ASSERT_FALSE(skin.isNull()); // drawn into the bundle by the build
    HistogramSlider slider(QRectF(0, 0, 314, 60));
    // The slider's handles use the same skin image that the static getter returns.
    EXPECT_EQ(slider.button_image(), skin);
}
