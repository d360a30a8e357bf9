/*
 * Exercises the crop and straighten behaviour of KXImageView through its public calls. Each test
 * gets a fresh CropFixture: an 800 by 600 view whose delegate records every crop-button state and
 * every crop pixel size it is sent. Most tests call load first, because the minimum side, the
 * pixel counts and the size limits all depend on the image and the scale just set. Frames are then
 * set directly or dragged with synthetic mouse events. Results are read back from the frame, its
 * corners and handles, the image layer's transform and the delegate's records.
 */
#include "controls/ImageAdditional.h"
#include "imageview/KXImageView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/SinglePrecision.h"
#include "support/SyntheticEvents.h"
#include "support/UiApplication.h"
#include "support/VirtualClock.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <vector>

using graphics::AffineTransform;
using graphics::kPiF32;
using graphics::kTwoPiF32;
using graphics::Point;
using graphics::Rect;
using graphics::Size;

namespace {

// Keeps every state passed to setStateForCropButton and every width and height pair passed to
// cropResolutionWidth in call order, so tests can read the most recent one; crop error messages
// are dropped.
struct ButtonDelegate : KXImageViewDelegate {
    std::vector<bool> states;
    std::vector<std::pair<uint64_t, uint64_t>> fields;
    void showCropErrorWithMessage(const std::string&, const std::string&) override {}
    void setStateForCropButton(bool state) override { states.push_back(state); }
    void cropResolutionWidth(uint64_t w, uint64_t h, KXImageView*) override { fields.emplace_back(w, h); }
};

// A solid picture in one colour. The blue channel of 200 is what the overlay test later checks for
// halving.
graphics::ImagePtr picture(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(40, 120, 200));
    return ImageAdditional::fromQImage(image);
}

// Members start in declaration order, so the application object exists before the view widget is
// built. The clock is also in place before the view.
struct CropFixture : ::testing::Test {
    QApplication& app = uiApplication();
    VirtualClock clock;
    KXImageView view;
    ButtonDelegate delegate;
    CropFixture() {
        // The view's size shows up as previousBoundsRect, which one test expects to read 0, 0,
        // 800, 600.
        view.resize(800, 600);
        view.setDelegate(&delegate);
    }
    // The scale is applied after the image, so each case's minimum side and pixel counts follow
    // the picture just shown.
    void load(int w, int h, double scale) {
        view.setImage(picture(w, h));
        view.setScale(scale);
    }
    // Checks each edge to within 1e-6, because centring and ratio presets give fractions such as
    // 512 / 1.5.
    static void expectRect(const Rect& expected, const Rect& actual) {
        EXPECT_NEAR(expected.minX(), actual.minX(), 1e-6);
        EXPECT_NEAR(expected.minY(), actual.minY(), 1e-6);
        EXPECT_NEAR(expected.width(), actual.width(), 1e-6);
        EXPECT_NEAR(expected.height(), actual.height(), 1e-6);
    }
    // An empty record reads as a disabled button.
    bool lastState() const { return delegate.states.empty() ? false : delegate.states.back(); }
};

} // namespace

// Expected values are sides in view points. The same 4000 x 3000 photo needs 90 points at scale 1
// and 360 at scale 0.25, so a quarter scale needs four times the points.
TEST_F(CropFixture, MinimumCropSideFollowsTheShorterSideAndTheScale) {
    struct Case {
        int w, h;
        double scale, expected;
    } cases[] = {{4000, 3000, 0.25, 360},
                 {4000, 3000, 1.0, 90},
                 {50, 40, 1.0, 40},
                 {20, 10, 1.0, 15},
                 {50, 40, 0.3, 134}};
    for (const auto& c : cases) {
        load(c.w, c.h, c.scale);
        EXPECT_EQ(view.minimumCropSide(), c.expected) << c.w << "x" << c.h << " at " << c.scale;
    }
}

