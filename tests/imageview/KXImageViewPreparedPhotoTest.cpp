// A photo of the shown one's size (an undo's, a redo's, an apply's) is prepared for the screen on
// a worker: the view shows the previous picture until it is ready, then the new one, and never a
// picture prepared for a photo it no longer holds.
#include "imageview/KXImageView.h"
#include "support/UiApplication.h"
#include "support/VirtualClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QThreadPool>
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
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
    }
};

const QRgb kRed = qRgb(200, 10, 10), kGreen = qRgb(10, 200, 10), kBlue = qRgb(10, 10, 200);

} // namespace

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
