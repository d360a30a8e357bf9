/*
 * Tests KXImageView's fitting, zoom steps, preview fades, compare mode, colours, drop shadow and
 * cursors. Every test uses an 800 by 600 view whose RecordingDelegate keeps each scale it reports
 * and counts compare-ready calls. Time is a VirtualClock: clock.advance(0) completes pending
 * transactions, and larger steps move the fade, zoom and frame animations. names() reads the root
 * layer's sublayer names in stacking order, so a test can see when the "animation" snapshot layer
 * appears and goes. expectFrame compares rectangles within 1e-3, because many frames come from a
 * single-precision scale.
 */
#include "imageview/KXImageView.h"
#include "controls/ImageAdditional.h"
#include "platform/quartz/Animation.h"
#include "platform/quartz/Transaction.h"
#include "support/UiApplication.h"
#include "support/VirtualClock.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <limits>

using graphics::Point;
using graphics::Rect;

namespace {

// Keeps every reported scale in order, so a test can check repeats, the last value and how many
// fits ran.
struct RecordingDelegate : KXImageViewDelegate {
    std::vector<double> scales;
    int compareReady = 0;
    void showCropErrorWithMessage(const std::string&, const std::string&) override {}
    void setStateForCropButton(bool) override {}
    void imageScaleDidChange(double scale, KXImageView*) override { scales.push_back(scale); }
    void compareModeIsReady(bool) override { ++compareReady; }
};

graphics::ImagePtr flatPicture(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return ImageAdditional::fromQImage(image);
}

struct ImageViewFixture : ::testing::Test {
    QApplication& app = uiApplication();
    VirtualClock clock;
    KXImageView view;
    RecordingDelegate delegate;
    ImageViewFixture() {
        view.resize(800, 600);
        view.setDelegate(&delegate);
    }
    // Sublayer names in stacking order, from the bottom up.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& l : view.layer().sublayers())
            out.push_back(l->name());
        return out;
    }
    static void expectFrame(const Rect& expected, const Rect& actual) {
        EXPECT_NEAR(expected.minX(), actual.minX(), 1e-3);
        EXPECT_NEAR(expected.minY(), actual.minY(), 1e-3);
        EXPECT_NEAR(expected.width(), actual.width(), 1e-3);
        EXPECT_NEAR(expected.height(), actual.height(), 1e-3);
    }
};

} // namespace

TEST_F(ImageViewFixture, SetImageFitsItIntoTheVisibleAreaLessTheMargin) {
    struct Case {
        int w, h;
        double scale;
        Rect frame;
    };
    // The visible area is the 800 by 600 view less 20 points on each side, 760 by 560. min(0.19,
    // 0.18667) picks the height's ratio, computed in float as the view does.
    const float big = std::min(760.0f / 4000.0f, 560.0f / 3000.0f);
    const Case cases[] = {
        {400, 300, 1.0, Rect(200, 150, 400, 300)}, // small: actual pixels, centred
        {4000, 3000, big, Rect(std::round(400 - 2000 * double(big)), 20, 4000 * double(big), 560)},
    };
    for (const Case& c : cases) {
        view.setImage(flatPicture(c.w, c.h, Qt::red), true);
        EXPECT_EQ(view.scale(), c.scale) << c.w;
        expectFrame(c.frame, view.imageLayer().frame());
        EXPECT_EQ(delegate.scales.back(), c.scale);
        EXPECT_EQ(view.imageLayer().name(), "photo");
        EXPECT_TRUE(view.autoCenterEnabled());
    }
    // The same image again: no fit.
    const size_t told = delegate.scales.size();
    view.setImage(view.image(), true);
    EXPECT_EQ(delegate.scales.size(), told);
}

TEST_F(ImageViewFixture, PhotoKeepsItsPlaceWhenTheViewIsShownAndResized) {
    view.setImage(flatPicture(400, 300, Qt::red), true);
    view.show();
    QApplication::processEvents();
    expectFrame(Rect(200, 150, 400, 300), view.imageLayer().frame());
    // Frames are y-up, so 100 more points of height move the photo's minY from 150 to 250 and keep
    // its top 150 points below the view's top.
    view.resize(800, 700); // taller: the photo keeps its distance from the top
    QApplication::processEvents();
    expectFrame(Rect(200, 250, 400, 300), view.imageLayer().frame());
}