// For frame (10, 20, 100, 50) the rb corner is (110, 70), and its handle is the 40 x 40 square
// centred there: (90, 50, 40, 40).
TEST_F(CropFixture, SetCropFrameDerivesCornersAndHandles) {
    load(400, 300, 1);
    view.setCropFrame(Rect(10, 20, 100, 50));
    EXPECT_EQ(view.ltCornerPosition(), (Point{10, 20}));
    EXPECT_EQ(view.rtCornerPosition(), (Point{110, 20}));
    EXPECT_EQ(view.rbCornerPosition(), (Point{110, 70}));
    EXPECT_EQ(view.lbCornerPosition(), (Point{10, 70}));
    EXPECT_EQ(view.rbCornerRect(), Rect(90, 50, 40, 40));
    EXPECT_EQ(view.previousBoundsRect(), Rect(0, 0, 800, 600));
    EXPECT_FALSE(delegate.states.empty());
}

// At scale 0.5, a size of 300 x 100 pixels becomes 150 x 50 points. The frame's centre (200, 150)
// is kept, so the origin becomes (125, 125).
TEST_F(CropFixture, SetCropSizeKeepsTheCentreAndCountsPixels) {
    load(4000, 3000, 0.5);
    view.setCropFrame(Rect(100, 100, 200, 100));
    view.setCropSize(Size{300, 100});
    expectRect(Rect(125, 125, 150, 50), view.cropFrame());
    EXPECT_EQ(view.cropWidthInPixels(), 300u);
    EXPECT_EQ(view.cropHeightInPixels(), 100u);
}

// Presets as the cases use them: 0 is free ("?:?"), 1 is 1:1, 2 is 2:3, 3 is 3:2 and 8 is the
// image's own size. First case: a 600 x 360 frame keeps its height, takes width 540 for 3:2 and
// stays centred at x 400, which gives x 130.
TEST_F(CropFixture, ProportionsSetTextRatioAndResizeAboutTheCentre) {
    struct Case {
        int w, h, preset;
        Rect photo, start, expected;
        const char* text;
        Point ratio;
    } cases[] = {
        {4000, 3000, 3, {0, 0, 4000, 3000}, {100, 100, 600, 360}, {130, 100, 540, 360}, "3:2", {3, 2}},
        // The image's pixel height caps the frame's height.
        {400, 300, 1, {100, 100, 400, 300}, {0, 0, 600, 500}, {150, 100, 300, 300}, "1:1", {1, 1}},
        // Portrait: the width stays, capped by the pixel width.
        {300, 400, 2, {0, -100, 300, 400}, {0, 0, 200, 100}, {0, -100, 200, 300}, "2:3", {2, 3}},
        // A shape wider than the photo shrinks to the photo's width about its centre: never a frame
        // that would crop to a picture of another shape.
        {512,
         512,
         3,
         {100, 50, 512, 512},
         {100, 50, 512, 512},
         {100, 306 - 256 / 1.5, 512, 512 / 1.5},
         "3:2",
         {3, 2}},
        // A frame hanging over the photo's corner moves onto it.
        {400, 300, 1, {0, 0, 400, 300}, {350, 250, 100, 100}, {300, 200, 100, 100}, "1:1", {1, 1}},
        {400,
         300,
         8,
         {-150, -100, 400, 300},
         {0, 0, 100, 100},
         {-150, -100, 400, 300},
         "Image Size",
         {400, 300}},
    };
    // Each case places the photo frame by hand. It then sets the start frame under the free
    // setting, so the previous case's ratio does not reshape it, and only then applies the preset.
    for (const auto& c : cases) {
        load(c.w, c.h, 1);
        view.imageLayer().setFrame(c.photo);
        view.setProportionsConstrain(0);
        view.setCropFrame(c.start);
        view.setProportionsConstrain(c.preset);
        expectRect(c.expected, view.cropFrame());
        EXPECT_EQ(view.proportionsConstrainText(), c.text);
        EXPECT_EQ(view.proportionsConstrainAspect(), c.ratio);
    }
    // Free keeps the frame and the last ratio.
    view.setCropFrame(Rect(5, 6, 70, 80));
    // Going back to free keeps the frame. The aspect stays 400 x 300, taken from the last case's
    // Image Size preset.
    view.setProportionsConstrain(0);
    EXPECT_EQ(view.cropFrame(), Rect(5, 6, 70, 80));
    EXPECT_EQ(view.proportionsConstrainText(), "?:?");
    EXPECT_EQ(view.proportionsConstrainAspect(), (Point{400, 300}));
}

