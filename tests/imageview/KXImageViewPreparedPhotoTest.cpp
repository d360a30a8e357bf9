// A photo of the shown one's size (an undo's, a redo's, an apply's) is prepared for the screen on
// a worker: the view shows the previous picture until it is ready, then the new one, and never a
// picture prepared for a photo it no longer holds.
#include "imageview/KXImageView.h"
#include "platform/appkit/BackgroundPool.h"
#include "platform/quartz/LayerRenderCache.h"
#include "support/BusyPool.h"
#include "support/UiApplication.h"
#include "support/VirtualClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <utility>
#include <vector>

namespace {

// Opaque X,R,G,B bytes of one colour, the working image's layout: shown through a conversion.
graphics::ImagePtr opaquePhoto(int w, int h, QRgb colour) {
    const graphics::PixelFormat xrgb{
        8, {graphics::Channel::X, graphics::Channel::R, graphics::Channel::G, graphics::Channel::B}, false};
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 0;
        pixels[i + 1] = uint8_t(qRed(colour));
        pixels[i + 2] = uint8_t(qGreen(colour));
        pixels[i + 3] = uint8_t(qBlue(colour));
    }
    return graphics::Image::copy(pixels.data(), w, h, size_t(w) * 4, xrgb);
}

constexpr int kSide = 1024; // a megapixel: prepared apart

struct PreparedPhotoFixture : ::testing::Test {
    QApplication& app = uiApplication();
    VirtualClock clock;
    KXImageView view;
    PreparedPhotoFixture() { view.resize(800, 600); }

    // The colour of the photo layer's picture as the view paints it now.
    QRgb shownColour() {
        view.grab(); // the layer takes its picture when it is drawn
        const quartz::Contents shown = view.imageLayer().contents();
        return shown ? shown->pixel(shown->width() / 2, shown->height() / 2) : 0;
    }
    // Lets every preparation under way end and hands its result to the view.
    void settle() {
        appkit::backgroundPool().waitForDone();
        QCoreApplication::sendPostedEvents();
    }
};

const QRgb kRed = qRgb(200, 10, 10), kGreen = qRgb(10, 200, 10), kBlue = qRgb(10, 10, 200);

} // namespace

// Qt's pool busy with someone else's work: the photo is still prepared, on the program's own pool.
TEST_F(PreparedPhotoFixture, APhotoIsPreparedWhileQtsPoolIsBusy) {
    view.setImage(opaquePhoto(kSide, kSide, kRed), false);
    ASSERT_EQ(shownColour(), kRed);
    {
        BusyPool busy(*QThreadPool::globalInstance());
        view.setImage(opaquePhoto(kSide, kSide, kGreen), false);
        ASSERT_TRUE(view.isPreparingImage());
        QElapsedTimer waited;
        waited.start();
        while (view.isPreparingImage() && waited.elapsed() < 10000) {
            QCoreApplication::sendPostedEvents();
            QThread::msleep(1);
        }
        EXPECT_FALSE(view.isPreparingImage()) << "prepared behind the work on Qt's pool";
    }
    settle();
    EXPECT_EQ(shownColour(), kGreen);
}

TEST_F(PreparedPhotoFixture, ThePreviousPictureShowsUntilTheNewOneIsReady) {
    view.setImage(opaquePhoto(kSide, kSide, kRed), false);
    ASSERT_EQ(shownColour(), kRed); // the first photo is shown at once
    const graphics::ImagePtr next = opaquePhoto(kSide, kSide, kGreen);
    view.setImage(next, false);
    EXPECT_EQ(view.image(), next);
    EXPECT_EQ(view.correctedSize(), graphics::Size(kSide, kSide));
    EXPECT_EQ(shownColour(), kRed);
    settle();
    EXPECT_EQ(shownColour(), kGreen);
}

