/*
 * Tests how KXImageView turns, flips and crops a photo, and how its layers look while a turn runs.
 * Each fixture builds an 800 by 600 view under a VirtualClock, so animations move only when the
 * test calls clock.advance. QCoreApplication::processEvents runs the view's deferred calls, such
 * as the fit queued under "zoom" after a turn. Pixel checks go through pixels(), so whole images
 * can be compared with QImage equality. ApplyCropFixture places the photo at the view's origin at
 * a chosen scale, so crop rectangles map to image pixels by plain division.
 */
#include "controls/ImageAdditional.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/DeferredCall.h"
#include "support/UiApplication.h"
#include "support/VirtualClock.h"
#include "support/WidgetPixels.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <cmath>
#include <functional>

using graphics::Point;
using graphics::Rect;

namespace {

// Ignores crop errors and crop-button state, and counts imageScaleDidChange calls so a test can
// tell how many fits ran.
struct QuietDelegate : KXImageViewDelegate {
    void showCropErrorWithMessage(const std::string&, const std::string&) override {}
    void setStateForCropButton(bool) override {}
    int scaleChanges = 0;
    void imageScaleDidChange(double, KXImageView*) override { ++scaleChanges; }
};

// Every pixel different, opaque.
QImage pattern(int w, int h) {
    // Alpha is 255, so premultiplying leaves every channel unchanged and pixel comparisons stay
    // exact.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 5 % 256, y * 7 % 256, (x + y * w) % 256, 255));
    return image;
}

// Brings every result to one format, so QImage equality compares pixel values and not storage
// formats.
QImage pixels(const graphics::ImagePtr& image) {
    return ImageAdditional::toQImage(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Members are built in declaration order, so the application and the virtual clock exist before
// the view is constructed.
struct RotationFixture : ::testing::Test {
    QApplication& app = uiApplication();
    VirtualClock clock;
    KXImageView view;
    QuietDelegate delegate;
    RotationFixture() {
        view.resize(800, 600);
        view.setDelegate(&delegate);
    }
};

} // namespace

// Each row is an input angle and the values the two static snapping functions must return. For
// example 90.5 gives -180 to the left and -90 to the right, and angles past a full turn either way
// (400, -500) give 0 both ways.
TEST(QuarterTurnSnapping, LeftAndRightTables) {
    struct Case {
        double a, left, right;
    } cases[] = {
        {0, 0, 0},         {1, -90, 0},       {90, -90, 0},   {90.5, -180, -90}, {179, -180, -90},
        {180, -270, -180}, {269, -270, -180}, {270, 0, -270}, {359, 0, -270},    {360, 0, 0},
        {400, 0, 0},       {-1, 0, 90},       {-90, 0, 0},    {-91, 90, 180},    {-180, 0, 0},
        {-181, 180, 270},  {-270, 0, 0},      {-271, 270, 0}, {-359, 270, 0},    {-360, 0, 0},
        {-500, 0, 0},
    };
    for (const auto& c : cases) {
        // Streaming c.a puts the failing input angle into the failure message.
        EXPECT_EQ(KXImageView::validateAngleForLeftRotationFromAngle(c.a), c.left) << c.a;
        EXPECT_EQ(KXImageView::validateAngleForRightRotationFromAngle(c.a), c.right) << c.a;
    }
}

TEST_F(RotationFixture, QuarterTurnsMovePixelsExactly) {
    const QImage source = pattern(40, 30);
    const auto image = ImageAdditional::fromQImage(source);
    const QImage turned = pixels(view.rotatedImage(image, 90));
    // A quarter turn swaps the sides: 40 by 30 becomes 30 by 40.
    ASSERT_EQ(turned.size(), QSize(30, 40));
    // A counter-clockwise turn: the source's column c becomes the row counted from the bottom.
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 40; ++c)
            ASSERT_EQ(turned.pixel(r, 39 - c), source.pixel(c, r)) << r << "," << c;

    // 450 behaves as 90. Four quarter turns, or two half turns, must give back the source pixels
    // exactly.
    for (double step : {90.0, -90.0, 180.0, 270.0, 450.0}) {
        auto round = image;
        const int turns = step == 180 ? 2 : 4;
        for (int i = 0; i < turns; ++i)
            round = view.rotatedImage(round, step);
        EXPECT_EQ(pixels(round), source) << step;
    }
    // Angles that are whole turns (0, 720) return the same ImagePtr, and a null image returns
    // null.
    EXPECT_EQ(view.rotatedImage(image, 0), image);
    EXPECT_EQ(view.rotatedImage(image, 720), image);
    EXPECT_EQ(view.rotatedImage(nullptr, 90), nullptr);
}

TEST_F(RotationFixture, AnOddAngleKeepsTheWholePicture) {
    QImage plain(40, 30, QImage::Format_ARGB32_Premultiplied);
    plain.fill(QColor(200, 50, 10));
    const QImage turned = pixels(view.rotatedImage(ImageAdditional::fromQImage(plain), 45));
    // At 45 degrees the bounding width of 40 by 30 is (40 + 30) times cos 45, about 49.5,
    // truncated to 49.
    ASSERT_EQ(turned.width(), int((40 + 30) / std::sqrt(2.0)));
    const int mid = turned.height() / 2;
    // The corners lie outside the turned rectangle, so they stay transparent.
    EXPECT_EQ(qAlpha(turned.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(turned.pixel(turned.width() - 1, turned.height() - 1)), 0);
    // Both far tips are painted: nothing was cut off on either side.
    for (int x : {8, turned.width() / 2, turned.width() - 9})
        EXPECT_EQ(turned.pixel(x, mid), qRgba(200, 50, 10, 255)) << x;
}

TEST_F(RotationFixture, ATurnEndsUprightAndFitsOnce) {
    view.setImage(ImageAdditional::fromQImage(pattern(400, 300)), false);
    const auto original = view.image();
    // The turn is not animated to a point (0, 0), and it counts as one rotation in flight until
    // its animation ends.
    view.setRotationAngle(90, Point{0, 0}, false);
    EXPECT_EQ(view.countRotations(), 1u);
    EXPECT_TRUE(view.haveChanges());
    EXPECT_EQ(view.image()->width(), 300); // replaced at the start of the turn
    EXPECT_EQ(view.correctedSize().width, 300);
    const quartz::Layer* turning = &view.imageLayer();
    // The turn is still running at 0.1 s and finished by 0.25 s.
    clock.advance(0.1);
    EXPECT_EQ(view.countRotations(), 1u);
    clock.advance(0.15);
    EXPECT_EQ(view.countRotations(), 0u);
    EXPECT_NE(&view.imageLayer(), turning); // rebuilt upright
    const Rect upright = view.imageLayer().frame();
    EXPECT_NEAR(upright.width(), 300 * view.scale(), 1e-6);
    EXPECT_NEAR(upright.height(), 400 * view.scale(), 1e-6);
    // Ending the turn queues exactly one deferred "zoom" call on the view; it is not run until
    // events are processed.
    EXPECT_EQ(appkit::DeferredCall::pendingCount(static_cast<const QObject*>(&view), "zoom"), 1);

    // A second pair of turns: the fit waits for the last end.
    QCoreApplication::processEvents();
    clock.advance(1);
    const int fitsBefore = delegate.scaleChanges;
    // Two turns 0.05 s apart overlap, so both are counted as in flight.
    view.setRotationAngle(90, Point{0, 0}, false);
    clock.advance(0.05);
    view.setRotationAngle(90, Point{0, 0}, false);
    EXPECT_EQ(view.countRotations(), 2u);
    // 300 by 400 turned twice more is 400 by 300 and then 300 by 400 again.
    EXPECT_EQ(view.image()->width(), 300); // already turned twice more
    EXPECT_EQ(view.image()->height(), 400);
    clock.advance(0.5);
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(view.countRotations(), 0u);
    EXPECT_EQ(delegate.scaleChanges - fitsBefore, 1); // one fit, after the last end
    EXPECT_EQ(appkit::DeferredCall::pendingCount(static_cast<const QObject*>(&view), "zoom"), 0);
    // Three quarter turns in all match one 270-degree turn of the original.
    EXPECT_EQ(pixels(view.image()), pixels(view.rotatedImage(original, 270)));
    const Rect fitted = view.imageLayer().frame();
    // The fitted frame keeps the 300:400 proportions of the turned photo.
    EXPECT_NEAR(fitted.width() / fitted.height(), 300.0 / 400.0, 1e-2);
}

namespace {

// Sets the layer frame directly, so a view point maps to image pixels by dividing by the scale.
struct ApplyCropFixture : RotationFixture {
    // The photo at the view's origin, one point per pixel unless told.
    void place(const QImage& source, double scale = 1) {
        view.setImage(ImageAdditional::fromQImage(source));
        view.setScale(scale);
        view.imageLayer().setFrame(Rect(0, 0, source.width() * scale, source.height() * scale));
    }
};

} // namespace

TEST_F(ApplyCropFixture, AnIntegerCropCopiesThePixels) {
    const QImage source = pattern(40, 30);
    place(source);
    // The crop lies wholly inside the 40 by 30 photo at scale 1.
    view.setCropFrame(Rect(5, 4, 20, 10));
    ASSERT_TRUE(view.applyCrop());
    const QImage result = pixels(view.image());
    // y-up rows 4..13 are the bitmap's rows 16..25.
    EXPECT_EQ(result, source.copy(5, 16, 20, 10));
    // After the crop the layer sits exactly where the crop frame was.
    EXPECT_EQ(view.imageLayer().frame(), Rect(5, 4, 20, 10));
    // 22 is the diagonal of 20 by 10, the square root of 500 (about 22.36), as a whole number.
    EXPECT_EQ(view.maxCropWidthHeight(), 22); // follows the new size
    // Applying the crop leaves no pending changes.
    EXPECT_FALSE(view.haveChanges());
}

TEST_F(ApplyCropFixture, TheCropRectangleRoundsInImagePixels) {
    QImage source(500, 300, QImage::Format_ARGB32_Premultiplied);
    source.fill(QColor(10, 20, 30));
    // At scale 0.5 the crop (0.6, 0.2, 200.4, 100.9) in points is (1.2, 0.4, 400.8, 201.8) in
    // pixels. Rounding gives origin (1, 0) and size 401 by 202, which back in points is (0.5, 0,
    // 200.5, 101).
    place(source, 0.5);
    // Origin and sides each rounded to the nearest pixel, as the size fields show them (400.8 is
    // 401): flooring the sides lost a row and a column of a frame over the whole photo.
    view.setCropFrame(Rect(0.6, 0.2, 200.4, 100.9));
    ASSERT_TRUE(view.applyCrop());
    EXPECT_EQ(view.image()->width(), 401);
    EXPECT_EQ(view.image()->height(), 202);
    EXPECT_EQ(view.imageLayer().frame(), Rect(0.5, 0, 200.5, 101));
}

TEST_F(ApplyCropFixture, FlipsAreExactAndTwoMakeAHalfTurn) {
    const QImage source = pattern(40, 30);
    place(source);
    // The crop frame reaches past every edge of the photo, so the result is the whole picture and
    // only the flip changes it.
    view.setCropFrame(Rect(-5, -5, 50, 40));
    view.flipHorizontalAnimated(false);
    ASSERT_TRUE(view.applyCrop());
    EXPECT_EQ(pixels(view.image()), source.mirrored(true, false));
    // The flip is built into the new pixels, so the flip state and the layer transform are reset.
    EXPECT_FALSE(view.isFlippedHorizontal());
    EXPECT_TRUE(view.imageLayer().transform().isIdentity());

    place(source);
    view.setCropFrame(Rect(-5, -5, 50, 40));
    view.flipVerticalAnimated(false);
    view.flipHorizontalAnimated(false);
    ASSERT_TRUE(view.applyCrop());
    // A vertical flip followed by a horizontal one equals a 180-degree turn.
    EXPECT_EQ(pixels(view.image()), pixels(view.rotatedImage(ImageAdditional::fromQImage(source), 180)));
}

TEST_F(ApplyCropFixture, AFlipThenStraightenMatchesWhatTheLayerShows) {
    // A smooth gradient, so the one bilinear resample stays close to the source.
    QImage source(60, 60, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            source.setPixel(x, y, qRgba(x * 4, y * 4, 100, 255));
    place(source);
    // The crop corners lie about 21.2 points (15 times the square root of 2) from the centre,
    // inside the 30-point half size at any angle, so every result pixel is opaque.
    view.setCropFrame(Rect(15, 15, 30, 30));
    view.flipVerticalAnimated(false);
    view.rotateImageForCropToAngle(30);
    const auto shown = view.imageLayer().transform(); // about the layer's centre
    ASSERT_TRUE(view.applyCrop());
    const QImage result = pixels(view.image());
    ASSERT_EQ(result.size(), QSize(30, 30));
    const auto back = shown.inverted();
    for (Point at : {Point{3, 4}, Point{15, 15}, Point{26, 20}}) {
        // The result pixel's centre in view points (y-up), then into the untransformed picture.
        const Point view_point{15 + at.x + 0.5, 15 + at.y + 0.5};
        const Point p = back.apply(Point{view_point.x - 30, view_point.y - 30});
        const int sx = int(std::floor(p.x + 30)), sy = int(std::floor(p.y + 30));
        // Source rows are read from the top, so y-up sy becomes row 59 - sy; the result row is
        // mapped the same way with 29.
        const QRgb expected = source.pixel(sx, 59 - sy);
        const QRgb got = result.pixel(int(at.x), 29 - int(at.y));
        // A tolerance of 6 allows for the bilinear resample between neighbouring gradient steps of
        // 4.
        EXPECT_NEAR(qRed(got), qRed(expected), 6) << at.x << "," << at.y;
        EXPECT_NEAR(qGreen(got), qGreen(expected), 6) << at.x << "," << at.y;
        EXPECT_EQ(qAlpha(got), 255);
    }
}

namespace {

// Left half red, right half blue: turned a quarter, the halves lie across the other axis.
graphics::ImagePtr halves(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::blue);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return ImageAdditional::fromQImage(image);
}

// An offset of (5, -5) in y-up points casts the shadow to the right of the photo and below it.
void expectDropShadow(const quartz::Layer& photo, const char* when) {
    EXPECT_EQ(photo.shadowOpacity(), 1) << when;
    EXPECT_EQ(photo.shadowOffset(), (graphics::Size{5, -5})) << when;
    EXPECT_EQ(photo.shadowRadius(), 3) << when;
}

} // namespace

TEST_F(RotationFixture, FramesOfATurnShowTheOldPictureTurnedNeverTheNewOneTurnedAgain) {
    struct Case {
        const char* what;
        double duration;
        std::function<void(KXImageView&)> turn;
    } cases[] = {
        {"the turn command", 0.2,
         [](KXImageView& v) {
             v.setRotationAngle(90, Point{0, 0}, false);
         }},
        {"the gesture's turn", 0.1, [](KXImageView& v) { v.rotateViewAfterGesture(90); }},
    };
    for (const Case& c : cases) {
        // At scale 1 the 400 by 200 photo is centred in the 800 by 600 view, so its frame is (200,
        // 200, 400, 200) and its centre is (400, 300).
        view.setImage(halves(400, 200), false); // at scale 1, centred
        const Rect upright = view.imageLayer().frame();
        const Point centre{upright.midX(), upright.midY()};
        c.turn(view);
        ASSERT_EQ(view.image()->width(), 200) << c.what; // the photo is turned at once
        const double start = clock.now();
        for (double part : {0.25, 0.5, 0.9}) {
            // Advances to an absolute fraction of the turn measured from its start, not by a step
            // from the last sample.
            clock.advance(start + c.duration * part - clock.now());
            const auto shown = view.imageLayer().presentationAt(clock.now()).transform;
            // For a pure rotation the transform's a and b are the cosine and sine, so atan2 gives
            // the angle shown.
            const double angle = std::atan2(shown.b, shown.a);
            ASSERT_GT(angle, 0.1) << c.what; // on its way, counter-clockwise
            const WidgetPixels frame = grabPixels(view);
            // Points of the upright picture's left and right halves, each above and below its
            // middle row, carried by the layer's turn.
            for (const auto& [local, red] : std::initializer_list<std::pair<Point, bool>>{
                     {{-100, 50}, true}, {{-100, -50}, true}, {{100, 50}, false}, {{100, -50}, false}}) {
                // Rotates the local offset by the shown angle about the centre. The points at ±100
                // by ±50 lie inside each half of the upright picture.
                const double x = centre.x + local.x * std::cos(angle) - local.y * std::sin(angle);
                const double y = centre.y + local.x * std::sin(angle) + local.y * std::cos(angle);
                // The photo was already replaced by the turned one, so a colour mismatch here
                // means the turned photo was turned again.
                const QColor pixel = frame.at(int(x), int(y));
                EXPECT_EQ(pixel, red ? QColor(Qt::red) : QColor(Qt::blue))
                    << c.what << " at " << part << " of the turn, local " << local.x << "," << local.y;
            }
        }
        // The first advance ends the turn, processEvents runs the deferred fit, and the second
        // advance ends the fit's animation.
        clock.advance(1);
        for (int pass = 0; pass < 5; ++pass)
            QCoreApplication::processEvents();
        clock.advance(1);
        ASSERT_EQ(view.countRotations(), 0u) << c.what;
        // Rebuilt upright with the turned photo: red now below, blue above (y-up).
        const Rect fitted = view.imageLayer().frame();
        const WidgetPixels after = grabPixels(view);
        EXPECT_EQ(after.at(int(fitted.midX()), int(fitted.minY() + fitted.height() / 4)), QColor(Qt::red))
            << c.what;
        EXPECT_EQ(after.at(int(fitted.midX()), int(fitted.maxY() - fitted.height() / 4)), QColor(Qt::blue))
            << c.what;
        expectDropShadow(view.imageLayer(), c.what);
    }
}

// The shadow is checked on each layer the view builds: after setImage, after a turn and after a
// crop.
TEST_F(RotationFixture, EveryPhotoLayerTheViewMakesCastsTheShadow) {
    view.setImage(ImageAdditional::fromQImage(pattern(400, 300)), false);
    expectDropShadow(view.imageLayer(), "at set-up");
    view.setRotationAngle(90, Point{0, 0}, false);
    clock.advance(0.5);
    expectDropShadow(view.imageLayer(), "after a turn");
    // The crop frame lies 10 points inside the photo's corner, inside the turned photo.
    view.setCropFrame(
        Rect(view.imageLayer().frame().minX() + 10, view.imageLayer().frame().minY() + 10, 100, 100));
    ASSERT_TRUE(view.applyCrop());
    expectDropShadow(view.imageLayer(), "after a crop");
    // Drawn, too, once the new layer has moved to its place: right of the photo its shadow
    // darkens the window.
    clock.advance(1);
    view.setAutoFillBackground(true);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Window, QColor(100, 100, 100));
    view.setPalette(palette);
    const Rect f = view.imageLayer().frame();
    const WidgetPixels shot = grabPixels(view);
    // With a 5-point offset and a radius of 3, the shadow starts 2 points right of the left edge.
    // It reaches 2 points past the right edge but not 4 points past the left.
    EXPECT_LT(shot.at(int(f.maxX()) + 2, int(f.midY())).red(), 80);
    EXPECT_EQ(shot.at(int(f.minX()) - 4, int(f.midY())).red(), 100);
}