// The frame starts as (100, 100, 200, 100). Under 1:1, dragging lt to (50, 20) sets the width to
// 250, and the height follows to 250 with rb held at (300, 200), so minY is -50. Under 2:3,
// dragging lb to (20, 250) sets the height to 150, and the width becomes 100 with the right edge
// held at 300.
TEST_F(CropFixture, CornerDragsKeepTheOppositeCorner) {
    load(4000, 3000, 1);
    struct Case {
        int corner, preset;
        Point to;
        Rect expected;
    } cases[] = {
        {0, 0, {50, 20}, Rect(50, 20, 250, 180)},     {0, 1, {50, 20}, Rect(50, -50, 250, 250)},
        {1, 0, {400, 50}, Rect(100, 50, 300, 150)},   {2, 0, {350, 260}, Rect(100, 100, 250, 160)},
        {2, 7, {420, 100}, Rect(100, 100, 320, 180)}, {3, 0, {20, 250}, Rect(20, 100, 280, 150)},
        {3, 2, {20, 250}, Rect(200, 100, 100, 150)},
    };
    for (const auto& c : cases) {
        // Each case starts from free before its own preset is applied.
        view.setProportionsConstrain(0);
        view.setProportionsConstrain(c.preset);
        view.setCropFrame(Rect(100, 100, 200, 100));
        // Corner indices run lt, rt, rb, lb from 0 to 3.
        switch (c.corner) {
        case 0:
            view.setLtCornerPosition(c.to);
            break;
        case 1:
            view.setRtCornerPosition(c.to);
            break;
        case 2:
            view.setRbCornerPosition(c.to);
            break;
        default:
            view.setLbCornerPosition(c.to);
            break;
        }
        expectRect(c.expected, view.cropFrame());
    }
}

// Dragged corner 0 (lt) on a 50 x 50 frame at (250, 250) grows to 90 x 90 with the rb corner (300,
// 300) fixed, which gives (210, 210). Sides above 500 drop to 500 with the edges opposite the
// dragged corner fixed, so a 700-high frame dragged at lt keeps maxY 700 and gets minY 200.
TEST_F(CropFixture, LimitsAfterADragKeepTheFarEdges) {
    load(400, 300, 1); // minimum 90, diagonal 500
    struct Case {
        int64_t corner;
        Rect dragged, expected;
    } cases[] = {
        {0, Rect(250, 250, 50, 50), Rect(210, 210, 90, 90)},
        {1, Rect(250, 250, 50, 50), Rect(250, 210, 90, 90)},
        {2, Rect(250, 250, 50, 50), Rect(250, 250, 90, 90)},
        {3, Rect(250, 250, 50, 50), Rect(210, 250, 90, 90)},
        {2, Rect(0, 0, 600, 100), Rect(0, 0, 500, 100)},
        {0, Rect(0, 0, 100, 700), Rect(0, 200, 100, 500)},
        {3, Rect(0, 0, 600, 600), Rect(100, 0, 500, 500)},
    };
    for (const auto& c : cases) {
        view.setCropFrame(c.dragged);
        view.limitCropFrameAfterDrag(c.corner);
        expectRect(c.expected, view.cropFrame());
    }
    // Under 16:9, an 800-wide frame is cut to width 500 and height 500 × 9 / 16 = 281.25, with its
    // lt corner kept.
    view.setProportionsConstrain(7); // 16:9 over the maximum
    view.setCropFrame(Rect(0, 0, 800, 100));
    view.limitCropFrameAfterDrag(2);
    expectRect(Rect(0, 0, 500, 500.0 * 9 / 16), view.cropFrame());
}