// However the photos follow each other, what is painted once the work has ended is the last one's.
TEST_F(PreparedPhotoFixture, OnlyTheLastPhotoSetIsShown) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, QRgb>> photos; // side and colour, set one after another
    };
    const Case cases[] = {
        {"two replacements in a row", {{kSide, kRed}, {kSide, kGreen}, {kSide, kBlue}}},
        {"a replacement, then another size", {{kSide, kRed}, {kSide, kGreen}, {kSide + 8, kBlue}}},
        {"a replacement, then a small photo", {{kSide, kRed}, {kSide, kGreen}, {64, kBlue}}},
        {"the first photo back", {{kSide, kRed}, {kSide, kGreen}, {kSide, kRed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KXImageView fresh;
        fresh.resize(800, 600);
        for (const auto& [side, colour] : c.photos)
            fresh.setImage(opaquePhoto(side, side, colour), false);
        settle();
        fresh.grab();
        const quartz::Contents shown = fresh.imageLayer().contents();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->size(), QSize(c.photos.back().first, c.photos.back().first));
        EXPECT_EQ(shown->pixel(0, 0), c.photos.back().second);
    }
}

// Where the photo must show at once, it does, without waiting for any work.
TEST_F(PreparedPhotoFixture, PhotosShownAtOnce) {
    struct Case {
        const char* name;
        int firstSide, nextSide;
    };
    const Case cases[] = {
        {"another size", kSide, kSide / 2 * 3},
        {"under a megapixel", 512, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KXImageView fresh;
        fresh.resize(800, 600);
        fresh.setImage(opaquePhoto(c.firstSide, c.firstSide, kRed), false);
        fresh.grab();
        fresh.setImage(opaquePhoto(c.nextSide, c.nextSide, kGreen), false);
        fresh.grab();
        const quartz::Contents shown = fresh.imageLayer().contents();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->pixel(0, 0), kGreen);
    }
    settle();
}

namespace {

// Tells how often the view said its preparation began or ended.
struct PreparationCount : KXImageViewDelegate {
    int changes = 0;
    void showCropErrorWithMessage(const std::string&, const std::string&) override {}
    void setStateForCropButton(bool) override {}
    void imagePreparationDidChange(KXImageView*) override { ++changes; }
};

QImage solid(int w, int h, QRgb colour, QImage::Format format = QImage::Format_RGB32) {
    QImage image(w, h, format);
    image.fill(colour);
    return image;
}

// Opaque X,R,G,B bytes whose every pixel differs from its neighbours.
graphics::ImagePtr gradientPhoto(int w, int h) {
    const graphics::PixelFormat xrgb{
        8, {graphics::Channel::X, graphics::Channel::R, graphics::Channel::G, graphics::Channel::B}, false};
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &pixels[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[1] = uint8_t(x * 7 + y);
            p[2] = uint8_t(y * 5);
            p[3] = uint8_t(x ^ y);
        }
    return graphics::Image::copy(pixels.data(), w, h, size_t(w) * 4, xrgb);
}

} // namespace

// Tells which photos were prepared after another took their place, with their reduced copies.
struct ReducedCopies : KXImageViewDelegate {
    std::vector<std::pair<graphics::ImagePtr, QImage>> prepared;
    void showCropErrorWithMessage(const std::string&, const std::string&) override {}
    void setStateForCropButton(bool) override {}
    void reducedCopyPrepared(KXImageView*, const graphics::ImagePtr& image, const QImage& reduced) override {
        prepared.emplace_back(image, reduced);
    }
};

// A photo replaced while it was being prepared (an undo right after an apply) still gives its
// reduced copy: the one the view answers for it once it is shown.
TEST_F(PreparedPhotoFixture, APhotoReplacedBeforeItWasReadyStillGivesItsReducedCopy) {
    constexpr int kLarge = 2 * kSide; // shown at less than half its size: drawn from a halved copy
    ReducedCopies told;
    view.setDelegate(&told);
    view.setImage(opaquePhoto(kLarge, kLarge, kRed), false);
    ASSERT_EQ(shownColour(), kRed);
    const graphics::ImagePtr green = opaquePhoto(kLarge, kLarge, kGreen);
    {
        BusyPool busy(appkit::backgroundPool());
        view.setImage(green, false);
        view.setImage(opaquePhoto(kLarge, kLarge, kBlue), false);
    }
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(told.prepared.size(), 1u);
    EXPECT_EQ(told.prepared[0].first, green);
    const QImage reduced = told.prepared[0].second;
    ASSERT_FALSE(reduced.isNull());
    EXPECT_LT(reduced.width(), kLarge);

    view.setImage(green, false);
    settle();
    EXPECT_EQ(shownColour(), kGreen);
    EXPECT_EQ(reduced, view.reducedCopy());
    EXPECT_EQ(told.prepared.size(), 1u) << "a photo prepared while it was shown is no replaced one";
    view.setDelegate(nullptr);
}

// A reduced copy given with a photo shows at once, until the photo itself is ready; one that
// cannot stand for it (another shape, not smaller, not opaque) leaves the previous picture.
TEST_F(PreparedPhotoFixture, AReducedCopyShowsUntilThePhotoIsReady) {
    struct Case {
        const char* name;
        QImage reduced;
        QRgb shownMeanwhile;
        QSize shownSize;
    };
    const Case cases[] = {
        {"a reduced copy", solid(kSide / 4, kSide / 4, kBlue), kBlue, QSize(kSide / 4, kSide / 4)},
        {"none", QImage(), kRed, QSize(kSide, kSide)},
        {"another shape", solid(kSide / 4, kSide / 8, kBlue), kRed, QSize(kSide, kSide)},
        {"not smaller", solid(kSide, kSide, kBlue), kRed, QSize(kSide, kSide)},
        {"with alpha", solid(kSide / 4, kSide / 4, kBlue, QImage::Format_ARGB32_Premultiplied), kRed,
         QSize(kSide, kSide)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KXImageView fresh;
        PreparationCount told;
        fresh.setDelegate(&told);
        fresh.resize(800, 600);
        fresh.setImage(opaquePhoto(kSide, kSide, kRed), false);
        fresh.grab();
        EXPECT_FALSE(fresh.isPreparingImage());
        const graphics::ImagePtr next = opaquePhoto(kSide, kSide, kGreen);
        fresh.setImage(next, false, c.reduced);
        EXPECT_TRUE(fresh.isPreparingImage());
        EXPECT_EQ(told.changes, 1);
        EXPECT_EQ(fresh.image(), next);
        fresh.grab();
        quartz::Contents shown = fresh.imageLayer().contents();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->size(), c.shownSize);
        EXPECT_EQ(shown->pixel(shown->width() / 2, shown->height() / 2), c.shownMeanwhile);
        settle();
        EXPECT_FALSE(fresh.isPreparingImage());
        EXPECT_EQ(told.changes, 2);
        fresh.grab();
        shown = fresh.imageLayer().contents();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->size(), QSize(kSide, kSide));
        EXPECT_EQ(shown->pixel(shown->width() / 2, shown->height() / 2), kGreen);
    }
}