TEST_F(ImageViewFixture, DiagonalOfThePictureInSinglePrecision) {
    struct Case {
        int w, h;
        double diagonal;
    };
    // The diagonal as a whole number: 3 by 4 gives 5, and 1 by 1 (about 1.41) gives 1.
    for (const Case& c : {Case{4000, 3000, 5000}, Case{3, 4, 5}, Case{1, 1, 1}}) {
        view.setImage(flatPicture(c.w, c.h, Qt::gray));
        EXPECT_EQ(view.maxCropWidthHeight(), c.diagonal) << c.w;
        EXPECT_EQ(view.correctedSize(), (graphics::Size{double(c.w), double(c.h)}));
    }
    // With no image both the diagonal and the corrected size are zero.
    view.setImage(nullptr);
    EXPECT_EQ(view.maxCropWidthHeight(), 0);
    EXPECT_EQ(view.correctedSize(), (graphics::Size{0, 0}));
}

TEST_F(ImageViewFixture, FirstPreviewFadesInOverThePhotoAndSecondFadesASnapshotOut) {
    view.setImage(flatPicture(400, 300, Qt::red), true);
    view.setPreviewImage(flatPicture(400, 300, Qt::blue));
    // The preview layer is only made when the fit's transaction completes, here on
    // clock.advance(0).
    EXPECT_EQ(view.existingPreviewLayer(), nullptr); // made when the fit's transaction completes
    clock.advance(0);
    ASSERT_NE(view.existingPreviewLayer(), nullptr);
    quartz::Layer* preview = view.existingPreviewLayer();
    EXPECT_EQ(preview->name(), "previewLayer");
    expectFrame(Rect(200, 150, 400, 300), preview->frame());
    EXPECT_EQ(delegate.compareReady, 1);
    EXPECT_EQ(preview->presentation().opacity, 0);
    clock.advance(0.25);
    EXPECT_NEAR(preview->presentation().opacity, 0.5, 1e-9); // ease in and out: half at half time
    clock.advance(0.1);
    // An ease-in-out curve is steeper than a straight line at mid-fade, so 0.1 s past halfway adds
    // more than the linear 0.2 (0.1 s of a 0.5 s fade).
    EXPECT_GT(preview->presentation().opacity, 0.5 + 0.1 / 0.5);
    clock.advance(0.15);
    EXPECT_EQ(preview->presentation().opacity, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"photo", "previewLayer"}));
    EXPECT_EQ(view.animationLayer(), nullptr);

    // The old preview layer goes with the replacement: keep what the test compares before.
    const auto oldContents = preview->contents();
    view.setPreviewImage(flatPicture(400, 300, Qt::green));
    // The fit does not move the frame, so the snapshot's fade starts in the same tick instead of
    // waiting for a frame animation.
    clock.advance(0); // the frame is unchanged: the fade starts at once
    EXPECT_EQ(names(), (std::vector<std::string>{"photo", "previewLayer", "animation"}));
    ASSERT_NE(view.animationLayer(), nullptr);
    // The snapshot holds the old preview's picture and sits above the new preview, fading from 1
    // to 0 over 0.5 s.
    EXPECT_EQ(view.animationLayer()->contents(), oldContents); // a picture of the old preview
    EXPECT_NE(view.existingPreviewLayer(), preview);
    EXPECT_EQ(view.animationLayer()->presentation().opacity, 1);
    clock.advance(0.25);
    EXPECT_NEAR(view.animationLayer()->presentation().opacity, 0.5, 1e-9);
    clock.advance(0.25);
    // When its fade ends the snapshot layer is removed, leaving the photo and the new preview.
    EXPECT_EQ(names(), (std::vector<std::string>{"photo", "previewLayer"}));
    EXPECT_EQ(view.animationLayer(), nullptr);
}