// setCropSize takes pixels. The width of 20 rises to the 180-pixel minimum, which is 90 points at
// scale 0.5, and the height of 400 pixels is 200 points. The frame stays centred on c.
TEST_F(CropFixture, LimitsInPixelsRunBeforeTheOverlayRedrawsAboutTheCentre) {
    load(400, 300, 0.5); // minimum 180 pixels
    view.setCropToolOn(true);
    const Point c{view.cropFrame().midX(), view.cropFrame().midY()};
    view.setCropSize(Size{20, 400});
    expectRect(Rect(c.x - 45, c.y - 100, 90, 200), view.cropFrame());
    EXPECT_EQ(view.cropWidthInPixels(), 180u);
    // 500 is the diagonal of 400 x 300. The width is capped there, giving 250 x 150 points about
    // the same centre.
    view.setCropSize(Size{900, 300}); // wider than the 500-pixel diagonal
    EXPECT_EQ(view.cropWidthInPixels(), 500u);
    EXPECT_EQ(view.cropHeightInPixels(), 300u);
    expectRect(Rect(c.x - 125, c.y - 75, 250, 150), view.cropFrame());
}

// Turning the tool on sets the frame to extraVisibleRect inset by a fifth on every side. Turning
// it off hides the layer and puts both the angle and the layer transform back to zero and
// identity.
TEST_F(CropFixture, ToolOnTakesTheMiddleThreeFifthsAndOffResetsTheStraighten) {
    load(400, 300, 1);
    const Rect r = view.extraVisibleRect();
    view.setCropToolOn(true);
    EXPECT_TRUE(view.isCropOn());
    EXPECT_FALSE(view.cropLayer().isHidden());
    expectRect(
        Rect(r.minX() + r.width() / 5, r.minY() + r.height() / 5, r.width() * 3 / 5, r.height() * 3 / 5),
        view.cropFrame());
    view.rotateImageForCropToAngle(10);
    view.setCropToolOn(false);
    EXPECT_TRUE(view.cropLayer().isHidden());
    EXPECT_EQ(view.rotationAngleRadians(), 0);
    EXPECT_TRUE(view.imageLayer().transform().isIdentity());
}

// 10 degrees is stored as -10 / 180 × π in single-precision π, so it is negative in radians while
// rotationAngle reads 10.
TEST_F(CropFixture, StraightenStoresTheAngleInSinglePrecisionRadians) {
    load(400, 300, 1);
    view.rotateImageForCropToAngle(10);
    EXPECT_DOUBLE_EQ(view.rotationAngleRadians(), 10.0 / 180 * -kPiF32);
    EXPECT_NEAR(view.rotationAngleRadians(), -0.17453293, 1e-8);
    EXPECT_NEAR(view.rotationAngle(), 10, 1e-12);
    EXPECT_TRUE(view.haveChanges());
    EXPECT_EQ(view.imageLayer().transform(), AffineTransform::makeRotation(view.rotationAngleRadians()));

    struct Case {
        double in, out;
    } cases[] = {{7, 7 - kTwoPiF32}, {-7, -7 + kTwoPiF32}, {1, 1}, {-6, -6}};
    // rotate wraps by a whole turn only past ±2π: 7 becomes 7 - 2π, while 1 and -6 stay as they
    // are.
    for (const auto& c : cases) {
        view.rotate(c.in);
        EXPECT_DOUBLE_EQ(view.rotationAngleRadians(), c.out) << c.in;
    }
}

