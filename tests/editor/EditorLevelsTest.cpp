// The Levels tab of the running editor: the histogram it shows, what Auto does with it and the
// handles that show the values they drive.
#include "controls/KXButton.h"
#include "editor/HistogramSlider.h"
#include "editor/HistogramView.h"
#include "editor/SuperFilterToolbarViewController.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/DeferredCall.h"
#include "support/EditorWindow.h"
#include "support/EventLoop.h"
#include "support/ImagePixels.h"
#include "support/WidgetPixels.h"

#include <QMouseEvent>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Toolbar = SuperFilterToolbarViewController;

// Grey columns whose tones run from 70 to 183, every tone in two columns.
graphics::ImagePtr dullPhoto() {
    // Each tone from 70 to 183 gets 2 columns × 32 rows = 64 pixels, and every tone outside that
    // range gets none; the checks at 30 and 230 rely on those empty ends.
    QImage image(228, 32, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int tone = 70 + x / 2;
            image.setPixel(x, y, qRgb(tone, tone, tone));
        }
    return ImageAdditional::fromQImage(image);
}

struct Levels : EditorWindow {
    Levels() {
        openPhoto(dullPhoto());
        editor.buttonAdjustClick();
        endPass();
        toolbar()->tabButton(Toolbar::kLevelsTab)->click();
    }
    // Puts every parameter of the adjustment effect back to its default, so values set in one
    // window do not reach the next Levels window, such as the next handle case.
    ~Levels() {
        if (PostProcess* adjust = editor.superFilterEffect())
            for (const auto& p : adjust->params())
                p->setValue(p->default_value());
    }
    Toolbar* toolbar() const { return editor.superFilterToolbarController(); }
    // Looked up through the toolbar on each call, so after the panel is made anew it reads the new
    // view.
    HistogramView* view() const { return toolbar()->histogramSlider()->histogram_view(); }
    // Whether the curves cover the bottom of the view over the tone: the blue curve is drawn last.
    bool filledAt(int tone) const {
        const WidgetPixels pixels = grabPixels(*view());
        // Maps the tone onto the grab's width and clamps it: on a 510 wide grab tone 100 reads x
        // 200, and tone 255 gives 510, which is clamped to 509.
        const int x = std::min(pixels.width() - 1, tone * pixels.width() / 255);
        const QColor c = pixels.at(x, 2);
        // The pixel counts as filled only when every channel is within 11 of 17, 87 and 132.
        return std::abs(c.red() - 17) < 12 && std::abs(c.green() - 87) < 12 && std::abs(c.blue() - 132) < 12;
    }
    // An empty or partial histogram, or one still being computed, does not count as shown.
    bool shown() const { return !toolbar()->isHistogramPending() && view()->histogram().size() == 256; }
};

} // namespace

TEST(EditorLevels, EnteringTheAdjustmentsShowsTheHistogramOfThePhoto) {
    Levels w;
    ASSERT_NE(w.toolbar(), nullptr);
    ASSERT_TRUE(w.view()->isVisible());
    // The histogram arrives after the tab opens, so the loop runs until it is shown.
    ASSERT_TRUE(runEventLoopUntil([&] { return w.shown(); }, 10));
    // Tones 100 and 150 lie inside the photo's 70..183; 30 and 230 lie outside it.
    EXPECT_TRUE(w.filledAt(100));
    EXPECT_TRUE(w.filledAt(150));
    EXPECT_FALSE(w.filledAt(30));
    EXPECT_FALSE(w.filledAt(230));
}

TEST(EditorLevels, AutoStretchesADullPhotoToTheFullRangeAndTheHistogramFollowsTheRender) {
    Levels w;
    ASSERT_TRUE(runEventLoopUntil([&] { return w.shown(); }, 10));
    const graphics::ImagePtr original = w.editor.image();
    w.toolbar()->autoAdjustButton()->click();
    ASSERT_TRUE(runEventLoopUntil([&] { return w.editor.imageView()->previewImage() != nullptr; }, 20));
    const ImagePixels preview = pixelsOf(w.editor.imageView()->previewImage());
    int darkest = 255, lightest = 0;
    // The photo is grey, so the red channel of the middle row stands for the tone of each column.
    for (int x = 0; x < preview.w; ++x) {
        darkest = std::min<int>(darkest, preview.at(x, preview.h / 2).r);
        lightest = std::max<int>(lightest, preview.at(x, preview.h / 2).r);
    }
    EXPECT_LE(darkest, 3);
    EXPECT_GE(lightest, 252);
    // The render's finish counts the stretched preview.
    EXPECT_TRUE(runEventLoopUntil([&] { return w.shown() && w.filledAt(20) && w.filledAt(235); }, 10));

    // Applied, it is one step back to the photo.
    endPass();
    w.toolbar()->applyButton()->click();
    ASSERT_TRUE(runEventLoopUntil([&] { return w.editor.image() != original; }, 20));
    endPass();
    // Image pointers are compared, so one undo must bring back the very image object that was
    // opened.
    w.undo.undo();
    EXPECT_EQ(w.editor.image(), original);
}