TEST_F(ImageViewFixture, RapidPreviewsLeaveNoStaleSnapshot) {
    view.setImage(flatPicture(400, 300, Qt::red), true);
    // Sizes alternate so every fit moves the frame; some previews land inside the same tick.
    const int sizes[][2] = {{400, 300}, {200, 100}, {300, 300}, {100, 50}, {400, 300}};
    // A gap of 0 means the next preview arrives in the same tick, before the previous fit has
    // completed.
    const double gaps[] = {0.05, 0, 0.05, 0.2, 0};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        view.setPreviewImage(flatPicture(sizes[i][0], sizes[i][1], QColor::fromHsv(int(i) * 60, 255, 255)));
        if (gaps[i] > 0) clock.advance(gaps[i]);
    }
    // Two long advances let every queued fit, fade and snapshot removal finish.
    clock.advance(1);
    clock.advance(1);
    EXPECT_EQ(names(), (std::vector<std::string>{"photo", "previewLayer"}));
    EXPECT_EQ(view.animationLayer(), nullptr);
    // The last preview is the one shown, fully.
    EXPECT_EQ(view.existingPreviewLayer()->presentation().opacity, 1);
    // The corrected preview size follows the last preview set, 400 by 300.
    EXPECT_EQ(view.correctedPreviewSize(), (graphics::Size{400, 300}));
}

TEST_F(ImageViewFixture, RemovingThePreviewPutsThePhotoWhereItWas) {
    view.setImage(flatPicture(400, 300, Qt::red), true);
    view.setPreviewImage(flatPicture(200, 100, Qt::blue));
    clock.advance(0);
    clock.advance(1);
    view.setPreviewImage(flatPicture(200, 100, Qt::green));
    // The fade of the green preview's snapshot is mid-way when the preview is removed.
    clock.advance(0.1); // a fade is running
    ASSERT_NE(view.animationLayer(), nullptr);
    const Rect previewFrame = view.existingPreviewLayer()->frame();
    view.setPreviewImage(nullptr);
    EXPECT_EQ(view.previewImage(), nullptr);
    EXPECT_EQ(view.existingPreviewLayer(), nullptr);
    EXPECT_EQ(view.animationLayer(), nullptr);
    // The photo takes over the preview's last fitted frame and is shown again.
    expectFrame(previewFrame, view.imageLayer().frame());
    EXPECT_FALSE(view.imageLayer().isHidden());
    EXPECT_EQ(names(), std::vector<std::string>{"photo"}); // the running fade's picture went too
    clock.advance(1);
    EXPECT_EQ(names(), std::vector<std::string>{"photo"});
    // Removing again changes nothing.
    const auto image = view.image();
    // With no preview a second removal keeps the frame and the photo.
    view.setPreviewImage(nullptr);
    expectFrame(previewFrame, view.imageLayer().frame());
    EXPECT_EQ(view.image(), image);
}

TEST_F(ImageViewFixture, InCompareModeAPreviewIsReplacedInPlaceWithoutAFit) {
    view.setImage(flatPicture(400, 300, Qt::red), true);
    view.setPreviewImage(flatPicture(400, 300, Qt::blue));
    clock.advance(0);
    clock.advance(1);
    const int ready = delegate.compareReady;
    const Rect frame = view.existingPreviewLayer()->frame();
    // In compare mode a new preview replaces the old one in place, without a fit.
    view.setIsCompareMode(true);
    view.setPreviewImage(flatPicture(300, 200, Qt::green));
    // The new preview keeps the old centre even though its size differs.
    EXPECT_EQ(view.existingPreviewLayer()->position(), (Point{frame.midX(), frame.midY()}));
    ASSERT_NE(view.animationLayer(), nullptr);
    EXPECT_EQ(view.animationLayer()->presentation().opacity, 1);
    // The snapshot fades by an animation stored under the key "opacityAnimation".
    EXPECT_NE(view.animationLayer()->animation("opacityAnimation"), nullptr);
    EXPECT_EQ(view.correctedPreviewSize(), (graphics::Size{300, 200})); // kept up to date here too
    clock.advance(0.6);
    EXPECT_EQ(view.animationLayer(), nullptr);
    EXPECT_EQ(names(), (std::vector<std::string>{"photo", "previewLayer"}));
    // No fit runs, so the delegate is not told that compare mode is ready again.
    EXPECT_EQ(delegate.compareReady, ready);
}