// Each case starts from a fresh load, straightens, flips once, and checks three points against the
// turned transform followed by a screen mirror.
TEST_F(CropFixture, FlipsMirrorThePictureAsShownWhateverItsTurn) {
    // Screen mirrors, applied after what the layer shows.
    const AffineTransform acrossVertical{-1, 0, 0, 1, 0, 0}, acrossHorizontal{1, 0, 0, -1, 0, 0};
    struct Case {
        double degrees;
        bool horizontal;
    } cases[] = {{0, true}, {0, false}, {30, true}, {30, false}, {90, true}, {-90, false}, {5, true}};
    for (const Case& c : cases) {
        load(400, 300, 1);
        view.rotateImageForCropToAngle(c.degrees);
        const AffineTransform before = view.imageLayer().transform();
        if (c.horizontal)
            view.flipHorizontalAnimated(false);
        else
            view.flipVerticalAnimated(false);
        // The mirror comes after the current transform, so the flip acts on the picture as shown
        // and not on the unturned one.
        const AffineTransform expected = concat(before, c.horizontal ? acrossVertical : acrossHorizontal);
        for (Point p : {Point{1, 0}, Point{0, 1}, Point{3, -2}}) {
            const Point got = view.imageLayer().transform().apply(p), want = expected.apply(p);
            EXPECT_NEAR(got.x, want.x, 1e-9)
                << c.degrees << (c.horizontal ? " H " : " V ") << p.x << "," << p.y;
            EXPECT_NEAR(got.y, want.y, 1e-9)
                << c.degrees << (c.horizontal ? " H " : " V ") << p.x << "," << p.y;
        }
        // The mirrored picture leans the other way: a 5 degree straighten reads -5.
        EXPECT_NEAR(view.rotationAngle(), -c.degrees, 1e-4) << c.degrees;
        // The stored state is enough to rebuild the layer transform: rotation, then the vertical
        // mirror, then the horizontal mirror.
        EXPECT_EQ(view.imageLayer().transform(), AffineTransform::makeRotation(view.rotationAngleRadians())
                                                     .scaled(1, view.isFlippedVertical() ? -1 : 1)
                                                     .scaled(view.isFlippedHorizontal() ? -1 : 1, 1));
        // The same flip again puts everything back.
        if (c.horizontal)
            view.flipHorizontalAnimated(false);
        else
            view.flipVerticalAnimated(false);
        EXPECT_FALSE(view.isFlippedHorizontal() || view.isFlippedVertical());
        EXPECT_NEAR(view.rotationAngle(), c.degrees, 1e-4);
        // Clears the pending changes and the straighten so the next case starts untouched.
        view.cancelChangesForRotationTab();
        view.rotateImageForCropToAngle(0);
    }
}

// F is the photo frame at scale 1. A crop frame that covers it with room to spare leaves nothing
// to crop, so the button is off.
TEST_F(CropFixture, CropButtonFollowsChangesAndCoverage) {
    load(400, 300, 1);
    const Rect F = view.imageLayer().frame();
    ASSERT_FALSE(F.isEmpty());

    view.setCropFrame(F.inset(-10, -10));
    EXPECT_FALSE(lastState());

    // The frame still covers the photo, but the pending flip alone turns the button on.
    view.flipHorizontalAnimated(false); // covers, but a flip is pending
    EXPECT_TRUE(view.haveChanges());
    EXPECT_TRUE(lastState());
    view.cancelChangesForRotationTab();
    EXPECT_FALSE(view.haveChanges());
    EXPECT_FALSE(view.isFlippedHorizontal());

    view.setCropFrame(F.inset(20, 20));
    EXPECT_TRUE(lastState());
    // A frame lying wholly beyond the photo's maxX and maxY crops nothing, so the button is off.
    view.setCropFrame(Rect(F.maxX() + 5, F.maxY() + 5, 50, 50));
    EXPECT_FALSE(lastState());

    // A whole turn counts as unchanged and clears the pending change.
    view.rotateImageForCropToAngle(360);
    view.setCropFrame(F.inset(-10, -10));
    EXPECT_FALSE(lastState());
    EXPECT_FALSE(view.haveChanges());
    view.rotateImageForCropToAngle(10);
    view.validateCropButton();
    EXPECT_TRUE(lastState());
}

// With the frame equal to the photo at scale 1, isCanCrop is false.
TEST_F(CropFixture, CropTooLargeIsReportedForTheVisiblePart) {
    load(400, 300, 1);
    const Rect F = view.imageLayer().frame();
    view.setCropFrame(F);
    EXPECT_FALSE(view.isCanCrop());
    // At scale s with s² = F.width × F.height / 17,000,000, the frame's F.width × F.height points
    // stand for exactly 17,000,000 pixels. The test expects cropping to be allowed there.
    view.setScale(std::sqrt(F.width() * F.height() / 17000000.0));
    EXPECT_TRUE(view.isCanCrop());
    // A frame just past the photo's right edge covers none of the visible photo.
    view.setCropFrame(Rect(F.maxX() + 1, 0, 10, 10));
    EXPECT_FALSE(view.isCanCrop());
}

