// The strip's thumbnails on the running editor: after a scroll, a tab change, a filter or a new
// photo every cell in view shows its look on the current photo, or its placeholder while that
// look is being made; never nothing, never a look of another photo.
#include "controls/ImageAdditional.h"
#include "controls/KXButton.h"
#include "controls/ViewAlpha.h"
#include "editor/browser/KXTableViewCell.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "engine/CustomPreset.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessesManager.h"
#include "support/EditorWindow.h"
#include "support/EventLoop.h"
#include "support/WidgetPixels.h"

#include <QGraphicsOpacityEffect>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace {

graphics::ImagePtr flatPhoto(QColor colour) {
    QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(colour.red(), (colour.green() + x) % 256, colour.blue()));
    return ImageAdditional::fromQImage(image);
}

// The strip's own background, which shows where a cell draws nothing.
const QColor kStripBackground = QColor::fromRgbF(0.1f, 0.1f, 0.1f);

bool near(QColor a, QColor b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

class BrowserThumbnails : public ::testing::Test {
  protected:
    SelectPostProcessViewController& browser() { return *window.editor.selectPostProcessViewController(); }
    KXTableView& strip() { return *browser().postProcessesTableView(); }

    // The cells whose columns' middles the strip's clip view shows now.
    std::vector<KXTableViewCell*> visibleCells() {
        std::vector<KXTableViewCell*> cells;
        const int left = strip().scrollPosition(), right = left + strip().scrollArea()->viewport()->width();
        const int64_t n = browser().numberOfColumns();
        for (int64_t column = 0; column < n; ++column) {
            const int64_t w = browser().widthForColumnAtIndex(column);
            const int64_t x = column * w + 4;
            if (x + w / 2 < left || x + w / 2 >= right) continue;
            cells.push_back(
                static_cast<KXTableViewCell*>(strip().cellWithTag(KXTableView::kFirstTag + column)));
        }
        return cells;
    }

    static graphics::ImagePtr lookOf(KXTableViewCell* cell) {
        return cell->postProcess() ? cell->postProcess()->previewImage()
                                   : cell->customPreset()->previewImage();
    }

    // What the cell shows at the centre of its picture, once its fades are over.
    // (A cell grabbed alone leaves out its faded children: the window is read instead.)
    QColor shownCentre(KXTableViewCell* cell) {
        QWidget* top = window.editor.window();
        const QImage pixels = grabPixels(*top).image;
        const QWidget* picture = cell->previewImageView();
        const QPoint at = picture->mapTo(top, picture->rect().center());
        return pixels.rect().contains(at) ? pixels.pixelColor(at) : QColor();
    }

    // Empty when the cell is sound: its look on the current photo at full strength, or the
    // placeholder (the current photo, dimmed) while the look is being made.
    std::string faultOf(KXTableViewCell* cell) {
        if (!cell) return "a column in view has no cell";
        const std::string name = cell->nameTextField()->text().toStdString();
        if (!cell->isVisible()) return name + ": hidden";
        const graphics::ImagePtr look = lookOf(cell);
        const QColor centre = shownCentre(cell);
        if (!centre.isValid()) return name + ": outside the window";
        if (near(centre, kStripBackground, 2)) return name + ": blank";
        if (look && cell->previewImageView()->alpha() == 1.0) {
            if (cell->previewImageView()->image() !=
                cell->properSizedImageForImage(ImageAdditional::toQImage(look)))
                return name + ": a look of another photo";
            return {};
        }
        const QImage placeholder = cell->originalImageView()->image();
        if (placeholder.isNull() || cell->originalImageView()->alpha() <= 0) return name + ": no placeholder";
        if (placeholder.cacheKey() != browser().placeholderImage().cacheKey())
            return name + ": placeholder of another photo";
        return {};
    }

    std::vector<std::string> faults() {
        std::vector<std::string> out;
        for (KXTableViewCell* cell : visibleCells())
            if (std::string fault = faultOf(cell); !fault.empty()) out.push_back(fault);
        return out;
    }

    // Every cell in view shows its own look (all thumbnails made, every fade over).
    bool allLooksShown() {
        for (KXTableViewCell* cell : visibleCells())
            if (!cell || !lookOf(cell) || cell->previewImageView()->alpha() != 1.0 || !faultOf(cell).empty())
                return false;
        return !visibleCells().empty();
    }

    void waitForLooks() {
        ASSERT_TRUE(runEventLoopUntil([&] { return allLooksShown(); }, 60))
            << ::testing::PrintToString(faults());
        runEventLoopFor(0.3); // the fades end
        EXPECT_EQ(faults(), std::vector<std::string>{});
    }

    void scrollRight() {
        const int before = strip().scrollPosition();
        browser().scrollEffectsRight();
        ASSERT_TRUE(runEventLoopUntil([&] { return strip().scrollPosition() == before + 180; }, 5));
    }

    EditorWindow window;
};

TEST_F(BrowserThumbnails, EveryCellInViewShowsItsLookOrItsPlaceholderAfterScrollsTabsAndANewPhoto) {
    window.editor.window()->resize(900, 700); // fewer columns in view, fewer thumbnails to wait for
    ASSERT_TRUE(runEventLoopUntil([&] { return browser().width() == 900; }, 5));
    window.openPhoto(flatPhoto(QColor(200, 40, 40)));
    waitForLooks();

    scrollRight();
    EXPECT_EQ(faults(), std::vector<std::string>{}) << "right after the scroll";
    browser().framesTabButtonClick();
    EXPECT_EQ(faults(), std::vector<std::string>{}) << "frames tab";
    browser().effectsTabButtonClick();
    EXPECT_EQ(faults(), std::vector<std::string>{}) << "back on the effects tab";
    browser().setFilterString("a");
    EXPECT_EQ(faults(), std::vector<std::string>{}) << "filtered";
    browser().setFilterString(std::nullopt);

    window.openPhoto(flatPhoto(QColor(30, 60, 220)));
    EXPECT_EQ(faults(), std::vector<std::string>{}) << "second photo";
    scrollRight();
    EXPECT_EQ(faults(), std::vector<std::string>{}) << "second photo, scrolled";
    waitForLooks();
}

} // namespace