TEST_F(ImageViewFixture, ScaleAlwaysTellsTheDelegate) {
    // Repeated and NaN scales are all passed on, giving three reports.
    view.setScale(0.5);
    view.setScale(0.5);
    view.setScale(std::numeric_limits<double>::quiet_NaN());
    ASSERT_EQ(delegate.scales.size(), 3u);
    EXPECT_EQ(delegate.scales[1], 0.5);
    EXPECT_TRUE(std::isnan(delegate.scales[2]));
}

TEST_F(ImageViewFixture, ColoursAndTheDropShadow) {
    EXPECT_EQ(KXImageView::backgroundColorRef(), QColor::fromRgbF(0, 0, 0, 0));
    EXPECT_NEAR(KXImageView::layerBackgroundColor().alphaF(), 0.5, 1e-4);
    EXPECT_EQ(KXImageView::layerBackgroundColor().rgb(), qRgb(0, 0, 0));
    EXPECT_EQ(KXImageView::clearColor(), QColor::fromRgbF(1, 1, 1, 0));
    EXPECT_EQ(KXImageView::redColor(), QColor(Qt::red));
    // Both calls return a reference to the same object.
    EXPECT_EQ(&KXImageView::greenColor(), &KXImageView::greenColor()); // made once
    view.setImage(flatPicture(400, 300, Qt::white), true);
    view.setAutoFillBackground(true);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Window, QColor(100, 100, 100));
    view.setPalette(palette);
    // The grab is y-down, so on screen the photo spans (200, 150) to (600, 450).
    const QImage shot = view.grab().toImage();
    // Photo at (200, 150)-(600, 450) on screen; the shadow falls right and down.
    EXPECT_EQ(shot.pixelColor(400, 300), QColor(Qt::white));
    // Points 2 past the right edge and 2 below the bottom edge are darkened by the shadow.
    EXPECT_LT(shot.pixelColor(602, 300).red(), 80);
    EXPECT_LT(shot.pixelColor(400, 452).red(), 80);
    // Points 3 to 4 left of or above the photo keep the grey window colour.
    EXPECT_EQ(shot.pixelColor(197, 300).red(), 100);
    EXPECT_EQ(shot.pixelColor(400, 146).red(), 100);
}

// A picture without alpha is shown as opaque pixels of the same colours, so that the painter may
// keep its shadow from one photo to the next; one with alpha keeps its alpha.
TEST_F(ImageViewFixture, APictureWithoutAlphaIsShownOpaque) {
    const graphics::PixelFormat xrgb{
        8, {graphics::Channel::X, graphics::Channel::R, graphics::Channel::G, graphics::Channel::B}, false};
    // Four pixels of four bytes each in X, R, G, B order. The first byte of each (0, 7, 255, 99)
    // is the X channel and does not show in the result.
    const uint8_t pixels[] = {0, 10, 20, 30, 7, 200, 100, 50, 255, 1, 2, 3, 99, 4, 5, 6};
    view.setImage(graphics::Image::copy(pixels, 2, 2, 8, xrgb), false);
    // The layer's contents are only set once it is drawn, so a grab is needed before they are
    // read.
    view.grab(); // the layer takes its picture when it is drawn
    quartz::Contents shown = view.imageLayer().contents();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->hasAlphaChannel());
    EXPECT_EQ(shown->pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(shown->pixel(1, 0), qRgb(200, 100, 50));
    EXPECT_EQ(shown->pixel(0, 1), qRgb(1, 2, 3));
    EXPECT_EQ(shown->pixel(1, 1), qRgb(4, 5, 6));

    // A half-transparent blue keeps its alpha of 128 in the contents.
    view.setImage(flatPicture(4, 4, QColor(0, 0, 255, 128)), false);
    view.grab();
    shown = view.imageLayer().contents();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->hasAlphaChannel());
    EXPECT_EQ(qAlpha(shown->pixel(1, 1)), 128);
}