// At scale 0.5, 50.2 × 20 points are sent as 100 × 40 pixels, so the 100.4 becomes a whole 100.
TEST_F(CropFixture, UpdateCropFieldsSendsThePixelSize) {
    load(400, 300, 0.5);
    view.setCropFrame(Rect(0, 0, 50.2, 20));
    view.updateCropFields();
    ASSERT_FALSE(delegate.fields.empty());
    EXPECT_EQ(delegate.fields.back(), (std::pair<uint64_t, uint64_t>{100, 40}));
}

TEST_F(CropFixture, OverlayDimsThePhotoOutsideTheFrameOnly) {
    view.setImage(picture(400, 300), false);
    const QImage before = view.grab().toImage();
    view.setCropToolOn(true);
    view.setCropSize(Size{100, 100});
    const QImage after = view.grab().toImage();
    const Rect C = view.cropFrame();
    const Rect F = view.imageLayer().frame();
    // Makes sure the probe point lies outside the frame but over the photo, so the dimming is
    // actually measured.
    ASSERT_FALSE(C.contains(Point{C.midX() + 30, F.minY() + 2}));
    // Widget rows run downwards; the view's points upwards.
    const auto at = [&](const QImage& image, double x, double y) {
        return QColor(image.pixel(int(x), int(view.height() - 1 - y)));
    };
    const double insideX = C.minX() + C.width() / 6, insideY = C.minY() + C.height() / 6;
    EXPECT_EQ(at(after, insideX, insideY), at(before, insideX, insideY));
    const QColor photo = at(before, C.midX() + 30, F.minY() + 2),
                 dimmed = at(after, C.midX() + 30, F.minY() + 2);
    // Outside the frame the photo's blue channel is about halved, within 3 levels. Inside the
    // frame, at a sixth of its size in from the corner, the pixel is unchanged.
    EXPECT_NEAR(dimmed.blue(), photo.blue() / 2, 3);
    const std::vector<std::string> order = [&] {
        std::vector<std::string> out;
        for (const auto& l : view.layer().sublayers())
            out.push_back(l->name());
        return out;
    }();
    ASSERT_FALSE(order.empty());
    // The crop overlay is the last sublayer.
    EXPECT_EQ(order.back(), "crop");
}

// The posted notification has the same effect as cancelChangesForRotationTab on flips and pending
// changes, but it leaves the straighten angle.
TEST_F(CropFixture, TheCancelNotificationDropsPendingFlips) {
    load(400, 300, 1);
    view.flipVerticalAnimated(false);
    view.rotateImageForCropToAngle(5);
    foundation::NotificationCenter::defaultCenter().postNotificationName("CancelChangesForRotationTab");
    EXPECT_FALSE(view.isFlippedVertical());
    EXPECT_FALSE(view.haveChanges());
    EXPECT_DOUBLE_EQ(view.rotationAngleRadians(), 5.0 / 180 * -kPiF32); // left for the tool's switch-off
}

namespace {

// Grabs each handle a little inside its corner and drags it `by` points further in along both
// axes: the grabbed corner moves by the drag, the opposite one stays, and the handles follow.
void dragEachCorner(KXImageView& view, double by, const char* when) {
    // Every corner is dragged in turn, each starting from the frame the previous drag left.
    for (int corner = 0; corner < 4; ++corner) {
        const Rect before = view.cropFrame();
        const Point corners[] = {view.ltCornerPosition(), view.rtCornerPosition(), view.rbCornerPosition(),
                                 view.lbCornerPosition()};
        // Towards the frame's inside, so no other handle is nearer.
        const Point inward{corner == 0 || corner == 3 ? 1.0 : -1.0, corner < 2 ? 1.0 : -1.0};
        const double dx = inward.x * by, dy = inward.y * by;
        // Grabbing 3 points inside the corner keeps the grab on this corner's handle.
        const Point at{corners[corner].x + 3 * inward.x, corners[corner].y + 3 * inward.y};
        synthetic::mouseDown(view, at);
        ASSERT_EQ(view.cropDragCornerIndex(), corner) << when;
        synthetic::mouseDragged(view, {at.x + dx, at.y + dy});
        synthetic::mouseUp(view, {at.x + dx, at.y + dy});
        const Point moved[] = {view.ltCornerPosition(), view.rtCornerPosition(), view.rbCornerPosition(),
                               view.lbCornerPosition()};
        EXPECT_NEAR(moved[corner].x, corners[corner].x + dx, 1e-9) << when << " corner " << corner;
        EXPECT_NEAR(moved[corner].y, corners[corner].y + dy, 1e-9) << when << " corner " << corner;
        // In the order lt, rt, rb, lb, the opposite corner is always two steps on.
        const int opposite = (corner + 2) % 4;
        EXPECT_EQ(moved[opposite], corners[opposite]) << when << " corner " << corner;
        // For the left corners dx is positive and the width shrinks by dx. For the right corners
        // dx is negative and adding it shrinks the width just the same.
        EXPECT_NEAR(view.cropFrame().width(), before.width() + (corner == 0 || corner == 3 ? -dx : dx), 1e-9)
            << when;
        // The lt handle is always the 40 x 40 square centred on the frame's origin.
        EXPECT_EQ(view.ltCornerRect(),
                  Rect(view.cropFrame().minX() - 20, view.cropFrame().minY() - 20, 40, 40))
            << when;
    }
}

} // namespace

