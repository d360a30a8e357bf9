// The Levels tab of the running editor: the histogram it shows and what Auto does with it.
#include "controls/KXButton.h"
#include "editor/HistogramSlider.h"
#include "editor/HistogramView.h"
#include "editor/SuperFilterToolbarViewController.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "imageview/KXImageView.h"
#include "support/EditorWindow.h"
#include "support/EventLoop.h"
#include "support/ImagePixels.h"
#include "support/WidgetPixels.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using Toolbar = SuperFilterToolbarViewController;

// Grey columns whose tones run from 70 to 183, every tone in two columns.
graphics::ImagePtr dullPhoto() {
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
    ~Levels() {
        if (PostProcess* adjust = editor.superFilterEffect())
            for (const auto& p : adjust->params())
                p->setValue(p->default_value());
    }
    Toolbar* toolbar() const { return editor.superFilterToolbarController(); }
    HistogramView* view() const { return toolbar()->histogramSlider()->histogram_view(); }
    // Whether the curves cover the bottom of the view over the tone: the blue curve is drawn last.
    bool filledAt(int tone) const {
        const WidgetPixels pixels = grabPixels(*view());
        const int x = std::min(pixels.width() - 1, tone * pixels.width() / 255);
        const QColor c = pixels.at(x, 2);
        return std::abs(c.red() - 17) < 12 && std::abs(c.green() - 87) < 12 && std::abs(c.blue() - 132) < 12;
    }
    bool shown() const { return !toolbar()->isHistogramPending() && view()->histogram().size() == 256; }
};

} // namespace

TEST(EditorLevels, EnteringTheAdjustmentsShowsTheHistogramOfThePhoto) {
    Levels w;
    ASSERT_NE(w.toolbar(), nullptr);
    ASSERT_TRUE(w.view()->isVisible());
    ASSERT_TRUE(runEventLoopUntil([&] { return w.shown(); }, 10));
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
    w.undo.undo();
    EXPECT_EQ(w.editor.image(), original);
}