TEST_F(ImageViewFixture, PreviewMidFadeBlendsOverThePhoto) {
    view.setImage(flatPicture(400, 300, Qt::red), true);
    view.setPreviewImage(flatPicture(400, 300, Qt::blue));
    clock.advance(0);
    // A quarter second into the 0.5 s fade, the blue preview at half opacity over the red photo
    // gives about 128 of each.
    clock.advance(0.25);
    const QColor c = view.grab().toImage().pixelColor(400, 300);
    EXPECT_NEAR(c.red(), 128, 2);
    EXPECT_NEAR(c.blue(), 128, 2);
}

TEST_F(ImageViewFixture, PreviewCentreFollowsTheShownPicture) {
    view.setImage(flatPicture(400, 300, Qt::red), true);
    // The preview centre is the middle of the visible area, (400, 300).
    EXPECT_EQ(view.previewCenter(), (Point{400, 300}));
    view.setPreviewImage(flatPicture(800, 600, Qt::blue));
    clock.advance(0);
    // The photo fits at actual pixels, so the preview is shown at the photo's size.
    EXPECT_EQ(view.scale(), 0.5);
    expectFrame(Rect(200, 150, 400, 300), view.existingPreviewLayer()->frame());
    EXPECT_EQ(view.previewCenter(), (Point{400, 300}));
}

TEST_F(ImageViewFixture, ZoomInStopsAtActualPixelsKeepingTheCentre) {
    view.setImage(flatPicture(2000, 1500, Qt::red), true);
    // Fitted, 2000 by 1500 gets min(760/2000, 560/1500), about 0.3733.
    const double fitted = view.scale();
    ASSERT_LT(fitted, 1.0);
    const Point centre = view.previewCenter();
    std::vector<double> scales;
    // Steps go 0.528, 0.747, then 1.056, which is clamped to 1.0, so the loop stops after three
    // zooms.
    while (view.canZoomIn()) {
        view.zoomInAnimated(false);
        scales.push_back(view.scale());
        // Bounds the loop, so a zoom that never reaches 1.0 fails the test instead of hanging it.
        ASSERT_LT(scales.size(), 10u);
    }
    ASSERT_GE(scales.size(), 2u);
    EXPECT_NEAR(scales[0], fitted * 1.414214, 1e-12);
    EXPECT_EQ(scales.back(), 1.0);
    EXPECT_NEAR(view.imageLayer().frame().midX(), centre.x, 1);
    EXPECT_NEAR(view.imageLayer().frame().midY(), centre.y, 1);
    EXPECT_EQ(view.imageLayer().frame().width(), 2000);
    // From 0.8 one step gives 1.0.
    view.setScale(0.8);
    // 0.8 times 1.414214 is about 1.13, which is clamped to 1.0.
    view.zoomInAnimated(false);
    EXPECT_EQ(view.scale(), 1.0);
    EXPECT_FALSE(view.canZoomIn());
}

TEST_F(ImageViewFixture, ZoomOutStopsWhenNeitherSideExceeds300Points) {
    view.setImage(flatPicture(1000, 800, Qt::red), true);
    int steps = 0;
    // Fitted at 0.7 (700 points wide), steps of 0.7071068 give 495, 350 and then 247.5. The last
    // is at most 300, so zooming out stops.
    while (view.canZoomOut() && steps < 20) {
        view.zoomOutAnimated(false);
        ++steps;
    }
    EXPECT_LE(view.scale() * 1000, 300);
    EXPECT_GT(view.scale() / 0.7071068 * 1000, 300);
    // The operation value only changes once the frame animation's completion runs.
    EXPECT_EQ(view.operation(), 0);
    clock.advance(0); // the frame animation's completion
    EXPECT_EQ(view.operation(), 7);
    const double scale = view.scale();
    // Once zooming out is refused the scale stays as it is.
    view.zoomOutAnimated(false);
    EXPECT_EQ(view.scale(), scale);
}