// The tool is on before the image arrives, so the fit that comes with setImage decides the frame
// the drags begin from.
TEST_F(CropFixture, HandlesFollowTheFrameThroughFitCentringAndZoom) {
    view.setCropToolOn(true);
    view.setImage(picture(1600, 1000), false);
    // The fit laid the frame over the photo: its corners, not the tool's first frame, are grabbed.
    ASSERT_EQ(view.cropFrame(), view.imageLayer().frame());
    EXPECT_EQ(view.ltCornerPosition(), view.cropFrame().origin);
    dragEachCorner(view, 10, "after the fit");

    // A view resize followed by centring moves the photo and frame. The handles must move with
    // them.
    view.resize(1000, 700);
    view.centerImageAnimated(false);
    dragEachCorner(view, 12, "after centring");

    delegate.fields.clear();
    // Zooming keeps the frame in points, but the same frame now counts fewer pixels.
    view.zoomInAnimated(false);
    // The same frame covers fewer pixels: the fields say so at once.
    ASSERT_FALSE(delegate.fields.empty());
    EXPECT_EQ(delegate.fields.back(),
              (std::pair<uint64_t, uint64_t>{view.cropWidthInPixels(), view.cropHeightInPixels()}));
    dragEachCorner(view, 8, "after zooming in");

    delegate.fields.clear();
    // The 1:1 preset sends a square pixel size that equals the frame's width in pixels.
    view.setProportionsConstrain(1);
    ASSERT_FALSE(delegate.fields.empty());
    EXPECT_EQ(delegate.fields.back().first, delegate.fields.back().second);
    EXPECT_EQ(delegate.fields.back().first, view.cropWidthInPixels());
}

// The second argument is true in both calls here, and the preset is 1:1.
TEST_F(CropFixture, AnImageSetForDisplayRevalidatesTheCropButton) {
    view.setImage(picture(400, 300), true);
    view.setProportionsConstrain(1);
    const Rect fitted = view.imageLayer().frame();
    view.setCropFrame(
        Rect(fitted.minX() - 50, fitted.minY() - 50, fitted.width() + 100, fitted.height() + 100));
    view.validateCropButton();
    ASSERT_FALSE(lastState()); // the frame covers the photo: nothing to crop
    delegate.states.clear();
    // A 600 x 300 photo gets the largest square that fits it: the photo's height on each side.
    // That leaves some of the photo to crop.
    view.setImage(picture(600, 300), true);
    ASSERT_FALSE(delegate.states.empty());
    // The fit gave the fixed shape the largest square on the new photo, which leaves some to crop.
    EXPECT_TRUE(delegate.states.back());
    const Rect photo = view.imageLayer().frame(), frame = view.cropFrame();
    EXPECT_NEAR(frame.width(), photo.height(), 1e-6);
    EXPECT_NEAR(frame.height(), photo.height(), 1e-6);
    EXPECT_TRUE(photo.contains(frame));
}
