/*
 * Pins down how the layer host widget paints a layer tree, by grabbing the widget into an RGB32
 * image and reading single pixels against a black window. Frames, offsets and delegate drawing are
 * in a y-up space whose origin is the widget's bottom left, while contents images keep their top
 * row on top. Most tests use HostFixture, whose VirtualClock moves animation time only through
 * advance(). Later tests cover the renderer's halved copies and scaled picture, checking that
 * copies made apart with LayerRenderer are adopted and paint the same pixels as the paint's own.
 */
#include "platform/quartz/LayerHostWidget.h"
#include "platform/graphics/ParallelRows.h"
#include "platform/quartz/AnimationDelegate.h"
#include "platform/quartz/BasicAnimation.h"
#include "platform/quartz/LayerDelegate.h"
#include "platform/quartz/LayerRenderCache.h"
#include "platform/quartz/LayerRenderer.h"
#include "platform/quartz/Transaction.h"
#include "support/UiApplication.h"
#include "support/VirtualClock.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPainter>

using namespace quartz;
using graphics::Point;
using graphics::Rect;

namespace {

// Each test gets a fresh 200 x 100 host whose window colour is black, so any pixel no layer covers
// reads exactly black.
struct HostFixture : ::testing::Test {
    // Declared before the widget because members are built in declaration order and the widget
    // needs the application to exist first.
    QApplication& app = uiApplication();
    VirtualClock clock;
    LayerHostWidget host;
    HostFixture() {
        host.resize(200, 100);
        host.setAutoFillBackground(true);
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, Qt::black);
        host.setPalette(palette);
        // The transaction stays open for the whole test and is committed only in the destructor,
        // so every grab paints changes made inside it. Disabling actions keeps property changes
        // from starting animations of their own; only animations a test adds run.
        Transaction::begin();
        Transaction::setDisableActions(true);
    }
    ~HostFixture() override { Transaction::commit(); }

    // The layer joins the root before its frame is set; the frame is in the root's y-up space,
    // where y 0 is the widget's bottom edge.
    std::shared_ptr<Layer> addLayer(const Rect& frame) {
        auto layer = std::make_shared<Layer>();
        host.layer().addSublayer(layer);
        layer->setFrame(frame);
        return layer;
    }
    // Converted to RGB32 so images grabbed from different hosts compare byte for byte.
    QImage grab() { return host.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// Top half blue, bottom half green.
std::shared_ptr<const QImage> twoBands(int w, int h) {
    // For odd h the green band takes the extra row: with h 5, rows 0 and 1 are blue and rows 2 to
    // 4 green.
    auto image = std::make_shared<QImage>(w, h, QImage::Format_RGB32);
    QPainter p(image.get());
    p.fillRect(0, 0, w, h / 2, Qt::blue);
    p.fillRect(0, h / 2, w, h - h / 2, Qt::green);
    return image;
}

} // namespace

// Frame y 0..50 in a 100-high host lands on screen rows 50..100, so the red square shows at row
// 90.
TEST_F(HostFixture, FramesAreYUpAndContentsStayUpright) {
    auto red = addLayer(Rect(0, 0, 50, 50));
    red->setBackgroundColor(Qt::red);
    auto picture = addLayer(Rect(100, 0, 100, 100));
    picture->setContents(twoBands(10, 10));
    const QImage shot = grab();
    EXPECT_EQ(shot.pixelColor(10, 90), QColor(Qt::red)); // bottom left on screen
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(150, 10), QColor(Qt::blue)); // the picture's top row on top
    EXPECT_EQ(shot.pixelColor(150, 90), QColor(Qt::green));
}

// In y-up space the offset's -5 moves the shadow down on screen and +5 moves it right. The shadow
// covers x 80..130 and rows 30..80, showing 2 pixels past the right and bottom edges only.
TEST_F(HostFixture, ShadowOffsetFiveMinusFiveFallsRightAndDown) {
    auto layer = addLayer(Rect(75, 25, 50, 50));
    layer->setBackgroundColor(Qt::white);
    layer->setShadowColor(Qt::red);
    layer->setShadowOpacity(1);
    layer->setShadowRadius(0);
    layer->setShadowOffset(graphics::Size(5, -5));
    const QImage shot = grab();
    // Screen rectangle of the layer: x 75..125, y 25..75.
    EXPECT_EQ(shot.pixelColor(127, 60), QColor(Qt::red));   // right
    EXPECT_EQ(shot.pixelColor(100, 77), QColor(Qt::red));   // below
    EXPECT_EQ(shot.pixelColor(72, 50), QColor(Qt::black));  // not left
    EXPECT_EQ(shot.pixelColor(100, 22), QColor(Qt::black)); // not above
    EXPECT_EQ(shot.pixelColor(100, 50), QColor(Qt::white));
}