TEST_F(ImageViewFixture, ZoomsAreRefusedWhileAPreviewIsShownOrAnAnimatedZoomRuns) {
    view.setImage(flatPicture(2000, 1500, Qt::red), true);
    const double scale = view.scale();
    view.zoomInAnimated(true);
    const double once = view.scale();
    EXPECT_GT(once, scale);
    // A second animated zoom is ignored while the first is still moving the photo.
    view.zoomInAnimated(true); // the first is still moving the photo
    EXPECT_EQ(view.scale(), once);
    clock.advance(0.15);
    // Half-way through, the shown frame lies between the start and end widths.
    const Rect halfway = view.imageLayer().presentation().frame();
    EXPECT_GT(halfway.width(), 2000 * scale);
    EXPECT_LT(halfway.width(), 2000 * once);
    clock.advance(0.2);
    // While a preview is shown, zoom in, zoom out and actual size all leave the scale unchanged.
    view.setPreviewImage(flatPicture(200, 150, Qt::blue));
    clock.advance(0);
    const double withPreview = view.scale();
    view.zoomInAnimated(false);
    view.zoomOutAnimated(false);
    view.zoomToActualSizeAnimated(false);
    EXPECT_EQ(view.scale(), withPreview);
    EXPECT_FALSE(view.canZoomToActualSize());
}

TEST_F(ImageViewFixture, ActualSizeCentresThePhotoInTheVisibleArea) {
    view.setRightMargin(100);
    view.setBottomMargin(50);
    // In y-up points the bottom margin raises minY to 50, and the right margin takes 100 points
    // off the width.
    EXPECT_EQ(view.extraVisibleRect(), Rect(0, 50, 700, 550));
    view.setImage(flatPicture(2000, 1500, Qt::red), true);
    EXPECT_TRUE(view.canZoomToActualSize());
    view.zoomToActualSizeAnimated(false);
    EXPECT_EQ(view.scale(), 1.0);
    EXPECT_EQ(view.operation(), 2);
    // The visible area's centre is (350, 325), so the 2000 by 1500 photo starts at (-650, -425).
    expectFrame(Rect(std::round(350 - 1000.0), std::round(50 + 275 - 750.0), 2000, 1500),
                view.imageLayer().frame());
    EXPECT_FALSE(view.canZoomToActualSize());
}