namespace {

// A drag of the levels control in its y-up points, as the pointer makes one.
void drag(QWidget& control, QPointF from, QPointF to) {
    const auto send = [&](QEvent::Type type, QPointF yUp) {
        // Flips y-up points into Qt's y-down widget coordinates: on a control 100 high, y 30
        // becomes 70.
        const QPointF local(yUp.x(), control.height() - yUp.y());
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, control.mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&control, &event);
    };
    // Two moves between press and release, so the control sees motion before the button comes up.
    send(QEvent::MouseButtonPress, from);
    send(QEvent::MouseMove, (from + to) / 2);
    send(QEvent::MouseMove, to);
    send(QEvent::MouseButtonRelease, to);
}

QPointF centreOf(const HistogramSlider& control, const QWidget* handle) {
    return control.frameOfView(handle).center();
}

} // namespace

// The handles stand where the values they drive are, also on a panel made anew: what the panel
// shows is what Apply applies.
TEST(EditorLevels, TheHandlesShowTheValuesTheEffectHolds) {
    // Each case sets values one way and then makes the panel anew another way, in its own Levels
    // window.
    struct Case {
        const char* name;
        std::function<void(Levels&)> set;
        std::function<void(Levels&)> makeAnew;
    };
    const auto moveHandles = [](Levels& w) {
        HistogramSlider& control = *w.toolbar()->histogramSlider();
        // Each centre is read just before its own drag, after any earlier drag has moved things.
        const QPointF black = centreOf(control, control.buttons()[0]);
        drag(control, black, black + QPointF(60, 0));
        const QPointF white = centreOf(control, control.buttons()[1]);
        drag(control, white, white - QPointF(50, 0));
        const QPointF gamma = centreOf(control, control.thirdSlider());
        drag(control, gamma, gamma + QPointF(30, 0));
    };
    const auto autoLevels = [](Levels& w) {
        // A failed ASSERT inside this lambda only returns from it; the checks on the effect's
        // values then fail the case.
        ASSERT_TRUE(runEventLoopUntil([&] { return w.shown(); }, 10));
        w.toolbar()->autoAdjustButton()->click();
    };
    const auto leaveAndComeBack = [](Levels& w) {
        w.editor.fxToolButton()->click();
        endPass();
        w.editor.adjustButton()->click();
        endPass();
    };
    const auto fullScreenAndBack = [](Levels& w) {
        // Two switches, in and back out, each waiting until no deferred finishFullScreenSwitch
        // call remains.
        for (int i = 0; i < 2; ++i) {
            w.editor.enterFullScreenMode();
            ASSERT_TRUE(runEventLoopUntil(
                [&] { return appkit::DeferredCall::pendingCount(&w.editor, "finishFullScreenSwitch") == 0; },
                2));
            endPass();
        }
    };
    const Case cases[] = {
        {"handles dragged, tool left", moveHandles, leaveAndComeBack},
        {"handles dragged, full screen", moveHandles, fullScreenAndBack},
        {"auto, tool left", autoLevels, leaveAndComeBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Levels w;
        c.set(w);
        PostProcess* adjust = w.editor.superFilterEffect();
        ASSERT_NE(adjust, nullptr);
        // Parameters 11 and 12 are read as black and white; the bounds below make sure the case
        // moved them before the panel is made anew.
        const double black = adjust->params()[11]->value(), white = adjust->params()[12]->value();
        ASSERT_GT(black, 10);
        ASSERT_LT(white, 245);
        HistogramSlider* before = w.toolbar()->histogramSlider();
        const double gammaX = before->frameOfView(before->thirdSlider()).x();

        c.makeAnew(w);
        ASSERT_NE(w.toolbar(), nullptr);
        ASSERT_NE(w.toolbar()->histogramSlider(), before); // a new panel
        const HistogramSlider& after = *w.toolbar()->histogramSlider();
        EXPECT_NEAR(after.valueForButtonWithIndex(0), black, 0.01);
        EXPECT_NEAR(after.valueForButtonWithIndex(1), white, 0.01);
        // A black of 34 puts the handle near x 40.
        EXPECT_NEAR(after.frameOfView(after.buttons()[0]).x(), black / 0.85, 1.0); // whole points
        EXPECT_NEAR(after.frameOfView(after.thirdSlider()).x(), gammaX, 1.5);
        // The values stay the effect's, and the panel offers to apply them.
        EXPECT_EQ(adjust->params()[11]->value(), black);
        EXPECT_EQ(adjust->params()[12]->value(), white);
        // The new panel still offers Apply for the values it shows.
        EXPECT_TRUE(w.toolbar()->applyButton()->isEnabled());
    }
}