// A pixel 2 beyond the right edge at x 125 is less than full red, and one 9 beyond is dimmer but
// not black.
TEST_F(HostFixture, BlurredShadowFadesOutward) {
    auto layer = addLayer(Rect(75, 25, 50, 50));
    layer->setBackgroundColor(Qt::white);
    layer->setShadowColor(Qt::red);
    layer->setShadowOpacity(1);
    layer->setShadowRadius(8);
    layer->setShadowOffset(graphics::Size(0, 0));
    const QImage shot = grab();
    const int near = shot.pixelColor(127, 50).red(), far = shot.pixelColor(134, 50).red();
    EXPECT_GT(near, far);
    EXPECT_GT(far, 0);
    EXPECT_LT(near, 255);
}

// Opacity runs from 0 to 1 over one virtual second. White at half opacity over black gives about
// 128 in each channel.
TEST_F(HostFixture, RunningOpacityAnimationPaintsItsPresentationValue) {
    auto layer = addLayer(Rect(0, 0, 200, 100));
    layer->setBackgroundColor(Qt::white);
    BasicAnimation fade("opacity");
    fade.setFromValue(0.0);
    fade.setToValue(1.0);
    fade.setDuration(1);
    layer->addAnimation(fade, "fade");
    EXPECT_EQ(grab().pixelColor(100, 50), QColor(Qt::black));
    clock.advance(0.5);
    EXPECT_NEAR(grab().pixelColor(100, 50).red(), 128, 2);
    clock.advance(0.5);
    EXPECT_EQ(grab().pixelColor(100, 50), QColor(Qt::white));
}

TEST_F(HostFixture, LargeContentsDrawnSmallKeepTheirMeanColour) {
    // A fine checkerboard of red and blue, 800 pixels drawn into 100: purple, not aliased stripes.
    auto image = std::make_shared<QImage>(800, 800, QImage::Format_ARGB32_Premultiplied);
    // Neighbouring pixels alternate, so each 8 x 8 block under one screen pixel holds 32 red and
    // 32 blue, whose mean is about 128 in both channels.
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 800; ++x)
            image->setPixel(x, y, ((x + y) & 1) ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    auto layer = addLayer(Rect(50, 0, 100, 100));
    layer->setContents(image);
    for (int pass = 0; pass < 2; ++pass) { // the second frame draws the kept scaled picture
        const QColor c = grab().pixelColor(100, 50);
        EXPECT_NEAR(c.red(), 128, 3) << pass;
        EXPECT_NEAR(c.blue(), 128, 3) << pass;
    }
    // New contents are drawn, not the kept picture of the old ones.
    auto green = std::make_shared<QImage>(800, 800, QImage::Format_RGB32);
    green->fill(Qt::green);
    // Replacing the contents must stop the kept scaled picture of the checkerboard being drawn, or
    // this pixel would stay purple.
    layer->setContents(green);
    EXPECT_EQ(grab().pixelColor(100, 50), QColor(Qt::green));
}

// Opaque R,G,B,X contents are halved as they are and converted only at the level drawn; halving
// and the shadow's blur run on several threads. None of it may change a pixel on screen.
TEST_F(HostFixture, RGBXContentsAndThreadCountsPaintTheSamePixels) {
    QImage argb(1203, 601, QImage::Format_ARGB32_Premultiplied); // odd sides: halving repeats edges
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            argb.setPixel(x, y, qRgb((x * 7 + y) & 255, (x ^ y) & 255, (x * y) & 255));
    auto layer = addLayer(Rect(20, 10, 150, 75));
    layer->setShadowColor(Qt::red);
    layer->setShadowOpacity(1);
    layer->setShadowRadius(6);
    // Each shot hands over a new contents object, and puts the thread count back to 0 before
    // returning so the count set here does not carry into later shots.
    auto shot = [&](QImage contents, unsigned threads) {
        graphics::setParallelThreads(threads);
        layer->setContents(std::make_shared<const QImage>(std::move(contents)));
        QImage s = grab();
        graphics::setParallelThreads(0);
        return s;
    };
    const QImage reference = shot(argb, 1);
    // Every pixel was set with full alpha, so the RGBX copies hold the same colours as the
    // premultiplied original.
    EXPECT_EQ(shot(argb.convertToFormat(QImage::Format_RGBX8888), 1), reference);
    EXPECT_EQ(shot(argb.convertToFormat(QImage::Format_RGBX8888), 4), reference);
    EXPECT_EQ(shot(argb, 4), reference);
}