namespace {

// Whether `picture` shows in `shot` pixel for pixel, somewhere.
bool shows(const QImage& shot, const QImage& picture) {
    const QImage p = picture.convertToFormat(shot.format());
    for (int y = 0; y + p.height() <= shot.height(); ++y)
        for (int x = 0; x + p.width() <= shot.width(); ++x)
            if (shot.pixel(x, y) == p.pixel(0, 0) && shot.copy(x, y, p.width(), p.height()) == p) return true;
    return false;
}

} // namespace

// The view's reduced copy is the photo as its paint drew it, at its size on the screen, opaque;
// shown again, it paints what the photo itself paints.
TEST_F(PreparedPhotoFixture, TheReducedCopyPaintsAsThePhotoDoes) {
    view.resize(400, 300); // the photo drawn at a quarter of its size or less
    const graphics::ImagePtr photo = gradientPhoto(kSide, kSide);
    EXPECT_TRUE(view.reducedCopy().isNull()); // nothing shown yet
    view.setImage(photo, false);
    const QImage paintedPhoto = view.grab().toImage();
    const QImage reduced = view.reducedCopy();
    ASSERT_FALSE(reduced.isNull());
    EXPECT_FALSE(reduced.hasAlphaChannel());
    ASSERT_LT(reduced.width(), kSide / 2);
    EXPECT_EQ(reduced.height(), reduced.width());
    EXPECT_TRUE(shows(paintedPhoto, reduced)) << "not the picture on the screen";

    view.setImage(opaquePhoto(kSide, kSide, kGreen), false);
    settle();
    view.grab();
    view.setImage(photo, false, reduced);
    const QImage paintedCopy = view.grab().toImage();
    ASSERT_EQ(view.imageLayer().contents()->size(), reduced.size());
    EXPECT_EQ(paintedCopy, paintedPhoto);
    settle();
    // Scaled to the screen on the worker, with its halved copies: the paint only copies it.
    const uchar* scaledApart = view.imageLayer().renderCache().scaled.constBits();
    const QImage paintedAfter = view.grab().toImage();
    EXPECT_EQ(view.imageLayer().contents()->size(), QSize(kSide, kSide));
    EXPECT_EQ(paintedAfter, paintedPhoto);
    EXPECT_EQ(view.imageLayer().renderCache().scaled.constBits(), scaledApart) << "scaled again by the paint";
}

// Photos set one after another faster than the view paints (undos in a row) are each scaled to the
// screen on the worker, at the size the view last drew: each gives its reduced copy at once, and
// its first paint scales nothing.
TEST_F(PreparedPhotoFixture, PhotosSetFasterThanThePaintsAreStillScaledApart) {
    view.resize(400, 300);
    view.setImage(gradientPhoto(kSide, kSide), false);
    view.grab();
    const QImage reduced = view.reducedCopy();
    ASSERT_FALSE(reduced.isNull());
    view.setImage(opaquePhoto(kSide, kSide, kRed), false, solid(reduced.width(), reduced.height(), kRed));
    view.setImage(opaquePhoto(kSide, kSide, kGreen), false); // the red copy was never painted
    settle();
    const QImage green = view.reducedCopy();
    ASSERT_FALSE(green.isNull()) << "no reduced copy before a paint";
    EXPECT_EQ(green.size(), reduced.size());
    EXPECT_EQ(green.pixel(green.width() / 2, green.height() / 2), kGreen);
    const uchar* scaledApart = view.imageLayer().renderCache().scaled.constBits();
    EXPECT_EQ(shownColour(), kGreen);
    EXPECT_EQ(view.imageLayer().renderCache().scaled.constBits(), scaledApart) << "scaled again by the paint";
}

// A view closed while its photo is being prepared takes nothing from the late result.
TEST_F(PreparedPhotoFixture, AViewGoneBeforeItsPictureIsReadyIsLeftAlone) {
    auto gone = std::make_unique<KXImageView>();
    gone->resize(800, 600);
    gone->setImage(opaquePhoto(kSide, kSide, kRed), false);
    gone->grab();
    gone->setImage(opaquePhoto(kSide, kSide, kGreen), false);
    gone.reset();
    settle(); // would touch the view that went
    view.setImage(opaquePhoto(64, 64, kBlue), false);
    EXPECT_EQ(shownColour(), kBlue);
}