TEST_F(ImageViewFixture, FitWithUnchangedFrameRunsNoAnimationAndCallsTheBlockAtOnce) {
    view.setImage(flatPicture(400, 300, Qt::red), true);
    int calls = 0;
    // The frame is already fitted, so the block runs at once and no animation is added.
    view.zoomToFitAnimated(true, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(view.imageLayer().animationKeys().empty());
    // A zoomed photo is fitted back with a 0.2 s animation, the block once it ends.
    view.setImage(flatPicture(2000, 1500, Qt::red), true);
    view.zoomInAnimated(false);
    clock.advance(0);
    view.zoomToFitAnimated(true, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    // The fit runs as a 0.2 s animation stored under the key "animation", and the block runs only
    // once it ends.
    EXPECT_NE(view.imageLayer().animation("animation"), nullptr);
    clock.advance(0.1);
    EXPECT_EQ(calls, 1);
    clock.advance(0.1);
    EXPECT_EQ(calls, 2);
    // This fit rounds the size too: 2000 x 0.37333 is 747 points wide.
    expectFrame(Rect(27, 20, 747, 560), view.imageLayer().frame());
}

TEST_F(ImageViewFixture, FitPredicateFollowsTheAreaTheScaleAndThePreview) {
    view.setImage(flatPicture(400, 300, Qt::red), true);
    // A photo already fitted is not offered a fit, whether it is small or fills the area's height.
    EXPECT_FALSE(view.canZoomToFit()); // fits already
    view.setImage(flatPicture(2000, 1500, Qt::red), true);
    EXPECT_FALSE(view.canZoomToFit()); // fitted: the height fills the area
    view.zoomInAnimated(false);
    EXPECT_TRUE(view.canZoomToFit());
    view.setPreviewImage(flatPicture(200, 150, Qt::blue));
    // Once zoomed in, a fit stays available while a preview is shown.
    EXPECT_TRUE(view.canZoomToFit()); // the photo does not fit, the preview is shown
}

namespace {
// A data source that reports a bottom content height and asks for no crosshair cursor.
struct Strip : KXImageViewDataSource {
    int64_t height = 0;
    int64_t appButtomContentViewHeight() override { return height; }
    bool needsToShowCrosshairCursor() override { return false; }
};
} // namespace

TEST_F(ImageViewFixture, CompareModePutsPhotoAndPreviewSideBySide) {
    struct Case {
        int iw, ih, pw, ph;
        double scale;
        Rect photo, preview;
    };
    // In a 1000 by 600 view each half is 500 wide less 20 on each side, so 2000 points of width
    // fit at 460/2000 = 0.23.
    const double s = double(460.0f / 2000.0f);
    const Case cases[] = {
        {2000, 1200, 2000, 1200, s, Rect(250 - 1000 * s, 300 - 600 * s, 2000 * s, 1200 * s),
         Rect(750 - 1000 * s, 300 - 600 * s, 2000 * s, 1200 * s)},
        // The preview fits its half at actual pixels: drawn at the photo's size.
        {300, 200, 150, 100, 2.0, Rect(100, 200, 300, 200), Rect(600, 200, 300, 200)},
    };
    view.resize(1000, 600);
    for (const Case& c : cases) {
        view.setImage(flatPicture(c.iw, c.ih, Qt::red), true);
        view.setPreviewImage(flatPicture(c.pw, c.ph, Qt::blue));
        clock.advance(0);
        clock.advance(1);
        ASSERT_TRUE(view.readyToEnterCompareMode());
        view.enterCompareMode();
        EXPECT_TRUE(view.isCompareMode());
        // Entering compare mode turns automatic centring off.
        EXPECT_FALSE(view.autoCenterEnabled());
        EXPECT_NEAR(view.scale(), c.scale, 1e-6) << c.iw;
        clock.advance(0.15); // both move at once, from where they were
        EXPECT_NE(view.imageLayer().presentation().frame(), view.imageLayer().frame());
        clock.advance(0.2);
        expectFrame(c.photo, view.imageLayer().presentation().frame());
        expectFrame(c.preview, view.existingPreviewLayer()->presentation().frame());
        // Apart from the photo, the preview casts its own shadow.
        EXPECT_EQ(view.existingPreviewLayer()->shadowOpacity(), 1); // apart from the photo: its own shadow

        // Leaving returns the photo under the preview at the preview's fitted frame.
        view.leaveCompareMode();
        // The operation value stays the same until leaving compare mode finishes, after 0.4 s.
        EXPECT_EQ(view.operation(), 6);
        clock.advance(0.4);
        EXPECT_EQ(view.operation(), 7);
        EXPECT_FALSE(view.isCompareMode());
        EXPECT_EQ(view.existingPreviewLayer()->shadowOpacity(), 0);
        expectFrame(view.existingPreviewLayer()->frame(), view.imageLayer().frame());
        view.leaveCompareMode(); // outside compare mode: nothing
        EXPECT_EQ(view.operation(), 7);
        // Removes the preview, so the next case starts with only a photo.
        view.setPreviewImage(nullptr);
    }
}

TEST_F(ImageViewFixture, CompareAreaLeavesOutTheBrowserStripAndQuickCompareOnlyRaisesThePhoto) {
    Strip strip;
    strip.height = 120;
    view.setDataSource(&strip);
    view.setBottomMargin(10);
    EXPECT_EQ(view.extraVisibleRect(), Rect(0, 10, 800, 590));
    view.setIsCompareMode(true);
    // In compare mode the strip's 120 points are also taken off: 590 - 120 = 470.
    EXPECT_EQ(view.extraVisibleRect(), Rect(0, 10, 800, 470));
    view.setIsCompareMode(false);
    // Without a preview compare mode cannot be entered.
    EXPECT_FALSE(view.readyToEnterCompareMode()); // no preview

    view.setImage(flatPicture(400, 300, Qt::red), true);
    const Rect frame = view.imageLayer().frame();
    view.showQuickCompare(true);
    // Quick compare only lifts the photo above other layers and returns it to 0; its frame is not
    // touched.
    EXPECT_EQ(view.imageLayer().zPosition(), 100000);
    view.showQuickCompare(false);
    EXPECT_EQ(view.imageLayer().zPosition(), 0);
    EXPECT_EQ(view.imageLayer().frame(), frame);
}

TEST_F(ImageViewFixture, ZoomOutThatLeavesThePhotoOffScreenRecentresItOnceItEnds) {
    view.setImage(flatPicture(2000, 1500, Qt::red), true);
    clock.advance(0);
    {
        quartz::Transaction::begin();
        quartz::Transaction::setDisableActions(true);
        // Actions are disabled, so the frame is set at once without an animation. Its centre at
        // (1100, 850) is outside the 800 by 600 view.
        view.imageLayer().setFrame(Rect(900, 700, 400, 300)); // its centre beyond the top right
        quartz::Transaction::commit();
    }
    view.setScale(0.2);
    view.zoomOutAnimated(true);
    ASSERT_EQ(view.operation(), 0);
    const double w = 2000 * view.scale(), h = 1500 * view.scale();
    // The zoom ends at 0.3 s, and only then does the centring start as its own "frame" animation.
    clock.advance(0.3); // the zoom ends: centring starts
    EXPECT_EQ(view.operation(), 7);
    ASSERT_NE(view.imageLayer().animation("frame"), nullptr);
    clock.advance(0.3);
    // In the middle of the visible area, whole.
    expectFrame(Rect(std::round(400 - w / 2), std::round(300 - h / 2), w, h), view.imageLayer().frame());
    EXPECT_TRUE(view.autoCenterEnabled());
}

TEST_F(ImageViewFixture, ZoomOutThatLeavesAFittingPhotoHangingOverAnEdgeBringsItIn) {
    struct Case {
        int width;
        Rect placed;
        bool moves;
    } cases[] = {
        {2500, Rect(500, 100, 400, 240), true},  // centre inside, right edge beyond the view
        {2000, Rect(100, 100, 400, 300), false}, // whole after the zoom: stays where the user put it
    };
    for (const Case& c : cases) {
        view.setImage(flatPicture(c.width, 1500, Qt::red), true);
        clock.advance(1);
        {
            quartz::Transaction::begin();
            quartz::Transaction::setDisableActions(true);
            view.imageLayer().setFrame(c.placed);
            quartz::Transaction::commit();
        }
        // The scale is set to match the placed frame, so the zoom starts from the size actually
        // shown.
        view.setScale(c.placed.width() / view.correctedSize().width);
        view.setCropToolOn(true);
        view.zoomOutAnimated(true);
        const Rect zoomed = view.imageLayer().frame();
        // The crop frame is set after the zoom, relative to the zoomed frame, so it can be checked
        // to move with the photo.
        view.setCropFrame(Rect(zoomed.minX() + 10, zoomed.minY() + 10, 200, 150)); // above the least size
        clock.advance(0.3);
        clock.advance(0.3);
        const Rect after = view.imageLayer().frame();
        if (c.moves) {
            // A photo that now fits is brought whole into the visible area, centred across at x =
            // 400.
            EXPECT_TRUE(view.extraVisibleRect().contains(after));
            EXPECT_NEAR(after.midX(), 400, 1);
        } else {
            expectFrame(zoomed, after);
        }
        // The crop frame stays over the same part of the photo.
        expectFrame(Rect(after.minX() + 10, after.minY() + 10, 200, 150), view.cropFrame());
        view.setCropToolOn(false);
    }
}

TEST_F(ImageViewFixture, CursorsComeFromTheBundleWithTheirHotSpots) {
    struct Case {
        const QCursor* cursor;
        int hotSpot;
    };
    // Each cursor has a square hot spot, here given as one number for both x and y.
    for (const Case& c : {Case{&view.customCrosshairCursor(), 19}, Case{&view.customCropLeftCursor(), 8},
                          Case{&view.customCropRightCursor(), 8}}) {
        EXPECT_FALSE(c.cursor->pixmap().isNull());
        EXPECT_EQ(c.cursor->hotSpot(), QPoint(c.hotSpot, c.hotSpot));
    }
    // The left handles' arrow runs along the rising diagonal on screen: its bottom-left corner is drawn.
    const QImage left = view.customCropLeftCursor().pixmap().toImage();
    // Pixmap rows run downward, so 13/16 of the height is near the bottom-left corner and 2/16
    // near the top-left, which must stay blank.
    EXPECT_GT(qAlpha(left.pixel(2 * left.width() / 16, 13 * left.height() / 16)), 0);
    EXPECT_EQ(qAlpha(left.pixel(2 * left.width() / 16, 2 * left.height() / 16)), 0);
}