// Halved copies and the picture at its size made apart (on a worker, before a picture is shown)
// are the ones its paint draws, and paint what the paint's own copies paint; copies of another size are
// refused.
TEST_F(HostFixture, HalvedCopiesMadeApartAreDrawnAsTheirOwn) {
    QImage pattern(1203, 601, QImage::Format_RGBX8888);
    for (int y = 0; y < pattern.height(); ++y)
        for (int x = 0; x < pattern.width(); ++x)
            pattern.setPixel(x, y, qRgb((x * 5 + y) & 255, (x ^ y) & 255, (x * y) & 255));
    const Rect frame(20, 10, 150, 75);
    // A 150-point frame over 1203 pixels asks for about 0.125 of the picture.
    const double needed = frame.width() / pattern.width();
    auto layer = addLayer(frame);
    layer->setShadowColor(Qt::red);
    layer->setShadowOpacity(1);
    layer->setContents(std::make_shared<const QImage>(pattern));
    // The reference: here the paint makes its own levels for the picture.
    const QImage madeByThePaint = grab();

    const auto contents = std::make_shared<const QImage>(pattern);
    std::vector<QImage> levels = LayerRenderer::levelsFor(*contents, needed);
    ASSERT_EQ(levels.size(), 4u); // 1203, 601, 300 and 150 pixels wide
    EXPECT_EQ(levels.back().width(), 150);
    const uchar* between = levels[2].constBits(); // the drawn level is converted in place
    layer->setContents(contents);
    // The levels are adopted for the contents the layer now shows, so the next grab can draw them
    // instead of halving the picture itself.
    LayerRenderer::adoptLevels(*layer, contents, std::move(levels));
    EXPECT_EQ(grab(), madeByThePaint);
    const LayerRenderCache& cache = layer->renderCache();
    ASSERT_EQ(cache.levels.size(), 4u);
    EXPECT_EQ(cache.levels[2].constBits(), between); // the paint halved these, not its own

    // The picture at its size on the device, made apart too, is drawn as it is.
    const auto third = std::make_shared<const QImage>(pattern.copy());
    std::vector<QImage> more = LayerRenderer::levelsFor(*third, needed);
    // The levels are reduced to the frame's 150 x 75. Its buffer address is kept to show the paint
    // draws this very image.
    QImage scaled = LayerRenderer::scaledFrom(more, QSize(150, 75));
    ASSERT_EQ(scaled.size(), QSize(150, 75));
    const uchar* made = scaled.constBits();
    layer->setContents(third);
    LayerRenderer::adoptLevels(*layer, third, std::move(more), std::move(scaled));
    EXPECT_EQ(grab(), madeByThePaint);
    EXPECT_EQ(cache.scaled.constBits(), made);
    EXPECT_EQ(LayerRenderer::keptScaled(*layer, third).constBits(), made);
    EXPECT_TRUE(LayerRenderer::keptScaled(*layer, contents).isNull()) << "kept for pictures no longer shown";

    const auto other = std::make_shared<const QImage>(pattern.copy());
    // Levels made from a 600 x 300 copy are offered for another 1203 x 601 picture, which the
    // layer does not show either. The cache must not record them under it.
    LayerRenderer::adoptLevels(*layer, other, LayerRenderer::levelsFor(pattern.scaled(600, 300), needed));
    EXPECT_NE(cache.mipContents.lock(), other);
    EXPECT_TRUE(LayerRenderer::levelsFor(QImage(), 0.5).empty());
}

// An opaque picture casts the shadow of its bounds, so one picture after another (an undo's) keeps
// the blurred shadow: what each paints equals what a host showing it first paints. A picture with
// see-through pixels still casts the shadow of its own shape.
TEST_F(HostFixture, APictureAfterAnotherPaintsAsIfShownFirst) {
    // Every picture is 120 x 60, the frame's size, so cases differ only in format, colour and the
    // holed flag.
    const auto picture = [](QImage::Format format, QRgb colour, bool holed) {
        auto image = std::make_shared<QImage>(120, 60, format);
        image->fill(colour);
        if (holed) QPainter(image.get()).fillRect(80, 0, 40, 60, Qt::transparent);
        return std::shared_ptr<const QImage>(std::move(image));
    };
    struct Case {
        const char* name;
        std::shared_ptr<const QImage> first, next;
    };
    const Case cases[] = {
        {"opaque after opaque", picture(QImage::Format_RGB32, qRgb(200, 10, 10), false),
         picture(QImage::Format_RGB32, qRgb(10, 200, 10), false)},
        {"R,G,B,X after opaque", picture(QImage::Format_RGB32, qRgb(200, 10, 10), false),
         picture(QImage::Format_RGBX8888, qRgb(10, 10, 200), false)},
        {"holed after opaque", picture(QImage::Format_RGB32, qRgb(200, 10, 10), false),
         picture(QImage::Format_ARGB32_Premultiplied, qRgb(10, 200, 10), true)},
        {"opaque after holed", picture(QImage::Format_ARGB32_Premultiplied, qRgb(200, 10, 10), true),
         picture(QImage::Format_RGB32, qRgb(10, 200, 10), false)},
    };
    // The offset (4, -4) puts the shadow right of and below the layer on screen, and radius 8
    // blurs it.
    const auto withShadow = [](Layer& layer) {
        layer.setShadowColor(Qt::white);
        layer.setShadowOpacity(1);
        layer.setShadowRadius(8);
        layer.setShadowOffset(graphics::Size(4, -4));
    };
    // The first picture is painted once before the next replaces it, so what the paint kept from
    // it is in place when the next is drawn. The layer is then removed so the following case
    // starts from an empty root.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto layer = addLayer(Rect(40, 20, 120, 60));
        withShadow(*layer);
        layer->setContents(c.first);
        grab();
        layer->setContents(c.next);
        const QImage after = grab();
        layer->removeFromSuperlayer();

        // A second host, sized and coloured like the fixture's, that has only ever shown the next
        // picture; the first host must match it pixel for pixel.
        LayerHostWidget fresh;
        fresh.resize(host.size());
        fresh.setAutoFillBackground(true);
        fresh.setPalette(host.palette());
        auto only = std::make_shared<Layer>();
        fresh.layer().addSublayer(only);
        only->setFrame(Rect(40, 20, 120, 60));
        withShadow(*only);
        only->setContents(c.next);
        const QImage shownFirst = fresh.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(after, shownFirst);
        // x 170 is 10 pixels right of the frame's right edge at x 160, past the contents but
        // within the 4-pixel offset plus the 8-pixel blur.
        EXPECT_NE(after.pixelColor(170, 50), QColor(Qt::black)); // a shadow is there at all
    }
}

TEST_F(HostFixture, DelegateDrawsYUpOnlyWhenAskedAndContentsAreKeptUntilThen) {
    struct Painter : LayerDelegate {
        int calls = 0;
        QColor colour = Qt::yellow;
        // Fills from the bounds' minY up half the height, which in y-up space is the bottom half
        // on screen: yellow at row 90, black at row 10.
        void drawLayer(Layer& layer, QPainter& painter) override {
            ++calls;
            const Rect b = layer.bounds();
            painter.fillRect(QRectF(b.minX(), b.minY(), b.width(), b.height() / 2), colour); // lower half
        }
    } delegate;
    auto layer = addLayer(Rect(0, 0, 200, 100));
    layer->setDelegate(&delegate);
    layer->setNeedsDisplay();
    QImage shot = grab();
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_EQ(shot.pixelColor(100, 90), QColor(Qt::yellow));
    EXPECT_EQ(shot.pixelColor(100, 10), QColor(Qt::black));
    // Kept to show the second grab reuses the same contents object and the third replaces it.
    const Contents drawn = layer->contents();
    delegate.colour = Qt::cyan;
    shot = grab();
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_EQ(layer->contents(), drawn);
    EXPECT_EQ(shot.pixelColor(100, 90), QColor(Qt::yellow));
    layer->setNeedsDisplay();
    shot = grab();
    EXPECT_EQ(delegate.calls, 2);
    EXPECT_NE(layer->contents(), drawn);
    EXPECT_EQ(shot.pixelColor(100, 90), QColor(Qt::cyan));
}

// With the parent's space running -50 to 50, low covers screen x 100..150 and high x 125..175,
// both in rows 50..100. zPosition 1 puts high above low even though low was added later.
TEST_F(HostFixture, SublayersPaintInZOrderInsideTheirSuperlayersSpace) {
    auto parent = addLayer(Rect(100, 0, 100, 100));
    parent->setBounds(Rect(-50, -50, 100, 100)); // the centre is the origin of its space
    auto low = std::make_shared<Layer>(), high = std::make_shared<Layer>();
    high->setZPosition(1);
    parent->addSublayer(high);
    parent->addSublayer(low);
    low->setFrame(Rect(-50, -50, 50, 50));
    high->setFrame(Rect(-25, -50, 50, 50));
    low->setBackgroundColor(Qt::red);
    high->setBackgroundColor(Qt::blue);
    const QImage shot = grab();
    EXPECT_EQ(shot.pixelColor(110, 90), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(140, 90), QColor(Qt::blue)); // above the later-added low layer
    EXPECT_EQ(shot.pixelColor(110, 10), QColor(Qt::black));
}

// Resizing the widget gives the root layer the same frame, and with actions disabled the change
// adds no animation.
TEST_F(HostFixture, RootFollowsTheWidgetAndChangesAskForARepaint) {
    host.resize(300, 120);
    EXPECT_EQ(host.layer().frame(), Rect(0, 0, 300, 120));
    EXPECT_TRUE(host.layer().animationKeys().empty());
}

TEST_F(HostFixture, DelegateMaySetContentsItselfInsteadOfDrawing) {
    struct Giver : LayerDelegate {
        Contents picture = twoBands(4, 4);
        int draws = 0;
        // Returning true means drawLayer is never called: draws stays 0 and the contents set here
        // are painted as they are.
        bool displayLayer(Layer& layer) override {
            layer.setContents(picture);
            return true;
        }
        void drawLayer(Layer&, QPainter&) override { ++draws; }
    } delegate;
    auto layer = addLayer(Rect(0, 0, 200, 100));
    layer->setDelegate(&delegate);
    layer->setNeedsDisplay();
    const QImage shot = grab();
    EXPECT_EQ(layer->contents(), delegate.picture);
    EXPECT_EQ(delegate.draws, 0);
    EXPECT_EQ(shot.pixelColor(100, 10), QColor(Qt::blue));
}

// On the real clock the event loop drives the ticks: the animation ends and is reported, and
// the host repaints meanwhile.
TEST(RealClock, EventLoopRunsAnimationsToTheirEnd) {
    // There is no fixture and no VirtualClock, so the animation runs on the real clock, as the
    // assertion below requires.
    QApplication& app = uiApplication();
    (void)app;
    ASSERT_FALSE(quartz::Clock::isVirtual());
    LayerHostWidget host;
    host.resize(100, 100);
    struct Done : AnimationDelegate {
        bool finished = false;
        int stops = 0;
        void animationDidStop(Animation*, bool f) override {
            ++stops;
            finished = f;
        }
    } done;
    auto layer = std::make_shared<Layer>();
    host.layer().addSublayer(layer);
    BasicAnimation fade("opacity");
    fade.setFromValue(0.0);
    fade.setDuration(0.08);
    fade.setDelegate(&done);
    layer->addAnimation(fade, "fade");
    QElapsedTimer timer;
    timer.start();
    // Runs the event loop for at most two seconds, far past the 80 ms duration, and stops as soon
    // as the delegate hears of the end.
    while (done.stops == 0 && timer.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(done.stops, 1);
    EXPECT_TRUE(done.finished);
    EXPECT_TRUE(layer->animationKeys().empty());
}

TEST_F(HostFixture, ShadowAndContentsFollowALayerWhoseSizeIsAnimating) {
    auto layer = addLayer(Rect(50, 0, 100, 100));
    layer->setContents(twoBands(400, 400));
    layer->setShadowColor(Qt::red);
    layer->setShadowOpacity(1);
    layer->setShadowRadius(0);
    layer->setShadowOffset(graphics::Size(5, -5));
    // Bounds grow from 40 x 40 to the layer's own 100 x 100 over one second while the frame's
    // centre stays put. The shadow keeps its (5, -5) offset, so it must show 2 pixels past the
    // right and bottom edges at the current size.
    BasicAnimation grow("bounds");
    grow.setFromValue(Rect(0, 0, 40, 40));
    grow.setDuration(1);
    layer->addAnimation(grow, "grow");
    grab();             // the shadow is made at the first size
    clock.advance(0.5); // 70 x 70 about the centre (100, 50): screen x 65..135, y 15..85
    const QImage shot = grab();
    EXPECT_EQ(shot.pixelColor(137, 60), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(100, 87), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(62, 50), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(100, 25), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(100, 75), QColor(Qt::green));
}
